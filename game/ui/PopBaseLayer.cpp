/*
 * Carries a popup through its entry, its close and its removal. init prepares it with a
 * transparent background and the root at its starting place, startPop brings both in, and close
 * plays the exit and ends in finishClose, which calls beforeRemove and takes the popup out of its
 * parent. Entry and exit each use the layout's timeline animation when it has one, and otherwise
 * an action on the root picked by the enter or exit type. The layer's own opacity is the
 * background, animated apart from the root, and flags keep entry and exit from running twice.
 */
#include "game/ui/PopBaseLayer.h"

#include "engine/events/EventListener.h"

#include "engine/actions/Actions.h"
#include "engine/platform/Director.h"
#include "engine/scene/ParticleBatchNode.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Timeline.h"
#include "game/core/VisibleRect.h"

namespace qv {

const eng::Vec2 PopBaseLayer::kFromLeftPoint{43.0f, 497.0f};
const eng::Vec2 PopBaseLayer::kFromRightPoint{439.72f, 487.64f};

namespace {
// Tags of the entry's actions, so that an exit can stop them and leave the timeline alone.
constexpr int kEnterActionTag = 0x5051;
constexpr int kFadeActionTag = 0x5052;

// Both are places for the root, whose usual home is (0, 0).
const eng::Vec2 kAbove{0.0f, 1000.0f};
const eng::Vec2 kBottomLeftOff{-360.0f, -600.0f};

eng::Action* tagged(eng::Action* action, int tag) {
  if (action) action->setTag(tag);
  return action;
}
}  // namespace

// With startNow false the popup stays in its starting state until startPop is called.
// placeForEnter is skipped for a timeline entry, because no action would bring the root home
// again.
bool PopBaseLayer::init(const std::string& layoutName, int enterType, int exitType, bool startNow) {
  if (!BaseLayer::init(layoutName, eng::Color4B(0, 0, 0, kBgAlpha))) return false;
  registerTouchEvent();
  registerButton(kCloseButton, [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    menuCallbackClose(sender, type);
  });
  _enterType = enterType;
  _exitType = exitType;
  setOpacity(0);
  _timelineDriven = _timeline && _timeline->isAnimationInfoExists(kEnterAnimation);
  if (!_timelineDriven) placeForEnter();
  if (startNow) startPop();
  return true;
}

// Entry and exit share this point. The enter type wins: a popup that came from the right also goes
// back there, and the exit type decides only after another kind of entry.
eng::Vec2 PopBaseLayer::fromPoint() const {
  if (_enterType == POP_ENTER_FROM_RIGHT) return kFromRightPoint;
  if (_enterType == POP_ENTER_FROM_LEFT) return kFromLeftPoint;
  return _exitType == POP_EXIT_TO_RIGHT ? kFromRightPoint : kFromLeftPoint;
}

// Moves the anchor without moving the picture: the position is shifted by as much as the anchor
// travels, in scaled size. A root of 480 x 800 at scale 1 with anchor (0, 0) is shifted by (240,
// 400).
void PopBaseLayer::centreRootAnchor() {
  if (!_root) return;
  const eng::Vec2 centre(0.5f, 0.5f);
  const eng::Vec2 old = _root->getAnchorPoint();
  if (old == centre) return;
  const eng::Size size = _root->getContentSize();
  const eng::Vec2 shift((centre.x - old.x) * size.width * _root->getScaleX(),
                        (centre.y - old.y) * size.height * _root->getScaleY());
  _root->setAnchorPoint(centre);
  _root->setPosition(_root->getPosition() + shift);
}

void PopBaseLayer::placeForEnter() {
  if (!_root) return;
  switch (_enterType) {
    case POP_ENTER_DROP:
      _root->setPosition(kAbove);
      break;
    case POP_ENTER_DROP_FADE:
      _root->setPosition(kAbove);
      _root->setOpacity(0);
      break;
    case POP_ENTER_SHRINK:
      _root->setPosition(kBottomLeftOff);
      _root->setScale(3.0f);
      break;
    case POP_ENTER_GROW:
      _root->setScale(0.0f);
      // For a root anchored at its bottom-left corner, moving to (0, 0) while scaling up keeps the
      // picture centred. With the centre at (240, 400) and a 480 x 800 root, half way it stands at
      // (120, 200) with scale 0.5 and covers x from 120 to 360.
      _root->setPosition(VisibleRect::center());
      break;
    case POP_ENTER_FROM_LEFT:
    case POP_ENTER_FROM_RIGHT:
      _root->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
      _root->setScale(0.0f);
      _root->setPosition(fromPoint());
      break;
    default:  // in place
      break;
  }
}

// Works once; later calls return at once. Without a root nothing starts, and the flag stays clear.
void PopBaseLayer::startPop() {
  if (_popStarted || !_root) return;
  _popStarted = true;
  if (_timelineDriven) {
    timelineEnter();
    return;
  }
  const eng::Vec2 home(0, 0);
  eng::FiniteTimeAction* enter = nullptr;
  switch (_enterType) {
    case POP_ENTER_DROP:
      enter = eng::EaseBackOut::create(eng::MoveTo::create(0.3f, home));
      break;
    case POP_ENTER_DROP_FADE:
      // The fade waits 0.2 s and takes 0.1 s, so it ends together with the move.
      enter = eng::Spawn::create(eng::EaseBackOut::create(eng::MoveTo::create(0.3f, home)),
                                 eng::Sequence::create(eng::DelayTime::create(0.2f), eng::FadeIn::create(0.1f)));
      break;
    case POP_ENTER_SHRINK:
      enter = eng::Spawn::create(eng::EaseIn::create(eng::MoveTo::create(0.3f, home), 3.0f),
                                 eng::EaseIn::create(eng::ScaleTo::create(0.3f, 1.0f), 3.0f));
      break;
    case POP_ENTER_GROW:
      enter = eng::Spawn::create(eng::MoveTo::create(0.1f, home), eng::ScaleTo::create(0.1f, 1.0f));
      break;
    case POP_ENTER_FROM_LEFT:
    case POP_ENTER_FROM_RIGHT: {
      // The root is anchored at its centre: home is the middle of the area it covers.
      const eng::Size size = _root->getContentSize();
      const eng::Vec2 middle(size.width / 2, size.height / 2);
      enter = eng::Spawn::create(eng::MoveTo::create(0.2f, middle), eng::ScaleTo::create(0.2f, 1.0f));
      break;
    }
    default:
      break;
  }
  // The tag goes on the outermost action, so stopping that one action ends the move, scale and
  // fade together.
  if (enter) _root->runAction(tagged(enter, kEnterActionTag));
  if (_enterType != POP_ENTER_NONE) runAction(tagged(eng::FadeTo::create(0.5f, kBgAlpha), kFadeActionTag));
}

void PopBaseLayer::timelineEnter() {
  runAction(tagged(eng::FadeTo::create(0.5f, kBgAlpha), kFadeActionTag));
  if (eng::ParticleSystem* bubbles = eng::ParticleSystem::create(kEnterParticle)) {
    // The emitter removes itself when its particles are done; the batch node stays with the popup.
    bubbles->setAutoRemoveOnFinish(true);
    bubbles->setPosition(240, 0);
    eng::ParticleBatchNode* batch = eng::ParticleBatchNode::create(500);
    batch->addChild(bubbles);
    addChild(batch);
  }
  _timeline->play(kEnterAnimation, false);
}

// Blocks only the close button's path: close() does not look at this flag, so code can still close
// the popup.
void PopBaseLayer::setCloseEnable(bool enable) {
  _closeEnabled = enable;
  if (eng::ui::Widget* button = getWidgetByName(kCloseButton)) button->setEnabled(enable);
}

// Sets _closing, while close() tests _exiting. If both used one flag, the call below would return
// at once and the popup would stay.
void PopBaseLayer::menuCallbackClose(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  if (_closing || !_closeEnabled) return;
  _closing = true;
  if (auto* button = dynamic_cast<eng::Node*>(sender)) {
    button->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 1.2f), eng::ScaleTo::create(0.1f, 1.0f)));
  }
  close();
}

