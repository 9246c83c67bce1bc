// The end of a won level on the HUD: the leftover shots counted down into bonus balls, the
// skip, and the win popup.
#include "tests/hud/HudFixture.h"

namespace qv::hudtest {
namespace {

class Settlement : public HudTest {
 protected:
  // Level 7 (6 shots, 3 balls, stars 800, 1400, 2000) won after `fired` shots with `points`.
  void winLevel7(int fired, int points, bool layout = true) {
    ASSERT_NE(make(7, layout), nullptr);
    for (int i = 0; i < fired - 1; ++i) shot();
    shot([&] {
      for (int i = 0; i < 3; ++i) knockOut(0);
      post(kEvtUdpateDistanceScore, points);
      seconds(0.1f);
    });
    ASSERT_EQ(count(kEvtGameWin), 1u);
    winFrame = last(kEvtGameWin)->frame;
  }
  std::vector<uint64_t> popFrames() const {
    std::vector<uint64_t> out;
    for (const Recorded* r : all(kEvtPopWinBall)) out.push_back(r->frame - winFrame);
    return out;
  }
  uint64_t winFrame = 0;
};

TEST_F(Settlement, EachLeftoverShotPopsABallHalfASecondApart) {
  winLevel7(3, 900);
  EXPECT_EQ(last(kEvtGameWin)->value, 3);
  EXPECT_TRUE(hud->getGameOver());
  EXPECT_FALSE(hud->getPropBannerShown()) << "the prop bar goes down";

  seconds(1.4f);
  EXPECT_TRUE(popFrames().empty());
  EXPECT_TRUE(hud->getSurplusAtCentre());
  EXPECT_FALSE(hud->getChecksEnabled()) << "nothing reopens the decision once the count-down is set";
  std::vector<int> counter;
  for (size_t pops = 1; pops <= 3; ++pops) {
    while (all(kEvtPopWinBall).size() < pops && frameNow() < winFrame + 300) frames(1);
    counter.push_back(hud->getSurplusSteps());
  }
  // 0.5 s to the second look, 0.5 s to the count-down, 0.5 s to its first step; then every 0.5 s.
  const std::vector<uint64_t> pops = popFrames();
  ASSERT_EQ(pops.size(), 3u);
  EXPECT_NEAR(static_cast<double>(pops[0]), 90, 1);
  EXPECT_EQ(pops[1] - pops[0], 30u);
  EXPECT_EQ(pops[2] - pops[1], 30u);
  EXPECT_EQ(counter, (std::vector<int>{2, 1, 0}));
  for (const Recorded* r : all(kEvtPopWinBall)) EXPECT_EQ(r->object, hud->getStepsLabel()) << "from the counter";

  // The counter group fades 1.7 s after the count-down started (1 s before the first step).
  eng::Node* caption = hud->getChildByName("kuanghuan");
  ASSERT_NE(caption, nullptr);
  const uint64_t fadeStart = winFrame + pops[0] - 30 + 102;
  frames(static_cast<int>(fadeStart - 2 - frameNow()));
  EXPECT_EQ(caption->getOpacity(), 255);
  seconds(0.6f);
  EXPECT_EQ(caption->getOpacity(), 0);
  EXPECT_EQ(hud->getStepsLabel()->getOpacity(), 0);

  // The cans report that every ball has landed: the stars, then the popup half a second later.
  const int score = hud->getScore();
  post(kEvtShowWinLayer);
  EXPECT_FALSE(hud->getBannerShown()) << "the skill banner goes";
  seconds(0.45f);
  EXPECT_EQ(sceneChildren("WinLayer"), 0u);
  seconds(0.1f);
  EXPECT_EQ(sceneChildren("WinLayer"), 1u);
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_EQ(wins[0].level, 7);
  EXPECT_EQ(wins[0].stars, hud->getGoal().starsForScore(score));
  EXPECT_FALSE(wins[0].fastCleared);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(wins[0].starFrom[i], hud::worldOf(hud->getStarMark(i))) << i;
}

TEST_F(Settlement, AWinWithNoShotsLeftOpensThePopupAtOnce) {
  winLevel7(6, 1500, false);
  EXPECT_EQ(last(kEvtGameWin)->value, 0);
  ASSERT_EQ(count(kEvtShowWinLayer), 1u);
  EXPECT_EQ(last(kEvtShowWinLayer)->frame, winFrame);
  seconds(3);
  EXPECT_TRUE(popFrames().empty());
  EXPECT_FALSE(hud->getSurplusAtCentre());
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_EQ(wins[0].stars, 2);
  EXPECT_EQ(wins[0].stepsLeft, 0);
}

TEST_F(Settlement, ASkipScoresTheRestAtRandomAndOpensThePopupOnce) {
  winLevel7(3, 900, false);
  while (all(kEvtPopWinBall).empty() && frameNow() < winFrame + 200) frames(1);
  ASSERT_EQ(popFrames().size(), 1u);
  ASSERT_EQ(hud->getSurplusSteps(), 2);
  const int before = hud->getScore();

  post(kEvtFastClearing);  // the player tapped the cans
  EXPECT_EQ(hud->getSurplusSteps(), 0);
  EXPECT_TRUE(hud->getFastCleared());
  const int added = hud->getScore() - before;
  const std::vector<int> sums = {1000, 1500, 2000, 2500, 3000, 4000};  // two of 500, 1000, 2000
  EXPECT_NE(std::find(sums.begin(), sums.end(), added), sums.end()) << added;
  EXPECT_EQ(count(kEvtShowWinLayer), 1u);

  // The cans announce their own end as well: the popup still opens once.
  seconds(0.2f);
  post(kEvtShowWinLayer);
  seconds(2);
  EXPECT_EQ(sceneChildren("WinLayer"), 1u);
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_TRUE(wins[0].fastCleared);
  EXPECT_EQ(wins[0].stars, 3);
}

struct RowCase {
  int level;
  float y;
};
void PrintTo(const RowCase& c, std::ostream* os) { *os << "level " << c.level; }
class CounterRow : public HudTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(CounterRow, SitsTwoThirdsUpTheScreen) {
  ASSERT_NE(make(GetParam().level, true), nullptr);
  eng::Node* caption = hud->getWidget("Image_shengyuzi");
  eng::Node* unit = hud->getWidget("Image_buzi");
  const float captionX = caption->getPositionX(), unitX = unit->getPositionX();
  hud->settleSurpleSteps();
  seconds(0.6f);
  EXPECT_NEAR(hud->getStepsLabel()->getPositionY(), GetParam().y, 0.01);
  EXPECT_NEAR(caption->getPositionY(), GetParam().y, 0.01);
  EXPECT_FLOAT_EQ(caption->getPositionX(), captionX + 20);
  EXPECT_FLOAT_EQ(unit->getPositionX(), unitX - 20);
  EXPECT_EQ(hud->getStepsLabel()->getLocalZOrder(), 999);
}

// The first level puts it 200 higher.
INSTANTIATE_TEST_SUITE_P(HudSettlement, CounterRow,
                         ::testing::Values(RowCase{7, 800.0f * 2 / 3}, RowCase{1, 800.0f * 2 / 3 + 200}));

TEST_F(HudTest, TheFirstWinOfLevelThreeWaitsForTheNewSkillCutScene) {
  ASSERT_NE(make(3), nullptr);  // 5 shots, 2 balls, first star 500
  shot([this] {
    knockOut(0);
    knockOut(0);
    post(kEvtUdpateDistanceScore, 600);
    seconds(0.1f);
  });
  ASSERT_EQ(count(kEvtGameWin), 1u);
  seconds(3);
  EXPECT_EQ(count(kEvtPopWinBall), 0u);
  EXPECT_FALSE(hud->getSurplusAtCentre());

  // The scene starts the settlement when the cut-scene closes.
  hud->settleSurpleSteps();
  seconds(1.45f);
  EXPECT_EQ(count(kEvtPopWinBall), 0u);
  seconds(2);
  EXPECT_EQ(count(kEvtPopWinBall), 4u);
  EXPECT_EQ(count(kEvtGameWin), 1u);
}

TEST_F(HudTest, LevelThreeSettlesAtOnceOnceTheCutSceneWasSeen) {
  eng::SettingsStore::getInstance().setBoolForKey(keys::kFirstCgNewSkill, true);
  ASSERT_NE(make(3), nullptr);
  shot([this] {
    knockOut(0);
    knockOut(0);
    post(kEvtUdpateDistanceScore, 600);
    seconds(0.1f);
  });
  seconds(1.55f);
  EXPECT_EQ(count(kEvtPopWinBall), 1u);
}

}  // namespace
}  // namespace qv::hudtest
