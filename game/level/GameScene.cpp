#include "game/level/GameScene.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Director.h"
#include "engine/storage/SettingsStore.h"
#include "game/core/MsgManager.h"
#include "game/core/UserData.h"
#include "game/core/UserKeys.h"
#include "game/field/ContactLogic.h"
#include "game/field/GameMapLayer.h"
#include "game/level/DefeatLayer.h"
#include "game/level/GameClearing.h"
#include "game/level/GameMenuLayer.h"
#include "game/level/Revive.h"
#include "game/level/WinLayer.h"
#include "game/map/CloudyLayer.h"
#include "game/map/TaskLayer.h"
#include "game/platform/UMengHelper.h"
#include "game/ui/CGNewSkill.h"
#include "game/ui/GuideData.h"
#include "game/ui/GuideLayer.h"

namespace qv {

namespace {
constexpr const char* kUpdateStartKey = "game_scene.update_start";
constexpr const char* kCleaningKey = "game_scene.cleaning";
constexpr const char* kGoalPopupKey = "game_scene.goal_popup";
}  // namespace

GameScene* GameScene::createWithLv(int level) {
  auto* scene = new GameScene();
  if (!scene->initWithLv(level)) {
    delete scene;
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

namespace {
// Level scenes alive. A restart builds the new scene before the old one goes, so the guide
// bookkeeping is dropped only with the last of them.
int s_liveScenes = 0;
}  // namespace

GameScene::GameScene() { ++s_liveScenes; }

GameScene::~GameScene() {
  if (--s_liveScenes == 0) GuideData::purge();
}

bool GameScene::initWithLv(int level) {
  if (!eng::Scene::init()) return false;
  _world = eng::PhysicsWorld::attachTo(this);
  if (!_world) return false;
  if (!GuideData::getInstance()->init()) return false;

  _level = level;
  UserData* ud = UserData::getInstance();
  ud->setLastWinSoul(0);
  ud->setLastWinHp(0);
  ud->setLastWinCoins(0);
  ud->setLastWinLv(0);

  eng::Director* director = eng::Director::getInstance();
  _visibleSize = director->getVisibleSize();
  addChild(eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), _visibleSize.width, _visibleSize.height));
  _world->setGravity(eng::Vec2(0, 0));

  // Until updateStart the world steps itself once per frame by the frame interval.
  _world->setAutoStep(true);
  _manualStepping = false;
  scheduleOnce([this](float dt) { updateStart(dt); }, kStartDelay, kUpdateStartKey);

  _mapLayer = GameMapLayer::createWithLevel(level, _world);
  if (!_mapLayer) return false;
  addChild(_mapLayer);

  initMenu();
  regEvent();

  // The goal popup; its closing posts "target_action" and "guide_layer".
  addGoalPopup();
  // The clouds part over the new level; until they have gone they take every touch.
  if (CloudyLayer* clouds = CloudyLayer::createWithType(CloudyLayer::OPEN)) addChild(clouds);

  UMengHelper::getInstance()->starLv(level);
  return true;
}

void GameScene::addGoalPopup() {
  if (TaskLayer* task = TaskLayer::createWithLv(_level)) {
    addChild(task);
    return;
  }
  // A missing or damaged layout: the level goes on without the popup, as its closing would
  // have it, after the time it would have shown.
  eng::log("GameScene: level %d: no goal popup; the level starts without it", _level);
  scheduleOnce(
      [](float) {
        MsgManager::getInstance()->sendMsg(kEvtTargetAction);
        MsgManager::getInstance()->sendMsg(kEvtGuideLayer);
      },
      TaskLayer::kShowTime, kGoalPopupKey);
}

void GameScene::initMenu() {
  _contact = ContactLogic::createWithLv(_level);
  addChild(_contact);
  // The HUD opens the win and pause popups through its hooks.
  installLevelEndPopups();
  _menu = GameMenuLayer::createWithLv(_level);
  _menu->setCueBall(_mapLayer->getCueBall());
  addChild(_menu);
}

void GameScene::regCustemEvent(const std::string& name, std::function<void(eng::EventCustom*)> handler) {
  registerCustomEvent(this, name, std::move(handler));
}

void GameScene::regEvent() {
  regCustemEvent(kEvtDefeat, [this](eng::EventCustom* e) { addReviveLayer(e); });
  regCustemEvent(kEvtGameRevive, [this](eng::EventCustom* e) { eventRevive(e); });
  regCustemEvent(kEvtGuideLayer, [this](eng::EventCustom* e) { addGuideLayer(e); });
  regCustemEvent(kEvtGameWin, [this](eng::EventCustom* e) { eventGameWin(e); });
  if (_level == 3) {
    regCustemEvent(kEvtCgNewSkillClose, [this](eng::EventCustom* e) { eventCGNewSkillClose(e); });
  }
}

// --- physics clock ----------------------------------------------------------------------------

void GameScene::updateStart(float) {
  _world->setAutoStep(false);
  _manualStepping = true;
  scheduleUpdate();
}

void GameScene::update(float) {
  // Fixed sub-steps whatever the frame time: a slow device plays slower, never coarser.
  for (int i = 0; i < kSubSteps; ++i) _world->step(kSubStep);
}

// --- ends of the level ------------------------------------------------------------------------

eng::Node* GameScene::addPopupOrPlaceholder(eng::Node* popup, const std::string& name) {
  if (!popup) return addPopupPlaceholder(name);
  addChild(popup);
  return popup;
}

eng::Node* GameScene::addPopupPlaceholder(const std::string& name) {
  eng::log("GameScene: level %d: %s would open here", _level, name.c_str());
  eng::Node* node = eng::Node::create();
  node->setName(name);
  addChild(node);
  return node;
}

void GameScene::addReviveLayer(eng::EventCustom* event) {
  if (_endPopupShown) return;
  _endPopupShown = true;
  if (msgInt(event) == 0) {
    addPopupOrPlaceholder(Revive::createWithLv(_level), "Revive");
  } else {
    addPopupOrPlaceholder(DefeatLayer::createWithLv(_level), "DefeatLayer");
  }
}

void GameScene::eventRevive(eng::EventCustom*) {
  _endPopupShown = false;
  _mapLayer->gameRevive();
  _menu->gameRevive();
}

void GameScene::addGuideLayer(eng::EventCustom*) {
  if (GuideData::getInstance()->isGuideLv(_level) && !UserData::getInstance()->getGuideLvState(_level)) {
    GuideLayer* guide = GuideLayer::createWithLv(_level);
    if (!guide) {
      // A missing or damaged layout: the level is played without its tutorial.
      eng::log("GameScene: level %d: no tutorial overlay; the level goes on without it", _level);
      return;
    }
    addChild(guide);
  }
}

void GameScene::eventGameWin(eng::EventCustom* event) {
  // With no shots left there is nothing to settle: the HUD opens the win popup itself.
  if (_endPopupShown || msgInt(event) == 0) return;
  unscheduleUpdate();
  _manualStepping = false;
  _world->setAutoStep(true);
  // Field bodies ignore gravity; it is for the settlement balls that fall into the cans.
  _world->setGravity(eng::Vec2(0, -1000));
  _contact->removeContactEvent();
  if (_level == 3 && !eng::SettingsStore::getInstance().getBoolForKey(keys::kFirstCgNewSkill, false)) {
    addPopupOrPlaceholder(CGNewSkill::create(), "CGNewSkill");
    return;
  }
  showCleaningLayer();
}

void GameScene::eventCGNewSkillClose(eng::EventCustom*) {
  showCleaningLayer();
  _menu->settleSurpleSteps();
  eng::SettingsStore::getInstance().setBoolForKey(keys::kFirstCgNewSkill, true);
}

void GameScene::showCleaningLayer() {
  scheduleOnce([this](float) { addPopupOrPlaceholder(GameClearing::create(), "GameClearing"); }, 0.4f, kCleaningKey);
}

}  // namespace qv
