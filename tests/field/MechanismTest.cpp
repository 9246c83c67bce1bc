// Mechanisms: blowers and their wind, cannons, key holes, floor cracks.
#include <cmath>

#include "engine/actions/Action.h"
#include "game/field/Blower.h"
#include "game/field/Cannon.h"
#include "game/field/KeyHole.h"
#include "game/field/Trap.h"
#include "game/field/Wind.h"
#include "tests/field/FieldFixture.h"

namespace qv::fieldtest {
namespace {

using eng::Vec2;

// Each row places a blower of length 100 and checks its wind as a child node, so offsets are
// relative to the blower. The wind's centre lies 70 out and its length is 100, so it covers 20 to
// 120 from the blower's centre along the blowing axis.
TEST_F(FieldTest, WindSitsOnTheBlowingSideAndPushesThatWay) {
  struct Row {
    int direction;
    Vec2 offset;
    eng::Size size;
    Vec2 power;
  } rows[] = {{1, {-70, 0}, {100, 50}, {-1000, 0}},
              {2, {0, 70}, {50, 100}, {0, 1000}},
              {3, {70, 0}, {100, 50}, {1000, 0}},
              {4, {0, -70}, {50, 100}, {0, -1000}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.direction);
    Blower* blower = add(Blower::createWithDirctionAndLength(r.direction, 100), {0, 0});
    ASSERT_NE(blower, nullptr);
    blower->fix({240, 400});
    Wind* wind = blower->getWind();
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(wind->getPosition(), r.offset);
    EXPECT_EQ(wind->getWindSize(), r.size);
    EXPECT_EQ(wind->getWindPower(), r.power);
    EXPECT_EQ(wind->getCollisionType(), CollisionType::WindPush);
    EXPECT_FALSE(wind->getBody()->isDynamic());
    // 17 is 16 + 1, so two category bits can raise a contact with the wind.
    EXPECT_EQ(wind->getBody()->getContactTestBitmask(), 17u);
    // The cast gives null for a shape of another kind, and the assert stops the row before the
    // size is read through it.
    auto* box = dynamic_cast<eng::PhysicsShapeBox*>(wind->getBody()->getShapes()[0].get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getSize(), r.size);
    // The wind area is where it is drawn: its body follows the blower.
    frames(1);
    // The body is compared in world coordinates, so the blower's own place is added: direction 1
    // gives 240 - 70 = 170. The frame before lets the body catch up with the node.
    EXPECT_NEAR(wind->getBody()->getPosition().x, 240 + r.offset.x, 1e-3);
    EXPECT_NEAR(wind->getBody()->getPosition().y, 400 + r.offset.y, 1e-3);
    // Without this the next row's blower would stand on top of this one.
    blower->removeFromParent();
  }
  // A direction outside 1 to 4 still yields a wind object, but one with zero power, so callers
  // can't detect a bad direction by a null result.
  Wind* odd = Wind::createWithDirctionAndLength(7, 100);
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->getWindPower(), Vec2::ZERO);
  odd->setWindSpeed(400);
  EXPECT_FLOAT_EQ(odd->getWindSpeed(), 400);
}

// The first blow lasts 5 s, then a cycle of 2 s off and 3 s on follows: on until 5, off until 7,
// on until 10, off until 12. Samples lie 0.1 s or more from a switch, which leaves six frames of
// slack.
TEST_F(FieldTest, BlowerRunsFiveSecondsThenTwoOffThreeOn) {
  Blower* blower = add(Blower::createWithDirctionAndLength(3, 100), {0, 0});
  blower->fix({240, 400});
  Wind* wind = blower->getWind();
  // (second, blowing)
  const std::pair<float, bool> timeline[] = {{0.5f, true}, {4.9f, true}, {5.1f, false}, {6.9f, false},
                                             {7.1f, true}, {9.9f, true}, {10.1f, false}, {12.1f, true}};
  int done = 0;
  for (const auto& [second, blowing] : timeline) {
    // Times are absolute, so the loop runs just the difference: 0.5 s is frame 30 and 4.9 s is
    // frame 294, which means 264 more frames. Rounding matters because 4.9f * 60 may land just
    // under 294 and truncation would lose a frame.
    const int target = static_cast<int>(std::lround(second * 60));
    frames(target - done);
    done = target;
    EXPECT_EQ(wind->getBody()->isEnabled(), blowing) << second << " s";
    EXPECT_EQ(wind->getIsBlowing(), blowing) << second << " s";
  }
}

// The impulse is applied by hand, without a contact. With direction 2 the wind area spans y 420 to
// 520 while the ball waits at y 300, so the speed measured comes from this one call.
TEST_F(FieldTest, WindPushGivesTheBallOneImpulseInTheBlowingDirection) {
  Blower* blower = add(Blower::createWithDirctionAndLength(2, 100), {0, 0});
  blower->fix({240, 400});
  Ball* ball = addBall(BALL_GREEN, {240, 300});
  frames(1);
  ball->applyImpulse(blower->getWind()->getWindPower(), false);
  EXPECT_EQ(count(kEvtBallStartMoving, ball), 1);
  // An impulse changes speed by impulse divided by mass, and the ball was at rest, so the 1000 of
  // the wind's power shows up undivided between other causes.
  EXPECT_NEAR(ball->getVelocity().y, 1000 / ball->getBody()->getMass(), 0.01);
  EXPECT_NEAR(ball->getVelocity().x, 0, 1e-4);
}

class CannonTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    cannon = add(Cannon::create(), {0, 0});
    ASSERT_NE(cannon, nullptr);
    cannon->fix({240, 400});
  }
  // Held by the scene once added, so the fixture must not delete it.
  Cannon* cannon = nullptr;
};

