// Static obstacles: kinds, bodies, masks, the optional behaviours, ice, boxes and planks.
#include <cmath>

#include "game/field/Blower.h"
#include "game/field/Cannon.h"
#include "game/field/KeyHole.h"
#include "game/field/ObsBox.h"
#include "game/field/ObsIce.h"
#include "game/field/ObsPolygon.h"
#include "game/field/Plank.h"
#include "game/field/Trap.h"
#include "game/field/Wind.h"
#include "tests/field/FieldFixture.h"

namespace qv::fieldtest {
namespace {

using eng::Vec2;

// A 100 by 100 square centred on the origin, so flipping y leaves the same area.
const std::vector<Vec2> kSquare = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};

// Kinds with a class of their own go through that class's factory, the rest through the generic
// one. The result is not in a scene yet; callers pass it to add. The plank's -1 puts the nail in
// the middle.
Obstacle* make(ObsType t) {
  switch (t) {
    case ObsType::Coll:
    case ObsType::Wall:
    case ObsType::Sand: return ObsPolygon::createWithVecAndType(kSquare, t);
    case ObsType::Plank: return Plank::createWithCenter(-1);
    case ObsType::Ice: return ObsIce::create();
    case ObsType::Box: return ObsBox::create();
    case ObsType::Cannon: return Cannon::create();
    case ObsType::KeyHole: return KeyHole::create();
    case ObsType::Trap: return Trap::create();
    case ObsType::Blower: return Blower::createWithDirctionAndLength(3, 100);
    case ObsType::Wind: return Wind::createWithDirctionAndLength(3, 100);
    default: return Obstacle::createWithType(t);
  }
}

TEST_F(FieldTest, EveryObstacleKindGetsItsCollisionTypeShapesAndMasks) {
  using CT = CollisionType;
  struct Row {
    ObsType type;
    CT collision;
    size_t shapes;
    float radius;  // of a single circle, else 0
    bool zone;     // out zone, wall or hole masks
  } rows[] = {
      {ObsType::Coll, CT::Fall, 1, 0, true},          {ObsType::Wall, CT::Solid, 1, 0, true},
      {ObsType::StoneSmall, CT::Solid, 1, 20, false}, {ObsType::StoneBig, CT::Solid, 1, 35, false},
      {ObsType::Shell, CT::Solid, 1, 40, false},      {ObsType::Plank, CT::Solid, 1, 0, false},
      {ObsType::Starfish, CT::Solid, 5, 0, false},    {ObsType::Bottle, CT::Solid, 2, 0, false},
      {ObsType::Disc48, CT::Solid, 1, 48, false},     {ObsType::Hole, CT::Sink, 1, 40, true},
      {ObsType::Ice, CT::Solid, 1, 0, false},         {ObsType::Box, CT::Solid, 1, 0, false},
      {ObsType::Cannon, CT::CannonLoad, 1, 25, false}, {ObsType::Blank, CT::Solid, 0, 0, false},
      {ObsType::Sand, CT::SlowDown, 1, 0, false},     {ObsType::KeyHole, CT::KeyDeliver, 1, 25, false},
      {ObsType::Trap, CT::Fall, 1, 0, false},         {ObsType::Blower, CT::Solid, 1, 20, false},
      {ObsType::Wind, CT::WindPush, 1, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.type));
    Obstacle* obs = add(make(r.type), {0, 0});
    ASSERT_NE(obs, nullptr);
    // The masks are checked after fix because an obstacle that fix has skipped still carries the
    // default category.
    obs->fix({200, 300});
    EXPECT_EQ(obs->getPosition(), Vec2(200, 300));
    EXPECT_EQ(obs->getObsType(), r.type);
    EXPECT_EQ(obs->getPhyType(), BasePhyElement::PHY_OBSTACLE);
    EXPECT_EQ(obs->getCollisionType(), r.collision);
    eng::PhysicsBody* body = obs->getBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getShapes().size(), r.shapes);
    // Radius 0 in a row stands for a polygon, several shapes or none, so the circle cast is left
    // out for it. Blank has no shapes, and indexing the list would be out of range.
    if (r.radius > 0) {
      auto* c = dynamic_cast<eng::PhysicsShapeCircle*>(body->getShapes()[0].get());
      ASSERT_NE(c, nullptr);
      EXPECT_FLOAT_EQ(c->getRadius(), r.radius);
    }
    for (const auto& s : body->getShapes()) EXPECT_FLOAT_EQ(s->getMaterial().density, 0.0005f);
    EXPECT_EQ(body->isDynamic(), r.type == ObsType::Box);
    EXPECT_FALSE(body->isRotationEnabled());
    EXPECT_FALSE(body->isGravityEnabled());
    EXPECT_EQ(obs->getFlagEntity(), !r.zone);
    // 50 is 32 + 16 + 2 and 17 is 16 + 1. Zone kinds thus answer to bit 1 in contact and
    // collision, while the other kinds accept the low 24 bits for collision.
    EXPECT_EQ(body->getCategoryBitmask(), r.zone ? 50u : 0xFFFFFFu);
    EXPECT_EQ(body->getContactTestBitmask(), r.zone ? 1u : 17u);
    EXPECT_EQ(body->getCollisionBitmask(), r.zone ? 1u : 0xFFFFFFu);
  }
}

