/*
 * Breaks an ice block once and can bring it back whole. While the breaking animation runs the
 * block is still active, so _crushing is what tells breaking ice from whole ice. Both iceCrush and
 * resetToLastState rely on that flag.
 */
#include "game/field/ObsIce.h"

#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"
#include "game/core/Audio.h"
#include "game/field/PhyAnim.h"

namespace qv {

ObsIce* ObsIce::create() { return eng::createAutoreleased<ObsIce>(); }

bool ObsIce::init() { return initWithType(ObsType::Ice); }

void ObsIce::createBody() {
  newBody()->addShape(eng::PhysicsShapeBox::create(eng::Size(94, 94), _material));
}

void ObsIce::initSp() {
  if (eng::Sprite* sp = addMainSprite("obs_ice.png")) sp->setPosition(0, -10);
}

void ObsIce::iceCrush() {
  if (_crushing || !_active) return;
  _crushing = true;
  Audio::getInstance()->playEffect(EFF_ICE);
  setCollsionEnable(false);
  // Runs after the last frame, so the block stays active, with collision already off, until the
  // animation has been seen.
  auto finish = phyanim::call([this] {
    _crushing = false;
    setActivity(false);
  });
  if (_mainSprite) {
    _mainSprite->runAction(eng::Sequence::create(phyanim::frameAnimateOrSkip("obs_ice"), finish));
  } else {
    _crushing = false;
    setActivity(false);
  }
}

void ObsIce::recordState() { _recordActive = _active; }

void ObsIce::resetToLastState() {
  if (!_recordActive) return;
  if (_active && !_crushing) return;
  // Back whole, also when the breaking animation is still running.
  if (_mainSprite) _mainSprite->stopAllActions();
  // Stopping the actions also drops the closing callback that would have cleared this flag. Left
  // set, it would make iceCrush ignore later hits.
  _crushing = false;
  setActivity(true);
  if (auto* sp = static_cast<eng::Sprite*>(_mainSprite)) sp->setSpriteFrame("obs_ice.png");
}

}  // namespace qv
