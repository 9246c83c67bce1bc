/*
 * Walks the player through a level's tutorial one step at a time. initWithLv() looks up the step
 * count, builds the popup, the dark mask and the finger, and shows step 1; showGuide() reads the
 * row for _level and _step from kSteps and picks the drag, tap, panel or notice display. A step
 * ends by a touch, the panel's button or an event from the field, and nextGuide() then shows the
 * next one or closes the guide. Touches complete a step only while _touchArmed is set, which a
 * timer does some time after the step appears.
 */
#include "game/ui/GuideLayer.h"

#include <iterator>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/platform/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Timeline.h"
#include "game/core/MsgManager.h"
#include "game/core/VisibleRect.h"

namespace qv {

namespace {

constexpr const char* kArmKey = "guide.arm";
constexpr const char* kNextKey = "guide.next";
// Each new finger, panel or dark action first stops the one carrying its tag, so a fade or slide
// begun midway replaces the old one and leaves the node's other actions alone.
constexpr int kFingerActionTag = 0x6701;
constexpr int kPanelActionTag = 0x6702;
constexpr int kDarkActionTag = 0x6703;

// Points of the visible area the spots are measured from.
// PROP_*: the HUD's prop buttons themselves, so that the hole and the finger fall on the button.
enum class Anchor { C, R, RB, LB, PROP_ADD, PROP_HAMMER, PROP_HAND };

eng::Vec2 anchorPoint(Anchor a) {
  switch (a) {
    case Anchor::PROP_ADD: return VisibleRect::propAdd();
    case Anchor::PROP_HAMMER: return VisibleRect::propHammer();
    case Anchor::PROP_HAND: return VisibleRect::propHand();
    case Anchor::R: return VisibleRect::right();
    case Anchor::RB: return VisibleRect::rightBottom();
    case Anchor::LB: return VisibleRect::leftBottom();
    default: return VisibleRect::center();
  }
}

}  // namespace

// One row of kSteps. The spot is anchorPoint(anchor) + offset; for level 4 step 1 that is 33 left
// of and 90 below the right anchor. A level's steps count from 1 without gaps, since nextGuide()
// just adds one.
struct GuideLayer::StepInfo {
  int level;
  int step;
  Display display;
  Anchor anchor = Anchor::C;
  eng::Vec2 offset;
  // Read for tap and notice steps and for level 6's panel; eventPullDone() and the other panels do
  // not post it.
  const char* event = nullptr;   // posted when the step is completed
  const char* layout = nullptr;  // the panel's explanation
  float nextDelay = 0;           // before the next step
  bool light = true;             // a tap pulse's light circle
  bool moveRight = false;        // a drag demo moving right instead of down
  float holeRotation = 0;
};

namespace {

using D = GuideLayer::Display;

// Every step of every tutorial, in order.
const GuideLayer::StepInfo kSteps[] = {
    {1, 1, D::DRAG, Anchor::C, {23, 0}},
    {1, 2, D::NOTICE, Anchor::C, {0, 0}, kEvtHideRedLine},
    {2, 1, D::NOTICE, Anchor::C, {0, 0}},
    {2, 2, D::DRAG, Anchor::C, {110, -40}},
    {4, 1, D::TAP, Anchor::R, {-33, -90}, kEvtGuideSkillYellow, nullptr, 1.2f},
    {4, 2, D::PANEL, Anchor::C, {0, 0}, nullptr, "UI_DH_gengan.csb"},
    {4, 3, D::DRAG, Anchor::C, {23, -150}, nullptr, nullptr, 0, true, true, 90},
    {5, 1, D::TAP, Anchor::R, {-33, -90}, kEvtGuideSkillYellow},
    {6, 1, D::PANEL, Anchor::C, {0, 0}, kEvtGuidePopPropBar, "UI_DH_bushu.csb", 1.0f},
    {6, 2, D::TAP, Anchor::PROP_ADD, {0, 0}, kEvtGuideUseAdd},
    {8, 1, D::PANEL, Anchor::C, {0, 0}, nullptr, "UI_DH_qingchu.csb"},
    {8, 2, D::TAP, Anchor::PROP_HAMMER, {0, 0}, kEvtGuideUseHammer},
    {8, 3, D::TAP, Anchor::C, {0, -150}, kEvtGuideHammerHit},
    {9, 1, D::TAP, Anchor::R, {-33, 0}, kEvtGuideSkillBlue, nullptr, 1.2f},
    {9, 2, D::PANEL, Anchor::C, {0, 0}, nullptr, "UI_DH_suogan.csb"},
    {10, 1, D::PANEL, Anchor::C, {0, 0}, nullptr, "UI_DH_heiqiu.csb"},
    {10, 2, D::TAP, Anchor::R, {-33, 0}, kEvtGuideSkillBlue},
    {13, 1, D::PANEL, Anchor::C, {0, 0}, nullptr, "UI_DH_yidong.csb"},
    {13, 2, D::TAP, Anchor::PROP_HAND, {0, 0}, kEvtGuideUseHand},
    {13, 3, D::TAP, Anchor::C, {0, -200}, kEvtGuideHandPutdown, nullptr, 0, false},
    {13, 4, D::TAP, Anchor::C, {70, -200}, kEvtGuideHandYes, nullptr, 0, false},
    {15, 1, D::NOTICE, Anchor::C, {0, 0}},
    {15, 2, D::DRAG, Anchor::C, {0, -200}},
    {20, 1, D::TAP, Anchor::R, {-33, 90}, kEvtGuideSkillPurple, nullptr, 1.2f},
    {20, 2, D::PANEL, Anchor::C, {0, 0}, nullptr, "UI_DH_dinggan.csb"},
    {21, 1, D::TAP, Anchor::R, {-33, 90}, kEvtGuideSkillPurple},
    {23, 1, D::PANEL, Anchor::C, {0, 0}, nullptr, "UI_DH_yuanqiu.csb"},
    {34, 1, D::PANEL, Anchor::C, {0, 0}, nullptr, "UI_DH_shanqiu.csb"},
    {51, 1, D::DRAG, Anchor::C, {23, -50}, nullptr, nullptr, 2.0f, true, false, 10},
    {51, 2, D::TAP, Anchor::R, {-100, 0}, kEvtGuideClickCannon, nullptr, 0, false},
};

// The result points into the static table, so a step stays readable after _step has moved on; null
// means there is no such row.
const GuideLayer::StepInfo* findStep(int level, int step) {
  for (const GuideLayer::StepInfo& s : kSteps) {
    if (s.level == level && s.step == step) return &s;
  }
  return nullptr;
}

// Levels whose first step is not a panel: the popup waits off screen until a panel is shown.
bool popsLater(int level) {
  // Keep this in line with each level's step 1 in kSteps: the tutorial levels left out here start
  // with a panel.
  switch (level) {
    case 1: case 2: case 4: case 5: case 9: case 15: case 20: case 21: case 51: return true;
    default: return false;
  }
}

// Levels where a touch counts wherever it lands (step 3 of every level too).
bool touchAnywhere(int level) {
  return level == 1 || level == 2 || level == 4 || level == 15 || level == 51;
}

}  // namespace

// The counts must match kSteps. One too many leaves the guide on a step without a row, which shows
// nothing and swallows touches; one too few closes it early. 0 makes initWithLv() fail.
int GuideLayer::initLv(int level) {
  switch (level) {
    case 5: case 21: case 23: case 34: return 1;
    case 1: case 2: case 6: case 9: case 10: case 15: case 20: case 51: return 2;
    case 4: case 8: return 3;
    case 13: return 4;
    default: return 0;
  }
}

bool GuideLayer::isOn(const eng::Node* scene) {
  if (!scene) return false;
  for (eng::Node* child : scene->getChildren()) {
    // A guide already on its way out counts as gone.
    if (auto* guide = dynamic_cast<GuideLayer*>(child); guide && !guide->isClosing()) return true;
  }
  return false;
}

GuideLayer* GuideLayer::createWithLv(int level) {
  auto* layer = new GuideLayer();
  // A level without a tutorial ends here with null, so callers must check the result.
  if (!layer->initWithLv(level)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool GuideLayer::initWithLv(int level) {
  _stepCount = initLv(level);
  if (_stepCount == 0) {
    eng::log("GuideLayer: level %d has no tutorial", level);
    return false;
  }
  if (!PopBaseLayer::init(kLayout, POP_ENTER_DROP, POP_EXIT_RISE, !popsLater(level))) return false;
  setName("GuideLayer");
  _level = level;
  _step = 1;

  if (eng::ui::Button* yes = registerButton(
          kYesButton, [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) { menuYesCallback(sender, type); })) {
    // The button stays off until showPanel() turns it on.
    yes->setEnabled(false);
  }

  // The dark mask: everything but the holes put into the stencil.
  const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
  // Inverted, the mask paints the dark layer wherever the stencil is empty, so sprites added to
  // _stencil become holes. The threshold keeps pixels below half alpha out of the stencil, so a
  // light that fades in opens its hole only past that point.
  _stencil = eng::Node::create();
  _mask = eng::ClippingNode::create(_stencil);
  _mask->setInverted(true);
  _mask->setAlphaThreshold(0.5f);
  _dark = eng::LayerColor::create(eng::Color4B(0, 0, 0, kDarkAlpha), visible.width, visible.height);
  _dark->setOpacity(0);
  _mask->addChild(_dark);
  addChild(_mask, 1);

  _finger = eng::Sprite::createWithSpriteFrameName(kFingerFrame);
  // An empty sprite stands in for a missing frame, because the finger is used everywhere without a
  // null check.
  if (!_finger) _finger = eng::Sprite::create();
  _finger->setAnchorPoint(eng::Vec2(0, 1));
  _finger->setScale(kFingerScale);
  _finger->setPosition(-100, -100);
  _finger->setVisible(false);
  addChild(_finger, 3);

  // Only level 1 can step back or wait for the red line. Level 4 has a drag step too but registers
  // nothing, since its drag ends in onTouchBegan().
  if (_level == 1) {
    registerCustomEvent(kEvtGuidePullDone, [this](eng::EventCustom* e) { eventPullDone(e); });
    registerCustomEvent(kEvtGuidePullCancel, [this](eng::EventCustom* e) { eventPullCancel(e); });
    registerCustomEvent(kEvtShowRedLine, [this](eng::EventCustom* e) { eventShowNotice(e); });
  } else if (_level == 2 || _level == 15 || _level == 51) {
    registerCustomEvent(kEvtGuidePullDone, [this](eng::EventCustom* e) { eventPullDone(e); });
  }
  showGuide();
  return true;
}

const GuideLayer::StepInfo* GuideLayer::currentStep() const { return findStep(_level, _step); }

GuideLayer::Display GuideLayer::getDisplay() const {
  const StepInfo* s = currentStep();
  return s ? s->display : Display::NONE;
}

void GuideLayer::nextGuide() {
  ++_step;
  if (_step > _stepCount) {
    // Drops a pending arm timer too, so nothing arms the guide while it closes.
    disarm();
    close();
    return;
  }
  showGuide();
}

void GuideLayer::nextGuideAfter(float delay) {
  // Without a delay the step has already changed when this returns. With one, _step stays on the
  // finished step until the timer fires, so callers must first make sure that step cannot be
  // completed twice.
  if (delay <= 0) {
    nextGuide();
    return;
  }
  scheduleOnce([this](float) { nextGuide(); }, delay, kNextKey);
}

void GuideLayer::showGuide() {
  const StepInfo* s = currentStep();
  if (!s) return;
  switch (s->display) {
    case Display::DRAG: showFingerDrag(*s); break;
    case Display::TAP: showFingerTap(*s); break;
    case Display::PANEL: showPanel(*s); break;
    case Display::NOTICE:
      // Level 1's bubble waits for the ball at the red line.
      if (_level != 1) showNotice();
      break;
    default: break;
  }
}

// --- finger displays ----------------------------------------------------------------------------

void GuideLayer::armTouchLater(float delay) {
  // A timer left from an earlier step would arm this one too soon.
  unschedule(kArmKey);
  scheduleOnce([this](float) { _touchArmed = true; }, delay, kArmKey);
}

void GuideLayer::disarm() {
  _touchArmed = false;
  unschedule(kArmKey);
}

void GuideLayer::showFingerDrag(const StepInfo& s) {
  armTouchLater(kArmDelay);
  _fingerSpot = anchorPoint(s.anchor) + s.offset;
  if (eng::Sprite* hole = eng::Sprite::create(kHolePicture)) {
    hole->setPosition(_fingerSpot);
    hole->setRotation(s.holeRotation);
    _stencil->addChild(hole);
  }
  const eng::Vec2 spot = _fingerSpot;
  const eng::Vec2 move = s.moveRight ? eng::Vec2(150, 0) : eng::Vec2(0, -150);
  _finger->stopActionByTag(kFingerActionTag);
  _finger->setScale(kFingerScale);
  _finger->setOpacity(255);
  _finger->setPosition(spot);
  _finger->setVisible(true);
  eng::Sprite* finger = _finger;
  // Each round takes 1 s: the finger slides 150 and fades, then jumps back opaque. In level 1 it
  // goes from (23, 0) to (23, -150), counted from the centre.
  auto* demo = eng::RepeatForever::create(eng::Sequence::create(
      eng::Spawn::create(eng::MoveBy::create(1.0f, move), eng::FadeOut::create(1.0f)),
      eng::CallFunc::create([finger, spot] {
        finger->setPosition(spot);
        finger->setOpacity(255);
      })));
  demo->setTag(kFingerActionTag);
  _finger->runAction(demo);
  _dark->stopActionByTag(kDarkActionTag);
  auto* fade = eng::FadeTo::create(0.3f, kDarkAlpha);
  fade->setTag(kDarkActionTag);
  _dark->runAction(fade);
}

void GuideLayer::showFingerTap(const StepInfo& s) {
  armTouchLater(kArmDelay);
  _fingerSpot = anchorPoint(s.anchor) + s.offset;
  _finger->stopActionByTag(kFingerActionTag);
  _finger->setScale(kFingerScale);
  _finger->setOpacity(255);
  _finger->setPosition(_fingerSpot);
  _finger->setVisible(true);
  auto* pulse = eng::RepeatForever::create(eng::Sequence::create(
      eng::ScaleTo::create(0.3f, 0.8f), eng::ScaleTo::create(0.3f, kFingerScale), eng::DelayTime::create(0.5f)));
  pulse->setTag(kFingerActionTag);
  _finger->runAction(pulse);
  if (s.light) {
    if (eng::Sprite* light = eng::Sprite::createWithSpriteFrameName(kLightCircle)) {
      light->setPosition(_fingerSpot);
      light->setOpacity(0);
      // Shrinking from 15 to 1 makes the hole close in on the spot.
      light->setScale(15);
      light->runAction(eng::Spawn::create(eng::FadeIn::create(0.3f), eng::ScaleTo::create(0.3f, 1.0f)));
      _stencil->addChild(light);
    }
  }
  _dark->stopActionByTag(kDarkActionTag);
  auto* fade = eng::FadeTo::create(0.3f, kDarkAlpha);
  fade->setTag(kDarkActionTag);
  _dark->runAction(fade);
}

// With clearStencil false the holes are left to their own fade-out, as eventPullDone() needs; true
// removes them at once. Scale and opacity are reset because the finger's demo may be stopped at
// any point of its round.
void GuideLayer::hideFingerGuide(bool clearStencil) {
  disarm();
  _dark->stopActionByTag(kDarkActionTag);
  auto* fade = eng::FadeTo::create(0.1f, 0);
  fade->setTag(kDarkActionTag);
  _dark->runAction(fade);
  if (clearStencil) _stencil->removeAllChildren();
  _finger->stopActionByTag(kFingerActionTag);
  _finger->setVisible(false);
  _finger->setScale(kFingerScale);
  _finger->setOpacity(255);
  _finger->setPosition(-100, -100);
}

// --- panel --------------------------------------------------------------------------------------

void GuideLayer::showPanel(const StepInfo& s) {
  if (eng::ui::Widget* panel = getWidgetByName(kPanel)) {
    if (_explanation) _explanation->removeFromParent();
    _explanation = nullptr;
    if (s.layout) {
      if (eng::Node* explanation = eng::ui::LayoutReader::createNode(s.layout)) {
        if (eng::ui::Timeline* act = eng::ui::LayoutReader::createTimeline(s.layout)) {
          explanation->runAction(act);
          act->play(kExplanationAnimation, true);
        }
        explanation->setPosition(-5, -6);
        panel->addChild(explanation);
        _explanation = explanation;
      }
    }
  }
  // menuYesCallback() disables the button on each accepted press, so every new panel has to enable
  // it again.
  if (eng::ui::Button* yes = widgetButton(kYesButton)) yes->setEnabled(true);
  _panelShown = true;
  // A popup that has not come in yet does so through startPop(), and the slide below is skipped.
  // Later panels find the root where hidePanel() sent it, towards (0, 1000), and bring it back.
  if (!isPopStarted()) {
    startPop();
    return;
  }
  if (_root) {
    _root->stopActionByTag(kPanelActionTag);
    auto* in = eng::EaseBackOut::create(eng::MoveTo::create(0.3f, eng::Vec2(0, 0)));
    in->setTag(kPanelActionTag);
    _root->runAction(in);
  }
  stopActionByTag(kPanelActionTag);
  auto* fade = eng::FadeTo::create(0.5f, kBgAlpha);
  fade->setTag(kPanelActionTag);
  runAction(fade);
}

// Only the panel's root goes up; the layer stays, as later steps still need its finger and mask.
// Clearing _panelShown at once makes menuYesCallback() ignore presses during the slide.
void GuideLayer::hidePanel() {
  _panelShown = false;
  if (_root) {
    _root->stopActionByTag(kPanelActionTag);
    auto* out = eng::EaseBackIn::create(eng::MoveTo::create(0.5f, eng::Vec2(0, 1000)));
    out->setTag(kPanelActionTag);
    _root->runAction(out);
  }
  stopActionByTag(kPanelActionTag);
  auto* fade = eng::FadeTo::create(0.5f, 0);
  fade->setTag(kPanelActionTag);
  runAction(fade);
}

void GuideLayer::menuYesCallback(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED || !_panelShown || isClosing()) return;
  buttonDisable(sender);
  const StepInfo* s = currentStep();
  if (_level == 6) {
    // The explanation of the extra shots stays while the prop bar comes up and the finger
    // points at the prop.
    if (s && s->event) MsgManager::getInstance()->sendMsg(s->event);
    nextGuideAfter(s ? s->nextDelay : 0);
    return;
  }
  // Hiding comes first: if the next step is a panel too, showPanel() must have the last word on
  // _panelShown and the slide.
  hidePanel();
  nextGuide();
}

// --- the monkey's bubble ------------------------------------------------------------------------

void GuideLayer::showNotice() {
  if (_notice) return;
  eng::Node* bubble = eng::ui::LayoutReader::createNode(kBubbleLayout);
  if (!bubble) {
    // Without its picture the step still waits for a touch.
    bubble = eng::Node::create();
  }
  const char* text = _level == 2 ? "Image_renwuwancheng" : _level == 15 ? "Image_yaoshi" : "Image_jiaoxuezi";
  for (const char* name : {"Image_jiaoxuezi", "Image_renwuwancheng", "Image_yaoshi"}) {
    if (eng::ui::Widget* w = eng::ui::seekWidgetByName(bubble, name)) w->setVisible(std::string(name) == text);
  }
  if (eng::ui::Timeline* tl = eng::ui::LayoutReader::createTimeline(kBubbleLayout)) {
    bubble->runAction(tl);
    tl->play(kEnterAnimation, false);
  }
  addChild(bubble, 2);
  _notice = bubble;
  if (_level == 1) {
    // A light on the ball that stopped at the red line.
    if (eng::Sprite* light = eng::Sprite::createWithSpriteFrameName(kLightCircle)) {
      light->setPosition(_recordPos);
      light->setOpacity(0);
      light->setScale(15);
      light->runAction(eng::Spawn::create(eng::FadeIn::create(0.3f), eng::ScaleTo::create(0.3f, 1.2f)));
      _stencil->addChild(light);
    }
  }
  _dark->stopActionByTag(kDarkActionTag);
  auto* fade = eng::FadeTo::create(0.3f, kDarkAlpha);
  fade->setTag(kDarkActionTag);
  _dark->runAction(fade);
  armTouchLater(kBubbleArmDelay);
}

void GuideLayer::hideNotice() {
  if (!_notice) return;
  eng::Node* bubble = _notice;
  _notice = nullptr;
  bool leaving = false;
  // The bubble's own timeline plays its way out, then the bubble goes.
  if (eng::ui::Timeline* out = eng::ui::LayoutReader::createTimeline(kBubbleLayout)) {
    // Must come before both runAction calls below, or it would stop the exit and the removal along
    // with the entry.
    bubble->stopAllActions();
    bubble->runAction(out);
    out->play(kExitAnimation, false);
    leaving = true;
  }
  bubble->runAction(eng::Sequence::create(eng::DelayTime::create(leaving ? 0.4f : 0.0f), eng::RemoveSelf::create()));
  hideFingerGuide(true);
}

// --- events from the field ----------------------------------------------------------------------

void GuideLayer::eventPullDone(eng::EventCustom*) {
  if (getDisplay() != Display::DRAG || isClosing()) return;
  // The holes fade out and go; the ones a later step puts in stay.
  for (eng::Node* hole : _stencil->getChildren()) {
    // The actions remove the holes later, so the child list does not change while the loop walks
    // it.
    hole->runAction(eng::Sequence::create(eng::FadeOut::create(0.3f), eng::RemoveSelf::create()));
  }
  hideFingerGuide(false);
  const StepInfo* s = currentStep();
  nextGuideAfter(s ? s->nextDelay : 0);
}

void GuideLayer::eventPullCancel(eng::EventCustom*) {
  // Until the bubble shows, a cancelled pull takes level 1 back to its demonstration. A pending
  // timer is dropped, or it would push step 1 on again.
  if (_step != 2 || _notice || isClosing()) return;
  unschedule(kNextKey);
  _step = 1;
  showGuide();
}

void GuideLayer::eventShowNotice(eng::EventCustom* event) {
  if (_step != 2 || _notice || isClosing()) return;
  // A node's position is relative to its parent, so the parent does the conversion. Without a
  // ball, or with one that has no parent, the light falls on the centre.
  if (auto* ball = msgObject<eng::Node>(event); ball && ball->getParent()) {
    _recordPos = ball->getParent()->convertToWorldSpace(ball->getPosition());
  } else {
    _recordPos = VisibleRect::center();
  }
  showNotice();
}

// --- touches ------------------------------------------------------------------------------------

void GuideLayer::completeTouchStep(const StepInfo& s) {
  // Hiding comes before advancing: nextGuideAfter() may show the next step at once, and clearing
  // afterwards would take away its holes. Hiding also disarms, so a second touch cannot complete
  // the step during the delay.
  if (s.display == Display::NOTICE) {
    hideNotice();
  } else {
    hideFingerGuide(true);
  }
  if (s.event) MsgManager::getInstance()->sendMsg(s.event);
  nextGuideAfter(s.nextDelay);
}

// Returns true to keep the touch here and false to let it through to the field.
bool GuideLayer::onTouchBegan(eng::Touch* touch, eng::Event*) {
  const StepInfo* s = currentStep();
  if (!s || isClosing()) return true;
  // A pull demonstration leaves the touch to the field, and so does level 1 while it waits for
  // the ball at the red line.
  const bool passOn = s->display == Display::DRAG || (s->display == Display::NOTICE && _level == 1 && !_notice);
  if (!_touchArmed) return !passOn;
  // Where the place matters, a touch farther than kTouchRadius from the spot is swallowed and
  // nothing advances. Each level with a drag step is in touchAnywhere(), so this line never holds
  // back a pull.
  if (!touchAnywhere(_level) && _step != 3 && touch->getLocation().distance(_fingerSpot) > kTouchRadius) return true;
  switch (s->display) {
    case Display::DRAG:
      // Level 4's last demonstration goes with the touch, which then aims the shot.
      if (_level == 4 && _step == 3) {
        // Step 3 is level 4's last, so nextGuide() closes the guide here.
        hideFingerGuide(true);
        nextGuide();
      }
      return false;
    case Display::TAP:
    case Display::NOTICE:
      if (!passOn) completeTouchStep(*s);
      // passOn was worked out before the step completed. Level 1's bubble is gone by now, and
      // testing _notice afresh would let the touch through.
      return !passOn;
    default:
      return true;
  }
}

// --- for a driver -------------------------------------------------------------------------------

bool GuideLayer::touchStepReady(eng::Vec2* at) const {
  // The pointer at is optional and is written only when the answer is true.
  if (isClosing()) return false;
  const StepInfo* s = currentStep();
  if (!s) return false;
  switch (s->display) {
    case Display::TAP:
      if (!_touchArmed) return false;
      if (at) *at = _fingerSpot;
      return true;
    case Display::NOTICE:
      if (!_touchArmed || !_notice) return false;
      if (at) *at = VisibleRect::center();
      return true;
    case Display::PANEL: {
      auto* yes = dynamic_cast<eng::ui::Button*>(getWidgetByName(kYesButton));
      // Exactly (0, 0) is where showPanel()'s slide ends, so a panel still on its way is not
      // ready.
      if (!_panelShown || !yes || !yes->isEnabled() || !_root || _root->getPosition() != eng::Vec2(0, 0)) return false;
      if (yes->getParent()) {
        if (at) *at = yes->getParent()->convertToWorldSpace(yes->getPosition());
      }
      return true;
    }
    default:
      return false;
  }
}

bool GuideLayer::readyForPull() const {
  // A closing guide or a missing step does not hold the field back; otherwise only an armed drag
  // step allows a pull.
  if (isClosing()) return true;
  const StepInfo* s = currentStep();
  if (!s) return true;
  return s->display == Display::DRAG && _touchArmed;
}

}  // namespace qv
