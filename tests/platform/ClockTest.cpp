#include "engine/platform/Clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

TEST(ClockTest, SystemByDefaultManualWhenInstalled) {
  const int64_t before = std::time(nullptr);
  const int64_t now = eng::Clock::now();
  // std::time reads a coarse clock that may still show the last second for a few milliseconds
  // after the precise clock has passed it.
  EXPECT_GE(now + 1, before);
  EXPECT_LE(now, std::time(nullptr) + 1);

  auto manual = std::make_shared<eng::ManualClock>(1767225600);
  eng::Clock::set(manual);
  EXPECT_EQ(eng::Clock::now(), 1767225600);
  manual->advance(90);
  EXPECT_EQ(eng::Clock::get()->now(), 1767225690);
  manual->set(5);
  EXPECT_EQ(eng::Clock::now(), 5);

  eng::Clock::set(nullptr);  // back to the system clock
  EXPECT_GE(eng::Clock::now() + 1, before);
}
