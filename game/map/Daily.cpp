/*
 * Decides which day of the reward track a login gets, stores the login, and pays out the reward
 * when the claim button is released. init() does the streak work once and leaves the result in
 * `_day`, which the marks, grant() and the icon's flight then read. A claim runs in a fixed order:
 * the reward is stored first, then the picture flies, and the popup closes part way through that
 * flight. The message that a reward has arrived goes out when the icon lands, or at once when
 * there is no icon to fly.
 */
#include "game/map/Daily.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Director.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/core/Currency.h"
#include "game/core/MsgManager.h"
#include "game/core/MsgNames.h"
#include "game/core/UserData.h"
#include "game/core/VisibleRect.h"
#include "game/ui/OnTop.h"

namespace qv {

// Day d sits at index d - 1. KIND_PROP does not say which prop is meant: grant() picks it by day
// number, so moving a prop to another day means changing the cases there too.
const Daily::Reward Daily::kTrack[kDays] = {
    {KIND_COINS, 100, "UI_WorldMap_jinbi.png"},  {KIND_SOULS, 5, "UI_UP_jingyuan.png"},
    {KIND_COINS, 300, "UI_WorldMap_jinbi.png"},  {KIND_PROP, 1, "UI_daoju_xingxing.png"},
    {KIND_SOULS, 10, "UI_UP_jingyuan.png"},      {KIND_PROP, 1, "UI_daoju_jiabushu.png"},
    {KIND_SOULS, 25, "UI_UP_jingyuan.png"},
};

namespace {
constexpr const char* kAmountDigits = "res/UI_MR_jingyuanshuzi.png";

std::string dayName(const char* prefix, int day) { return prefix + std::to_string(day); }
}  // namespace

Daily* Daily::create() {
  auto* layer = new Daily();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

int64_t Daily::localMidnight(int64_t now, int daysBack) {
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm local{};
  localtime_r(&t, &local);
  // Calendar arithmetic: mktime normalises the day of the month and finds the offset (summer or
  // winter time) that held at that midnight.
  local.tm_mday -= daysBack;
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  // A negative value makes mktime work out summer or winter time itself. The flag left by
  // localtime_r belongs to `now` and could put the result an hour off if the clocks changed in
  // between.
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local));
}

// With `now` on Wednesday at 10:00, a last login from Tuesday 00:00 up to but not including
// Wednesday 00:00 continues the streak. Monday 23:59 is too early; Wednesday 00:00 or later is not
// yesterday either, so both give false.
bool Daily::streakContinues(int64_t lastLogin, int64_t now) {
  if (lastLogin == 0) return true;
  return lastLogin >= localMidnight(now, 1) && lastLogin < localMidnight(now, 0);
}

// The day is clamped to the track, so 0 is treated as day 1 and 9 as day 7.
eng::Vec2 Daily::flightTarget(int day) {
  switch (kTrack[std::clamp(day, 1, kDays) - 1].kind) {
    case KIND_COINS: return VisibleRect::rightTop() + eng::Vec2(-46, -60);
    case KIND_SOULS: return VisibleRect::rightTop() + eng::Vec2(-46, -150);
    default: return VisibleRect::leftBottom() + eng::Vec2(190, 56);
  }
}

bool Daily::init() {
  if (!PopBaseLayer::init(kLayout, POP_ENTER_DROP, POP_EXIT_RISE, true)) return false;
  UserData* ud = UserData::getInstance();
  const int64_t now = eng::Clock::now();
  const int64_t last = ud->getLastLoginDay();
  const bool continues = streakContinues(last, now);

  const int stored = ud->getContinueDays();
  // `_day` keeps the value read before the update below: the popup offers the stored day, while
  // the update prepares the next login.
  _day = stored;
  if (stored < 8 && stored >= 1) {
    if (continues) {
      ud->continueDaysUpdate();
    } else {
      ud->setContinueDaysToOne();
      _day = 1;
    }
  } else {
    // Day 8 or more (or a damaged value below 1) starts the track again.
    _day = 1;
    ud->setContinueDaysToOne();
  }
  // The login is stored now, claimed or not. It never moves back: after the clock was set back
  // the next daily waits for a calendar day after the one already greeted.
  ud->setLastLoginDay(std::max(last, now));

  registerButton(kClaimButton, [this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuGetCallback(s, t); });
  for (int d = 1; d <= kDays; ++d) {
    // On day 3 the highlight lies on day 3 and the ticks on days 1 and 2; the tick of the current
    // day waits for the claim.
    if (eng::ui::Widget* h = getWidgetByName(dayName("Image_xuanzhong_", d))) h->setVisible(d == _day);
    if (eng::ui::Widget* mark = getWidgetByName(dayName("Image_duigou", d))) mark->setVisible(d < _day);
  }
  return true;
}

