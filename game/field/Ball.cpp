/*
 * Runs a ball on the field from creation to loss: its layered picture, face animations, scan
 * range, distance plate, and the cue ball's colour skills. Each frame update compares the position
 * with the last one, damps the speed, and feeds the rolling picture and the plate, or decides that
 * the ball has come to rest. The results wait in "due" flags until visit writes them to the nodes
 * just before drawing. Losing a ball ends in deactivation for ordinary balls and in a timed return
 * for the cue ball. Flags such as _moving, _dying, _movingToHole and _updateEnabled are shared by
 * these paths, and changes are announced through MsgManager.
 */
#include "game/field/Ball.h"

#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/events/EventListener.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/platform/Director.h"
#include "engine/platform/Random.h"
#include "engine/render/Shader.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/core/Audio.h"
#include "game/core/MsgManager.h"
#include "game/core/UserData.h"
#include "game/core/VisibleRect.h"
#include "game/field/PhyAnim.h"

namespace qv {

namespace {

using eng::Vec2;

// A strip is about half the ball's circumference wide, so the two strips together cover one full
// turn: at radius 25 each is 78.5 wide and both make 157.
constexpr float kStripFactor = 3.14f;
// Action tags let a new tint, scan turn or plate growth replace the running one of its sort
// without stopping other actions on the same node. The last tag marks a child node, not an action.
constexpr int kTagTint = 31;
constexpr int kTagScanTurn = 32;
constexpr int kTagPlateScale = 33;
constexpr int kTagPictures = 34;
const Vec2 kPlatePosition{50, 50};

// Truncation drops the fraction, so an axis counts as stopped while its size is below 2: (1.9,
// -1.9) passes, (2, 0) does not. The axes are tested separately, not the length of the vector.
bool stopTest(const Vec2& v) { return std::fabs(std::trunc(v.x)) < 2 && std::fabs(std::trunc(v.y)) < 2; }

float angleDeg(const Vec2& v) { return eng::radToDeg(v.getAngle()); }

// fmod keeps the sign of its input, hence the added turn: -405 gives -45 and then 315.
float wrap360(float deg) {
  float e = std::fmod(deg, 360.0f);
  if (e < 0) e += 360.0f;
  return e;
}

int shadowSizeOfKind(BallColor kind) {
  switch (kind) {
    case BALL_GREEN_SMALL:
    case BALL_BLUE: return 35;
    case BALL_GREEN_BIG:
    case BALL_YELLOW: return 65;
    default: return 50;
  }
}

bool isGreen(BallColor k) { return k == BALL_GREEN || k == BALL_GREEN_SMALL || k == BALL_GREEN_BIG; }
bool isScanKind(BallColor k) { return k == BALL_BROWN || k == BALL_PINK; }
bool isCueKind(BallColor k) { return k == BALL_RED || k == BALL_YELLOW || k == BALL_BLUE || k == BALL_PURPLE; }

eng::Sprite* frameSprite(const std::string& frame) { return eng::Sprite::createWithSpriteFrameName(frame); }

// A one-shot frame animation over `parent`, removed when it ends.
void playOverAndRemove(eng::Node* parent, const std::string& base, const Vec2& pos) {
  // The first frame stands in until the animation starts. A missing picture or a null parent just
  // means no effect is shown.
  eng::Sprite* sp = frameSprite(base + "_0.png");
  if (!sp || !parent) return;
  sp->setPosition(pos);
  parent->addChild(sp, 10);
  sp->runAction(eng::Sequence::create(phyanim::frameAnimateOrSkip(base), eng::RemoveSelf::create()));
}

}  // namespace

// --- kinds ----------------------------------------------------------------------------------

float Ball::radiusOfKind(BallColor kind) {
  switch (kind) {
    case BALL_GREEN_SMALL:
    case BALL_BLUE: return 17.5f;
    case BALL_GREEN_BIG:
    case BALL_YELLOW: return 32.5f;
    default: return 25.0f;
  }
}

std::string Ball::baseNameOfKind(BallColor kind) {
  switch (kind) {
    case BALL_RED: return "ball_red";
    case BALL_PURPLE: return "ball_purple";
    case BALL_BLACK: return "ball_black";
    case BALL_YELLOW: return "ball_yellow";
    case BALL_BLUE: return "ball_blue";
    case BALL_BROWN: return "ball_brown";
    case BALL_PINK: return "ball_pink";
    default: return "ball_green";
  }
}

// A ball whose init fails has not been handed to the autorelease pool yet, so it is deleted here
// and the caller gets null.
Ball* Ball::createWithType(BallColor kind) {
  auto* ball = new Ball();
  if (ball->initWithType(kind)) {
    ball->autorelease();
    return ball;
  }
  delete ball;
  return nullptr;
}

Ball::~Ball() = default;

// These four values must change together, and before buildFaceActions or buildPictures runs,
// because those read the base name, radius and strip width.
void Ball::deriveKind(BallColor kind) {
  _kind = kind;
  _baseName = baseNameOfKind(kind);
  _radius = radiusOfKind(kind);
  _stripWidth = _radius * kStripFactor;
}

bool Ball::initWithType(BallColor kind) {
  // Kinds outside the enum range are refused here, since the switches on kind would otherwise
  // quietly treat them as a green ball of radius 25.
  if (kind < BALL_RED || kind > BALL_PINK) return false;
  setPhyType(PHY_BALL);
  _shapeKind = SHAPE_CIRCLE;
  deriveKind(kind);
  buildFaceActions();
  if (!BasePhyElement::init()) return false;
  applyBallMasks();
  setCascadeOpacityEnabled(true);
  buildPictures();

  // The distance plate, outside the pictures so that it stays while a lost ball fades.
  _distanceBg = frameSprite("dis_bg.png");
  if (_distanceBg) {
    _distanceBg->setPosition(kPlatePosition);
    _distanceBg->setRotation(-45);
    _distanceBg->setVisible(false);
    addChild(_distanceBg, 20);
    _distanceLabel = eng::LabelAtlas::create("0", "limi.png", 14, 18, '0');
    if (_distanceLabel) {
      const eng::Size& s = _distanceBg->getContentSize();
      _distanceLabel->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
      _distanceLabel->setPosition(s.width / 2, s.height / 2);
      // The label turns back by the 45 degrees the plate is tilted, so the digits stand upright.
      _distanceLabel->setRotation(45);
      _distanceBg->addChild(_distanceLabel);
    }
  }

  _lightShader = eng::Shader::createWithFragmentFile("shaders/ball_light.fsh");

  // Start face.
  if (isGreen(_kind)) {
    // A green ball starts directly in its sleep loop; showNormalFace would play the open-eye
    // animation first.
    if (_face) playFace(_actSleep.get());
    // Only a draw of 1 gives the ball a sleep bubble, so not all green balls look alike.
    if (eng::Random::global().nextInt(0, 1) == 1) {
      _sleepBubble = frameSprite("sleep_bubble_0.png");
      if (_sleepBubble) {
        addChild(_sleepBubble, 15);
        sleepBubbleAct();
      }
    }
  } else {
    showNormalFace();
  }
  if (isScanKind(_kind)) buildScanRange();
  scheduleUpdate();
  return true;
}

// Needed at init and again after rebuildBody has replaced the shapes. Without a body there is
// nothing to mark.
void Ball::applyBallMasks() {
  if (!_body) return;
  _body->setCategoryBitmask(kBallCategory);
  _body->setContactTestBitmask(kBallContactTest);
  _body->setCollisionBitmask(kBallCollision);
}

void Ball::buildFaceActions() {
  // Frames are found by _baseName plus the suffix, so the kind must have been derived already. The
  // defaults give one pass at 0.1 seconds a frame.
  auto once = [this](const char* suffix, float delay = 0.1f, unsigned loops = 1) -> eng::Action* {
    return phyanim::frameAnimate(_baseName + suffix, delay, loops);
  };
  // Every slot is emptied first because a cue ball changes kind during play: purple sets no
  // actions, so it would otherwise keep the pull animation of the kind before it.
  setActionWait(nullptr);
  setActionHappy(nullptr);
  setActionAfraid(nullptr);
  setActionFaint(nullptr);
  setActionPull(nullptr);
  setActionStand(nullptr);
  setActionHit(nullptr);
  setActionSleep(nullptr);
  setActionOpenEye(nullptr);
  switch (_kind) {
    case BALL_RED:
    case BALL_YELLOW:
    case BALL_BLUE:
      setActionPull(once("_face_pull"));
      break;
    case BALL_GREEN:
    case BALL_GREEN_SMALL:
    case BALL_GREEN_BIG: {
      setActionFaint(once("_face_faint"));
      setActionOpenEye(once("_face_open", 0.1f, 2));
      // The animation can come back null when it cannot be built, so the endless loop is wrapped
      // around it only if it exists; the slot then stays empty and playFace merely stops the face.
      if (eng::Animate* sleep = phyanim::frameAnimate(_baseName + "_face_sleep", 0.2f)) {
        setActionSleep(eng::RepeatForever::create(sleep));
      }
      break;
    }
    case BALL_BLACK: {
      setActionAfraid(once("_face_afraid"));
      setActionFaint(once("_face_faint"));
      if (eng::Animate* wait = phyanim::frameAnimate(_baseName + "_face_wait")) {
        // The two-second pause is inside the loop, so the waiting animation plays, rests and plays
        // again.
        setActionWait(eng::RepeatForever::create(eng::Sequence::create(wait, eng::DelayTime::create(2.0f))));
      }
      break;
    }
    case BALL_BROWN:
    case BALL_PINK:
      if (eng::Animate* stand = phyanim::frameAnimate(_baseName + "_face")) {
        setActionStand(eng::RepeatForever::create(stand));
      }
      break;
    default:
      break;
  }
}

// Each use expands to one setter, for example setActionWait, which stores into _actWait. The macro
// is undefined straight after so that it does not leak into later code.
#define QV_BALL_ACTION_SETTER(Name, field) \
  void Ball::setAction##Name(eng::Action* a) { field = a; }
QV_BALL_ACTION_SETTER(Wait, _actWait)
QV_BALL_ACTION_SETTER(Happy, _actHappy)
QV_BALL_ACTION_SETTER(Afraid, _actAfraid)
QV_BALL_ACTION_SETTER(Faint, _actFaint)
QV_BALL_ACTION_SETTER(Pull, _actPull)
QV_BALL_ACTION_SETTER(Stand, _actStand)
QV_BALL_ACTION_SETTER(Hit, _actHit)
QV_BALL_ACTION_SETTER(Sleep, _actSleep)
QV_BALL_ACTION_SETTER(OpenEye, _actOpenEye)
#undef QV_BALL_ACTION_SETTER

void Ball::buildPictures() {
  // A rebuild during play must not reveal a ball that was hidden, so the old visibility is carried
  // over to the new node.
  bool visible = true;
  if (_pictures) {
    visible = _pictures->isVisible();
    // Removing the old node takes its whole subtree along, so the member pointers to the shadow,
    // clip, strips, light and face are all assigned again below.
    _pictures->removeFromParent();
  }
  _pictures = eng::Node::create();
  _pictures->setCascadeOpacityEnabled(true);
  _pictures->setVisible(visible);
  addChild(_pictures, 0, kTagPictures);
  _mainSprite = _pictures;

  const int size = shadowSizeOfKind(_kind);
  _shadow = frameSprite("ball_shadow_" + std::to_string(size) + ".png");
  if (_shadow) {
    _shadow->setPosition(0, -5);
    _pictures->addChild(_shadow);
  }

  std::string colourFrame = _baseName + ".png";
  // Both special greens share the ball_green face and animations. Only their colour picture, which
  // also serves as the stencil, is their own.
  if (_kind == BALL_GREEN_SMALL) colourFrame = "ball_green_small.png";
  if (_kind == BALL_GREEN_BIG) colourFrame = "ball_green_big.png";

  _stencil = frameSprite(colourFrame);
  // The mask is 5% larger than the colour picture, which keeps the clip edge from cutting into the
  // ball's rim.
  if (_stencil) _stencil->setScale(1.05f);
  _clip = _stencil ? eng::ClippingNode::create(_stencil) : eng::ClippingNode::create();
  // Stencil pixels at or below half opacity do not let the content through. That makes the mask
  // follow the round picture and not its rectangular quad.
  _clip->setAlphaThreshold(0.5f);
  _pictures->addChild(_clip);

  _content = eng::Node::create();
  _content->setCascadeOpacityEnabled(true);
  _clip->addChild(_content);

  _colour = frameSprite(colourFrame);
  if (_colour) _content->addChild(_colour);
  // Remembered so that hideTouchLight can undo the shader swap made by showTouchLight. It is read
  // from the new sprite, before any light is put on it.
  _normalShader = _colour ? _colour->getShader() : nullptr;

  _rolling = eng::Node::create();
  _rolling->setCascadeOpacityEnabled(true);
  _content->addChild(_rolling);
  for (int i = 0; i < 2; ++i) {
    // Plain nodes: a see-through colour layer would hand its zero opacity down to the face.
    _strips[i] = eng::Node::create();
    _strips[i]->setContentSize(eng::Size(_stripWidth, 2 * _radius));
    _strips[i]->setCascadeOpacityEnabled(true);
    // The strips start one strip width apart, side by side: at radius 25 they begin at -39.25 and
    // 39.25. _stripX holds the places that rollPicture later adds to.
    _stripX[i] = i == 0 ? -_stripWidth / 2 : _stripWidth / 2;
    _strips[i]->setPosition(_stripX[i], -_radius);
    _rolling->addChild(_strips[i]);
  }
  _rollingDue = false;  // a new picture starts unturned

  _light = frameSprite("ball_light_" + std::to_string(size) + ".png");
  if (_light) _content->addChild(_light);

  _face = frameSprite(_baseName + "_face.png");
  if (_face && _strips[0]) {
    // The offset brings the face near the middle of the ball: at radius 25 it sits at 40 in a
    // strip starting at -39.25, so 0.75 right of the centre.
    _face->setPosition(_radius + 15, _radius);
    // The shared green face fits the big ball of radius 32.5, and the other greens scale it by
    // their radius: 17.5 / 32.5 is about 0.54 and 25 / 32.5 about 0.77.
    _face->setScale(_kind == BALL_GREEN_SMALL ? 0.54f : _kind == BALL_GREEN ? 0.77f : 1.0f);
    _strips[0]->addChild(_face);
  }
}

void Ball::sleepBubbleAct() {
  if (!_sleepBubble) return;
  _sleepBubble->stopAllActions();
  _sleepBubble->setPosition(0, -5);
  _sleepBubble->setScale(0.3f);
  eng::Sprite* bubble = _sleepBubble;
  // MoveBy is relative, so without this reset the bubble would start 10 further right and 20
  // higher on each round of the loop, and would no longer grow from its small size.
  auto reset = phyanim::call([bubble] {
    bubble->setScale(0.3f);
    bubble->setPosition(0, -5);
    bubble->setSpriteFrame("sleep_bubble_0.png");
  });
  bubble->runAction(eng::RepeatForever::create(eng::Sequence::create(
      eng::Spawn::create(eng::MoveBy::create(0.5f, {10, 20}), eng::ScaleTo::create(0.5f, 1.0f)),
      phyanim::frameAnimateOrSkip("sleep_bubble"), reset)));
}

// --- scan ranges ------------------------------------------------------------------------------

float Ball::scanDirectionAngle(int direction) {
  // The angle is the upper end of a 90 degree quarter, measured counter-clockwise. Steps 1 to 4
  // add a quarter turn each, and direction 3 spans 0 degrees, from 315 to 45.
  switch (direction) {
    case 1: return 225;
    case 2: return 315;
    case 3: return 45;
    case 4: return 135;
    default: return 315;
  }
}

namespace {
// The node rotation (clockwise) that draws the quarter sector where posInScanRange looks: the
// radial picture covers twelve to three o'clock, so it turns counter-clockwise by angle + 90.
float scanNodeRotation(int direction) { return wrap360(-(Ball::scanDirectionAngle(direction) + 90.0f)); }
}  // namespace

void Ball::buildScanRange() {
  _scanRange = eng::Node::create();
  addChild(_scanRange, -2);
  eng::Sprite* picture = frameSprite("scanrange.png");
  if (picture) {
    eng::ProgressTimer* range = eng::ProgressTimer::create(picture);
    if (range) {
      range->setType(eng::ProgressTimer::Type::RADIAL);
      // Pink sees a quarter circle and brown the full one, matching the test in posInScanRange.
      range->setPercentage(_kind == BALL_PINK ? 25.0f : 100.0f);
      _scanRange->addChild(range);
    }
  }
  if (_kind == BALL_PINK) {
    if (eng::Sprite* sweep = frameSprite("scanrange_1.png")) {
      _scanRange->addChild(sweep);
      // The sweep swings 90 degrees and back, staying within the quarter that pink covers.
      sweep->runAction(eng::RepeatForever::create(
          eng::Sequence::create(eng::RotateBy::create(2.0f, 90), eng::RotateBy::create(2.0f, -90))));
    }
  } else {
    if (eng::Sprite* sweep = frameSprite("scanrange_2.png")) {
      _scanRange->addChild(sweep);
      // At 45 degrees a second the brown sweep goes round once in eight seconds.
      sweep->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.0f, 45)));
    }
  }
  // Set without an animation, so the picture and posInScanRange agree from the first frame.
  // Direction 2 gives -(315 + 90), wrapped to 315.
  _scanDirection = 2;
  _scanRange->setRotation(scanNodeRotation(_scanDirection));
}

