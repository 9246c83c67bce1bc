// The game clock past 2038 and with moments anywhere in 64 bits.
#include <cstdint>
#include <string>

#include "game/core/UserKeys.h"
#include "tests/gamecore/CoreFixture.h"

namespace qv::test {
namespace {

// 2040-01-01 00:00:00 UTC, past the last 32-bit second.
constexpr int64_t k2040 = 2208988800;

class TimeAfter2038Test : public CoreTest {
 protected:
  // A fresh launch: the clock object is made again and reloads from the store.
  static GTimer* relaunch() {
    GTimer::purge();
    GTimer* t = GTimer::getInstance();
    t->reloadHp();
    t->reloadSkillData();
    return t;
  }
};

TEST_F(TimeAfter2038Test, SpentLivesAndChargesStaySpentAcrossLaunches) {
  clock->set(k2040);
  GTimer* t = relaunch();
  ud()->setHp(2);
  t->updateHp();
  EXPECT_EQ(ud()->getHpTime(), k2040 + 3 * 300);
  ud()->skillBlueNumUpdate(1);
  EXPECT_EQ(ud()->skillBlueTimeUpdate(), k2040 + skillCoolDown(SkillColor::Blue, 1));
  for (int launch = 0; launch < 3; ++launch) {
    clock->advance(10);
    t = relaunch();
    EXPECT_EQ(t->getHpNum(), 2) << "launch " << launch;
    EXPECT_EQ(t->getHpSecondsLeft(), 300 - 10 * (launch + 1));
    EXPECT_EQ(t->getSkillNum(SkillColor::Blue), 1);
  }
  // The whole wait still brings them back.
  clock->advance(3 * 300);
  EXPECT_EQ(relaunch()->getHpNum(), 5);
}

TEST_F(TimeAfter2038Test, OldMomentsReadTheSameAndAbsurdOnesAreHarmless) {
  // A 32-bit moment as older saves hold it.
  store().setIntegerForKey(keys::kHpTime, static_cast<int>(kStartTime + 600));
  EXPECT_EQ(ud()->getHpTime(), kStartTime + 600);
  ud()->setHp(3);
  EXPECT_EQ(relaunch()->getHpNum(), 3);

  const struct {
    int64_t hpt, skillTime;
    int wantHp, wantCharges;
  } cases[] = {
      {INT64_MAX, INT64_MAX, 2, 1},  // ever ahead: nothing is credited
      {INT64_MIN, INT64_MIN, 5, 3},  // long gone: everything has come back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hpt));
    ud()->setHp(2);
    ud()->setHpTime(c.hpt);
    ud()->skillPurpleNumUpdate(1);
    ud()->setSkillPurpleTime(c.skillTime);
    GTimer* t = relaunch();
    EXPECT_EQ(t->getHpNum(), c.wantHp);
    EXPECT_EQ(t->getSkillNum(SkillColor::Purple), c.wantCharges);
    t->dida();
  }
  // The manual clock stops at its ends instead of wrapping round.
  clock->set(INT64_MAX - 1);
  clock->advance(5);
  EXPECT_EQ(clock->now(), INT64_MAX);
  clock->set(INT64_MIN + 1);
  clock->advance(-5);
  EXPECT_EQ(clock->now(), INT64_MIN);
}

}  // namespace
}  // namespace qv::test
