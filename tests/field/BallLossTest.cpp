// Losing balls (water, holes, the hammer, the pink ball's catch) and bringing them back.
#include "tests/field/FieldFixture.h"

namespace qv::fieldtest {
namespace {

using eng::Vec2;

// A ball at rest has no run to finish, so everything checked before the first wait has happened
// inside deleteOrReset itself. The black ball is the special case: its safe flag turns
// kEvtBackBallDlt into kEvtKillBall.
TEST_F(FieldTest, BallLostAtRestIsRemovedAtOnceWithItsKindsEvent) {
  struct Row {
    BallColor kind;
    bool safe;
    const char* event;
  } rows[] = {{BALL_GREEN, false, kEvtKillBall},      {BALL_GREEN_SMALL, false, kEvtKillBall},
              {BALL_GREEN_BIG, false, kEvtKillBall},  {BALL_BLACK, false, kEvtBackBallDlt},
              {BALL_BLACK, true, kEvtKillBall},       {BALL_BROWN, false, kEvtBackBallDlt},
              {BALL_PINK, false, kEvtBackBallDlt}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.kind << (r.safe ? " safe" : ""));
    posted.clear();
    Ball* b = addBall(r.kind, {200, 300});
    frames(1);
    b->setBlackDltSafe(r.safe);
    b->deleteOrReset();
    EXPECT_FALSE(b->getActivity());
    EXPECT_FALSE(b->getBody()->isEnabled());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, r.event);
    EXPECT_EQ(posted[0].object, b);
    // Not every kind has a scan range; where there is one, it must vanish with the ball.
    if (b->getScanRange()) {
      EXPECT_FALSE(b->getScanRange()->isVisible());
    }
    // The splash comes half a second later; nothing else follows.
    frames(28);
    EXPECT_EQ(count(kEvtBallFallWaves, b), 0);
    frames(3);
    EXPECT_EQ(count(kEvtBallFallWaves, b), 1);
    frames(120);
    // The two events are the loss and the splash. The long wait before would reveal a late third
    // one.
    EXPECT_EQ(posted.size(), 2u);
    // Still on the field, only out of play.
    EXPECT_EQ(b->getParent(), scene);
    // A lost ball stays a child of the scene, so it is removed by hand before the next one is
    // placed on the same spot.
    b->removeFromParent();
  }
}

// A rolling ball is only marked as dying. It stays active under stronger damping, and its loss is
// posted when it comes to rest.
TEST_F(FieldTest, BallLostWhileRollingIsCountedWhenItStops) {
  for (BallColor kind : {BALL_GREEN, BALL_BLACK}) {
    SCOPED_TRACE(kind);
    posted.clear();
    Ball* b = addBall(kind, {100, 300});
    frames(1);
    b->showDistance();
    b->setVelocity({400, 0});
    b->setMovingState();
    frames(10);
    b->deleteOrReset();
    EXPECT_TRUE(b->getDying());
    EXPECT_TRUE(b->getActivity());
    // Damping is per mille per frame, so the ball now loses 6 % of its speed each frame instead of
    // the usual 2 %.
    EXPECT_EQ(b->getDamping(), 60);
    EXPECT_FLOAT_EQ(b->getDistanceMultiplier(), 2.0f);
    EXPECT_EQ(count(kEvtKillBall) + count(kEvtBackBallDlt), 0);
    // Losing it again on the way (another zone) changes nothing.
    b->deleteOrReset();
    EXPECT_EQ(b->getDamping(), 60);
    const int n = framesUntil([&] { return !b->getMoving(); });
    // 400 × 0.98^10 × 0.94^n < 2
    EXPECT_EQ(n, 83);
    EXPECT_FALSE(b->getActivity());
    EXPECT_FALSE(b->getDying());
    EXPECT_EQ(count(kEvtKillBall, b), 1);  // from the plate, for every kind
    // A black ball therefore posts two events, its own and the plate's kEvtKillBall, while a green
    // one posts a single loss.
    EXPECT_EQ(count(kEvtBackBallDlt, b), kind == BALL_BLACK ? 1 : 0);
    // A dying ball's run is not reported as a distance score.
    EXPECT_EQ(count(kEvtUdpateDistanceScore), 0);
    EXPECT_EQ(count(kEvtBallStopMoving, b), 1);
    b->removeFromParent();
  }
}