void Ball::scanRangeRotate() {
  // Cycles 1, 2, 3, 4 and back to 1. The new direction counts for posInScanRange at once, while
  // the picture still needs half a second to turn.
  _scanDirection = _scanDirection % 4 + 1;
  if (!_scanRange) return;
  // An unfinished turn is stopped first, or two RotateTo actions would pull the node to different
  // angles.
  _scanRange->stopActionByTag(kTagScanTurn);
  eng::Action* turn = eng::RotateTo::create(0.5f, scanNodeRotation(_scanDirection));
  turn->setTag(kTagScanTurn);
  _scanRange->runAction(turn);
}

void Ball::scanRangeRotateTo(int direction) {
  // Directions outside 1 to 4 are ignored and leave both the direction and any running turn as
  // they are.
  if (direction < 1 || direction > 4) return;
  _scanDirection = direction;
  if (!_scanRange) return;
  _scanRange->stopActionByTag(kTagScanTurn);
  // The picture waits a second before turning, but _scanDirection has already changed above, so
  // detection is ahead of the drawing by up to 1.5 seconds.
  eng::Action* turn = eng::Sequence::create(eng::DelayTime::create(1.0f),
                                            eng::RotateTo::create(0.5f, scanNodeRotation(direction)));
  turn->setTag(kTagScanTurn);
  _scanRange->runAction(turn);
}

