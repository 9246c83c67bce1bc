/*
 * Forwards the about page and achievement sharing to the back end in HostBridge, through a
 * singleton made on first use.
 */
#include "game/platform/AndroidHelper.h"

#include "game/platform/HostBridge.h"

namespace qv {

namespace {
constexpr const char* kClass = "AndroidHelper";
}

AndroidHelper* AndroidHelper::s_instance = nullptr;

AndroidHelper* AndroidHelper::getInstance() {
  if (!s_instance) s_instance = new AndroidHelper();
  return s_instance;
}

// A later getInstance builds a new object, but pointers taken before this call are left dangling.
void AndroidHelper::purge() {
  delete s_instance;
  s_instance = nullptr;
}

void AndroidHelper::aboutGame() { HostBridge::call({kClass, "aboutGame", "()V", {}}); }

void AndroidHelper::shareAchievement(int achievement) {
  HostBridge::call({kClass, "shareAchievement", "(I)V", {achievement}});
}

}  // namespace qv
