// Balls in motion: body and masks, damping and the stop test, moving-state events, the
// distance plate and its milestones, scan ranges and charges.
#include <cmath>
#include <vector>

#include "engine/scene/LabelAtlas.h"
#include "game/core/VisibleRect.h"
#include "tests/field/FieldFixture.h"

namespace qv::fieldtest {
namespace {

using eng::Vec2;

TEST_F(FieldTest, BallBodyIsOneCircleOfTheKindsRadiusWithBallMasks) {
  struct Row {
    BallColor kind;
    float radius;
  } rows[] = {{BALL_RED, 25},   {BALL_GREEN, 25},  {BALL_GREEN_SMALL, 17.5f}, {BALL_GREEN_BIG, 32.5f},
              {BALL_PURPLE, 25}, {BALL_BLACK, 25}, {BALL_YELLOW, 32.5f},      {BALL_BLUE, 17.5f},
              {BALL_BROWN, 25},  {BALL_PINK, 25}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    Ball* b = addBall(r.kind, {100, 100});
    ASSERT_NE(b, nullptr);
    eng::PhysicsBody* body = b->getBody();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->getShapes().size(), 1u);
    auto* circle = dynamic_cast<eng::PhysicsShapeCircle*>(body->getShapes()[0].get());
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->getRadius(), r.radius);
    EXPECT_FLOAT_EQ(circle->getMaterial().density, 0.0005f);
    EXPECT_FLOAT_EQ(circle->getMaterial().restitution, 1.0f);
    EXPECT_FLOAT_EQ(circle->getMaterial().friction, 0.001f);
    // Mass 1 of its own plus the circle's.
    EXPECT_NEAR(body->getMass(), 1.0f + eng::kPi * r.radius * r.radius * 0.0005f, 1e-4);
    EXPECT_EQ(body->getCategoryBitmask(), 3u);
    EXPECT_EQ(body->getContactTestBitmask(), 6u);
    EXPECT_EQ(body->getCollisionBitmask(), 7u);
    EXPECT_FALSE(body->isRotationEnabled());
    EXPECT_FALSE(body->isGravityEnabled());
    EXPECT_EQ(b->getPhyType(), BasePhyElement::PHY_BALL);
  }
  EXPECT_EQ(Ball::createWithType(BALL_NONE), nullptr);
  EXPECT_EQ(Ball::createWithType(static_cast<BallColor>(11)), nullptr);
}

// A target ball rolling freely: the frame on which it is found at rest, for a start speed and
// a damping (per mille per frame).
TEST_F(FieldTest, DampingAndStopTestDecideTheStoppingFrame) {
  struct Row {
    Vec2 velocity;
    bool sand;
    int stopFrame;
  } rows[] = {
      {{1.9f, -1.9f}, false, 1},  // 1.86 after damping: at rest at once
      {{2.1f, 0}, false, 3},      // 2.058, 2.017: the truncation keeps 2 twice
      {{0, -3}, false, 21},       // 3 × 0.98^20 = 2.004
      {{100, 0}, false, 194},     // 100 × 0.98^193 = 2.02
      {{-100, 0}, false, 194},    // truncation towards zero on both sides
      {{70.7f, 70.7f}, false, 177},
      {{100, 0}, true, 23},       // sand: 100 × 0.84^22 = 2.16
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.velocity.x << "," << r.velocity.y << (r.sand ? " sand" : ""));
    posted.clear();
    Ball* b = addBall(BALL_GREEN, {240, 400});
    frames(1);  // the ball learns where it is
    if (r.sand) b->speedSlowDown();
    b->setVelocity(r.velocity);
    b->setMovingState();
    int stopped = 0;
    for (int f = 1; f <= 400 && !stopped; ++f) {
      frames(1);
      if (!b->getMoving()) stopped = f;
    }
    EXPECT_EQ(stopped, r.stopFrame);
    EXPECT_EQ(b->getVelocity(), Vec2::ZERO);
    EXPECT_EQ(count(kEvtBallStartMoving, b), 1);
    EXPECT_EQ(count(kEvtBallStopMoving, b), 1);
    frames(30);  // at rest nothing more is announced
    EXPECT_EQ(count(kEvtBallStopMoving, b), 1);
    b->removeFromParent();
  }
}