// Ball against zone, wall and the rest: contacts are reported and the masks let them collide
// (whether they bounce is the contact rules' choice). Obstacle pairs report contacts too.
TEST_F(FieldTest, MaskRuleLetsBallsMeetEveryObstacle) {
  // No frame is stepped here. The two static predicates compare the masks of the shapes directly,
  // so the distance between ball and obstacle plays no part.
  Ball* ball = addBall(BALL_GREEN, {100, 100});
  const eng::PhysicsShape& b = *ball->getBody()->getShapes()[0];
  for (ObsType t : {ObsType::Coll, ObsType::Wall, ObsType::Hole, ObsType::StoneBig, ObsType::Box, ObsType::Sand}) {
    SCOPED_TRACE(static_cast<int>(t));
    Obstacle* obs = add(make(t), {0, 0});
    obs->fix({400, 400});
    const eng::PhysicsShape& o = *obs->getBody()->getShapes()[0];
    EXPECT_TRUE(eng::PhysicsShape::contactTestPasses(b, o));
    EXPECT_TRUE(eng::PhysicsShape::collisionPasses(b, o));
  }
  Obstacle* box = add(make(ObsType::Box), {0, 0});
  box->fix({600, 600});
  Obstacle* wall = add(make(ObsType::Wall), {0, 0});
  wall->fix({700, 700});
  // The box's contact mask 17 meets the wall's category 50 in bit 16, and the wall's contact mask
  // 1 meets the box's category 0xFFFFFF in bit 1.
  EXPECT_TRUE(eng::PhysicsShape::contactTestPasses(*box->getBody()->getShapes()[0], *wall->getBody()->getShapes()[0]));
}

// At 600 a second the ball covers about 10 units a frame. It starts at x 200 and touches the
// wall's face at 300 with its centre at 275, so the bounce comes after about 8 frames and the rest
// of the 30 carry it away again.
TEST_F(FieldTest, WallBouncesABallBackElastically) {
  Obstacle* wall = add(ObsPolygon::createWithVecAndType({{0, 0}, {20, 0}, {20, 400}, {0, 400}}, ObsType::Wall), {0, 0});
  wall->fix({300, 500});  // x 300..320, y 100..500 (map y points down)
  Ball* ball = addBall(BALL_GREEN, {200, 300});
  frames(1);
  ball->setVelocity({600, 0});
  ball->setMovingState();
  frames(30);
  EXPECT_LT(ball->getVelocity().x, 0);
  EXPECT_LT(ball->getPositionX(), 300 - 25);
  EXPECT_NEAR(ball->getVelocity().y, 0, 1);
}