// The turn starts after 30 frames and then runs at 45° a second, which is 0.75° a frame. The
// tolerances of 1 and 1.5 degrees therefore allow a start that is a frame or two off.
TEST_F(CannonTest, LoadedCannonTurnsAfterHalfASecondUntilItFires) {
  EXPECT_FALSE(cannon->getHasBullet());
  cannon->getBullet();
  EXPECT_TRUE(cannon->getHasBullet());
  // A second load must not start a second turn, which would double the rate and show about 90° at
  // the next check instead of 45°.
  cannon->getBullet();  // the ball still inside touches it again
  frames(30);
  EXPECT_NEAR(cannon->getRotation(), 0, 1.0f);
  frames(60);
  EXPECT_NEAR(cannon->getRotation(), 45, 1.5f);  // 45° a second
  frames(60);
  EXPECT_NEAR(cannon->getRotation(), 90, 1.5f);
  // The shadow stays below and turns with the barrel.
  EXPECT_NEAR(cannon->getShadowHolder()->getRotation(), -cannon->getRotation(), 0.01f);
  // The holder cancels the cannon's rotation, so the sprite has to add it back on top of its own
  // 90°: with the barrel at 90° the holder is at -90° and the sprite at 180°.
  EXPECT_NEAR(cannon->getShadowSprite()->getRotation(), 90 + cannon->getRotation(), 0.01f);

  cannon->fireAct();
  EXPECT_FALSE(cannon->getHasBullet());
  const float firedAt = cannon->getRotation();
  frames(60);
  EXPECT_FLOAT_EQ(cannon->getRotation(), firedAt);
  EXPECT_EQ(cannon->getActionByTag(Cannon::kTagTurn), nullptr);
  // Firing an empty cannon does nothing.
  const size_t children = cannon->getChildrenCount();
  // The child count would reveal a node added by a shot that should not happen.
  cannon->fireAct();
  EXPECT_EQ(cannon->getChildrenCount(), children);
}

