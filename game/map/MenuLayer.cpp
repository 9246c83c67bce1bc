/*
 * Runs the counters, buttons and free claims over the world map. init binds the layout's widgets
 * to handlers, subscribes to the game's events and gives the life clock a callback; after that,
 * touches, events and ticks drive the rest. UserData holds the real amounts, and the labels catch
 * up with it when an event or a clock tick comes in. Free claims go round in a loop: showLingqu
 * draws the panel, lingquCD counts the wait down, and LingquAct pays and calls showLingqu again.
 * The bubbles and the settings fan pass control on through callbacks at the end of their own
 * actions.
 */
#include "game/map/MenuLayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Director.h"
#include "engine/platform/Random.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextAtlas.h"
#include "game/core/Audio.h"
#include "game/core/Currency.h"
#include "game/core/GTimer.h"
#include "game/core/MsgManager.h"
#include "game/core/MsgNames.h"
#include "game/core/ResString.h"
#include "game/core/UserData.h"
#include "game/core/VisibleRect.h"
#include "game/field/PhyAnim.h"
#include "game/map/Achievement.h"
#include "game/map/Bag.h"
#include "game/map/HelpLayer.h"
#include "game/map/Shop.h"
#include "game/map/StarsRewards.h"
#include "game/platform/AdHelper.h"
#include "game/platform/AndroidHelper.h"
#include "game/platform/HostBridge.h"
#include "game/platform/UMengHelper.h"
#include "game/ui/OnTop.h"

