/*
 * Plays a JSON script against the engine and prints a one-line JSON summary. The script is checked
 * in full before anything starts, so the step code reads fields without testing their types again.
 * A run sets the manual clock and the random seed, presets the store, starts a scene and carries
 * out the steps in order. The script clock moves on after each frame, and custom events are
 * recorded with their frame number and can end a waiting step. A script error goes to stderr and
 * returns 2 in place of the summary.
 */
#include "engine/platform/headless/HeadlessRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <typeinfo>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Director.h"
#include "engine/platform/Random.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace eng {

std::string demangledClassName(const std::type_info& info);

namespace {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

constexpr int64_t kDefaultClock = 1767225600;  // 2026-01-01 00:00:00 UTC
// Script clocks run from the epoch to the last second of the year 9999: far past 2038, and far
// enough from the 64-bit ends that no sum of moments can overflow.
constexpr int64_t kMaxClock = 253402300799;
// Seconds of virtual time, so 3600 frames.
constexpr double kDefaultUntilTimeout = 60.0;

struct ScriptError {
  std::string message;
};

// Whether a JSON whole number lies in [lo, hi], read without narrowing it first.
bool fitsInt64(const json& v, int64_t lo, int64_t hi) {
  // The library holds parsed non-negative numbers as unsigned. 9223372036854775808 read as int64_t
  // would turn negative, so such values are compared unsigned.
  if (v.is_number_unsigned()) {
    const uint64_t n = v.get<uint64_t>();
    // hi is tested for its sign first, because a negative limit cast to unsigned would become huge
    // and let everything through.
    return hi >= 0 && n <= static_cast<uint64_t>(hi) && (lo <= 0 || n >= static_cast<uint64_t>(lo));
  }
  // A number written with a fraction, such as 3.0, is a floating-point value to the library and is
  // refused.
  if (!v.is_number_integer()) return false;
  const int64_t n = v.get<int64_t>();
  return n >= lo && n <= hi;
}

bool isPoint(const json& v) {
  return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() &&
         std::isfinite(v[0].get<double>()) && std::isfinite(v[1].get<double>());
}

Vec2 toPoint(const json& v) { return Vec2(v[0].get<float>(), v[1].get<float>()); }

// The upper limit is one day, or 5184000 frames, which keeps the frame count far from overflow.
bool isDuration(const json& v) {
  return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0 && v.get<double>() <= 86400;
}

// Checks one step; returns an empty string when it is well formed.
std::string checkStep(const json& step) {
  if (!step.is_object() || step.empty()) return "a step must be a non-empty object";
  static const char* verbs[] = {"wait",       "tap",        "drag",       "touch_down", "touch_move",
                                "touch_up",   "key",        "background", "foreground", "host",
                                "until",      "screenshot"};
  std::string verb;
  for (const char* v : verbs) {
    if (step.contains(v)) {
      // Two actions are refused because the fields of a JSON object have no order, so nothing
      // would say which comes first.
      if (!verb.empty()) return "a step has two actions: \"" + verb + "\" and \"" + v + "\"";
      verb = v;
    }
  }
  if (verb.empty()) return "unknown step " + step.dump();
  // Refuses fields that the action does not use. A misspelt "timout" beside "until" is thus
  // reported instead of silently giving the default timeout.
  auto allowOnly = [&](std::initializer_list<const char*> extra) -> std::string {
    for (auto& [k, unused] : step.items()) {
      if (k == verb) continue;
      bool ok = false;
      for (const char* e : extra) ok = ok || k == e;
      if (!ok) return "unknown field \"" + k + "\" in step \"" + verb + "\"";
    }
    return "";
  };
  const json& v = step[verb];
  if (verb == "wait") {
    if (!isDuration(v)) return "\"wait\" needs seconds (a number from 0 to 86400)";
    return allowOnly({});
  }
  if (verb == "tap" || verb == "touch_down" || verb == "touch_move" || verb == "touch_up") {
    if (!isPoint(v)) return "\"" + verb + "\" needs a point [x, y]";
    return allowOnly({});
  }
  if (verb == "drag") {
    if (!v.is_array() || v.size() != 2 || !isPoint(v[0]) || !isPoint(v[1]))
      return "\"drag\" needs two points [[x, y], [x, y]]";
    if (step.contains("frames")) {
      const json& f = step["frames"];
      if (!f.is_number_integer() || !fitsInt64(f, 1, 100000))
        return "\"frames\" must be a whole number from 1 to 100000";
    }
    return allowOnly({"frames"});
  }
  if (verb == "key") {
    if (!v.is_string()) return "\"key\" needs a key name";
    std::string k = v.get<std::string>();
    // runStep maps these names to key codes and treats what it does not recognise as the back key,
    // so a name added here needs a case there too.
    if (k != "back" && k != "escape" && k != "backspace" && k != "return")
      return "unknown key \"" + k + "\" (back, escape, backspace, return)";
    return allowOnly({});
  }
  if (verb == "background" || verb == "foreground") {
    if (!v.is_boolean()) return "\"" + verb + "\" needs true";
    return allowOnly({});
  }
  if (verb == "host") {
    if (!v.is_string() || v.get<std::string>().empty()) return "\"host\" needs a callback name";
    // "arg" may hold any JSON value; it goes to the host hook unchecked.
    return allowOnly({"arg"});
  }
  if (verb == "until") {
    if (!v.is_string() || v.get<std::string>().empty()) return "\"until\" needs an event name";
    // A timeout of 0 is allowed: it runs no frames and so counts as timed out at once.
    if (step.contains("timeout") && !isDuration(step["timeout"]))
      return "\"timeout\" needs seconds (a number from 0 to 86400)";
    return allowOnly({"timeout"});
  }
  if (verb == "screenshot") {
    if (!v.is_string() || v.get<std::string>().empty()) return "\"screenshot\" needs a file name";
    return allowOnly({});
  }
  return "unknown step " + step.dump();
}

// Returns the first fault found, or an empty string for a well-formed script. Nothing is run or
// changed here.
std::string checkScript(const json& script) {
  if (!script.is_object()) return "the script must be a JSON object";
  // Unknown fields are errors, so a misspelt one cannot quietly leave its default in force.
  for (auto& [k, unused] : script.items())
    if (k != "clock" && k != "seed" && k != "store" && k != "start" && k != "steps" && k != "frame_stats")
      return "unknown field \"" + k + "\"";
  if (script.contains("frame_stats") && !script["frame_stats"].is_boolean()) return "\"frame_stats\" must be true or false";
  if (script.contains("clock")) {
    const json& c = script["clock"];
    if (!c.is_number_integer()) return "\"clock\" must be whole seconds";
    if (!fitsInt64(c, 0, kMaxClock))
      return "\"clock\" " + c.dump() + " is out of range (0 to " + std::to_string(kMaxClock) + ")";
  }
  if (script.contains("seed")) {
    const json& seed = script["seed"];
    // A whole number above the unsigned 64-bit range is parsed as floating point, so it is refused
    // here and not by the range message below.
    if (!seed.is_number_integer()) return "\"seed\" must be a whole number";
    if (!seed.is_number_unsigned() && seed.get<int64_t>() < 0)
      return "\"seed\" " + seed.dump() + " is out of range (0 to " + std::to_string(UINT64_MAX) + ")";
  }
  if (script.contains("store")) {
    if (!script["store"].is_object()) return "\"store\" must be an object";
    for (auto& [k, v] : script["store"].items()) {
      if (k.empty()) return "\"store\" has an empty key";
      if (v.is_boolean()) continue;
      if (!v.is_number_integer()) return "\"store\" value of \"" + k + "\" must be a 64-bit integer or a boolean";
      // With the full signed range as limits, this stops just the unsigned values above INT64_MAX.
      if (!fitsInt64(v, INT64_MIN, INT64_MAX))
        return "\"store\" value of \"" + k + "\", " + v.dump() + ", is out of the 64-bit range";
    }
  }
  if (script.contains("start")) {
    const json& s = script["start"];
    // The size test rules out "level" and "map" together, so start() may test them in either
    // order.
    bool ok = (s.is_string() && s.get<std::string>() == "launch") ||
              (s.is_object() && s.size() == 1 &&
               ((s.contains("level") && s["level"].is_number_integer()) ||
                (s.contains("map") && s["map"].is_number_integer())));
    if (!ok) return "\"start\" must be \"launch\", {\"level\": N} or {\"map\": TAG}";
    // start() reads the number as an int, so the limit keeps that conversion exact. For the string
    // form contains is false, and both range checks are passed over.
    if (s.contains("level") && !fitsInt64(s["level"], 1, INT32_MAX))
      return "\"start\": level " + s["level"].dump() + " is out of range (1 to " + std::to_string(INT32_MAX) + ")";
    if (s.contains("map") && !fitsInt64(s["map"], 0, INT32_MAX))
      return "\"start\": map " + s["map"].dump() + " is out of range (0 to " + std::to_string(INT32_MAX) + ")";
  }
  if (script.contains("steps")) {
    if (!script["steps"].is_array()) return "\"steps\" must be an array";
    size_t i = 0;
    for (const json& step : script["steps"]) {
      std::string err = checkStep(step);
      // Steps are counted from 1 in messages, here and in run().
      if (!err.empty()) return "step " + std::to_string(i + 1) + ": " + err;
      ++i;
    }
  }
  return "";
}

// Carries out one script. It keeps references to the options and hooks, so both must outlive it.
class Runner {
 public:
  Runner(const RunnerOptions& options, const RunnerHooks& hooks) : _options(options), _hooks(hooks) {}

