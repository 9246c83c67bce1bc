#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <chipmunk/chipmunk_structs.h>

#include "PhysicsTestSupport.h"
#include "engine/sched/Scheduler.h"

namespace physics_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST_F(WorldTest, ImpulseGivesVelocityForKnownMass) {
  // A field ball: mass 1 and moment 1000.01 of its own, plus its circle's area × density.
  PhysicsBody* ball = PhysicsBody::create();
  ball->setMass(1);
  ball->setMoment(1000.01f);
  ball->addShape(PhysicsShapeCircle::create(25, PhysicsMaterial(0.0005f, 1, 0.001f)));
  const float circleMass = kPi * 25 * 25 * 0.0005f;
  EXPECT_NEAR(ball->getMass(), 1 + circleMass, 1e-4);
  EXPECT_NEAR(ball->getMoment(), 1000.01f + circleMass * 25 * 25 / 2, 1e-2);
  place(ball, Vec2(240, 400));
  ball->applyImpulse(Vec2(2500, -500));
  EXPECT_NEAR(ball->getVelocity().x, 2500 / (1 + circleMass), 1e-2);
  EXPECT_NEAR(ball->getVelocity().y, -500 / (1 + circleMass), 1e-2);

  // Removing the shape takes its mass away again.
  ball->removeShape(ball->getShapes()[0].get());
  EXPECT_NEAR(ball->getMass(), 1, 1e-4);
}

TEST_F(WorldTest, NodeFollowsBodyAndBodyFollowsMovedNode) {
  Node* field = Node::create();
  field->setPosition(Vec2(40, 60));
  scene->addChild(field);
  PhysicsBody* body = PhysicsBody::createCircle(10);
  Node* n = place(body, Vec2(100, 100), field);
  EXPECT_EQ(body->getPosition(), Vec2(140, 160)) << "body sits at the node's world position";

  body->setVelocity(Vec2(180, 0));
  body->setAngularVelocity(kPi);  // counter-clockwise
  steps(1);
  EXPECT_NEAR(n->getPositionX(), 101, 1e-3);
  EXPECT_NEAR(n->getPositionY(), 100, 1e-3);
  EXPECT_NEAR(n->getRotation(), -1, 1e-3) << "node rotation is clockwise degrees";

  // Game code moves the node: the body jumps there and keeps its velocity.
  n->setPosition(Vec2(10, 20));
  n->setRotation(90);
  EXPECT_NEAR(body->getPosition().x, 50, 1e-3);
  EXPECT_NEAR(body->getPosition().y, 80, 1e-3);
  EXPECT_NEAR(body->getRotation(), 90, 1e-3);
  steps(1);
  EXPECT_NEAR(n->getPositionX(), 11, 1e-3);
  EXPECT_EQ(body->getVelocity(), Vec2(180, 0));

  // A body at rest leaves its node exactly where game code put it.
  body->setVelocity(Vec2());
  body->setAngularVelocity(0);
  n->setPosition(Vec2(33.3f, 44.4f));
  n->setRotation(12.5f);
  steps(5);
  EXPECT_EQ(n->getPosition(), Vec2(33.3f, 44.4f));
  EXPECT_EQ(n->getRotation(), 12.5f);
}

TEST_F(WorldTest, BodiesJoinAndLeaveWithTheirNodes) {
  PhysicsBody* body = PhysicsBody::createCircle(10);
  Node* n = Node::create();
  n->addComponent(body);
  EXPECT_EQ(body->getWorld(), nullptr);
  scene->addChild(n);
  EXPECT_EQ(body->getWorld(), world);
  EXPECT_TRUE(body->isInSimulation());
  ASSERT_EQ(world->getAllBodies().size(), 1u);

  body->setEnabled(false);
  EXPECT_FALSE(body->isInSimulation());
  EXPECT_EQ(world->getAllBodies().size(), 1u) << "a disabled body stays attached";
  body->setVelocity(Vec2(100, 0));
  steps(10);
  EXPECT_EQ(n->getPosition(), Vec2()) << "a disabled body does not move";
  body->setEnabled(true);
  EXPECT_TRUE(body->isInSimulation());

  RefPtr<Node> keep(n);
  n->removeFromParent();
  EXPECT_EQ(body->getWorld(), nullptr);
  EXPECT_FALSE(body->isInSimulation());
  EXPECT_TRUE(world->getAllBodies().empty());
  scene->addChild(n);
  EXPECT_TRUE(body->isInSimulation());
}