bool Ball::posInScanRange(const Vec2& p) const {
  if (!isScanKind(_kind)) return false;
  // The vector runs from the point to the ball, so its angle is opposite to where the point lies.
  // A point straight above gives 270; in direction 2 that is 45 behind 315 and inside. A point to
  // the right gives 180, which is 135 behind and outside.
  const Vec2 d = getPosition() - p;
  if (d.length() > kScanRadius) return false;
  if (_kind == BALL_BROWN) return true;
  // Within the quarter [angle - 90, angle], measured across 0° where the quarter spans it.
  const float e = wrap360(angleDeg(d));
  // Wrapping the difference makes quarters across 0 degrees work: in direction 3 an angle of 350
  // gives 45 - 350 = -305, wrapped to 55, which is inside.
  const float behind = wrap360(scanDirectionAngle(_scanDirection) - e);
  return behind <= 90.0f;
}

void Ball::chargeAt(const Vec2& target) {
  const Vec2 dir = target - getPosition();
  // Only the direction to the target counts; the strength is the same at any distance.
  const Vec2 impulse = Vec2::forAngle(dir.getAngle()) * (kChargePull * kImpulsePerPull);
  applyImpulse(impulse);
}

// --- motion -----------------------------------------------------------------------------------

Vec2 Ball::getVelocity() const { return _body ? _body->getVelocity() : Vec2::ZERO; }

// Without a body the call does nothing, and getVelocity answers zero.
void Ball::setVelocity(const Vec2& v) {
  if (_body) _body->setVelocity(v);
}

float Ball::getSpeed() const { return getVelocity().length(); }

void Ball::stopIt() { setVelocity(Vec2::ZERO); }

void Ball::setPhyState(bool enabled) {
  if (_body) _body->setEnabled(enabled);
}

