#pragma once
#include <climits>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

// Per-frame updates and timers, keyed by (target, key). A target is any pointer: a node (whose
// timers pause with it) or a plain object (whose timers nobody pauses).
//
// A timer with interval I, repeat R and delay D first fires D seconds after it was scheduled
// (or I seconds when D is 0), then every I seconds, R + 1 times in all (forever with
// REPEAT_FOREVER). An interval of 0 fires on every update. Timers fire in the order they were
// scheduled; updates run by priority (lower first), then in order of scheduling.
class Scheduler : public Ref {
 public:
  static constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;
  using Callback = std::function<void(float)>;

  static Scheduler* create();

  void schedule(const Callback& callback, const void* target, float interval, unsigned repeat, float delay,
                bool paused, const std::string& key);
  void schedule(const Callback& callback, const void* target, float interval, bool paused,
                const std::string& key) {
    schedule(callback, target, interval, REPEAT_FOREVER, 0, paused, key);
  }
  void unschedule(const std::string& key, const void* target);
  bool isScheduled(const std::string& key, const void* target) const;
  void scheduleUpdate(const Callback& callback, const void* target, int priority, bool paused);
  void unscheduleUpdate(const void* target);
  void unscheduleAllForTarget(const void* target);
  void unscheduleAll();

  void pauseTarget(const void* target);
  void resumeTarget(const void* target);
  bool isTargetPaused(const void* target) const;

  void setTimeScale(float scale) { _timeScale = scale; }
  float getTimeScale() const { return _timeScale; }

  // Runs a function on the main thread at the start of the next update; callable from any thread.
  void performFunctionInMainThread(std::function<void()> fn);

  // True while an update or timer callback of this scheduler runs.
  bool isInCallback() const { return _callbackDepth > 0; }
  // Calls fn(object) right after the callback now running returns, before the next one starts
  // (the object is retained until then). False, and nothing queued, when no callback runs.
  bool callWhenCallbackReturns(void (*fn)(Ref*), Ref* object);

  void update(float dt);

 private:
  Scheduler() = default;

  struct Timer {
    const void* target;
    std::string key;
    Callback callback;
    double interval;
    double delay;
    double elapsed = 0;
    unsigned repeat;
    unsigned timesExecuted = 0;
    bool useDelay;
    bool removed = false;
  };
  struct UpdateEntry {
    const void* target;
    int priority;
    uint64_t order;
    Callback callback;
    bool removed = false;
  };

  bool isPaused(const void* target) const {
    return !_pausedTargets.empty() && _pausedTargets.count(target) != 0;
  }
  void fire(Timer& timer, float dt);
  // Inline (defined in Scheduler.cpp, its only user): every update and timer goes through it.
  inline void call(const Callback& callback, float dt);
  void runAfterCallback();
  void compact();

  std::vector<Timer> _timers;            // in scheduling order
  std::vector<UpdateEntry> _updates;     // sorted by (priority, order)
  std::vector<Timer> _pendingTimers;     // scheduled while updating
  std::vector<UpdateEntry> _pendingUpdates;
  std::unordered_set<const void*> _pausedTargets;
  // Targets that scheduled something since they were last cleared: most nodes never schedule,
  // and their destruction then needs no scan of the timer lists.
  std::unordered_set<const void*> _scheduledTargets;
  std::vector<std::function<void()>> _mainThreadFunctions;
  std::mutex _mainThreadMutex;
  struct AfterCallback {
    void (*fn)(Ref*);
    RefPtr<Ref> object;
  };
  std::vector<AfterCallback> _afterCallback, _afterCallbackRunning;
  int _callbackDepth = 0;
  uint64_t _updateOrder = 0;
  float _timeScale = 1;
  bool _updating = false;
  bool _dirty = false;
};

}  // namespace eng
