/*
 * Builds the island map from the stored progress, moves between its pages and opens levels.
 * initWithTag fixes the current level and the shown page before the builders run, since they read
 * both. After a win one of several paths leads to the entry popup: a timer, the closing of the
 * daily popup, a falling chest, or a page turn with flag, rewards, flight and dialogue.
 * _interactive bars swipes and level taps and is switched on when such a path is through. Page
 * moves wait in _scrollQueue and run one at a time.
 */
#include "game/map/MapLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/platform/Director.h"
#include "engine/platform/Random.h"
#include "engine/render/Shader.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextAtlas.h"
#include "game/core/MsgManager.h"
#include "game/core/MsgNames.h"
#include "game/core/UserData.h"
#include "game/core/VisibleRect.h"
#include "game/field/PhyAnim.h"
#include "game/map/Dialogue.h"
#include "game/map/EnterLayer.h"
#include "game/map/LevelScene.h"
#include "game/map/NewSkill.h"
#include "game/ui/LevelGuide.h"
#include "game/ui/OnTop.h"

namespace qv {

namespace {

constexpr const char* kMaskShader = "shaders/map_blue_mask.fsh";
constexpr const char* kFireworks = "Levels/lihua.plist";
constexpr const char* kPassedButton = "UI_WorldMap_GK_Yse.png";
constexpr const char* kHintArmature = "xuanguantishi";
constexpr const char* kRedFlag = "UI_hongqi.png";
constexpr const char* kOpenedChest = "UI_WorldMap_baoxiangkai.png";
constexpr int kGuideMap = 5;
constexpr int kGuideDailyGift = 7;

std::string fmt(const char* format, int a) {
  char buf[96];
  // A longer name is cut to 95 characters and still terminated, so it would fail a lookup rather
  // than overrun the buffer.
  std::snprintf(buf, sizeof buf, format, a);
  return buf;
}
std::string fmt(const char* format, int a, int b) {
  char buf[96];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

eng::FiniteTimeAction* backOut(eng::ActionInterval* a) { return eng::EaseBackOut::create(a); }

eng::ActionInterval* moveScale(float d, const eng::Vec2& to, float scale) {
  return eng::Spawn::create(eng::MoveTo::create(d, to), eng::ScaleTo::create(d, scale));
}

int randomInt() { return eng::Random::global().nextInt(); }

}  // namespace

MapLayer* MapLayer::createWithTag(int tag) { return createWithTag(tag, false); }

MapLayer* MapLayer::createWithTag(int tag, bool dailyUp) {
  auto* layer = new MapLayer();
  if (!layer->initWithTag(tag, dailyUp)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

int MapLayer::pageOfLevel(int level) {
  if (level <= 0) return 1;
  // With ten levels to a page, level 10 gives 9 / 10 + 1 = 1 and level 11 gives 2. The upper bound
  // matters once the game is finished: the level after the last one would otherwise name a page
  // that does not exist.
  return std::min((level - 1) / kLevelsPerPage + 1, kPageCount);
}

bool MapLayer::initWithTag(int tag, bool dailyUp) {
  _dailyUp = dailyUp;
  if (!BaseLayer::init(kLayout, eng::Color4B(0, 0, 0, 0))) {
    // The reader has said what is wrong with the file; the map goes on with plain pages.
    if (!initFallbackLayout()) return false;
    _fallback = true;
  }

  UserData* ud = UserData::getInstance();
  // A damaged store may hold any number here: below 1 is a new player, above the last level is
  // a player who has finished them all.
  _currentLevel = std::clamp(ud->getCurLv(), 1, kLevelCount + 1);
  const int page = pageOfLevel(_currentLevel);
  _levelPage = _shownPage = page;

  // The last level of a page was just won: the map shows the finished page first and plants
  // its flag before it flies on.
  if (tag > 0 && _currentLevel > kLevelsPerPage && _currentLevel <= kLevelCount &&
      _currentLevel % kLevelsPerPage == 1) {
    // With ten levels to a page, current level 11 leaves 1: _levelPage is 2 while _shownPage steps
    // back to 1. The test reads the current level and not the tag, so a replay won while 11 is
    // still open comes here as well. _iconEnabled keeps the player icon away until the flag has
    // landed.
    _pageTurn = true;
    _shownPage = page - 1;
    _interactive = false;
    _iconEnabled = false;
    scheduleOnce([this](float dt) { flagAction(dt); }, kPageTurnDelay, "flagAction");
  }

  _visibleSize = eng::Director::getInstance()->getVisibleSize();
  // The resting place of the shown page, 30 below the centre of the screen. The places of the
  // other pages are reckoned from it.
  _focusPoint = eng::Vec2(_visibleSize.width / 2, _visibleSize.height / 2 - 30);

  // Has to run before the achievement test, because it counts _threeStars on its way through the
  // buttons.
  initLevelButtons();
  if (_threeStars > 39 && !ud->getAchievementGetState(6)) {
    // Stored at once, so the 40th level with three stars earns the banner a single time. The
    // banner itself waits for onEnter.
    ud->setAchievementGetState(6);
    _bannerDue = true;
  }
  initPages();
  // Has to come before the choice of path below, which asks whether a chest is dropping.
  initChests();
  // Has to follow initPages: the icon's place is worked out from a button on a page, and that page
  // must already stand where it belongs.
  initPlayerIcon();
  // Runs after the builders because hazePage hides just the children a page has at that moment.
  // Something added to a hazed page later would show through.
  for (int p = _shownPage + 1; p <= kPageCount; ++p) hazePage(p, true);

  if (tag > 0) {
    _levelToOffer = tag + 1;
    if (_levelToOffer <= kLevelCount && !_pageTurn && !_chestDrop) {
      // With the daily popup up at level 5, eventDailyClose sets this timer instead. Setting it
      // here too would offer the level twice.
      if (!(_currentLevel == 5 && _dailyUp)) {
        scheduleOnce([this](float dt) { delayToPopEnterLayer(dt); }, kEnterDelay, "delayToPopEnterLayer");
      }
    } else if (!_pageTurn && !_chestDrop && !_dailyUp) {
      // After the last level nothing is offered: the map is simply there to look at and replay.
      _interactive = true;
    }
  } else {
    if (_currentLevel == 1) playParachute();
    _interactive = true;
  }

  // The reward flight waits for the daily popup while that is up at level 5 (its closing runs it).
  if (!(_currentLevel == 5 && _dailyUp) && ud->getLastWinLv() != 0) {
    scheduleOnce([this](float dt) { showWinReward(dt); }, kWinRewardDelay, "showWinReward");
  }

  addCloud();
  registerCustomEvent(kEvtOpenEnterLayer, [this](eng::EventCustom* e) { eventOpenEnterLayer(e); });
  registerCustomEvent(kEvtDailyClose, [this](eng::EventCustom* e) { eventDailyClose(e); });
  registerCustomEvent(kEvtMissionLayerClose, [this](eng::EventCustom* e) { eventCloseMissionRewards(e); });
  registerCustomEvent(kEvtGuideGetDailyGitf, [this](eng::EventCustom* e) { eventGuideGetGift(e); });
  registerTouchEvent();
  return true;
}

// --- building ---------------------------------------------------------------------------------

bool MapLayer::initFallbackLayout() {
  // Builds the pages in code, under the widget names that the rest of the class looks up, such as
  // "Button_LV_%d" and "Image_map%d". A name changed here has to change in the lookups as well.
  const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
  eng::ui::Layout* root = eng::ui::Layout::create();
  if (!root) return false;
  root->setContentSize(visible);
  root->setName("Panel_root");
  eng::SpriteFrameCache& frames = eng::SpriteFrameCache::getInstance();
  for (int p = 1; p <= kPageCount; ++p) {
    const std::string pictureName = fmt("UI_WorldMap_map%d.png", p);
    // A page whose picture is not in the frame cache becomes an empty image. It still needs its
    // size, since the mask is centred by it.
    eng::ui::ImageView* page = frames.getSpriteFrameByName(pictureName)
                                   ? eng::ui::ImageView::create(pictureName, eng::ui::TextureResType::PLIST)
                                   : eng::ui::ImageView::create();
    // Has to be off before the size is set, otherwise the widget would go by the size of its
    // picture.
    page->ignoreContentAdaptWithSize(false);
    page->setContentSize(eng::Size(440, 560));
    page->setName(fmt("Image_map%d", p));
    root->addChild(page, kPageCount - p);
    // Two columns of five, bottom to top, like a path up the island.
    for (int i = 0; i < kLevelsPerPage; ++i) {
      const int level = (p - 1) * kLevelsPerPage + i + 1;
      // For i = 1 this gives (175, 165) in the left column. For i = 6 the right column starts from
      // 310 and goes inwards, and the extra 40 lifts it: (265, 205).
      const float x = (i / 5) % 2 == 0 ? 130.0f + 45.0f * static_cast<float>(i % 5 % 2) : 310.0f - 45.0f * static_cast<float>(i % 5 % 2);
      const float y = 70.0f + 95.0f * static_cast<float>(i % 5) + (i >= 5 ? 40.0f : 0.0f);
      auto* button = eng::ui::Button::create("UI_WorldMap_GK_No.png", "UI_WorldMap_GK_An.png", "UI_WorldMap_GK_Suo.png",
                                             eng::ui::TextureResType::PLIST);
      button->setName(fmt("Button_LV_%d", level));
      button->setPosition(eng::Vec2(x, y));
      page->addChild(button);
      auto* starsBg = eng::ui::ImageView::create("UI_WorldMap_xingbg.png", eng::ui::TextureResType::PLIST);
      starsBg->setName(fmt("Image_xingxingbg_LV_%d", level));
      starsBg->setPosition(eng::Vec2(x, y - 44));
      page->addChild(starsBg);
      // Each level gets its full three stars here; initLevelButtons then hides those that were not
      // won.
      for (int s = 1; s <= 3; ++s) {
        auto* star = eng::ui::ImageView::create("UI_WorldMap_xing.png", eng::ui::TextureResType::PLIST);
        star->setName(fmt("Image_xing%d_LV_%d", s, level));
        star->setPosition(eng::Vec2(16.0f + 22.0f * static_cast<float>(s - 1), 16));
        starsBg->addChild(star);
      }
      for (const Chest& c : kChests) {
        if (c.level != level) continue;
        auto* chest = eng::ui::ImageView::create("UI_WorldMap_baoxiang.png", eng::ui::TextureResType::PLIST);
        chest->setName(fmt("Image_baoxiang_LV_%d", level));
        chest->setPosition(eng::Vec2(x + 72, y));
        page->addChild(chest);
      }
    }
    auto* flag = eng::ui::ImageView::create("UI_WorldMap_qizi.png", eng::ui::TextureResType::PLIST);
    flag->setName(fmt("Image_qizi%d", p));
    flag->setPosition(eng::Vec2(380, 500));
    page->addChild(flag);
  }
  addChild(root);
  _root = root;
  _layoutName = kLayout;
  return true;
}

void MapLayer::initLevelButtons() {
  UserData* ud = UserData::getInstance();
  _levelButtons.clear();
  for (int n = 1; n <= kLevelCount; ++n) {
    eng::ui::Button* button =
        registerButton(fmt("Button_LV_%d", n), [this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuLv(s, t); });
    // A missing button is stored as null, so that entry level - 1 stays the right one for the
    // levels after it. getLevelButton passes the null on and its callers check for it.
    _levelButtons.emplace_back(button);
    if (!button) {
      eng::log("MapLayer: the map has no button for level %d", n);
      continue;
    }
    // Lets the touch go on to the layer as well, so that a swipe can begin on top of a button.
    button->setSwallowTouches(false);
    // The tag carries the level number to menuLv, the handler all these buttons share.
    button->setTag(n);
    // Pages built by initFallbackLayout have no such label, hence the test.
    if (auto* label = widgetTextAtlas(fmt("AtlasLabel_GK_ShuZi_LV_%d", n))) label->setString(std::to_string(n));
    eng::ui::Widget* starsBg = getWidgetByName(fmt("Image_xingxingbg_LV_%d", n));
    if (n > _currentLevel) {
      button->setBright(false);
      button->setEnabled(false);
      if (starsBg) starsBg->setVisible(false);
    } else if (n == _currentLevel) {
      if (starsBg) starsBg->setVisible(false);
      button->setScale(1.0f);
      if (eng::Armature* hint = eng::Armature::create(kHintArmature)) {
        hint->setPosition(eng::Vec2(30, 10));
        hint->getAnimation()->play(kHintArmature);
        button->addChild(hint);
      }
    } else {
      button->setScale(1.0f);
      button->loadTextureNormal(kPassedButton, eng::ui::TextureResType::PLIST);
      button->loadTexturePressed(kPassedButton, eng::ui::TextureResType::PLIST);
      if (starsBg) starsBg->setVisible(true);
      const int stars = ud->getLvStars(n);
      // Hides the stars that are lacking: with 2 stars the loop runs for s = 3 alone, with 3 it
      // does not run.
      for (int s = stars + 1; s <= 3; ++s) {
        if (eng::ui::Widget* star = getWidgetByName(fmt("Image_xing%d_LV_%d", s, n))) star->setVisible(false);
      }
      if (stars == 3) ++_threeStars;
    }
  }
}

void MapLayer::initPages() {
  eng::Shader* haze = eng::ShaderCache::getInstance().getFragmentShader(kMaskShader);
  _pages.clear();
  for (int p = 1; p <= kPageCount; ++p) {
    eng::ui::ImageView* page = widgetImage(fmt("Image_map%d", p));
    // As with the buttons, a missing page keeps its place in the list as null.
    _pages.emplace_back(page);
    if (!page) {
      eng::log("MapLayer: the map has no page %d", p);
      continue;
    }
    page->setVisible(true);
    page->setLocalZOrder(kPageCount - p);
    // The mask covers a page that lies ahead. The scroll methods and hazePage find it by the name
    // "mask", so a child must not lose or share that name. Without the shader it is the plain
    // picture.
    eng::Sprite* mask = eng::Sprite::createWithSpriteFrameName(fmt("UI_WorldMap_dao%d.png", p));
    if (haze) mask->setShader(haze);
    const eng::Size size = page->getContentSize();
    mask->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    mask->setName("mask");
    page->addChild(mask, kMaskZ);

    if (p == _shownPage) {
      // Pages wait in four places: the shown one at the focus point, earlier ones off the lower
      // left, the next one small at +200, +200 and those after it small at +600, +450. For a focus
      // point of (320, 450) the earlier pages lie at (-320, -450). mapScrollDown and mapScrollUp
      // move pages between the same places, so these numbers belong together.
      page->setPosition(_focusPoint);
      page->setScale(1.0f);
      mask->setOpacity(0);
      mask->setVisible(false);
    } else if (p < _shownPage) {
      page->setPosition(eng::Vec2(-_focusPoint.x, -_focusPoint.y));
      page->setScale(1.2f);
      mask->setOpacity(0);
      mask->setVisible(false);
    } else if (p == _shownPage + 1) {
      page->setPosition(_focusPoint + eng::Vec2(200, 200));
      page->setScale(0.1f);
    } else {
      page->setPosition(_focusPoint + eng::Vec2(600, 450));
      page->setScale(0.1f);
    }
    // A finished page carries its red flag (the last page too, once every level is done).
    if (p < _shownPage || (p == kPageCount && _currentLevel > kLevelCount)) {
      if (eng::ui::Widget* flag = getWidgetByName(fmt("Image_qizi%d", p))) {
        // The plain flag is hidden but still gives the red one its position and parent. The page
        // of a pending page turn is not touched here, because flagAction flies its plain flag away
        // first.
        flag->setVisible(false);
        eng::Sprite* red = eng::Sprite::createWithSpriteFrameName(kRedFlag);
        red->setPosition(flag->getPosition());
        if (eng::Node* parent = flag->getParent()) parent->addChild(red);
      }
    }
    if (p == 1) initCrabs(page);
  }
}

void MapLayer::initCrabs(eng::Node* page) {
  eng::Sprite* crab = eng::Sprite::createWithSpriteFrameName("lv_map_pangxie_0.png");
  crab->setPosition(eng::Vec2(250, 335));
  if (eng::Animate* walk = phyanim::frameAnimate("lv_map_pangxie", 0.1f, 1)) crab->runAction(eng::RepeatForever::create(walk));
  // The two moves cancel out, so the crab is back at its start every 8 s and does not drift.
  // Without the frame animation it still slides to and fro.
  crab->runAction(eng::RepeatForever::create(
      eng::Sequence::create(eng::MoveBy::create(4, eng::Vec2(100, 0)), eng::MoveBy::create(4, eng::Vec2(-100, 0)))));
  page->addChild(crab);
  eng::Sprite* other = eng::Sprite::createWithSpriteFrameName("lv_map_jjxie_0.png");
  // On the beach below level 1 rather than on its button, where our island puts it.
  other->setPosition(eng::Vec2(300, 62));
  if (eng::Animate* wave = phyanim::frameAnimate("lv_map_jjxie", 0.3f, 1)) other->runAction(eng::RepeatForever::create(wave));
  page->addChild(other);
}

// A chest has three states. At its own level it falls from the sky and unlocks a ball, or simply
// stays if that ball is unlocked already. On a level still ahead an animated picture takes its
// place, and once its level is passed it is hidden.
void MapLayer::initChests() {
  UserData* ud = UserData::getInstance();
  for (const Chest& c : kChests) {
    eng::ui::Widget* chest = getWidgetByName(fmt("Image_baoxiang_LV_%d", c.level));
    if (!chest || !chest->getParent()) continue;
    eng::Node* parent = chest->getParent();
    const eng::Vec2 at = chest->getPosition();
    if (c.level == _currentLevel) {
      const bool unlocked = c.colour == 0 ? ud->ballYellowLockState()
                            : c.colour == 1 ? ud->ballBlueLockState()
                                            : ud->ballPurpleLockState();
      if (unlocked) continue;
      // The unlock is stored before the animation starts, so leaving the map halfway does not lose
      // the ball. The price is that the fall is not shown again.
      if (c.colour == 0) ud->ballYellowUnlock();
      else if (c.colour == 1) ud->ballBlueUnlock();
      else ud->ballPurpleUnlock();
      // Holds back the timer for the entry popup in initWithTag. The sequence below ends in
      // newSkillAct, which takes over from there.
      _chestDrop = true;

      eng::Sprite* burst = eng::Sprite::createWithSpriteFrameName("box_act_0.png");
      burst->setPosition(at);
      burst->setVisible(false);
      parent->addChild(burst, chest->getLocalZOrder() + 1);
      // Starts one screen height above its place and tilted by 30 degrees. After 0.5 s it drops in
      // 0.3 s, and the turn by -30 at the end sets it upright.
      chest->setPosition(at + eng::Vec2(0, _visibleSize.height));
      chest->setRotation(30);
      // The reference goes into the callback, so the burst picture is still alive when the chest
      // lands and shows it.
      eng::RefPtr<eng::Sprite> burstRef(burst);
      const int colour = c.colour;
      chest->runAction(eng::Sequence::create(
          eng::DelayTime::create(0.5f), eng::JumpTo::create(0.3f, at, 50, 1), phyanim::call([burstRef]() {
            burstRef->runAction(eng::Sequence::create(eng::Show::create(), phyanim::frameAnimateOrSkip("box_act", 0.1f, 1),
                                                      eng::RemoveSelf::create()));
          }),
          eng::EaseBackOut::create(eng::RotateBy::create(0.1f, -30)),
          eng::CallFuncN::create([this, colour](eng::Node* n) { newSkillAct(n, colour); })));
    } else {
      chest->setVisible(false);
      if (_currentLevel < c.level) {
        eng::Sprite* waiting = eng::Sprite::createWithSpriteFrameName("box_lv_act_0.png");
        waiting->setPosition(at);
        if (eng::Animate* a = phyanim::frameAnimate("box_lv_act", 0.1f, 1)) waiting->runAction(eng::RepeatForever::create(a));
        parent->addChild(waiting, chest->getLocalZOrder());
      }
    }
  }
}

void MapLayer::initPlayerIcon() {
  _playerIcon = eng::Sprite::createWithSpriteFrameName("lv_map_icon.png");
  // Anchored at the foot, so the icon grows upwards out of the button it stands on.
  _playerIcon->setAnchorPoint(eng::Vec2(0.5f, 0.0f));
  _playerIcon->setPosition(eng::Vec2(0, 1000));
  addChild(_playerIcon, kIconZ);
  // In these cases something else brings the icon in later: the end of the page turn, the
  // parachute on level 1 or showWinReward after a win. Otherwise it appears now.
  if (_pageTurn || _currentLevel == 1 || UserData::getInstance()->getLastWinLv() != 0) {
    _playerIcon->setScale(0.01f);
  } else {
    playerBgAction();
  }
}

void MapLayer::playParachute() {
  _parachute = eng::Sprite::createWithSpriteFrameName("lv_map_jiangluosan.png");
  _parachute->setScale(2.0f);
  _parachute->setPosition(eng::Vec2(0, _visibleSize.height * 2 / 3));
  addChild(_parachute, kIconZ + 1);
  // Reckoned from where button 1 stands now, 10 above it; the page must not move during the 2 s of
  // the glide.
  const eng::Vec2 target = convertToNodeSpace(buttonWorldPosition(1)) + eng::Vec2(0, 10);
  _parachute->runAction(eng::Sequence::create(
      eng::EaseOut::create(moveScale(2.0f, target, 0.3f), 2.0f), phyanim::call([this]() {
        playerBgAction();
        _parachute->setVisible(false);
      }),
      eng::DelayTime::create(0.8f), phyanim::call([this]() {
        delayToShowGuide(0);
        // Cleared before the sprite removes itself, so that the member does not point at a dead
        // object.
        _parachute = nullptr;
      }),
      eng::RemoveSelf::create()));
}

void MapLayer::onEnter() {
  BaseLayer::onEnter();
  if (_bannerDue) {
    // Cleared first, because onEnter runs again whenever the layer comes back on stage.
    _bannerDue = false;
    showThreeStarBanner();
  }
}

void MapLayer::showThreeStarBanner() {
  // Shown on the map once it is on screen, not on the level scene being left.
  const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
  eng::Sprite* banner = eng::Sprite::createWithSpriteFrameName("UI_CJ_midbg.png");
  eng::Sprite* badge = eng::Sprite::createWithSpriteFrameName("UI_FX_sanxingdaren.png");
  badge->setPosition(eng::Vec2(60, 72));
  banner->addChild(badge);
  eng::Sprite* words = eng::Sprite::createWithSpriteFrameName("UI_FX_sanxingdarenzi.png");
  words->setAnchorPoint(eng::Vec2(0, 0.5f));
  words->setPosition(eng::Vec2(100, 67.5f));
  banner->addChild(words);
  const float y = visible.height / 2 + 20;
  banner->setPosition(eng::Vec2(-200, y));
  banner->runAction(eng::Sequence::create(eng::EaseOut::create(eng::MoveTo::create(0.25f, eng::Vec2(visible.width / 2, y)), 3),
                                          eng::DelayTime::create(2.0f),
                                          eng::EaseIn::create(eng::MoveTo::create(0.25f, eng::Vec2(visible.width + 200, y)), 3),
                                          eng::RemoveSelf::create()));
  // Goes on the scene rather than on this layer, whose scale LevelScene animates on a plain
  // return.
  addOnTop(getScene(), banner);
}

void MapLayer::addCloud() {
  const eng::Size v = _visibleSize;
  _islandCloud1 = eng::Sprite::createWithSpriteFrameName("m_level_islandcloud.png");
  _islandCloud1->setPosition(eng::Vec2(v.width * 2 / 3, v.height / 2 + 200));
  _islandCloud1->setScale(0.5f);
  addChild(_islandCloud1, kIconZ - 1);
  _islandCloud2 = eng::Sprite::createWithSpriteFrameName("m_level_islandcloud.png");
  _islandCloud2->setPosition(eng::Vec2(v.width / 2, v.height / 2));
  _islandCloud2->setFlippedX(true);
  addChild(_islandCloud2, kIconZ - 1);
  cloudAct(0);
  cloud2Act(0);
}

void MapLayer::cloudAct(float) {
  // Each crossing ends by placing the cloud beyond the right edge and calling this method again,
  // so the cloud drifts for as long as it lives. On a screen 640 wide a draw of 0 to 99 puts it at
  // 868 to 967. The duration is fixed, so a longer way means a faster cloud.
  _islandCloud1->runAction(eng::Sequence::create(
      eng::MoveTo::create(40, eng::Vec2(-_visibleSize.width / 2, _islandCloud1->getPositionY())), phyanim::call([this]() {
        _islandCloud1->setPosition(eng::Vec2(_visibleSize.width * 1.2f + static_cast<float>(randomInt() % 100) + 100,
                                             _visibleSize.height / 2 + 200));
        cloudAct(0);
      })));
}

void MapLayer::cloud2Act(float) {
  _islandCloud2->runAction(eng::Sequence::create(
      eng::MoveTo::create(20, eng::Vec2(-_visibleSize.width / 2, _islandCloud2->getPositionY())), phyanim::call([this]() {
        _islandCloud2->setPosition(
            eng::Vec2(_visibleSize.width * 1.2f + static_cast<float>(randomInt() % 150) + 150, _visibleSize.height / 2));
        cloud2Act(0);
      })));
}

// --- looking things up ------------------------------------------------------------------------

eng::ui::ImageView* MapLayer::getPage(int page) const {
  // Pages count from 1. Null comes back for a number out of range and for a page the layout lacks,
  // so callers have to check.
  if (page < 1 || page > static_cast<int>(_pages.size())) return nullptr;
  return _pages[static_cast<size_t>(page - 1)].get();
}

eng::ui::Button* MapLayer::getLevelButton(int level) const {
  if (level < 1 || level > static_cast<int>(_levelButtons.size())) return nullptr;
  return _levelButtons[static_cast<size_t>(level - 1)].get();
}

// The result holds for the moment of the call, since the button moves with its page. A level out
// of range is taken as the nearest real one, and a missing button gives the focus point, so
// callers always get a place to aim at.
eng::Vec2 MapLayer::buttonWorldPosition(int level) const {
  eng::ui::Button* button = getLevelButton(std::clamp(level, 1, kLevelCount));
  if (!button || !button->getParent()) return _focusPoint;
  return button->getParent()->convertToWorldSpace(button->getPosition());
}

// Once the game is finished the current level is one past the last and has no button; the icon
// then stands on the last one.
int MapLayer::levelOfIcon() const { return std::min(_currentLevel, kLevelCount); }

// --- the player icon and the reward flights ---------------------------------------------------

void MapLayer::playerBgAction() {
  if (!_iconEnabled || !_playerIcon) return;
  // Ends a reward hop or an earlier pop that is still running, which would otherwise go on
  // changing scale and place.
  _playerIcon->stopAllActions();
  _playerIcon->setPosition(convertToNodeSpace(buttonWorldPosition(levelOfIcon())));
  _playerIcon->runAction(eng::EaseElasticOut::create(eng::ScaleTo::create(0.5f, 1.0f)));
}

void MapLayer::showWinReward(float) {
  UserData* ud = UserData::getInstance();
  const int won = ud->getLastWinLv();
  if (won > 0 && _iconEnabled && _playerIcon) {
    _playerIcon->stopAllActions();
    _playerIcon->setPosition(convertToNodeSpace(buttonWorldPosition(won)));
    // The icon shrinks on the level just won, jumps while it is tiny and bounces up on the current
    // level. Both places are worked out now, not at the jump. A swipe in between ends the whole
    // sequence, since mapScorll stops the icon's actions.
    _playerIcon->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.3f), eng::ScaleTo::create(0.3f, 0.01f),
        eng::Place::create(convertToNodeSpace(buttonWorldPosition(levelOfIcon()))), eng::DelayTime::create(1.0f),
        eng::EaseBounceOut::create(eng::ScaleTo::create(0.5f, 1.0f))));
  }
  const bool coins = ud->getLastWinCoins() != 0, lives = ud->getLastWinHp() != 0, souls = ud->getLastWinSoul() != 0;
  // The amounts won only decide whether pictures fly, not how many: five for coins, five for souls
  // and two for lives. Coins leave 0.1 s apart, from 0.5 to 0.9 s, and the two lives at 0.6 and
  // 1.6 s.
  for (int i = 0; i < 5; ++i) {
    const float fi = static_cast<float>(i);
    if (coins) coinHpSoulAct(0, 0.1f * fi + 0.5f);
    if (lives && i < 2) coinHpSoulAct(1, fi + 0.1f + 0.5f);
    if (souls) coinHpSoulAct(2, 0.1f * fi + 0.5f);
  }
}

void MapLayer::coinHpSoulAct(int kind, float delay, bool) {
  UserData* ud = UserData::getInstance();
  const int won = ud->getLastWinLv();
  // A picture takes off from the level that was won, so without one there is nothing to show.
  if (won < 1) return;
  // Scatters the start by -20 to 19 on each axis, so that the pictures do not lie on top of each
  // other.
  const float dx = static_cast<float>(randomInt() % 40 - 20);
  const float dy = static_cast<float>(randomInt() % 40 - 20);
  const eng::Vec2 start = buttonWorldPosition(won) + eng::Vec2(dx, dy);
  const char* image = "UI_WorldMap_jinbi.png";
  eng::Vec2 target = VisibleRect::rightTop() + eng::Vec2(-55, -85);
  std::string event = kEvtWinAddCoins;
  if (kind == 1) {
    image = "UI_WIN_xin.png";
    target = VisibleRect::leftTop() + eng::Vec2(50, -93);
    event = kEvtWinAddHp;
  } else if (kind == 2) {
    image = "UI_UP_jingyuan.png";
    target = VisibleRect::rightTop() + eng::Vec2(-47, -196);
    event = kEvtWinAddSoul;
  }
  eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(image);
  icon->setPosition(start);
  icon->setScale(0.5f);
  // With a delay of 0.5 s the picture waits 1 s, flies 0.5 s, fades 0.2 s and then posts its
  // message, 1.7 s after the call. Nothing is granted here: the message just tells of the landing,
  // and each picture sends its own.
  icon->runAction(eng::Sequence::create(eng::DelayTime::create(delay + 0.5f),
                                        eng::EaseOut::create(moveScale(0.5f, target, 1.0f), 2.0f), eng::FadeOut::create(0.2f),
                                        phyanim::call([event]() { MsgManager::getInstance()->sendMsg(event); }),
                                        eng::RemoveSelf::create()));
  addOnTop(icon);
}

// --- swipes and page moves --------------------------------------------------------------------

bool MapLayer::onTouchBegan(eng::Touch* touch, eng::Event*) {
  // One finger at a time: while _touching is set a second touch is refused, so _touchStart belongs
  // to the touch that onTouchEnded sees.
  if (!_interactive || _touching) return false;
  _touching = true;
  _touchStart = touch->getLocation();
  return true;
}

void MapLayer::onTouchEnded(eng::Touch* touch, eng::Event*) {
  _touching = false;
  const float dy = touch->getLocation().y - _touchStart.y;
  if (static_cast<int>(std::fabs(dy)) > static_cast<int>(kSwipeThreshold)) {
    // A finger moved up queues 1, which goes back a page; moved down it queues -1, which goes on
    // to the next.
    _scrollQueue.push_back(dy > 0 ? 1 : -1);
    // With an older move still in the queue that move starts this one when it ends, so nothing is
    // started here.
    if (_scrollQueue.size() == 1) mapScorll();
  }
}

void MapLayer::mapScorll() {
  if (_scrollQueue.empty()) {
    // The icon comes back when the queue has run dry, and only on the page that holds the current
    // level.
    if (_levelPage == _shownPage) playerBgAction();
    return;
  }
  // The icon is a child of the map and not of a page, so it would hang in the air while the pages
  // move. It is shrunk away until the last move is over.
  if (_playerIcon) {
    _playerIcon->stopAllActions();
    _playerIcon->setScale(0.01f);
  }
  // A move beyond the first or last page changes nothing but still takes its full time in the
  // queue, after which the icon returns.
  const int move = _scrollQueue.front();
  if (move > 0) {
    mapScrollUp();
  } else {
    mapScrollDown();
  }
  // The move keeps its place in the queue until its second is over, so that a swipe made
  // meanwhile waits its turn instead of starting a second move at once.
  runAction(eng::Sequence::create(eng::DelayTime::create(_scrollDuration), phyanim::call([this]() {
                                    if (!_scrollQueue.empty()) _scrollQueue.pop_front();
                                    mapScorll();
                                  })));
}

void MapLayer::hazePage(int page, bool hazed) {
  eng::ui::ImageView* picture = getPage(page);
  if (!picture) return;
  if (_hazedChildren.size() < static_cast<size_t>(kPageCount)) _hazedChildren.resize(kPageCount);
  auto& hidden = _hazedChildren[static_cast<size_t>(page - 1)];
  if (hazed) {
    // A page that is hazed already stays as it is. A second pass would note its children as
    // invisible, and lifting the haze would then leave them hidden.
    if (!hidden.empty()) return;
    for (eng::Node* child : picture->getChildren()) {
      if (child->getName() == "mask") continue;
      // The old state is kept because not everything on a page was visible: stars not won and
      // passed chests must stay hidden when the haze lifts.
      hidden.emplace_back(child, child->isVisible());
      child->setVisible(false);
    }
  } else {
    for (auto& [child, visible] : hidden) child->setVisible(visible);
    hidden.clear();
  }
}

void MapLayer::popInButtons(int page) {
  const float d = _scrollDuration;
  float dj = 0;
  for (int j = 0; j < kLevelsPerPage; ++j) {
    // The gaps shrink from button to button: 0.1, then 0.09, then 0.08. With ten to a page the
    // first button waits 0.1 s and the last 0.55 s, on top of half the page move.
    dj += 0.1f - 0.01f * static_cast<float>(j);
    eng::ui::Button* button = getLevelButton((page - 1) * kLevelsPerPage + j + 1);
    if (!button) continue;
    button->stopAllActions();
    // Every button of the map rests at scale 1; a pop cut short by a quick swipe back starts
    // again from there rather than from the squashed scale it was left at.
    const float sx = 1.0f, sy = 1.0f;
    button->setScale(sx, sy);
    button->setVisible(false);
    // The button stretches in height, then in width, then slightly in height again and settles at
    // its resting scale after 0.28 s.
    button->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f * d + dj), eng::Show::create(),
                                            eng::ScaleTo::create(0.1f, sx, sy + 0.3f), eng::ScaleTo::create(0.08f, sx + 0.2f, sy),
                                            eng::ScaleTo::create(0.06f, sx, sy + 0.1f), eng::ScaleTo::create(0.04f, sx, sy)));
  }
}

