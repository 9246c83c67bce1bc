// The prop bar of the HUD: the aiming line, the hammer, the hand and extra steps, each a check
// box with its count. The field carries out the hammer, the hand and the aiming line and reports
// back; the extra steps are the HUD's own.
#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/TextAtlas.h"
#include "game/core/MsgManager.h"
#include "game/core/UserData.h"
#include "game/core/VisibleRect.h"
#include "game/level/GameMenuLayer.h"
#include "game/level/HudActions.h"
#include "game/platform/UMengHelper.h"

namespace qv {

using hud::call;
using hud::worldOf;

namespace {

// Positions of the boxes in the bar: the box number in the layout is the index + 1.
constexpr int kLine = 0;
constexpr int kHammer = 1;
constexpr int kHand = 2;
constexpr int kAdd = 3;

constexpr const char* kIdleKey = "hud.prop_idle";

}  // namespace

// Looks the widgets up by name, hooks up the boxes and shows the stored counts. A widget that is
// missing or of another type becomes null through the dynamic_cast, and the other methods test for
// that rather than rely on a full bar.
void GameMenuLayer::initPropBar() {
  _propBar = getWidget("Image_xiabg");
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    _propBoxes[i] = dynamic_cast<eng::ui::CheckBox*>(getWidget("CheckBox_daoju" + n));
    _propLabels[i] = dynamic_cast<eng::ui::TextAtlas*>(getWidget("AtlasLabel_daojushuzi_daoju" + n));
    eng::ui::CheckBox* box = _propBoxes[i];
    if (!box) continue;
    box->setTouchEnabled(true);
    // The index is captured by value, so each listener keeps its own number once the loop is over.
    // Index 3, the extra steps, takes the default branch.
    box->addEventListener([this, i](eng::Ref* sender, eng::ui::CheckBoxEventType type) {
      switch (i) {
        case kLine: buttonPropMushroom(sender, type); break;
        case kHammer: buttonPropHammer(sender, type); break;
        case kHand: buttonPropHand(sender, type); break;
        default: buttonPropAdd(sender, type); break;
      }
    });
  }
  // The counts are copied into members here. Spending a prop lowers the member and the stored
  // number separately, so code that spends one has to change both.
  UserData* ud = UserData::getInstance();
  _propLineNum = ud->getPropLineNum();
  _propHammerNum = ud->getPropHammerNum();
  _propHandNum = ud->getPropHandNum();
  _propAddNum = ud->getPropAddNum();
  setPropLabel(kLine, _propLineNum);
  setPropLabel(kHammer, _propHammerNum);
  setPropLabel(kHand, _propHandNum);
  setPropLabel(kAdd, _propAddNum);
}

void GameMenuLayer::setPropLabel(int i, int count) {
  if (_propLabels[i]) _propLabels[i]->setString(std::to_string(count));
}

// Takes the tick off a box whose tap was refused or is already dealt with. A null sender, or one
// that is no check box, is ignored.
void GameMenuLayer::clearBox(eng::Ref* sender) {
  if (auto* box = dynamic_cast<eng::ui::CheckBox*>(sender)) box->setSelected(false);
}

// --- the four boxes -----------------------------------------------------------------------------

void GameMenuLayer::buttonPropMushroom(eng::Ref* sender, eng::ui::CheckBoxEventType type) {
  // The aiming line is paid for at the tap: the count drops without waiting for a report, unlike
  // the hammer and the hand. The tick comes off again at once.
  if (propHandlersBlocked()) return clearBox(sender);
  if (type != eng::ui::CheckBoxEventType::SELECTED) return;
  if (_propLineNum < 1) return clearBox(sender);
  MsgManager::getInstance()->sendMsg(kEvtUsePropMushroom);
  _propLineNum = std::max(_propLineNum - 1, 0);
  setPropLabel(kLine, _propLineNum);
  UserData::getInstance()->setPropLineUpdate(-1);
  clearBox(sender);
  UMengHelper::getInstance()->use("prop_line");
}

