/*
 * Builds collision shapes from checked input and keeps each one's material, mass and filter in
 * step with the Chipmunk shapes beneath it. A create function validates its arguments, makes one
 * or more Chipmunk shapes without a body, and calls finishInit, which derives mass and moment and
 * pushes the settings down. The result leaves through adopt, either autoreleased or as null. Later
 * changes go through setters that update the stored value and then the Chipmunk shapes; a material
 * change also passes the mass difference to the owning body.
 */
#include "engine/physics/PhysicsShape.h"

#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

namespace {

// Sizes beyond this are refused: their areas and moments would overflow into infinities that
// the simulation cannot take.
constexpr float kMaxExtent = 1e7f;

bool finite(float v) { return std::isfinite(v); }
bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool inRange(const Vec2& v) { return finite(v) && std::fabs(v.x) <= kMaxExtent && std::fabs(v.y) <= kMaxExtent; }

cpVect toCp(const Vec2& v) { return cpv(v.x, v.y); }

// Ends each create function: a refused shape gives up its only reference and becomes null, a good
// one is handed to the autorelease pool.
template <class T>
T* adopt(T* shape, bool ok) {
  if (!ok) {
    shape->release();
    return nullptr;
  }
  shape->autorelease();
  return shape;
}

}  // namespace

PhysicsShape::~PhysicsShape() {
  // cpShapeFree does not take a shape out of its space, so the shapes must have been removed from
  // it by now.
  for (cpShape* s : _cpShapes) cpShapeFree(s);
}

// Zero is allowed for all three values; zero density gives a shape without mass. `what` names the
// caller in the log line.
bool PhysicsShape::validMaterial(const PhysicsMaterial& m, const char* what) {
  if (!finite(m.density) || m.density < 0 || !finite(m.restitution) || m.restitution < 0 ||
      !finite(m.friction) || m.friction < 0) {
    log("physics: %s refused: bad material (density %g, restitution %g, friction %g)", what,
        static_cast<double>(m.density), static_cast<double>(m.restitution),
        static_cast<double>(m.friction));
    return false;
  }
  return true;
}

// Call this after _cpShapes is filled, since the loops below reach only the shapes already there.
// A 4 x 2 box of density 0.5 centred on the body has area 8 and moment per mass (16 + 4) / 12, so
// its mass is 4 and its moment about 6.67.
void PhysicsShape::finishInit(const PhysicsMaterial& material, float area, float momentPerMass, Vec2 offset) {
  _material = material;
  _area = area;
  _momentPerMass = momentPerMass;
  _mass = area * material.density;
  _moment = _mass * momentPerMass;
  _offset = offset;
  // The world's contact and ray callbacks find their way back to this object through the user
  // data.
  for (cpShape* s : _cpShapes) cpShapeSetUserData(s, this);
  applyMaterial();
  applyFilter();
}

void PhysicsShape::applyMaterial() {
  for (cpShape* s : _cpShapes) {
    cpShapeSetElasticity(s, _material.restitution);
    cpShapeSetFriction(s, _material.friction);
  }
}

void PhysicsShape::applyFilter() {
  // The simulation's own filter only prunes pairs that can neither collide nor report; the
  // full rule is applied in the world's contact-begin handler.
  cpShapeFilter f;
  // The step through uint32_t keeps a negative group from being sign-extended: -1 becomes
  // 4294967295, still distinct from group 0.
  f.group = _group == 0 ? CP_NO_GROUP : static_cast<cpGroup>(static_cast<uint32_t>(_group));
  f.categories = _category;
  // Joined so that pairs wanting only callbacks can reach the begin handler: collision 0x1 with
  // contact test 0x2 gives mask 0x3.
  f.mask = _collision | _contactTest;
  for (cpShape* s : _cpShapes) cpShapeSetFilter(s, f);
}

// A bad material leaves everything as it was. The geometry is fixed, so area and moment per mass
// are reused.
void PhysicsShape::setMaterial(const PhysicsMaterial& material) {
  if (!validMaterial(material, "material change")) return;
  float oldMass = _mass, oldMoment = _moment;
  _material = material;
  _mass = _area * material.density;
  _moment = _mass * _momentPerMass;
  applyMaterial();
  if (_body) {
    // The body gets only the difference, as it already counts the old mass: with area 8, going
    // from density 1 to 3 adds 16.
    _body->addMass(_mass - oldMass);
    _body->addMoment(_moment - oldMoment);
  }
}

