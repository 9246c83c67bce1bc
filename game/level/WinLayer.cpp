/*
 * Builds and runs the win popup: it stores the win if that has not been done, sets the layout up
 * for the stars earned, then plays a timed chain that ends with the way to the map. initWithValues
 * leads to starAction after 0.5 s when fast cleared, or through introAction after 2.3 s;
 * starAction counts the rewards in, flies the stars and starts the reward icons and the next
 * button. Both buttons end in leaveTo, which has the clouds close over to a map scene.
 * _rewardsPaid, _starsShown and _leaving keep each stage to one run.
 */
#include "game/level/WinLayer.h"

#include <algorithm>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/platform/Director.h"
#include "engine/scene/ParticleBatchNode.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextAtlas.h"
#include "game/core/Audio.h"
#include "game/core/UserData.h"
#include "game/core/VisibleRect.h"
#include "game/level/HudEndHooks.h"
#include "game/level/PauseLayer.h"
#include "game/map/CloudyLayer.h"
#include "game/map/LevelScene.h"
#include "game/platform/AdHelper.h"
#include "game/platform/UMengHelper.h"

namespace qv {

namespace {
constexpr const char* kLevelLabel = "AtlasLabel_daguankaihao";
constexpr const char* kStarImages[3] = {"Image_xing1", "Image_xing2", "Image_xing3"};
constexpr const char* kStarBackgrounds[3] = {"Image_xing1bg", "Image_xing2bg", "Image_xing3bg"};
constexpr const char* kLifeIcon = "Image_shengming";
constexpr const char* kSoulIcon = "Image_jingyuan";
constexpr const char* kCoinIcon = "Image_jinbi";
constexpr const char* kSoulLabel = "AtlasLabel_jingyuanshuzi";
constexpr const char* kCoinLabel = "AtlasLabel_jinbishuzi";
constexpr const char* kRewardBackground = "Image_jianglibg";
constexpr const char* kNextButton = "Button_xiayiguan";
constexpr const char* kTitle = "Image_biaoti";
constexpr const char* kBackground = "Image_bg";
constexpr const char* kStarTimer = "win_layer.stars";

constexpr float kFastStarDelay = 0.5f;
constexpr float kIntroHold = 1.8f;
constexpr float kIntroRise = 115.0f;
constexpr float kNextButtonDelay = 1.5f;
constexpr float kIconSpacing = 100.0f;
const eng::Vec2 kIconStart{180.0f, 240.0f};
const eng::Vec2 kIntroOffset{10.0f, 100.0f};

// One star of the row: the image that flies, its delay and wobble, the HUD mark it comes from
// (0-based) and the image whose place it lands on.
struct StarFlight {
  int image;
  float delay;
  int variant;
  int mark;
  int reference;
};
// Stars start 0.2 s apart. A single star uses image 1, the middle one; two stars use images 0 and
// 2, which come from HUD marks 0 and 1.
const std::vector<StarFlight>& flightsFor(int stars) {
  static const std::vector<StarFlight> none;
  static const std::vector<StarFlight> one = {{1, 0.5f, 1, 0, 0}};
  static const std::vector<StarFlight> two = {{0, 0.5f, 0, 0, 0}, {2, 0.7f, 2, 1, 2}};
  static const std::vector<StarFlight> three = {{0, 0.5f, 0, 0, 0}, {1, 0.7f, 1, 1, 1}, {2, 0.9f, 2, 2, 2}};
  switch (stars) {
    case 1: return one;
    case 2: return two;
    case 3: return three;
    default: return none;
  }
}
}  // namespace

// Pays only for a result better than before: two stars after one give 50 coins and 3 souls, after
// two nothing. rewardDelay is the moment the last star lands, its delay plus 0.2 s of fading and
// 0.3 s of flight, for three stars 0.9 + 0.5 = 1.4. Change it together with flightsFor.
WinLayer::Bonus WinLayer::bonusFor(int stars, int previous) {
  Bonus b;
  switch (stars) {
    case 1:
      b.rewardDelay = 1.0f;
      if (previous <= 0) b.coins = 20;
      break;
    case 2:
      b.rewardDelay = 1.2f;
      if (previous <= 1) {
        b.coins = 50;
        b.souls = 3;
      }
      break;
    case 3:
      b.rewardDelay = 1.4f;
      if (previous <= 0) {
        b.coins = 100;
        b.souls = 5;
      } else if (previous == 1) {
        b.coins = 80;
        b.souls = 5;
      } else if (previous == 2) {
        b.coins = 50;
        b.souls = 2;
      }
      break;
    default:
      break;
  }
  return b;
}

bool WinLayer::skipShowsAd(int skipCount) {
  // The first test keeps 18 itself out, as 18 - 18 = 0 would pass the remainder test; 24 - 18 = 6
  // is the first hit.
  return skipCount > kSkipAdStart && (skipCount - kSkipAdStart) % kSkipAdEvery == 0;
}

WinLayer* WinLayer::createWithValues(const WinValues& v) {
  auto* layer = new WinLayer();
  // Has to be set before initWithValues, which would otherwise store the win a second time and add
  // the picked-up coins and souls again.
  if (v.recorded) {
    layer->_recorded = true;
    layer->_record = v.rewards;
  }
  if (!layer->initWithValues(v.level, v.stepsLeft, v.stars, v.starFrom[0], v.starFrom[1], v.starFrom[2], v.coins,
                             v.souls, v.fastCleared)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

WinLayer* WinLayer::createWithValues(int level, int stepsLeft, int stars, const eng::Vec2& star1,
                                     const eng::Vec2& star2, const eng::Vec2& star3, int coins, int souls,
                                     bool fastCleared) {
  auto* layer = new WinLayer();
  if (!layer->initWithValues(level, stepsLeft, stars, star1, star2, star3, coins, souls, fastCleared)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool WinLayer::initWithValues(int level, int, int stars, const eng::Vec2& star1, const eng::Vec2& star2,
                              const eng::Vec2& star3, int coins, int souls, bool fastCleared) {
  // Comes before the popup is built, so the win is recorded even if PopBaseLayer::init fails.
  if (!_recorded) {
    _record = recordWin(level, stars, coins, souls);
    _recorded = true;
  }
  if (!PopBaseLayer::init(kLayout, POP_ENTER_NONE, POP_EXIT_RISE, true)) return false;
  setName("WinLayer");
  _level = level;
  _stars = std::clamp(stars, 0, 3);
  _starFrom[0] = star1;
  _starFrom[1] = star2;
  _starFrom[2] = star3;
  _levelCoins = std::max(coins, 0);
  _levelSouls = std::max(souls, 0);
  _fastCleared = fastCleared;

  if (eng::ui::TextAtlas* label = widgetTextAtlas(kLevelLabel)) label->setString(std::to_string(level));

  // The star row: one star in the middle, two moved in towards it, or all three.
  auto widget = [this](const char* name) { return getWidgetByName(name); };
  if (_stars == 1) {
    hideWidget(kStarBackgrounds[0]);
    hideWidget(kStarBackgrounds[2]);
  } else if (_stars == 2) {
    hideWidget(kStarBackgrounds[1]);
    if (eng::ui::Widget* middle = widget(kStarBackgrounds[1])) {
      for (int side : {0, 2}) {
        if (eng::ui::Widget* bg = widget(kStarBackgrounds[side])) {
          // Halfway to the hidden middle one: with backgrounds at 100, 200 and 300 the outer two
          // go to 150 and 250.
          bg->setPositionX((bg->getPositionX() + middle->getPositionX()) / 2.0f);
        }
      }
    }
  }
  for (const StarFlight& f : flightsFor(_stars)) {
    if (eng::ui::Widget* star = widget(kStarImages[f.image])) star->setOpacity(0);
  }
  for (const char* icon : {kLifeIcon, kSoulIcon, kCoinIcon}) {
    if (eng::ui::Widget* w = widget(icon)) w->setOpacity(0);
  }

  if (_fastCleared) {
    scheduleOnce([this](float) { starAction(); }, kFastStarDelay, kStarTimer);
    // The count is taken only here, so a win shown with the intro never brings up this ad.
    if (skipShowsAd(UserData::getInstance()->skipWinActionTimesUpdata())) {
      AdHelper::getInstance()->showInterstitialAd();
    }
  } else {
    introAction();
  }

  if (eng::ui::Button* next = registerButton(kNextButton, [this](eng::Ref* s, eng::ui::Widget::TouchEventType t) {
        menuNextLv(s, t);
      })) {
    // Stays hidden until starAction calls nextButtonAction.
    next->setVisible(false);
  }

  Audio::getInstance()->playEffect(EFF_WIN);
  UMengHelper::getInstance()->finishLv(level);
  return true;
}

void WinLayer::introAction() {
  hideWidget(kTitle);
  eng::ui::Widget* background = getWidgetByName(kBackground);
  if (background) background->setOpacity(0);
  _intro = eng::Armature::create(kIntroArmature);
  if (_intro) {
    _intro->setPosition(VisibleRect::center() + kIntroOffset);
    _intro->getAnimation()->play(kIntroArmature);
    addChild(_intro);
  }
  // After the 1.8 s hold the background fades in from the opacity 0 set above, while the armature
  // rises in the same 0.5 s. The second delay waits for both, so the stars start at 2.3 s. The
  // chain runs on the layer, so it goes on even if no armature could be made.
  runAction(eng::Sequence::create(eng::DelayTime::create(kIntroHold), eng::CallFunc::create([this, background] {
                                    if (background) background->runAction(eng::FadeIn::create(0.5f));
                                    if (_intro) {
                                      _intro->runAction(eng::EaseOut::create(
                                          eng::MoveBy::create(0.5f, eng::Vec2(0, kIntroRise)), 3.0f));
                                    }
                                  }),
                                  eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { starAction(); })));
}

void WinLayer::countRewards() {
  if (_rewardsPaid) return;
  _rewardsPaid = true;
  // Only rewardDelay is used from _bonus: the record's amounts already contain the bonus, and
  // adding it here would show too much. previousStars is the result from before this win.
  _bonus = bonusFor(_stars, _record.previousStars);
  _rewardCoins = _record.coins;
  _rewardSouls = _record.souls;
  _rewardLives = _record.lives;
}

void WinLayer::starAction() {
  if (_starsShown || _leaving) return;
  _starsShown = true;
  countRewards();

  for (const StarFlight& f : flightsFor(_stars)) {
    eng::ui::Widget* star = getWidgetByName(kStarImages[f.image]);
    eng::ui::Widget* reference = getWidgetByName(kStarImages[f.reference]);
    if (!star || !reference || !star->getParent()) continue;
    // The HUD mark is a world position, while the star moves in its parent's space. It is
    // converted now, after initWithValues has moved the backgrounds of a two-star row.
    const eng::Vec2 from = star->getParent()->convertToNodeSpace(_starFrom[f.mark]);
    starAction(f.delay, star, from, reference->getPosition(), f.variant);
  }
  rewardIconsAction(_bonus.rewardDelay);
  nextButtonAction();
}

void WinLayer::starAction(float delay, eng::Node* star, eng::Vec2 from, eng::Vec2 to, int variant) {
  if (!star) return;
  eng::Vec2 start = from;
  eng::Vec2 wobble(5, -7);
  if (variant == 1) {
    wobble = eng::Vec2(0, -10);
  } else if (variant == 2) {
    start = from.rotateByAngle(eng::Vec2::ZERO, eng::degToRad(30.0f));
    wobble = eng::Vec2(-5, -7);
  }
  star->setPosition(start);
  star->setScale(0.2f);
  star->setOpacity(0);
  // A star with delay 0.5 is faded in by 0.7 and lands at 1.0, growing from 0.2 to full size in a
  // hop 50 high.
  star->runAction(eng::Sequence::create(
      eng::DelayTime::create(delay), eng::FadeIn::create(0.2f),
      eng::Spawn::create(eng::JumpTo::create(0.3f, to, 50.0f, 1), eng::ScaleTo::create(0.3f, 1.0f)),
      eng::CallFunc::create([star, to, wobble] {
        Audio::getInstance()->playEffect(EFF_WIN_STAR_FALL);
        eng::Node* holder = star->getParent();
        if (!holder) return;
        if (eng::ParticleSystem* sparks = eng::ParticleSystem::create(kStarParticle)) {
          sparks->setAutoRemoveOnFinish(true);
          sparks->setPosition(to);
          eng::ParticleBatchNode* batch = eng::ParticleBatchNode::create(500);
          batch->addChild(sparks);
          holder->addChild(batch);
        }
        // The parent swings out by the wobble in 1 s and back by its negative in another, so the
        // endless loop adds up to zero and does not drift; the star rides along as its child.
        holder->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::EaseBackOut::create(eng::MoveBy::create(1.0f, wobble)),
                                  eng::EaseElasticOut::create(eng::MoveBy::create(1.0f, -wobble)))));
      })));
}

void WinLayer::rewardIconsAction(float delay) {
  std::vector<eng::ui::Widget*> shown;
  // The order of the calls is the order of the icons in the row: souls, lives, coins. An icon with
  // nothing to show is hidden and leaves no gap.
  auto use = [&](const char* name, bool show) {
    eng::ui::Widget* icon = getWidgetByName(name);
    if (!icon) return;
    icon->setVisible(show);
    if (show) shown.push_back(icon);
  };
  if (eng::ui::TextAtlas* label = widgetTextAtlas(kSoulLabel)) label->setString(std::to_string(_rewardSouls));
  use(kSoulIcon, _rewardSouls > 0);
  use(kLifeIcon, _rewardLives > 0);
  if (eng::ui::TextAtlas* label = widgetTextAtlas(kCoinLabel)) label->setString(std::to_string(_rewardCoins));
  use(kCoinIcon, _rewardCoins >= 1);
  if (shown.empty()) return;

  eng::ui::Widget* background = getWidgetByName(kRewardBackground);
  const float width = background ? background->getContentSize().width : 0.0f;
  // Read before the loop moves the icons to kIconStart.
  const float y = shown.front()->getPositionY();
  const float n = static_cast<float>(shown.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    // Centres the row: at a width of 400, three icons take (400 - 200) / 2 = 100, then 200 and
    // 300; a single one takes 200.
    const eng::Vec2 place((width - (n - 1.0f) * kIconSpacing) / 2.0f + static_cast<float>(i) * kIconSpacing, y);
    eng::ui::Widget* icon = shown[i];
    icon->setPosition(kIconStart);
    icon->setOpacity(0);
    icon->runAction(eng::Sequence::create(
        eng::DelayTime::create(delay),
        eng::Spawn::create(eng::FadeIn::create(0.2f), eng::JumpTo::create(0.5f, place, 100.0f, 1))));
  }
}

void WinLayer::nextButtonAction() {
  eng::ui::Widget* next = getWidgetByName(kNextButton);
  if (!next) return;
  next->setOpacity(0);
  next->setScale(0.2f);
  next->setVisible(true);
  // Copied so that the callback does not need the popup. The ad waits until the button is fully
  // in, 1.5 + 0.3 = 1.8 s; level 6 asks for one because 6 % 3 is 0, level 7 does not.
  const int level = _level;
  next->runAction(eng::Sequence::create(
      eng::DelayTime::create(kNextButtonDelay),
      eng::Spawn::create(eng::FadeIn::create(0.3f), eng::EaseElasticOut::create(eng::ScaleTo::create(0.3f, 1.0f))),
      eng::CallFunc::create([level] {
        if (level % kVideoLevelEvery == 0) AdHelper::getInstance()->showRewardedVideoAd(kRewardVideo);
      })));
}

void WinLayer::menuNextLv(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED || _leaving) return;
  buttonDisable(sender);
  leaveTo(_level);
}

