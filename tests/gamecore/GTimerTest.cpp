#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/scene/Scene.h"
#include "game/core/UserKeys.h"
#include "tests/gamecore/CoreFixture.h"

namespace qv::test {
namespace {

class GTimerTest : public CoreTest {
 protected:
  GTimer* timer() { return GTimer::getInstance(); }
  // n seconds of wall time, each with its tick.
  void tick(int n) {
    for (int i = 0; i < n; ++i) {
      clock->advance(1);
      timer()->dida();
    }
  }
  int now() const { return static_cast<int>(clock->now()); }
};

TEST(SkillCoolDown, CutPerColourAndGrade) {
  struct Case {
    int grade, yellow, blue, purple;
  };
  const std::vector<Case> cases = {
      {1, 0, 0, 0},    {2, 5, 5, 5},    {56, 95, 90, 90}, {57, 93, 95, 90}, {58, 93, 93, 95},
      {59, 97, 97, 97}, {60, 99, 99, 99}, {0, 0, 0, 0},    {75, 99, 99, 99},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(skillCoolDownPercent(SkillColor::Yellow, c.grade), c.yellow) << "grade " << c.grade;
    EXPECT_EQ(skillCoolDownPercent(SkillColor::Blue, c.grade), c.blue) << "grade " << c.grade;
    EXPECT_EQ(skillCoolDownPercent(SkillColor::Purple, c.grade), c.purple) << "grade " << c.grade;
  }
  for (SkillColor color : {SkillColor::Yellow, SkillColor::Blue, SkillColor::Purple}) {
    EXPECT_EQ(skillCoolDown(color, 1), 36000);
    EXPECT_EQ(skillCoolDown(color, 60), 360);
  }
  EXPECT_EQ(skillCoolDown(SkillColor::Yellow, 57), 2520);  // 36000 × 7 %
}

TEST_F(GTimerTest, SpendingFromFullStartsTheRefillAndLaterSpendsKeepTheCountdown) {
  timer()->init();
  EXPECT_EQ(timer()->getHpSecondsLeft(), 0);  // 5 lives: idle

  ud()->hpUpdate(-1);
  timer()->updateHp();
  EXPECT_EQ(timer()->getHpSecondsLeft(), 300);
  EXPECT_EQ(ud()->getHpTime(), now() + 300);

  tick(100);
  ud()->hpUpdate(-1);
  timer()->updateHp();
  EXPECT_EQ(timer()->getHpNum(), 3);
  EXPECT_EQ(timer()->getHpSecondsLeft(), 200);  // goes on as it was
  // Full again when this countdown ends plus one more life.
  EXPECT_EQ(ud()->getHpTime(), now() + 200 + 300);

  tick(200);
  EXPECT_EQ(ud()->getHp(), 4);
  EXPECT_EQ(timer()->getHpSecondsLeft(), 300);
  EXPECT_EQ(ud()->getHpTime(), now() + 300);

  std::vector<int> seen;
  timer()->setCallBackHp([&](int left) { seen.push_back(left); });
  tick(299);
  EXPECT_EQ(seen.size(), 299u);
  EXPECT_EQ(seen.back(), 1);
  timer()->purgetHpCB();
  tick(1);
  EXPECT_EQ(ud()->getHp(), 5);  // the countdown ended at 4 lives: full, and it stops
  EXPECT_EQ(timer()->getHpSecondsLeft(), 0);
  tick(600);
  EXPECT_EQ(ud()->getHp(), 5);
  EXPECT_EQ(seen.size(), 299u);
}

TEST_F(GTimerTest, RefillNeverRunsAboveFiveLives) {
  ud()->setHp(7);
  timer()->init();
  ud()->hpUpdate(-1);
  timer()->updateHp();
  EXPECT_EQ(timer()->getHpSecondsLeft(), 0);
  tick(1000);
  EXPECT_EQ(ud()->getHp(), 6);
}

TEST_F(GTimerTest, ReloadCreditsTheLivesThatCameWhileAway) {
  struct Case {
    int held;
    int hptAhead;  // "hpt" − now
    int lives;
    int secondsLeft;
  };
  const std::vector<Case> cases = {
      {2, -1, 5, 0},     {0, 0, 5, 0},     // full moment passed
      {4, 300, 4, 300},  {0, 1, 4, 1},     // a remainder of 0 is a whole life's wait
      {0, 301, 3, 1},    {0, 1500, 0, 300},
      {4, 900, 4, 300},  // never takes a life away
      {1, 5000, 1, 200}, // a moment far ahead (clock set back) only resumes the countdown
      {6, 1000, 6, 0},   // above 5: no refill
      {5, -100, 5, 0},
  };
  for (const Case& c : cases) {
    ud()->setHp(c.held);
    ud()->setHpTime(now() + c.hptAhead);
    timer()->reloadHp();
    EXPECT_EQ(ud()->getHp(), c.lives) << "held " << c.held << ", ahead " << c.hptAhead;
    EXPECT_EQ(timer()->getHpNum(), c.lives) << "held " << c.held << ", ahead " << c.hptAhead;
    EXPECT_EQ(timer()->getHpSecondsLeft(), c.secondsLeft) << "held " << c.held << ", ahead " << c.hptAhead;
  }
}

TEST_F(GTimerTest, LivesRefillAcrossAStoppedProcess) {
  char dirTemplate[] = "/tmp/qv_gtimer_XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string path = std::string(dirTemplate) + "/save.db";
  ASSERT_TRUE(store().open(path));

  // First run: two lives spent, 50 s played.
  timer()->init();
  ud()->hpUpdate(-1);
  timer()->updateHp();
  ud()->hpUpdate(-1);
  timer()->updateHp();
  tick(50);
  EXPECT_EQ(ud()->getHp(), 3);

  // The process ends; 400 s pass before the next start.
  purgeCoreSingletons();
  store().close();
  clock->advance(400);
  ASSERT_TRUE(store().open(path));

  // 450 s after the first loss: one life is back, the next is 150 s away.
  timer()->init();
  EXPECT_EQ(ud()->getHp(), 4);
  EXPECT_EQ(timer()->getHpSecondsLeft(), 150);
  tick(150);
  EXPECT_EQ(ud()->getHp(), 5);

  store().close();
  std::filesystem::remove_all(dirTemplate);
}

TEST_F(GTimerTest, SkillChargesThatCameWhileAway) {
  const int c = 36000;  // grade 1
  struct Case {
    int count;
    int passedBy;  // seconds since the stored next-charge moment
    int expectedCount;
    int secondsLeft;
  };
  const std::vector<Case> cases = {
      {0, c * 5 / 2, 3, 0},      // 2.5 cool-downs: the due charge and two more, capped at 3
      {1, c * 5 / 2, 3, 0},
      {0, c * 3 / 2, 2, c / 2},  // 1.5 cool-downs: two charges, half a cool-down to go
      {0, 0, 1, c},              // due this very second
      {2, 1, 3, 0},
      {0, -100, 0, 100},         // not yet due
  };
  for (const Case& k : cases) {
    ud()->skillBlueNumUpdate(k.count);
    store().setIntegerForKey(keys::kSkillBlueTime, now() - k.passedBy);
    timer()->reloadSkillData();
    EXPECT_EQ(ud()->getSkillBlueNum(), k.expectedCount) << k.count << " / " << k.passedBy;
    EXPECT_EQ(timer()->getSkillNum(SkillColor::Blue), k.expectedCount) << k.count << " / " << k.passedBy;
    EXPECT_EQ(timer()->getSkillSecondsLeft(SkillColor::Blue), k.secondsLeft) << k.count << " / " << k.passedBy;
    if (k.expectedCount < 3) {
      EXPECT_EQ(ud()->getSkillBlueTime(), now() + k.secondsLeft);
    }
  }

  // A second start right after credits nothing again.
  ud()->skillPurpleNumUpdate(0);
  store().setIntegerForKey(keys::kSkillPurpleTime, now() - c * 3 / 2);
  timer()->reloadSkillData();
  timer()->reloadSkillData();
  EXPECT_EQ(ud()->getSkillPurpleNum(), 2);
}

TEST_F(GTimerTest, SkillCountdownCreditsOneChargeAndStopsAtThree) {
  store().setIntegerForKey(keys::kBallRedGrade, 60);  // 360 s cool-down
  ud()->skillYellowNumUpdate(1);
  store().setIntegerForKey(keys::kSkillYellowTime, now() + 2);
  timer()->init();
  // Blue and purple start full (3): no countdown for them.
  EXPECT_EQ(timer()->getSkillSecondsLeft(SkillColor::Blue), 0);

  tick(2);
  EXPECT_EQ(ud()->getSkillYellowNum(), 2);
  EXPECT_EQ(timer()->getSkillSecondsLeft(SkillColor::Yellow), 360);
  EXPECT_EQ(ud()->getSkillYellowTime(), now() + 360);
  tick(360);
  EXPECT_EQ(ud()->getSkillYellowNum(), 3);
  tick(1000);
  EXPECT_EQ(ud()->getSkillYellowNum(), 3);
  EXPECT_EQ(ud()->getSkillBlueNum(), 3);
}

TEST_F(GTimerTest, TickIsBoundToTheClockAndRunsWhileScenesArePaused) {
  ud()->setHp(4);
  ud()->setHpTime(now() + 300);
  timer()->init();
  EXPECT_TRUE(timer()->isTicking());

  eng::Scene* scene = eng::Scene::create();
  eng::Director* d = eng::Director::getInstance();
  d->runWithScene(scene);
  d->mainLoop();
  scene->pause();
  for (int i = 0; i < 65; ++i) d->mainLoop();  // just over one second of frames
  EXPECT_EQ(timer()->getHpSecondsLeft(), 299);

  // A second init reloads (the wall clock has not moved: 300 s again) and restarts the tick
  // rather than adding another one.
  timer()->init();
  EXPECT_EQ(timer()->getHpSecondsLeft(), 300);
  for (int i = 0; i < 60 * 3 + 5; ++i) d->mainLoop();
  EXPECT_EQ(timer()->getHpSecondsLeft(), 297);

  // Purged, the clock takes its tick with it (a tick left behind would run on a freed object).
  GTimer::purge();
  for (int i = 0; i < 120; ++i) d->mainLoop();
}

}  // namespace
}  // namespace qv::test
