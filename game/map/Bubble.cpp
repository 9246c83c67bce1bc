/*
 * Runs one bubble through launch, rise, pop and parking, reusing the same shell sprite each time.
 * runBubble places the shell and starts the stored rise, which parks the bubble through notBubble
 * if nobody touches it. A touch stops the rise and plays the burst, whose end sends the message
 * and then parks the bubble. _canTouch and _active must both be set for a touch to count;
 * activateBubble sets them together.
 */
#include "game/map/Bubble.h"

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/core/MsgManager.h"
#include "game/field/PhyAnim.h"

namespace qv {

// Indexed directly by Bubble_Type, so the order must follow the enum: entry 4 is the picture for
// BUBBLE_HAMMER.
const char* const BubbleTypeName[kBubbleTypeCount] = {
    "",
    "UI_WorldMap_jinbi.png",
    "UI_WIN_xin.png",
    "UI_UP_jingyuan.png",
    "UI_daoju_xingxing.png",
    "UI_daoju_shouqiu.png",
    "UI_daoju_mogu.png",
    "UI_daoju_jiabushu.png",
};

// Offsets from the launch spot, 100 higher at each step: a shell launched at x 200 passes x 240 at
// height 100 and x 160 at height 200.
const eng::Vec2 Bubble::pointNumber[kPathPoints] = {
    {0, 0},     {40, 100},  {-40, 200}, {40, 300}, {-40, 400},
    {40, 500},  {-40, 600}, {40, 700},  {-40, 800}, {40, 900},
};

namespace {
// Where a launched shell starts: x in [40, 440) on the bottom edge, scale in [0.5, 1.5).
constexpr float kStartX = 40.0f;
constexpr float kStartSpread = 400.0f;
constexpr float kMinScale = 0.5f;
}  // namespace

// Dividing by 2 to the power 31 maps a draw of 1073741824 to 0.5.
double Bubble::randomUnit() { return static_cast<double>(eng::Random::global().nextInt()) / 2147483648.0; }

Bubble* Bubble::create() {
  auto* bubble = new Bubble();
  if (!bubble->init()) {
    delete bubble;
    return nullptr;
  }
  bubble->autorelease();
  return bubble;
}

bool Bubble::init() {
  if (!eng::Layer::init()) return false;
  _canTouch = false;
  _active = false;
  _durationTime = kDefaultDuration;
  _shellFrame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(kShellFrame);
  _shell = _shellFrame ? eng::Sprite::createWithSpriteFrame(_shellFrame.get())
                       : eng::Sprite::createWithSpriteFrameName(kShellFrame);
  // An empty sprite stands in for a missing picture, because the other methods use _shell without
  // checking it.
  if (!_shell) _shell = eng::Sprite::create();
  addChild(_shell);

  _path.clear();
  const float x = _shell->getPositionX();
  for (const eng::Vec2& p : pointNumber) _path.push_back(eng::Vec2(p.x + x, p.y));
  // Built once and held by _riseAction, so it survives stopAllActions and runBubble can run it
  // again at each launch.
  _riseAction = eng::Sequence::create(
      eng::CardinalSplineBy::create(static_cast<float>(_durationTime), _path, 0.0f),
      eng::CallFunc::create([this] { notBubble(); }));
  return _riseAction != nullptr;
}

void Bubble::setAttribute(Bubble_Type type, const eng::Vec2& position) {
  _shell->setPosition(position);
  // The kind indexes BubbleTypeName in addSprite, so a value outside 0 to 7 is turned into
  // BUBBLE_NONE first.
  if (type < 0 || type >= kBubbleTypeCount) {
    eng::log("Bubble: unknown content kind %d, the bubble stays empty", static_cast<int>(type));
    type = BUBBLE_NONE;
  }
  _type = type;
  addSprite();
}

void Bubble::addSprite() {
  _contentImage = BubbleTypeName[_type];
  // Setting the attributes again replaces the old picture instead of stacking a second one on the
  // shell.
  if (_content) {
    _content->removeFromParentAndCleanup(true);
    _content = nullptr;
  }
  if (_type == BUBBLE_NONE) return;
  _content = eng::Sprite::createWithSpriteFrameName(_contentImage);
  if (!_content) return;
  const eng::Size size = _shell->getContentSize();
  _content->setPosition(size.width / 2, size.height / 2);
  _shell->addChild(_content);
}

void Bubble::runBubble() {
  // Two separate statements fix the order of the draws, place first and size second, so a given
  // seed repeats the same launch. With both at 0.5 the shell starts at x 240 with scale 1.0.
  const double u1 = randomUnit();
  const double u2 = randomUnit();
  _shell->stopAllActions();
  _shell->setPosition(kStartX + kStartSpread * static_cast<float>(u1), 0.0f);
  _shell->setScale(kMinScale + static_cast<float>(u2));
  activateBubble();
  _shell->runAction(_riseAction.get());
}

void Bubble::activateBubble() {
  _active = true;
  _canTouch = true;
  _shell->setVisible(true);
}

void Bubble::notBubble() {
  _shell->stopAllActions();
  // The burst has changed the sprite's frame, so the resting one is put back for the next launch.
  if (_shellFrame) _shell->setSpriteFrame(_shellFrame.get());
  _canTouch = false;
  _shell->setVisible(false);
}

bool Bubble::onTouchBegan(eng::Touch* touch, eng::Event*) {
  if (!_canTouch || !_active || !touch) return false;
  if (!_shell->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) return false;
  // _canTouch stays set until parking, so clearing _active is what refuses a second touch while
  // the burst plays.
  _active = false;
  _poppedAt = _shell->getPosition();
  touchResult();
  return true;
}

void Bubble::touchResult() {
  // Stops the rise, whose closing call would otherwise park the bubble in the middle of its burst.
  _shell->stopAllActions();
  bubbleAnimated(true);
}

void Bubble::bubbleAnimated(bool animate) {
  if (animate) {
    // With no burst animation to play, the end is called at once, so the content is still handed
    // over.
    if (eng::Animate* burst = phyanim::frameAnimate(kPopAnimation, kPopFrameDelay, 1)) {
      _shell->runAction(eng::Sequence::create(burst, eng::CallFunc::create([this] { bubbleAnimatedEnd(); })));
      return;
    }
  }
  bubbleAnimatedEnd();
}

void Bubble::bubbleAnimatedEnd() {
  // A listener may take the bubble off the screen; it stays alive until parked.
  eng::RefPtr<Bubble> self(this);
  if (_type != BUBBLE_NONE) MsgManager::getInstance()->sendMsg(kEvtCellBubble, this);
  notBubble();
}

void Bubble::onEnter() {
  eng::Layer::onEnter();
  if (_touchListener) return;
  eng::EventListenerTouchOneByOne* listener = eng::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](eng::Touch* touch, eng::Event* event) { return onTouchBegan(touch, event); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
  _touchListener = listener;
}

void Bubble::onExit() {
  // The listener goes with the bubble's time on screen.
  if (_touchListener) {
    getEventDispatcher()->removeEventListener(_touchListener);
    _touchListener = nullptr;
  }
  // Stopping the shell also drops a burst still playing, and with it the message at its end.
  notBubble();
  eng::Layer::onExit();
}

}  // namespace qv