namespace qv {

namespace {
// Negative amounts show as 0, so a stored value smaller than the last win's gain never puts a
// minus sign in a label.
std::string number(int n) { return std::to_string(std::max(0, n)); }

// showLingqu and lingquCD must use the same key, or the running countdown could not be stopped.
constexpr const char* kClaimKey = "MenuLayer::lingquCD";
constexpr const char* kItemFrame = "UI_WorldMap_paopao.png";
constexpr const char* kSoundOnImage = "enter_sound_on.png";
constexpr const char* kSoundOffImage = "enter_sound_off.png";
constexpr int kItemZ = 10;

// The fan: item tag 1..4, its picture, how far it moves up and in what time.
struct FanItem {
  int tag;
  const char* image;
  float offset;
  float time;
};
// The rows stand in tag order, so row i has tag i + 1 and getSettingItem can index by tag - 1. The
// about row has the longest time, 0.4 s, which is why setMenuAct takes its arrival as the end of
// the whole fan's move.
constexpr FanItem kFan[4] = {{MenuLayer::ITEM_EXIT, "enter_exit_btn.png", 90, 0.1f},
                             {MenuLayer::ITEM_SOUND, kSoundOnImage, 180, 0.2f},
                             {MenuLayer::ITEM_HELP, "enter_help.png", 270, 0.3f},
                             {MenuLayer::ITEM_ABOUT, "enter_about.png", 360, 0.4f}};

// Bubble r of the bobbing: 0 shop, 1 bag, 2 achievements, 3 settings.
constexpr const char* kBubbles[4] = {"Button_paopao4", "Button_paopao2", "Button_paopao3", "Button_paopao1"};

// The map scene's menu owns the life callback; a menu going away clears it only while it is
// still its own (the next map's menu is built before the last one goes).
MenuLayer* g_hpOwner = nullptr;
}  // namespace

MenuLayer* MenuLayer::create() {
  auto* layer = new MenuLayer();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  // The caller gets a layer it does not own yet; it has to be added to a parent or retained to
  // stay alive.
  layer->autorelease();
  return layer;
}

MenuLayer::~MenuLayer() {
  if (g_hpOwner == this) {
    g_hpOwner = nullptr;
    // The clock's callback holds a bare pointer to this menu, so it has to go before the menu
    // does.
    if (GTimer* timer = GTimer::getInstance()) timer->purgetHpCB();
  }
}

bool MenuLayer::init() {
  if (!BaseLayer::init(kLayout, eng::Color4B(0, 0, 0, 0))) return false;
  UserData* ud = UserData::getInstance();
  _currentLevel = ud->getCurLv();

  using Touch = eng::ui::Widget::TouchEventType;
  // One handler serves four widgets; menuShop tells them apart by the sender's name, and only
  // Button_shengming leads to the lives page.
  auto shop = [this](eng::Ref* s, Touch t) { menuShop(s, t); };
  for (const char* name : {"Button_paopao4", "Button_shengming", "Button_jinbibg", "Button_jingyuan"}) registerButton(name, shop);
  registerButton("Button_paopao1", [this](eng::Ref* s, Touch t) { menuSetting(s, t); });
  registerButton("Button_paopao2", [this](eng::Ref* s, Touch t) { menuBag(s, t); });
  registerButton("Button_paopao3", [this](eng::Ref* s, Touch t) { menuAchievement(s, t); });
  registerButton("Button_XXJL", [this](eng::Ref* s, Touch t) { menuStarsRewards(s, t); });
  _claimButton = registerButton("Button_lingqu", [this](eng::Ref* s, Touch t) { menuLingqu(s, t); });

  _coinLabel = widgetTextAtlas("AtlasLabel_jinbishuzi");
  _soulLabel = widgetTextAtlas("AtlasLabel_jingyuanshuzi");
  _livesLabel = widgetTextAtlas("AtlasLabel_shengmingshuzi");
  _countdownLabel = widgetTextAtlas("AtlasLabel_shenmingdaoji");
  _countdownBg = getWidgetByName("Image_shengmingdaojibg");

  // The reward flights bring each counter up to the stored value as their icons arrive.
  if (_coinLabel) _coinLabel->setString(number(ud->getCoinNum() - ud->getLastWinCoins()));
  if (_soulLabel) _soulLabel->setString(number(ud->getSoulNum() - ud->getLastWinSoul()));
  // This sets _lives as well as the label, so the countdown check further down works from the
  // reduced number: with 5 lives stored and 1 just won, it sees 4 and shows the countdown until
  // eventAddHp.
  showLives(ud->getHp() - ud->getLastWinHp());
  if (_countdownLabel) _countdownLabel->setString("0/0");

  registerCustomEvent(kEvtRefreshLayer, [this](eng::EventCustom* e) { eventRefresh(e); });
  registerCustomEvent(kEvtWinAddCoins, [this](eng::EventCustom* e) { eventAddCoin(e); });
  registerCustomEvent(kEvtWinAddHp, [this](eng::EventCustom* e) { eventAddHp(e); });
  registerCustomEvent(kEvtWinAddSoul, [this](eng::EventCustom* e) { eventAddSoul(e); });
  registerCustomEvent(kEvtGetPropCoinSoul, [this](eng::EventCustom* e) { eventGetPropCoinSoul(e); });
  registerCustomEvent(kEvtGetNewSkill, [this](eng::EventCustom* e) { eventGetNewBall(e); });
  registerCustomEvent(kEvtGuideGetDailyGitf, [this](eng::EventCustom* e) { eventGuideGetGift(e); });
  if (GTimer* timer = GTimer::getInstance()) {
    timer->setCallBackHp([this](int t) { callbackHpTime(t); });
    // Taking ownership here makes the destructor of an earlier menu leave the new callback alone.
    g_hpOwner = this;
  }

  // The three counters float, each a little after the other.
  const std::pair<const char*, float> floats[] = {{"Button_shengming", 0.2f}, {"Button_jinbibg", 0.3f}, {"Button_jingyuan", 0.4f}};
  for (const auto& [name, delay] : floats) {
    if (eng::ui::Widget* w = getWidgetByName(name)) {
      // The moves up and down cancel out, so a counter never drifts from its place. The starting
      // delay is inside the repeated sequence, so each round lasts 4.2, 4.3 or 4.4 seconds and the
      // three slide slowly out of step.
      w->runAction(eng::RepeatForever::create(eng::Sequence::create(
          eng::DelayTime::create(delay), eng::EaseBackOut::create(eng::MoveBy::create(2, eng::Vec2(0, 5))),
          eng::EaseBackOut::create(eng::MoveBy::create(2, eng::Vec2(0, -5))))));
    }
  }

  // Has to be read before initSetMenu, which picks the sound item's picture by it.
  _soundOn = ud->getMusicOnOff();
  initSetMenu();
  menuRandAction();

  // Below 5 lives the countdown to the next one shows.
  if (_countdownBg) _countdownBg->setVisible(_lives <= 4);

  // The claim panel is out of sight until level 3.
  if (eng::ui::Widget* panel = getWidgetByName("Image_newshengzi")) {
    if (_currentLevel < 3) {
      panel->setPositionY(panel->getPositionY() + 200);
    } else if (_currentLevel == 3) {
      panel->runAction(eng::Sequence::create(eng::MoveBy::create(0, eng::Vec2(0, 200)),
                                             eng::EaseBackOut::create(eng::MoveBy::create(0, eng::Vec2(0, -200)))));
    }
  }
  // The count, the countdown label and the text format must all be in place before showLingqu,
  // which reads the three of them.
  _claimsToday = ud->getDaliyLingquNum();
  if (_claimButton) {
    _claimCountdown = eng::Label::createWithSystemFont("", "fonts/Marker Felt.ttf", 20);
    if (_claimCountdown) {
      _claimCountdown->setTextColor(eng::Color4B(255, 255, 0, 255));
      _claimCountdown->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
      const eng::Size s = _claimButton->getContentSize();
      // The label is a child of the button, so half the button's content size puts it in the
      // middle.
      _claimCountdown->setPosition(eng::Vec2(s.width / 2, s.height / 2));
      _claimButton->addChild(_claimCountdown);
    }
  }
  _claimFormat = ResString::getInstance()->get("new_player_gift_title");
  showLingqu();

  auto* keys = eng::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](eng::KeyCode code, eng::Event* event) { onKeyReleased(code, event); };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
  return true;
}