TEST_F(WorldTest, CallbacksMayDisableBodiesAndRemoveNodes) {
  // Three balls meet a wall in the same step; the callback disables one, removes another's
  // node and moves the third.
  auto ball = [] {
    PhysicsBody* b = PhysicsBody::createCircle(10);
    b->setContactTestBitmask(1);
    return b;
  };
  PhysicsBody* wall = PhysicsBody::createBox(Size(20, 400));
  wall->setDynamic(false);
  wall->setContactTestBitmask(1);
  place(wall, Vec2(200, 200));
  PhysicsBody* a = ball();
  PhysicsBody* b = ball();
  PhysicsBody* c = ball();
  Node* na = place(a, Vec2(170, 100));
  Node* nb = place(b, Vec2(170, 200));
  Node* nc = place(c, Vec2(170, 300));
  RefPtr<Node> keepB(nb);
  for (PhysicsBody* x : {a, b, c}) x->setVelocity(Vec2(300, 0));

  int separates = 0;
  PhysicsContactListener* l = listenOn(scene.get());
  l->onContactBegin = [&](PhysicsContact& contact) {
    PhysicsBody* other = contact.getShapeA()->getBody() == wall ? contact.getShapeB()->getBody()
                                                                 : contact.getShapeA()->getBody();
    EXPECT_TRUE(world->isLocked());
    if (other == a) other->setEnabled(false);
    if (other == b) other->getNode()->removeFromParent();
    if (other == c) other->getNode()->setPosition(Vec2(20, 300));
    return true;
  };
  l->onContactSeparate = [&](PhysicsContact&) { ++separates; };
  steps(30);
  EXPECT_FALSE(a->isInSimulation());
  EXPECT_EQ(na->getParent(), scene.get());
  EXPECT_EQ(b->getWorld(), nullptr);
  EXPECT_EQ(nb->getParent(), nullptr);
  EXPECT_LT(nc->getPositionX(), 100.0f) << "moved by the callback, then kept moving";
  EXPECT_EQ(separates, 2) << "the disabled ball and the moved ball report it; the removed one is gone";
  EXPECT_EQ(world->getAllBodies().size(), 3u);
}

TEST_F(WorldTest, ListenerPausesWithItsNodeAndDiesWithIt) {
  PhysicsBody* a = PhysicsBody::createCircle(10);
  PhysicsBody* b = PhysicsBody::createCircle(10);
  a->setContactTestBitmask(1);
  b->setContactTestBitmask(1);
  place(a, Vec2(100, 100));
  place(b, Vec2(150, 100));
  Node* owner = Node::create();
  scene->addChild(owner);
  int begins = 0;
  listenOn(owner)->onContactBegin = [&](PhysicsContact&) { return ++begins, true; };
  // Listeners of earlier tests may still wait to be swept: count after a sweep.
  Director::getInstance()->getEventDispatcher()->purgeRemovedListeners();
  size_t listeners = PhysicsContactListener::all().size();

  RefPtr<Node> keep(owner);
  owner->removeFromParent();  // not running: paused
  a->setVelocity(Vec2(300, 0));
  steps(60);
  EXPECT_EQ(begins, 0);

  keep = nullptr;  // destroyed with its listener
  AutoreleasePool::getInstance().clear();
  // Removed listeners are swept at the end of the frame.
  Director::getInstance()->getEventDispatcher()->purgeRemovedListeners();
  EXPECT_EQ(PhysicsContactListener::all().size(), listeners - 1);
  a->setVelocity(Vec2(-300, 0));
  steps(60);
  EXPECT_EQ(begins, 0);
}