TEST_F(FieldTest, BallPushedIntoWaterWithoutAHitCountsItsRunFromTheFall) {
  // On level 1 a long run never completes the achievement, so the check below would prove nothing
  // there.
  UserData::getInstance()->setCurLv(5);
  Ball* b = addBall(BALL_GREEN, {2000, 300});  // far from the origin
  frames(1);
  b->setVelocity({300, 0});
  b->setMovingState();
  // No showDistance came before, so the loss itself has to set the start of the run. Measured from
  // the origin, the ball at x = 2000 would already be past the 1000 that completes the
  // achievement.
  b->deleteOrReset();
  framesUntil([&] { return !b->getMoving(); });
  EXPECT_EQ(b->getMilestoneStage(), 0);
  EXPECT_FALSE(UserData::getInstance()->getAchievementFinishState(5));
  EXPECT_EQ(count(kEvtKillBall, b), 1);
}

TEST_F(FieldTest, CueBallLostInWaterStandsAgainWhereItWasShotFrom) {
  Ball* cue = addBall(BALL_RED, {240, 200});
  cue->setPlayerBall();
  cue->setRecordPosition({240, 200});
  frames(1);
  // Turns the cue ball yellow, with a larger circle. Losing it must undo both, which the colour
  // and the radius of 25 check later.
  cue->eventSelectSkillYellow(nullptr);
  ASSERT_EQ(cue->getBallColor(), BALL_YELLOW);
  cue->applyImpulse({0, 2500});
  frames(20);
  // Drops the events of the shot, so the counts below, including the single start at the end,
  // begin with the loss.
  posted.clear();
  cue->deleteOrReset();
  // Unlike a target ball, the cue ball is taken out at once even while rolling: it is stopped, its
  // body is off and its event is posted inside the call.
  EXPECT_EQ(count(kEvtPlayerOut, cue), 1);
  EXPECT_TRUE(cue->getRedOutScreen());
  EXPECT_FALSE(cue->getBody()->isEnabled());
  EXPECT_EQ(cue->getVelocity(), Vec2::ZERO);
  EXPECT_FALSE(cue->getSkillArmed());
  cue->deleteOrReset();  // a second zone in the same moment
  EXPECT_EQ(count(kEvtPlayerOut, cue), 1);

  frames(70);
  EXPECT_TRUE(cue->getRedOutScreen());
  // The stop is held back while the ball is out and announced when it stands on the table again.
  EXPECT_EQ(count(kEvtBallStopMoving), 0);
  frames(3);  // 1.2 s
  EXPECT_FALSE(cue->getRedOutScreen());
  EXPECT_EQ(cue->getPosition(), Vec2(240, 200));
  EXPECT_EQ(cue->getBallColor(), BALL_RED);
  // Going back to the red size must replace the yellow circle; a second shape beside it would
  // leave the body too big.
  ASSERT_EQ(cue->getBody()->getShapes().size(), 1u);
  EXPECT_FLOAT_EQ(static_cast<eng::PhysicsShapeCircle*>(cue->getBody()->getShapes()[0].get())->getRadius(), 25);
  EXPECT_TRUE(cue->getBody()->isEnabled());
  EXPECT_FALSE(cue->getMoving());
  EXPECT_FALSE(cue->getPullFlag());
  EXPECT_EQ(count(kEvtUseSkillDone), 1);
  EXPECT_EQ(count(kEvtBallStopMoving, cue), 1);
  // Compares the whole list, so exactly one arrow event may be posted, and it must carry 0.
  EXPECT_EQ(values(kEvtTransArrow), std::vector<intptr_t>{0});
  EXPECT_EQ(count(kEvtBallFallWaves, cue), 1);
  EXPECT_FALSE(cue->getYellowWave()->isVisible());
  // Shootable again.
  cue->applyImpulse({0, 300});
  EXPECT_EQ(count(kEvtBallStartMoving, cue), 1);
}

