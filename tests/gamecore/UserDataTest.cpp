/*
 * Checks the player's saved data: the defaults of an empty store, the limits on counters, the
 * exact keys and types written, and the times of the next skill charges. Calls go through
 * UserData, and the results are read back either through it or directly from the settings store
 * beneath it. The expected defaults rely on each test starting with an empty store and with the
 * clock at kStartTime.
 */
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "game/core/UserKeys.h"
#include "tests/gamecore/CoreFixture.h"

namespace qv::test {
namespace {

using UserDataTest = CoreTest;

TEST_F(UserDataTest, FreshInstallDefaults) {
  struct Case {
    const char* what;
    // Wrapping each getter lets one table cover getters of different return types, with flags
    // compared as 0 or 1.
    std::function<int()> read;
    int expected;
  };
  UserData* u = ud();
  const std::vector<Case> cases = {
      {"cur_lv", [u] { return u->getCurLv(); }, 1},
      {"lv_star_1", [u] { return u->getLvStars(1); }, 0},
      {"coin", [u] { return u->getCoinNum(); }, 0},
      {"soul", [u] { return u->getSoulNum(); }, 0},
      {"hp", [u] { return u->getHp(); }, 5},
      {"hpt", [u] { return u->getHpTime(); }, 0},
      {"grade", [u] { return u->getBallRedGrade(); }, 1},
      {"skill_y", [u] { return u->getSkillYellowNum(); }, 10},
      {"skill_b", [u] { return u->getSkillBlueNum(); }, 3},
      {"skill_p", [u] { return u->getSkillPurpleNum(); }, 3},
      {"skill_y_t", [u] { return u->getSkillYellowTime(); }, 1},
      {"skill_b_t", [u] { return u->getSkillBlueTime(); }, 0},
      {"potion y", [u] { return u->getPotionYellowNum(); }, 0},
      {"potion b", [u] { return u->getPotionBlueNum(); }, 0},
      {"potion p", [u] { return u->getPotionPurpleNum(); }, 0},
      {"hammer", [u] { return u->getPropHammerNum(); }, 0},
      {"hand", [u] { return u->getPropHandNum(); }, 0},
      {"add", [u] { return u->getPropAddNum(); }, 0},
      {"line", [u] { return u->getPropLineNum(); }, 0},
      {"continue_day", [u] { return u->getContinueDays(); }, 1},
      {"yellow unlocked", [u] { return int(u->ballYellowLockState()); }, 0},
      {"guide_lv_1", [u] { return int(u->getGuideLvState(1)); }, 0},
      {"first_enter_lv_map", [u] { return int(u->getFirstEnterLevelMap()); }, 1},
      {"music", [u] { return int(u->getMusicOnOff()); }, 1},
      {"effects", [u] { return int(u->getEffectOnOff()); }, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.read(), c.expected) << c.what;
  // Reading writes nothing.
  EXPECT_TRUE(store().snapshot().empty());
}

TEST_F(UserDataTest, PropsAndPotionsNeverGoBelowZero) {
  struct Case {
    const char* what;
    std::function<void()> apply;
    std::function<int()> read;
    int expected;
  };
  UserData* u = ud();
  // Gives hammer and yellow potion a stock to overdraw; the other counts start from the default of
  // 0.
  u->setPropHammerUpdate(1);
  u->setPotionYellowNum(2);
  // The Update and update calls add a signed amount, while setPotionBlueNum sets the count itself.
  // Both kinds stop at 0: hammer 1 - 3 and blue set to -1 each read 0.
  const std::vector<Case> cases = {
      {"hammer 1 - 3", [u] { u->setPropHammerUpdate(-3); }, [u] { return u->getPropHammerNum(); }, 0},
      {"hand 0 + 2", [u] { u->setPropHandUpdate(2); }, [u] { return u->getPropHandNum(); }, 2},
      {"add 0 - 1", [u] { u->setPropAddUpdate(-1); }, [u] { return u->getPropAddNum(); }, 0},
      {"line 0 + 1", [u] { u->setPropLineUpdate(1); }, [u] { return u->getPropLineNum(); }, 1},
      {"blue set -1", [u] { u->setPotionBlueNum(-1); }, [u] { return u->getPotionBlueNum(); }, 0},
      {"yellow 2 - 5", [u] { u->updatePotionYellow(-5); }, [u] { return u->getPotionYellowNum(); }, 0},
      {"purple 0 + 4 - 1", [u] { u->updatePotionPurpleNum(4), u->updatePotionPurpleNum(-1); },
       [u] { return u->getPotionPurpleNum(); }, 3},
  };
  for (const Case& c : cases) {
    c.apply();
    EXPECT_EQ(c.read(), c.expected) << c.what;
  }
  // With -1 as the fallback, a stored 0 differs from a missing key, so this shows that the limited
  // value itself was saved.
  EXPECT_EQ(store().getIntegerForKey("prop_hammer", -1), 0);
  // The line prop is saved under "prop_mush"; the 1 is the result of its case above.
  EXPECT_EQ(store().getIntegerForKey("prop_mush", -1), 1);
}

TEST_F(UserDataTest, CountersWrapOrGrowAsTheirRulesSay) {
  // Login days run 1..7 and start again.
  for (int expected : {2, 3, 4, 5, 6, 7, 1, 2}) {
    // The count starts at the default 1, so the first update gives 2, and the update after 7 gives
    // 1 again.
    ud()->continueDaysUpdate();
    EXPECT_EQ(ud()->getContinueDays(), expected);
  }
  ud()->setContinueDaysToOne();
  EXPECT_EQ(ud()->getContinueDays(), 1);

  // Rewards may push lives above 5.
  ud()->hpUpdate(1);
  // Starts from the default of 5 lives, so adding 1 gives 6, and taking 6 away gives exactly 0.
  EXPECT_EQ(ud()->getHp(), 6);
  ud()->hpUpdate(-6);
  EXPECT_EQ(ud()->getHp(), 0);

  // The call returns the count after adding one, so the first call gives 1.
  EXPECT_EQ(ud()->skipWinActionTimesUpdata(), 1);
  EXPECT_EQ(ud()->skipWinActionTimesUpdata(), 2);

  ud()->setDaliyLingquUpdata();
  ud()->setDaliyLingquUpdata();
  EXPECT_EQ(ud()->getDaliyLingquNum(), 2);
  ud()->resetDailiLingqu();
  EXPECT_EQ(ud()->getDaliyLingquNum(), 0);

  // A sum past the 32-bit range stops at its end instead of wrapping round.
  ud()->setHp(INT_MAX - 1);
  // INT_MAX - 1 + 5 does not fit in an int, so the result is held at INT_MAX.
  ud()->hpUpdate(5);
  EXPECT_EQ(ud()->getHp(), INT_MAX);
  // At the other end the floor of 0 for props applies, however large the amount taken away.
  ud()->setPropAddUpdate(INT_MIN);
  EXPECT_EQ(ud()->getPropAddNum(), 0);
}

// Pins the save format: a changed key or type would make existing saves read as defaults. Each
// setter writes one entry, and an index becomes part of the key, with an underscore in
// "lv_star_12" but none in "achi_fis0".
TEST_F(UserDataTest, WritesGoStraightToTheStoreUnderTheSaveFormatKeys) {
  ud()->setLvStars(12, 3);
  ud()->setGuideLvState(4);
  ud()->setGuideState(2);
  ud()->setAchievementFinishState(0);
  ud()->setAchievementGetState(5);
  ud()->setStarsRewardState(1);
  ud()->setFirstEnterLevelMap();
  ud()->ballPurpleUnlock();
  ud()->redBallFallTimesUpdata();
  ud()->setLingQuCD(kStartTime + 300);
  ud()->setLastWinLv(9);
  ud()->setMusicOnOff(false);

  using E = eng::SettingsStore::Entry;
  // An entry holds the key, whether it is a bool, and the value as an int, with bools as 0 or 1.
  // The list is in key order, not in the order of the calls, and capitals sort first.
  EXPECT_EQ(store().snapshot(), (std::vector<E>{
                                    {"LastWinLv", false, 9},
                                    {"achi_fis0", true, 1},
                                    {"achi_get5", true, 1},
                                    {"ball_purple_lock_state", true, 1},
                                    {"first_enter_lv_map", true, 0},
                                    {"guide_2", true, 1},
                                    {"guide_lv_4", true, 1},
                                    {"lv_star_12", false, 3},
                                    {"music_on_off", true, 0},
                                    {"new_player_gift", false, int(kStartTime + 300)},
                                    {"red_ball_fall", false, 1},
                                    {"stars_reward_1", true, 1},
                                }));

  // Nothing is cached: a value written behind UserData's back is what it reads next.
  store().setIntegerForKey(keys::kCoin, 250);
  EXPECT_EQ(ud()->getCoinNum(), 250);
  store().setBoolForKey(keys::kFirstEnterLvMap, true);
  EXPECT_TRUE(ud()->getFirstEnterLevelMap());
}

TEST_F(UserDataTest, NextSkillChargeIsNowPlusTheCoolDownOfTheStoredGrade) {
  // The new time is both returned and stored. At the default grade the yellow wait is 36000
  // seconds.
  EXPECT_EQ(ud()->skillYellowTimeUpdate(), kStartTime + 36000);
  EXPECT_EQ(ud()->getSkillYellowTime(), kStartTime + 36000);
  // The red ball's grade is written straight to the store, and the blue and purple waits follow
  // it: at grade 60 both are 360 seconds.
  store().setIntegerForKey(keys::kBallRedGrade, 60);
  clock->advance(10);
  // The wait counts from the clock's current time, so the 10 seconds just advanced are part of the
  // sum.
  EXPECT_EQ(ud()->skillBlueTimeUpdate(), kStartTime + 10 + 360);
  EXPECT_EQ(ud()->skillPurpleTimeUpdate(), kStartTime + 10 + 360);
  EXPECT_EQ(ud()->getSkillPurpleTime(), kStartTime + 10 + 360);
}

}  // namespace
}  // namespace qv::test