TEST_F(WorldTest, RayCastSeesNearestHitFirst) {
  auto wallAt = [this](float x) {
    PhysicsBody* w = PhysicsBody::createBox(Size(20, 100));
    w->setDynamic(false);
    place(w, Vec2(x, 100));
    return w;
  };
  PhysicsBody* far = wallAt(300);
  PhysicsBody* near = wallAt(200);
  std::vector<PhysicsRayCastInfo> hits;
  world->rayCast(
      [&](PhysicsWorld&, const PhysicsRayCastInfo& info, void* data) {
        EXPECT_EQ(data, &hits);
        hits.push_back(info);
        return true;
      },
      Vec2(0, 100), Vec2(400, 100), &hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].shape->getBody(), near);
  EXPECT_EQ(hits[1].shape->getBody(), far);
  EXPECT_NEAR(hits[0].contact.x, 190, 1e-3);
  EXPECT_NEAR(hits[0].contact.y, 100, 1e-3);
  EXPECT_NEAR(hits[0].normal.x, -1, 1e-4);
  EXPECT_NEAR(hits[0].fraction, 190.0f / 400.0f, 1e-4);

  int calls = 0;
  world->rayCast([&](PhysicsWorld&, const PhysicsRayCastInfo&, void*) { return ++calls, false; }, Vec2(0, 100),
                 Vec2(400, 100));
  EXPECT_EQ(calls, 1) << "returning false stops the query";
}

TEST_F(WorldTest, InvalidShapesAreRefusedWithOneLogLine) {
  const PhysicsMaterial ok;
  const Vec2 same[3] = {{1, 1}, {1, 1}, {1, 1}};
  const Vec2 line[4] = {{0, 0}, {10, 10}, {20, 20}, {5, 5}};
  const Vec2 nan[3] = {{0, 0}, {10, 0}, {kNaN, 10}};
  const Vec2 two[2] = {{0, 0}, {10, 0}};
  std::vector<std::pair<const char*, std::function<PhysicsShape*()>>> cases = {
      {"zero radius", [&] { return PhysicsShapeCircle::create(0, ok); }},
      {"negative radius", [&] { return PhysicsShapeCircle::create(-3, ok); }},
      {"nan radius", [&] { return PhysicsShapeCircle::create(kNaN, ok); }},
      {"inf radius", [&] { return PhysicsShapeCircle::create(kInf, ok); }},
      {"nan offset", [&] { return PhysicsShapeCircle::create(5, ok, Vec2(kNaN, 0)); }},
      {"nan density", [&] { return PhysicsShapeCircle::create(5, PhysicsMaterial(kNaN, 1, 1)); }},
      {"negative friction", [&] { return PhysicsShapeCircle::create(5, PhysicsMaterial(1, 1, -1)); }},
      {"empty box", [&] { return PhysicsShapeBox::create(Size(0, 10), ok); }},
      {"nan box", [&] { return PhysicsShapeBox::create(Size(kNaN, 10), ok); }},
      {"two points", [&] { return PhysicsShapePolygon::create(two, 2, ok); }},
      {"null points", [&] { return PhysicsShapePolygon::create(nullptr, 3, ok); }},
      {"one point thrice", [&] { return PhysicsShapePolygon::create(same, 3, ok); }},
      {"points on a line", [&] { return PhysicsShapePolygon::create(line, 4, ok); }},
      {"nan point", [&] { return PhysicsShapePolygon::create(nan, 3, ok); }},
      {"huge point", [&] {
         const Vec2 huge[3] = {{0, 0}, {1e30f, 0}, {0, 1e30f}};
         return PhysicsShapePolygon::create(huge, 3, ok);
       }},
      {"zero segment", [&] { return PhysicsShapeEdgeSegment::create(Vec2(1, 1), Vec2(1, 1), ok); }},
      {"negative border", [&] { return PhysicsShapeEdgeSegment::create(Vec2(), Vec2(1, 1), ok, -1); }},
      {"empty edge box", [&] { return PhysicsShapeEdgeBox::create(Size(10, -1), ok); }},
  };
  for (auto& [label, make] : cases) {
    LogCapture log;
    EXPECT_EQ(make(), nullptr) << label;
    EXPECT_EQ(log.lines.size(), 1u) << label;
  }

  // A body made around a refused shape is empty but usable, and steps without harm.
  LogCapture log;
  PhysicsBody* body = PhysicsBody::createCircle(0);
  EXPECT_TRUE(body->getShapes().empty());
  EXPECT_EQ(body->addShape(nullptr), nullptr);
  place(body, Vec2(10, 10));
  body->setVelocity(Vec2(kNaN, 0));
  body->applyImpulse(Vec2(kInf, 0));
  body->setMass(kNaN);
  world->setGravity(Vec2(kNaN, 0));
  world->step(kNaN);
  world->step(-1);
  steps(3);
  EXPECT_EQ(body->getNode()->getPosition(), Vec2(10, 10));
  // A concave outline becomes its hull: accepted.
  const Vec2 arrow[5] = {{0, 0}, {20, 0}, {20, 20}, {10, 5}, {0, 20}};
  PhysicsShapePolygon* hull = PhysicsShapePolygon::create(arrow, 5);
  ASSERT_TRUE(hull);
  EXPECT_EQ(hull->getPointsCount(), 4);
}