void Ball::applyImpulse(const Vec2& impulse, bool shot) {
  if (_body) {
    // useSkill later takes 0.3 of this impulse, so pushes that are not shots must not overwrite
    // it.
    if (shot) _lastImpulse = impulse;
    _body->applyImpulse(impulse);
  }
  if (_isPlayer && shot) {
    // Fired: out of any cannon it sat in.
    _inCannon = false;
    if (_kind != BALL_RED) {
      // Marks that a coloured cue ball has been fired. stopRun reads the flag to take the skill
      // away when the run ends, so a ball that was coloured but not yet shot keeps its skill.
      _pullFlag = true;
      if (_kind == BALL_BLUE) MsgManager::getInstance()->sendMsg(kEvtSkillBlueEffect, this);
    }
    showSkillYellowWave(impulse);
  }
  setMovingState();
}

void Ball::setMovingState() {
  if (_moving) return;
  // The flag is set before the message goes out, so a handler that pushes this ball again does not
  // announce the start twice. It stays set until the run ends.
  _moving = true;
  MsgManager::getInstance()->sendMsg(kEvtBallStartMoving, this);
}

void Ball::setCollided() {
  setMovingState();
  // Only an armed, coloured cue ball goes on to a skill. For other balls a contact just marks them
  // as moving.
  if (!_isPlayer || _kind == BALL_RED || !_skillArmed || _skillPending) return;
  if (_kind == BALL_YELLOW && _yellowWave) {
    MsgManager::getInstance()->sendMsg(kEvtSkillYellowWave, _yellowWave);
    _yellowWave->setVisible(false);
  } else if (_kind == BALL_PURPLE) {
    MsgManager::getInstance()->sendMsg(kEvtSkillPurpleEffect, this);
  }
  // One skill per shot: further contacts before it runs are plain.
  _skillPending = true;
  // The skill runs from the scheduler shortly afterwards, not inside the contact call. The key
  // lets deleteOrReset cancel it if the ball is lost in between.
  scheduleOnce([this](float) { useSkill(); }, 0.01f, "use_skill");
}

void Ball::stopRun() {
  _moving = false;
  _canAddBuff = true;
  // A cue ball that is out of play stays silent here, because putBack announces its stop.
  if (!_redOutScreen) MsgManager::getInstance()->sendMsg(kEvtBallStopMoving, this);
  // Purple has usually paid already in useSkill, which clears _pullFlag; yellow and blue keep
  // their colour until this point.
  if (_isPlayer && _kind != BALL_RED && _pullFlag) deductSkill();
}

void Ball::update(float) {
  const Vec2 pos = getPosition();
  // A ball out of play has been announced already; nothing it does counts any more.
  if (_lastPosition == Vec2::ZERO || !_updateEnabled || !_active) {
    _lastPosition = pos;
    return;
  }
  if (pos == _lastPosition) {
    // A ball that has not moved since the last frame. One that was just given a push (the
    // physics has not stepped since) is not at rest.
    if (!_moving || !stopTest(getVelocity())) return;
    if (!_isPlayer) {
      _moving = false;
      // Must come before deleteSelf: hideDistance reads _dying to choose between the kill message
      // and the distance score, and deleteSelf clears that flag.
      hideDistance();
      if (_dying) deleteSelf();
      MsgManager::getInstance()->sendMsg(kEvtBallStopMoving, this);
      showNormalFace();
    } else if (!_inCannon && !_redOutScreen && !_movingToHole) {
      // The cue ball stopped dead (a purple hit, a head-on hit): its run is over too.
      stopIt();
      stopRun();
      showNormalFace();
    }
    return;
  }

  // Damping is in thousandths per update and does not depend on the frame time. A value of 10
  // keeps 0.99 of the speed, so a component of 2.01 drops to about 1.99 and then passes stopTest.
  Vec2 v = getVelocity() * (1.0f - static_cast<float>(_damping) / 1000.0f);
  if (stopTest(v)) {
    v = Vec2::ZERO;
    hideDistance();
    if (_dying) deleteSelf();
    // A cue ball drawn into a hole announces its stop when it is put back.
    if (_moving && !(_isPlayer && _movingToHole)) stopRun();
    showNormalFace();
  }
  leaveAfterImage();
  setVelocity(v);
  if (_distanceShown) updateDistanceNotice(pos);
  if (_collisionEnabled && _facingEnabled) rollPicture(pos - _lastPosition);
  // Stored last, since rollPicture above needs the old position to know how far the ball moved.
  _lastPosition = pos;
}

// The rolling picture faces the way the ball moved, its strips slid along by the distance. Only
// drawing shows it, so the turn (an atan2 a ball a frame) waits for the ball's next draw and is
// taken from the last way the ball moved, as each turn replaced the one before; the strips'
// places add up step by step here and are handed to the strips then too. Nothing else reads the
// rolling node or its strips.
void Ball::rollPicture(const Vec2& moved) {
  if (!_rolling) return;
  _rollingWay = moved;
  _rollingDue = true;
  const float step = moved.length();
  // A strip jumps back only when it is out of sight. At radius 25 the limits are -103.5 and 25: at
  // 25 it starts at the ball's right edge, and at -103.5 its far end, 78.5 further on, is at the
  // left edge of -25. The second strip starts at 39.25, so its first step clamps it to 25 and
  // sends it to -103.5.
  const float lo = -(_stripWidth + _radius);
  const float hi = _radius;
  for (int i = 0; i < 2; ++i) {
    if (!_strips[i]) continue;
    float x = eng::clampf(_stripX[i] + step, lo, hi);
    if (x <= lo) {
      x = hi;
    } else if (x >= hi) {
      x = lo;
    }
    _stripX[i] = x;
  }
}

void Ball::showRolling() {
  if (!_rollingDue) return;
  _rollingDue = false;
  // Node rotation runs clockwise while the angle is measured counter-clockwise, hence the minus
  // sign.
  _rolling->setRotation(-angleDeg(_rollingWay));
  for (int i = 0; i < 2; ++i)
    if (_strips[i]) _strips[i]->setPositionX(_stripX[i]);
}

// The three pending updates must reach the nodes before the base class draws them, or the picture
// and plate would lag behind the ball by a frame.
void Ball::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
  showRolling();
  writePlateNumber();
  placePlate();
  BasePhyElement::visit(renderer, parentTransform, parentFlags);
}

void Ball::leaveAfterImage() {
  if (!_isPlayer || (_kind != BALL_YELLOW && _kind != BALL_BLUE && _kind != BALL_PURPLE)) return;
  // The counter advances only for a coloured cue ball that passed the test above, and every fifth
  // such frame leaves an image.
  if (++_frameCounter % 5 != 0) return;
  eng::Node* parent = getParent();
  if (!parent) return;
  eng::Sprite* image = frameSprite(_baseName + ".png");
  if (!image) return;
  image->setPosition(getPosition());
  image->setOpacity(204);
  // The image goes into the ball's parent, one layer below the ball, so it stays where it was left
  // while the ball moves on. It starts at 80% opacity, 204 of 255.
  parent->addChild(image, getLocalZOrder() - 1);
  image->runAction(eng::Sequence::create(
      eng::Spawn::create(eng::FadeOut::create(0.5f), eng::ScaleTo::create(0.5f, 0.3f)), eng::RemoveSelf::create()));
}

// --- distance plate ---------------------------------------------------------------------------