void MapLayer::mapScrollDown() {
  // Moves on to the next page; on the last one nothing happens.
  if (_shownPage >= _pageCount) return;
  const float d = _scrollDuration;
  for (int p = 1; p <= _pageCount; ++p) {
    eng::ui::ImageView* page = getPage(p);
    if (!page) continue;
    // Ends what is left of an earlier move, so that two moves do not pull at the same page.
    page->stopAllActions();
    if (p == _shownPage + 1) {
      page->runAction(backOut(moveScale(d, _focusPoint, 1.0f)));
      if (eng::Node* mask = page->getChildByName("mask")) {
        mask->stopAllActions();
        mask->runAction(eng::Sequence::create(eng::FadeOut::create(d), eng::Hide::create()));
      }
      // Has to come before popInButtons. Lifting the haze makes the buttons visible, and
      // popInButtons hides them again until their turn.
      hazePage(p, false);
      popInButtons(p);
    } else if (p == _shownPage + 2) {
      page->runAction(backOut(moveScale(d, _focusPoint + eng::Vec2(200, 200), 0.1f)));
    } else if (p <= _shownPage) {
      page->runAction(backOut(moveScale(d, eng::Vec2(-_focusPoint.x, -_focusPoint.y), 1.3f)));
    }
  }
  // Changed after the loop, which compares against the page being left. From here on _shownPage
  // names the page that is still flying in.
  ++_shownPage;
}

