/*
 * Runs a guide for one tag from creation to removal. initWithTag builds the mask, ripple and
 * finger, starts listening for touches and calls showGuide, which places everything on the tag's
 * spot and arms the touch after a delay. onTouchBegan swallows each touch and passes an armed one
 * near enough to the spot on to spotTouched. That marks the guide done, schedules its removal and
 * only then posts the tag's event, because the receiver may remove the guide.
 */
#include "game/ui/LevelGuide.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/platform/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/core/MsgManager.h"
#include "game/core/MsgNames.h"
#include "game/core/VisibleRect.h"
#include "game/platform/UMengHelper.h"
#include "game/ui/GuidePieces.h"

namespace qv {

namespace {
constexpr const char* kArmKey = "level_guide.arm";
// Marks the dark layer's fade so that the closing fade can stop an opening one still running;
// otherwise both would drive the same opacity.
constexpr int kDarkActionTag = 0x6801;
// The sheets of the finger, the light circle and the ripple.
constexpr const char* kSheets[] = {"res/UI_zhuangshi.plist", "images/ball.plist"};

// Tags 5 and 6 point at big buttons: a bigger pulse and no light circle.
bool bigSpot(int tag) { return tag == 5 || tag == 6; }
}  // namespace

// The offsets are counted from the visible area and not from the buttons, so they must follow any
// move of a button in the layouts. With the centre at (240, 400), tag 2 gives (130, 347).
eng::Vec2 LevelGuide::spotForTag(int tag) {
  switch (tag) {
    case 2: return VisibleRect::center() + eng::Vec2(-110, -53);
    case 3: return VisibleRect::center() + eng::Vec2(10, -53);
    case 4: return VisibleRect::center() + eng::Vec2(125, -53);
    case 5: return VisibleRect::center() + eng::Vec2(50, -185);
    case 6: return VisibleRect::center() + eng::Vec2(20, -208);
    case 7: return VisibleRect::top() + eng::Vec2(30, -100);
    default: return guide::kHiddenSpot;
  }
}

const char* LevelGuide::eventForTag(int tag) {
  switch (tag) {
    case 2: return kEvtGuideBuy1;
    case 3: return kEvtGuideBuy2;
    case 4: return kEvtGuideBuy3;
    case 5: return kEvtOpenEnterLayer;
    case 6: return kEvtGuideStartGame;
    case 7: return kEvtGuideGetDailyGitf;
    default: return nullptr;
  }
}

// The guide comes back autoreleased: the caller must add it to a parent to keep it. A failed init
// deletes it here, before any pool knows of it.
LevelGuide* LevelGuide::createWithTag(int tag) {
  auto* guide = new LevelGuide();
  if (!guide->initWithTag(tag)) {
    delete guide;
    return nullptr;
  }
  guide->autorelease();
  return guide;
}

bool LevelGuide::initWithTag(int tag) {
  if (tag < kFirstTag || tag > kLastTag) {
    eng::log("LevelGuide: no guide with tag %d", tag);
    return false;
  }
  const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
  if (!initWithColor(eng::Color4B(0, 0, 0, 0), visible.width, visible.height)) return false;
  setName("LevelGuide");
  _tag = tag;
  _lightCircle = !bigSpot(tag);
  _distanceCheck = true;

  eng::SpriteFrameCache& frames = eng::SpriteFrameCache::getInstance();
  // The sheets have to be in the cache before the pieces are made, since the finger and the ripple
  // look up their frames at creation.
  for (const char* sheet : kSheets) {
    if (!frames.isSpriteFramesWithFileLoaded(sheet)) frames.addSpriteFramesWithFile(sheet);
  }

  guide::HoleMask mask = guide::makeHoleMask(visible);
  _mask = mask.clip;
  _stencil = mask.stencil;
  _dark = mask.dark;
  // Ripple and finger lie beside the mask at a higher z, so the darkening never covers them.
  addChild(_mask, 1);
  _ripple = guide::makeRipple();
  addChild(_ripple, 2);
  _finger = guide::makeFinger();
  addChild(_finger, 3);

  // Every touch stops here while the guide exists.
  _touchListener = eng::EventListenerTouchOneByOne::create();
  _touchListener->setSwallowTouches(true);
  _touchListener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);

  showGuide();
  return true;
}

