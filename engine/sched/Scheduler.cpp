#include "engine/sched/Scheduler.h"

#include <algorithm>

namespace eng {
namespace {
// Frame times accumulate in binary floating point: 60 frames of 1/60 s must count as 1 s.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Scheduler* Scheduler::create() {
  auto* s = new Scheduler();
  s->autorelease();
  return s;
}

void Scheduler::schedule(const Callback& callback, const void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
  if (!callback || key.empty()) return;
  bool known = !_scheduledTargets.insert(target).second;
  // Re-scheduling a live timer only changes its interval, as a designer would expect.
  for (auto* list : {&_timers, &_pendingTimers}) {
    if (!known) break;
    for (Timer& t : *list) {
      if (!t.removed && t.target == target && t.key == key) {
        t.interval = interval;
        return;
      }
    }
  }
  Timer t{target, key, callback, std::max(0.0f, interval), std::max(0.0f, delay), 0, repeat, 0, delay > 0};
  if (paused) pauseTarget(target);
  if (_updating) {
    _pendingTimers.push_back(std::move(t));
  } else {
    _timers.push_back(std::move(t));
  }
}

void Scheduler::unschedule(const std::string& key, const void* target) {
  for (auto* list : {&_timers, &_pendingTimers}) {
    for (Timer& t : *list) {
      if (!t.removed && t.target == target && t.key == key) {
        t.removed = true;
        _dirty = true;
      }
    }
  }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
  for (auto* list : {&_timers, &_pendingTimers})
    for (const Timer& t : *list)
      if (!t.removed && t.target == target && t.key == key) return true;
  return false;
}

void Scheduler::scheduleUpdate(const Callback& callback, const void* target, int priority, bool paused) {
  bool known = !_scheduledTargets.insert(target).second;
  for (auto* list : {&_updates, &_pendingUpdates}) {
    if (!known) break;
    for (UpdateEntry& u : *list) {
      if (!u.removed && u.target == target) {
        if (u.priority == priority) return;
        u.removed = true;  // priority changed: re-insert below
        _dirty = true;
      }
    }
  }
  if (paused) pauseTarget(target);
  UpdateEntry entry{target, priority, ++_updateOrder, callback};
  if (_updating) {
    _pendingUpdates.push_back(std::move(entry));
    return;
  }
  auto pos = std::upper_bound(_updates.begin(), _updates.end(), entry, [](const UpdateEntry& a, const UpdateEntry& b) {
    return a.priority < b.priority || (a.priority == b.priority && a.order < b.order);
  });
  _updates.insert(pos, std::move(entry));
}

void Scheduler::unscheduleUpdate(const void* target) {
  for (auto* list : {&_updates, &_pendingUpdates}) {
    for (UpdateEntry& u : *list) {
      if (u.target == target && !u.removed) {
        u.removed = true;
        _dirty = true;
      }
    }
  }
}

void Scheduler::unscheduleAllForTarget(const void* target) {
  if (_scheduledTargets.erase(target) == 0) {
    _pausedTargets.erase(target);
    return;
  }
  for (auto* list : {&_timers, &_pendingTimers})
    for (Timer& t : *list)
      if (t.target == target) t.removed = true;
  unscheduleUpdate(target);
  _pausedTargets.erase(target);
  _dirty = true;
}

void Scheduler::unscheduleAll() {
  for (auto* list : {&_timers, &_pendingTimers})
    for (Timer& t : *list) t.removed = true;
  for (auto* list : {&_updates, &_pendingUpdates})
    for (UpdateEntry& u : *list) u.removed = true;
  _pausedTargets.clear();
  _scheduledTargets.clear();
  _dirty = true;
}

void Scheduler::pauseTarget(const void* target) { _pausedTargets.insert(target); }

void Scheduler::resumeTarget(const void* target) { _pausedTargets.erase(target); }

bool Scheduler::isTargetPaused(const void* target) const { return isPaused(target); }

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(_mainThreadMutex);
  _mainThreadFunctions.push_back(std::move(fn));
}

