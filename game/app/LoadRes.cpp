/*
 * Shows the loading screen and brings in the game's shared pictures, animations and particles.
 * init builds the picture and starts update after a short delay; update requests one sheet per
 * frame, and onSheetLoaded counts arrivals and moves the bar. The last arrival leads to allLoaded,
 * which loads the shared resources, closes the clouds and hands over to goToNextScene. Scripted
 * starts call preloadAllNow instead, which uses the same list and shared resources but shows no
 * screen and changes no scene.
 */
#include "game/app/LoadRes.h"

#include "engine/actions/Actions.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/platform/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/SettingsStore.h"
#include "game/app/StoryScene.h"
#include "game/core/Audio.h"
#include "game/core/GTimer.h"
#include "game/core/ParticleHelper.h"
#include "game/core/UserData.h"
#include "game/core/UserKeys.h"
#include "game/map/CloudyLayer.h"
#include "game/map/LevelScene.h"
#include "game/platform/AdHelper.h"
#include "game/platform/UMengHelper.h"

namespace qv {

// The position in this list ties a request to its result: update passes the index and
// onSheetLoaded looks the name up again. The list must therefore stay unchanged while loading
// runs. Its length also sets the scale of the progress bar.
const std::vector<std::string>& LoadRes::loadList() {
  static const std::vector<std::string> list = {
      "res/UI_zhuangshi.", "res/UI_zi.",    "maps/MapRes.", "res/UI_bg5.",
      "res/UI_bg1.",       "res/UI_zhuangshi2.", "images/ball.", "res/UI_bg3.",
      "res/UI_bg2.",       "Levels/levels.", "maps/mapres2.", "animation/tianmishiguang/tianmishiguang0.",
      "res/UI_bg.",        "res/UI_bg4.",   "res/UI_anniu.", "animation/tanqiu0.",
      "animation/houzi_fuhuo0.", "res/CG.", "res/UI_bg6.",  "res/UI_bg7.",
      "res/UI_bg8.",       "res/UI_bg9.",
  };
  return list;
}

eng::Scene* LoadRes::createScene() {
  eng::Scene* scene = eng::Scene::create();
  // If the layer can't be created the caller still gets a scene, but an empty one in which nothing
  // loads.
  if (LoadRes* layer = create()) scene->addChild(layer);
  return scene;
}

LoadRes* LoadRes::create() { return eng::createAutoreleased<LoadRes>(); }

bool LoadRes::init() {
  if (!eng::Layer::init()) return false;
  Audio::getInstance()->playBgMusic();

  eng::Size vs = eng::Director::getInstance()->getVisibleSize();
  eng::Vec2 centre(vs.width / 2, vs.height / 2);
  if (auto* bg = eng::Sprite::create("images/cover_page_bg.png")) {
    bg->setPosition(centre);
    addChild(bg);
  }
  if (auto* logo = eng::Sprite::create("images/logo.png")) {
    logo->setPosition(centre);
    addChild(logo);
    auto* up = eng::EaseOut::create(eng::MoveBy::create(2, eng::Vec2(0, 40)), 2);
    auto* down = eng::EaseIn::create(eng::MoveBy::create(2, eng::Vec2(0, -40)), 2);
    // The two moves cancel out, 40 up and 40 down in 2 s each, so the logo returns to its start
    // after each round and doesn't drift.
    logo->runAction(eng::RepeatForever::create(eng::Sequence::create(up, down)));
  }
  if (auto* light = eng::Sprite::create("images/light_0.png")) {
    light->setPosition(centre);
    addChild(light);
    light->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::FadeOut::create(0.5f), eng::FadeIn::create(0.5f))));
  }
  if (auto* light = eng::Sprite::create("images/light_1.png")) {
    light->setPosition(centre);
    addChild(light);
  }
  if (auto* logo1 = eng::Sprite::create("images/logo1.png")) {
    logo1->setPosition(vs.width / 2, vs.height - 180);
    addChild(logo1);
  }

  if (auto* barBg = eng::Sprite::create("images/load_jidubg.png")) {
    barBg->setPosition(vs.width / 2, 50);
    addChild(barBg);
  }
  if (auto* barSprite = eng::Sprite::create("images/load_jindutiao.png")) {
    _bar = eng::ProgressTimer::create(barSprite);
    if (_bar) {
      _bar->setType(eng::ProgressTimer::Type::BAR);
      // The midpoint at the left edge and a change rate along x alone make the bar grow from left
      // to right at full height.
      _bar->setMidpoint(eng::Vec2(0, 0.5f));
      _bar->setBarChangeRate(eng::Vec2(1, 0));
      _bar->setPercentage(0);
      _bar->setPosition(vs.width / 2, 50);
      addChild(_bar);
      _barWidth = _bar->getContentSize().width;
      if ((_flag = eng::Sprite::create("images/loading_flag.png"))) {
        // The flag is a child of the bar, so its x runs from 0 to _barWidth in the bar's own
        // coordinates.
        _flag->setPosition(0, _bar->getContentSize().height / 2);
        _bar->addChild(_flag);
        _flag->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.5f, 360)));
      }
    }
  }

  // The 0.2 s wait leaves time for the cover to appear before the first request goes out.
  scheduleOnce([this](float) { scheduleUpdate(); }, 0.2f, "start_loading");
  AdHelper::getInstance()->showAdMob();
  return true;
}