void GameMenuLayer::buttonPropHammer(eng::Ref* sender, eng::ui::CheckBoxEventType type) {
  // Ticking the box only starts hammer mode; the count stays as it is until usePropHammerDone.
  // _propInUse is shared with the hand, so while the hand is active a tick on the hammer is simply
  // cleared.
  if (propHandlersBlocked()) return clearBox(sender);
  eng::Ref* box = _propBoxes[kHammer] ? static_cast<eng::Ref*>(_propBoxes[kHammer]) : sender;
  if (type == eng::ui::CheckBoxEventType::SELECTED) {
    if (_propHammerNum < 1 || _propInUse) return clearBox(sender);
    // Raised before the message goes out, so a report that came back during the send would still
    // have the last word on the flag.
    _propInUse = true;
    MsgManager::getInstance()->sendMsg(kEvtUsePropHammer, box);
    return;
  }
  // A second tap on the active hammer: the field leaves hammer mode.
  if (_propHammerNum >= 1) MsgManager::getInstance()->sendMsg(kEvtUsePropHammer, box);
  // Leaving the mode this way costs nothing, and the hand can be chosen again.
  _propInUse = false;
}

void GameMenuLayer::buttonPropHand(eng::Ref* sender, eng::ui::CheckBoxEventType type) {
  if (propHandlersBlocked()) return clearBox(sender);
  if (type == eng::ui::CheckBoxEventType::SELECTED) {
    if (_propHandNum < 1 || _propInUse) return clearBox(sender);
    _propInUse = true;
    MsgManager::getInstance()->sendMsg(kEvtUsePropHand);
    return;
  }
  // Starting and leaving hand mode send the same message with no payload, so nothing in the
  // message itself tells the two apart.
  if (_propHandNum >= 1) MsgManager::getInstance()->sendMsg(kEvtUsePropHand);
  _propInUse = false;
}

void GameMenuLayer::buttonPropAdd(eng::Ref* sender, eng::ui::CheckBoxEventType type) {
  if (propHandlersBlocked()) return clearBox(sender);
  if (type != eng::ui::CheckBoxEventType::SELECTED) return;
  // The tick comes off before the count is tested, so a box with no props left does not stay
  // ticked.
  clearBox(sender);
  if (_propAddNum < 1) return;
  // The warning goes only when the shots left are already more than the last one.
  const bool beyondLast = _surplusSteps > 1;
  // This only starts the flight; the steps arrive about 1.7 seconds later. The prop is charged
  // now, so a second tap during the flight already meets the lowered count.
  propAddAct();
  _propAddNum = std::max(_propAddNum - 1, 0);
  setPropLabel(kAdd, _propAddNum);
  UserData::getInstance()->setPropAddUpdate(-1);
  UMengHelper::getInstance()->use("prop_add");
  if (beyondLast) MsgManager::getInstance()->sendMsg(kEvtHideRedLine);
}

// --- what the field reports ---------------------------------------------------------------------

void GameMenuLayer::usePropHammerDone(eng::EventCustom*) {
  // The hammer is charged here, once the field reports the blow. The flag is released as well,
  // which lets either the hammer or the hand be started again.
  _propInUse = false;
  _propHammerNum = std::max(_propHammerNum - 1, 0);
  setPropLabel(kHammer, _propHammerNum);
  UserData::getInstance()->setPropHammerUpdate(-1);
  clearBox(_propBoxes[kHammer]);
  UMengHelper::getInstance()->use("prop_hammer");
}

void GameMenuLayer::usePropHandDone(eng::EventCustom*) {
  _propInUse = false;
  _propHandNum = std::max(_propHandNum - 1, 0);
  setPropLabel(kHand, _propHandNum);
  UserData::getInstance()->setPropHandUpdate(-1);
  clearBox(_propBoxes[kHand]);
  UMengHelper::getInstance()->use("prop_hand");
}

void GameMenuLayer::eventUseHandFailed(eng::EventCustom*) {
  // The hand found no use, so the mode ends without touching the count: the player keeps the prop.
  _propInUse = false;
  clearBox(_propBoxes[kHand]);
}

