/*
 * Builds a solid housing with a wind beside it and switches that wind on and off in a loop.
 * blowStart and blowStop each schedule the other, so the cycle keeps itself going once the first
 * start has fired. The wind is a child with its own body.
 */
#include "game/field/Blower.h"

#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"
#include "game/field/Wind.h"

namespace qv {

Blower* Blower::createWithDirctionAndLength(int direction, float length) {
  auto* blower = new Blower();
  if (blower->initWithDirctionAndLength(direction, length)) {
    blower->autorelease();
    return blower;
  }
  delete blower;
  return nullptr;
}

// Half the length plus the housing radius puts the wind's near end on the rim: direction 2 with
// length 100 gives (0, 70), a stretch from 20 to 120.
eng::Vec2 Blower::windOffset(int direction, float length) {
  switch (direction) {
    case 1: return {-kHousingRadius - length / 2, 0};
    case 2: return {0, length / 2 + kHousingRadius};
    case 3: return {kHousingRadius + length / 2, 0};
    case 4: return {0, -kHousingRadius - length / 2};
    default: return eng::Vec2::ZERO;
  }
}

bool Blower::initWithDirctionAndLength(int direction, float length) {
  _direction = direction;
  _radius = kHousingRadius;
  if (!initWithType(ObsType::Blower)) return false;
  _wind = Wind::createWithDirctionAndLength(direction, length);
  if (!_wind) return false;
  _wind->setPosition(windOffset(direction, length));
  _wind->finishBody();
  addChild(_wind);
  // The first start comes at 2 s, so the stops fall at 5 s and 10 s with a start at 7 s between
  // them.
  scheduleOnce([this](float) { blowStart(); }, 2.0f, "blower_start");
  return true;
}

void Blower::setPosition(const eng::Vec2& position) {
  Obstacle::setPosition(position);
  // Moving the blower leaves the wind's local position unchanged, so its body has to be told.
  if (_wind && _wind->getBody()) _wind->getBody()->onNodeTransformChanged();
}

void Blower::initSp() {
  // The picture blows towards -x; the other directions are quarter turns clockwise from it.
  if (eng::Sprite* sp = addMainSprite("blower.png")) {
    if (_direction >= 1 && _direction <= 4) sp->setRotation(static_cast<float>(_direction - 1) * 90.0f);
  }
}

void Blower::blowStart() {
  if (_wind) _wind->blowStart();
  scheduleOnce([this](float) { blowStop(); }, kOnTime, "blower_stop");
}

void Blower::blowStop() {
  if (_wind) _wind->blowStop();
  scheduleOnce([this](float) { blowStart(); }, kOffTime, "blower_start");
}

}  // namespace qv