TEST_F(FieldTest, ShotCueBallAnnouncesOneStartAndOneStop) {
  Ball* cue = addBall(BALL_RED, {240, 200});
  cue->setPlayerBall();
  frames(1);
  cue->applyImpulse({0, 500});
  cue->setMovingState();  // a contact in the same run announces nothing more
  EXPECT_EQ(cue->getLastImpulse(), Vec2(0, 500));
  EXPECT_NEAR(cue->getSpeed(), 500 / cue->getBody()->getMass(), 0.01);
  framesUntil([&] { return !cue->getMoving(); });
  EXPECT_EQ(count(kEvtBallStartMoving, cue), 1);
  EXPECT_EQ(count(kEvtBallStopMoving, cue), 1);
  EXPECT_GT(cue->getPositionY(), 300);
  // The cue ball never shows a distance.
  EXPECT_FALSE(cue->getDistanceShown());
  EXPECT_EQ(count(kEvtUdpateDistanceScore), 0);
}

// A ball given a push in this frame (from another ball's stop, say) is not at rest just because
// the physics has not moved it yet.
TEST_F(FieldTest, FreshPushIsNotMistakenForRest) {
  Ball* b = addBall(BALL_BROWN, {240, 400});
  frames(1);
  b->applyImpulse({300, 0});
  eng::Director::getInstance()->mainLoop();  // an update with no physics step before it
  EXPECT_TRUE(b->getMoving());
  EXPECT_EQ(count(kEvtBallStopMoving), 0);
}

TEST_F(FieldTest, DistancePlateCountsTheStraightRunAndReportsItOnStop) {
  Ball* b = addBall(BALL_GREEN, {100, 400});
  frames(1);
  b->showDistance();
  ASSERT_NE(b->getDistanceBg(), nullptr);
  EXPECT_TRUE(b->getDistanceBg()->isVisible());
  eng::LabelAtlas* label = b->getDistanceLabel();
  ASSERT_NE(label, nullptr);
  b->setVelocity({600, 0});
  b->setMovingState();
  frames(20);
  const int midway = b->getDistanceAccumulated() + b->getDistanceSegment();
  EXPECT_EQ(midway, static_cast<int>(b->getPositionX() - 100));
  b->visit(nullptr, b->getParent()->getNodeToWorldTransform(), 0);  // drawn, the plate shows the run
  EXPECT_EQ(label->getString(), std::to_string(midway));
  framesUntil([&] { return !b->getMoving(); });
  const int run = static_cast<int>(std::trunc(b->getPositionX() - 100));
  ASSERT_EQ(values(kEvtUdpateDistanceScore).size(), 1u);
  EXPECT_EQ(values(kEvtUdpateDistanceScore)[0], run);
  EXPECT_FALSE(b->getDistanceShown());
  EXPECT_FALSE(b->getDistanceBg()->isVisible());

  // A new run starts from zero: nothing of the last one leaks into it.
  posted.clear();
  b->showDistance();
  b->setVelocity({1.5f, 0});
  b->setMovingState();
  framesUntil([&] { return !b->getMoving(); });
  ASSERT_EQ(values(kEvtUdpateDistanceScore).size(), 1u);
  EXPECT_EQ(values(kEvtUdpateDistanceScore)[0], 0);
}

// The run is banked at a later hit only once some distance has been banked; on a fresh plate it
// stays the straight line from the first hit.
TEST_F(FieldTest, SecondHitOnAFreshPlateKeepsTheStraightLineFromTheFirst) {
  Ball* b = addBall(BALL_GREEN, {100, 400});
  frames(1);
  b->showDistance();
  b->setVelocity({600, 0});
  b->setMovingState();
  frames(10);
  b->showDistance();
  EXPECT_EQ(b->getDistanceAccumulated(), 0);
  b->setVelocity({0, 600});  // sent off at a right angle
  framesUntil([&] { return !b->getMoving(); });
  ASSERT_EQ(values(kEvtUdpateDistanceScore).size(), 1u);
  EXPECT_EQ(values(kEvtUdpateDistanceScore)[0],
            static_cast<int>(std::trunc((b->getPosition() - Vec2(100, 400)).length())));
}

