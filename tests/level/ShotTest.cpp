// Real shots on the fixture maps, one element each: the events they post, in order, and what
// the element looks like afterwards.
#include "tests/level/LevelFixture.h"

#include "game/field/Blower.h"
#include "game/field/Cannon.h"
#include "game/field/KeyHole.h"
#include "game/field/ObsBox.h"
#include "game/field/ObsIce.h"
#include "game/field/Trap.h"

namespace qv::test {
namespace {

const std::vector<std::string> kWatched = {
    kEvtUdpateSurplusSteps, kEvtBallOutScreen, kEvtKillBall,   kEvtGetAKey,    kEvtPlayerOut,
    kEvtRedBallInCannon,    kEvtTouchEnableTrue, kEvtBackBallDlt, kEvtBallFallWaves};

// True when `want` appears in `got` in this order (other events may come between).
::testing::AssertionResult inOrder(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  size_t i = 0;
  for (const std::string& g : got)
    if (i < want.size() && g == want[i]) ++i;
  if (i == want.size()) return ::testing::AssertionSuccess();
  std::string text;
  for (const std::string& g : got) text += g + " ";
  return ::testing::AssertionFailure() << "missing \"" << want[i] << "\" in order; got: " << text;
}

struct ShotCase {
  const char* folder;
  int level;
  std::vector<std::string> expected;
  // Runs after the shot was released, before the turn comes back (optional).
  std::function<void(LevelTest&)> during;
  std::function<void(LevelTest&)> check;
};

void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.folder; }

class Shot : public LevelTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(Shot, StraightUpShotPostsItsEventsInOrder) {
  const ShotCase& c = GetParam();
  ASSERT_TRUE(start(c.folder, c.level));
  size_t from = events.size();
  shoot(90);
  if (c.during) c.during(*this);
  ASSERT_TRUE(runUntilTurn()) << "the turn did not come back";
  frames(60);  // late effects (splashes) included
  EXPECT_TRUE(inOrder(names(from, kWatched), c.expected));
  EXPECT_EQ(count(kEvtUdpateSurplusSteps, from), 1u) << "one shot, one step";
  if (c.check) c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Elements, Shot,
    ::testing::Values(
        // The target is knocked into the water: out of the field at once, counted when it stops.
        ShotCase{"water", 7,
                 {kEvtUdpateSurplusSteps, kEvtBallOutScreen, kEvtBallFallWaves, kEvtKillBall, kEvtTouchEnableTrue},
                 nullptr,
                 [](LevelTest& t) {
                   EXPECT_FALSE(t.target(0)->getActivity());
                   EXPECT_EQ(t.hud->getNeedCount(), 2);
                   EXPECT_EQ(t.count(kEvtPlayerOut), 0u);
                 }},
        // The target sinks into the hole: it stops as it is drawn in (the turn comes back) and
        // is counted when it is gone; no "ball_out_screen".
        ShotCase{"hole", 7, {kEvtUdpateSurplusSteps, kEvtTouchEnableTrue, kEvtKillBall}, nullptr,
                 [](LevelTest& t) {
                   EXPECT_FALSE(t.target(0)->getActivity());
                   EXPECT_EQ(t.hud->getNeedCount(), 2);
                   EXPECT_EQ(t.count(kEvtBallOutScreen), 0u);
                   EXPECT_EQ(t.target(0)->getPosition(), eng::Vec2(240, 540));
                 }},
        // The target takes the key: the key hole leaves play and the goal needs one key less.
        ShotCase{"keyhole", 16, {kEvtUdpateSurplusSteps, kEvtGetAKey, kEvtTouchEnableTrue}, nullptr,
                 [](LevelTest& t) {
                   auto* hole = t.obstacleOf<KeyHole>(ObsType::KeyHole);
                   EXPECT_FALSE(hole->getKeyState());
                   EXPECT_FALSE(hole->getActivity());
                   EXPECT_FALSE(t.target(0)->getActivity());
                   EXPECT_EQ(t.hud->getNeedCount(), 2);
                   EXPECT_EQ(t.count(kEvtGetAKey), 1u);
                 }},
        // The wind across the path pushes the cue ball to the right as it passes.
        ShotCase{"wind", 7, {kEvtUdpateSurplusSteps, kEvtTouchEnableTrue},
                 [](LevelTest& t) {
                   ASSERT_TRUE(t.runUntil([&] { return t.cue->getPositionY() > 440; }, 120));
                   EXPECT_GT(t.cue->getVelocity().x, 400);
                 },
                 nullptr},
        // The cue ball is swallowed by the cannon; a tap fires it without using a step.
        ShotCase{"cannon", 7, {kEvtUdpateSurplusSteps, kEvtRedBallInCannon, kEvtTouchEnableTrue},
                 [](LevelTest& t) {
                   ASSERT_TRUE(t.runUntilEvent(kEvtRedBallInCannon, 120));
                   auto* cannon = t.obstacleOf<Cannon>(ObsType::Cannon);
                   EXPECT_TRUE(cannon->getHasBullet());
                   EXPECT_TRUE(t.field->getBallInCannon());
                   // Touch comes back after 0.5 s, for the tap that fires.
                   EXPECT_FALSE(t.field->getTouchEnable());
                   t.frames(31);
                   EXPECT_TRUE(t.field->getTouchEnable());
                   // Fired at 45 degrees down and right, so it does not come straight back in.
                   ASSERT_TRUE(t.runUntil([&] { return cannon->getRotation() >= 45; }, 120));
                   t.tap(eng::Vec2(100, 700));
                   EXPECT_GT(t.cue->getVelocity().x, 800);
                   EXPECT_LT(t.cue->getVelocity().y, -800);
                   EXPECT_FALSE(cannon->getHasBullet());
                   EXPECT_FALSE(t.field->getBallInCannon());
                   // No second shot while the cue ball flies out of the cannon.
                   EXPECT_FALSE(t.field->getTouchEnable());
                   t.frames(10);
                   EXPECT_GT(t.cue->getPosition().distance(cannon->getPosition()), 30);
                 },
                 nullptr},
        // The ice breaks at the first hit, which still bounces the cue ball back; later it
        // passes where the ice was.
        ShotCase{"ice", 7, {kEvtUdpateSurplusSteps, kEvtTouchEnableTrue},
                 [](LevelTest& t) {
                   ASSERT_TRUE(t.runUntil([&] { return t.cue->getVelocity().y < 0; }, 60));
                   EXPECT_LT(t.cue->getPositionY(), 400 - 47);  // below the ice block
                 },
                 [](LevelTest& t) {
                   EXPECT_FALSE(t.obstacleOf<ObsIce>(ObsType::Ice)->getActivity());
                   EXPECT_GT(t.cue->getPositionY(), 450);
                 }},
        // The box slides up along one axis and stops.
        ShotCase{"box", 7, {kEvtUdpateSurplusSteps, kEvtTouchEnableTrue}, nullptr,
                 [](LevelTest& t) {
                   auto* box = t.obstacleOf<ObsBox>(ObsType::Box);
                   EXPECT_GT(box->getPositionY(), 450);
                   EXPECT_NEAR(box->getPositionX(), 240, 0.5);
                   t.frames(120);
                   EXPECT_EQ(box->getBody()->getVelocity(), eng::Vec2(0, 0));
                 }}),
    [](const ::testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.folder); });