inline void Scheduler::call(const Callback& callback, float dt) {
  ++_callbackDepth;
  callback(dt);
  --_callbackDepth;
  if (_callbackDepth == 0 && !_afterCallback.empty()) runAfterCallback();
}

void Scheduler::fire(Timer& t, float dt) {
  // No copy needed: while updating, entries are only marked removed (the sweep waits until
  // the loops are over) and new ones wait in the pending lists, so the function called stays
  // where it is until it returns, even if it unschedules itself.
  call(t.callback, dt);
}

bool Scheduler::callWhenCallbackReturns(void (*fn)(Ref*), Ref* object) {
  if (_callbackDepth == 0 || !fn) return false;
  _afterCallback.push_back({fn, RefPtr<Ref>(object)});
  return true;
}

void Scheduler::runAfterCallback() {
  // What runs here may queue more (it runs outside any callback, so it would run at once).
  _afterCallbackRunning.swap(_afterCallback);
  for (AfterCallback& a : _afterCallbackRunning) a.fn(a.object.get());
  _afterCallbackRunning.clear();
}

void Scheduler::update(float dt) {
  dt *= _timeScale;
  {
    std::vector<std::function<void()>> fns;
    {
      std::lock_guard<std::mutex> lock(_mainThreadMutex);
      fns.swap(_mainThreadFunctions);
    }
    for (auto& fn : fns) fn();
  }

  RefPtr<Scheduler> keepAlive(this);
  _updating = true;
  for (size_t i = 0; i < _updates.size(); ++i) {
    if (_updates[i].removed || isPaused(_updates[i].target)) continue;
    call(_updates[i].callback, dt);  // stays put while it runs, as in fire()
  }
  for (size_t i = 0; i < _timers.size(); ++i) {
    if (_timers[i].removed || isPaused(_timers[i].target)) continue;
    _timers[i].elapsed += dt;
    // The vector may not grow while updating (new timers go to the pending list), so the
    // reference stays valid across callbacks.
    Timer& t = _timers[i];
    auto exhausted = [&t] { return t.repeat != REPEAT_FOREVER && t.timesExecuted > t.repeat; };
    bool firedDelay = false;
    if (t.useDelay) {
      if (t.elapsed + kTimeEpsilon < t.delay) continue;
      t.elapsed -= t.delay;
      t.useDelay = false;
      ++t.timesExecuted;
      fire(t, dt);
      firedDelay = true;
    }
    if (t.interval <= 0) {
      if (!firedDelay) {
        ++t.timesExecuted;
        fire(t, dt);
      }
    } else {
      // A long frame may hold several runs, the ones right after the delay included.
      while (!t.removed && !exhausted() && t.elapsed + kTimeEpsilon >= t.interval) {
        t.elapsed -= t.interval;
        ++t.timesExecuted;
        fire(t, dt);
      }
    }
    if (exhausted()) t.removed = true;
    if (t.removed) _dirty = true;
  }
  _updating = false;

  for (Timer& t : _pendingTimers) _timers.push_back(std::move(t));
  _pendingTimers.clear();
  for (UpdateEntry& u : _pendingUpdates) {
    if (u.removed) continue;
    auto pos = std::upper_bound(_updates.begin(), _updates.end(), u, [](const UpdateEntry& a, const UpdateEntry& b) {
      return a.priority < b.priority || (a.priority == b.priority && a.order < b.order);
    });
    _updates.insert(pos, std::move(u));
  }
  _pendingUpdates.clear();
  compact();
}

void Scheduler::compact() {
  if (!_dirty || _updating) return;
  _timers.erase(std::remove_if(_timers.begin(), _timers.end(), [](const Timer& t) { return t.removed; }), _timers.end());
  _updates.erase(std::remove_if(_updates.begin(), _updates.end(), [](const UpdateEntry& u) { return u.removed; }),
                 _updates.end());
  _dirty = false;
}

}  // namespace eng