TEST_F(FieldTest, DistanceMilestonesFireOnceEachInOrder) {
  UserData::getInstance()->setCurLv(5);
  // Start speed → about 0.83 × speed points of run.
  struct Row {
    float speed;
    std::vector<int> stages;
    float scale;
  } rows[] = {{600, {}, 1.0f}, {1400, {1}, 1.5f}, {3000, {1, 2}, 2.0f}, {4500, {1, 2, 3}, 2.1f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.speed);
    Ball* b = addBall(BALL_GREEN, {10, 400});
    frames(1);
    b->showDistance();
    b->setVelocity({r.speed, 0});
    b->setMovingState();
    std::vector<int> seen;
    while (b->getMoving()) {
      frames(1);
      if (b->getMilestoneStage() != (seen.empty() ? 0 : seen.back())) seen.push_back(b->getMilestoneStage());
    }
    EXPECT_EQ(seen, r.stages);
    EXPECT_FLOAT_EQ(b->getDistanceBg()->getScale(), r.scale);
    b->removeFromParent();
  }
  // Passing 1000 away from level 1 completes the long-run achievement.
  EXPECT_TRUE(UserData::getInstance()->getAchievementFinishState(5));
}

TEST_F(FieldTest, LongRunOnLevelOneLeavesTheAchievementOpen) {
  UserData::getInstance()->setCurLv(1);
  Ball* b = addBall(BALL_GREEN, {10, 400});
  frames(1);
  b->showDistance();
  b->setVelocity({1400, 0});
  b->setMovingState();
  framesUntil([&] { return !b->getMoving(); });
  EXPECT_EQ(b->getMilestoneStage(), 1);
  EXPECT_FALSE(UserData::getInstance()->getAchievementFinishState(5));
}

// The plate keeps inside the screen: clear of the bottom HUD and the top eighth.
TEST_F(FieldTest, DistancePlateStaysReadableNearTheEdges) {
  addFrame("dis_bg.png");  // 16 × 16
  const eng::Rect vis = VisibleRect::getVisibleRect();
  const float w = vis.size.width, h = vis.size.height;
  struct Row {
    Vec2 ball;
    Vec2 plate;  // world position of the plate
  } rows[] = {
      {{200, 200}, {250, 250}},                        // free: (50, 50) off the ball
      {{5, 10}, {55, 8 + 120}},                        // raised above the bottom band
      {{w - 20, 300}, {w - 8, 350}},                   // kept inside the right edge
      {{-100, 300}, {8, 350}},                         // and the left one
      {{200, h - 40}, {250, h * 7 / 8 - 8}},           // lowered below the top eighth
  };
  // The plate is put in place when the ball is next drawn or asked where its plate is.
  for (bool drawn : {false, true})
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << r.ball.x << "," << r.ball.y << (drawn ? ", drawn" : ", asked"));
      Ball* b = addBall(BALL_GREEN, vis.origin + r.ball);
      b->showDistance();
      eng::Node* plate = b->getDistanceBg();  // taken before the plate is due to move
      b->updateDistanceNotice(b->getPosition());
      Vec2 at;
      if (drawn) {
        b->visit(nullptr, b->getParent()->getNodeToWorldTransform(), 0);
        at = b->convertToWorldSpace(plate->getPosition()) - vis.origin;
      } else {
        at = b->getDistanceBgPostion() - vis.origin;
      }
      EXPECT_NEAR(at.x, r.plate.x, 0.01f);
      EXPECT_NEAR(at.y, r.plate.y, 0.01f);
      b->removeFromParent();
    }
}

TEST_F(FieldTest, SandSlowsOnlyWhileBuffsAreAllowed) {
  Ball* b = addBall(BALL_GREEN, {240, 400});
  b->speedSlowDown();
  EXPECT_EQ(b->getDamping(), 160);
  EXPECT_TRUE(b->getDistanceShown());  // sand shows the plate of a ball that was not hit
  b->speedNormal();
  EXPECT_EQ(b->getDamping(), 20);
  b->setCanAddBuff(false);
  b->speedSlowDown();
  EXPECT_EQ(b->getDamping(), 20);
  // The next stop allows buffs again.
  frames(1);
  b->setVelocity({50, 0});
  b->setMovingState();
  framesUntil([&] { return !b->getMoving(); });
  EXPECT_TRUE(b->getCanAddBuff());
}