// Shows a gained prop: the label doubles in size, changes its number at the peak after 0.3 seconds
// and shrinks back. The count is captured by value, so the number is the one passed in.
void GameMenuLayer::pulsePropLabel(int i, int count) {
  if (eng::ui::TextAtlas* label = _propLabels[i]) {
    label->runAction(eng::Sequence::create(eng::ScaleTo::create(0.3f, 2),
                                           call([label, count] { label->setString(std::to_string(count)); }),
                                           eng::ScaleTo::create(0.3f, 1)));
  }
  if (eng::ui::CheckBox* box = _propBoxes[i]) {
    // Width and height are stretched in opposite directions with shrinking swings, 1.4 by 0.6 down
    // to 1 by 1, so the box wobbles and ends at its normal size.
    auto squash = [](float t, float sx, float sy) { return eng::EaseOut::create(eng::ScaleTo::create(t, sx, sy), 3); };
    box->runAction(eng::Sequence::create(squash(0.1f, 1.4f, 0.6f), squash(0.1f, 0.6f, 1.4f), squash(0.05f, 1.2f, 0.8f),
                                         squash(0.05f, 0.8f, 1.2f), squash(0.02f, 1, 1)));
  }
}

void GameMenuLayer::eventRefreshProp(eng::EventCustom* event) {
  const int kind = msgInt(event);
  UserData* ud = UserData::getInstance();
  _propLineNum = ud->getPropLineNum();
  _propHammerNum = ud->getPropHammerNum();
  _propHandNum = ud->getPropHandNum();
  _propAddNum = ud->getPropAddNum();
  // A drop of one prop animates that label alone. Another kind of 3 or less rewrites the four
  // labels without animation, and a higher one leaves them as they are.
  switch (kind) {
    case DROP_HAMMER: pulsePropLabel(kHammer, _propHammerNum); break;
    case DROP_LINE: pulsePropLabel(kLine, _propLineNum); break;
    case DROP_ADD: pulsePropLabel(kAdd, _propAddNum); break;
    case DROP_HAND: pulsePropLabel(kHand, _propHandNum); break;
    default:
      if (kind <= 3) {
        setPropLabel(kLine, _propLineNum);
        setPropLabel(kHammer, _propHammerNum);
        setPropLabel(kHand, _propHandNum);
        setPropLabel(kAdd, _propAddNum);
      }
      break;
  }
  skillNumUpdate();
}

// --- extra steps --------------------------------------------------------------------------------

void GameMenuLayer::propAddAct(int) {
  // The curve is worked out in world coordinates, because box and label have different parents,
  // and is converted to this layer's space at the end.
  const eng::Vec2 s = _propBoxes[kAdd] ? worldOf(_propBoxes[kAdd]) : VisibleRect::propAdd();
  const eng::Vec2 e = _stepsLabel ? worldOf(_stepsLabel) : VisibleRect::leftTop() + eng::Vec2(60, -60);
  const eng::Vec2 m = (s + e) * 0.5f;
  // 30 to 90 degrees to either side.
  const double r = static_cast<double>(eng::Random::global().nextInt()) / 2147483648.0;
  // With r = 0.75, g is 30 and the angle 60 degrees; with r = 0.25 it is -60. Adding 30 away from
  // zero rules out a nearly straight flight.
  const double g = (2 * r - 1) * 60;
  const float h = eng::degToRad(static_cast<float>(g > 0 ? g + 30 : g - 30));
  // The midpoint turned about the start and then about the end gives the two control points, which
  // bends the path into an S.
  const eng::BezierConfig path{convertToNodeSpace(m.rotateByAngle(s, h)), convertToNodeSpace(m.rotateByAngle(e, h)),
                               convertToNodeSpace(e)};

  eng::Sprite* sprite = hud::frameSprite("UI_daoju_jiabushu.png");
  sprite->setName("prop_add_flight");
  sprite->setPosition(convertToNodeSpace(s));
  sprite->setGlobalZOrder(100);
  addChild(sprite);
  // The stages last 0.2, 0.8, 0.5 and 0.2 seconds. The two steps are added after the last of them,
  // just before the sprite removes itself.
  sprite->runAction(eng::Sequence::create(
      eng::Spawn::create(eng::ScaleTo::create(0.2f, 2), eng::RotateBy::create(0.2f, 180)),
      eng::EaseIn::create(eng::Spawn::create(eng::ScaleTo::create(0.8f, 1), eng::RotateBy::create(0.8f, 600),
                                             eng::BezierTo::create(0.8f, path)),
                          3),
      eng::RotateBy::create(0.5f, 360), eng::Spawn::create(eng::FadeOut::create(0.2f), eng::ScaleTo::create(0.2f, 2)),
      call([this] { surplusStepAction(+2); }), eng::RemoveSelf::create()));
}

