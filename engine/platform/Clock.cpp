#include "engine/platform/Clock.h"

#include <chrono>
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