  int run(std::FILE* out) {
    json script;
    std::string err = load(script);
    if (err.empty()) err = checkScript(script);
    if (!err.empty()) return fail(err);

    _statsOn = script.value("frame_stats", false);
    int64_t clock = script.value("clock", kDefaultClock);
    // value() returns the type of its default, so the default has to be a uint64_t; a plain 0
    // would narrow large seeds to int.
    uint64_t seed = script.value("seed", uint64_t{0});
    _clockStart = clock;
    _clock = std::make_shared<ManualClock>(clock);
    // The clock and the seed are in place before any hook or scene runs, so start-up code already
    // sees the script's time and random numbers.
    Clock::set(_clock);
    Random::global().seed(seed);
    if (_hooks.prepare) _hooks.prepare(clock, seed);
    // Preset values go in after prepare and before the start, so that the starting code can find
    // them.
    if (script.contains("store") && _hooks.presetStore)
      for (auto& [k, v] : script["store"].items()) _hooks.presetStore(k, v);

    Director* director = Director::getInstance();
    // Set before the start, so events sent during start-up are recorded too.
    director->getEventDispatcher()->setCustomEventObserver([this](const EventCustom& ev) { record(ev); });

    err = start(script.contains("start") ? script["start"] : json("launch"));
    if (err.empty() && script.contains("steps")) {
      size_t i = 0;
      for (const json& step : script["steps"]) {
        err = runStep(step);
        if (!err.empty()) {
          err = "step " + std::to_string(i + 1) + ": " + err;
          break;
        }
        ++i;
        // Asked after each successful step. Stopping early is not an error: the remaining steps
        // are dropped and the summary is still printed.
        if (_hooks.shouldStop && _hooks.shouldStop()) break;
      }
    }
    // The observer holds a pointer to this runner, so it is removed before either way out; a later
    // event would otherwise reach a destroyed object.
    director->getEventDispatcher()->setCustomEventObserver(nullptr);
    if (!err.empty()) return fail(err);

    // An ordered object keeps the fields in the order in which they are added here.
    ojson summary;
    summary["frames"] = director->getTotalFrames();
    Scene* scene = director->getRunningScene();
    summary["scene"] = scene ? json(scene->getSceneName()) : json(nullptr);
    summary["timed_out"] = _timedOut;
    summary["events"] = _events;
    // These two start out empty so that they appear, in this place, even if the summarize hook is
    // not given or leaves them alone.
    summary["host_calls"] = ojson::array();
    summary["store"] = ojson::object();
    if (_hooks.summarize) {
      _hooks.summarize(summary);
    }
    if (_statsOn) summary["frame_stats"] = frameStats();
    std::string text = summary.dump();
    std::fprintf(out, "%s\n", text.c_str());
    std::fflush(out);
    return 0;
  }

