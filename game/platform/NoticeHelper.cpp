/*
 * Forwards the notification switch and its number of seconds to the back end in HostBridge,
 * through a singleton made on first use.
 */
#include "game/platform/NoticeHelper.h"

#include "game/platform/HostBridge.h"

namespace qv {

namespace {
constexpr const char* kClass = "NoticeHelper";
}

NoticeHelper* NoticeHelper::s_instance = nullptr;

NoticeHelper* NoticeHelper::getInstance() {
  if (!s_instance) s_instance = new NoticeHelper();
  return s_instance;
}

void NoticeHelper::purge() {
  delete s_instance;
  s_instance = nullptr;
}

// Here Z is the parameter type and V the result, so returnsBool() is false.
void NoticeHelper::setHelperState(bool on) { HostBridge::call({kClass, "setState", "(Z)V", {on}}); }

void NoticeHelper::setHelperSecondToFull(int seconds) {
  HostBridge::call({kClass, "setSecond", "(I)V", {seconds}});
}

}  // namespace qv
