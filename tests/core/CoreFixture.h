/*
 * Steps the director by hand at 1/60 s a loop, so tests can state times as frame counts: 30 frames
 * make 0.5 s. The loop run during setup is not counted, so the first one a test asks for is frame
 * 1.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Scheduler.h"

// A running scene and a frame counter; the director is reset after each case.
class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Director* d = eng::Director::getInstance();
    d->setAnimationInterval(1.0f / 60.0f);
    d->runWithScene(eng::Scene::create());
    d->mainLoop();
    // Read once, after the first loop: a test that replaces the scene must not use this pointer,
    // or addNode without a parent, afterwards.
    scene = d->getRunningScene();
  }
  void TearDown() override {
    eng::Director* d = eng::Director::getInstance();
    d->setAnimationInterval(1.0f / 60.0f);
    d->reset();
  }
  eng::Node* addNode(eng::Node* parent = nullptr, int z = 0) {
    eng::Node* n = eng::Node::create();
    (parent ? parent : scene)->addChild(n, z);
    return n;
  }
  // Runs n frames, counting them in `frame`.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      ++frame;
      eng::Director::getInstance()->mainLoop();
    }
  }
  eng::Scheduler* scheduler() const { return eng::Director::getInstance()->getScheduler(); }

  eng::Scene* scene = nullptr;
  int frame = 0;
};
