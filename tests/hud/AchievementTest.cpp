// The achievements a level can finish from the HUD: won with one shot (1), won with the last
// shot (2); five balls in one shot (3) is with the combos.
#include "tests/hud/HudFixture.h"

namespace qv::hudtest {
namespace {

struct AchievementCase {
  const char* what;
  int level;
  int fired;         // shots fired, the last one winning
  bool doneBefore;   // both achievements finished earlier
  bool one, last;    // notices expected
};
void PrintTo(const AchievementCase& c, std::ostream* os) { *os << c.what; }
class Achievements : public HudTest, public ::testing::WithParamInterface<AchievementCase> {};

TEST_P(Achievements, AreFinishedOnceWithTheirNotice) {
  const AchievementCase& c = GetParam();
  UserData* ud = UserData::getInstance();
  ud->setGuideLvState(1);
  if (c.doneBefore) {
    ud->setAchievementFinishState(1);
    ud->setAchievementFinishState(2);
  }
  ASSERT_NE(make(c.level), nullptr);
  const int need = hud->getNeedCount();
  for (int i = 0; i < c.fired - 1; ++i) shot();
  shot([&] {
    for (int i = 0; i < need; ++i) knockOut(0);
    post(kEvtUdpateDistanceScore, 5000);
    seconds(0.1f);
  });
  ASSERT_EQ(count(kEvtGameWin), 1u);
  seconds(1);
  EXPECT_EQ(ud->getAchievementFinishState(1), c.one || c.doneBefore);
  EXPECT_EQ(ud->getAchievementFinishState(2), c.last || c.doneBefore);
  EXPECT_EQ(sceneChildren("achievement_1"), c.one ? 1u : 0u);
  EXPECT_EQ(sceneChildren("achievement_2"), c.last ? 1u : 0u);
  seconds(2.5f);
  EXPECT_EQ(sceneChildren("achievement_1") + sceneChildren("achievement_2"), 0u) << "the notices slide away";
}

INSTANTIATE_TEST_SUITE_P(
    HudRules, Achievements,
    ::testing::Values(AchievementCase{"won with one shot", 7, 1, false, true, false},
                      AchievementCase{"won with the last shot", 7, 6, false, false, true},
                      AchievementCase{"won half way", 7, 3, false, false, false},
                      AchievementCase{"won again with one shot", 7, 1, true, false, false},
                      AchievementCase{"the first level counts for neither", 1, 1, false, false, false}));

}  // namespace
}  // namespace qv::hudtest