void MapLayer::mapScrollUp() {
  // The way back is the mirror of mapScrollDown: the shown page shrinks to the waiting place and
  // the one before it returns to the focus point.
  if (_shownPage <= 1) return;
  const float d = _scrollDuration;
  for (int p = 1; p <= _pageCount; ++p) {
    eng::ui::ImageView* page = getPage(p);
    if (!page) continue;
    page->stopAllActions();
    if (p == _shownPage + 1) {
      page->runAction(backOut(moveScale(d, _focusPoint + eng::Vec2(600, 450), 0.1f)));
    } else if (p == _shownPage - 1) {
      page->runAction(backOut(moveScale(d, _focusPoint, 1.0f)));
    } else if (p == _shownPage) {
      // The haze waits until the page has shrunk, so that its buttons do not vanish while it is
      // still large.
      page->runAction(eng::Spawn::create(backOut(moveScale(d, _focusPoint + eng::Vec2(200, 200), 0.1f)),
                                         eng::Sequence::create(eng::DelayTime::create(d),
                                                               phyanim::call([this, p]() { hazePage(p, true); }))));
      if (eng::Node* mask = page->getChildByName("mask")) {
        mask->stopAllActions();
        // The mask was hidden when the page came into view, so it has to be visible again before a
        // fade can show.
        mask->setVisible(true);
        mask->runAction(eng::FadeIn::create(d));
      }
    }
  }
  --_shownPage;
}