void PhysicsShape::setDensity(float density) {
  PhysicsMaterial m = _material;
  m.density = density;
  // Going through setMaterial brings the validity check and the body's mass update with it.
  setMaterial(m);
}

void PhysicsShape::setRestitution(float restitution) {
  PhysicsMaterial m = _material;
  m.restitution = restitution;
  setMaterial(m);
}

void PhysicsShape::setFriction(float friction) {
  PhysicsMaterial m = _material;
  m.friction = friction;
  setMaterial(m);
}

void PhysicsShape::setCategoryBitmask(uint32_t mask) {
  _category = mask;
  applyFilter();
}

void PhysicsShape::setCollisionBitmask(uint32_t mask) {
  _collision = mask;
  applyFilter();
}

void PhysicsShape::setGroup(int group) {
  _group = group;
  applyFilter();
}

// Stores the body without retaining it; null detaches. Chipmunk requires a shape to be out of its
// space while its body is changed.
void PhysicsShape::setBody(PhysicsBody* body) {
  _body = body;
  cpBody* cb = body ? body->getCpBody() : nullptr;
  for (cpShape* s : _cpShapes) cpShapeSetBody(s, cb);
}

// --- circle -------------------------------------------------------------------------------

PhysicsShapeCircle* PhysicsShapeCircle::create(float radius, const PhysicsMaterial& material, const Vec2& offset) {
  auto* shape = new PhysicsShapeCircle();
  bool ok = true;
  if (!finite(radius) || radius <= 0 || radius > kMaxExtent || !inRange(offset)) {
    log("physics: circle shape refused: radius %g, offset (%g, %g)", static_cast<double>(radius),
        static_cast<double>(offset.x), static_cast<double>(offset.y));
    ok = false;
  } else if (!validMaterial(material, "circle shape")) {
    ok = false;
  } else {
    shape->_radius = radius;
    shape->_cpShapes.push_back(cpCircleShapeNew(nullptr, radius, toCp(offset)));
    float area = static_cast<float>(cpAreaForCircle(0, radius));
    // Taken about the body's origin, so the offset counts: radius 2 at (3, 0) gives 2 * 2 / 2 + 3
    // * 3 = 11 per unit of mass.
    float momentPerMass = static_cast<float>(cpMomentForCircle(1, 0, radius, toCp(offset)));
    shape->finishInit(material, area, momentPerMass, offset);
  }
  return adopt(shape, ok);
}

// --- polygon ------------------------------------------------------------------------------

bool PhysicsShapePolygon::initPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                      const Vec2& offset, const char* what) {
  if (!points || count < 3) {
    log("physics: %s refused: %d points, at least 3 needed", what, points ? count : 0);
    return false;
  }
  if (!inRange(offset)) {
    log("physics: %s refused: bad offset", what);
    return false;
  }
  std::vector<cpVect> verts(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (!inRange(points[i])) {
      log("physics: %s refused: point %d is not a usable number", what, i);
      return false;
    }
    // The offset is added here, so the hull, centroid and moment below all come out in body space.
    verts[static_cast<size_t>(i)] = cpv(points[i].x + offset.x, points[i].y + offset.y);
  }
  if (!validMaterial(material, what)) return false;
  std::vector<cpVect> hull(verts.size());
  // Puts the points in counter-clockwise order and drops those inside: a square's corners plus its
  // centre give n = 4. The buffer has room for the case where every point is kept.
  int n = cpConvexHull(count, verts.data(), hull.data(), nullptr, 0.0);
  hull.resize(static_cast<size_t>(std::max(n, 0)));
  double area = hull.size() >= 3 ? std::fabs(cpAreaForPoly(n, hull.data(), 0)) : 0.0;
  // Points on one line or all in one place end here. Written as a negated test so that a NaN area
  // is refused as well.
  if (hull.size() < 3 || !(area > 1e-6)) {
    log("physics: %s refused: the points span no area (%d distinct hull points)", what, n);
    return false;
  }
  cpVect centroid = cpCentroidForPoly(n, hull.data());
  // No further offset is passed because the points already hold it. A 4 x 2 box centred on (3, 0)
  // gives 20 / 12 + 9, about 10.67.
  double momentPerMass = cpMomentForPoly(1, n, hull.data(), cpvzero, 0);
  if (!std::isfinite(momentPerMass) || !std::isfinite(area)) {
    log("physics: %s refused: too large", what);
    return false;
  }
  _points.clear();
  for (const cpVect& v : hull) _points.emplace_back(static_cast<float>(v.x), static_cast<float>(v.y));
  // The raw constructor takes the points as they are, without making a hull again, so it relies on
  // the convex, counter-clockwise order made above.
  _cpShapes.push_back(cpPolyShapeNewRaw(nullptr, n, hull.data(), 0));
  // The centroid, not the offset argument, becomes the shape's centre: the triangle (0, 0), (3,
  // 0), (0, 3) reports (1, 1).
  finishInit(material, static_cast<float>(area), static_cast<float>(momentPerMass),
             Vec2(static_cast<float>(centroid.x), static_cast<float>(centroid.y)));
  return true;
}