TEST_F(WorldTest, PinJointHoldsBodiesTogether) {
  world->setGravity(Vec2(0, -1000));
  PhysicsBody* anchor = PhysicsBody::createBox(Size(10, 10));
  anchor->setDynamic(false);
  place(anchor, Vec2(200, 400));
  PhysicsBody* plank = PhysicsBody::createBox(Size(100, 10));
  place(plank, Vec2(250, 400));
  PhysicsJointPin* pin = PhysicsJointPin::create(anchor, plank, Vec2(200, 400));
  ASSERT_TRUE(pin);
  world->addJoint(pin);
  EXPECT_EQ(pin->getWorld(), world);
  // The plank swings about the pin like a pendulum: its centre stays 50 away from the pin
  // and passes below it.
  float lowest = 400;
  for (int i = 0; i < 180; ++i) {
    world->step(1.0f / 180.0f);
    EXPECT_NEAR(plank->getPosition().distance(Vec2(200, 400)), 50, 0.5);
    lowest = std::min(lowest, plank->getPosition().y);
  }
  EXPECT_NEAR(lowest, 350, 1);

  LogCapture log;
  EXPECT_EQ(PhysicsJointPin::create(plank, plank, Vec2()), nullptr);
  EXPECT_EQ(log.lines.size(), 1u);

  // The joint goes when one of its bodies leaves the world.
  plank->getNode()->removeFromParent();
  EXPECT_TRUE(world->getAllJoints().empty());
}

TEST_F(WorldTest, AutoStepRunsFromTheScheduler) {
  PhysicsBody* body = PhysicsBody::createCircle(10);
  Node* n = place(body, Vec2(0, 0));
  body->setVelocity(Vec2(60, 0));
  world->setAutoStep(true);
  Scheduler* scheduler = scene->getScheduler();
  scheduler->update(1.0f / 60.0f);
  EXPECT_NEAR(n->getPositionX(), 1, 1e-4);
  world->setSpeed(2);
  world->setSubsteps(3);
  scheduler->update(1.0f / 60.0f);
  EXPECT_NEAR(n->getPositionX(), 3, 1e-4);
  world->setAutoStep(false);
  scheduler->update(1.0f / 60.0f);
  EXPECT_NEAR(n->getPositionX(), 3, 1e-4);
  world->step(1.0f / 120.0f);  // manual steps still apply the speed
  EXPECT_NEAR(n->getPositionX(), 4, 1e-4);
}

TEST_F(WorldTest, GravityCanBeTurnedOffPerBody) {
  world->setGravity(Vec2(0, -1000));
  PhysicsBody* falling = PhysicsBody::createCircle(10);
  PhysicsBody* floating = PhysicsBody::createCircle(10);
  floating->setGravityEnable(false);
  place(falling, Vec2(100, 500));
  place(floating, Vec2(200, 500));
  steps(60);
  EXPECT_LT(falling->getVelocity().y, -300);
  EXPECT_EQ(floating->getVelocity(), Vec2());
  EXPECT_EQ(floating->getNode()->getPositionY(), 500);
}

