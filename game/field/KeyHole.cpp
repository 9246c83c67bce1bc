/*
 * Builds the key-in-a-cloud obstacle and switches it between being in play and being taken. getKey
 * hides the key and turns collision off; setKeyState(false) plays the burst and makes the obstacle
 * inactive at its end. resetToLastState goes back through setKeyState(true).
 */
#include "game/field/KeyHole.h"

#include "engine/actions/Actions.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"
#include "game/core/Audio.h"
#include "game/field/PhyAnim.h"

namespace qv {

KeyHole* KeyHole::create() { return eng::createAutoreleased<KeyHole>(); }

bool KeyHole::init() { return initWithType(ObsType::KeyHole); }

void KeyHole::createBody() { newBody()->addShape(eng::PhysicsShapeCircle::create(kRadius, _material)); }

void KeyHole::initSp() {
  addMainSprite("key_cloud.png");
  _key = eng::Sprite::createWithSpriteFrameName("key_hole.png");
  if (_key) {
    _key->setPosition(0, 15);
    addChild(_key);
    // The two relative moves cancel out, so the key swings between y 15 and y 5 in 2 s without
    // drifting.
    _key->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveBy::create(1.0f, {0, -10}), eng::MoveBy::create(1.0f, {0, 10}))));
  }
  _face = eng::Sprite::createWithSpriteFrameName("key_cloud_face.png");
  if (_face) addChild(_face);
}

void KeyHole::setKeyState(bool state) {
  _keyState = state;
  if (!state) {
    if (_face) _face->setVisible(false);
    // Built as the last step of the burst, so the element stays active until the animation ends.
    // With no cloud sprite to run it on, the same step is done directly below.
    auto gone = phyanim::call([this] { setActivity(false); });
    if (_mainSprite) {
      _mainSprite->stopAllActions();
      _mainSprite->runAction(eng::Sequence::create(phyanim::frameAnimateOrSkip("cloud_act"), gone));
    } else {
      setActivity(false);
    }
    return;
  }
  // A burst still running would take the key hole out again when it ends.
  if (_mainSprite) _mainSprite->stopAllActions();
  if (_face) _face->setVisible(true);
  setActivity(true);
  if (_key) _key->setVisible(true);
  // A burst stopped midway leaves one of its own frames on the sprite, so the still picture is set
  // again.
  if (auto* cloud = getCloud()) cloud->setSpriteFrame("key_cloud.png");
}

void KeyHole::getKey() {
  Audio::getInstance()->playEffect(EFF_HOLE);
  if (_key) _key->setVisible(false);
  setCollsionEnable(false);
}

bool KeyHole::touchInCloud(const eng::Vec2& worldPoint) const {
  if (!_mainSprite) return false;
  // The cloud is a child of this node and its bounding box is in this node's space, so the world
  // point is converted to that space first.
  return _mainSprite->getBoundingBox().containsPoint(convertToNodeSpace(worldPoint));
}

void KeyHole::recordState() { _recordActive = _active; }

void KeyHole::resetToLastState() {
  if (!_active && _recordActive) setKeyState(true);
}

}  // namespace qv