void Ball::showDistance() {
  if (_isPlayer) return;
  if (_distanceShown) {
    addDistance();
    return;
  }
  _distanceAccumulated = 0;
  _distanceSegment = 0;
  _milestoneStage = 0;
  if (_distanceBg) {
    _distanceBg->stopActionByTag(kTagPlateScale);
    _distanceBg->setVisible(true);
    // A place or number still pending from an earlier run is dropped, here and for the number
    // below, so that the next draw does not overwrite the fresh plate.
    _plateIsDue = false;
    _distanceBg->setPosition(kPlatePosition);
    _distanceBg->setScale(1);
  }
  if (_distanceLabel) _distanceLabel->setString("0");
  _plateNumber = 0;
  _plateNumberDue = false;
  _distanceStart = getPosition();
  _distanceShown = true;
}

void Ball::addDistance() {
  if (_distanceAccumulated != 0 && _distanceSegment != 0) {
    _distanceStart = getPosition();
    _distanceAccumulated += _distanceSegment;
    _distanceSegment = 0;
  }
}

void Ball::updateDistanceNotice(const Vec2& position) {
  // This is the straight line from the start of the run, not the path rolled, so it can shrink
  // after a bounce. A run of 150.7 counts as 150, or 300 once deleteOrReset has doubled the
  // multiplier.
  const float run = std::trunc((position - _distanceStart).length());
  _distanceSegment = static_cast<int>(std::trunc(run * _distanceMultiplier));
  const int total = _distanceAccumulated + _distanceSegment;
  // The plate's number is written when the ball is next drawn (writePlateNumber), and only
  // when it changed: only drawing shows it.
  if (_distanceLabel && total != _plateNumber) {
    _plateNumber = total;
    _plateNumberDue = true;
  }
  static const int kThresholds[3] = {999, 1999, 2999};
  // At most one stage is passed per update: a total that jumps from 500 to 2500 shows stage 1 now
  // and stage 2 on the next update.
  if (_milestoneStage < 3 && total > kThresholds[_milestoneStage]) distanceMilestone(_milestoneStage + 1);
  keepDistanceReadable();
}

void Ball::distanceMilestone(int stage) {
  _milestoneStage = stage;
  static const float kScales[4] = {1.0f, 1.5f, 2.0f, 2.1f};
  Audio::getInstance()->playEffect(EFF_SCORE_1000);
  if (_distanceBg) {
    // A growth still running from the previous stage is stopped, so that the plate ends at the
    // scale of the latest one.
    _distanceBg->stopActionByTag(kTagPlateScale);
    eng::Action* grow = eng::ScaleTo::create(0.3f, kScales[stage]);
    grow->setTag(kTagPlateScale);
    _distanceBg->runAction(grow);
    const eng::Size& s = _distanceBg->getContentSize();
    const Vec2 centre(s.width / 2, s.height / 2);
    playOverAndRemove(_distanceBg, stage == 3 ? "dis_act_1" : "dis_act_0", centre);
    if (eng::Sprite* badge = frameSprite("dis_" + std::to_string(stage * 1000) + ".png")) {
      badge->setPosition(centre);
      _distanceBg->addChild(badge, 11);
      badge->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::RemoveSelf::create()));
    }
  }
  if (stage == 1) {
    UserData* ud = UserData::getInstance();
    if (ud->getCurLv() != 1 && !ud->getAchievementFinishState(5)) {
      // The state is stored before the banner is shown, so later runs past 1000 find it set and
      // show nothing. Level 1 does not count towards it.
      ud->setAchievementFinishState(5);
      showAchieveBanner("UI_FX_qianliqiu.png", "UI_FX_qianliqiuzi.png");
    }
  }
}

// The plate stays on screen: its place is clamped to the visible area in the world and put back
// in the ball's space. Only drawing and the plate's getters see that place, and each frame's
// place replaced the one before, so it is worked out when one of them next asks (placePlate),
// from what this frame measured: the ball's world transform, the plate's size at its present
// scale and the visible area. The turn at the right edge is the game's and happens here.
void Ball::keepDistanceReadable() {
  if (!_distanceBg) return;
  const eng::Rect visible = VisibleRect::getVisibleRect();
  const eng::Size s = _distanceBg->getContentSize();
  const float w = s.width * std::fabs(_distanceBg->getScaleX());
  const float h = s.height * std::fabs(_distanceBg->getScaleY());
  // The ball's place in the world, worked out once: moving the plate does not move the ball.
  const eng::AffineTransform toWorld = getNodeToWorldTransform();
  _plateDue = {toWorld, visible, w, h};
  _plateIsDue = true;
  // Happens once per ball, when its centre passes the right edge of the visible area; the flag
  // stops later frames from adding another turn. The label turns the opposite way below, so the
  // digits end upright again.
  if (!_plateTurned && toWorld.apply(Vec2::ZERO).x > visible.origin.x + visible.size.width) {
    _plateTurned = true;
    _distanceBg->runAction(eng::EaseBackOut::create(eng::RotateBy::create(1.0f, -90)));
    if (_distanceLabel) _distanceLabel->runAction(eng::EaseBackIn::create(eng::RotateBy::create(1.0f, 90)));
  }
}

void Ball::writePlateNumber() const {
  if (!_plateNumberDue) return;
  _plateNumberDue = false;
  // The label is not tested for null because updateDistanceNotice sets the due flag only when
  // there is one.
  _distanceLabel->setString(std::to_string(_plateNumber));
}

void Ball::placePlate() const {
  if (!_plateIsDue) return;
  _plateIsDue = false;
  const eng::AffineTransform& toWorld = _plateDue.toWorld;
  const eng::Size vis = _plateDue.visible.size;
  const Vec2 o = _plateDue.visible.origin;
  const float w = _plateDue.w, h = _plateDue.h;
  Vec2 world = toWorld.apply(kPlatePosition);
  // The max covers a visible area narrower than the plate, where the upper limit would fall below
  // the lower one. With a width of 800, an origin of 0 and a plate 100 wide, the centre stays
  // between 50 and 750.
  world.x = eng::clampf(world.x, o.x + w / 2, o.x + std::max(w / 2, vis.width - w / 2));
  // The plate keeps 120 clear at the bottom and the top eighth of the screen free. With a visible
  // height of 640 and a plate 40 high, the centre stays between 140 and 540.
  const float low = o.y + h / 2 + 120;
  const float high = o.y + vis.height * 7.0f / 8.0f - h / 2;
  if (world.y < low) {
    world.y = low;
  } else if (world.y > high) {
    world.y = high;
  }
  // The clamped place is in the world, while the plate is a child of the ball, so the inverse
  // transform is needed to put it there.
  _distanceBg->setPosition(toWorld.inverse().apply(world));
}

void Ball::hideDistance() {
  if (!_distanceShown) return;
  // The open segment is added before the message and the total is cleared only after it, so the
  // ball still holds the full distance while handlers run. The early return keeps one run from
  // being reported twice.
  _distanceAccumulated += _distanceSegment;
  _distanceSegment = 0;
  if (_dying) {
    MsgManager::getInstance()->sendMsg(kEvtKillBall, this);
  } else {
    MsgManager::getInstance()->sendMsg(kEvtUdpateDistanceScore, _distanceAccumulated);
  }
  _distanceAccumulated = 0;
  if (_distanceBg) _distanceBg->setVisible(false);
  _distanceShown = false;
}

