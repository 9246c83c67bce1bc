/*
 * Shared ground for the physics tests: a fixture that builds a running scene with a physics world,
 * and a helper that collects log lines. A test places bodies on nodes, attaches listeners and then
 * advances the world by hand, so every step happens at a known point.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace physics_test {

using namespace eng;

class LogCapture {
 public:
  LogCapture() {
    // The sink holds this object's address, so the capture must stay in place until its destructor
    // restores the previous sink.
    _old = setLogSink([this](const std::string& l) { lines.push_back(l); });
  }
  ~LogCapture() { setLogSink(_old); }
  std::vector<std::string> lines;

 private:
  LogSink _old;
};

// A running scene with a manually stepped world and no gravity.
class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::getInstance();  // the first director drains the release pool
    scene = Scene::create();
    world = PhysicsWorld::attachTo(scene.get());
    ASSERT_TRUE(world);
    world->setAutoStep(false);
    world->setGravity(Vec2(0, 0));
    scene->onEnter();
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp fails, before the scene has entered.
    if (scene->isRunning()) scene->onExit();
    scene = nullptr;
    AutoreleasePool::getInstance().clear();
  }

  // A node carrying `body`, added to the scene at `pos`.
  Node* place(PhysicsBody* body, const Vec2& pos, Node* parent = nullptr) {
    Node* n = Node::create();
    n->setPosition(pos);
    // The body joins the world when its node enters the scene, so it is attached and positioned
    // first.
    n->addComponent(body);
    (parent ? parent : scene.get())->addChild(n);
    return n;
  }

  PhysicsContactListener* listenOn(Node* owner) {
    PhysicsContactListener* l = PhysicsContactListener::create();
    owner->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, owner);
    return l;
  }

  void steps(int n, float dt = 1.0f / 180.0f) {
    for (int i = 0; i < n; ++i) world->step(dt);
  }

  RefPtr<Scene> scene;
  PhysicsWorld* world = nullptr;
};

}  // namespace physics_test