// --- counters -------------------------------------------------------------------------------

void MenuLayer::showLives(int lives) {
  _lives = lives;
  if (!_livesLabel) return;
  const bool warning = lives <= 1;
  if (warning != _livesWarning) {
    _livesWarning = warning;
    if (warning) {
      _livesLabel->setProperty(number(lives), kWarningDigits, 15, 19, "0");
    } else {
      _livesLabel->setProperty(number(lives), kDigits, 14, 17, "0");
    }
  }
  _livesLabel->setString(number(lives));
}

// Stopping the old actions and resetting the scale lets a second reward arrive in the middle of a
// pop without leaving the label enlarged. It is used on the labels, while the endless floating
// runs on the buttons around them, so the floating goes on.
void MenuLayer::pop(eng::Node* node) {
  if (!node) return;
  node->stopAllActions();
  node->setScale(1.0f);
  node->runAction(eng::Sequence::create(eng::ScaleTo::create(0.1f, 1.5f), eng::ScaleTo::create(0.1f, 1.0f)));
}

// Jumps straight to the stored totals, including any amount whose icon is still flying. The event
// is not read, so eventGetPropCoinSoul can pass null.
void MenuLayer::eventRefresh(eng::EventCustom*) {
  UserData* ud = UserData::getInstance();
  if (_coinLabel) _coinLabel->setString(number(ud->getCoinNum()));
  if (_soulLabel) _soulLabel->setString(number(ud->getSoulNum()));
  showLives(ud->getHp());
  if (_countdownBg) _countdownBg->setVisible(_lives < 5);
}

void MenuLayer::eventAddCoin(eng::EventCustom*) {
  if (!_coinLabel) return;
  _coinLabel->setString(number(UserData::getInstance()->getCoinNum()));
  pop(_coinLabel);
}

void MenuLayer::eventAddSoul(eng::EventCustom*) {
  if (!_soulLabel) return;
  _soulLabel->setString(number(UserData::getInstance()->getSoulNum()));
  pop(_soulLabel);
}

// Lives also decide whether the countdown shows: when the reward brings 4 up to 5, its background
// disappears.
void MenuLayer::eventAddHp(eng::EventCustom*) {
  showLives(UserData::getInstance()->getHp());
  if (_countdownBg) _countdownBg->setVisible(_lives < 5);
  pop(_livesLabel);
}