// --- the page turn ----------------------------------------------------------------------------

void MapLayer::flagAction(float) {
  // The plain flag rises by 500 in 0.5 s, the red one falls into its place in the next 0.5 s, and
  // 0.5 s later the rewards open. That makes 1.5 s from the call to landed.
  eng::ui::Widget* flag = getWidgetByName(fmt("Image_qizi%d", _shownPage));
  eng::ui::ImageView* page = getPage(_shownPage);
  const eng::Vec2 at = flag ? flag->getPosition() : eng::Vec2::ZERO;
  eng::Node* parent = flag && flag->getParent() ? flag->getParent() : page;
  if (flag) {
    flag->runAction(eng::Sequence::create(eng::EaseOut::create(eng::MoveBy::create(0.5f, eng::Vec2(0, 500)), 2.0f),
                                          eng::FadeOut::create(0)));
  }
  auto landed = [this]() {
    _iconEnabled = true;
    // When no popup opens there will be no closing event either, so its handler is called
    // directly. Both ways then go on through the same method.
    if (!LevelScene::openMissionRewards(_currentLevel)) eventCloseMissionRewards(nullptr);
  };
  if (page) {
    eng::Sprite* red = eng::Sprite::createWithSpriteFrameName(kRedFlag);
    red->setPosition(at + eng::Vec2(0, 500));
    page->addChild(red);
    red->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f),
                                         eng::EaseIn::create(eng::MoveBy::create(0.5f, eng::Vec2(0, -500)), 4.0f),
                                         eng::DelayTime::create(0.5f), phyanim::call(landed)));
  } else {
    // Without a page there is no flag to wait for, but the page turn must still go on, or the map
    // would stay locked.
    landed();
  }
  if (parent) {
    if (eng::ParticleSystem* fireworks = eng::ParticleSystem::create(kFireworks)) {
      fireworks->setPosition(at + eng::Vec2(0, 100));
      fireworks->setAutoRemoveOnFinish(true);
      parent->addChild(fireworks, 100);
    }
  }
}

