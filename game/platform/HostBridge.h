#pragma once
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace qv {

// Calls to the application's host side (the Java half of the phone app) are shaped like the
// host's static methods: a class, a method, a JNI signature and the arguments. The back end
// decides what a call does; a call to a method the host does not have does nothing.
using HostArg = std::variant<bool, int, std::string>;

struct HostCall {
  std::string cls;     // "AdHelper", "AndroidHelper", "UMHelper", "NoticeHelper"
  std::string method;  // "showRewardedVideoAd"
  std::string sig;     // "(Ljava/lang/String;)Z"
  std::vector<HostArg> args;

  // True when the signature says the method answers a boolean.
  bool returnsBool() const { return !sig.empty() && sig.back() == 'Z'; }
};

class HostBackend {
 public:
  virtual ~HostBackend() = default;
  virtual const char* getName() const = 0;
  // Makes the call. Returns the host's answer for a method that returns a boolean; false for
  // every other method and whenever the host has no such method.
  virtual bool call(const HostCall& call) = 0;
};

// The back end in use, the "none" back end until another is installed.
class HostBridge {
 public:
  static bool call(const HostCall& call);
  static HostBackend* getBackend();
  // Takes ownership; null puts the "none" back end back.
  static void setBackend(std::unique_ptr<HostBackend> backend);
};

// The settings-store flag that makes the desktop back end act as if every rewarded video were
// watched to the end (for play-testing): showRewardedVideoAd answers true and the reward event
// is posted on the next frame. Unset or false: no video is available.
inline constexpr const char* kDebugRewardedVideoKey = "debug_rewarded_video_ok";

// Back ends:
//  none     - every call is a no-op and every answer false;
//  desktop  - logs each call in one line; rewarded videos as kDebugRewardedVideoKey says;
//  recorder - records every call with its frame number (the headless runner lists them); a
//             rewarded video answers true (the video "is shown"), whether it is watched is up to
//             the caller delivering "getRewarded" through deliverHostCallback.
void useNullHostBackend();
void useDesktopHostBackend();
void useRecorderHostBackend();
#ifdef __ANDROID__
// The real host, through JNI (game/platform/android/).
void useAndroidHostBackend();
#endif

// The recorder's list: [{"frame": F, "class": C, "method": M, "sig": S, "args": [...]}], empty
// when the recorder is not the back end in use.
nlohmann::json recordedHostCalls();
void clearRecordedHostCalls();
// What the recorder answers to methods returning a boolean (true unless changed).
void setRecordedBoolAnswer(bool answer);

// --- callbacks from the host -------------------------------------------------------------
// A rewarded video was watched to the end: posts the event named by the reward name the game
// passed when it asked for the video, with no payload.
void onHostRewarded(const std::string& eventName);
// An achievement was shared: posts "shared_achievement" with its index.
void onHostShared(int achievement);
// The host asks the game to end: exitRequested() turns true and the exit handler, if any, runs.
void onHostExitApp();

bool exitRequested();
void clearExitRequest();
// Installed by the front end: what ending the game means there.
void setExitHandler(std::function<void()> handler);

// For the headless runner's {"host": METHOD, "arg": ARG} steps: "getRewarded" (a string: the
// event name), "shared" (an integer), "exitApp" (no argument). False with a message in `error`
// for an unknown method or an argument of the wrong type.
bool deliverHostCallback(const std::string& method, const nlohmann::json& arg, std::string& error);

}  // namespace qv