void MenuLayer::eventGetPropCoinSoul(eng::EventCustom* event) {
  // The number in the event picks the icon to pulse: 1 coins, 2 souls, 3 Image_icon2. A missing
  // event counts as 0, which pulses nothing but still refreshes the counters.
  const int n = event ? static_cast<int>(event->getIntegerData()) : 0;
  const char* icon = n == 1 ? "Image_jinbi" : n == 2 ? "Image_jingyuan" : n == 3 ? "Image_icon2" : nullptr;
  if (icon) {
    if (eng::ui::Widget* w = getWidgetByName(icon)) {
      w->stopAllActions();
      w->setScale(1.0f);
      w->runAction(eng::Sequence::create(eng::EaseIn::create(eng::ScaleTo::create(0.08f, 2.0f), 2),
                                         eng::EaseIn::create(eng::ScaleTo::create(0.08f, 1.0f), 2)));
    }
  }
  eventRefresh(nullptr);
}

// Flies the ball to Image_icon2, then sends kEvtOpenEnterLayer and wobbles that icon. Without a
// ball the landing step runs at once, so whoever waits for the message still gets it.
void MenuLayer::eventGetNewBall(eng::EventCustom* event) {
  auto* ball = event ? dynamic_cast<eng::Node*>(event->getObjectData()) : nullptr;
  eng::ui::Widget* home = getWidgetByName("Image_icon2");
  auto landed = [home]() {
    MsgManager::getInstance()->sendMsg(kEvtOpenEnterLayer);
    if (!home) return;
    home->runAction(eng::Sequence::create(
        eng::EaseIn::create(eng::ScaleTo::create(0.08f, 1.3f, 1.0f), 2), eng::EaseIn::create(eng::ScaleTo::create(0.08f, 1.0f, 1.3f), 2),
        eng::EaseIn::create(eng::ScaleTo::create(0.08f, 1.3f, 1.0f), 2), eng::EaseIn::create(eng::ScaleTo::create(0.08f, 1.0f, 1.3f), 2),
        eng::EaseIn::create(eng::ScaleTo::create(0.08f, 1.3f, 1.0f), 2), eng::EaseIn::create(eng::ScaleTo::create(0.08f, 1.0f, 1.0f), 2)));
  };
  if (!ball) {
    landed();
    return;
  }
  eng::Vec2 target = home && home->getParent() ? home->getParent()->convertToWorldSpace(home->getPosition()) : ball->getPosition();
  // The icon and the ball may have different parents, so the icon's place goes through world
  // coordinates into the space of the ball's parent, where JumpTo works.
  if (ball->getParent()) target = ball->getParent()->convertToNodeSpace(target);
  // The order matters: half a second of jumping and shrinking, half a second of fading, then the
  // landing, and the removal last because it ends the ball that runs the sequence.
  ball->runAction(eng::Sequence::create(eng::Spawn::create(eng::JumpTo::create(0.5f, target, 150, 1), eng::ScaleTo::create(0.5f, 0.1f)),
                                        eng::FadeOut::create(0.5f), phyanim::call(landed), eng::RemoveSelf::create()));
}

void MenuLayer::callbackHpTime(int t) {
  if (_countdownLabel) {
    char text[32];
    // Whole hours are dropped and nothing is padded: 299 gives "4/59", and 3725 gives "2/5".
    std::snprintf(text, sizeof text, "%d/%d", (t % 3600) / 60, t % 60);
    _countdownLabel->setString(text);
  }
  if (t == 0) {
    // The clock adds the life right after this call.
    showLives(UserData::getInstance()->getHp() + 1);
    if (_countdownBg) _countdownBg->setVisible(_lives < 5);
  } else if (_countdownBg && !_countdownBg->isVisible() && UserData::getInstance()->getHp() < 5) {
    _countdownBg->setVisible(true);
  }
}

// --- claim panel ----------------------------------------------------------------------------