void MapLayer::eventCloseMissionRewards(eng::EventCustom*) {
  _interactive = false;
  // Queued like a downward swipe, so the flight to the new page follows the same rules as one made
  // by hand. Touch stays off until the dialogue's event arrives in eventOpenEnterLayer.
  _scrollQueue.push_back(-1);
  if (_scrollQueue.size() == 1) mapScorll();
  const int level = _currentLevel;
  scheduleOnce(
      // A dialogue that cannot be shown posts "open_enter_layer" itself, so the map goes on.
      [level](float) { addOnTop(Dialogue::createWithTag(level)); },
      1.0f, "showDialogue");
}

// --- chests -----------------------------------------------------------------------------------

void MapLayer::newSkillAct(eng::Node* chest, int colourIndex) {
  if (!chest) return;
  // Made transparent rather than removed, since its parent, place and drawing order are still read
  // for the opened chest and the overlay.
  chest->setOpacity(0);
  if (eng::Node* parent = chest->getParent()) {
    eng::Sprite* open = eng::Sprite::createWithSpriteFrameName(kOpenedChest);
    open->setTag(colourIndex);
    open->setPosition(chest->getPosition());
    parent->addChild(open, chest->getLocalZOrder());
  }
  _interactive = true;
  const eng::Vec2 world = chest->getParent() ? chest->getParent()->convertToWorldSpace(chest->getPosition()) : chest->getPosition();
  if (NewSkill* skill = NewSkill::createWithPos(colourIndex, world)) {
    addOnTop(skill);
  } else {
    // Without its overlay the new ball is still there: offer the level as the landing would.
    MsgManager::getInstance()->sendMsg(kEvtOpenEnterLayer);
  }
}