TEST_F(FieldTest, HoleDrawsTheBallInAndRemovesIt) {
  Ball* b = addBall(BALL_GREEN, {100, 300});
  frames(1);
  b->showDistance();
  b->setVelocity({300, 0});
  b->setMovingState();
  frames(5);
  b->moveToPosAndDelete({200, 300});
  // Had this call been obeyed, the ball would end at x = 400 instead of 200.
  b->moveToPosAndDelete({400, 300});  // a second hole touched on the way: ignored
  EXPECT_TRUE(b->getMovingToHole());
  frames(32);
  EXPECT_EQ(b->getPosition(), Vec2(200, 300));
  EXPECT_FALSE(b->getActivity());
  EXPECT_EQ(count(kEvtKillBall, b), 1);
  EXPECT_EQ(count(kEvtBallStopMoving, b), 1);
  // The hole still reports the run as a score, whereas a ball lost while rolling in the water test
  // reports none.
  EXPECT_EQ(count(kEvtUdpateDistanceScore), 1);
}

TEST_F(FieldTest, CueBallDrawnIntoAHoleAnnouncesItsStopOnlyWhenPutBack) {
  Ball* cue = addBall(BALL_RED, {100, 300});
  cue->setPlayerBall();
  cue->setRecordPosition({100, 300});
  frames(1);
  cue->applyImpulse({300, 0});
  frames(5);
  cue->moveToPosAndDelete({200, 300});
  frames(32);
  EXPECT_EQ(count(kEvtPlayerOut, cue), 1);
  EXPECT_EQ(count(kEvtBallStopMoving, cue), 0);
  // Being drawn in takes up to the 32 frames above; these 74 cover the 1.2 s the cue ball stays
  // out after that.
  frames(74);
  EXPECT_EQ(count(kEvtBallStopMoving, cue), 1);
  EXPECT_EQ(cue->getPosition(), Vec2(100, 300));
  EXPECT_FLOAT_EQ(cue->getScale(), 1.0f);
}

TEST_F(FieldTest, CannonTakesTheCueBallWithoutEndingItsRun) {
  Ball* cue = addBall(BALL_RED, {100, 300});
  cue->setPlayerBall();
  frames(1);
  cue->applyImpulse({300, 0});
  frames(5);
  cue->moveToPos({200, 300}, true);
  cue->setInCannon(true);
  // While the ball is drawn in, its own update is off, and it is on again once the ball has
  // arrived.
  EXPECT_FALSE(cue->getUpdateEnabled());
  frames(38);
  EXPECT_TRUE(cue->getUpdateEnabled());
  EXPECT_EQ(cue->getPosition(), Vec2(200, 300));
  EXPECT_FLOAT_EQ(cue->getScale(), 0.5f);
  frames(60);  // sitting in the cannon is not a stop
  // The cannon flag keeps the run open although the ball lies still, so whoever waits for the stop
  // event goes on waiting.
  EXPECT_TRUE(cue->getMoving());
  EXPECT_EQ(count(kEvtBallStopMoving), 0);
  // Fired.
  cue->setScale(1);
  cue->applyImpulse({0, 500});
  EXPECT_FALSE(cue->getInCannon());
  framesUntil([&] { return !cue->getMoving(); });
  // The shot and the firing are one run: the ball never stopped in between, so the second impulse
  // announces no new start.
  EXPECT_EQ(count(kEvtBallStartMoving, cue), 1);
  EXPECT_EQ(count(kEvtBallStopMoving, cue), 1);
}

