/*
 * Launches reward bubbles on a repeating tick and pays out the ones that are popped. The tick
 * draws a number, picks the empty or the content kind and starts a parked bubble from the pool
 * that init built; getCanTouch tells a bubble under way from a parked one. A pop comes back as an
 * event to onEventBubble, which writes the reward to UserData before the picture takes off. A
 * scene change during the flight therefore loses the animation, not the reward.
 */
#include "game/map/LevelOverstory.h"

#include <algorithm>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "game/core/Currency.h"
#include "game/core/GTimer.h"
#include "game/core/MsgManager.h"
#include "game/core/UserData.h"
#include "game/core/VisibleRect.h"

namespace qv {

namespace {

constexpr float kGrowTime = 0.3f;
constexpr float kGrowScale = 1.3f;
constexpr float kFlyTime = 0.6f;
constexpr float kFlyScale = 0.5f;
constexpr float kFlyEaseRate = 3.0f;
}  // namespace

LevelOverstory* LevelOverstory::create() {
  auto* layer = new LevelOverstory();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool LevelOverstory::init() {
  if (!eng::Layer::init()) return false;
  // Scheduled under a key so that onEnter can ask whether the tick still runs and does not start a
  // second one.
  schedule([this](float dt) { updateRunBubble(dt); }, kLaunchInterval, kLaunchKey);
  // The game's clock, not the system's: a scripted run sets it, so its bubbles come the same way.
  eng::Random::global().seed(static_cast<uint64_t>(eng::Clock::now()));

  _bubbles.clear();
  for (int i = 0; i < kBubbleCount; ++i) {
    // The index is cast straight to a kind, so the content kinds must fill the enum without a gap
    // below kBubbleTypeCount.
    const auto type = static_cast<Bubble_Type>(i < kBubbleTypeCount ? i : BUBBLE_NONE);
    Bubble* bubble = Bubble::create();
    // A bubble that cannot be made just leaves the pool smaller; the loops go over _bubbles, not
    // up to kBubbleCount.
    if (!bubble) continue;
    bubble->setAttribute(type, eng::Vec2(0, 0));
    bubble->notBubble();
    addChild(bubble);
    _bubbles.emplace_back(bubble);
  }
  registerCustomEvent(this, kEvtCellBubble, [this](eng::EventCustom* event) { onEventBubble(event); });
  return true;
}

void LevelOverstory::onEnter() {
  eng::Layer::onEnter();
  if (!isScheduled(kLaunchKey)) schedule([this](float dt) { updateRunBubble(dt); }, kLaunchInterval, kLaunchKey);
}

void LevelOverstory::updateRunBubble(float) {
  const double u = Bubble::randomUnit();
  // A draw of 0.0199 gives 1.99 and launches a content bubble, 0.02 gives 2 and launches an empty
  // one. If the chosen sort has none parked, the tick passes without a launch.
  if (u * 100.0 < kLuckyPercent) {
    isCreateNoNone();
    return;
  }
  isCreateNone();
}

bool LevelOverstory::isCreateNone() {
  for (const auto& bubble : _bubbles) {
    if (bubble->getType() != BUBBLE_NONE || bubble->getCanTouch()) continue;
    bubble->setDurationTime(Bubble::kDefaultDuration);
    bubble->runBubble();
    return true;
  }
  return false;
}

bool LevelOverstory::isCreateNoNone() {
  std::vector<Bubble*> free;
  for (const auto& bubble : _bubbles)
    if (bubble->getType() != BUBBLE_NONE && !bubble->getCanTouch()) free.push_back(bubble.get());
  if (free.empty()) return false;
  // Needs the check for an empty list above, or the remainder would divide by zero. The cast to an
  // unsigned type keeps the index in range for a negative number too.
  Bubble* chosen = free[static_cast<size_t>(eng::Random::global().nextInt()) % free.size()];
  chosen->setDurationTime(Bubble::kDefaultDuration);
  chosen->runBubble();
  return true;
}

// The offsets for coins, lives and souls are the same as in MapLayer::coinHpSoulAct; a counter
// that moves needs both changed.
eng::Vec2 LevelOverstory::flightTarget(Bubble_Type type) {
  switch (type) {
    case BUBBLE_COIN: return VisibleRect::rightTop() + eng::Vec2(-55, -85);
    case BUBBLE_HP: return VisibleRect::leftTop() + eng::Vec2(50, -93);
    case BUBBLE_SOUL: return VisibleRect::rightTop() + eng::Vec2(-47, -196);
    default: return VisibleRect::leftBottom() + eng::Vec2(190, 55);
  }
}

const char* LevelOverstory::flightEvent(Bubble_Type type) {
  switch (type) {
    case BUBBLE_COIN: return kEvtWinAddCoins;
    case BUBBLE_HP: return kEvtWinAddHp;
    case BUBBLE_SOUL: return kEvtWinAddSoul;
    default: return kEvtMsgNone;
  }
}

void LevelOverstory::onEventBubble(eng::EventCustom* event) {
  Bubble* bubble = msgObject<Bubble>(event);
  // Another layer's bubble is granted by that layer.
  if (!bubble || std::none_of(_bubbles.begin(), _bubbles.end(), [bubble](const auto& b) { return b.get() == bubble; }))
    return;
  if (bubble->getType() == BUBBLE_NONE) return;
  grant(bubble->getType());
  flyIcon(bubble);
}

void LevelOverstory::grant(Bubble_Type type) {
  UserData* ud = UserData::getInstance();
  switch (type) {
    case BUBBLE_COIN: ud->setCoinNum(addCurrency(ud->getCoinNum(), 1)); break;
    case BUBBLE_HP:
      ud->hpUpdate(1);
      // Comes after hpUpdate, so the timer reloads with the new number of lives in place.
      GTimer::getInstance()->reloadHp();
      break;
    case BUBBLE_SOUL: ud->setSoulNum(addCurrency(ud->getSoulNum(), 1)); break;
    case BUBBLE_HAMMER: ud->setPropHammerUpdate(1); break;
    case BUBBLE_HAND: ud->setPropHandUpdate(1); break;
    case BUBBLE_LINE: ud->setPropLineUpdate(1); break;
    case BUBBLE_ADD: ud->setPropAddUpdate(1); break;
    default: break;
  }
}

void LevelOverstory::flyIcon(Bubble* bubble) {
  eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(bubble->getContentImage());
  if (!icon) {
    // Without a picture there is no landing, so the message goes out at once.
    MsgManager::getInstance()->sendMsg(flightEvent(bubble->getType()));
    return;
  }
  icon->setPosition(convertToNodeSpace(bubble->convertToWorldSpace(bubble->getPoppedAt())));
  addChild(icon);
  const eng::Vec2 target = convertToNodeSpace(flightTarget(bubble->getType()));
  // Kind and event are read now; the bubble may be launched again before the picture lands.
  const std::string arrived = flightEvent(bubble->getType());
  // The message goes out after 0.3 s of growing and 0.6 s of flight, just before the picture
  // removes itself.
  icon->runAction(eng::Sequence::create(
      eng::ScaleTo::create(kGrowTime, kGrowScale),
      eng::EaseOut::create(
          eng::Spawn::create(eng::ScaleTo::create(kFlyTime, kFlyScale), eng::MoveTo::create(kFlyTime, target)),
          kFlyEaseRate),
      eng::CallFunc::create([arrived] { MsgManager::getInstance()->sendMsg(arrived); }), eng::RemoveSelf::create()));
}

}  // namespace qv