TEST_F(FieldTest, PolygonTakesTheMapOutlineWithYFlipped) {
  auto* poly = add(ObsPolygon::createWithVecAndType({{0, 0}, {100, 0}, {100, 40}}, ObsType::Sand), {0, 0});
  auto* shape = dynamic_cast<eng::PhysicsShapePolygon*>(poly->getBody()->getShapes()[0].get());
  ASSERT_NE(shape, nullptr);
  // Starting at 0 works because an unflipped outline has no negative y: the minimum would stay 0,
  // while the flip turns (100, 40) into (100, -40).
  float minY = 0;
  for (const Vec2& p : shape->getPoints()) minY = std::min(minY, p.y);
  EXPECT_FLOAT_EQ(minY, -40);
  // An outline the physics cannot take leaves a body without shapes, not a crash.
  auto* line = add(ObsPolygon::createWithVecAndType({{0, 0}, {10, 0}, {20, 0}}, ObsType::Coll), {0, 0});
  // Three points on one line enclose no area, and two points make no polygon. In both cases
  // creation still returns an obstacle, so callers must not take a non-null result as proof of a
  // usable shape.
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->getBody()->getShapes().empty());
  auto* two = add(ObsPolygon::createWithVecAndType({{0, 0}, {10, 0}}, ObsType::Coll), {0, 0});
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(two->getBody()->getShapes().empty());
}

// After desdroy the obstacle is inactive, and fix returns with neither the position nor the masks
// changed. Activity therefore has to be on before an obstacle is placed.
TEST_F(FieldTest, FixDoesNothingForAnInactiveObstacle) {
  Obstacle* stone = add(Obstacle::createWithType(ObsType::StoneSmall), {10, 10});
  stone->desdroy();
  stone->fix({200, 200});
  EXPECT_EQ(stone->getPosition(), Vec2(10, 10));
  EXPECT_EQ(stone->getBody()->getCategoryBitmask(), eng::PHYSICS_CATEGORY_DEFAULT);
}

TEST_F(FieldTest, ActivityHidesThePictureAndDisablesTheBody) {
  Obstacle* stone = add(Obstacle::createWithType(ObsType::StoneBig), {0, 0});
  stone->fix({200, 200});
  ASSERT_NE(stone->getMainSprite(), nullptr);
  stone->setActivity(false);
  EXPECT_FALSE(stone->getMainSprite()->isVisible());
  EXPECT_FALSE(stone->getBody()->isEnabled());
  stone->setActivity(true);
  // Collision can be switched off on its own: picture and activity stay on, unlike with
  // setActivity(false), which takes both picture and body.
  stone->setCollsionEnable(false);
  EXPECT_TRUE(stone->getMainSprite()->isVisible());
  EXPECT_TRUE(stone->getActivity());
  EXPECT_FALSE(stone->getBody()->isEnabled());
}

// Three frames at 0.1 s make the breaking last 18 frames, so the checks at 17 and 20 frames lie on
// either side of its end. The body goes at once while the obstacle stays active until the
// animation is over.
TEST_F(FieldTest, IceBreaksOnItsFirstHitAndLetsLaterBallsPass) {
  addAnimationFrames("obs_ice", 3);
  auto* ice = add(ObsIce::create(), {0, 0});
  ice->fix({300, 300});
  Ball* first = addBall(BALL_GREEN, {200, 300});
  frames(1);
  first->setVelocity({600, 0});
  first->setMovingState();
  // The contact rules would call iceCrush from the contact; here it comes once the ball is back.
  framesUntil([&] { return first->getVelocity().x < 0; }, 60);
  EXPECT_LT(first->getVelocity().x, 0);  // bounced once
  ice->iceCrush();
  ice->iceCrush();  // a second ball in the same moment
  EXPECT_TRUE(ice->getIsCrushing());
  EXPECT_FALSE(ice->getBody()->isEnabled());
  EXPECT_TRUE(ice->getActivity());  // breaking: 3 frames of 0.1 s
  frames(17);
  EXPECT_TRUE(ice->getActivity());
  frames(3);
  EXPECT_FALSE(ice->getActivity());
  EXPECT_FALSE(ice->getMainSprite()->isVisible());

  Ball* later = addBall(BALL_GREEN, {200, 300});
  frames(1);
  later->setVelocity({600, 0});
  frames(30);
  // At 600 a second, 30 frames cover at most about 300 units from x 200. Passing 400 means the
  // ball went through the place of the ice at 300 without being turned back.
  EXPECT_GT(later->getPositionX(), 400);
}