PhysicsShapePolygon* PhysicsShapePolygon::create(const Vec2* points, int count, const PhysicsMaterial& material,
                                                 const Vec2& offset) {
  auto* shape = new PhysicsShapePolygon();
  return adopt(shape, shape->initPolygon(points, count, material, offset, "polygon shape"));
}

PhysicsShapeBox* PhysicsShapeBox::create(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
  auto* shape = new PhysicsShapeBox();
  bool ok = false;
  // Only the sign and finiteness are checked here; initPolygon applies the extent limit to the
  // half-size corners and logs its own refusal.
  if (!finite(size.width) || !finite(size.height) || size.width <= 0 || size.height <= 0) {
    log("physics: box shape refused: size %g x %g", static_cast<double>(size.width),
        static_cast<double>(size.height));
  } else {
    float w = size.width / 2, h = size.height / 2;
    const Vec2 corners[4] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    shape->_size = size;
    ok = shape->initPolygon(corners, 4, material, offset, "box shape");
  }
  return adopt(shape, ok);
}

// --- edges --------------------------------------------------------------------------------

PhysicsShapeEdgeSegment* PhysicsShapeEdgeSegment::create(const Vec2& a, const Vec2& b,
                                                         const PhysicsMaterial& material, float border) {
  auto* shape = new PhysicsShapeEdgeSegment();
  bool ok = false;
  // Equal end points are refused because a segment of no length has no direction.
  if (!inRange(a) || !inRange(b) || a == b || !finite(border) || border < 0 || border > kMaxExtent) {
    log("physics: edge segment refused: (%g, %g)-(%g, %g), border %g", static_cast<double>(a.x),
        static_cast<double>(a.y), static_cast<double>(b.x), static_cast<double>(b.y),
        static_cast<double>(border));
  } else if (validMaterial(material, "edge segment")) {
    shape->_a = a;
    shape->_b = b;
    // Chipmunk takes a radius, so half the border lies on either side of the line: border 1 gives
    // radius 0.5.
    shape->_cpShapes.push_back(cpSegmentShapeNew(nullptr, toCp(a), toCp(b), border / 2));
    // With zero area, the mass and moment stay 0 whatever the density. The centre is the midpoint:
    // (0, 0)-(4, 2) gives (2, 1).
    shape->finishInit(material, 0, 0, (a + b) * 0.5f);
    ok = true;
  }
  return adopt(shape, ok);
}

PhysicsShapeEdgeBox* PhysicsShapeEdgeBox::create(const Size& size, const PhysicsMaterial& material, float border,
                                                 const Vec2& offset) {
  auto* shape = new PhysicsShapeEdgeBox();
  bool ok = false;
  if (!finite(size.width) || !finite(size.height) || size.width <= 0 || size.height <= 0 ||
      size.width > kMaxExtent || size.height > kMaxExtent || !inRange(offset) || !finite(border) ||
      border < 0 || border > kMaxExtent) {
    log("physics: edge box refused: size %g x %g, border %g", static_cast<double>(size.width),
        static_cast<double>(size.height), static_cast<double>(border));
  } else if (validMaterial(material, "edge box")) {
    shape->_size = size;
    float w = size.width / 2, h = size.height / 2;
    const Vec2 c[4] = {offset + Vec2(-w, -h), offset + Vec2(w, -h), offset + Vec2(w, h), offset + Vec2(-w, h)};
    for (int i = 0; i < 4; ++i) {
      // The modulo closes the outline by joining corner 3 to corner 0. The border straddles each
      // side, so a 10 x 6 box with border 2 leaves 8 x 4 free inside.
      shape->_cpShapes.push_back(cpSegmentShapeNew(nullptr, toCp(c[i]), toCp(c[(i + 1) % 4]), border / 2));
    }
    // All four segments get this one object as user data, so a contact on any side reports the
    // same shape.
    shape->finishInit(material, 0, 0, offset);
    ok = true;
  }
  return adopt(shape, ok);
}

}  // namespace eng
