/*
 * Checks the level table: sample records, rules that hold for all levels, the default record for
 * levels outside the table, and the stars a score earns. The tests only read, so they do not
 * depend on each other's order.
 */
#include "tests/gamecore/CoreFixture.h"

namespace qv::test {
namespace {

using TaskDataTest = CoreTest;

TEST_F(TaskDataTest, TableRecords) {
  TaskData* t = TaskData::getInstance();
  EXPECT_EQ(t->getLvTarget(1), (LvTarget{0, 1, 1, 30, 100, 160}));
  EXPECT_EQ(t->getLvTarget(15), (LvTarget{1, 6, 4, 1100, 2700, 4000}));
  EXPECT_EQ(t->getLvTarget(71), (LvTarget{0, 7, 6, 1100, 1200, 2000}));
  EXPECT_EQ(t->getLvTarget(100), (LvTarget{0, 8, 6, 700, 1200, 2000}));

  int keyLevels = 0, maxTarget = 0, maxTargetLevel = 0;
  for (int lv = 1; lv <= TaskData::kLevelCount; ++lv) {
    LvTarget r = t->getLvTarget(lv);
    // goalKind is 0 or 1, so the sum counts the levels of kind 1.
    keyLevels += r.goalKind;
    EXPECT_TRUE(r.goalKind == 0 || r.goalKind == 1) << lv;
    EXPECT_GE(r.shots, 1) << lv;
    EXPECT_LT(r.star1, r.star2) << lv;
    EXPECT_LT(r.star2, r.star3) << lv;
    // The strict comparison keeps the first level that has the highest target.
    if (r.target > maxTarget) maxTarget = r.target, maxTargetLevel = lv;
  }
  EXPECT_EQ(keyLevels, 20);
  EXPECT_EQ(maxTarget, 11);
  EXPECT_EQ(maxTargetLevel, 56);
}

TEST_F(TaskDataTest, LevelsOutsideTheTableGetTheDefaultRecord) {
  const LvTarget fallback{0, 1, 10, 100, 1000, 10000};
  for (int lv : {0, -1, 101, 1 << 30}) EXPECT_EQ(TaskData::getInstance()->getLvTarget(lv), fallback) << lv;
}

// A threshold counts once the score equals it: 29 gives no star, 30 gives one and 100 gives two.
TEST_F(TaskDataTest, StarsAreTheThresholdsTheScoreReaches) {
  LvTarget lv1 = TaskData::getInstance()->getLvTarget(1);
  EXPECT_EQ(lv1.starsForScore(0), 0);
  EXPECT_EQ(lv1.starsForScore(29), 0);
  EXPECT_EQ(lv1.starsForScore(30), 1);
  EXPECT_EQ(lv1.starsForScore(99), 1);
  EXPECT_EQ(lv1.starsForScore(100), 2);
  EXPECT_EQ(lv1.starsForScore(160), 3);
}

}  // namespace
}  // namespace qv::test