TEST_F(FieldTest, IceRecordAndRestore) {
  addAnimationFrames("obs_ice", 3);
  auto* ice = add(ObsIce::create(), {0, 0});
  ice->fix({300, 300});
  ice->recordState();
  ice->iceCrush();
  // Longer than the 18 frames of breaking, so the ice is fully gone before the restore.
  frames(30);
  ASSERT_FALSE(ice->getActivity());
  ice->resetToLastState();
  EXPECT_TRUE(ice->getActivity());
  EXPECT_TRUE(ice->getBody()->isEnabled());
  EXPECT_TRUE(ice->getMainSprite()->isVisible());
  // Restored while still breaking: whole again, and the end of the animation does not take it.
  ice->iceCrush();
  frames(5);
  // Only 5 of the 18 frames have run. The 30 frames after the restore pass the old end time, so an
  // end callback left running would take the ice away again.
  ice->resetToLastState();
  frames(30);
  EXPECT_TRUE(ice->getActivity());
  EXPECT_TRUE(ice->getBody()->isEnabled());
  // Ice already gone at the record stays gone.
  ice->iceCrush();
  frames(30);
  // The record now holds the broken state, so the restore that follows has nothing to bring back.
  ice->recordState();
  ice->resetToLastState();
  EXPECT_FALSE(ice->getActivity());
}

// The first frame drops one axis and multiplies the other by 0.925. In these rows the axis with
// the greater signed value is kept: (300, 40) gives x 300 × 0.925 = 277.5, while (-300, 40) gives
// y 40 × 0.925 = 37.
TEST_F(FieldTest, BoxSlidesAlongOneAxisAndStops) {
  struct Row {
    Vec2 push;
    Vec2 afterOneFrame;
  } rows[] = {{{300, 40}, {277.5f, 0}}, {{-300, 40}, {0, 37}}, {{-300, -40}, {0, -37}}, {{0, 100}, {0, 92.5f}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.push.x << "," << r.push.y);
    auto* box = add(ObsBox::create(), {0, 0});
    box->fix({240, 400});
    frames(1);  // the box learns where it is
    box->getBody()->setVelocity(r.push);
    frames(1);
    const Vec2 v = box->getBody()->getVelocity();
    EXPECT_NEAR(v.x, r.afterOneFrame.x, 1e-3);
    EXPECT_NEAR(v.y, r.afterOneFrame.y, 1e-3);
    EXPECT_TRUE(box->getDustShown());
    // The comparison is with exact zero. Multiplying by 0.925 would not get there within 200
    // frames, so the box must cut a slow slide to a stop itself. A box that never stopped would
    // return the limit of 2000 and fail the next check.
    const int n = framesUntil([&] { return box->getBody()->getVelocity() == Vec2::ZERO; });
    EXPECT_LT(n, 200);
    EXPECT_FALSE(box->getDustShown());
    // The next row's box starts at the same spot and would otherwise collide with this one.
    box->removeFromParent();
  }
}