std::string MenuLayer::claimText(const std::string& format, int secondsLeft) {
  const int values[2] = {std::max(0, secondsLeft) / 60, std::max(0, secondsLeft) % 60};
  std::string out;
  int used = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    // A lone % at the very end has nothing after it to read and is copied like a normal character.
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    // %d, or %0Nd with a width of one digit; %% is a percent sign; anything else is kept.
    size_t j = i + 1;
    int width = 0;
    if (format[j] == '%') {
      out += '%';
      i = j;
      continue;
    }
    if (format[j] == '0' && j + 1 < format.size() && format[j + 1] >= '1' && format[j + 1] <= '9') {
      width = format[j + 1] - '0';
      j += 2;
    }
    if (j < format.size() && format[j] == 'd' && used < 2) {
      std::string digits = std::to_string(values[used++]);
      // The width is a minimum: 5 with width 2 becomes "05", while a longer number is not cut.
      if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
      out += digits;
      i = j;
      continue;
    }
    // Only the % is copied here; the characters after it are copied in the next rounds. So "%5d"
    // comes out unchanged, because a width counts only after a 0.
    out += format[i];
  }
  return out;
}

void MenuLayer::showLingqu() {
  UserData* ud = UserData::getInstance();
  // Stopped first on each path, so a repeated call never leaves two countdowns running, nor one
  // ticking behind a hidden panel.
  unschedule(kClaimKey);
  if (_claimsToday >= kClaimsPerDay) {
    hideWidget("Image_newshengzi");
    if (_claimButton) _claimButton->setEnabled(false);
    return;
  }
  // The count of claims made is also the index of the next one: after 3 claims the panel offers
  // kClaims[3], 2 souls, and shows 2 claims left.
  const Claim& next = kClaims[std::max(0, _claimsToday)];
  if (eng::ui::TextAtlas* left = widgetTextAtlas("AtlasLabel_shengshuzi")) left->setString(number(kClaimsPerDay - _claimsToday));
  if (eng::ui::TextAtlas* amount = widgetTextAtlas("AtlasLabel_daojushuzi")) amount->setString(number(next.amount));
  eng::ui::Widget* icon = getWidgetByName("Image_icon");
  // Hiding the layout's icon doubles as the mark that the soul picture was already added, so the
  // fifth claim, also souls, does not add a second one. The soul claims come last in the table, so
  // within a day there is no need to switch back to coins.
  if (next.souls && icon && icon->isVisible() && icon->getParent()) {
    icon->setVisible(false);
    _claimSoulIcon = eng::Sprite::createWithSpriteFrameName("UI_UP_jingyuan.png");
    if (_claimSoulIcon) {
      _claimSoulIcon->setPosition(icon->getPosition());
      icon->getParent()->addChild(_claimSoulIcon);
    }
  }

  // Waits never grow with the clock set back: a wait longer than one cooldown is cut to one and
  // stored so, and the countdown then runs on the frames' seconds.
  const int64_t now = eng::Clock::now();
  int64_t left = ud->getLingQuCD() - now;
  // If the clock reads 1000 and the stored moment is 2000, the wait of 1000 seconds is cut to 300
  // and 1300 is stored. With 1120 stored, the wait is simply 120.
  if (left > kClaimCooldown) {
    left = kClaimCooldown;
    ud->setLingQuCD(now + left);
  }
  // At this point the wait is at most 300, and a moment already past becomes 0, so the narrowing
  // to int loses nothing.
  _claimSecondsLeft = static_cast<int>(std::max<int64_t>(0, left));
  if (_claimSecondsLeft > 0) {
    if (_claimButton) _claimButton->setEnabled(false);
    if (_claimCountdown) {
      _claimCountdown->setVisible(true);
      _claimCountdown->setString(claimText(_claimFormat, _claimSecondsLeft));
    }
    hideWidget("Image_lingquzi");
    schedule([this](float dt) { lingquCD(dt); }, 1.0f, kClaimKey);
  } else {
    if (_claimButton) _claimButton->setEnabled(true);
    if (_claimCountdown) _claimCountdown->setVisible(false);
    showWidget("Image_lingquzi");
  }
}