Vec2 Ball::getDistanceBgPostion() const {
  if (!_distanceBg) return convertToWorldSpace(kPlatePosition);
  // A pending place is applied first, so that callers get this frame's position even before the
  // ball is drawn.
  placePlate();
  return convertToWorldSpace(_distanceBg->getPosition());
}

// --- faces ------------------------------------------------------------------------------------

void Ball::playFace(eng::Action* action) {
  if (!_face) return;
  _face->stopAllActions();
  // A clone is run, so the stored action stays unused and can be played again. A null action just
  // leaves the face still.
  if (action) _face->runAction(action->clone());
}

void Ball::showNormalFace() {
  if (!_face) return;
  _face->stopAllActions();
  _face->setSpriteFrame(_baseName + "_face.png");
  // Clearing these flags lets pullBall, faintAct and afraidAct play again; each of them is blocked
  // while its own flag is set.
  _playPull = _playFaint = _playAfraid = _playHit = false;
  if (isScanKind(_kind)) {
    playFace(_actStand.get());
  } else if (isGreen(_kind)) {
    // The captured reference keeps the sleep action alive until the callback clones it, after the
    // eyes have opened.
    eng::RefPtr<eng::Action> sleep = _actSleep;
    eng::Sprite* face = _face;  // the action runs on the face itself
    auto thenSleep = phyanim::call([face, sleep] {
      if (sleep) face->runAction(sleep->clone());
    });
    // The cast also covers an empty slot: without an open-eye animation the ball goes straight to
    // sleep.
    if (auto* open = dynamic_cast<eng::FiniteTimeAction*>(_actOpenEye.get())) {
      _face->runAction(eng::Sequence::create(static_cast<eng::FiniteTimeAction*>(open->clone()), thenSleep));
    } else {
      _face->runAction(thenSleep);
    }
  } else if (_kind == BALL_BLACK) {
    playFace(_actWait.get());
  }
}

void Ball::pullBall() {
  // The flag keeps repeated calls during one pull from restarting the animation; showNormalFace
  // clears it.
  if (_playPull || _kind == BALL_PURPLE) return;
  _playPull = true;
  playFace(_actPull.get());
}

void Ball::faintAct() {
  if (isScanKind(_kind) || _playFaint || _isPlayer) return;
  _playFaint = true;
  playFace(_actFaint.get());
  // The bubble belongs to a sleeping ball, so it is stopped and hidden with the faint and is not
  // brought back when the normal face returns.
  if (_sleepBubble) {
    _sleepBubble->stopAllActions();
    _sleepBubble->setVisible(false);
  }
}

void Ball::afraidAct() {
  // Of the kinds that pass, only black has an afraid animation. For the rest playFace gets null
  // and simply holds the face still.
  if (isGreen(_kind) || isScanKind(_kind) || _isPlayer || _playAfraid) return;
  _playAfraid = true;
  playFace(_actAfraid.get());
}

void Ball::afraidActDone() {
  // Only an afraid ball has a face to take back.
  if (_playAfraid) showNormalFace();
}

bool Ball::touchInBall(const Vec2& worldPoint) const {
  if (!_shadow || !_pictures) return false;
  // The test uses the shadow's bounding box, so the touch area is a rectangle centred 5 below the
  // ball, whose corners also count. The point is converted to the space of _pictures because the
  // shadow is its child.
  return _shadow->getBoundingBox().containsPoint(_pictures->convertToNodeSpace(worldPoint));
}

// --- touch light ------------------------------------------------------------------------------

void Ball::showTouchLight() {
  if (!_touchLight) {
    _touchLight = frameSprite("touch_light.png");
    if (!_touchLight) return;
    addChild(_touchLight, -1);
  }
  _touchLightShown = true;
  if (_colour) {
    _colour->setShader(_lightShader.get());
    // An earlier tint, including the fade back to white from hideTouchLight, is stopped before the
    // grey and white loop starts.
    _colour->stopActionByTag(kTagTint);
    eng::Action* tint = eng::RepeatForever::create(
        eng::Sequence::create(eng::TintTo::create(0.6f, 150, 150, 150), eng::TintTo::create(0.6f, 255, 255, 255)));
    tint->setTag(kTagTint);
    _colour->runAction(tint);
  }
  eng::Sprite* light = _touchLight;
  light->stopAllActions();
  light->setVisible(true);
  light->setOpacity(0);
  light->setScale(0.8f);
  auto pulse = phyanim::call([this, light] {
    // The pulse starts 0.3 seconds after the call, so it checks again that the light is still
    // wanted before playing the sound.
    if (!_touchLightShown) return;
    Audio::getInstance()->playEffect(EFF_READY_TO_PULL);
    light->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::FadeIn::create(0.33f), eng::DelayTime::create(0.5f), eng::FadeOut::create(0.33f),
        eng::DelayTime::create(0.5f))));
  });
  // The light shrinks from 0.8 to a size that follows the ball: 25 / 100 gives 0.25, and a yellow
  // ball gets 0.325.
  light->runAction(eng::Sequence::create(
      eng::Spawn::create(eng::FadeIn::create(0.2f), eng::ScaleTo::create(0.2f, _radius / 100.0f)),
      eng::DelayTime::create(0.1f), pulse));
}

void Ball::hideTouchLight() {
  _touchLightShown = false;
  if (_touchLight) {
    _touchLight->stopAllActions();
    // The zero-time scale sets the resting size first, so the closing effect looks the same even
    // when the light is hidden halfway through appearing.
    _touchLight->runAction(eng::Sequence::create(
        eng::ScaleTo::create(0, _radius / 100.0f),
        eng::EaseIn::create(eng::Spawn::create(eng::ScaleTo::create(0.2f, 0.8f), eng::FadeOut::create(0.2f)), 3)));
  }
  if (_colour) {
    _colour->stopActionByTag(kTagTint);
    _colour->setShader(_normalShader.get());
    // The stopped loop may have left the colour at any grey between 150 and 255, so it is faded
    // back to full white.
    eng::Action* tint = eng::TintTo::create(0.6f, 255, 255, 255);
    tint->setTag(kTagTint);
    _colour->runAction(tint);
  }
}

// --- sand -------------------------------------------------------------------------------------

void Ball::speedSlowDown() {
  if (!_canAddBuff) return;
  // Showing the plate only when it is off keeps a run already being counted from starting over.
  if (!_distanceShown) showDistance();
  _damping = kSandDamping;
}

void Ball::speedNormal() { _damping = kNormalDamping; }

// --- losing a ball ----------------------------------------------------------------------------

bool Ball::losesAsPenalty() const { return isScanKind(_kind) || (_kind == BALL_BLACK && !_blackDltSafe); }

