/*
 * Builds the box and the particles of a directed wind and switches both together in blowStart and
 * blowStop. Direction and length are stored before initWithType, because body size and particle
 * placement are worked out from them during that call.
 */
#include "game/field/Wind.h"

#include "engine/physics/PhysicsBody.h"
#include "engine/scene/ParticleSystem.h"
#include "game/core/ParticleHelper.h"

namespace qv {

Wind* Wind::createWithDirctionAndLength(int direction, float length) {
  auto* wind = new Wind();
  if (wind->initWithDirctionAndLength(direction, length)) {
    wind->autorelease();
    return wind;
  }
  delete wind;
  return nullptr;
}

bool Wind::initWithDirctionAndLength(int direction, float length) {
  _direction = direction;
  _length = length;
  return initWithType(ObsType::Wind);
}

eng::Size Wind::getWindSize() const {
  // Directions 2 and 4 blow along y, so the length becomes the height: 200 gives 50 × 200. Other
  // values are treated as horizontal.
  if (_direction == 2 || _direction == 4) return {kBreadth, _length};
  return {_length, kBreadth};
}

void Wind::createBody() {
  eng::Size s = getWindSize();
  eng::PhysicsBody* body = newBody();
  // A length of zero or less gives a body without a shape, so the wind touches nothing.
  if (s.width > 0 && s.height > 0) body->addShape(eng::PhysicsShapeBox::create(s, _material));
}

void Wind::initSp() {
  _particle = ParticleHelper::getIngstance()->getAPtcByName("blowe_wind.plist");
  // Without particles the wind still works as a body; blowStart and blowStop check for null.
  if (!_particle) return;
  const eng::Size s = getWindSize();
  const float w = s.width, h = s.height;
  // The particles start at the end the wind comes from, and gravity pulls them along it. For
  // direction 3 and length 200 that is (-100, 25) with a pull towards +x. Direction 1 keeps the
  // gravity the effect came with.
  switch (_direction) {
    case 1: _particle->setPosition(w / 2, h / 2); break;
    case 2: _particle->setPosition(0, -h / 2); _particle->setGravity({0, 100}); break;
    case 3: _particle->setPosition(-w / 2, h / 2); _particle->setGravity({100, 0}); break;
    case 4: _particle->setPosition(0, h / 2); _particle->setGravity({0, -100}); break;
    default: break;
  }
  addChild(_particle);
}

void Wind::blowStart() {
  _blowing = true;
  setCollsionEnable(true);
  if (_particle) _particle->resetSystem();
}

void Wind::blowStop() {
  _blowing = false;
  setCollsionEnable(false);
  if (_particle) _particle->stopSystem();
}

// Uses the current _windSpeed on each call, so a new speed counts from the next query.
eng::Vec2 Wind::getWindPower() const {
  switch (_direction) {
    case 1: return {-_windSpeed, 0};
    case 2: return {0, _windSpeed};
    case 3: return {_windSpeed, 0};
    case 4: return {0, -_windSpeed};
    default: return eng::Vec2::ZERO;
  }
}

}  // namespace qv
