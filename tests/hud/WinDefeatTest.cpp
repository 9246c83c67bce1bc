// The decision after a shot, in the order the HUD takes it, and the flows that lead to it:
// penalties, the turn's end, the first level's tutorial and the revive.
#include "tests/hud/HudFixture.h"

namespace qv::hudtest {
namespace {

const std::vector<std::string> kDecision = {kEvtGameWin, kEvtDefeat, kEvtShowWinLayer};

// Decision events since `from`, with their integer payloads.
std::vector<std::string> decisions(const HudTest& t, size_t from) {
  std::vector<std::string> out;
  for (size_t i = from; i < t.events.size(); ++i) {
    const Recorded& r = t.events[i];
    if (std::find(kDecision.begin(), kDecision.end(), r.name) == kDecision.end()) continue;
    out.push_back(r.kind == eng::EventCustom::PayloadKind::INTEGER ? r.name + " " + std::to_string(r.value) : r.name);
  }
  return out;
}

struct DecisionCase {
  const char* what;
  int level;     // 7: knock 3 balls out in 6 shots, first star 800; 16: 3 keys in 4 shots, first star 600
  int fired;     // shots fired
  int out;       // target balls out (level 7) or keys delivered (level 16)
  int score;     // distance points besides
  int ballsLeft;  // "surplus_ball_num" when the turn comes back (-1: not sent)
  std::vector<std::string> want;
};

void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.what; }

class Decision : public HudTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(Decision, FollowsTheRules) {
  const DecisionCase& c = GetParam();
  ASSERT_NE(make(c.level), nullptr);
  // The state of the turn, with the player not yet ready, so nothing is judged on the way.
  for (int i = 0; i < c.fired; ++i) post(kEvtUdpateSurplusSteps);
  for (int i = 0; i < c.out; ++i) {
    if (c.level == 16) {
      post(kEvtGetAKey);
    } else {
      knockOut(0);
    }
  }
  if (c.score) post(kEvtUdpateDistanceScore, c.score);
  if (c.ballsLeft >= 0) post(kEvtSurplusBallNum, c.ballsLeft);
  seconds(1);
  const size_t from = events.size();
  hud->checkWinOrDefeat();
  seconds(1);
  // Keys decide as they land; what happened since the shot counts for them.
  EXPECT_EQ(decisions(*this, c.level == 16 ? 0 : from), c.want) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    HudRules, Decision,
    ::testing::Values(
        DecisionCase{"target done, first star reached, shots left", 7, 2, 3, 800, -1, {"game_win 4"}},
        DecisionCase{"target done with the last shot", 7, 6, 3, 900, -1, {"game_win 0", "show_win_layer"}},
        DecisionCase{"first star 200 short, one shot left to settle", 7, 5, 3, 600, -1, {"game_win 1"}},
        DecisionCase{"first star 600 short, one shot left", 7, 5, 3, 200, -1, {"defeat 1"}},
        DecisionCase{"target done, no shots left, first star short", 7, 6, 3, 700, -1, {"defeat 1"}},
        DecisionCase{"more target balls out than needed", 7, 6, 4, 900, -1, {"game_win 0", "show_win_layer"}},
        DecisionCase{"target not done, shots left", 7, 3, 2, 900, -1, {}},
        DecisionCase{"target not done, no shots left", 7, 6, 2, 900, -1, {"defeat 0"}},
        DecisionCase{"keys all home, shots left", 16, 1, 3, 0, -1, {"game_win 3"}},
        DecisionCase{"fewer balls left than keys needed", 16, 1, 1, 0, 1, {"defeat 0"}},
        DecisionCase{"as many balls left as keys needed", 16, 1, 1, 0, 2, {}}));

TEST_F(HudTest, AFinalResultIsNotTakenTwice) {
  ASSERT_NE(make(7), nullptr);
  for (int i = 0; i < 6; ++i) shot();
  ASSERT_EQ(decisions(*this, 0), std::vector<std::string>{"defeat 0"});
  // The three balls counted afterwards change nothing: the level is lost.
  for (int i = 0; i < 3; ++i) knockOut(900);
  seconds(2);
  hud->checkWinOrDefeat();
  EXPECT_EQ(decisions(*this, 0), std::vector<std::string>{"defeat 0"});
  EXPECT_TRUE(hud->getGameOver());
}

TEST_F(HudTest, TheTurnEndsWhenEveryBallThatStartedHasStopped) {
  ASSERT_NE(make(7), nullptr);
  const size_t from = events.size();
  post(kEvtUdpateSurplusSteps);
  EXPECT_FALSE(hud->getReadyForShot());
  post(kEvtBallStartMoving);
  post(kEvtBallStartMoving);
  post(kEvtBallStopMoving);
  EXPECT_EQ(count(kEvtTouchEnableTrue, from), 0u);
  post(kEvtBallStopMoving);
  EXPECT_EQ(count(kEvtTouchEnableTrue, from), 1u);
  EXPECT_TRUE(hud->getReadyForShot());
  EXPECT_EQ(hud->getMovingCount(), 0);
  EXPECT_EQ(hud->getStoppedCount(), 0);
  EXPECT_EQ(hud->getSurplusSteps(), 5);
}

TEST_F(HudTest, TheFirstLevelsTutorialJudgesTheShot) {
  ASSERT_NE(make(1), nullptr);  // one shot, one ball
  shot();
  seconds(2);
  EXPECT_EQ(count(kEvtDefeat), 0u) << "the tutorial is not done: the balls stopping decide nothing";
  post(kEvtHideRedLine);
  seconds(0.9f);
  EXPECT_EQ(count(kEvtDefeat), 0u);
  seconds(0.2f);
  EXPECT_EQ(decisions(*this, 0), std::vector<std::string>{"defeat 0"}) << "a second after the tutorial's step";
}

TEST_F(HudTest, TheFirstLevelWithItsTutorialDoneJudgesAsTheBallsStop) {
  UserData::getInstance()->setGuideLvState(1);
  ASSERT_NE(make(1), nullptr);
  shot();
  EXPECT_EQ(decisions(*this, 0), std::vector<std::string>{"defeat 0"});
}

TEST_F(HudTest, ABlackBallCostsTwoShotsAndLosesWhenTheyAreGone) {
  ASSERT_NE(make(7), nullptr);
  for (int i = 0; i < 4; ++i) post(kEvtUdpateSurplusSteps);
  ASSERT_EQ(hud->getSurplusSteps(), 2);
  post(kEvtBackBallDlt, ball(BALL_BLACK));
  EXPECT_EQ(hud->getSurplusSteps(), 0) << "taken at once";
  seconds(1.2f);
  EXPECT_EQ(count(kEvtDefeat), 0u) << "the penalty is still on its way to the counter";
  seconds(0.2f);
  EXPECT_EQ(decisions(*this, 0), std::vector<std::string>{"defeat 0"});
}

TEST_F(HudTest, BrownAndPinkBallsCostOneShot) {
  ASSERT_NE(make(7), nullptr);
  post(kEvtBackBallDlt, ball(BALL_BROWN));
  post(kEvtBackBallDlt, ball(BALL_PINK));
  EXPECT_EQ(hud->getSurplusSteps(), 4);
  seconds(2);
  EXPECT_EQ(count(kEvtDefeat), 0u);
}

TEST_F(HudTest, LosingTheCueBallCostsAShot) {
  ASSERT_NE(make(7), nullptr);
  for (int i = 0; i < 4; ++i) post(kEvtUdpateSurplusSteps);
  Ball* cue = ball(BALL_RED, eng::Vec2(240, 150));
  hud->setCueBall(cue);

  // Two shots left: the warning, and the shot goes when the penalty lands.
  size_t from = events.size();
  post(kEvtPlayerOut, cue);
  post(kEvtPlayerOut, cue);  // the same loss reported again at once counts once
  EXPECT_EQ(count(kEvtShowRedLine, from), 1u);
  EXPECT_EQ(hud->getSurplusSteps(), 2);
  seconds(1.4f);
  EXPECT_EQ(hud->getSurplusSteps(), 1);
  EXPECT_EQ(count(kEvtDefeat), 0u);

  // The last shot: lost at once, the shot still taken when the penalty lands.
  from = events.size();
  post(kEvtPlayerOut, cue);
  EXPECT_EQ(decisions(*this, from), std::vector<std::string>{"defeat 0"});
  EXPECT_EQ(hud->getSurplusSteps(), 1);
  seconds(1.4f);
  EXPECT_EQ(hud->getSurplusSteps(), 0);
}

TEST_F(HudTest, TheLastShotWithWorkLeftRaisesTheWarning) {
  ASSERT_NE(make(7), nullptr);  // 6 shots, 3 balls
  for (int i = 0; i < 4; ++i) post(kEvtUdpateSurplusSteps);
  EXPECT_EQ(count(kEvtShowRedLine), 0u);
  post(kEvtUdpateSurplusSteps);
  EXPECT_EQ(count(kEvtShowRedLine), 1u) << "one shot left, three balls to go";
}

TEST_F(HudTest, ReviveGivesThreeShotsAndTheTurn) {
  ASSERT_NE(make(7), nullptr);
  Ball* cue = ball(BALL_RED);
  hud->setCueBall(cue);
  for (int i = 0; i < 5; ++i) post(kEvtUdpateSurplusSteps);
  knockOut(300);
  knockOut(300);
  post(kEvtPlayerOut, cue);  // lost on the last shot: defeat with a revive offered
  knockOut(300);             // the third ball goes down in the same shot
  seconds(2);
  ASSERT_EQ(decisions(*this, 0), std::vector<std::string>{"defeat 0"});
  ASSERT_EQ(hud->getNeedCount(), 0);

  const size_t from = events.size();
  hud->gameRevive();
  EXPECT_EQ(hud->getSurplusSteps(), 3);
  EXPECT_EQ(count(kEvtTouchEnableTrue, from), 1u);
  EXPECT_EQ(decisions(*this, from), std::vector<std::string>{"game_win 3"}) << "the target was done";
}

TEST_F(HudTest, ReviveOnAKeyLevelCountsTheFailedShotsKeysAgain) {
  ASSERT_NE(make(16), nullptr);  // 3 keys in 4 shots
  post(kEvtUdpateSurplusSteps);
  post(kEvtGetAKey);
  seconds(1);
  post(kEvtUdpateSurplusSteps);  // the keys needed when this shot went: 2
  post(kEvtGetAKey);
  post(kEvtSurplusBallNum, 0);
  ASSERT_EQ(decisions(*this, 0), std::vector<std::string>{"defeat 0"});
  ASSERT_EQ(hud->getNeedCount(), 1);

  hud->gameRevive();
  EXPECT_EQ(hud->getNeedCount(), 2);
  EXPECT_FALSE(hud->getGameOver());
  EXPECT_EQ(hud->getSurplusSteps(), 3);
}

TEST_F(HudTest, ReviveOnAKeyLevelDoesNotWinOnKeysTheRevivedShotGaveBack) {
  ASSERT_NE(make(16), nullptr);
  Ball* cue = ball(BALL_RED);
  hud->setCueBall(cue);
  post(kEvtGetAKey);
  post(kEvtGetAKey);
  seconds(1);
  for (int i = 0; i < 3; ++i) post(kEvtUdpateSurplusSteps);  // one shot left, one key to go
  post(kEvtPlayerOut, cue);                                  // the cue ball lost on it: defeat
  post(kEvtGetAKey);                                         // and the last key home in the same shot
  seconds(1);
  ASSERT_EQ(decisions(*this, 0), std::vector<std::string>{"defeat 0"});
  ASSERT_EQ(hud->getNeedCount(), 0);

  const size_t from = events.size();
  hud->gameRevive();  // the field puts the key back in its hole
  EXPECT_EQ(hud->getNeedCount(), 1);
  seconds(1);
  EXPECT_EQ(decisions(*this, from), std::vector<std::string>{});
}

}  // namespace
}  // namespace qv::hudtest