 private:
  int fail(const std::string& message) {
    std::fprintf(stderr, "quorvelle: script %s: %s\n", _options.scriptPath.c_str(), message.c_str());
    return 2;
  }

  std::string load(json& script) {
    std::ifstream in(_options.scriptPath, std::ios::binary);
    if (!in) return "cannot be read";
    std::stringstream buf;
    buf << in.rdbuf();
    // With exceptions turned off, a parse error gives a discarded value, which is tested next.
    script = json::parse(buf.str(), nullptr, false);
    if (script.is_discarded()) return "is not valid JSON";
    return "";
  }

  // Starts what the script asks for and returns an error text, empty on success. "launch" hands
  // over to the application, while the other two forms run the scene returned by their hook; a
  // null scene is an error.
  std::string start(const json& s) {
    Director* director = Director::getInstance();
    if (s.is_string()) {
      if (!_hooks.app) return "\"start\": \"launch\" is not available";
      if (!_hooks.app->applicationDidFinishLaunching()) return "the application did not start";
    } else if (s.contains("level")) {
      if (!_hooks.startLevel) return "\"start\": {\"level\": N} is not available yet";
      Scene* scene = _hooks.startLevel(s["level"].get<int>());
      if (!scene) return "level " + std::to_string(s["level"].get<int>()) + " cannot be started";
      director->runWithScene(scene);
    } else {
      if (!_hooks.startMap) return "\"start\": {\"map\": TAG} is not available yet";
      Scene* scene = _hooks.startMap(s["map"].get<int>());
      if (!scene) return "the map cannot be started";
      director->runWithScene(scene);
    }
    return "";
  }

