// How nodes follow their bodies: the quick way for a plain node whose only component is its
// body, and the node's own setters (and its other components told) otherwise.
#include "engine/scene/Component.h"
#include "engine/scene/MotionStreak.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

class MoveCounter : public Component {
 public:
  static MoveCounter* create() {
    auto* c = new MoveCounter();
    c->setName("MoveCounter");
    c->autorelease();
    return c;
  }
  void onNodeTransformChanged() override { ++moves; }
  int moves = 0;
};

TEST_F(WorldTest, NodesThatMoveTheirOwnWayAreMovedThroughTheirSetters) {
  // A node with a second component: that component hears every move the body makes.
  PhysicsBody* counted = PhysicsBody::createCircle(10);
  Node* withCounter = place(counted, Vec2(100, 100));
  MoveCounter* counter = MoveCounter::create();
  ASSERT_TRUE(withCounter->addComponent(counter));
  // A streak records where it is only once its position has been set through its own setter.
  auto* streak = MotionStreak::create(1, 1, 4, Color3B(255, 255, 255), static_cast<Texture2D*>(nullptr));
  ASSERT_TRUE(streak);
  streak->addComponent(PhysicsBody::createCircle(10));
  scene->addChild(streak);
  ASSERT_FALSE(streak->isStartingPositionInitialized());
  // And a plain node, moved the quick way.
  PhysicsBody* plain = PhysicsBody::createCircle(10);
  Node* plainNode = place(plain, Vec2(300, 300));

  counted->setVelocity(Vec2(180, 0));
  auto* streakBody = static_cast<PhysicsBody*>(streak->getComponent(PhysicsBody::COMPONENT_NAME));
  streakBody->setVelocity(Vec2(0, 180));
  plain->setVelocity(Vec2(-180, 0));
  int before = counter->moves;
  steps(3);

  EXPECT_EQ(counter->moves - before, 3);
  EXPECT_NEAR(withCounter->getPositionX(), 103, 1e-3);
  EXPECT_TRUE(streak->isStartingPositionInitialized());
  EXPECT_NEAR(streak->getPositionY(), 3, 1e-3);
  EXPECT_EQ(plainNode->getPosition(), plain->getPosition());
}

TEST_F(WorldTest, SolveCallbacksGivenDuringAStepAreHeardInThatStep) {
  PhysicsBody* a = PhysicsBody::createCircle(10);
  PhysicsBody* b = PhysicsBody::createCircle(10);
  a->setContactTestBitmask(1);
  b->setContactTestBitmask(1);
  place(a, Vec2(100, 100));
  place(b, Vec2(121, 100));
  a->setVelocity(Vec2(360, 0));  // 2 points a step: touches b in the first

  PhysicsContactListener* l = listenOn(scene.get());
  int step = 0, beganIn = -1, preIn = -1, postIn = -1, posts = 0;
  l->onContactBegin = [&](PhysicsContact&) {
    beganIn = step;
    l->onContactPreSolve = [&](PhysicsContact&, PhysicsContactPreSolve&) {
      if (preIn < 0) preIn = step;
      return true;
    };
    l->onContactPostSolve = [&](PhysicsContact&, const PhysicsContactPostSolve&) {
      if (postIn < 0) postIn = step;
      ++posts;
    };
    return true;
  };
  for (step = 0; step < 3; ++step) world->step(1.0f / 180.0f);
  ASSERT_EQ(beganIn, 0);
  EXPECT_EQ(preIn, 0);
  EXPECT_EQ(postIn, 0);

  // Taken away again: the pair still bounces without them.
  l->onContactPreSolve = nullptr;
  l->onContactPostSolve = nullptr;
  int postsBefore = posts;
  steps(30);
  EXPECT_EQ(posts, postsBefore);
  EXPECT_GT(b->getVelocity().x, 0) << "a still pushes b";
}

TEST_F(WorldTest, SolveCallbacksCopiedBetweenListenersAreHeard) {
  PhysicsBody* a = PhysicsBody::createCircle(10);
  PhysicsBody* b = PhysicsBody::createCircle(10);
  a->setContactTestBitmask(1);
  b->setContactTestBitmask(1);
  place(a, Vec2(100, 100));
  place(b, Vec2(125, 100));
  a->setVelocity(Vec2(360, 0));  // 2 points a step: touches b in the third

  // Listeners of earlier tests may still be alive: none of them may hold a pre-solve callback.
  for (PhysicsContactListener* other : PhysicsContactListener::all()) other->onContactPreSolve = nullptr;
  PhysicsContactListener* first = listenOn(scene.get());
  PhysicsContactListener* second = listenOn(scene.get());
  int pres = 0;
  first->onContactPreSolve = [&](PhysicsContact&, PhysicsContactPreSolve&) { return ++pres, true; };
  PhysicsContactCallback<bool(PhysicsContact&, PhysicsContactPreSolve&)> kept(first->onContactPreSolve);
  first->onContactPreSolve = nullptr;
  steps(1);  // no listener has a pre-solve callback now
  // The last change to any listener is a copy from one callback into another.
  second->onContactPreSolve = kept;
  steps(6);
  EXPECT_GT(pres, 0);
}

}  // namespace
}  // namespace physics_test
