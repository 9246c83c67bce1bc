// The daily login track: calendar days in the local zone (also on the days the clocks change),
// the streak and its restart, one reward per popup flying to its counter, and the map showing the
// popup once a day from level 5 on, never twice for a clock set back.
#include <cstdlib>
#include <ctime>

#include "engine/ui/Button.h"
#include "game/core/VisibleRect.h"
#include "game/map/Daily.h"
#include "tests/mapmenu/MenuFixture.h"

namespace qv::test {
namespace {

// A zone with summer time: Central European, 23-hour day on 2026-03-29, 25-hour day on
// 2026-10-25. The zone of the process is put back afterwards.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) _old = old, _had = true;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneScope() {
    if (_had) {
      ::setenv("TZ", _old.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::string _old;
  bool _had = false;
};
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

// Epoch seconds of a local time in the current zone.
int64_t local(int year, int month, int day, int hour, int min, int sec) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = min;
  t.tm_sec = sec;
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t));
}

TEST(DailyDays, YesterdayIsTheCalendarDayBeforeWhateverItsLength) {
  ZoneScope zone(kCentralEurope);
  struct Case {
    const char* what;
    int64_t last;
    int64_t now;
    bool continues;
  };
  const int64_t noonJan2 = local(2026, 1, 2, 12, 0, 0);
  const Case cases[] = {
      {"never logged in", 0, noonJan2, true},
      {"yesterday at 00:00:00", local(2026, 1, 1, 0, 0, 0), noonJan2, true},
      {"yesterday at 23:59:59", local(2026, 1, 1, 23, 59, 59), noonJan2, true},
      {"the day before yesterday at 23:59:59", local(2025, 12, 31, 23, 59, 59), noonJan2, false},
      {"today", local(2026, 1, 2, 0, 0, 0), noonJan2, false},
      // Yesterday had 23 hours: a login 23.5 hours before midnight was the day before.
      {"before the 23-hour day", local(2026, 3, 28, 23, 30, 0), local(2026, 3, 30, 9, 0, 0), false},
      {"the 23-hour day at 00:00:00", local(2026, 3, 29, 0, 0, 0), local(2026, 3, 30, 9, 0, 0), true},
      // Yesterday had 25 hours: its first half hour lies more than a day before midnight.
      {"the 25-hour day at 00:00:00", local(2026, 10, 25, 0, 0, 0), local(2026, 10, 26, 9, 0, 0), true},
      {"the 25-hour day at 00:30", local(2026, 10, 25, 0, 30, 0), local(2026, 10, 26, 9, 0, 0), true},
      {"before the 25-hour day", local(2026, 10, 24, 23, 59, 59), local(2026, 10, 26, 9, 0, 0), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Daily::streakContinues(c.last, c.now), c.continues) << c.what;
  EXPECT_EQ(Daily::localMidnight(local(2026, 10, 26, 9, 0, 0)) - Daily::localMidnight(local(2026, 10, 26, 9, 0, 0), 1), 25 * 3600);
  EXPECT_EQ(Daily::localMidnight(local(2026, 3, 30, 9, 0, 0)) - Daily::localMidnight(local(2026, 3, 30, 9, 0, 0), 1), 23 * 3600);
}

class DailyTest : public MenuTest {
 public:
  Daily* openDaily() {
    Daily* d = Daily::create();
    if (d) scene->addChild(d);
    frames(1);
    return d;
  }
};

TEST_F(DailyTest, TheTrackMovesOnWithTheStreakAndStartsAgain) {
  struct Case {
    int storedDay;
    int64_t lastLogin;
    int offered;
    int storedAfter;
  };
  const int64_t yesterday = kNoon - 86400;
  const int64_t twoDaysAgo = kNoon - 2 * 86400;
  const Case cases[] = {
      {1, 0, 1, 2},           // the first popup ever
      {3, yesterday, 3, 4},   // the streak goes on
      {7, yesterday, 7, 1},   // the last day, then the track starts over
      {5, twoDaysAgo, 1, 1},  // a missed day: day 1 ...
      {1, twoDaysAgo, 1, 1},  // ... and day 1 once more the next time the streak breaks
      {2, yesterday, 2, 3},   // ... or day 2 when it holds
      {8, yesterday, 1, 1},   // out of range
  };
  UserData* ud = UserData::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedDay);
    eng::SettingsStore::getInstance().setIntegerForKey("continue_day", c.storedDay);
    ud->setLastLoginDay(c.lastLogin);
    scene->removeAllChildren();
    Daily* d = openDaily();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getDay(), c.offered);
    EXPECT_EQ(ud->getContinueDays(), c.storedAfter);
    EXPECT_EQ(ud->getLastLoginDay(), kNoon) << "stored at once, claimed or not";
    for (int day = 1; day <= Daily::kDays; ++day) {
      EXPECT_EQ(d->getWidgetByName("Image_duigou" + std::to_string(day))->isVisible(), day < c.offered) << day;
      EXPECT_EQ(d->getWidgetByName("Image_xuanzhong_" + std::to_string(day))->isVisible(), day == c.offered) << day;
    }
  }
}

