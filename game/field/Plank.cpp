/*
 * Builds a plank whose origin may lie away from its middle, and damps its swing. Box offset and
 * picture anchor come from the same _center, so physics and picture stay aligned. plankUpdate runs
 * per frame only after startPlankUpdate has scheduled it.
 */
#include "game/field/Plank.h"

#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"

namespace qv {

Plank* Plank::createWithCenter(int center) {
  auto* plank = new Plank();
  if (plank->initWithCenter(center)) {
    plank->autorelease();
    return plank;
  }
  delete plank;
  return nullptr;
}

bool Plank::initWithCenter(int center) {
  _center = center;
  return initWithType(ObsType::Plank);
}

eng::Vec2 Plank::getBoxOffset() const {
  if (_center == -1) return eng::Vec2::ZERO;
  // With 25 the offset is 90 - 45 = 45, so the box reaches from -45 to 135 and the origin lies 45
  // from its left end. With 50 it is 0, the same as for -1.
  return {kLength / 2 - kLength * static_cast<float>(_center) / 100.0f, 0};
}

void Plank::createBody() {
  newBody()->addShape(eng::PhysicsShapeBox::create(eng::Size(kLength, kWidth), _material, getBoxOffset()));
}

void Plank::initSp() {
  addShadow("Game6_map_mubanyingzi.png");
  addMainSprite("Game6_map_muban.png");
  // The picture covers the body: with a centre the plank's origin lies that far along it.
  if (_center != -1) setCenter(_center);
  _nail = eng::Sprite::createWithSpriteFrameName("nail.png");
  if (_nail) addChild(_nail);
}

void Plank::hindNail() {
  if (_nail) _nail->setVisible(false);
}

void Plank::startPlankUpdate() {
  schedule([this](float dt) { plankUpdate(dt); }, "plank_update");
}

void Plank::plankUpdate(float) {
  if (!_body) return;
  const float w = _body->getAngularVelocity();
  if (w == 0) return;
  // 85 % is kept per frame: 2 becomes 1.7, then 1.445.
  _body->setAngularVelocity(w * kSwingFactor);
  const float r = _body->getRotation();
  // Nail and shadow holder are children of the plank, so -r cancels its turn; the shadow sprite
  // gets r back to keep the plank's outline.
  if (_nail) _nail->setRotation(-r);
  if (_shadowHolder) _shadowHolder->setRotation(-r);
  if (_shadowSprite) _shadowSprite->setRotation(r);
}

}  // namespace qv