void WinLayer::menuCallbackClose(eng::Ref*, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED || _leaving || !getCloseEnable()) return;
  leaveTo(0);
}

// A mapTag of 0 leads to the plain map, any other value to the map for _level.
void WinLayer::leaveTo(int mapTag) {
  if (_leaving) return;
  // Leaving before the stars have flown: what was won was stored when the popup opened.
  countRewards();
  _leaving = true;
  // The lambda carries this reference, so the popup it calls for the next scene is still alive
  // whenever the clouds run it.
  eng::RefPtr<WinLayer> self(this);
  CloudyLayer::closeToScene([self, mapTag]() -> eng::Scene* {
    return mapTag == 0 ? self->toNextSceneLV() : self->toNextScene();
  });
}

eng::Scene* WinLayer::toNextScene() { return LevelScene::createWithTag(_level); }

eng::Scene* WinLayer::toNextSceneLV() { return LevelScene::createWithTag(0); }

void installLevelEndPopups() {
  LevelEndHooks& hooks = LevelEndHooks::get();
  // The overload taking WinValues passes on a record stored at the level's end, so opening the
  // popup does not pay again.
  hooks.createWinLayer = [](const WinValues& v) -> eng::Node* { return WinLayer::createWithValues(v); };
  hooks.createPauseLayer = [](int level) -> eng::Node* { return PauseLayer::createWithLv(level); };
}

}  // namespace qv
