/*
 * Puts the world map together and offers the static steps by which the map opens rewards or starts
 * a level. initWithTag settles the new-day question before it builds the layers, because the map
 * layer has to know whether the daily popup will cover it. The map is the one layer the scene
 * cannot do without; the others are left out when they cannot be built.
 */
#include "game/map/LevelScene.h"

#include <ctime>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"
#include "game/core/Audio.h"
#include "game/core/GTimer.h"
#include "game/core/MsgManager.h"
#include "game/core/MsgNames.h"
#include "game/core/UserData.h"
#include "game/core/UserKeys.h"
#include "game/level/GameScene.h"
#include "game/map/BGLayer.h"
#include "game/map/CloudyLayer.h"
#include "game/map/EnterLayer.h"
#include "game/map/Daily.h"
#include "game/map/LevelOverstory.h"
#include "game/map/MapLayer.h"
#include "game/map/MenuLayer.h"
#include "game/map/MissionRewards.h"
#include "game/platform/UMengHelper.h"

namespace qv {

LevelScene* LevelScene::createWithTag(int tag) {
  auto* scene = new LevelScene();
  if (!scene->initWithTag(tag)) {
    delete scene;
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

LevelScene::~LevelScene() {
  // Left to the destructor so that eventEnterBackGround still finds the flag set during the whole
  // first visit.
  UserData* ud = UserData::getInstance();
  if (ud->getFirstEnterLevelMap()) ud->setFirstEnterLevelMap();
}

int64_t LevelScene::localMidnight(int64_t now) {
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  // Lets mktime work out whether summer time holds at midnight. The flag taken over from `now`
  // could put the result an hour off on the day the clocks change.
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local));
}

eng::Node* LevelScene::createDailyPopup() { return Daily::create(); }

bool LevelScene::openMissionRewards(int level) {
  // A page pays once: turning it again (its last level replayed) flies on at once.
  if (MissionRewards::isPaid(level)) return false;
  MissionRewards* popup = MissionRewards::createWithLv(level);
  eng::Scene* running = eng::Director::getInstance()->getRunningScene();
  if (!popup || !running) return false;
  addOnTop(running, popup);
  return true;
}

bool LevelScene::startLevelNow(int level) {
  // The reference taken here passes into the lambda below, which keeps the built level alive until
  // the clouds have closed and ask for it.
  eng::RefPtr<GameScene> next(EnterLayer::spendLifeOn(level));
  if (!next) return false;
  CloudyLayer::closeToScene([next]() -> eng::Scene* { return next.get(); });
  return true;
}

bool LevelScene::initWithTag(int tag) {
  if (!eng::Scene::init()) return false;
  _tag = tag;
  UserData* ud = UserData::getInstance();

  ud->repairCurrencies();
  // The first map of a new calendar day, from level 5 on, starts the day's claims again and
  // shows the daily login track. A last login later than today's midnight (the clock was set
  // back) is not a new day.
  const int64_t midnight = localMidnight(eng::Clock::now());
  bool dailyDue = false;
  // A login at 23:50 yesterday lies before today's midnight, so a map opened at 00:05 starts a new
  // day; a login at 00:01 today does not.
  if (ud->getLastLoginDay() < midnight && ud->getCurLv() > 4) {
    ud->resetDailiLingqu();
    dailyDue = true;
  }
  Audio::getInstance()->playBgMusic();

  // Held by reference because it is added further down, after a possible early return. _dailyShown
  // follows the popup that was really built, so the map does not wait for the closing of one that
  // failed.
  eng::RefPtr<eng::Node> daily(dailyDue ? createDailyPopup() : nullptr);
  _dailyShown = daily != nullptr;

  if (BGLayer* bg = BGLayer::create()) addChild(bg, kBgZ);
  _mapLayer = MapLayer::createWithTag(tag, _dailyShown);
  if (!_mapLayer) return false;
  addChild(_mapLayer, kMapZ);
  _menuLayer = MenuLayer::create();
  if (_menuLayer) addChild(_menuLayer, kMenuZ);
  if (CloudyLayer* clouds = CloudyLayer::createWithType(CloudyLayer::OPEN)) addChild(clouds, kCloudZ);
  if (LevelOverstory* bubbles = LevelOverstory::create()) addChild(bubbles, kBubbleZ);
  if (daily) addChild(daily.get(), kPopupZ);

  if (tag == 0) {
    // On a plain return the map alone grows from half size in 0.8 s; the menu and the sky stay
    // still.
    _mapLayer->setScale(0.5f);
    _mapLayer->runAction(eng::Sequence::create(eng::DelayTime::create(0), eng::ScaleTo::create(0.8f, 1.0f)));
  }

  registerCustomEvent(this, kEvtAppEnterBackground, [this](eng::EventCustom* e) { eventEnterBackGround(e); });

  eng::SettingsStore& store = eng::SettingsStore::getInstance();
  if (!store.getBoolForKey(keys::kFirstLvMap, false)) {
    // Stored before the report, so that the event is sent once per store and not at each map.
    store.setBoolForKey(keys::kFirstLvMap, true);
    UMengHelper::getInstance()->costomEvent(um::kFirstLvMap);
  }
  addLights();
  return true;
}

void LevelScene::addLights() {
  const eng::Size v = eng::Director::getInstance()->getVisibleSize();
  if (eng::Sprite* light = eng::Sprite::create("images/light_0.png")) {
    light->setPosition(eng::Vec2(v.width / 2, v.height / 2));
    light->setOpacity(0);
    // Waits 1 s, fades in for 0.5 s, stays 1 s and fades out for 0.5 s, then removes itself after
    // 3 s.
    light->runAction(eng::Sequence::create(eng::DelayTime::create(1), eng::FadeIn::create(0.5f), eng::DelayTime::create(1),
                                           eng::FadeOut::create(0.5f), eng::RemoveSelf::create()));
    addChild(light, kBubbleZ);
  }
  if (eng::Sprite* rays = eng::Sprite::create("images/light_1.png")) {
    // The top right corner of the picture is pinned to that of the screen, so the rays swing
    // around it: from -50 by 45 twice, to 40 degrees in 2 s.
    rays->setAnchorPoint(eng::Vec2(1, 1));
    rays->setPosition(eng::Vec2(v.width, v.height));
    rays->setRotation(-50);
    rays->setOpacity(0);
    rays->runAction(eng::Sequence::create(eng::Spawn::create(eng::RotateBy::create(1, 45), eng::FadeIn::create(1)),
                                          eng::Spawn::create(eng::RotateBy::create(1, 45), eng::FadeOut::create(1)),
                                          eng::RemoveSelf::create()));
    addChild(rays, kBubbleZ);
  }
}

void LevelScene::eventEnterBackGround(eng::EventCustom*) {
  if (UserData::getInstance()->getFirstEnterLevelMap()) UMengHelper::getInstance()->costomEvent(um::kLeaveAtLvMap);
}

}  // namespace qv