// Firing after 10 frames falls inside the 30-frame delay. The 120 frames that follow run well past
// it, so a pending turn that was not cancelled would show.
TEST_F(CannonTest, FiredBeforeItStartedTurningStaysStill) {
  cannon->getBullet();
  frames(10);
  cannon->fireAct();
  frames(120);
  EXPECT_FLOAT_EQ(cannon->getRotation(), 0);
}

TEST_F(CannonTest, GuideCannonTurnsOnceBy45) {
  cannon->setBeGuide(true);
  cannon->getBullet();
  // Delay and one 45° turn take 90 frames. The other 120 would carry an ordinary cannon on to
  // about 135°, so the angle proves that the guide stops by itself.
  frames(30 + 60 + 120);
  EXPECT_NEAR(cannon->getRotation(), 45, 0.01f);
  EXPECT_FALSE(cannon->getBeGuide());
}

TEST_F(CannonTest, LoadingRecoilsTheBarrel) {
  cannon->getBullet();
  // The squeeze is set within getBullet, before a frame has run; the return to full height takes
  // about half a second.
  EXPECT_FLOAT_EQ(cannon->getCannonSprite()->getScaleY(), 0.3f);
  frames(31);
  EXPECT_NEAR(cannon->getCannonSprite()->getScaleY(), 1.0f, 1e-3);
}

class KeyHoleTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    // Four frames at 0.1 s make the cloud's burst last 0.4 s, or 24 frames. The waits in the tests
    // below are chosen around that number.
    addAnimationFrames("cloud_act", 4);
    addFrame("key_cloud.png");
    hole = add(KeyHole::create(), {0, 0});
    ASSERT_NE(hole, nullptr);
    hole->fix({240, 400});
  }
  KeyHole* hole = nullptr;
};

TEST_F(KeyHoleTest, DeliveredKeyBurstsTheCloudThenTakesTheHoleOut) {
  EXPECT_TRUE(hole->getKeyState());
  hole->setKeyState(false);
  EXPECT_FALSE(hole->getKeyState());
  EXPECT_FALSE(hole->getFaceSprite()->isVisible());
  EXPECT_TRUE(hole->getActivity());  // the burst plays first: 4 frames of 0.1 s
  // Frame 22 is just before the end of the burst and frame 25 just after it.
  frames(22);
  EXPECT_TRUE(hole->getActivity());
  frames(3);
  EXPECT_FALSE(hole->getActivity());
  EXPECT_FALSE(hole->getBody()->isEnabled());
  EXPECT_FALSE(hole->getCloud()->isVisible());
  // Counted by the goal.
  hole->getKey();
  EXPECT_FALSE(hole->getKeySprite()->isVisible());
}

// Counting the key without delivering it first hides the key and disables the body, but leaves the
// hole active, since no burst has run to take it out.
TEST_F(KeyHoleTest, KeyCountedSwitchesCollisionOff) {
  hole->getKey();
  EXPECT_FALSE(hole->getKeySprite()->isVisible());
  EXPECT_FALSE(hole->getBody()->isEnabled());
  EXPECT_TRUE(hole->getActivity());
}

TEST_F(KeyHoleTest, RestoreBringsTheKeyBackOnlyIfItWasThereAtTheRecord) {
  hole->recordState();
  hole->setKeyState(false);
  frames(30);
  hole->getKey();
  ASSERT_FALSE(hole->getActivity());
  // The restore has to undo three separate steps: the hidden face from setKeyState, the lost
  // activity from the end of the burst, and the hidden key from getKey.
  hole->resetToLastState();
  EXPECT_TRUE(hole->getKeyState());
  EXPECT_TRUE(hole->getActivity());
  EXPECT_TRUE(hole->getBody()->isEnabled());
  EXPECT_TRUE(hole->getKeySprite()->isVisible());
  EXPECT_TRUE(hole->getFaceSprite()->isVisible());
  EXPECT_TRUE(hole->getCloud()->isVisible());
  // Gone before the record: stays gone.
  hole->setKeyState(false);
  frames(30);
  // This record replaces the earlier one, so the restore goes by the latest record and not by the
  // first.
  hole->recordState();
  hole->resetToLastState();
  EXPECT_FALSE(hole->getActivity());
  EXPECT_FALSE(hole->getKeyState());
}

