/*
 * Keeps the process-wide clock behind a mutex and hands it out as a shared_ptr copy, so a caller
 * can go on using a clock that set() has meanwhile replaced.
 */
#include "engine/platform/Clock.h"

#include <chrono>
#include <cstdint>
#include <mutex>

namespace eng {
namespace {

std::mutex g_clockMutex;

std::shared_ptr<WallClock>& currentClock() {
  static std::shared_ptr<WallClock> clock = std::make_shared<SystemClock>();
  return clock;
}

}  // namespace

int64_t SystemClock::now() const {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void ManualClock::advance(int64_t seconds) {
  int64_t now = _now.load(std::memory_order_relaxed);
  int64_t next;
  // A failed exchange reloads now, so the sum and its overflow check are redone; from INT64_MAX -
  // 5, advance(10) gives INT64_MAX.
  do {
    if (__builtin_add_overflow(now, seconds, &next)) next = seconds > 0 ? INT64_MAX : INT64_MIN;
  } while (!_now.compare_exchange_weak(now, next, std::memory_order_relaxed));
}

std::shared_ptr<WallClock> Clock::get() {
  std::lock_guard<std::mutex> lock(g_clockMutex);
  return currentClock();
}

void Clock::set(std::shared_ptr<WallClock> clock) {
  if (!clock) clock = std::make_shared<SystemClock>();
  std::lock_guard<std::mutex> lock(g_clockMutex);
  currentClock() = std::move(clock);
}

}  // namespace eng
