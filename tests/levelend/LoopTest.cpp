// A won level from the HUD's decision to the stored result: the HUD counts the leftover shots
// down into bonus balls, the cans score them, the HUD opens the real win popup through its hooks
// and the popup stores the result. The field is played by posting what it would post; the level
// scene's part (the cans 0.4 s after "game_win" with shots left) is done here by hand.
#include <set>

#include "game/core/UserKeys.h"
#include "game/field/Ball.h"
#include "game/level/GameClearing.h"
#include "game/level/GameMenuLayer.h"
#include "game/level/HudEndHooks.h"
#include "game/level/WinLayer.h"
#include "tests/levelend/EndFixture.h"

namespace qv::test {
namespace {

// Level 7: 6 shots, 3 target balls, stars at 800, 1400 and 2000.
constexpr int kLevel = 7;

class LoopTest : public EndTest {
 public:
  void SetUp() override {
    EndTest::SetUp();
    installLevelEndPopups();
    store().setIntegerForKey(keys::kCurLv, kLevel);
    hud = GameMenuLayer::createWithLv(kLevel);
    ASSERT_NE(hud, nullptr);
    scene->addChild(hud);
    frames(1);
  }
  void TearDown() override {
    balls.clear();
    LevelEndHooks::get() = LevelEndHooks{};
    EndTest::TearDown();
  }

  static void post(const std::string& name) { MsgManager::getInstance()->sendMsg(name); }
  static void post(const std::string& name, int value) { MsgManager::getInstance()->sendMsg(name, value); }

  // One shot as the field reports it; on the last one the three target balls go out with `points`.
  void shot(bool winning = false, int points = 0) {
    post(kEvtUdpateSurplusSteps);
    post(kEvtBallStartMoving);
    if (winning) {
      for (int i = 0; i < 3; ++i) {
        Ball* b = Ball::createWithType(BALL_GREEN);
        b->setPosition(240, 400);
        scene->addChild(b);
        balls.emplace_back(b);
        MsgManager::getInstance()->sendMsg(kEvtKillBall, b);
      }
      post(kEvtUdpateDistanceScore, points);
      frames(6);
    }
    post(kEvtBallStopMoving);
  }
  // Wins after `fired` shots; with shots left, the cans come 0.4 s after the win.
  void win(int fired, int points) {
    for (int i = 0; i < fired - 1; ++i) shot();
    shot(true, points);
    ASSERT_EQ(count(kEvtGameWin), 1u);
    winFrame = all(kEvtGameWin).front()->frame;
    if (all(kEvtGameWin).front()->value > 0) {
      frames(framesFor(0.4f));
      clearing = GameClearing::create();
      scene->addChild(clearing);
    }
  }
  std::vector<int> canScores() const {
    std::vector<int> out;
    for (const Recorded* r : all(kEvtUdpateDistanceScore))
      if (r->frame > winFrame) out.push_back(static_cast<int>(r->value));
    return out;
  }
  static bool isCanScore(int s) { return s == 500 || s == 1000 || s == 2000; }