TEST_F(FieldTest, BoxDustShowsBehindTheSlide) {
  auto* box = add(ObsBox::create(), {0, 0});
  struct Row {
    Vec2 v;
    float rotation;
  } rows[] = {{{5, 0}, 90}, {{-5, 0}, -90}, {{0, 5}, 0}, {{0, -5}, 180}};
  for (const Row& r : rows) {
    // Called directly with a velocity, so the direction is checked without any physics step. The
    // same box is reused, and each call must overwrite the rotation of the row before.
    box->showBoxDust(r.v);
    EXPECT_FLOAT_EQ(box->getDustHolder()->getRotation(), r.rotation);
    EXPECT_EQ(box->getDust()->getOpacity(), 255);
  }
}

// The body is 180 long and its origin is the nail. A centre of 25 puts 25% of the length, 45, to
// the left and the remaining 135 to the right; -1 gives the same extents as 50.
TEST_F(FieldTest, PlankNailSitsAtItsCentrePercentage) {
  struct Row {
    int center;
    float minX, maxX;  // of the body's box, relative to the nail
  } rows[] = {{0, 0, 180}, {100, -180, 0}, {50, -90, 90}, {-1, -90, 90}, {25, -45, 135}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.center);
    Plank* plank = add(Plank::createWithCenter(r.center), {0, 0});
    ASSERT_NE(plank, nullptr);
    EXPECT_EQ(plank->getObsType(), ObsType::Plank);
    auto* shape = dynamic_cast<eng::PhysicsShapePolygon*>(plank->getBody()->getShapes()[0].get());
    ASSERT_NE(shape, nullptr);
    // Both bounds start far outside the plank, so the first point replaces them.
    float lo = 1e9f, hi = -1e9f;
    for (const Vec2& p : shape->getPoints()) {
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
    }
    EXPECT_NEAR(lo, r.minX, 1e-3);
    EXPECT_NEAR(hi, r.maxX, 1e-3);
    ASSERT_NE(plank->getNail(), nullptr);
    EXPECT_EQ(plank->getNail()->getPosition(), Vec2::ZERO);
    // The picture covers the body.
    const float anchor = r.center == -1 ? 0.5f : r.center / 100.0f;
    // The anchor must equal the nail's share of the length, 0.25 for a centre of 25, or the
    // picture would slide off the body when the plank turns.
    EXPECT_FLOAT_EQ(plank->getMainSprite()->getAnchorPoint().x, anchor);
  }
  Plank* fixed = add(Plank::createWithCenter(-1), {0, 0});
  fixed->hindNail();
  EXPECT_FALSE(fixed->getNail()->isVisible());
}

TEST_F(FieldTest, SwingingPlankSlowsDownAndKeepsItsNailUpright) {
  Plank* plank = add(Plank::createWithCenter(50), {0, 0});
  plank->fix({240, 400});
  // fix leaves a plank static with rotation off, so both have to be enabled before an angular
  // velocity can swing it.
  plank->getBody()->setDynamic(true);
  plank->getBody()->setRotationEnable(true);
  plank->startPlankUpdate();
  frames(1);
  plank->getBody()->setAngularVelocity(2.0f);
  frames(1);
  // One frame brings 2.0 down to 2.0 × 0.85 = 1.7. The slowing is applied once a frame, not once a
  // sub-step, which would leave about 1.23.
  EXPECT_NEAR(plank->getBody()->getAngularVelocity(), 1.7f, 1e-4);
  frames(10);
  const float r = plank->getRotation();
  // A plank that had not moved would pass the two checks below with plain zeros, so the turn is
  // confirmed first.
  EXPECT_NE(r, 0);
  EXPECT_NEAR(plank->getNail()->getRotation(), -plank->getBody()->getRotation(), 1e-3);
  EXPECT_NEAR(plank->getShadowHolder()->getRotation(), -plank->getBody()->getRotation(), 1e-3);
}