// Runs once a second and counts its own ticks instead of asking the clock again. At zero it puts
// the panel into the same state as the no-wait branch of showLingqu, then stops itself.
void MenuLayer::lingquCD(float) {
  --_claimSecondsLeft;
  if (_claimCountdown) _claimCountdown->setString(claimText(_claimFormat, _claimSecondsLeft));
  if (_claimSecondsLeft < 1) {
    _claimSecondsLeft = 0;
    if (_claimButton) _claimButton->setEnabled(true);
    if (_claimCountdown) _claimCountdown->setVisible(false);
    showWidget("Image_lingquzi");
    unschedule(kClaimKey);
  }
}

void MenuLayer::menuLingqu(eng::Ref*, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  LingquAct();
}

// The guide does not go through the button, so the button being disabled does not hold it back;
// the checks at the top of LingquAct do.
void MenuLayer::eventGuideGetGift(eng::EventCustom*) { LingquAct(); }

void MenuLayer::LingquAct() {
  // Only while a claim is left today and its wait is over, whoever asks.
  if (_claimsToday >= kClaimsPerDay || _claimsToday < 0 || _claimSecondsLeft > 0) return;
  // The check above keeps the index between 0 and 4, inside the table.
  const Claim& claim = kClaims[_claimsToday];
  UserData* ud = UserData::getInstance();
  const int64_t now = eng::Clock::now();
  // The reward, the day's count and the next claim moment go into one save, so that a reward is
  // not stored without its cooldown. If the save reports failure, the method leaves before any
  // animation, and the menu's own count and wait stay as they were.
  const bool stored = ud->saveTogether("a free claim", [&] {
    if (claim.souls) {
      // A negative stored balance is treated as 0 before adding, so the player gets the full
      // amount.
      ud->setSoulNum(addCurrency(std::max(0, ud->getSoulNum()), claim.amount));
    } else {
      ud->setCoinNum(addCurrency(std::max(0, ud->getCoinNum()), claim.amount));
    }
    ud->setDaliyLingquUpdata();
    ud->setLingQuCD(now + kClaimCooldown);
  });
  if (!stored) return;

  eng::ui::Widget* icon = getWidgetByName("Image_icon");
  eng::Sprite* flying = eng::Sprite::createWithSpriteFrameName(claim.souls ? "UI_UP_jingyuan.png" : "UI_WorldMap_jinbi.png");
  if (flying && icon && icon->getParent()) {
    // The sprite belongs to this layer, not to the panel, so its start is converted into this
    // layer's space. It also keeps flying if showLingqu hides the panel after the last claim of
    // the day.
    flying->setPosition(convertToNodeSpace(icon->getParent()->convertToWorldSpace(icon->getPosition())));
    addChild(flying, kItemZ);
    const eng::Vec2 target = convertToNodeSpace(claim.souls ? VisibleRect::lvSoul() : VisibleRect::lvCoin());
    flying->runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, target),
                                            eng::CallFunc::create([] { MsgManager::getInstance()->sendMsg(kEvtRefreshLayer); }),
                                            eng::RemoveSelf::create()));
  } else {
    MsgManager::getInstance()->sendMsg(kEvtRefreshLayer);
  }
  // The count is read back from storage after the save, and showLingqu then picks the next reward
  // and starts the new wait from it.
  _claimsToday = ud->getDaliyLingquNum();
  showLingqu();
}

// --- bubbles ----------------------------------------------------------------------------------

void MenuLayer::menuRandAction() {
  eng::Random& random = eng::Random::global();
  // Draws again until the bubble differs from the last one: after bubble 2, draws of 2, 2, 1 give
  // 1. _lastBobbed starts at 0, so the shop is never the first to bob.
  int r = random.nextInt() % 4;
  while (r == _lastBobbed) r = random.nextInt() % 4;
  _lastBobbed = r;
  menuAction(r);
}

void MenuLayer::menuAction(int bubble) {
  eng::ui::Widget* w = getWidgetByName(kBubbles[bubble]);
  const float wait = static_cast<float>(eng::Random::global().nextInt() % 3);
  auto next = eng::CallFunc::create([this] { menuRandAction(); });
  if (!w) {
    // A missing bubble keeps its turn, so the others still bob.
    runAction(eng::Sequence::create(eng::DelayTime::create(wait + 4), next));
    return;
  }
  // The two moves add up to zero, so the bubble is back in its place before the next one is
  // chosen.
  w->runAction(eng::Sequence::create(eng::DelayTime::create(wait), eng::EaseBackOut::create(eng::MoveBy::create(2, eng::Vec2(0, 10))),
                                     eng::EaseBackOut::create(eng::MoveBy::create(2, eng::Vec2(0, -10))), next));
}

