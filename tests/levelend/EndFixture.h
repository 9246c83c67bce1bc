/*
 * Gives each end-of-level test a scene of its own and lets the test move time by hand. SetUp
 * resets the director, hooks in the observers and runs the first frame; the helpers then send
 * touches or keys, step frames and search what was recorded. Input is dispatched at once, while
 * animations and delayed actions need frames, so a test checks immediate effects right after tap()
 * and later ones after frames() or runUntil(). TearDown removes the hooks, which hold a pointer to
 * the fixture, before the fixture is destroyed.
 */
#pragma once
// The end-of-level layers on a running 480 x 800 scene with a physics world, driven one 1/60 s
// frame at a time: a fresh settings store in memory, every custom event and host call recorded,
// the log captured. Layouts come from tests/levelend/fixtures/end (then the game's assets); level
// maps from the level tests' "plain" fixture, for the restarts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Widget.h"
#include "game/core/Audio.h"
#include "game/core/GTimer.h"
#include "game/core/MsgManager.h"
#include "game/core/ResString.h"
#include "game/core/TaskData.h"
#include "game/core/UserData.h"
#include "game/platform/AdHelper.h"
#include "game/platform/HostBridge.h"
#include "game/platform/UMengHelper.h"
#include "game/ui/GuideData.h"
#include "tests/support/SceneSingletons.h"

namespace qv::test {

class EndTest : public ::testing::Test {
 public:
  void SetUp() override {
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setAnimationInterval(1.0f / 60.0f);
    d->setFrameSize(480, 800);
    eng::SettingsStore::getInstance().close();  // a fresh in-memory store
    useRecorderHostBackend();
    clearRecordedHostCalls();
    setRecordedBoolAnswer(true);
    eng::Random::global().seed(7);
    eng::ParticleSystem::setRandomSeed(7);
    eng::FileUtils::getInstance().setSearchPaths({std::string(QV_SOURCE_DIR) + "/tests/levelend/fixtures/end",
                                                  std::string(QV_FIXTURES) + "/level/plain",
                                                  eng::FileUtils::findAssetsDir()});
    // The replaced sink is kept so that TearDown can put it back.
    _oldSink = eng::setLogSink([this](const std::string& line) { logs.push_back(line); });
    d->getEventDispatcher()->setCustomEventObserver([this](const eng::EventCustom& e) {
      events.push_back({e.getEventName(), e.getPayloadKind(), e.getIntegerData(),
                        eng::Director::getInstance()->getTotalFrames()});
    });
    scene = eng::Scene::create();
    world = eng::PhysicsWorld::attachTo(scene);
    world->setGravity(eng::Vec2(0, -1000));
    d->runWithScene(scene);
    d->mainLoop();
  }

  void TearDown() override {
    eng::Director* d = eng::Director::getInstance();
    // Cleared before reset(), so events raised while the scene is torn down are not recorded.
    d->getEventDispatcher()->setCustomEventObserver(nullptr);
    d->reset();
    eng::setLogSink(_oldSink);
    useNullHostBackend();
    qvtest::purgeSceneSingletons();
    eng::SettingsStore::getInstance().close();
    eng::FileUtils::getInstance().setSearchPaths({eng::FileUtils::findAssetsDir()});
  }

  // value is copied from getIntegerData() whatever the payload is, so check kind before relying on
  // it; frame lets tests measure delays between events.
  struct Recorded {
    std::string name;
    eng::EventCustom::PayloadKind kind;
    intptr_t value;
    uint64_t frame;
  };

  static void frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop();
  }
  // Rounds to the nearest frame: 0.4 s gives 24.5, cut to 24. Without the added half, a float
  // product just under a whole number would lose a frame.
  static int framesFor(float seconds) { return static_cast<int>(seconds * 60.0f + 0.5f); }
  static uint64_t frameNow() { return eng::Director::getInstance()->getTotalFrames(); }
  // Tests the condition before each frame and once more after the last, so a condition that
  // already holds costs no frame and one met in the final frame still counts.
  static bool runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      eng::Director::getInstance()->mainLoop();
    }
    return done();
  }

  static eng::EventDispatcher* dispatcher() { return eng::Director::getInstance()->getEventDispatcher(); }
  static void tap(const eng::Vec2& p) {
    dispatcher()->dispatchTouch(eng::EventTouch::EventCode::BEGAN, p);
    dispatcher()->dispatchTouch(eng::EventTouch::EventCode::ENDED, p);
  }
  static void tap(const eng::ui::Widget* w) { tap(w->getWorldPosition()); }
  static void backKey() {
    dispatcher()->dispatchKey(eng::KeyCode::KEY_BACK, true);
    dispatcher()->dispatchKey(eng::KeyCode::KEY_BACK, false);
  }

  size_t count(const std::string& name) const {
    return static_cast<size_t>(
        std::count_if(events.begin(), events.end(), [&](const Recorded& r) { return r.name == name; }));
  }
  // The pointers lead into events, so use them before more frames run: a new event can make the
  // vector move its elements.
  std::vector<const Recorded*> all(const std::string& name) const {
    std::vector<const Recorded*> out;
    for (const Recorded& r : events)
      if (r.name == name) out.push_back(&r);
    return out;
  }
  // Host calls of one method (and first argument, when given).
  std::vector<nlohmann::json> hostCalls(const std::string& method) const {
    std::vector<nlohmann::json> out;
    for (const auto& c : recordedHostCalls())
      if (c["method"] == method) out.push_back(c);
    return out;
  }

  static eng::Scene* running() { return eng::Director::getInstance()->getRunningScene(); }
  // Looks at direct children alone and returns the first that casts to T, derived types included;
  // a null parent gives null.
  template <class T>
  static T* childOf(eng::Node* parent) {
    if (!parent) return nullptr;
    for (eng::Node* n : parent->getChildren())
      if (auto* t = dynamic_cast<T*>(n)) return t;
    return nullptr;
  }
  // Searches the running scene, not the fixture's scene member, so it follows a change of scene.
  template <class T>
  static T* childOfScene() {
    return childOf<T>(running());
  }

  static eng::SettingsStore& store() { return eng::SettingsStore::getInstance(); }
  static UserData* ud() { return UserData::getInstance(); }

  eng::Scene* scene = nullptr;
  eng::PhysicsWorld* world = nullptr;
  std::vector<Recorded> events;
  std::vector<std::string> logs;

 private:
  eng::LogSink _oldSink;
};

}  // namespace qv::test