// --- timers and events ------------------------------------------------------------------------

void MapLayer::openEnterLayer(int level) {
  if (EnterLayer* entry = EnterLayer::createWithLv(level)) {
    addOnTop(entry);
    return;
  }
  eng::log("MapLayer: level %d starts without its entry popup", level);
  // The player still gets into the level, at the usual price of one life, but without the chance
  // to pick props.
  LevelScene::startLevelNow(level);
}

void MapLayer::delayToPopEnterLayer(float) {
  _interactive = true;
  UserData* ud = UserData::getInstance();
  // At level 3 the gift guide goes first, once. Its event leads through eventGuideGetGift back
  // here a second later; the state is then set, so the entry popup opens. If the guide cannot be
  // built, the popup opens right away.
  if (_currentLevel == 3 && !ud->getGuideState(kGuideDailyGift)) {
    ud->setGuideState(kGuideDailyGift);
    if (LevelGuide* guide = LevelGuide::createWithTag(kGuideDailyGift)) {
      addOnTop(guide);
      return;
    }
  }
  openEnterLayer(_levelToOffer);
}

void MapLayer::delayToShowGuide(float) {
  UserData* ud = UserData::getInstance();
  // The same state is tested and set in eventDailyClose, so whichever comes first shows this guide
  // and the other does nothing.
  if (ud->getGuideState(kGuideMap)) return;
  ud->setGuideState(kGuideMap);
  addOnTop(LevelGuide::createWithTag(kGuideMap));
}

