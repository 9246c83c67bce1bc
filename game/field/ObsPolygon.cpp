/*
 * Turns a map outline into a physics body and picks the collision type by kind. The points are
 * stored before initWithType because createBody reads them during that call.
 */
#include "game/field/ObsPolygon.h"

#include "engine/physics/PhysicsBody.h"

namespace qv {

ObsPolygon* ObsPolygon::createWithVecAndType(const std::vector<eng::Vec2>& points, ObsType type) {
  auto* obs = new ObsPolygon();
  if (obs->initWithVecAndType(points, type)) {
    obs->autorelease();
    return obs;
  }
  delete obs;
  return nullptr;
}

bool ObsPolygon::initWithVecAndType(const std::vector<eng::Vec2>& points, ObsType type) {
  _points = points;
  if (!initWithType(type)) return false;
  // Coll and Wall have no case in the base lookup, so their type is set here; kinds not listed
  // keep what they had.
  switch (type) {
    case ObsType::Coll: _collisionType = CollisionType::Fall; break;
    case ObsType::Wall: _collisionType = CollisionType::Solid; break;
    case ObsType::Sand: _collisionType = CollisionType::SlowDown; break;
    default: break;
  }
  return true;
}

void ObsPolygon::createBody() {
  eng::PhysicsBody* body = newBody();
  std::vector<eng::Vec2> pts;
  pts.reserve(_points.size());
  // The map's y points down.
  for (const eng::Vec2& p : _points) pts.emplace_back(p.x, -p.y);
  // Fewer than three points enclose no area, so the body then stays without a shape.
  if (pts.size() >= 3) body->addShape(eng::PhysicsShapePolygon::create(pts, _material));
}

}  // namespace qv
