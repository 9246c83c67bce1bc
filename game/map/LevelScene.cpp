#include "game/map/LevelScene.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "game/core/Audio.h"
#include "game/core/GTimer.h"
#include "game/core/GameInfo.h"
#include "game/core/MsgManager.h"
#include "game/core/UserData.h"
#include "game/core/UserKeys.h"
#include "game/core/VisibleRect.h"
#include "game/level/GameScene.h"
#include "game/map/CloudyLayer.h"
#include "game/map/NotEnoughNotice.h"
#include "game/map/Shop.h"

namespace qv {

namespace {
// The sheets this screen draws from (the loading screen has them in already on a normal start).
constexpr const char* kSheets[] = {"res/UI_bg.plist", "res/UI_anniu.plist", "res/UI_zhuangshi.plist",
                                   "res/UI_zhuangshi2.plist", "res/UI_zi.plist"};
constexpr const char* kDigits = "res/UI_WorldMap_jinbishuzi.png";
constexpr const char* kTitleFont = "fonts/Comfortaa-Bold.ttf";
constexpr float kCellWidth = 90;
constexpr float kCellHeight = 100;
constexpr int kTopZ = 10000;

eng::LabelAtlas* digits(int value) {
  eng::LabelAtlas* label = eng::LabelAtlas::create(std::to_string(value), kDigits, 14, 17, '0');
  if (label) label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
  return label;
}
}  // namespace

LevelScene* LevelScene::createWithTag(int tag) {
  auto* scene = new LevelScene();
  if (!scene->initWithTag(tag)) {
    delete scene;
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

bool LevelScene::initWithTag(int tag) {
  if (!eng::Scene::init()) return false;
  _tag = tag;
  eng::SpriteFrameCache& frames = eng::SpriteFrameCache::getInstance();
  for (const char* sheet : kSheets) {
    if (!frames.isSpriteFramesWithFileLoaded(sheet)) frames.addSpriteFramesWithFile(sheet);
  }
  Audio::getInstance()->playBgMusic();

  const eng::Rect visible = VisibleRect::getVisibleRect();
  auto* sky = eng::LayerColor::create(eng::Color4B(118, 196, 232, 255), visible.size.width, visible.size.height);
  sky->setPosition(visible.origin);
  addChild(sky);
  auto* sea = eng::LayerColor::create(eng::Color4B(64, 150, 205, 255), visible.size.width, visible.size.height / 3);
  sea->setPosition(visible.origin);
  addChild(sea);

  addTopBar();
  addLevelGrid();
  addChild(CloudyLayer::createWithType(CloudyLayer::OPEN), kTopZ);
  registerCustomEvent(kEvtRefreshLayer, [this](eng::EventCustom* e) { eventRefresh(e); });
  return true;
}

void LevelScene::registerCustomEvent(const std::string& name, std::function<void(eng::EventCustom*)> callback) {
  qv::registerCustomEvent(this, name, std::move(callback));
}

void LevelScene::addTopBar() {
  const eng::Vec2 top = VisibleRect::top();
  if (eng::Sprite* banner = eng::Sprite::createWithSpriteFrameName("UI_bg_biaoti.png")) {
    banner->setPosition(top + eng::Vec2(0, -58));
    addChild(banner);
  }
  if (eng::Label* title = eng::Label::createWithTTF(gameName(), kTitleFont, 34)) {
    title->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    title->setPosition(top + eng::Vec2(0, -56));
    addChild(title);
  }

  UserData* ud = UserData::getInstance();
  struct Counter {
    const char* icon;
    int value;
    eng::LabelAtlas** label;
  };
  const Counter counters[] = {{"UI_WIN_xin.png", ud->getHp(), &_hpLabel},
                              {"UI_WorldMap_jinbi.png", ud->getCoinNum(), &_coinLabel},
                              {"UI_UP_jingyuan.png", ud->getSoulNum(), &_soulLabel}};
  const float y = top.y - 138;
  for (size_t i = 0; i < 3; ++i) {
    const float x = top.x + (static_cast<float>(i) - 1.0f) * 155.0f;
    if (eng::Sprite* bg = eng::Sprite::createWithSpriteFrameName("UI_WorldMap_countbg.png")) {
      bg->setPosition(x, y);
      addChild(bg);
    }
    if (eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(counters[i].icon)) {
      icon->setPosition(x - 58, y);
      icon->setScale(0.8f);
      addChild(icon);
    }
    if (eng::LabelAtlas* label = digits(counters[i].value)) {
      label->setPosition(x + 12, y);
      label->setScale(1.3f);
      addChild(label);
      *counters[i].label = label;
    }
  }

  _shopButton = eng::ui::Button::create("UI_anniu_shangdian.png", "", "", eng::ui::TextureResType::PLIST);
  _shopButton->setPosition(VisibleRect::rightBottom() + eng::Vec2(-48, 48));
  _shopButton->setPressedActionEnabled(true);
  _shopButton->addTouchEventListener([this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuShop(s, t); });
  addChild(_shopButton);
  if (eng::Sprite* word = eng::Sprite::createWithSpriteFrameName("UI_zi_shangdian.png")) {
    word->setPosition(_shopButton->getPosition() + eng::Vec2(-70, 0));
    word->setScale(0.8f);
    addChild(word);
  }
}

eng::ui::Button* LevelScene::makeLevelButton(int level, int currentLevel) {
  auto* button = eng::ui::Button::create("UI_bg_gezi.png", "", "", eng::ui::TextureResType::PLIST);
  button->setTag(level);
  button->setName("Button_LV_" + std::to_string(level));
  button->setPressedActionEnabled(true);
  button->setScale(0.8f);
  button->addTouchEventListener([this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuLv(s, t); });
  const eng::Size size = button->getContentSize();
  if (eng::LabelAtlas* number = digits(level)) {
    number->setPosition(size.width / 2, size.height / 2 + 10);
    number->setScale(1.8f);
    button->addChild(number);
  }
  if (level < currentLevel) {
    const int stars = UserData::getInstance()->getLvStars(level);
    for (int k = 0; k < 3; ++k) {
      const char* frame = k < stars ? "UI_Play_xing_liang.png" : "UI_Play_xing_an.png";
      if (eng::Sprite* star = eng::Sprite::createWithSpriteFrameName(frame)) {
        star->setScale(0.6f);
        star->setPosition(size.width / 2 + static_cast<float>(k - 1) * 28.0f, 22);
        button->addChild(star);
      }
    }
  } else {
    // The level to play next gently pulses.
    button->setColor(eng::Color3B(255, 236, 170));
    button->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::EaseInOut::create(eng::ScaleTo::create(0.5f, 0.86f), 2.0f),
        eng::EaseInOut::create(eng::ScaleTo::create(0.5f, 0.8f), 2.0f))));
  }
  return button;
}