void LoadRes::update(float) {
  const auto& list = loadList();
  // Stops once all sheets are requested, though some may still be on their way; completion is
  // counted separately in onSheetLoaded.
  if (static_cast<size_t>(_requested) >= list.size()) {
    unscheduleUpdate();
    return;
  }
  size_t index = static_cast<size_t>(_requested++);
  // The callback may run in a later frame, so it holds a reference that keeps this layer alive
  // until then. The index is captured by value because _requested has moved on by that time.
  eng::RefPtr<LoadRes> self(this);
  eng::TextureCache::getInstance().addImageAsync(list[index] + "png", [self, index](eng::Texture2D* texture) {
    self->onSheetLoaded(texture, index);
  });
}

// A sheet counts as completed even when its texture is null: the frames are then asked for by
// plist name alone. Without that count one failed picture would hold the loading screen forever.
void LoadRes::onSheetLoaded(eng::Texture2D* texture, size_t index) {
  const std::string& base = loadList()[index];
  if (texture) {
    eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(base + "plist", texture);
  } else {
    eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(base + "plist");
  }
  ++_completed;
  int total = static_cast<int>(loadList().size());
  // Multiplying before dividing keeps the integer percentage useful: 7 of 22 sheets give 700 / 22
  // = 31, while 7 / 22 would be 0. With a bar 400 wide the flag then stands at x = 124.
  int progress = _completed * 100 / total;
  if (_bar) _bar->setPercentage(static_cast<float>(progress));
  if (_flag) _flag->setPositionX(static_cast<float>(progress) * _barWidth / 100.0f);
  // The count grows by one per sheet, so it equals the total once and allLoaded runs a single
  // time.
  if (_completed == total) allLoaded();
}

void LoadRes::loadSharedResources(bool armaturesOnDemand) {
  // Reloads charges and lives from the store and starts the one-second tick. GTimer::init removes
  // an earlier tick first, so calling this again doesn't make the clock run double.
  GTimer::getInstance()->init();
  auto* armatures = eng::ArmatureDataManager::getInstance();
  for (const char* file : {"animation/houzi_fuhuo.ExportJson", "animation/tanqiu.ExportJson",
                           "animation/tianmishiguang/tianmishiguang.ExportJson", "animation/xuanguantishi.ExportJson"})
    armaturesOnDemand ? armatures->addArmatureFileInfoOnDemand(file) : armatures->addArmatureFileInfo(file);
  auto& frames = eng::SpriteFrameCache::getInstance();
  for (const char* file : {"maps/task_streak.png", "maps/can_star.png", "maps/tuowei.png", "Levels/leaf.png"})
    frames.addSpriteFrameFromFile(file);
  eng::TextureCache::getInstance().addImage("maps/Game6_map_dimian.png");
  eng::TextureCache::getInstance().addImage("maps/Game6_map_gaomian.png");
  ParticleHelper* particles = ParticleHelper::getIngstance();
  for (const char* name : {"maps/blowe_wind", "maps/drop_streak", "maps/blue_ptc"}) {
    const std::string base = name;
    armaturesOnDemand ? particles->addPtcOnDemand(base + ".plist", base + ".png")
                      : particles->addPtc(base + ".plist", base + ".png");
  }
}

void LoadRes::preloadAllNow(bool sheetsOnDemand) {
  auto& frames = eng::SpriteFrameCache::getInstance();
  for (const std::string& base : loadList()) {
    // Sheets that are already registered are skipped, so a repeated call loads just what is
    // absent.
    if (frames.isSpriteFramesWithFileLoaded(base + "plist")) continue;
    if (sheetsOnDemand) {
      frames.addSpriteFramesWithFileOnDemand(base + "plist", base + "png");
      continue;
    }
    eng::Texture2D* texture = eng::TextureCache::getInstance().addImage(base + "png");
    if (texture) {
      frames.addSpriteFramesWithFile(base + "plist", texture);
    } else {
      frames.addSpriteFramesWithFile(base + "plist");
    }
  }
  // The same flag makes the skeletal animations and particle templates wait for their first use;
  // the single pictures are loaded at once either way.
  loadSharedResources(sheetsOnDemand);
}

void LoadRes::allLoaded() {
  loadSharedResources();
  // A new session has no win of its own to show on the map yet. (Scripted starts keep what
  // their store presets say.)
  UserData* ud = UserData::getInstance();
  ud->setLastWinSoul(0);
  ud->setLastWinHp(0);
  ud->setLastWinCoins(0);
  ud->setLastWinLv(0);
  if (CloudyLayer* clouds = CloudyLayer::createWithType(CloudyLayer::CLOSE)) {
    // The scene changes when the clouds report back. If they can't be created, the branch below
    // changes it directly so that the game doesn't stay on the loading screen.
    clouds->setCallback([] { goToNextScene(); });
    addChild(clouds, 100);
  } else {
    goToNextScene();
  }
}

void LoadRes::goToNextScene() {
  eng::SettingsStore& store = eng::SettingsStore::getInstance();
  eng::Director* director = eng::Director::getInstance();
  if (store.getBoolForKey(keys::kFirstLoading, false)) {
    director->replaceScene(LevelScene::createWithTag(-1));
    return;
  }
  // The flag is set before the story starts, not when it ends, so a player who leaves during the
  // story goes to the map at the next loading.
  store.setBoolForKey(keys::kFirstLoading, true);
  UMengHelper::getInstance()->costomEvent(um::kFirstLoading);
  director->replaceScene(StoryScene::create());
}

}  // namespace qv