  // Runs one pass of the main loop, then sets the clock from the director's frame total. With a
  // start of 1000 and 150 frames done, 150 / 60 gives 2 whole seconds and the clock reads 1002.
  void frame() {
    Director* director = Director::getInstance();
    if (_statsOn) {
      // The timing surrounds mainLoop alone, so the runner's own bookkeeping is not counted.
      auto t0 = std::chrono::steady_clock::now();
      director->mainLoop();
      _frameNs.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count());
      Renderer* r = director->getRenderer();
      // Without a drawing renderer the two lists stay empty, and frameStats reports them as null.
      if (r && !r->isNull()) {
        _drawCalls.push_back(r->getLastFrameStats().drawCalls);
        _vertices.push_back(r->getLastFrameStats().vertices);
      }
    } else {
      director->mainLoop();
    }
    // The wall clock follows virtual time: whole seconds since frame 0.
    _clock->set(_clockStart + static_cast<int64_t>(director->getTotalFrames() / 60));
  }

  void frames(int64_t n) {
    for (int64_t i = 0; i < n; ++i) frame();
  }

  // Counts 60 frames to the second, rounded to the nearest: 0.05 s gives 3 frames, 0.01 s gives 1
  // and 0.008 s gives none.
  static int64_t framesFor(double seconds) { return static_cast<int64_t>(std::llround(seconds * 60.0)); }

  // Carries out one checked step and returns an error text, empty on success. Steps differ in
  // whether they run frames: waits, taps and drags do, while single touches, keys and application
  // changes just deliver their event.
  std::string runStep(const json& step) {
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    if (step.contains("wait")) {
      frames(framesFor(step["wait"].get<double>()));
    } else if (step.contains("tap")) {
      Vec2 p = toPoint(step["tap"]);
      d->dispatchTouch(EventTouch::EventCode::BEGAN, p);
      // A frame runs while the touch is held, so the scene sees it down before it is released. A
      // tap takes two frames in all.
      frame();
      d->dispatchTouch(EventTouch::EventCode::ENDED, p);
      frame();
    } else if (step.contains("drag")) {
      Vec2 a = toPoint(step["drag"][0]), b = toPoint(step["drag"][1]);
      // The default of 10 moves makes a drag of 12 frames: one after the press, ten with moves and
      // one after the release.
      int64_t n = step.value("frames", int64_t{10});
      d->dispatchTouch(EventTouch::EventCode::BEGAN, a);
      frame();
      for (int64_t i = 1; i <= n; ++i) {
        // t runs from 1/n to 1. From (0, 0) to (100, 0) in 10 moves, the first goes to (10, 0) and
        // the last to (100, 0).
        float t = static_cast<float>(i) / static_cast<float>(n);
        d->dispatchTouch(EventTouch::EventCode::MOVED, a + (b - a) * t);
        frame();
      }
      d->dispatchTouch(EventTouch::EventCode::ENDED, b);
      frame();
    } else if (step.contains("touch_down")) {
      // No frame is run here or for the next two steps, so a script can place waits between them
      // to shape its own gesture.
      d->dispatchTouch(EventTouch::EventCode::BEGAN, toPoint(step["touch_down"]));
    } else if (step.contains("touch_move")) {
      d->dispatchTouch(EventTouch::EventCode::MOVED, toPoint(step["touch_move"]));
    } else if (step.contains("touch_up")) {
      d->dispatchTouch(EventTouch::EventCode::ENDED, toPoint(step["touch_up"]));
    } else if (step.contains("key")) {
      std::string k = step["key"].get<std::string>();
      // "escape" and "back" both end up as KEY_BACK.
      KeyCode code = k == "backspace" ? KeyCode::KEY_BACKSPACE : k == "return" ? KeyCode::KEY_RETURN : KeyCode::KEY_BACK;
      d->dispatchKey(code, true);
      d->dispatchKey(code, false);
    } else if (step.contains("background")) {
      if (_hooks.app) _hooks.app->applicationDidEnterBackground();
    } else if (step.contains("foreground")) {
      if (_hooks.app) _hooks.app->applicationWillEnterForeground();
    } else if (step.contains("host")) {
      if (!_hooks.host) return "host callbacks are not available";
      std::string error;
      // A step without "arg" passes a null value. The hook's own error text is preferred over the
      // general one.
      if (!_hooks.host(step["host"].get<std::string>(), step.contains("arg") ? step["arg"] : json(), error))
        return error.empty() ? "host callback failed" : error;
    } else if (step.contains("until")) {
      _waitingFor = step["until"].get<std::string>();
      // Cleared here, so an event from an earlier step does not count; it has to arrive during
      // this wait.
      _seen = false;
      int64_t limit = framesFor(step.value("timeout", kDefaultUntilTimeout));
      // The frame in which the event arrives is finished before the loop ends. A timeout of 2
      // seconds allows 120 frames.
      for (int64_t i = 0; i < limit && !_seen; ++i) frame();
      // A timeout is not an error: the steps go on and the flag stays set for the summary.
      if (!_seen) _timedOut = true;
      _waitingFor.clear();
    } else if (step.contains("screenshot")) {
      // A skipped screenshot is logged and not failed, so the same script can also run where no
      // frames are drawn.
      if (!_options.offscreen || !_hooks.screenshot) {
        log("runner: screenshot \"%s\" skipped: only offscreen runs draw frames",
            step["screenshot"].get<std::string>().c_str());
      } else if (!_hooks.screenshot(step["screenshot"].get<std::string>())) {
        return "screenshot \"" + step["screenshot"].get<std::string>() + "\" could not be written";
      }
    }
    return "";
  }