  GameMenuLayer* hud = nullptr;
  GameClearing* clearing = nullptr;
  std::vector<eng::RefPtr<Ball>> balls;
  uint64_t winFrame = 0;
};

TEST_F(LoopTest, ShotsLeftBecomeBallsInTheCansAndTheResultIsStored) {
  win(3, 900);
  EXPECT_EQ(all(kEvtGameWin).front()->value, 3);
  ASSERT_TRUE(runUntil([] { return childOfScene<WinLayer>() != nullptr; }, framesFor(15)));

  // Three balls, half a second apart, the first 1.5 s after the win; each scored once by its can.
  const auto pops = all(kEvtPopWinBall);
  ASSERT_EQ(pops.size(), 3u);
  EXPECT_NEAR(static_cast<double>(pops[0]->frame - winFrame), 90.0, 1.0);
  EXPECT_EQ(pops[1]->frame - pops[0]->frame, 30u);
  EXPECT_EQ(pops[2]->frame - pops[1]->frame, 30u);
  const std::vector<int> scores = canScores();
  ASSERT_EQ(scores.size(), 3u);
  for (int s : scores) EXPECT_TRUE(isCanScore(s)) << s;
  EXPECT_EQ(count(kEvtShowWinLayer), 1u);
  EXPECT_EQ(count(kEvtFastClearing), 0u);

  WinLayer* popup = childOfScene<WinLayer>();
  EXPECT_EQ(popup->getLevel(), kLevel);
  EXPECT_FALSE(popup->getFastCleared());
  const int stars = hud->getGoal().starsForScore(hud->getScore());
  EXPECT_EQ(popup->getStars(), stars);
  EXPECT_EQ(stars, 3) << "900 and three cans reach the third star";
  EXPECT_EQ(ud()->getCurLv(), kLevel + 1);

  // The stars fly after the intro; then the result is in the store.
  frames(framesFor(2.5f));
  EXPECT_EQ(store().getIntegerForKey(keys::lvStar(kLevel), 0), 3);
  EXPECT_EQ(ud()->getCoinNum(), hud->getLevelCoins() + 100);
  EXPECT_EQ(ud()->getSoulNum(), hud->getLevelSouls() + 5);
  EXPECT_EQ(ud()->getHp(), 5 + 2);
  EXPECT_EQ(ud()->getLastWinLv(), kLevel);
  EXPECT_EQ(ud()->getLastWinCoins(), hud->getLevelCoins() + 100);
}

TEST_F(LoopTest, NoShotsLeftOpensThePopupWithoutCans) {
  win(6, 1500);
  EXPECT_EQ(all(kEvtGameWin).front()->value, 0);
  ASSERT_TRUE(runUntil([] { return childOfScene<WinLayer>() != nullptr; }, framesFor(2)));
  EXPECT_EQ(count(kEvtPopWinBall), 0u);
  EXPECT_EQ(clearing, nullptr);
  WinLayer* popup = childOfScene<WinLayer>();
  EXPECT_EQ(popup->getStars(), 2);
  frames(framesFor(2.5f));
  EXPECT_EQ(store().getIntegerForKey(keys::lvStar(kLevel), 0), 2);
  EXPECT_EQ(ud()->getCoinNum(), hud->getLevelCoins() + 50);
  EXPECT_EQ(ud()->getSoulNum(), hud->getLevelSouls() + 3);
  EXPECT_EQ(ud()->getHp(), 5);
}

TEST_F(LoopTest, ASkippedSettlementScoresEveryShotOnceAndOpensThePopupAtOnce) {
  win(2, 600);  // four shots left
  ASSERT_TRUE(runUntil([&] { return count(kEvtPopWinBall) == 1; }, framesFor(3)));
  frames(3);
  const int before = hud->getScore();
  EXPECT_EQ(hud->getSurplusSteps(), 3);
  tap(eng::Vec2(240, 300));
  EXPECT_EQ(count(kEvtFastClearing), 1u);
  // The ball in the air is scored by the cans, the three shots not yet counted down by the HUD:
  // four can values in all, each at least 500.
  const std::vector<int> scores = canScores();
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_TRUE(isCanScore(scores[0])) << scores[0];
  EXPECT_GE(hud->getScore() - before, 4 * 500);
  EXPECT_LE(hud->getScore() - before, 4 * 2000 * 2);
  EXPECT_EQ(hud->getSurplusSteps(), 0);

  ASSERT_TRUE(runUntil([] { return childOfScene<WinLayer>() != nullptr; }, framesFor(1)));
  WinLayer* popup = childOfScene<WinLayer>();
  EXPECT_TRUE(popup->getFastCleared());
  EXPECT_EQ(popup->getIntro(), nullptr);
  EXPECT_EQ(store().getIntegerForKey(keys::kSkipWinTimes, 0), 1);
  frames(framesFor(0.6f));
  EXPECT_TRUE(popup->getRewardsPaid());
  EXPECT_EQ(store().getIntegerForKey(keys::lvStar(kLevel), 0), hud->getGoal().starsForScore(hud->getScore()));
  // The count-down still running pops no more balls into a closed settlement.
  frames(framesFor(3));
  EXPECT_EQ(canScores().size(), 1u);
  EXPECT_EQ(count(kEvtShowWinLayer), 1u);
  EXPECT_EQ(count(kEvtGameWin), 1u);
}

}  // namespace
}  // namespace qv::test
