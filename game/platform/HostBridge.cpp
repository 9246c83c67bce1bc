/*
 * Routes the game's host calls through one replaceable back end and turns what the host reports
 * into game messages. Outgoing calls go from HostBridge::call to the object in backendSlot(); the
 * recorder functions have an effect only while the recorder sits there. Incoming reports reach the
 * onHost functions, from a back end or through deliverHostCallback, which checks the argument
 * first. The back end, the exit flag and the exit handler are process-wide and have no locks, so
 * use them from the game's main thread.
 */
#include "game/platform/HostBridge.h"

#include <climits>
#include <cstdint>
#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/sched/Scheduler.h"
#include "engine/storage/SettingsStore.h"
#include "game/core/MsgManager.h"

namespace qv {

namespace {

// Each value keeps its own JSON type, so the arguments 5 and "x" become [5,"x"], and a bool stays
// a bool instead of turning into a number.
nlohmann::json argsToJson(const std::vector<HostArg>& args) {
  nlohmann::json out = nlohmann::json::array();
  for (const HostArg& a : args) {
    std::visit([&out](const auto& v) { out.push_back(v); }, a);
  }
  return out;
}

class NullHostBackend : public HostBackend {
 public:
  const char* getName() const override { return "none"; }
  bool call(const HostCall&) override { return false; }
};

class DesktopHostBackend : public HostBackend {
 public:
  // Reward timers are scheduled with this object as target, so replacing the back end also cancels
  // rewards that have not been posted yet.
  ~DesktopHostBackend() override { eng::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }
  const char* getName() const override { return "desktop"; }

  bool call(const HostCall& c) override {
    eng::log("host: %s.%s%s %s", c.cls.c_str(), c.method.c_str(), c.sig.c_str(), argsToJson(c.args).dump().c_str());
    if (c.cls == "AdHelper" && c.method == "showRewardedVideoAd") return simulateRewardedVideo(c);
    return false;
  }

 private:
  bool simulateRewardedVideo(const HostCall& c) {
    if (!eng::SettingsStore::getInstance().getBoolForKey(kDebugRewardedVideoKey, false)) return false;
    const std::string* name = c.args.empty() ? nullptr : std::get_if<std::string>(&c.args.front());
    if (!name || name->empty()) return false;
    // The real host answers at once and reports the watched video later; the reward event
    // follows on the next frame, never inside the call that asked for it.
    std::string event = *name;
    // The counter gives each request its own key, host_rewarded_0, then host_rewarded_1, so two
    // requests made in the same frame do not share a timer.
    std::string key = "host_rewarded_" + std::to_string(_pending++);
    // The lambda holds a copy of the name because the HostCall it came from may be gone when the
    // timer fires.
    eng::Director::getInstance()->getScheduler()->schedule([event](float) { onHostRewarded(event); }, this, 0.0f,
                                                           0, 0.0f, false, key);
    return true;
  }