// Settlement turns gravity on in a field whose balls ignore it: they stay put, the rest fall.
TEST_F(WorldTest, GravityTurnedOnLaterSparesTheBodiesThatIgnoreIt) {
  PhysicsBody* falling = PhysicsBody::createCircle(10);
  PhysicsBody* floating = PhysicsBody::createCircle(10);
  floating->setGravityEnable(false);
  place(falling, Vec2(100, 500));
  place(floating, Vec2(200, 500));
  steps(10);
  world->setGravity(Vec2(0, -1000));
  steps(60);
  EXPECT_LT(falling->getVelocity().y, -300);
  EXPECT_EQ(floating->getVelocity(), Vec2());
  floating->setGravityEnable(true);
  steps(6);
  EXPECT_LT(floating->getVelocity().y, -30);
}

// Three sub-steps from one scheduler callback move each node once, when the callback returns;
// a contact callback in a later sub-step still sees the nodes where the step before left them.
TEST_F(WorldTest, NodesFollowOncePerSchedulerCallback) {
  Node* field = Node::create();
  field->setPosition(Vec2(40, 60));
  scene->addChild(field);
  PhysicsBody* a = PhysicsBody::createCircle(10);
  PhysicsBody* b = PhysicsBody::createCircle(10);
  a->setContactTestBitmask(1);
  b->setContactTestBitmask(1);
  Node* na = place(a, Vec2(100, 100), field);
  place(b, Vec2(126, 100), field);
  a->setVelocity(Vec2(900, 0));  // 5 points a sub-step: touches b in the second

  std::vector<Vec2> bodyAfterStep, nodeInContact;
  listenOn(scene.get())->onContactBegin = [&](PhysicsContact&) {
    nodeInContact.push_back(na->getPosition());
    return true;
  };
  Vec2 nodeInsideCallback;
  Scheduler* scheduler = scene->getScheduler();
  scheduler->scheduleUpdate(
      [&](float) {
        for (int i = 0; i < 3; ++i) {
          steps(1);
          bodyAfterStep.push_back(a->getPosition());
        }
        nodeInsideCallback = na->getPosition();
      },
      this, 0, false);
  scheduler->update(1.0f / 60.0f);
  scheduler->unscheduleUpdate(this);

  ASSERT_EQ(bodyAfterStep.size(), 3u);
  ASSERT_EQ(nodeInContact.size(), 1u);
  EXPECT_EQ(nodeInContact[0], bodyAfterStep[0] - Vec2(40, 60)) << "as the previous sub-step left it";
  EXPECT_EQ(nodeInsideCallback, nodeInContact[0]) << "not moved again before the callback returns";
  EXPECT_EQ(na->getPosition(), bodyAfterStep[2] - Vec2(40, 60));

  // Outside the scheduler a step moves the nodes before it returns.
  steps(1);
  EXPECT_EQ(na->getPosition(), a->getPosition() - Vec2(40, 60));
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(WorldTest, StaticBodiesMoveWithTheirNodesAndCanBecomeDynamic) {
  PhysicsBody* box = PhysicsBody::createBox(Size(20, 20));
  box->setDynamic(false);
  Node* n = place(box, Vec2(100, 100));
  auto firstHitX = [this](float y) {
    float x = -1;
    world->rayCast([&](PhysicsWorld&, const PhysicsRayCastInfo& info, void*) { return x = info.contact.x, false; },
                   Vec2(0, y), Vec2(480, y));
    return x;
  };
  EXPECT_NEAR(firstHitX(100), 90, 1e-3);
  n->setPosition(Vec2(300, 200));  // the static body is re-indexed at its new place
  EXPECT_LT(firstHitX(100), 0);
  EXPECT_NEAR(firstHitX(200), 290, 1e-3);

  world->setGravity(Vec2(0, -1000));
  steps(30);
  EXPECT_EQ(n->getPosition(), Vec2(300, 200)) << "static bodies ignore gravity";
  box->setDynamic(true);
  EXPECT_GT(box->getMass(), 0);
  steps(30);
  EXPECT_LT(n->getPositionY(), 190);
}

// A body that sat still is left out of the library's integration until something moves it; from
// then on it moves exactly as a body that never rested. Each case pushes a body that rested and
// a twin that joined the world just now (same place and group, so they never meet) the same way.
TEST_F(WorldTest, BodiesThatRestedMoveExactlyLikeFreshOnes) {
  struct Push {
    const char* name;
    void (*apply)(PhysicsWorld*, PhysicsBody*);
  };
  const Push pushes[] = {
      {"impulse", [](PhysicsWorld*, PhysicsBody* b) { b->applyImpulse(Vec2(700.3f, -90.1f)); }},
      {"velocity", [](PhysicsWorld*, PhysicsBody* b) { b->setVelocity(Vec2(-33.3f, 81.7f)); }},
      {"force", [](PhysicsWorld*, PhysicsBody* b) { b->applyForce(Vec2(5000.5f, 1234.5f), Vec2(3, 1)); }},
      {"spin", [](PhysicsWorld*, PhysicsBody* b) { b->setAngularVelocity(2.5f); }},
      {"gravity", [](PhysicsWorld* w, PhysicsBody*) { w->setGravity(Vec2(0, -980)); }},
  };
  int group = 1;
  for (const Push& push : pushes) {
    SCOPED_TRACE(push.name);
    world->setGravity(Vec2(0, 0));
    const Vec2 at(100.25f + static_cast<float>(group) * 60, 300.75f);
    auto makeBody = [&] {
      PhysicsBody* b = PhysicsBody::createBox(Size(20, 14));
      b->setGroup(group);
      return b;
    };
    PhysicsBody* rested = makeBody();
    place(rested, at);
    steps(4);
    PhysicsBody* fresh = makeBody();
    place(fresh, at);
    // The fixture shows the fault only if the first body really is on the rules for resting ones.
    ASSERT_NE(rested->getCpBody()->position_func, fresh->getCpBody()->position_func);
    ASSERT_NE(rested->getCpBody()->velocity_func, fresh->getCpBody()->velocity_func);
    push.apply(world, rested);
    if (push.apply != pushes[4].apply) push.apply(world, fresh);
    for (int i = 0; i < 20; ++i) {
      world->step(1.0f / 180.0f);
      const cpBody* r = rested->getCpBody();
      const cpBody* f = fresh->getCpBody();
      ASSERT_TRUE(r->p.x == f->p.x && r->p.y == f->p.y && r->a == f->a) << "step " << i;
      ASSERT_TRUE(r->v.x == f->v.x && r->v.y == f->v.y && r->w == f->w) << "step " << i;
    }
    EXPECT_TRUE(rested->getPosition() != at || rested->getRotation() != 0) << "it moved";
    ++group;
  }
}

// The layer integrates bodies itself; every body must come out of a step exactly as it would
// from the library's own rules. Each case moves a body on our rules and a twin on the library's
// (same place and group, so they never meet; each meets the floor the same way) and compares
// their whole state bit for bit, in a world with gravity and damping.
TEST_F(WorldTest, OwnIntegrationMatchesTheLibrarysToTheBit) {
  struct Case {
    const char* name;
    PhysicsBody* (*make)();
    void (*each)(PhysicsBody*);  // run before every step
    float turn = 0;              // the node's rotation when placed, in degrees
  };
  const Case cases[] = {
      {"spinning ball hitting the floor", [] { return PhysicsBody::createCircle(10, PhysicsMaterial(1, 0.6f, 0.4f)); },
       nullptr},
      {"box off its centre under force and torque",
       [] { return PhysicsBody::createBox(Size(20, 14), PhysicsMaterial(2, 0.2f, 0.8f), Vec2(7.5f, -3.25f)); },
       [](PhysicsBody* b) {
         b->applyForce(Vec2(300.5f, 90.25f), Vec2(2, 1));
         cpBodySetTorque(b->getCpBody(), cpBodyGetTorque(b->getCpBody()) - 1234.5);
       }},
      {"without gravity",
       [] {
         PhysicsBody* b = PhysicsBody::createCircle(8);
         b->setGravityEnable(false);
         return b;
       },
       nullptr},
      {"without rotation",
       [] {
         PhysicsBody* b = PhysicsBody::createBox(Size(16, 16), PhysicsMaterial(1, 0.3f, 0.9f));
         b->setRotationEnable(false);
         return b;
       },
       nullptr},
      // Its angle never moves, so its rotation is the one the library made when it was turned.
      {"turned, without rotation",
       [] {
         PhysicsBody* b = PhysicsBody::createBox(Size(16, 10), PhysicsMaterial(1, 0.3f, 0.9f));
         b->setRotationEnable(false);
         return b;
       },
       nullptr, 37.3f},
  };
  world->setGravity(Vec2(0, -980));
  cpSpaceSetDamping(world->getCpSpace(), 0.93);
  PhysicsBody* floor = PhysicsBody::createEdgeSegment(Vec2(-1000, 0), Vec2(1000, 0));
  place(floor, Vec2(0, 40));
  int group = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsBody* ours = c.make();
    PhysicsBody* library = c.make();
    const Vec2 at(120.25f * static_cast<float>(group), 80.75f);
    for (PhysicsBody* b : {ours, library}) {
      b->setGroup(group);
      place(b, at)->setRotation(c.turn);
      b->setVelocity(Vec2(-40.5f, -300.25f));
      b->setAngularVelocity(3.3f);
    }
    cpBody* l = library->getCpBody();
    const cpBody* o = ours->getCpBody();
    // The library's rule with the world's gravity taken away, as the layer's own rule does it.
    const cpBodyVelocityFunc withoutGravity = [](cpBody* b, cpVect, cpFloat damping, cpFloat dt) {
      cpBodyUpdateVelocity(b, cpvzero, damping, dt);
    };
    bool touched = false;
    for (int i = 0; i < 240; ++i) {
      if (i == 0) {
        // A centre of gravity off the body's origin (nothing in the layer sets one yet).
        cpBodySetCenterOfGravity(ours->getCpBody(), cpv(1.5, -2.25));
        cpBodySetCenterOfGravity(l, cpv(1.5, -2.25));
      }
      if (c.each) {
        c.each(ours);
        c.each(library);
      }
      // Set each step: the world hands its bodies their rules when it takes them in.
      cpBodySetPositionUpdateFunc(l, cpBodyUpdatePosition);
      cpBodySetVelocityUpdateFunc(l, library->isGravityEnabled() ? cpBodyUpdateVelocity : withoutGravity);
      world->step(1.0f / 180.0f);
      ASSERT_NE(o->position_func, cpBodyUpdatePosition) << "the fixture needs our rules";
      ASSERT_NE(o->velocity_func, cpBodyUpdateVelocity) << "the fixture needs our rules";
      touched = touched || o->v_bias.x != 0 || o->v_bias.y != 0 || cpBodyGetPosition(o).y < 60;
      ASSERT_EQ(std::memcmp(&o->p, &l->p, sizeof o->p), 0) << "step " << i;
      ASSERT_EQ(std::memcmp(&o->v, &l->v, sizeof o->v), 0) << "step " << i;
      ASSERT_EQ(std::memcmp(&o->a, &l->a, sizeof o->a), 0) << "step " << i;
      ASSERT_EQ(std::memcmp(&o->w, &l->w, sizeof o->w), 0) << "step " << i;
      ASSERT_EQ(std::memcmp(&o->transform, &l->transform, sizeof o->transform), 0) << "step " << i;
      ASSERT_EQ(std::memcmp(&o->f, &l->f, sizeof o->f), 0) << "step " << i;
    }
    EXPECT_TRUE(touched) << "the body met the floor";
    if (c.turn != 0) {
      EXPECT_NE(cpBodyGetAngle(o), 0) << "the body keeps its turn";
    }
    ++group;
  }
}

// A resting ball that is hit moves off; the ball that hit it bounces back.
TEST_F(WorldTest, RestingBodyHitByAnotherMovesOff) {
  PhysicsBody* still = PhysicsBody::createCircle(10, PhysicsMaterial(1, 1, 0));
  PhysicsBody* moving = PhysicsBody::createCircle(10, PhysicsMaterial(1, 1, 0));
  place(still, Vec2(200, 100));
  place(moving, Vec2(100, 100));
  steps(3);
  moving->setVelocity(Vec2(300, 0));
  steps(120);
  EXPECT_GT(still->getVelocity().x, 100);
  EXPECT_GT(still->getNode()->getPositionX(), 210);
}

}  // namespace
}  // namespace physics_test
