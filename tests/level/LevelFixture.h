#pragma once
// A level scene run frame by frame on one of the fixture maps, with every custom event recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/storage/SettingsStore.h"
#include "engine/tmx/TMXTiledMap.h"
#include "engine/ui/Button.h"
#include "game/core/Audio.h"
#include "game/core/MsgManager.h"
#include "game/core/TaskData.h"
#include "game/core/UserData.h"
#include "game/field/Ball.h"
#include "game/field/ContactLogic.h"
#include "game/field/GameMapLayer.h"
#include "game/field/Obstacle.h"
#include "game/level/GameScene.h"
#include "game/map/CloudyLayer.h"
#include "game/level/GameMenuLayer.h"
#include "game/platform/HostBridge.h"
#include "game/platform/UMengHelper.h"
#include "game/ui/GuideData.h"

namespace qv::test {

struct Recorded {
  uint64_t frame = 0;
  std::string name;
  eng::EventCustom::PayloadKind kind = eng::EventCustom::PayloadKind::NONE;
  intptr_t value = 0;          // the integer payload
  const void* object = nullptr;  // the object payload
  bool operator==(const Recorded& o) const {
    return frame == o.frame && name == o.name && kind == o.kind && value == o.value;
  }
};

// Screen point of the cue ball in every fixture (map (240, 150), the map sits 40 above the bottom).
inline const eng::Vec2 kCueOnScreen{240, 190};

class LevelTest : public ::testing::Test {
 public:
  void SetUp() override {
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setAnimationInterval(1.0f / 60.0f);
    eng::SettingsStore::getInstance().close();  // a fresh in-memory store
    useNullHostBackend();
    eng::Random::global().seed(7);
    eng::ParticleSystem::setRandomSeed(7);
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
  }

  void TearDown() override {
    eng::Director* d = eng::Director::getInstance();
    d->getEventDispatcher()->setCustomEventObserver(nullptr);
    d->reset();
    eng::setLogSink(_oldSink);
    GuideData::purge();
    MsgManager::purge();
    UserData::purge();
    TaskData::purge();
    UMengHelper::purge();
    Audio::purge();
    eng::SettingsStore::getInstance().close();
    eng::FileUtils::getInstance().setSearchPaths({eng::FileUtils::findAssetsDir()});
  }

  // Points the loader at one fixture folder first, so that its level maps are the ones played;
  // the layouts, pictures and everything else it lacks come from the game's assets behind it.
  static void useFixture(const std::string& folder) {
    eng::FileUtils::getInstance().setSearchPaths(
        {std::string(QV_FIXTURES) + "/level/" + folder, eng::FileUtils::findAssetsDir()});
  }

  // Builds and runs the level scene; with `toFirstTurn` runs until the field takes touches.
  GameScene* start(const std::string& folder, int level, bool toFirstTurn = true) {
    useFixture(folder);
    scene = GameScene::createWithLv(level);
    if (!scene) return nullptr;
    eng::Director::getInstance()->runWithScene(scene);
    field = scene->getMapLayer();
    hud = scene->getMenuLayer();
    cue = field->getCueBall();
    if (toFirstTurn) {
      EXPECT_TRUE(runUntil([this] { return field->getTouchEnable() && !cloudsShowing(); }, 600)) << "no first turn";
    }
    return scene;
  }
  // The opening clouds take every touch until they have gone.
  bool cloudsShowing() const { return CloudyLayer::isOn(scene); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop();
  }

  // Runs frames until the condition holds (true) or the frames run out (false).
  bool runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      eng::Director::getInstance()->mainLoop();
    }
    return done();
  }
  bool runUntilEvent(const std::string& name, int maxFrames = 1200) {
    size_t from = events.size();
    return runUntil([&] { return count(name, from) > 0; }, maxFrames);
  }
  // Runs until every ball has stopped and the turn is back (or the level is over).
  bool runUntilTurn(int maxFrames = 1800) {
    return runUntil([this] { return field->getTouchEnable() || field->getPowerDown(); }, maxFrames);
  }

  static eng::EventDispatcher* dispatcher() { return eng::Director::getInstance()->getEventDispatcher(); }
  static void touchDown(const eng::Vec2& p) { dispatcher()->dispatchTouch(eng::EventTouch::EventCode::BEGAN, p); }
  static void touchMove(const eng::Vec2& p) { dispatcher()->dispatchTouch(eng::EventTouch::EventCode::MOVED, p); }
  static void touchUp(const eng::Vec2& p) { dispatcher()->dispatchTouch(eng::EventTouch::EventCode::ENDED, p); }
  // A drag in `steps` moves, one frame apart, released at `to`.
  void drag(const eng::Vec2& from, const eng::Vec2& to, int steps = 5) {
    touchDown(from);
    for (int i = 1; i <= steps; ++i) {
      touchMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
      frames(1);
    }
    touchUp(to);
  }
  void tap(const eng::Vec2& p) {
    touchDown(p);
    touchUp(p);
  }
  // A full-power shot of the cue ball in a direction (degrees, counter-clockwise).
  void shoot(float degrees, float pull = 100) {
    eng::Vec2 dir(std::cos(eng::degToRad(degrees)), std::sin(eng::degToRad(degrees)));
    eng::Vec2 from(240, 400);
    drag(from, from - dir * pull);
  }

  static void post(const std::string& name) { MsgManager::getInstance()->sendMsg(name); }
  static void post(const std::string& name, int value) { MsgManager::getInstance()->sendMsg(name, value); }

  size_t count(const std::string& name, size_t from = 0) const {
    return static_cast<size_t>(std::count_if(events.begin() + static_cast<long>(from), events.end(),
                                             [&](const Recorded& r) { return r.name == name; }));
  }
  // Names of the events recorded since `from`, keeping only those in `only`.
  std::vector<std::string> names(size_t from, const std::vector<std::string>& only) const {
    std::vector<std::string> out;
    for (size_t i = from; i < events.size(); ++i) {
      if (std::find(only.begin(), only.end(), events[i].name) != only.end()) out.push_back(events[i].name);
    }
    return out;
  }
  const Recorded* last(const std::string& name) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }
  size_t logsMentioning(const std::string& text) const {
    return static_cast<size_t>(
        std::count_if(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }

  Ball* target(size_t i) const { return field->getBalls().at(i).get(); }
  template <class T>
  T* obstacleOf(ObsType type) const {
    for (auto& o : field->getObstacles())
      if (o->getObsType() == type) return static_cast<T*>(o.get());
    return nullptr;
  }
  eng::Node* sceneChild(const std::string& name) const { return scene->getChildByName(name); }
  eng::Vec2 onScreen(const eng::Node* node) const {
    return node->getParent()->convertToWorldSpace(node->getPosition());
  }

  GameScene* scene = nullptr;
  GameMapLayer* field = nullptr;
  GameMenuLayer* hud = nullptr;
  Ball* cue = nullptr;
  std::vector<Recorded> events;
  std::vector<std::string> logs;

 private:
  eng::LogSink _oldSink;
};

}  // namespace qv::test