void LevelScene::addLevelGrid() {
  const int currentLevel = std::max(1, UserData::getInstance()->getCurLv());
  const int shown = std::min(currentLevel, kLevelCount);
  const eng::Rect visible = VisibleRect::getVisibleRect();
  const float bottom = visible.origin.y + 100;
  const float height = std::max(kCellHeight, visible.getMaxY() - 172 - bottom);

  _grid = eng::ui::ScrollView::create();
  _grid->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
  _grid->setContentSize(eng::Size(visible.size.width, height));
  _grid->setPosition(eng::Vec2(visible.origin.x, bottom));
  const int rows = (shown + kColumns - 1) / kColumns;
  const float innerHeight = std::max(height, static_cast<float>(rows) * kCellHeight + 10);
  _grid->setInnerContainerSize(eng::Size(visible.size.width, innerHeight));
  addChild(_grid);

  const float left = (visible.size.width - kColumns * kCellWidth) / 2 + kCellWidth / 2;
  _levelButtons.clear();
  for (int level = 1; level <= shown; ++level) {
    const int row = (level - 1) / kColumns, column = (level - 1) % kColumns;
    eng::ui::Button* button = makeLevelButton(level, currentLevel);
    button->setPosition(left + static_cast<float>(column) * kCellWidth,
                        innerHeight - 5 - kCellHeight / 2 - static_cast<float>(row) * kCellHeight);
    _grid->addChild(button);
    _levelButtons.push_back(button);
  }

  // Show the row of the level on offer: the one after a win, else the current one.
  const int focus = std::clamp(_tag > 0 ? _tag + 1 : currentLevel, 1, shown);
  if (rows > 1) _grid->jumpToPercentVertical(100.0f * static_cast<float>((focus - 1) / kColumns) / static_cast<float>(rows - 1));
}

eng::ui::Button* LevelScene::getLevelButton(int level) const {
  if (level < 1 || level > static_cast<int>(_levelButtons.size())) return nullptr;
  return _levelButtons[static_cast<size_t>(level - 1)];
}

void LevelScene::menuLv(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED || _starting) return;
  auto* button = dynamic_cast<eng::ui::Button*>(sender);
  if (!button) return;
  if (UserData::getInstance()->getHp() <= 0) {
    noLives();
    return;
  }
  if (startLevel(button->getTag())) button->setEnabled(false);
}

void LevelScene::menuShop(eng::Ref*, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED || _starting) return;
  if (Shop* shop = Shop::createWithPage(Shop::kCoinPage)) addChild(shop, kTopZ - 1);
}

bool LevelScene::startLevel(int level) {
  if (_starting) return false;
  UserData* ud = UserData::getInstance();
  if (ud->getHp() <= 0) return false;
  // Built first, so that a level that cannot be played costs nothing.
  eng::RefPtr<GameScene> next(GameScene::createWithLv(level));
  if (!next) {
    eng::log("LevelScene: level %d cannot be started", level);
    return false;
  }
  _starting = true;
  ud->hpUpdate(-1);
  GTimer::getInstance()->updateHp();
  MsgManager::getInstance()->sendMsg(kEvtRefreshLayer);
  CloudyLayer::closeToScene([next]() -> eng::Scene* { return next.get(); });
  return true;
}

void LevelScene::noLives() {
  eng::SettingsStore& store = eng::SettingsStore::getInstance();
  if (store.getBoolForKey(keys::kFirstHp, false)) {
    if (NotEnoughNotice* notice = NotEnoughNotice::createWithType(NotEnoughNotice::HP)) addChild(notice, kTopZ - 1);
    return;
  }
  store.setBoolForKey(keys::kFirstHp, true);
  if (Shop* shop = Shop::createWithPage(Shop::kHpPage)) {
    addChild(shop, kTopZ - 1);
  } else if (NotEnoughNotice* notice = NotEnoughNotice::createWithType(NotEnoughNotice::HP)) {
    addChild(notice, kTopZ - 1);
  }
}

void LevelScene::eventRefresh(eng::EventCustom*) {
  UserData* ud = UserData::getInstance();
  if (_hpLabel) _hpLabel->setString(std::to_string(ud->getHp()));
  if (_coinLabel) _coinLabel->setString(std::to_string(ud->getCoinNum()));
  if (_soulLabel) _soulLabel->setString(std::to_string(ud->getSoulNum()));
}

}  // namespace qv