// The crack lights a pair of lamps at each turn start and opens with the third: the first two
// shots run over it, the third loses the cue ball into it.
TEST_F(LevelTest, CrackOpensOnTheThirdTurn) {
  ASSERT_TRUE(start("crack", 7));
  auto* trap = obstacleOf<Trap>(ObsType::Trap);
  for (int shot = 1; shot <= 3; ++shot) {
    SCOPED_TRACE("shot " + std::to_string(shot));
    EXPECT_EQ(trap->getIsOpen(), shot == 3);
    EXPECT_EQ(trap->getLitPairs(), shot);
    size_t from = events.size();
    shoot(90);
    ASSERT_TRUE(runUntilTurn());
    EXPECT_EQ(count(kEvtPlayerOut, from), shot == 3 ? 1u : 0u);
  }
  // Lost in the crack, the cue ball is back where it was shot from.
  EXPECT_EQ(cue->getPosition(), cue->getRecordPosition());
}

// The brown ball 70 points from the cue ball charges it at the first turn start; the player gets
// the turn only when both have stopped.
TEST_F(LevelTest, BrownBallChargesTheCueBallAtTurnStart) {
  ASSERT_TRUE(start("brown", 7, false));
  Ball* brown = target(0);
  ASSERT_TRUE(runUntilEvent(kEvtTouchEnableTrue, 600));
  EXPECT_FALSE(field->getTouchEnable());
  EXPECT_TRUE(brown->getMoving());
  // Straight at the cue ball below it: the brown ball runs down, or (once the frame's physics
  // steps have brought the two together) the cue ball it has struck.
  EXPECT_LT(std::min(brown->getVelocity().y, cue->getVelocity().y), -1000);
  EXPECT_TRUE(runUntil([&] { return field->getTouchEnable(); }, 1200));
  EXPECT_EQ(count(kEvtTouchEnableTrue), 2u);
  // The cue ball was knocked away, out of the brown ball's reach.
  EXPECT_GT(cue->getPosition().distance(brown->getPosition()), 80);
  EXPECT_EQ(count(kEvtUdpateSurplusSteps), 0u);
}