// From here a cue ball is switched off at once and comes back through putBack after 1.2 seconds.
// Any other ball is only marked as dying and keeps rolling under stronger damping until update
// finds it at rest and removes it.
void Ball::deleteOrReset() {
  // Lost already: a second zone touched in the same moment changes nothing.
  if (_isPlayer ? _redOutScreen : _dying) return;
  // A ball drawn into a hole has already been shrunk as a whole by moveToPosAndDelete, so the
  // pictures need no fade of their own.
  if (!_movingToHole && _pictures) {
    _pictures->runAction(eng::Spawn::create(eng::FadeOut::create(0.5f), eng::ScaleTo::create(0.5f, 0.01f)));
  }
  if (!_distanceShown) {
    // The run counted from here on (doubled, below).
    _distanceStart = getPosition();
    _distanceAccumulated = 0;
    _distanceSegment = 0;
  }
  _distanceShown = true;
  scheduleOnce([this](float) { MsgManager::getInstance()->sendMsg(kEvtBallFallWaves, this); }, 0.5f, "fall_waves");

  if (_isPlayer) {
    _updateEnabled = false;
    _redOutScreen = true;
    _facingEnabled = false;
    _skillArmed = false;
    _skillPending = false;
    // A contact just before the loss may have scheduled the skill, which would otherwise push or
    // recolour a ball that is out of play.
    unschedule("use_skill");
    stopIt();
    setPhyState(false);
    stopAllActions();
    hideTouchLight();
    MsgManager::getInstance()->sendMsg(kEvtPlayerOut, this);
    scheduleOnce([this](float) { putBack(); }, 1.2f, "put_back");
    return;
  }

  // A ball already at rest will not reach the stopping branches of update, which ignore balls that
  // are not moving, so it is deactivated and announced here.
  if (!_moving && getVelocity() == Vec2::ZERO) {
    setActivity(false);
    MsgManager::getInstance()->sendMsg(losesAsPenalty() ? kEvtBackBallDlt : kEvtKillBall, this);
  }
  addDistance();
  // Tripled so that a lost ball soon comes to rest: a damping of 10 becomes 30, or 3% of the speed
  // per update.
  _damping = static_cast<int>(std::trunc(static_cast<float>(_damping) * 3.0f));
  _distanceMultiplier = 2.0f;
  _dying = true;
  if (_scanRange) _scanRange->setVisible(false);
}

void Ball::putBack() {
  _redOutScreen = false;
  setPosition(_recordPosition);
  transformBallColor(BALL_RED);
  if (_yellowWave) _yellowWave->setVisible(false);
  if (_pictures) {
    _pictures->stopAllActions();
    _pictures->runAction(eng::Spawn::create(eng::FadeIn::create(0.5f), eng::ScaleTo::create(0.5f, 1.0f)));
  }
  deductSkill();
  // moveToPosAndDelete shrinks the ball itself to 0.01, and fading the pictures back in does not
  // undo that.
  setScale(1);
  showTouchLight();
  MsgManager::getInstance()->sendMsg(kEvtBallStopMoving, this);
  // Taken before updates are switched on again, so the jump back to the recorded place is not
  // rolled or counted as a move.
  _lastPosition = getPosition();
  _updateEnabled = true;
  _moving = false;
  _movingToHole = false;
  setPhyState(true);
  _facingEnabled = true;
}

void Ball::deleteSelf() {
  setActivity(false);
  _dying = false;
  // Other balls get their kill message from hideDistance or deleteOrReset, so only the penalty is
  // announced here.
  if (losesAsPenalty()) MsgManager::getInstance()->sendMsg(kEvtBackBallDlt, this);
}

void Ball::moveToPosAndDelete(const Vec2& p) {
  if (_movingToHole) return;
  // Set first, so a second hole touched during the half second is ignored. It also tells update
  // not to announce a cue ball's stop and deleteOrReset to skip its own shrinking.
  _movingToHole = true;
  stopIt();
  runAction(eng::Sequence::create(
      eng::Spawn::create(eng::MoveTo::create(0.5f, p), eng::ScaleTo::create(0.5f, 0.01f)),
      phyanim::call([this] { deleteOrReset(); })));
}

void Ball::moveToPos(const Vec2& p, bool stopUpdate) {
  // With updates off, the move made by the action is neither rolled nor damped nor counted as
  // distance. They come back on after 0.6 seconds in either case.
  if (stopUpdate) _updateEnabled = false;
  stopIt();
  runAction(eng::Sequence::create(
      eng::Spawn::create(eng::MoveTo::create(0.5f, p), eng::ScaleTo::create(0.5f, 0.5f)), eng::DelayTime::create(0.1f),
      phyanim::call([this] { _updateEnabled = true; })));
}

void Ball::killBall() {
  _dying = true;
  playOverAndRemove(this, "ball_green_crush", Vec2::ZERO);
  struct Fragment {
    const char* frame;
    Vec2 to;
    float scale;
  };
  static const Fragment kFragments[] = {
      {"ball_green_fragment_0.png", {0, 0}, 12},
      {"ball_green_fragment_1.png", {200, 400}, 8},
      {"ball_green_fragment_2.png", {-150, 200}, 4},
      {"ball_green_fragment_3.png", {-150, -150}, 12},
      {"ball_green_fragment_2.png", {300, -200}, 6},
  };
  // The pieces fly out from the ball's centre to their offsets while growing and fading for 0.3
  // seconds, then remove themselves. A missing picture skips just that piece.
  for (const Fragment& f : kFragments) {
    eng::Sprite* piece = frameSprite(f.frame);
    if (!piece) continue;
    addChild(piece, 12);
    piece->runAction(eng::Sequence::create(
        eng::EaseIn::create(eng::Spawn::create(eng::MoveTo::create(0.3f, f.to), eng::ScaleTo::create(0.3f, f.scale),
                                               eng::FadeOut::create(0.3f)),
                            3),
        eng::RemoveSelf::create()));
  }
  _killedByHand = true;
  _distanceAccumulated = 1000;
  hideDistance();
  MsgManager::getInstance()->sendMsg(kEvtKillBall, this);
  deleteSelf();
  // The burst and the fragments are children of the ball, not of _pictures, so hiding the pictures
  // does not hide them.
  if (_pictures) _pictures->setVisible(false);
  if (_sleepBubble) _sleepBubble->setVisible(false);
  if (_scanRange) _scanRange->setVisible(false);
  setActivity(false);
}

// --- record and restore -----------------------------------------------------------------------

void Ball::recordState() {
  _recordPosition = getPosition();
  _recordActive = _active;
}

void Ball::resetToLastState() {
  _updateEnabled = false;
  // Only a ball that was in play when recorded and has been lost since is revived. One that is
  // still active just goes back to its place, and one already lost at the time of recording stays
  // lost.
  if (!_active && _recordActive) {
    setScale(1);
    stopAllActions();
    if (_pictures) {
      // The fade and shrink from deleteOrReset run on the pictures, not on the ball, so they need
      // stopping and undoing separately.
      _pictures->stopAllActions();
      _pictures->setOpacity(255);
      _pictures->setScale(1);
      _pictures->setVisible(true);
    }
    _collisionEnabled = true;
    _damping = kNormalDamping;
    _distanceMultiplier = 1.0f;
    stopIt();
    // Back as a ball at rest, not one still on its way out.
    _dying = false;
    _movingToHole = false;
    _moving = false;
    _distanceShown = false;
    _distanceAccumulated = 0;
    _distanceSegment = 0;
    if (_distanceBg) _distanceBg->setVisible(false);
    setActivity(true);
    if (_scanRange) _scanRange->setVisible(true);
  }
  setPosition(_recordPosition);
  _updateEnabled = true;
}

