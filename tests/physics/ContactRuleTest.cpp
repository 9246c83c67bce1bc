// The collision-category rule, checked in real steps with the masks the field uses.
#include <cmath>
#include <set>
#include <utility>

#include "PhysicsTestSupport.h"

namespace physics_test {
namespace {

// Each pair of body kinds is driven together in a stepped world, and the contact callbacks, the
// velocities and the final positions tell whether the pair reported and whether it bounced.
// makeBody gives a kind its shape and masks, kPairs holds the expected outcome, and the
// parameterized test runs once per row. The remaining tests cover two static bodies, a begin
// callback that refuses the contact, and the contact data itself. Callbacks capture test locals by
// reference, so the world is stepped only while those locals live.
const PhysicsMaterial kField{0.0005f, 1.0f, 0.001f};

enum class Kind { Ball, Wall, Obstacle, Box, SettlementBall };

const char* kindName(Kind k) {
  switch (k) {
    case Kind::Ball: return "ball";
    case Kind::Wall: return "wall";
    case Kind::Obstacle: return "obstacle";
    case Kind::Box: return "box";
    case Kind::SettlementBall: return "settlement_ball";
  }
  return "?";
}

PhysicsBody* makeBody(Kind k) {
  PhysicsBody* b = nullptr;
  switch (k) {
    case Kind::Ball:
      b = PhysicsBody::createCircle(25, kField);
      b->setCategoryBitmask(3);
      b->setContactTestBitmask(6);
      b->setCollisionBitmask(7);
      break;
    case Kind::Wall:  // also out zones and holes
      b = PhysicsBody::createBox(Size(50, 50), kField);
      b->setDynamic(false);
      // 50 has bit 1 set but not bit 0. It therefore meets a ball's masks 6 and 7 (50 & 6 = 2) but
      // not a settlement ball's mask 1 (50 & 1 = 0).
      b->setCategoryBitmask(50);
      b->setContactTestBitmask(1);
      b->setCollisionBitmask(1);
      break;
    case Kind::Obstacle:
      b = PhysicsBody::createBox(Size(50, 50), kField);
      b->setDynamic(false);
      b->setCategoryBitmask(0xFFFFFF);
      b->setContactTestBitmask(17);
      b->setCollisionBitmask(0xFFFFFF);
      break;
    case Kind::Box:
      b = PhysicsBody::createBox(Size(50, 50), kField);
      b->setCategoryBitmask(0xFFFFFF);
      b->setContactTestBitmask(17);
      b->setCollisionBitmask(0xFFFFFF);
      break;
    case Kind::SettlementBall:
      b = PhysicsBody::createCircle(25, PhysicsMaterial(1.5f, 0.8f, 0.6f));
      b->setCategoryBitmask(1);
      b->setContactTestBitmask(1);
      b->setCollisionBitmask(1);
      // The masks alone would let two of these collide (1 & 1 = 1); the shared non-zero group is
      // what keeps them apart.
      b->setGroup(1);
      break;
  }
  // Without rotation the boxes stay square to the mover's path, so their faces remain where the
  // position checks expect them.
  b->setRotationEnable(false);
  return b;
}

struct PairCase {
  Kind mover;   // starts at the left, moving right
  Kind target;  // at rest (or static) on the right
  bool reports;
  bool bounces;
};

class ContactRule : public WorldTest, public ::testing::WithParamInterface<PairCase> {};

// The centres start 100 apart and touch at 50, so at 300 points a second the pair meets after
// about 30 of the 180 steps. A mover that passes through ends near x = 400; one that bounces never
// gets far beyond 150.
TEST_P(ContactRule, ReportsAndBouncesAsTheMasksSay) {
  const PairCase& c = GetParam();
  PhysicsBody* mover = makeBody(c.mover);
  PhysicsBody* target = makeBody(c.target);
  place(mover, Vec2(100, 300));
  place(target, Vec2(200, 300));
  mover->setVelocity(Vec2(300, 0));

  int begins = 0, separates = 0, presolves = 0;
  PhysicsContactListener* l = listenOn(scene.get());
  l->onContactBegin = [&](PhysicsContact& contact) {
    ++begins;
    EXPECT_EQ(contact.getEventCode(), PhysicsContact::EventCode::BEGIN);
    std::set<PhysicsBody*> bodies{contact.getShapeA()->getBody(), contact.getShapeB()->getBody()};
    // Compared as a set because either body may be shape A.
    EXPECT_EQ(bodies, (std::set<PhysicsBody*>{mover, target}));
    return true;
  };
  l->onContactPreSolve = [&](PhysicsContact&, PhysicsContactPreSolve&) {
    ++presolves;
    return true;
  };
  l->onContactSeparate = [&](PhysicsContact&) { ++separates; };

  steps(180);  // one second: enough to meet and, if it bounces, to part again

  EXPECT_EQ(begins, c.reports ? 1 : 0);
  EXPECT_EQ(separates, begins) << "separate comes once for every begin";
  if (c.bounces) {
    // The limit is just above zero because a ball hitting an equal ball hands over its speed and
    // nearly stops, while a wall turns it back.
    EXPECT_LT(mover->getVelocity().x, 1.0f) << "the mover was stopped or turned back";
    EXPECT_LT(mover->getNode()->getPositionX(), 160.0f);
    if (c.reports) {
      EXPECT_GT(presolves, 0);
    }
  } else {
    EXPECT_FLOAT_EQ(mover->getVelocity().x, 300.0f) << "passed through";
    EXPECT_GT(mover->getNode()->getPositionX(), 300.0f);
    EXPECT_EQ(presolves, 0);
  }
}

// Test names must be unique and may hold only letters, digits and underscores, as in
// ball_vs_settlement_ball.
std::string caseName(const ::testing::TestParamInfo<PairCase>& info) {
  return std::string(kindName(info.param.mover)) + "_vs_" + kindName(info.param.target);
}

// The rows fit a rule that needs both directions to match. Ball against settlement ball: the
// collision masks give 3 & 1 = 1 and 1 & 7 = 1, so they bounce, but the contact masks give 3 & 1 =
// 1 and 1 & 6 = 0, so nothing is reported.
const PairCase kPairs[] = {
    {Kind::Ball, Kind::Ball, true, true},
    {Kind::Ball, Kind::Wall, true, true},
    {Kind::Ball, Kind::Obstacle, true, true},
    {Kind::Ball, Kind::Box, true, true},
    {Kind::Ball, Kind::SettlementBall, false, true},  // bounces without a report
    {Kind::Box, Kind::Wall, true, true},
    {Kind::Box, Kind::Obstacle, true, true},
    {Kind::Box, Kind::Box, true, true},
    {Kind::Box, Kind::SettlementBall, true, true},
    {Kind::SettlementBall, Kind::Wall, false, false},
    {Kind::SettlementBall, Kind::Obstacle, true, true},
    {Kind::SettlementBall, Kind::SettlementBall, false, false},  // same group
};

INSTANTIATE_TEST_SUITE_P(FieldKinds, ContactRule, ::testing::ValuesIn(kPairs), caseName);

// The masks of these two would allow a report (50 & 17 = 16, 0xFFFFFF & 1 = 1), so the silence
// comes from both being static.
TEST_F(WorldTest, StaticPairsNeverMeet) {
  PhysicsBody* wall = makeBody(Kind::Wall);
  PhysicsBody* stone = makeBody(Kind::Obstacle);
  place(wall, Vec2(100, 100));
  place(stone, Vec2(110, 100));  // overlapping
  int begins = 0;
  listenOn(scene.get())->onContactBegin = [&](PhysicsContact&) { return ++begins, true; };
  steps(10);
  EXPECT_EQ(begins, 0);
}

TEST_F(WorldTest, RejectedBeginPassesThroughForTheWholeOverlap) {
  PhysicsBody* a = makeBody(Kind::Ball);
  PhysicsBody* b = makeBody(Kind::Ball);
  place(a, Vec2(100, 300));
  place(b, Vec2(200, 300));
  a->setVelocity(Vec2(300, 0));
  int begins = 0, presolves = 0, postsolves = 0, separates = 0, overlappingSteps = 0;
  PhysicsContactListener* l = listenOn(scene.get());
  l->onContactBegin = [&](PhysicsContact& c) {
    ++begins;
    EXPECT_GT(c.getContactData().count, 0);
    return false;
  };
  l->onContactPreSolve = [&](PhysicsContact&, PhysicsContactPreSolve&) { return ++presolves, true; };
  l->onContactPostSolve = [&](PhysicsContact&, const PhysicsContactPostSolve&) { ++postsolves; };
  l->onContactSeparate = [&](PhysicsContact&) { ++separates; };
  for (int i = 0; i < 180; ++i) {
    world->step(1.0f / 180.0f);
    float gap = b->getPosition().x - a->getPosition().x;
    // The gap turns negative once a has passed b, hence the absolute value; 50 is the sum of the
    // two radii.
    if (std::fabs(gap) < 50) {
      ++overlappingSteps;
      EXPECT_EQ(separates, 0) << "no separation while they overlap";
    }
  }
  // Crossing from gap 50 to -50 at 300/180 points a step takes about 60 steps, so 20 leaves a wide
  // margin while proving that the overlap happened.
  EXPECT_GT(overlappingSteps, 20);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(presolves, 0);
  EXPECT_EQ(postsolves, 0);
  EXPECT_EQ(separates, 1);
  EXPECT_FLOAT_EQ(a->getVelocity().x, 300.0f);
  EXPECT_FLOAT_EQ(b->getVelocity().x, 0.0f);
}

TEST_F(WorldTest, ContactGivesShapesPointsAndNormal) {
  PhysicsBody* ball = makeBody(Kind::Ball);
  PhysicsBody* wall = makeBody(Kind::Wall);
  Node* ballNode = place(ball, Vec2(100, 300));
  place(wall, Vec2(200, 300));
  ball->setVelocity(Vec2(300, 0));
  // Guards against a pass in which the callback, and every check inside it, never ran.
  bool seen = false;
  listenOn(scene.get())->onContactBegin = [&](PhysicsContact& c) {
    seen = true;
    const PhysicsContactData& d = c.getContactData();
    EXPECT_GE(d.count, 1);
    // The ball meets the wall's left face at x = 175.
    EXPECT_NEAR(d.points[0].x, 175, 3);
    EXPECT_NEAR(d.points[0].y, 300, 1);
    // The normal points from shape A to shape B.
    float sign = c.getShapeA()->getBody() == ball ? 1.0f : -1.0f;
    // The ball comes from the left, so the normal from ball to wall is +x; the sign flips it when
    // the ball is shape B.
    EXPECT_NEAR(d.normal.x * sign, 1, 1e-3);
    EXPECT_EQ(c.getShapeA()->getBody()->getNode() == ballNode ||
                  c.getShapeB()->getBody()->getNode() == ballNode,
              true);
    return true;
  };
  steps(60);
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace physics_test
