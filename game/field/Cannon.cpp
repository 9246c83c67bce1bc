/*
 * Runs the cannon's cycle of loading, turning and firing, with _hasBullet as the state that gates
 * it. getBullet plays the squash and, half a second later, starts the turning through rotateAct.
 * fireAct ends the turn where it stands, clears the state and shows the explosion, after which the
 * cannon can be loaded again.
 */
#include "game/field/Cannon.h"

#include "engine/actions/Actions.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"
#include "game/field/PhyAnim.h"

namespace qv {

Cannon* Cannon::create() { return eng::createAutoreleased<Cannon>(); }

bool Cannon::init() { return initWithType(ObsType::Cannon); }

void Cannon::createBody() { newBody()->addShape(eng::PhysicsShapeCircle::create(kRadius, _material)); }

void Cannon::initSp() {
  addShadow("cannon_shadow.png");
  if (_shadowSprite) _shadowSprite->setRotation(90);
  if (eng::Sprite* sp = addMainSprite("cannon.png")) sp->setRotation(90);
}

void Cannon::getBullet() {
  // A second call while loaded is ignored, so the turn is not scheduled twice.
  if (_hasBullet) return;
  _hasBullet = true;
  act();
  scheduleOnce([this](float dt) { rotateAct(dt); }, 0.5f, "cannon_rotate");
}

void Cannon::act() {
  if (_mainSprite) {
    _mainSprite->stopAllActions();
    _mainSprite->setScaleY(0.3f);
    _mainSprite->runAction(eng::EaseElasticOut::create(eng::ScaleTo::create(0.5f, 1)));
  }
  if (_shadowSprite) _shadowSprite->runAction(eng::EaseElasticOut::create(eng::ScaleTo::create(0.5f, 1)));
}

void Cannon::rotateAct(float) {
  if (!_hasBullet) return;
  auto turn = [](float degrees) -> eng::ActionInterval* { return eng::RotateBy::create(1.0f, degrees); };
  eng::Action* cannonTurn = nullptr;
  eng::Action* holderTurn = nullptr;
  eng::Action* shadowTurn = nullptr;
  if (_beGuide) {
    // The guide's cannon turns once, to the aim the tutorial shows.
    _beGuide = false;
    cannonTurn = turn(kTurnSpeed);
    holderTurn = turn(-kTurnSpeed);
    shadowTurn = turn(kTurnSpeed);
  } else {
    cannonTurn = eng::RepeatForever::create(turn(kTurnSpeed));
    // The holder turns by the opposite angle in the same second, so its turn and the cannon's add
    // up to zero; the shadow picture then adds the cannon's angle itself.
    holderTurn = eng::RepeatForever::create(turn(-kTurnSpeed));
    shadowTurn = eng::RepeatForever::create(turn(kTurnSpeed));
  }
  cannonTurn->setTag(kTagTurn);
  runAction(cannonTurn);
  if (_shadowHolder) {
    holderTurn->setTag(kTagShadowTurn);
    _shadowHolder->runAction(holderTurn);
  }
  if (_shadowSprite) _shadowSprite->runAction(shadowTurn);
}

void Cannon::fireAct() {
  if (!_hasBullet) return;
  act();
  _hasBullet = false;
  // Firing within the first 0.5 s drops the turn that is still waiting.
  unschedule("cannon_rotate");
  stopActionByTag(kTagTurn);
  if (_shadowSprite) _shadowSprite->stopAllActions();
  if (_shadowHolder) _shadowHolder->stopAllActions();
  eng::Sprite* boom = eng::Sprite::createWithSpriteFrameName("cannon_boom_0.png");
  if (!boom) return;
  // The explosion is a child placed along the cannon's own x axis, so it appears on the side the
  // cannon has turned to.
  boom->setPosition(70, 0);
  addChild(boom);
  boom->runAction(eng::Sequence::create(phyanim::frameAnimateOrSkip("cannon_boom"), eng::RemoveSelf::create()));
}

}  // namespace qv