  uint64_t _pending = 0;
};

class RecorderHostBackend : public HostBackend {
 public:
  const char* getName() const override { return "recorder"; }
  bool call(const HostCall& c) override {
    nlohmann::json entry;
    entry["frame"] = eng::Director::getInstance()->getTotalFrames();
    entry["class"] = c.cls;
    entry["method"] = c.method;
    entry["sig"] = c.sig;
    entry["args"] = argsToJson(c.args);
    _calls.push_back(std::move(entry));
    // A void method is recorded too but answers false, whatever _boolAnswer says.
    return c.returnsBool() && _boolAnswer;
  }
  nlohmann::json _calls = nlohmann::json::array();
  bool _boolAnswer = true;
};

// A local static is built on first use, so a call made during static initialisation still finds a
// back end.
std::unique_ptr<HostBackend>& backendSlot() {
  static std::unique_ptr<HostBackend> backend = std::make_unique<NullHostBackend>();
  return backend;
}

// Null when another back end is installed; the functions below then return an empty list or do
// nothing.
RecorderHostBackend* recorder() { return dynamic_cast<RecorderHostBackend*>(backendSlot().get()); }

bool g_exitRequested = false;
std::function<void()>& exitHandler() {
  static std::function<void()> handler;
  return handler;
}

}  // namespace

bool HostBridge::call(const HostCall& call) { return backendSlot()->call(call); }

HostBackend* HostBridge::getBackend() { return backendSlot().get(); }

void HostBridge::setBackend(std::unique_ptr<HostBackend> backend) {
  // The slot is kept non-null, which is why call() does not check it. The old back end is
  // destroyed here, so pointers from getBackend() do not outlive this.
  backendSlot() = backend ? std::move(backend) : std::make_unique<NullHostBackend>();
}

void useNullHostBackend() { HostBridge::setBackend(std::make_unique<NullHostBackend>()); }
void useDesktopHostBackend() { HostBridge::setBackend(std::make_unique<DesktopHostBackend>()); }
void useRecorderHostBackend() { HostBridge::setBackend(std::make_unique<RecorderHostBackend>()); }

nlohmann::json recordedHostCalls() {
  RecorderHostBackend* r = recorder();
  return r ? r->_calls : nlohmann::json::array();
}

void clearRecordedHostCalls() {
  if (RecorderHostBackend* r = recorder()) r->_calls = nlohmann::json::array();
}

void setRecordedBoolAnswer(bool answer) {
  if (RecorderHostBackend* r = recorder()) r->_boolAnswer = answer;
}

void onHostRewarded(const std::string& eventName) {
  if (eventName.empty()) {
    eng::log("host: rewarded video reported without a reward name; ignored");
    return;
  }
  postCustomEvent(eventName);
}

void onHostShared(int achievement) { MsgManager::getInstance()->sendMsg(kEvtSharedAchievement, achievement); }

void onHostExitApp() {
  // Set before the handler runs, so the handler already sees exitRequested() as true.
  g_exitRequested = true;
  if (exitHandler()) {
    // Runs a copy, so a handler that calls setExitHandler does not destroy the function being
    // executed.
    std::function<void()> handler = exitHandler();
    handler();
  }
}

bool exitRequested() { return g_exitRequested; }
void clearExitRequest() { g_exitRequested = false; }
void setExitHandler(std::function<void()> handler) { exitHandler() = std::move(handler); }

// Arguments are checked before anything is posted, so a false return means no event was sent;
// error is written only in that case.
bool deliverHostCallback(const std::string& method, const nlohmann::json& arg, std::string& error) {
  if (method == "getRewarded") {
    if (!arg.is_string() || arg.get_ref<const std::string&>().empty()) {
      error = "host getRewarded needs the reward's event name as a non-empty string";
      return false;
    }
    onHostRewarded(arg.get<std::string>());
    return true;
  }
  if (method == "shared") {
    if (!arg.is_number_integer()) {
      error = "host shared needs an integer (the achievement index)";
      return false;
    }
    // Unsigned values are compared as unsigned, because 18446744073709551615 read as int64_t would
    // become -1 and pass. So 3 fits, 2147483648 does not, and negative values down to INT_MIN are
    // let through.
    bool fits = arg.is_number_unsigned() ? arg.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                                         : (arg.get<int64_t>() >= INT_MIN && arg.get<int64_t>() <= INT_MAX);
    if (!fits) {
      error = "host shared: the achievement index is out of range";
      return false;
    }
    onHostShared(static_cast<int>(arg.get<int64_t>()));
    return true;
  }
  if (method == "exitApp") {
    if (!arg.is_null()) {
      error = "host exitApp takes no argument";
      return false;
    }
    onHostExitApp();
    return true;
  }
  error = "unknown host callback \"" + method + "\" (expected getRewarded, shared or exitApp)";
  return false;
}

}  // namespace qv