// --- settings fan ---------------------------------------------------------------------------

eng::ui::Button* MenuLayer::initSetMenuItem(const std::string& image, int tag, bool isSoundItem) {
  eng::ui::Button* item = eng::ui::Button::create(kItemFrame, kItemFrame, kItemFrame, eng::ui::TextureResType::PLIST);
  if (!item) return nullptr;
  item->setPressedActionEnabled(true);
  item->setTag(tag);
  item->addTouchEventListener([this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuSetCallback(s, t); });
  if (eng::Sprite* picture = eng::Sprite::createWithSpriteFrameName(image)) {
    const eng::Size size = item->getContentSize();
    picture->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    item->addChild(picture);
    if (isSoundItem) _soundItemIcon = picture;
  }
  return item;
}

// Stacks the four items, hidden, on the settings bubble. init calls this before the bobbing
// starts, so the position taken is the bubble's resting place.
void MenuLayer::initSetMenu() {
  eng::ui::Widget* setting = getWidgetByName("Button_paopao1");
  if (!_root || !setting || !setting->getParent()) return;
  // The items become children of _root, so the bubble's position is taken out of its own parent's
  // space through world coordinates.
  const eng::Vec2 at = _root->convertToNodeSpace(setting->getParent()->convertToWorldSpace(setting->getPosition()));
  for (size_t i = 0; i < 4; ++i) {
    const FanItem& f = kFan[i];
    const bool sound = f.tag == ITEM_SOUND;
    eng::ui::Button* item = initSetMenuItem(sound ? (_soundOn ? kSoundOnImage : kSoundOffImage) : f.image, f.tag, sound);
    if (!item) continue;
    item->setPosition(at);
    item->setVisible(false);
    _root->addChild(item, kItemZ);
    _settingItems[i] = item;
  }
}

// Tags outside 1 to 4 give null, and so does an item that could not be built.
eng::ui::Button* MenuLayer::getSettingItem(int tag) const {
  return tag >= 1 && tag <= 4 ? _settingItems[static_cast<size_t>(tag - 1)] : nullptr;
}

void MenuLayer::menuSetting(eng::Ref*, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  setMenuAct();
}

void MenuLayer::setMenuAct() {
  if (!_settingsReady) return;
  // Locks the fan until the about item arrives. A second touch in the middle would start new
  // relative moves from a half-way place, and the items would no longer fold back onto the bubble.
  _settingsReady = false;
  // The offsets are relative: the exit item goes up 90 to open and down 90 to fold, ending where
  // it began.
  const float direction = _settingsOpen ? -1.0f : 1.0f;
  bool moving = false;
  for (size_t i = 0; i < 4; ++i) {
    eng::ui::Button* item = _settingItems[i];
    if (!item) continue;
    item->setVisible(true);
    item->stopAllActions();
    eng::FiniteTimeAction* move = eng::EaseBackOut::create(eng::MoveBy::create(kFan[i].time, eng::Vec2(0, kFan[i].offset * direction)));
    if (kFan[i].tag == ITEM_ABOUT) {
      item->runAction(eng::Sequence::create(move, eng::CallFunc::create([this] {
                                              // The open state flips only when the move is over,
                                              // so until then menuSetCallback turns touches away.
                                              // After folding, the items lie on top of the
                                              // settings bubble and have to be hidden.
                                              _settingsReady = true;
                                              _settingsOpen = !_settingsOpen;
                                              if (!_settingsOpen)
                                                for (eng::ui::Button* b : _settingItems)
                                                  if (b) b->setVisible(false);
                                            })));
      moving = true;
    } else {
      item->runAction(move);
    }
  }
  // Without an about item no callback would come to lift the lock, so it is lifted here.
  if (!moving) _settingsReady = true;
}

