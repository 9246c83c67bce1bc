/*
 * Forwards ad requests to the back end installed in HostBridge, through a singleton that is made
 * on first use and holds no data.
 */
#include "game/platform/AdHelper.h"

#include "game/platform/HostBridge.h"

namespace qv {

namespace {
constexpr const char* kClass = "AdHelper";
}

AdHelper* AdHelper::s_instance = nullptr;

AdHelper* AdHelper::getInstance() {
  if (!s_instance) s_instance = new AdHelper();
  return s_instance;
}

void AdHelper::purge() {
  delete s_instance;
  s_instance = nullptr;
}

void AdHelper::showAdMob() { HostBridge::call({kClass, "showAd", "()V", {}}); }

void AdHelper::showInterstitialAd() { HostBridge::call({kClass, "showInterstitalAd", "()V", {}}); }

bool AdHelper::showRewardedVideoAd(const std::string& rewardName) {
  // The Z that ends the signature marks a boolean answer, which is passed on unchanged.
  return HostBridge::call({kClass, "showRewardedVideoAd", "(Ljava/lang/String;)Z", {rewardName}});
}

}  // namespace qv