// --- the tutorial's props -----------------------------------------------------------------------

void GameMenuLayer::eventGuideUseHammer(eng::EventCustom*) {
  // The tutorial starts the hammer without the checks of buttonPropHammer; the charge still comes
  // through usePropHammerDone.
  MsgManager::getInstance()->sendMsg(kEvtUsePropHammer, _propBoxes[kHammer]);
  _propInUse = true;
}

void GameMenuLayer::eventGuideUseHand(eng::EventCustom*) {
  MsgManager::getInstance()->sendMsg(kEvtUsePropHand, _propBoxes[kHand]);
  _propInUse = true;
}

void GameMenuLayer::eventGuideUseAdd(eng::EventCustom*) {
  UserData::getInstance()->setPropAddUpdate(-1);
  _propAddNum = std::max(_propAddNum - 1, 0);
  setPropLabel(kAdd, _propAddNum);
  propAddAct();
}

void GameMenuLayer::eventGuidePopPropBanner(eng::EventCustom*) {
  // The flag pairs this rise of 150 with the drop in hidePropBanner. Both moves are relative, so a
  // repeated call would otherwise push the bar further each time.
  if (_propBannerShown) return;
  _propBannerShown = true;
  if (_propBar) {
    _propBar->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f),
                                              eng::EaseOut::create(eng::MoveBy::create(0.5f, eng::Vec2(0, 150)), 3)));
  }
}

void GameMenuLayer::hidePropBanner(float seconds) {
  if (!_propBannerShown) return;
  _propBannerShown = false;
  if (!_propBar) return;
  // Zero or less means no animation: the bar jumps down at once.
  if (seconds <= 0) {
    _propBar->setPosition(_propBar->getPosition() + eng::Vec2(0, -150));
  } else {
    _propBar->runAction(eng::MoveBy::create(seconds, eng::Vec2(0, -150)));
  }
}

// --- idle animation -----------------------------------------------------------------------------

void GameMenuLayer::propMenuRandAction(float) {
  // With no box at all the idle loop ends here; otherwise propMenuAction would go on rescheduling
  // it for nothing.
  if (std::none_of(std::begin(_propBoxes), std::end(_propBoxes), [](const eng::ui::CheckBox* b) { return b; })) return;
  // 0 extra steps, 1 hand, 2 aiming line, 3 hammer.
  static const int kPick[4] = {kAdd, kHand, kLine, kHammer};
  propMenuAction(_propBoxes[kPick[eng::Random::global().nextInt() % 4]]);
}

void GameMenuLayer::propMenuAction(eng::Node* box) {
  // Waits 0, 1 or 2 seconds. A bob then takes 4 more, and a missing box waits the same 4 extra, so
  // the rhythm holds either way.
  const float wait = static_cast<float>(eng::Random::global().nextInt() % 3);
  if (!box) {
    scheduleOnce([this](float dt) { propMenuRandAction(dt); }, wait + 4, kIdleKey);
    return;
  }
  // The two moves cancel out, so the box ends where it began. The callback then picks the next
  // box, which keeps a single chain running.
  box->runAction(eng::Sequence::create(eng::DelayTime::create(wait),
                                       eng::EaseBackOut::create(eng::MoveBy::create(2, eng::Vec2(0, 10))),
                                       eng::EaseBackOut::create(eng::MoveBy::create(2, eng::Vec2(0, -10))),
                                       call([this] { propMenuRandAction(0); })));
}

}  // namespace qv
