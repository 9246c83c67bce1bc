#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

namespace eng {

// Wall clock in whole seconds since the epoch. Game code asks Clock::get() for the time instead of
// the operating system, so the headless runner can put the clock wherever a script wants it.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual int64_t now() const = 0;
};

// The operating system's clock.
class SystemClock : public WallClock {
 public:
  int64_t now() const override;
};

// A clock that moves only when told to. Safe to read from any thread while the owner moves it.
class ManualClock : public WallClock {
 public:
  explicit ManualClock(int64_t start = 0) : _now(start) {}
  int64_t now() const override { return _now.load(std::memory_order_relaxed); }
  void set(int64_t seconds) { _now.store(seconds, std::memory_order_relaxed); }
  // Stops at the ends of the 64-bit range instead of wrapping round.
  void advance(int64_t seconds);

 private:
  std::atomic<int64_t> _now;
};

// The process-wide clock, a SystemClock until something else is installed.
class Clock {
 public:
  static std::shared_ptr<WallClock> get();
  // Installs a clock; null puts the system clock back.
  static void set(std::shared_ptr<WallClock> clock);
  // Shorthand for get()->now().
  static int64_t now() { return get()->now(); }
};

}  // namespace eng