void MapLayer::eventOpenEnterLayer(eng::EventCustom*) {
  _interactive = true;
  // Offers the level the icon stands on, not _levelToOffer; after the last level that is the last
  // one again.
  openEnterLayer(levelOfIcon());
}

void MapLayer::eventDailyClose(eng::EventCustom*) {
  _interactive = true;
  UserData* ud = UserData::getInstance();
  if (_currentLevel == 1 && !ud->getGuideState(kGuideMap)) {
    ud->setGuideState(kGuideMap);
    addOnTop(LevelGuide::createWithTag(kGuideMap));
  }
  // Makes up for what initWithTag held back at level 5: the reward flight starts now and the entry
  // popup follows after 2 s. Without a recent win there is nothing to make up for.
  if (_currentLevel == 5 && ud->getLastWinLv() > 0) {
    showWinReward(0);
    scheduleOnce([this](float dt) { delayToPopEnterLayer(dt); }, 2.0f, "delayToPopEnterLayerAfterDaily");
  }
}

void MapLayer::eventGuideGetGift(eng::EventCustom*) {
  scheduleOnce([this](float dt) { delayToPopEnterLayer(dt); }, 1.0f, "delayToPopEnterLayerAfterGift");
}

void MapLayer::menuLv(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  // Acts on release, and not while a page turn or another path still holds the map.
  if (type != eng::ui::Widget::TouchEventType::ENDED || !_interactive) return;
  auto* button = dynamic_cast<eng::ui::Button*>(sender);
  if (!button) return;
  openEnterLayer(button->getTag());
}

}  // namespace qv
