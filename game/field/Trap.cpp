/*
 * Counts turns on a floor crack, fills its lights and opens it on the third call of updateState.
 * Opening means turning on the collision that init turned off. resetToLastState rewinds the
 * counter and replays one update, so the lights are always derived from the count.
 */
#include "game/field/Trap.h"

#include "engine/actions/Actions.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"
#include "game/field/PhyAnim.h"

namespace qv {

Trap* Trap::create() { return eng::createAutoreleased<Trap>(); }

bool Trap::init() {
  if (!initWithType(ObsType::Trap)) return false;
  // Has to follow initWithType, which builds the body.
  setCollsionEnable(false);
  return true;
}

void Trap::createBody() { newBody()->addShape(eng::PhysicsShapeBox::create(eng::Size(30, 30), _material)); }

void Trap::initSp() {
  if (eng::Sprite* sp = addMainSprite("trap.png")) sp->setPosition(0, 20);
  const float rows[3] = {-26, -6, 14};
  for (int pair = 0; pair < 3; ++pair) {
    for (int side = 0; side < 2; ++side) {
      eng::Sprite* light = eng::Sprite::createWithSpriteFrameName("trap_light_0.png");
      if (!light) continue;
      light->setPosition(side == 0 ? -40.0f : 40.0f, rows[pair]);
      addChild(light);
      // Left lights have even indices and right ones odd: pair 1 on the right is 1 * 2 + 1 = 3.
      _lights[pair * 2 + side] = light;
    }
  }
}

void Trap::lightPair(int pair, bool lit) {
  _lit[pair] = lit;
  for (int side = 0; side < 2; ++side) {
    if (eng::Sprite* light = _lights[pair * 2 + side]) light->setSpriteFrame(lit ? "trap_light_1.png" : "trap_light_0.png");
  }
}

void Trap::updateState() {
  // n is the count before this call, so the first three calls see 0, 1 and 2. Later calls only
  // count on, and a negative n after a rewind lights nothing.
  const int n = _turnCount++;
  if (n < 0 || n > 2) return;
  // Pairs fill up to the turn's one, so the lights always show how many turns have passed.
  for (int pair = 0; pair <= n; ++pair) lightPair(pair, true);
  if (n == 2) {
    if (_mainSprite) _mainSprite->runAction(phyanim::frameAnimateOrSkip("trap"));
    setCollsionEnable(true);
  }
}

void Trap::resetToLastState() {
  // Two off and one back on through updateState makes a net step of one turn. From 2 it goes to 0,
  // lights pair 0 and ends at 1; from 1 it goes to -1, lights nothing and ends at 0.
  _turnCount -= 2;
  for (int pair = 0; pair < 3; ++pair) lightPair(pair, false);
  if (auto* sp = static_cast<eng::Sprite*>(_mainSprite)) {
    sp->stopAllActions();
    sp->setSpriteFrame("trap.png");
  }
  updateState();
}

// Read from the body, not from the counter or the lights.
bool Trap::getIsOpen() const { return _body && _body->isEnabled(); }

int Trap::getLitPairs() const {
  int lit = 0;
  for (bool b : _lit) lit += b ? 1 : 0;
  return lit;
}

}  // namespace qv