// The key returns 5 frames into a burst of 24. Waiting 60 frames passes the moment when the burst
// would have ended, so a leftover end callback would switch the hole off.
TEST_F(KeyHoleTest, KeyBackDuringTheBurstStaysInPlay) {
  hole->setKeyState(false);
  frames(5);
  hole->setKeyState(true);
  frames(60);
  EXPECT_TRUE(hole->getActivity());
  EXPECT_TRUE(hole->getBody()->isEnabled());
}

// touchInCloud takes world coordinates, hence the conversion of the hole's own origin; (20, 20) is
// far from the hole at (240, 400).
TEST_F(KeyHoleTest, CloudTouchTest) {
  EXPECT_TRUE(hole->touchInCloud(hole->convertToWorldSpace(Vec2::ZERO)));
  EXPECT_FALSE(hole->touchInCloud({20, 20}));
}

TEST_F(FieldTest, TrapOpensOnTheThirdTurn) {
  Trap* trap = add(Trap::create(), {0, 0});
  ASSERT_NE(trap, nullptr);
  trap->fix({240, 400});
  EXPECT_FALSE(trap->getIsOpen());
  EXPECT_EQ(trap->getLitPairs(), 0);
  // (lit pairs, open) after each turn start.
  const std::pair<int, bool> turns[] = {{1, false}, {2, false}, {3, true}, {3, true}, {3, true}};
  int turn = 0;
  for (const auto& [lit, open] : turns) {
    SCOPED_TRACE(++turn);
    trap->updateState();
    // The turn count keeps rising to 5 although the lit pairs stop at 3.
    EXPECT_EQ(trap->getTurnCount(), turn);
    EXPECT_EQ(trap->getLitPairs(), lit);
    EXPECT_EQ(trap->getIsOpen(), open);
  }
  EXPECT_EQ(trap->getCollisionType(), CollisionType::Fall);
}

// A reset takes one turn off the count but never closes a trap that has opened, so the picture and
// the open flag can disagree.
TEST_F(FieldTest, TrapRestoreGoesBackATurnButStaysOpen) {
  Trap* trap = add(Trap::create(), {0, 0});
  trap->fix({240, 400});
  for (int i = 0; i < 3; ++i) trap->updateState();
  ASSERT_TRUE(trap->getIsOpen());
  trap->resetToLastState();
  EXPECT_EQ(trap->getTurnCount(), 2);
  EXPECT_EQ(trap->getLitPairs(), 2);
  EXPECT_TRUE(trap->getIsOpen());
  // The next turn start opens the picture again.
  trap->updateState();
  EXPECT_EQ(trap->getLitPairs(), 3);
  // A reset long after the opening shows the crack closed, yet it still takes balls.
  for (int i = 0; i < 3; ++i) trap->updateState();
  // The count stood at 3 and has risen by three more turns, so this reset lands beyond the opening
  // turn. There the picture goes dark, whereas the reset to turn 2 above lit two pairs.
  trap->resetToLastState();
  EXPECT_EQ(trap->getLitPairs(), 0);
  EXPECT_TRUE(trap->getIsOpen());
  // Before the opening a reset keeps it shut.
  Trap* early = add(Trap::create(), {0, 0});
  early->fix({100, 100});
  early->updateState();
  early->updateState();
  // From turn 2 back to turn 1, with one pair lit.
  early->resetToLastState();
  EXPECT_EQ(early->getTurnCount(), 1);
  EXPECT_EQ(early->getLitPairs(), 1);
  EXPECT_FALSE(early->getIsOpen());
}

}  // namespace
}  // namespace qv::fieldtest