TEST_F(DailyTest, EachDayPaysItsRewardOnceAndItFliesToItsCounter) {
  struct Case {
    int day;
    int coins, souls, hammers, adds;
    int kind;
  };
  const Case cases[] = {{1, 100, 0, 0, 0, 1}, {2, 0, 5, 0, 0, 2}, {3, 300, 0, 0, 0, 1}, {4, 0, 0, 1, 0, 3},
                        {5, 0, 10, 0, 0, 2},  {6, 0, 0, 0, 1, 3}, {7, 0, 25, 0, 0, 2}};
  UserData* ud = UserData::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    eng::SettingsStore::getInstance().close();
    events.clear();
    eng::SettingsStore::getInstance().setIntegerForKey("continue_day", c.day);
    ud->setLastLoginDay(kNoon - 86400);
    scene->removeAllChildren();
    Daily* d = openDaily();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->getDay(), c.day);
    frames(framesFor(1.0f));
    auto* claim = dynamic_cast<eng::ui::Button*>(d->getWidgetByName(Daily::kClaimButton));
    tap(claim);
    tap(claim);
    EXPECT_FALSE(claim->isEnabled());
    EXPECT_EQ(ud->getCoinNum(), c.coins);
    EXPECT_EQ(ud->getSoulNum(), c.souls);
    EXPECT_EQ(ud->getPropHammerNum(), c.hammers);
    EXPECT_EQ(ud->getPropAddNum(), c.adds);
    ASSERT_TRUE(runUntil([&] { return count(kEvtGetPropCoinSoul) > 0; }, framesFor(3.0f)));
    EXPECT_EQ(last(kEvtGetPropCoinSoul)->object, reinterpret_cast<const void*>(static_cast<intptr_t>(c.kind)));
    frames(framesFor(1.0f));
    EXPECT_EQ(count(kEvtDailyClose), 1u);
    EXPECT_EQ(count(kEvtGetPropCoinSoul), 1u);
    EXPECT_EQ(childOfScene<Daily>(), nullptr);
  }
  EXPECT_EQ(Daily::flightTarget(4), VisibleRect::leftBottom() + eng::Vec2(190, 56));
  EXPECT_EQ(Daily::flightTarget(7), VisibleRect::rightTop() + eng::Vec2(-46, -150));
}

TEST_F(DailyTest, TheMapGreetsTheFirstVisitOfADayFromLevelFiveAndTheCounterShowsTheReward) {
  UserData* ud = UserData::getInstance();
  ud->setCoinNum(40);
  ud->setDaliyLingquUpdata();
  ud->setCurLv(4);
  openMap(-1);
  EXPECT_FALSE(map->getDailyShown()) << "not before level 5";
  EXPECT_EQ(ud->getDaliyLingquNum(), 1);

  ud->setCurLv(6);
  openMap(0);
  ASSERT_TRUE(map->getDailyShown());
  EXPECT_EQ(ud->getDaliyLingquNum(), 0) << "a new day's claims";
  pastClouds();
  Daily* d = childOfScene<Daily>();
  ASSERT_TRUE(d);
  tap(d->getWidgetByName(Daily::kClaimButton));
  ASSERT_TRUE(runUntil([&] { return count(kEvtDailyClose) > 0; }, framesFor(4.0f)));
  frames(framesFor(0.5f));
  EXPECT_EQ(menu()->getCoinText(), "140");

  openMap(0);
  EXPECT_FALSE(map->getDailyShown()) << "once a day";

  // The clock set back two days: no new day, and the last login stays where it was.
  clock->set(kNoon - 2 * 86400);
  openMap(0);
  EXPECT_FALSE(map->getDailyShown());
  EXPECT_EQ(ud->getLastLoginDay(), kNoon);
  // Forward again, a week on: one popup, and the streak starts again.
  clock->set(kNoon + 7 * 86400);
  openMap(0);
  ASSERT_TRUE(map->getDailyShown());
  EXPECT_EQ(childOfScene<Daily>()->getDay(), 1);
}

}  // namespace
}  // namespace qv::test
