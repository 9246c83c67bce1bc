/*
 * Makes the plain obstacles and gives the special kinds their shared construction, masks and
 * motions. initWithType derives collision type and radius from the kind, runs the base init and
 * then adds the pictures. Bodies come from newBody and are completed by finishBody, normally
 * through fix once the position is known. Picture and shadow are separate children, so that they
 * can be turned and pivoted on their own.
 */
#include "game/field/Obstacle.h"

#include "engine/actions/Actions.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"

namespace qv {

namespace {

using eng::Vec2;

// Kinds whose body is a single circle of _radius. The radius has to be set before createBody runs;
// getCollisionTypeByObsType does that for the kinds here except Blower.
bool isCircleKind(ObsType t) {
  switch (t) {
    case ObsType::StoneSmall:
    case ObsType::StoneBig:
    case ObsType::Shell:
    case ObsType::Disc48:
    case ObsType::Hole:
    case ObsType::Blower:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The star's outline is concave, so it is cut into convex pieces. The six-point core includes one
// arm, and each of the four triangles shares an edge with the core, which leaves no gap between
// them.
const std::vector<std::vector<Vec2>>& Obstacle::starfishPieces() {
  static const std::vector<std::vector<Vec2>> pieces = {
      {{-74, -37}, {-41, 4}, {-12, 34}, {28, 22}, {25, -14}, {-14, -33}},
      {{17, -74}, {-14, -33}, {25, -14}},
      {{-66, 52}, {-12, 34}, {-41, 4}},
      {{24, 78}, {28, 22}, {-12, 34}},
      {{80, 2}, {25, -14}, {28, 22}},
  };
  return pieces;
}

// Two convex pieces that meet along x = -47.5, the wide part on the right and the narrow one on
// the left.
const std::vector<std::vector<Vec2>>& Obstacle::bottlePieces() {
  static const std::vector<std::vector<Vec2>> pieces = {
      {{90.5f, 40.5f}, {89.5f, -36.5f}, {-28.5f, -40.5f}, {-47.5f, -1.5f}, {-47.5f, 14.5f}, {-27.5f, 39.5f}},
      {{-88.5f, 16.5f}, {-64.5f, 23.5f}, {-47.5f, 14.5f}, {-47.5f, -13.5f}, {-66.5f, -25.5f}, {-87.5f, -17.5f}},
  };
  return pieces;
}

Obstacle* Obstacle::createWithType(ObsType type) {
  auto* obs = new Obstacle();
  if (obs->initWithType(type)) {
    obs->autorelease();
    return obs;
  }
  // A failed object was not handed to the autorelease pool, so it has to be deleted here.
  delete obs;
  return nullptr;
}

// The order matters: kind and radius come first because building the body reads them, and the
// pictures come last. The overrides of createBody and initSp run inside this call, so a subclass
// must store its own parameters before it, as Plank does with _center.
bool Obstacle::initWithType(ObsType type) {
  _obsType = type;
  getCollisionTypeByObsType();
  if (!BasePhyElement::init()) return false;
  initSp();
  return true;
}

// Runs after the constructors, so a case here replaces the type a constructor chose. Kinds without
// a radius in their case leave _radius as it was.
CollisionType Obstacle::getCollisionTypeByObsType() {
  switch (_obsType) {
    case ObsType::StoneSmall: _collisionType = CollisionType::Solid; _radius = 20; break;
    case ObsType::StoneBig: _collisionType = CollisionType::Solid; _radius = 35; break;
    case ObsType::Shell: _collisionType = CollisionType::Solid; _radius = 40; break;
    case ObsType::Disc48: _collisionType = CollisionType::Solid; _radius = 48; break;
    case ObsType::Hole: _collisionType = CollisionType::Sink; _radius = 40; break;
    case ObsType::Starfish:
    case ObsType::Bottle:
    case ObsType::Blank: _collisionType = CollisionType::Solid; break;
    case ObsType::Sand: _collisionType = CollisionType::SlowDown; break;
    case ObsType::Wind: _collisionType = CollisionType::WindPush; break;
    default: break;  // the class's own choice
  }
  return _collisionType;
}

eng::Sprite* Obstacle::addMainSprite(const std::string& frame) {
  eng::Sprite* sp = eng::Sprite::createWithSpriteFrameName(frame);
  // A missing frame leaves _mainSprite unchanged, which is why its users test it for null.
  if (!sp) return nullptr;
  addChild(sp);
  _mainSprite = sp;
  return sp;
}

void Obstacle::addShadow(const std::string& frame) {
  _shadowHolder = eng::Node::create();
  addChild(_shadowHolder);
  _shadowSprite = eng::Sprite::createWithSpriteFrameName(frame);
  if (_shadowSprite) {
    _shadowSprite->setPosition(0, -15);
    _shadowHolder->addChild(_shadowSprite);
  }
}

void Obstacle::initSp() {
  switch (_obsType) {
    case ObsType::StoneSmall: addMainSprite("stone_small.png"); break;
    case ObsType::StoneBig: addMainSprite("stone_big.png"); break;
    case ObsType::Shell: addMainSprite("shell.png"); break;
    case ObsType::Starfish:
      addShadow("Game6_map_haixingyinying.png");
      addMainSprite("Game6_map_haixing.png");
      break;
    case ObsType::Bottle:
      addShadow("Game6_map_pingziyingzi.png");
      addMainSprite("Game6_map_pingzi.png");
      break;
    case ObsType::Hole: {
      eng::Sprite* hole = addMainSprite("Game6_map_dong.png");
      if (!hole) break;
      eng::Sprite* light = eng::Sprite::createWithSpriteFrameName("hole_light.png");
      if (!light) break;
      const eng::Size& s = hole->getContentSize();
      // A child's position counts from its parent's lower left corner, so half the size centres
      // the light on the hole.
      light->setPosition(s.width / 2, s.height / 2);
      hole->addChild(light);
      light->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.5f, 90)));
      break;
    }
    default: break;
  }
}

// The body is attached while it still has no shapes; callers add them to the returned pointer.
eng::PhysicsBody* Obstacle::newBody() {
  eng::PhysicsBody* body = eng::PhysicsBody::create();
  body->setRotationEnable(false);
  body->setGravityEnable(false);
  attachBody(body);
  return body;
}

// The pieces of a starfish or bottle become shapes of one body, so they move together. A kind in
// neither branch, such as Blank, gets a body without shapes.
void Obstacle::createBody() {
  eng::PhysicsBody* body = newBody();
  if (isCircleKind(_obsType)) {
    body->addShape(eng::PhysicsShapeCircle::create(_radius, _material));
  } else if (_obsType == ObsType::Starfish || _obsType == ObsType::Bottle) {
    const auto& pieces = _obsType == ObsType::Starfish ? starfishPieces() : bottlePieces();
    for (const auto& piece : pieces) body->addShape(eng::PhysicsShapePolygon::create(piece, _material));
  }
}

void Obstacle::finishBody() {
  if (!_body) return;
  if (_obsType != ObsType::Box) {
    _body->setDynamic(false);
    // A body that joined the world before it was placed keeps its shapes where it joined unless
    // told again where it is, once it is static.
    _body->onNodeTransformChanged();
  }
  // These three kinds get the zone masks and stop being entities. The other branch leaves
  // _flagEntity alone, so a value set earlier through setFlagEntity is kept.
  if (_obsType == ObsType::Coll || _obsType == ObsType::Wall || _obsType == ObsType::Hole) {
    _flagEntity = false;
    _body->setCategoryBitmask(kZoneCategory);
    _body->setContactTestBitmask(kZoneContactTest);
    _body->setCollisionBitmask(kZoneCollision);
  } else {
    _body->setCategoryBitmask(kObsCategory);
    _body->setContactTestBitmask(kObsContactTest);
    _body->setCollisionBitmask(kObsCollision);
  }
}

void Obstacle::fix(const eng::Vec2& position) {
  if (!_body || !_active) return;
  // The position is set before finishBody, because that tells the body to take over the node's
  // place.
  setPosition(position);
  finishBody();
}

void Obstacle::setCenter(int percent) {
  // 25 gives an anchor of (0.25, 0.5): the node's origin then lies a quarter of the way along the
  // picture, at mid height.
  eng::Vec2 anchor(static_cast<float>(percent) / 100.0f, 0.5f);
  if (_mainSprite) _mainSprite->setAnchorPoint(anchor);
  if (_shadowSprite) _shadowSprite->setAnchorPoint(anchor);
}

void Obstacle::rotateAction(int turn) {
  if (turn != 1 && turn != 2) return;
  const float step = turn == 1 ? 25.0f : -25.0f;
  runAction(eng::RepeatForever::create(eng::RotateBy::create(0.5f, step)));
  // The holder turns against the node, so the shadow's offset of (0, -15) keeps pointing down,
  // while the shadow sprite turns with the node to match its outline. After 0.5 s of turn 1 the
  // angles are 25 for the node, 25 - 25 = 0 for the holder and 0 + 25 = 25 for the shadow.
  if (_shadowHolder) _shadowHolder->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.5f, -step)));
  if (_shadowSprite) _shadowSprite->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.5f, step)));
}

void Obstacle::actionMove(const eng::Vec2& offset) {
  // Both moves are relative, so the path starts wherever the obstacle stands and one round trip
  // takes 6 s.
  runAction(eng::RepeatForever::create(
      eng::Sequence::create(eng::MoveBy::create(3.0f, offset), eng::MoveBy::create(3.0f, -offset))));
}

}  // namespace qv