  // Median, mean and largest of each frame figure (draw figures only where frames are drawn).
  ojson frameStats() const {
    // Takes the list by value because it sorts it; the recorded figures keep their frame order.
    auto describe = [](std::vector<int64_t> v, double scale) {
      ojson o;
      if (v.empty()) return ojson(nullptr);
      std::sort(v.begin(), v.end());
      double sum = 0;
      for (int64_t x : v) sum += static_cast<double>(x);
      auto round1 = [](double x) { return std::round(x * 10) / 10; };
      // With an even count this is the upper of the two middle values: 10, 20, 30, 40 gives 30.
      o["median"] = round1(static_cast<double>(v[v.size() / 2]) * scale);
      o["mean"] = round1(sum / static_cast<double>(v.size()) * scale);
      o["max"] = round1(static_cast<double>(v.back()) * scale);
      return o;
    };
    ojson s;
    s["frames"] = _frameNs.size();
    // The scale turns nanoseconds into microseconds, so 16683400 is reported as 16683.4.
    s["frame_us"] = describe(_frameNs, 1e-3);
    s["draw_calls"] = describe(_drawCalls, 1);
    s["vertices"] = describe(_vertices, 1);
    return s;
  }

  // Called for custom events while the observer is set. It adds the event to the summary list and,
  // if an "until" step is waiting for that name, ends the wait.
  void record(const EventCustom& ev) {
    ojson e;
    e["frame"] = Director::getInstance()->getTotalFrames();
    e["name"] = ev.getEventName();
    switch (ev.getPayloadKind()) {
      case EventCustom::PayloadKind::NONE: e["payload"] = nullptr; break;
      case EventCustom::PayloadKind::INTEGER: e["payload"] = static_cast<int64_t>(ev.getIntegerData()); break;
      case EventCustom::PayloadKind::OBJECT:
        if (Ref* obj = ev.getObjectData()) {
          // An object appears in the summary by its class name alone; a null pointer gives the
          // plain word "object".
          e["payload"] = demangledClassName(typeid(*obj));
        } else {
          e["payload"] = "object";
        }
        break;
    }
    _events.push_back(std::move(e));
    if (!_waitingFor.empty() && ev.getEventName() == _waitingFor) _seen = true;
  }

  const RunnerOptions& _options;
  const RunnerHooks& _hooks;
  // Shared with Clock, which is given the same object, so setting it here moves the engine's time.
  std::shared_ptr<ManualClock> _clock;
  int64_t _clockStart = 0;
  ojson _events = ojson::array();
  bool _timedOut = false;
  bool _statsOn = false;
  std::vector<int64_t> _frameNs, _drawCalls, _vertices;
  // Empty while no "until" step is active. checkStep refuses empty event names, so the two cases
  // cannot be confused.
  std::string _waitingFor;
  bool _seen = false;
};

}  // namespace

// The runner lives just for this call, so the options and hooks need to last no longer than that.
int runHeadless(const RunnerOptions& options, const RunnerHooks& hooks, std::FILE* summaryOut) {
  Runner runner(options, hooks);
  return runner.run(summaryOut);
}

}  // namespace eng
