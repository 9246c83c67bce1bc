#pragma once
// The HUD of a level on its own in a running scene, driven by the events the field would post,
// with every custom event recorded. The assets are the HUD's fixture folder alone: with the
// layout ("UI_Play.csb" as tests/hud/fixtures/layout/ui/UI_Play.json) or with nothing at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/TextAtlas.h"
#include "game/core/Audio.h"
#include "game/core/MsgManager.h"
#include "game/core/TaskData.h"
#include "game/core/UserData.h"
#include "game/core/UserKeys.h"
#include "game/field/Ball.h"
#include "game/level/GameMenuLayer.h"
#include "game/level/HudActions.h"
#include "game/level/HudEndHooks.h"
#include "game/platform/HostBridge.h"
#include "game/platform/UMengHelper.h"

namespace qv::hudtest {

struct Recorded {
  uint64_t frame = 0;
  std::string name;
  eng::EventCustom::PayloadKind kind = eng::EventCustom::PayloadKind::NONE;
  intptr_t value = 0;
  const void* object = nullptr;
};

class HudTest : public ::testing::Test {
 public:
  static constexpr int kFps = 60;

  void SetUp() override {
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setAnimationInterval(1.0f / kFps);
    eng::SettingsStore::getInstance().close();  // a fresh store in memory
    useRecorderHostBackend();
    clearRecordedHostCalls();
    eng::Random::global().seed(7);
    _oldSink = eng::setLogSink([this](const std::string& line) { logs.push_back(line); });
    d->getEventDispatcher()->setCustomEventObserver([this](const eng::EventCustom& e) {
      Recorded r;
      r.frame = eng::Director::getInstance()->getTotalFrames();
      r.name = e.getEventName();
      r.kind = e.getPayloadKind();
      r.value = e.getIntegerData();
      r.object = e.getUserData();
      events.push_back(r);
    });
    LevelEndHooks::get() = LevelEndHooks{};
    LevelEndHooks::get().createWinLayer = [this](const WinValues& v) -> eng::Node* {
      wins.push_back(v);
      return nullptr;  // the HUD leaves its named stand-in
    };
  }

  void TearDown() override {
    eng::Director* d = eng::Director::getInstance();
    d->getEventDispatcher()->setCustomEventObserver(nullptr);
    balls.clear();
    d->reset();
    eng::setLogSink(_oldSink);
    LevelEndHooks::get() = LevelEndHooks{};
    MsgManager::purge();
    UserData::purge();
    TaskData::purge();
    UMengHelper::purge();
    Audio::purge();
    useNullHostBackend();
    eng::SettingsStore::getInstance().close();
    eng::FileUtils::getInstance().setSearchPaths({eng::FileUtils::findAssetsDir()});
  }

  // The HUD of a level in a running scene (with a physics world, for the balls).
  GameMenuLayer* make(int level, bool withLayout = false) {
    const std::string dir = std::string(QV_SOURCE_DIR) + "/tests/hud/fixtures/" + (withLayout ? "layout" : "none");
    eng::FileUtils::getInstance().setSearchPaths({dir});
    scene = eng::Scene::create();
    eng::PhysicsWorld* world = eng::PhysicsWorld::attachTo(scene);
    if (world) {
      world->setAutoStep(false);
      world->setGravity(eng::Vec2(0, 0));
    }
    hud = GameMenuLayer::createWithLv(level);
    if (!hud) return nullptr;
    scene->addChild(hud);
    eng::Director::getInstance()->runWithScene(scene);
    frames(1);
    return hud;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop();
  }
  void seconds(float s) { frames(static_cast<int>(std::lround(s * kFps))); }
  static uint64_t frameNow() { return eng::Director::getInstance()->getTotalFrames(); }

  static void post(const std::string& name) { MsgManager::getInstance()->sendMsg(name); }
  static void post(const std::string& name, int value) { MsgManager::getInstance()->sendMsg(name, value); }
  static void post(const std::string& name, eng::Ref* object) { MsgManager::getInstance()->sendMsg(name, object); }

  // A ball of the field, in the scene.
  Ball* ball(BallColor kind = BALL_GREEN, const eng::Vec2& at = eng::Vec2(240, 400)) {
    Ball* b = Ball::createWithType(kind);
    b->setPosition(at);
    scene->addChild(b);
    balls.emplace_back(b);
    return b;
  }
  // The ball rolls `points` after being hit (its distance plate counts them).
  static void roll(Ball* b, int points) {
    b->showDistance();
    b->setPosition(b->getPosition() + eng::Vec2(static_cast<float>(points), 0));
    b->updateDistanceNotice(b->getPosition());
  }

  // One shot as the field reports it: fired, the cue ball moves, `during` happens, all stop.
  void shot(const std::function<void()>& during = {}) {
    post(kEvtUdpateSurplusSteps);
    post(kEvtBallStartMoving);
    if (during) during();
    post(kEvtBallStopMoving);
  }
  // A target ball knocked out and counted, its points flown into the bar.
  void knockOut(int points = 100) {
    Ball* b = ball();
    roll(b, points);
    post(kEvtKillBall, b);
  }

  size_t count(const std::string& name, size_t from = 0) const {
    return static_cast<size_t>(std::count_if(events.begin() + static_cast<long>(from), events.end(),
                                             [&](const Recorded& r) { return r.name == name; }));
  }
  const Recorded* last(const std::string& name) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }
  std::vector<const Recorded*> all(const std::string& name, size_t from = 0) const {
    std::vector<const Recorded*> out;
    for (size_t i = from; i < events.size(); ++i)
      if (events[i].name == name) out.push_back(&events[i]);
    return out;
  }
  // Names of the events since `from`, keeping only those in `only`.
  std::vector<std::string> names(size_t from, const std::vector<std::string>& only) const {
    std::vector<std::string> out;
    for (size_t i = from; i < events.size(); ++i)
      if (std::find(only.begin(), only.end(), events[i].name) != only.end()) out.push_back(events[i].name);
    return out;
  }
  size_t sceneChildren(const std::string& name) const {
    size_t n = 0;
    for (eng::Node* c : scene->getChildren())
      if (c->getName() == name) ++n;
    return n;
  }
  static std::vector<std::string> analytics(const std::string& method) {
    std::vector<std::string> out;
    for (const auto& call : recordedHostCalls())
      if (call["method"] == method) out.push_back(call["args"][0].get<std::string>());
    return out;
  }
  static std::string text(const eng::ui::TextAtlas* label) { return label ? label->getString() : "<none>"; }

  eng::Scene* scene = nullptr;
  GameMenuLayer* hud = nullptr;
  std::vector<eng::RefPtr<Ball>> balls;
  std::vector<Recorded> events;
  std::vector<WinValues> wins;
  std::vector<std::string> logs;

 private:
  eng::LogSink _oldSink;
};

}  // namespace qv::hudtest