// A brown ball that is out of play (crushed here) no longer charges: the turn is the player's.
TEST_F(LevelTest, LostBrownBallNoLongerCharges) {
  ASSERT_TRUE(start("brown", 7));
  Ball* brown = target(0);
  brown->killBall();
  ASSERT_FALSE(brown->getActivity());
  brown->setPosition(eng::Vec2(240, 220));  // where it stood, 70 from the cue ball
  cue->setPosition(eng::Vec2(240, 150));
  frames(2);
  field->setTouchEnable(false);
  post(kEvtTouchEnableTrue);
  EXPECT_TRUE(field->getTouchEnable());
  EXPECT_FALSE(brown->getMoving());
}

// The pink ball's sector turns to direction 4 at the first turn start, finds the black ball
// below it and charges it.
TEST_F(LevelTest, PinkBallChargesABlackBallInItsSector) {
  ASSERT_TRUE(start("pink", 7, false));
  Ball* pink = target(0);
  Ball* black = target(1);
  ASSERT_TRUE(runUntilEvent(kEvtTouchEnableTrue, 600));
  EXPECT_EQ(pink->getScanDirection(), 4);
  EXPECT_FALSE(field->getTouchEnable());
  EXPECT_LT(std::min(pink->getVelocity().y, black->getVelocity().y), -1000);  // the pink ball or the black it struck
  EXPECT_TRUE(runUntil([&] { return field->getTouchEnable(); }, 1200));
  EXPECT_TRUE(black->getMoving() || black->getPositionY() < 440);
}

// Two key holes in one place: the ball that takes one key cannot take the second.
TEST_F(LevelTest, OneBallDeliversOneKey) {
  ASSERT_TRUE(start("twokeys", 28));
  shoot(90);
  ASSERT_TRUE(runUntilEvent(kEvtGetAKey, 300));
  frames(60);
  EXPECT_EQ(count(kEvtGetAKey), 1u);
  int withKey = 0;
  for (auto& o : field->getObstacles())
    if (o->getObsType() == ObsType::KeyHole && static_cast<KeyHole*>(o.get())->getKeyState()) ++withKey;
  EXPECT_EQ(withKey, 1);
}

}  // namespace
}  // namespace qv::test