// --- cue-ball skills --------------------------------------------------------------------------

void Ball::regCustemEvent(const std::string& name, std::function<void(eng::EventCustom*)> handler) {
  registerCustomEvent(this, name, std::move(handler));
}

void Ball::setPlayerBall() {
  regCustemEvent(kEvtSelectSkillYellow, [this](eng::EventCustom* e) { eventSelectSkillYellow(e); });
  regCustemEvent(kEvtSelectSkillBlue, [this](eng::EventCustom* e) { eventSelectSkillBlue(e); });
  regCustemEvent(kEvtSelectSkillPurple, [this](eng::EventCustom* e) { eventSelectSkillPurple(e); });
  regCustemEvent(kEvtSelectSkillRed, [this](eng::EventCustom* e) { eventSelectSkillRed(e); });
  _isPlayer = true;
  showTouchLight();
  // Made once and attached to the ball itself, so the picture rebuilds on a colour change do not
  // remove it.
  if (!_yellowWave) {
    _yellowWave = frameSprite("yellow_wave.png");
    if (_yellowWave) {
      _yellowWave->setVisible(false);
      _yellowWave->setAnchorPoint({0.5f, 0.2f});
      addChild(_yellowWave, 5);
    }
  }
}

void Ball::eventSelectSkillYellow(eng::EventCustom*) {
  // Armed even if the ball already has this colour, in which case transformBallColor returns
  // early. Normal damping is set afterwards to drop any slowing left over from sand.
  _skillArmed = true;
  transformBallColor(BALL_YELLOW);
  _damping = kNormalDamping;
}

void Ball::eventSelectSkillBlue(eng::EventCustom*) {
  _skillArmed = true;
  transformBallColor(BALL_BLUE);
  _damping = kNormalDamping;
}

void Ball::eventSelectSkillPurple(eng::EventCustom*) {
  _skillArmed = true;
  transformBallColor(BALL_PURPLE);
  _damping = kNormalDamping;
}

void Ball::eventSelectSkillRed(eng::EventCustom*) {
  // Going back to red disarms the skill, so the next contact is a plain one.
  _skillArmed = false;
  transformBallColor(BALL_RED);
}

void Ball::rebuildBody() {
  if (!_body) return;
  // The radius depends on the kind, so the old circle no longer fits: red at 25 turning yellow
  // needs 32.5. The new shape then needs the ball masks again.
  _body->removeAllShapes(true);
  _body->setMass(1.0f);
  _body->setMoment(1000.01f);
  _body->addShape(eng::PhysicsShapeCircle::create(_radius, _material));
  applyBallMasks();
}

void Ball::transformBallColor(BallColor kind) {
  // Asking for the present kind costs nothing and sends no message, and kinds that are not cue
  // colours are refused.
  if (kind == _kind || !isCueKind(kind)) return;
  deriveKind(kind);
  buildFaceActions();
  buildPictures();
  rebuildBody();
  // Has to follow buildPictures, which made a new colour sprite without the light shader or tint.
  showTouchLight();
  int arrow = 0;
  switch (kind) {
    case BALL_YELLOW: arrow = 1; break;
    case BALL_BLUE: arrow = 2; break;
    case BALL_PURPLE: arrow = 3; break;
    default: arrow = 0; break;
  }
  MsgManager::getInstance()->sendMsg(kEvtTransArrow, arrow);
}

void Ball::useSkill() {
  // Cleared even when the skill turns out to be disarmed, or later contacts would stay blocked in
  // setCollided.
  _skillPending = false;
  if (!_skillArmed) return;
  _skillArmed = false;
  if (!_body) return;
  switch (_kind) {
    case BALL_YELLOW:
      // Yellow pushes on in the direction of the shot: a shot of (100, 0) adds (30, 0) to whatever
      // speed is left after the contact.
      _body->applyImpulse(_lastImpulse * 0.3f);
      break;
    case BALL_BLUE:
      // Blue is stopped first, so the same shot sends it back with exactly (-30, 0) and not with
      // the rest of its old speed mixed in.
      stopIt();
      _body->applyImpulse(_lastImpulse * -0.3f);
      break;
    case BALL_PURPLE:
      stopIt();
      // Purple ends where it hit, so it turns red at once. Yellow and blue are still rolling and
      // change back in stopRun.
      deductSkill();
      break;
    default:
      break;
  }
}

void Ball::deductSkill() {
  _pullFlag = false;
  _skillArmed = false;
  MsgManager::getInstance()->sendMsg(kEvtUseSkillDone);
  // The wave has to be hidden before the change to red, because afterwards the kind no longer says
  // yellow.
  if (_kind == BALL_YELLOW && _yellowWave) _yellowWave->setVisible(false);
  transformBallColor(BALL_RED);
}

void Ball::showSkillYellowWave(const Vec2& impulse) {
  if (!_skillArmed || _kind != BALL_YELLOW || !_yellowWave) return;
  _yellowWave->setVisible(true);
  // This turns the counter-clockwise shot angle into a clockwise node rotation for a picture that
  // points up: a shot to the right, 0 degrees, gives 90, and a shot straight up gives 0.
  _yellowWave->setRotation(90.0f - wrap360(angleDeg(impulse)));
}

// --- achievement banner -----------------------------------------------------------------------

void Ball::showAchieveBanner(const std::string& iconFrame, const std::string& titleFrame) {
  // The banner hangs on the running scene and not on the ball, so it goes on even if the ball is
  // deactivated.
  eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
  if (!scene) return;
  eng::Sprite* banner = frameSprite("UI_CJ_midbg.png");
  if (!banner) return;
  if (eng::Sprite* icon = frameSprite(iconFrame)) {
    icon->setPosition(60, 72);
    banner->addChild(icon);
  }
  if (eng::Sprite* title = frameSprite(titleFrame)) {
    title->setAnchorPoint({0, 0.5f});
    title->setPosition(100, 67.5f);
    banner->addChild(title);
  }
  const eng::Size vis = VisibleRect::getVisibleRect().size;
  const float y = vis.height / 2 + 20;
  banner->setPosition(-200, y);
  scene->addChild(banner, 1000);
  // It slides in from -200, rests in the middle for two seconds and leaves on the right, 2.5
  // seconds in all. At a visible width of 800 it goes from -200 to 400 and on to 1000.
  banner->runAction(eng::Sequence::create(eng::EaseOut::create(eng::MoveTo::create(0.25f, {vis.width / 2, y}), 3),
                                          eng::DelayTime::create(2.0f),
                                          eng::EaseIn::create(eng::MoveTo::create(0.25f, {vis.width + 200, y}), 3),
                                          eng::RemoveSelf::create()));
}

}  // namespace qv
