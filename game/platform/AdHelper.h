#pragma once
#include <string>

namespace qv {

// Reward names passed to showRewardedVideoAd; the host posts the same name back as an event
// when the video was watched to the end.
inline constexpr const char* kRewardRewardedVideo = "rewardedVideo";  // the not-enough notice's reward
inline constexpr const char* kRewardVideo = "video";                  // a video with no reward

// Ads on the host side (Java class "AdHelper").
class AdHelper {
 public:
  static AdHelper* getInstance();
  static void purge();

  void showAdMob();           // the banner
  void showInterstitialAd();  // full-screen ad between levels
  // Asks for a rewarded video; true when one is shown. False also when the host has none.
  bool showRewardedVideoAd(const std::string& rewardName);

 private:
  AdHelper() = default;
  static AdHelper* s_instance;
};

}  // namespace qv