bool Daily::grant() {
  const Reward& r = kTrack[_day - 1];
  UserData* ud = UserData::getInstance();
  return ud->saveTogether("a daily reward", [&] {
    switch (_day) {
      case 4: ud->setPropHammerUpdate(r.amount); break;
      case 6: ud->setPropAddUpdate(r.amount); break;
      default:
        if (r.kind == KIND_COINS) {
          // A negative stored balance counts as 0, so it does not eat into the reward.
          ud->setCoinNum(addCurrency(std::max(0, ud->getCoinNum()), r.amount));
        } else {
          ud->setSoulNum(addCurrency(std::max(0, ud->getSoulNum()), r.amount));
        }
        break;
    }
  });
}

void Daily::menuGetCallback(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  // `_claimed` stays set for the life of the popup, so later button events cannot pay twice.
  if (type != eng::ui::Widget::TouchEventType::ENDED || _claimed || isClosing()) return;
  buttonDisable(sender);
  _claimed = true;
  grant();
  const Reward& r = kTrack[_day - 1];

  if (eng::ui::Widget* mark = getWidgetByName(dayName("Image_duigou", _day))) {
    mark->setVisible(true);
    mark->setOpacity(0);
    mark->setScale(5.0f);
    mark->runAction(eng::EaseBounceOut::create(eng::Spawn::create(eng::FadeIn::create(0.3f), eng::ScaleTo::create(0.3f, 1.0f))));
  }

  eng::Scene* running = eng::Director::getInstance()->getRunningScene();
  eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(r.image);
  if (!running || !icon) {
    // Without the picture the reward still counts and the popup still goes.
    if (!icon) eng::log("Daily: no picture %s for day %d", r.image, _day);
    MsgManager::getInstance()->sendMsg(kEvtGetPropCoinSoul, r.kind);
    close();
    return;
  }
  eng::ui::Widget* dayIcon = getWidgetByName(dayName("Image_icon_", _day));
  // The icon is added to the running scene, not to the popup, so its start has to be in world
  // coordinates.
  const eng::Vec2 from = dayIcon && dayIcon->getParent() ? dayIcon->getParent()->convertToWorldSpace(dayIcon->getPosition())
                                                         : VisibleRect::center();
  icon->setPosition(from);
  const eng::Size size = icon->getContentSize();
  if (eng::LabelAtlas* amount = eng::LabelAtlas::create(std::to_string(r.amount), kAmountDigits, 14, 18, '0')) {
    amount->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    amount->setPosition(eng::Vec2(size.width / 2, size.height / 2 - 30));
    icon->addChild(amount);
  }
  addOnTop(running, icon);
  const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
  const int kind = r.kind;
  // The popup goes while the icon is still in the air: the icon holds it until then.
  eng::RefPtr<Daily> self(this);
  // The popup closes after 0.3 + 0.3 + 1.0 = 1.6 s, and the icon lands 0.3 s later, at 1.9 s, when
  // the message is sent. The target is worked out now, while the sequence is being built.
  icon->runAction(eng::Sequence::create(
      eng::DelayTime::create(0.3f),
      eng::Spawn::create(eng::MoveTo::create(0.3f, eng::Vec2(visible.width / 2, visible.height / 2)), eng::ScaleTo::create(0.3f, 2.0f)),
      eng::DelayTime::create(1.0f), eng::CallFunc::create([self] { self->close(); }),
      eng::Spawn::create(eng::EaseOut::create(eng::MoveTo::create(0.3f, flightTarget(_day)), 4.0f), eng::ScaleTo::create(0.3f, 1.0f)),
      eng::CallFunc::create([kind] { MsgManager::getInstance()->sendMsg(kEvtGetPropCoinSoul, kind); }), eng::FadeOut::create(0.2f),
      eng::RemoveSelf::create()));
}

// Sent whether or not the reward was claimed.
void Daily::beforeRemove() { MsgManager::getInstance()->sendMsg(kEvtDailyClose); }

}  // namespace qv