void MenuLayer::menuSetCallback(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  auto* item = dynamic_cast<eng::Node*>(sender);
  // Items are touched only when the fan is open and still.
  if (!item || !_settingsOpen || !_settingsReady) return;
  // Sound, help and about fold the fan again, sound doing so inside soundBtn. Exit leaves it as it
  // is.
  switch (item->getTag()) {
    case ITEM_EXIT:
      AndroidHelper::getInstance()->exitGame();
      onHostExitApp();
      break;
    case ITEM_SOUND: soundBtn(!_soundOn); break;
    case ITEM_HELP:
      open(HelpLayer::create(), "help");
      setMenuAct();
      break;
    case ITEM_ABOUT:
      AndroidHelper::getInstance()->aboutGame();
      setMenuAct();
      break;
    default: break;
  }
}

// Sets picture, flag, audio settings and music together. It ends by moving the fan, so calling it
// while the fan is folded and still would open it. If the new picture is not in the frame cache,
// the old one stays.
void MenuLayer::soundBtn(bool on) {
  if (_soundItemIcon) {
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(on ? kSoundOnImage : kSoundOffImage))
      _soundItemIcon->setSpriteFrame(frame);
  }
  _soundOn = on;
  Audio* audio = Audio::getInstance();
  // One switch for all the sound on the map: the music and the effects together.
  audio->setMusicOnOff(on);
  audio->setEffectOnOff(on);
  if (on) {
    audio->playMainBgMuseic();
  } else {
    audio->stopMainBgMusic();
  }
  setMenuAct();
}

// --- popups -----------------------------------------------------------------------------------

void MenuLayer::open(eng::Node* popup, const char* what) {
  if (!popup) {
    eng::log("MenuLayer: the %s popup cannot be built", what);
    return;
  }
  // With no scene running, the popup goes on this layer instead.
  eng::Node* scene = eng::Director::getInstance()->getRunningScene();
  addOnTop(scene ? scene : static_cast<eng::Node*>(this), popup);
}

void MenuLayer::menuShop(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  auto* widget = dynamic_cast<eng::Node*>(sender);
  // The coin page is also the fallback when the sender is null or is not a node.
  const int page = widget && widget->getName() == "Button_shengming" ? Shop::kHpPage : Shop::kCoinPage;
  open(Shop::createWithPage(page), "shop");
  UMengHelper::getInstance()->costomEvent("open_shop_page");
}

void MenuLayer::menuBag(eng::Ref*, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  open(Bag::create(), "bag");
}

void MenuLayer::menuAchievement(eng::Ref*, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  open(Achievement::create(), "achievement");
  UMengHelper::getInstance()->costomEvent("open_upgrade_page");
}

void MenuLayer::menuStarsRewards(eng::Ref*, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  open(StarsRewards::create(), "star rewards");
}

// Does not look at the fan or at open popups, so these keys ask for the video whatever is on the
// screen.
void MenuLayer::onKeyReleased(eng::KeyCode code, eng::Event*) {
  if (code != eng::KeyCode::KEY_BACK && code != eng::KeyCode::KEY_BACKSPACE && code != eng::KeyCode::KEY_RETURN) return;
  AdHelper::getInstance()->showRewardedVideoAd(kRewardVideo);
}

// --- for tests --------------------------------------------------------------------------------

std::string MenuLayer::getCoinText() const { return _coinLabel ? _coinLabel->getString() : ""; }
// In these getters a widget missing from the layout reads as empty text or as not shown, so they
// can be called even when a label was not found.
std::string MenuLayer::getSoulText() const { return _soulLabel ? _soulLabel->getString() : ""; }
std::string MenuLayer::getLivesText() const { return _livesLabel ? _livesLabel->getString() : ""; }
std::string MenuLayer::getCountdownText() const { return _countdownLabel ? _countdownLabel->getString() : ""; }
bool MenuLayer::isCountdownShown() const { return _countdownBg && _countdownBg->isVisible(); }
std::string MenuLayer::getClaimCountdownText() const { return _claimCountdown ? _claimCountdown->getString() : ""; }
bool MenuLayer::isClaimCountdownShown() const { return _claimCountdown && _claimCountdown->isVisible(); }

}  // namespace qv