TEST_F(FieldTest, TurningObstacleKeepsItsShadowBelow) {
  for (int turn : {1, 2}) {
    SCOPED_TRACE(turn);
    Obstacle* fish = add(Obstacle::createWithType(ObsType::Starfish), {0, 0});
    fish->fix({240, 400});
    fish->rotateAction(turn);
    // Sixty frames are one second, or two steps of 25°. Turn 1 goes to 50° and turn 2 to -50°.
    frames(60);
    // 25° every half second.
    EXPECT_NEAR(fish->getRotation(), turn == 1 ? 50.0f : -50.0f, 0.5f);
    // Measured in world space, the shadow must stay 15 straight below the centre. Left to turn
    // with the obstacle, an offset of (0, -15) would be about 11.5 to the side and 9.6 down at
    // 50°.
    const Vec2 shadow = fish->getShadowSprite()->convertToWorldSpaceAR(Vec2::ZERO);
    const Vec2 centre = fish->convertToWorldSpaceAR(Vec2::ZERO);
    EXPECT_NEAR(shadow.x - centre.x, 0, 0.01f);
    EXPECT_NEAR(shadow.y - centre.y, -15, 0.01f);
    // The shadow is turned as the obstacle is.
    EXPECT_NEAR(fish->getShadowHolder()->getRotation() + fish->getShadowSprite()->getRotation(), 0, 0.5f);
    fish->removeFromParent();
  }
}

TEST_F(FieldTest, MovingObstacleGoesAndComesBack) {
  Obstacle* stone = add(Obstacle::createWithType(ObsType::StoneBig), {0, 0});
  stone->fix({100, 100});
  // The argument is a distance from the current place, not a target: x goes from 100 to 160 in 180
  // frames, or 3 s, and needs the same time to return.
  stone->actionMove({60, 0});
  frames(180);
  EXPECT_NEAR(stone->getPositionX(), 160, 0.01f);
  frames(180);
  EXPECT_NEAR(stone->getPositionX(), 100, 0.01f);
  // The static body moves with it.
  EXPECT_NEAR(stone->getBody()->getPosition().x, 100, 0.01f);
}

TEST_F(FieldTest, CentreMovesThePivotOfPictureAndShadow) {
  Obstacle* bottle = add(Obstacle::createWithType(ObsType::Bottle), {0, 0});
  // A percentage along x: 20 becomes 0.2, and y keeps its 0.5. Picture and shadow need the same
  // pivot or they would drift apart when the bottle turns.
  bottle->setCenter(20);
  EXPECT_EQ(bottle->getMainSprite()->getAnchorPoint(), Vec2(0.2f, 0.5f));
  EXPECT_EQ(bottle->getShadowSprite()->getAnchorPoint(), Vec2(0.2f, 0.5f));
}

// Kinds without a restore of their own stay exactly as they are.
TEST_F(FieldTest, RestoreOnObstaclesWithoutOneChangesNothing) {
  // The order matters, since the stone is used below as index 0 and the box as index 1.
  std::vector<Obstacle*> all = {
      add(Obstacle::createWithType(ObsType::StoneSmall), {0, 0}), add(make(ObsType::Box), {0, 0}),
      add(make(ObsType::Plank), {0, 0}), add(make(ObsType::Cannon), {0, 0}), add(make(ObsType::Wall), {0, 0}),
      add(make(ObsType::Blower), {0, 0})};
  for (Obstacle* o : all) o->fix({240, 400});
  // The record is taken before anything changes, so a restore that did act would have an earlier
  // state to return to.
  for (Obstacle* o : all) o->recordState();
  frames(1);
  all[1]->getBody()->setVelocity({200, 0});  // the box slides away
  all[0]->desdroy();                          // and a stone is out
  frames(10);
  // Read after the slide and just before the restore, with no frame in between, so a difference
  // could come from resetToLastState alone.
  const Vec2 boxAt = all[1]->getPosition();
  for (Obstacle* o : all) o->resetToLastState();
  EXPECT_EQ(all[1]->getPosition(), boxAt);
  EXPECT_FALSE(all[0]->getActivity());
  // Starts at 1 because the stone at index 0 was taken out above and must stay out.
  for (size_t i = 1; i < all.size(); ++i) EXPECT_TRUE(all[i]->getActivity());
}

}  // namespace
}  // namespace qv::fieldtest