void PopBaseLayer::close() {
  // A second close (the timer and a tap, two taps) would run beforeRemove twice.
  if (_exiting) return;
  _exiting = true;
  _closing = true;
  // A popup on its way out no longer holds the screen: the touch goes to what lies beneath.
  if (_touchListener) _touchListener->setEnabled(false);
  setOpacity(0);
  // An entry fade left running would darken the background again during the exit.
  stopActionByTag(kFadeActionTag);
  if (_root) _root->stopActionByTag(kEnterActionTag);

  // Looked up apart from the entry, so a popup may come in by actions and leave by its timeline,
  // or the other way round.
  if (_timeline && _timeline->isAnimationInfoExists(kExitAnimation)) {
    _timelineDriven = true;
    _timeline->play(kExitAnimation, false);
    // Removal waits a fixed time and not the end of the animation, so an exit animation longer
    // than kTimelineExitTime is cut off.
    runAction(eng::Sequence::create(eng::DelayTime::create(kTimelineExitTime),
                                    eng::CallFunc::create([this] { finishClose(); })));
    return;
  }
  _timelineDriven = false;
  if (!_root) {
    // With no root to animate, the layer itself runs the callback, so removal still comes through
    // an action as on the other paths.
    runAction(eng::CallFunc::create([this] { finishClose(); }));
    return;
  }

  eng::FiniteTimeAction* exit = nullptr;
  switch (_exitType) {
    case POP_EXIT_RISE:
      exit = eng::EaseBackIn::create(eng::MoveTo::create(0.5f, kAbove));
      break;
    case POP_EXIT_RISE_FADE:
      exit = eng::Spawn::create(eng::EaseBackIn::create(eng::MoveTo::create(0.5f, kAbove)), eng::FadeOut::create(0.4f));
      break;
    case POP_EXIT_SWELL:
      exit = eng::Spawn::create(eng::EaseOut::create(eng::MoveTo::create(0.3f, kBottomLeftOff), 3.0f),
                                eng::EaseOut::create(eng::ScaleTo::create(0.3f, 3.0f), 3.0f));
      break;
    case POP_EXIT_SHRINK:
      // The reverse of the growing entry: the root moves to the centre as it shrinks to nothing.
      exit = eng::Spawn::create(eng::EaseIn::create(eng::MoveTo::create(0.1f, VisibleRect::center()), 2.0f),
                                eng::EaseIn::create(eng::ScaleTo::create(0.1f, 0.0f), 2.0f));
      break;
    case POP_EXIT_TO_LEFT:
    case POP_EXIT_TO_RIGHT:
      // Shrinking into a point needs the root anchored at its centre.
      centreRootAnchor();
      exit = eng::Spawn::create(eng::EaseIn::create(eng::MoveTo::create(0.2f, fromPoint()), 2.0f),
                                eng::EaseIn::create(eng::ScaleTo::create(0.2f, 0.0f), 2.0f));
      break;
    default:
      break;
  }
  // Runs on the root after the exit action, or alone when the type has none, so each exit type
  // ends in finishClose.
  eng::FiniteTimeAction* done = eng::CallFunc::create([this] { finishClose(); });
  if (exit) {
    _root->runAction(eng::Sequence::create(exit, done));
  } else {
    _root->runAction(done);
  }
  if (_exitType != POP_EXIT_NONE) runAction(eng::FadeOut::create(0.4f));
}

void PopBaseLayer::finishClose() {
  // The parent may hold the last reference; keep the popup until the end of the frame so that
  // nothing of it is freed while its own action is still on the stack.
  retain();
  autorelease();
  // Comes before the removal, so the popup still has its parent while beforeRemove runs.
  beforeRemove();
  removePopLayer();
}

void PopBaseLayer::removePopLayer() { removeFromParentAndCleanup(true); }

void PopBaseLayer::onEnter() { BaseLayer::onEnter(); }

// The timeline is paused and loses both animations before the base class leaves the scene.
// Afterwards the lookup in close() no longer finds an exit animation.
void PopBaseLayer::onExit() {
  if (_timeline) {
    _timeline->pause();
    _timeline->removeAnimationInfo(kEnterAnimation);
    _timeline->removeAnimationInfo(kExitAnimation);
  }
  BaseLayer::onExit();
}

}  // namespace qv
