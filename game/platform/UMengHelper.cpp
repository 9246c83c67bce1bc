/*
 * Forwards level progress, named events and prop use to the back end in HostBridge; it keeps no
 * counts and ignores the answers.
 */
#include "game/platform/UMengHelper.h"

#include "game/platform/HostBridge.h"

namespace qv {

namespace {
constexpr const char* kClass = "UMHelper";
}

UMengHelper* UMengHelper::s_instance = nullptr;

UMengHelper* UMengHelper::getInstance() {
  if (!s_instance) s_instance = new UMengHelper();
  return s_instance;
}

void UMengHelper::purge() {
  delete s_instance;
  s_instance = nullptr;
}

// The JNI back end finds a method by its exact name and signature, so a change to either string
// needs the same change in the Java class.
void UMengHelper::starLv(int level) { HostBridge::call({kClass, "startLevel", "(I)V", {level}}); }
void UMengHelper::finishLv(int level) { HostBridge::call({kClass, "finishLevel", "(I)V", {level}}); }
void UMengHelper::failLv(int level) { HostBridge::call({kClass, "failLevel", "(I)V", {level}}); }

void UMengHelper::costomEvent(const std::string& name) {
  HostBridge::call({kClass, "costemEvent", "(Ljava/lang/String;)V", {name}});
}

void UMengHelper::use(const std::string& prop) { HostBridge::call({kClass, "use", "(Ljava/lang/String;)V", {prop}}); }

}  // namespace qv