TEST_F(FieldTest, BrownScanRangeIsACircleOf80) {
  Ball* brown = addBall(BALL_BROWN, {200, 200});
  struct Row {
    Vec2 p;
    bool in;
  } rows[] = {{{280, 200}, true}, {{200, 120}, true}, {{256, 256}, true}, {{281, 200}, false}, {{260, 260}, false}};
  for (const Row& r : rows) EXPECT_EQ(brown->posInScanRange(r.p), r.in) << r.p.x << "," << r.p.y;
  // Other kinds have no range.
  Ball* green = addBall(BALL_GREEN, {400, 400});
  EXPECT_FALSE(green->posInScanRange({401, 400}));
}

TEST_F(FieldTest, PinkScanSectorFollowsItsDirection) {
  Ball* pink = addBall(BALL_PINK, {200, 200});
  EXPECT_EQ(pink->getScanDirection(), 2);
  // Points 50 away from the ball, by the side they lie on.
  const Vec2 up{200, 250}, down{200, 150}, left{150, 200}, right{250, 200};
  struct Row {
    int direction;
    bool up, down, left, right;
  } rows[] = {
      {1, false, false, false, true},  // 225: the ball lies left of the point
      {2, true, false, false, false},
      {3, false, false, true, false},
      {4, false, true, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.direction);
    pink->scanRangeRotateTo(r.direction);
    EXPECT_EQ(pink->posInScanRange(up), r.up);
    EXPECT_EQ(pink->posInScanRange(down), r.down);
    EXPECT_EQ(pink->posInScanRange(left), r.left);
    EXPECT_EQ(pink->posInScanRange(right), r.right);
    EXPECT_FALSE(pink->posInScanRange(pink->getPosition() + (up - pink->getPosition()) * 1.7f));
  }
  // Direction 3's quarter spans 0°: both halves of it count.
  pink->scanRangeRotateTo(3);
  EXPECT_TRUE(pink->posInScanRange({150, 180}));
  EXPECT_TRUE(pink->posInScanRange({150, 220}));
  // Turns advance 1 → 2 → 3 → 4 → 1.
  pink->scanRangeRotateTo(4);
  pink->scanRangeRotate();
  EXPECT_EQ(pink->getScanDirection(), 1);
  pink->scanRangeRotate();
  EXPECT_EQ(pink->getScanDirection(), 2);
}

TEST_F(FieldTest, ChargesPushAtTheTargetWithTheFullShot) {
  // The brown ball at the cue ball; the pink ball at a black ball: same rule.
  for (BallColor kind : {BALL_BROWN, BALL_PINK}) {
    SCOPED_TRACE(kind);
    posted.clear();
    Ball* charger = addBall(kind, {200, 200});
    frames(1);
    const Vec2 target{260, 280};
    charger->chargeAt(target);
    EXPECT_EQ(count(kEvtBallStartMoving, charger), 1);
    const Vec2 v = charger->getVelocity();
    EXPECT_NEAR(v.length(), 2500 / charger->getBody()->getMass(), 0.05);
    EXPECT_NEAR(std::atan2(v.y, v.x), std::atan2(80.0f, 60.0f), 1e-4);
    framesUntil([&] { return !charger->getMoving(); });
    EXPECT_EQ(count(kEvtBallStopMoving, charger), 1);
    charger->removeFromParent();
  }
}

}  // namespace
}  // namespace qv::fieldtest

namespace qv::fieldtest {
namespace {

// Every ball shows its face: nothing between the ball and its face may hand down a zero opacity.
TEST_F(FieldTest, EveryBallsFaceIsShownAtFullOpacity) {
  for (BallColor kind : {BALL_RED, BALL_GREEN, BALL_GREEN_SMALL, BALL_GREEN_BIG, BALL_PURPLE, BALL_BLACK,
                         BALL_YELLOW, BALL_BLUE, BALL_BROWN, BALL_PINK}) {
    SCOPED_TRACE(kind);
    Ball* b = addBall(kind, {100, 100});
    ASSERT_NE(b, nullptr);
    eng::Sprite* face = b->getFace();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getDisplayedOpacity(), 255);
    for (eng::Node* n = face; n && n != b; n = n->getParent()) EXPECT_TRUE(n->isVisible());
  }
}

}  // namespace
}  // namespace qv::fieldtest
