/*
 * Damps a sliding box and puffs dust behind it when a slide begins. init schedules boxUpdate,
 * which detects movement by comparing positions, cuts the velocity down and zeroes it once slow.
 * _dustShown spans one slide, so showBoxDust is called at its start and not on each frame.
 */
#include "game/field/ObsBox.h"

#include <cmath>

#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"
#include "game/field/PhyAnim.h"

namespace qv {

ObsBox* ObsBox::create() { return eng::createAutoreleased<ObsBox>(); }

bool ObsBox::init() {
  if (!initWithType(ObsType::Box)) return false;
  // The dust hangs 50 below the holder's centre, so turning the holder swings it round to another
  // side of the box.
  _dustHolder = eng::Node::create();
  addChild(_dustHolder);
  _dust = eng::Sprite::createWithSpriteFrameName("obs_box_qi_0.png");
  if (_dust) {
    _dust->setPosition(0, -50);
    _dust->setOpacity(0);
    _dustHolder->addChild(_dust);
  }
  schedule([this](float dt) { boxUpdate(dt); }, "box_update");
  return true;
}

void ObsBox::createBody() {
  newBody()->addShape(eng::PhysicsShapeBox::create(eng::Size(100, 100), _material));
}

void ObsBox::initSp() {
  addShadow("obs_box_shadow.png");
  addMainSprite("obs_box.png");
}

void ObsBox::boxUpdate(float) {
  if (!_body) return;
  const eng::Vec2 p = getPosition();
  // A zero vector means that no position has been stored yet; the first pass only stores one.
  if (_lastPosition == eng::Vec2::ZERO) {
    _lastPosition = p;
    return;
  }
  if (p == _lastPosition) return;
  // Each moving frame keeps 92.5 % of the speed: 200 becomes 185, then about 171.
  eng::Vec2 v = _body->getVelocity() * kSlideFactor;
  // One axis only, chosen by signed comparison.
  if (v.x > v.y) {
    v.y = 0;
  } else {
    v.x = 0;
  }
  if (!_dustShown) {
    _dustShown = true;
    showBoxDust(v);
  }
  // Fractions are cut off first, so 1.9 counts as 1 and stops the box while 2.0 lets it slide on.
  // Clearing the flag lets the next slide raise dust again.
  if (std::fabs(std::trunc(v.x)) < 2 && std::fabs(std::trunc(v.y)) < 2) {
    _dustShown = false;
    v = eng::Vec2::ZERO;
  }
  _body->setVelocity(v);
  _lastPosition = p;
}

void ObsBox::showBoxDust(const eng::Vec2& v) {
  if (v == eng::Vec2::ZERO || !_dust) return;
  float angle = 0;
  if (v.x > 0) {
    // Rotation is clockwise, so 90 moves the dust from (0, -50) to (-50, 0), behind a box moving
    // towards +x.
    angle = 90;
  } else if (v.x < 0) {
    angle = -90;
  } else if (v.y > 0) {
    angle = 0;
  } else {
    angle = 180;
  }
  _dustHolder->setRotation(angle);
  _dust->stopAllActions();
  _dust->setOpacity(255);
  _dust->setSpriteFrame("obs_box_qi_0.png");
  _dust->runAction(eng::Sequence::create(phyanim::frameAnimateOrSkip("obs_box_qi"), eng::FadeOut::create(0.1f)));
}

}  // namespace qv
