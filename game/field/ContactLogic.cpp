/*
 * Decides, for a new contact of two bodies, whether they bounce, and carries out what the contact
 * sets off. The physics world calls onContactBegin, which turns the two shapes into field
 * elements, finds the ball among them and hands the pair to ballCollideWithBall or
 * ballCollideWithObs; their return value goes back to the world, where false lets the bodies pass
 * through each other. What a contact means for the rest of the game leaves here as MsgManager
 * messages, while counts and achievements go to UserData. The end of a contact matters for sand
 * alone, whose slowing is undone in onContactSeperate.
 */
#include "game/field/ContactLogic.h"

#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/platform/Director.h"
#include "engine/platform/Random.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "game/core/Audio.h"
#include "game/core/MsgManager.h"
#include "game/core/UserData.h"
#include "game/field/Ball.h"
#include "game/field/Cannon.h"
#include "game/field/KeyHole.h"
#include "game/field/ObsIce.h"
#include "game/field/Obstacle.h"
#include "game/field/Wind.h"

namespace qv {

namespace {

// Null when the shape has no body or the body belongs to a node that is no field element. A
// plank's pin anchor, a plain node, is such a case. The callbacks treat null as a contact without
// rules.
BasePhyElement* elementOf(eng::PhysicsShape* shape) {
  eng::PhysicsBody* body = shape ? shape->getBody() : nullptr;
  return body ? dynamic_cast<BasePhyElement*>(body->getNode()) : nullptr;
}

// A node's position is given in its parent's space, so the parent does the conversion; without a
// parent the position is taken as it is.
eng::Vec2 worldPositionOf(const eng::Node* node) {
  return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

bool isBox(const Obstacle* obs) { return obs->getObsType() == ObsType::Box; }

}  // namespace

ContactLogic* ContactLogic::createWithLv(int level) {
  auto* logic = new ContactLogic();
  // A failed init deletes the object directly, because it has not been handed to the autorelease
  // pool yet.
  if (!logic->initWithLv(level)) {
    delete logic;
    return nullptr;
  }
  logic->autorelease();
  return logic;
}

ContactLogic::~ContactLogic() = default;

bool ContactLogic::initWithLv(int level) {
  if (!eng::Node::init()) return false;
  _level = level;
  _listener = eng::PhysicsContactListener::create();
  _listener->onContactBegin = [this](eng::PhysicsContact& c) { return onContactBegin(c); };
  // Pre-solve keeps every contact and post-solve does nothing, so neither is installed: the
  // world then skips the listener for every touching pair on every step.
  _listener->onContactSeparate = [this](eng::PhysicsContact& c) { onContactSeperate(c); };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, this);
  return true;
}

// May be called twice: the first call clears _listener, so the second returns at once and
// isListening() answers false from then on.
void ContactLogic::removeContactEvent() {
  if (!_listener) return;
  eng::Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
  _listener = nullptr;
}

// --- contact callbacks ------------------------------------------------------------------------

bool ContactLogic::onContactBegin(eng::PhysicsContact& contact) {
  BasePhyElement* a = elementOf(contact.getShapeA());
  BasePhyElement* b = elementOf(contact.getShapeB());
  if (!a || !b) return false;

  // Which body comes as shape A is not fixed, so both orders are tried. With two balls, a becomes
  // the ball and b the other, and ballCollideWithBall then treats them alike.
  Ball* ball = nullptr;
  BasePhyElement* other = nullptr;
  if (a->getPhyType() == BasePhyElement::PHY_BALL) {
    ball = dynamic_cast<Ball*>(a);
    other = b;
  } else if (b->getPhyType() == BasePhyElement::PHY_BALL) {
    ball = dynamic_cast<Ball*>(b);
    other = a;
  }
  if (!ball) {
    // Two obstacles: only the box meets anything, and only what is not an entity (walls, out
    // zones, holes).
    auto* oa = dynamic_cast<Obstacle*>(a);
    auto* ob = dynamic_cast<Obstacle*>(b);
    if (!oa || !ob) return false;
    // True when the flags differ. Two entities or two non-entities give false and pass through
    // each other, even if one of them is a box.
    bool oneEntity = oa->getFlagEntity() != ob->getFlagEntity();
    return oneEntity && (isBox(oa) || isBox(ob));
  }
  // Tested before the rules, so a ball with its collisions off triggers nothing and passes through
  // whatever it meets. The Fall rule below uses this for target balls that have dropped out.
  if (!ball->getCollistionEnable()) return false;
  switch (other->getPhyType()) {
    case BasePhyElement::PHY_BALL: return ballCollideWithBall(ball, other);
    case BasePhyElement::PHY_OBSTACLE: return ballCollideWithObs(ball, other);
    default: return true;
  }
}

bool ContactLogic::onContactPreSolve(eng::PhysicsContact&, eng::PhysicsContactPreSolve&) { return true; }

void ContactLogic::onContactPostSolve(eng::PhysicsContact&, const eng::PhysicsContactPostSolve&) {}

void ContactLogic::onContactSeperate(eng::PhysicsContact& contact) {
  BasePhyElement* a = elementOf(contact.getShapeA());
  BasePhyElement* b = elementOf(contact.getShapeB());
  if (!a || !b) return;
  // Only sand matters here, and every obstacle says it is one (most separations are two balls).
  if (a->getPhyType() != BasePhyElement::PHY_OBSTACLE && b->getPhyType() != BasePhyElement::PHY_OBSTACLE) return;
  Ball* ball = dynamic_cast<Ball*>(a);
  Obstacle* obs = dynamic_cast<Obstacle*>(b);
  // The casts above fit "a is the ball, b the obstacle"; if either fails, the roles are swapped
  // and tried once more.
  if (!ball || !obs) {
    ball = dynamic_cast<Ball*>(b);
    obs = dynamic_cast<Obstacle*>(a);
  }
  // Counterpart of the SlowDown rule in ballCollideWithObs: the ball gets its normal speed back
  // when it leaves the sand.
  if (ball && obs && ball->getCollistionEnable() && obs->getObsType() == ObsType::Sand) ball->speedNormal();
}

// --- rules ------------------------------------------------------------------------------------

bool ContactLogic::ballCollideWithBall(Ball* first, BasePhyElement* otherElement) {
  auto* second = dynamic_cast<Ball*>(otherElement);
  if (!first || !second) return false;
  // An inactive ball neither bounces nor makes a sound or spark, so this test has to come before
  // the effects.
  if (!first->getActivity() || !second->getActivity()) return false;
  first->setMovingState();
  second->setMovingState();
  for (Ball* b : {first, second}) {
    b->showDistance();
    b->faintAct();
    b->setCollided();
  }
  // When the cue ball hits with an armed skill, the ball it meets is barred from adding a buff.
  // The pair can come in either order, hence the two mirrored branches.
  if (first->getIsPlayer() && first->getSkillArmed()) {
    second->setCanAddBuff(false);
  } else if (second->getIsPlayer() && second->getSkillArmed()) {
    first->setCanAddBuff(false);
  }
  // The spark sits halfway between the centres: balls at (100, 100) and (140, 100) give (120,
  // 100). The faster ball sets its size and sound, so a hit on a resting ball counts in full.
  eng::Vec2 mid = (worldPositionOf(first) + worldPositionOf(second)) * 0.5f;
  showBallCollideEffect(mid, std::max(first->getSpeed(), second->getSpeed()));
  return true;
}

// True comes from the Solid case alone. The other kinds act as sensors: the ball passes over them
// and the rule runs once, when the contact begins.
bool ContactLogic::ballCollideWithObs(Ball* ball, BasePhyElement* otherElement) {
  auto* obs = dynamic_cast<Obstacle*>(otherElement);
  if (!ball || !obs) return false;
  UserData* ud = UserData::getInstance();
  switch (obs->getCollisionType()) {
    case CollisionType::Solid:
      ball->setCollided();
      ball->showDistance();
      if (obs->getObsType() == ObsType::Ice) static_cast<ObsIce*>(obs)->iceCrush();
      return true;

    case CollisionType::Fall:
      // The ball is held here until GameMapLayer::eventHideRedLine lets the first target ball go.
      // The cue ball is exempt and falls even during the tutorial.
      if (_level == 1 && !ball->getIsPlayer() && !ud->getGuideLvState(1)) {
        // The tutorial's ball stops at the red line instead of falling.
        MsgManager::getInstance()->sendMsg(kEvtShowRedLine, ball);
        ball->stopIt();
        return false;
      }
      // Keeps a ball that touches a second out zone while it is dying from being dropped, reported
      // or counted again.
      if (ball->getDying()) return false;
      ball->deleteOrReset();
      if (!ball->getIsPlayer()) {
        ball->setCollistionEnable(false);
        MsgManager::getInstance()->sendMsg(kEvtBallOutScreen, ball);
      } else {
        ud->redBallFallTimesUpdata();
        // A count of 9 does nothing, 10 passes. The finish state is set before the banner, so
        // later falls do not show it again.
        if (ud->getRedBallFallTimes() > 9 && !ud->getAchievementFinishState(4)) {
          ud->setAchievementFinishState(4);
          Ball::showAchieveBanner("UI_FX_tiaoshuiwangzi.png", "UI_FX_tiaoshuiwangzizi.png");
        }
      }
      return false;

    case CollisionType::Sink:
      Audio::getInstance()->playEffect(EFF_HOLE);
      // Ball and obstacle are both children of the map, so the obstacle's position can be given to
      // the ball without conversion.
      ball->moveToPosAndDelete(obs->getPosition());
      return false;

    case CollisionType::CannonLoad:
      if (ball->getIsPlayer() && obs->getObsType() == ObsType::Cannon) {
        auto* cannon = static_cast<Cannon*>(obs);
        // Must be asked before getBullet(), which marks the cannon as loaded. The message then
        // makes GameMapLayer treat the next release as the cannon's trigger.
        if (!cannon->getHasBullet()) {
          cannon->getBullet();
          ball->moveToPos(cannon->getPosition(), true);
          ball->setInCannon(true);
          MsgManager::getInstance()->sendMsg(kEvtRedBallInCannon, cannon);
        }
      }
      return false;

    case CollisionType::WindPush:
      // One push per contact, given on entry, however long the ball stays in the wind.
      if (obs->getObsType() == ObsType::Wind) ball->applyImpulse(static_cast<Wind*>(obs)->getWindPower(), false);
      return false;

    case CollisionType::SlowDown:
      ball->speedSlowDown();
      return false;

    case CollisionType::KeyDeliver:
      // A ball already on its way into a hole delivers no second key.
      if (!ball->getIsPlayer() && obs->getObsType() == ObsType::KeyHole && !ball->getMovingToHole() &&
          !ball->getDying()) {
        auto* hole = static_cast<KeyHole*>(obs);
        // The key is taken out before the ball is sent off, so another ball reaching the same hole
        // finds none and just passes over it.
        if (hole->getKeyState()) {
          hole->setKeyState(false);
          ball->moveToPosAndDelete(hole->getPosition());
          MsgManager::getInstance()->sendMsg(kEvtGetAKey, hole);
          if (ball->getBallColor() == BALL_BLACK) ball->setBlackDltSafe(true);
        }
      }
      return false;
  }
  return false;
}

// --- spark ------------------------------------------------------------------------------------

void ContactLogic::showBallCollideEffect(const eng::Vec2& position, float speed) {
  // The lowest bit picks one of two sounds. EFF_COLLISION_1 belongs to both speed ranges;
  // EFF_COLLISION_0 is heard above 500 and EFF_COLLISION_2 up to 500.
  int r = eng::Random::global().nextInt();
  bool odd = (r & 1) != 0;
  if (speed > 500) {
    Audio::getInstance()->playEffect(odd ? EFF_COLLISION_0 : EFF_COLLISION_1);
  } else {
    Audio::getInstance()->playEffect(odd ? EFF_COLLISION_1 : EFF_COLLISION_2);
  }
  eng::Sprite* light = eng::Sprite::createWithSpriteFrameName("hit_light.png");
  light->setPosition(position);
  // The flash grows with the hit: speed 0 ends at scale 0.5, speed 500 at 3. It fades over the
  // same 0.2 s and then removes itself.
  light->runAction(eng::Sequence::create(
      eng::Spawn::create(eng::FadeOut::create(0.2f), eng::ScaleTo::create(0.2f, speed / 200 + 0.5f)),
      eng::RemoveSelf::create()));
  addChild(light);
  if (eng::ParticleSystem* burst = getParticle()) {
    burst->setPosition(position);
    addChild(burst);
  }
}

eng::ParticleSystem* ContactLogic::getParticle() {
  eng::ParticleSystem* p = eng::ParticleSystem::createWithTotalParticles(50);
  if (!p) return nullptr;
  p->setDuration(0.1f);
  // 250 particles a second for 0.1 s makes about 25, within the limit of 50 set above.
  p->setEmissionRate(50 / 0.2f);
  p->setLife(0.2f);
  p->setLifeVar(0.1f);
  p->setAngle(0);
  p->setAngleVar(360);
  p->setStartSize(9);
  p->setStartSizeVar(64);
  p->setEndSize(9);
  p->setSpeed(500);
  p->setSpeedVar(50);
  p->setStartColor(eng::Color4F(0.47451f, 0.54902f, 0.627451f, 1));
  p->setStartColorVar(eng::Color4F(0.894118f, 1, 0.67451f, 0));
  p->setEndColor(eng::Color4F(0.803922f, 0.909804f, 0.086275f, 0));
  p->setEndColorVar(eng::Color4F(0.419608f, 0.976471f, 0.976471f, 0));
  p->setBlendFunc(eng::BlendFunc{eng::blend::SRC_COLOR, eng::blend::DST_ALPHA});
  p->setTextureByFrameName("tuowei.png");
  // The caller keeps no pointer to the burst, so it has to leave the scene by itself.
  p->setAutoRemoveOnFinish(true);
  return p;
}

}  // namespace qv
