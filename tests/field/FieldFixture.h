#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/SettingsStore.h"
#include "game/core/Audio.h"
#include "game/core/MsgManager.h"
#include "game/core/MsgNames.h"
#include "game/core/UserData.h"
#include "engine/scene/Sprite.h"
#include "game/field/Ball.h"

namespace qv::fieldtest {

// One posted event as a listener saw it.
struct Posted {
  std::string name;
  eng::EventCustom::PayloadKind kind;
  intptr_t value;
  eng::Ref* object;
};

// A running scene with a world of no gravity, stepped the way the level steps it: three
// sub-steps of 1/180 s, then the frame (updates, timers, actions). Every field event posted is
// recorded.
class FieldTest : public ::testing::Test {
 protected:
  static constexpr float kSubStep = 1.0f / 180.0f;

  void SetUp() override {
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    eng::SettingsStore::getInstance().close();
    d->setAnimationInterval(1.0f / 60.0f);
    eng::Scene* s = eng::Scene::create();
    world = eng::PhysicsWorld::attachTo(s);
    ASSERT_NE(world, nullptr);
    world->setAutoStep(false);
    world->setGravity(eng::Vec2(0, 0));
    d->runWithScene(s);
    d->mainLoop();
    scene = d->getRunningScene();
    ASSERT_EQ(scene, s);
    listenToFieldEvents();
  }

  void TearDown() override {
    eng::Director::getInstance()->reset();
    MsgManager::purge();
    UserData::purge();
    Audio::purge();
    eng::SettingsStore::getInstance().close();
    for (const std::string& f : _addedFrames) eng::SpriteFrameCache::getInstance().removeSpriteFrameByName(f);
  }

  void listenToFieldEvents() {
    eng::Node* ear = eng::Node::create();
    scene->addChild(ear);
    const char* names[] = {kEvtBackBallDlt,     kEvtBallFallWaves,   kEvtBallStartMoving,   kEvtBallStopMoving,
                           kEvtKillBall,        kEvtPlayerOut,       kEvtTransArrow,        kEvtUdpateDistanceScore,
                           kEvtSkillBlueEffect, kEvtSkillPurpleEffect, kEvtSkillYellowWave, kEvtUseSkillDone};
    for (const char* n : names) {
      std::string name = n;
      registerCustomEvent(ear, name, [this, name](eng::EventCustom* e) {
        posted.push_back({name, e->getPayloadKind(), e->getIntegerData(), e->getObjectData()});
      });
    }
  }

  // Frames as the level runs them.
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) {
      for (int s = 0; s < 3; ++s) world->step(kSubStep);
      eng::Director::getInstance()->mainLoop();
      ++frame;
    }
  }

  // Runs frames until `done` holds or `limit` frames have passed; the number of frames run.
  template <class Pred>
  int framesUntil(Pred done, int limit = 2000) {
    int n = 0;
    while (!done() && n < limit) {
      frames(1);
      ++n;
    }
    return n;
  }

  Ball* addBall(BallColor kind, const eng::Vec2& pos) {
    Ball* b = Ball::createWithType(kind);
    EXPECT_NE(b, nullptr);
    if (!b) return nullptr;
    b->setPosition(pos);
    scene->addChild(b);
    return b;
  }

  template <class T>
  T* add(T* node, const eng::Vec2& pos) {
    EXPECT_NE(node, nullptr);
    if (!node) return nullptr;
    node->setPosition(pos);
    scene->addChild(node);
    return node;
  }

  int count(const std::string& name) const {
    int n = 0;
    for (const Posted& p : posted) n += p.name == name ? 1 : 0;
    return n;
  }
  int count(const std::string& name, const eng::Ref* object) const {
    int n = 0;
    for (const Posted& p : posted) n += (p.name == name && p.object == object) ? 1 : 0;
    return n;
  }
  std::vector<intptr_t> values(const std::string& name) const {
    std::vector<intptr_t> v;
    for (const Posted& p : posted) {
      if (p.name == name) v.push_back(p.value);
    }
    return v;
  }

  // A sprite frame of the fixture picture under `name`.
  void addFrame(const std::string& name) {
    eng::SpriteFrameCache::getInstance().addSpriteFrameFromFile(std::string(QV_FIXTURES) + "/render/red.png", name);
    _addedFrames.push_back(name);
  }

  // Registers `count` frames "<base>_0.png" … from a fixture picture, so that a frame animation
  // of that name lasts count × its delay.
  void addAnimationFrames(const std::string& base, int count) {
    for (int i = 0; i < count; ++i) addFrame(base + "_" + std::to_string(i) + ".png");
  }

  eng::Scene* scene = nullptr;
  eng::PhysicsWorld* world = nullptr;
  std::vector<Posted> posted;
  int frame = 0;

 private:
  std::vector<std::string> _addedFrames;
};

}  // namespace qv::fieldtest
