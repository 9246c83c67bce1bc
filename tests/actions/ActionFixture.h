#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

// A running scene, driven one 1/60 s frame at a time.
class ActionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Director* d = eng::Director::getInstance();
    d->setAnimationInterval(1.0f / 60.0f);
    d->runWithScene(eng::Scene::create());
    d->mainLoop();
    scene = d->getRunningScene();
  }
  void TearDown() override {
    eng::setLogSink({});
    eng::Director::getInstance()->setAnimationInterval(1.0f / 60.0f);
    eng::Director::getInstance()->reset();
  }

  // A node in the running scene, owned by the scene.
  eng::Node* addNode() {
    eng::Node* n = eng::Node::create();
    scene->addChild(n);
    return n;
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop();
  }
  // Collects log lines until the test ends.
  void captureLog() {
    eng::setLogSink([this](const std::string& line) { logLines.push_back(line); });
  }

  eng::Scene* scene = nullptr;
  std::vector<std::string> logLines;
};