void LevelGuide::showGuide() {
  _spot = spotForTag(_tag);
  // A repeated call restarts the arming delay instead of leaving two timers.
  unschedule(kArmKey);
  scheduleOnce([this](float) { _touchArmed = true; }, kArmDelay, kArmKey);

  // A big spot pulses between 0.975 and 1.2 (0.65 and 0.8 times 1.5), the others between 0.65 and
  // 0.8.
  const float k = bigSpot(_tag) ? 1.5f : 1.0f;
  const float rest = guide::kFingerScale * k, big = 0.8f * k;
  _finger->stopAllActions();
  _finger->setScale(rest);
  _finger->setPosition(_spot);
  _finger->setVisible(true);
  _finger->runAction(eng::RepeatForever::create(eng::Sequence::create(
      eng::ScaleTo::create(0.3f, big), eng::ScaleTo::create(0.3f, rest), eng::ScaleTo::create(0.3f, big),
      eng::ScaleTo::create(0.3f, rest), eng::DelayTime::create(0.5f))));

  eng::Sprite* ripple = _ripple;
  // Each call builds a new action, because one action object cannot stand twice in a sequence. A
  // ring waits 0.3 s while the finger grows, then spreads for 0.3 s while it shrinks. Two rings
  // and the pause take 1.7 s, as long as one finger cycle, so the two loops stay in step.
  auto ring = [ripple]() -> eng::FiniteTimeAction* {
    return eng::Sequence::create(eng::DelayTime::create(0.3f), eng::CallFunc::create([ripple] {
                                   ripple->setScale(0.1f);
                                   ripple->setOpacity(255);
                                 }),
                                 eng::Spawn::create(eng::ScaleTo::create(0.3f, 0.6f), eng::FadeOut::create(0.3f)));
  };
  _ripple->stopAllActions();
  _ripple->setPosition(_spot);
  _ripple->setOpacity(0);
  _ripple->setVisible(true);
  _ripple->runAction(eng::RepeatForever::create(eng::Sequence::create(ring(), ring(), eng::DelayTime::create(0.5f))));

  if (_lightCircle) {
    // As a child of the stencil the circle is not drawn as a picture; its shape cuts the hole in
    // the darkening.
    if (eng::Sprite* light = guide::makeLightCircle(_spot)) _stencil->addChild(light);
  }
  _dark->stopActionByTag(kDarkActionTag);
  auto* fade = eng::FadeTo::create(0.3f, guide::kDarkAlpha);
  fade->setTag(kDarkActionTag);
  _dark->runAction(fade);
}

bool LevelGuide::onTouchBegan(eng::Touch* touch, eng::Event*) {
  // Taken (and so swallowed) whatever happens next.
  if (!_touchArmed || _done) return true;
  // A touch exactly 80 away still counts. An offset of (60, 50) is about 78 away and passes; (60,
  // 60) is about 85 away and is only swallowed.
  if (_distanceCheck && touch->getLocation().distance(_spot) > kTouchRadius) return true;
  spotTouched();
  return true;
}

// Clearing the arming and setting _done first makes the event go out once, even if more touches
// arrive during the removal delay.
void LevelGuide::spotTouched() {
  _touchArmed = false;
  _done = true;
  unschedule(kArmKey);
  _dark->stopActionByTag(kDarkActionTag);
  auto* fade = eng::FadeTo::create(0.3f, 0);
  fade->setTag(kDarkActionTag);
  _dark->runAction(fade);
  // Without its holes the darkening covers the whole area evenly while it fades away.
  _stencil->removeAllChildren();
  _finger->setVisible(false);
  _ripple->stopAllActions();
  _ripple->setVisible(false);

  // The guide may be gone before the event returns (the popup it lies on can go): what it does
  // afterwards is set up first.
  eng::Sprite* finger = _finger;
  eng::LayerColor* dark = _dark;
  // The delay equals the 0.3 s fade, so the guide leaves when the darkening is gone. The captured
  // nodes live in the guide's own tree and the action runs on the guide, so they last as long as
  // it does.
  runAction(eng::Sequence::create(eng::DelayTime::create(kRemoveDelay), eng::CallFunc::create([finger, dark] {
                                    finger->stopAllActions();
                                    finger->setVisible(false);
                                    dark->stopAllActions();
                                  }),
                                  eng::RemoveSelf::create()));
  if (_tag == 5) UMengHelper::getInstance()->costomEvent(um::kLevelMapClickLv1);
  if (const char* name = eventForTag(_tag)) MsgManager::getInstance()->sendMsg(name);
}

}  // namespace qv