TEST_F(FieldTest, HammerCrushesTheBall) {
  Ball* b = addBall(BALL_GREEN, {200, 300});
  frames(1);
  b->killBall();
  EXPECT_TRUE(b->getIsKilledByHand());
  EXPECT_FALSE(b->getActivity());
  EXPECT_FALSE(b->getPictures()->isVisible());
  EXPECT_EQ(count(kEvtKillBall, b), 1);
  EXPECT_EQ(count(kEvtBackBallDlt), 0);
  frames(60);  // the fragments are gone, nothing else is posted
  // A ball lost to water would add a splash after half a second; a crushed one posts its loss and
  // no more.
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(FieldTest, CueBallTouchTest) {
  // Added before the ball is created, so the picture that decides the touch test is available to
  // it.
  addFrame("ball_shadow_50.png");
  Ball* cue = addBall(BALL_RED, {200, 300});
  // The shadow picture decides.
  EXPECT_TRUE(cue->touchInBall(cue->convertToWorldSpace(Vec2::ZERO)));
  EXPECT_FALSE(cue->touchInBall({400, 600}));
}

TEST_F(FieldTest, RestoreBringsBackABallLostSinceTheRecord) {
  Ball* b = addBall(BALL_BROWN, {200, 300});
  frames(1);
  // The record holds an active ball at (200, 300); the loss comes later, so restoring has to undo
  // all of it.
  b->recordState();
  b->setVelocity({200, 0});
  b->setMovingState();
  b->showDistance();
  frames(5);
  b->deleteOrReset();
  framesUntil([&] { return !b->getMoving(); });
  ASSERT_FALSE(b->getActivity());
  // Cleared after the loss has been counted, so the totals at the end cover just the restore and
  // the run that follows it.
  posted.clear();

  b->resetToLastState();
  EXPECT_TRUE(b->getActivity());
  EXPECT_TRUE(b->getBody()->isEnabled());
  EXPECT_EQ(b->getPosition(), Vec2(200, 300));
  EXPECT_TRUE(b->getPictures()->isVisible());
  EXPECT_EQ(b->getPictures()->getOpacity(), 255);
  EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
  // The loss had raised the damping to 60 and the distance multiplier to 2. Left like that, the
  // next run would stop too early and score double.
  EXPECT_EQ(b->getDamping(), 20);
  EXPECT_FLOAT_EQ(b->getDistanceMultiplier(), 1.0f);
  EXPECT_TRUE(b->getCollistionEnable());
  EXPECT_TRUE(b->getScanRange()->isVisible());
  EXPECT_FALSE(b->getDying());
  // Back in play as an ordinary ball: its next run is scored, not taken as a loss.
  frames(1);
  b->showDistance();
  b->setVelocity({100, 0});
  b->setMovingState();
  framesUntil([&] { return !b->getMoving(); });
  EXPECT_TRUE(b->getActivity());
  EXPECT_EQ(count(kEvtKillBall) + count(kEvtBackBallDlt), 0);
  EXPECT_EQ(count(kEvtUdpateDistanceScore), 1);
}

TEST_F(FieldTest, RestoreMovesAnActiveBallBackAndLeavesABallLostBeforeTheRecordOut) {
  Ball* moved = addBall(BALL_GREEN, {200, 300});
  Ball* gone = addBall(BALL_GREEN, {300, 300});
  frames(1);
  // Lost before recordState, so the record itself says out of play, and restoring must not bring
  // this ball back.
  gone->deleteOrReset();
  moved->recordState();
  gone->recordState();
  moved->setVelocity({300, 0});
  moved->setMovingState();
  framesUntil([&] { return !moved->getMoving(); });
  moved->resetToLastState();
  gone->resetToLastState();
  EXPECT_EQ(moved->getPosition(), Vec2(200, 300));
  EXPECT_TRUE(moved->getActivity());
  EXPECT_FALSE(gone->getActivity());
}

}  // namespace
}  // namespace qv::fieldtest
