#include "engine/physics/PhysicsBody.h"

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/MotionStreak.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {

bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The bits of a number (through memcpy, which every library we build with has).
uint64_t bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

}  // namespace

// --- integration ----------------------------------------------------------------------------
//
// The library's two integration rules, written out with the same operations in the same order
// (so the same numbers to the bit), less the sanity checks that Debian's build of the library
// runs on every body three times a sub-step: they cost as much as the integration and the
// node sync together, a third of a busy frame's physics. Whatever those checks would stop on
// goes to the library's own rule instead, on the state as it was, so that the library does and
// says what it always did: a mass or moment that is not positive, a kinematic body, or a step
// whose result is not finite. The result covers the rest of the state: a velocity comes from
// the velocity, force and torque, a position from the position and velocity, and the layer's
// setters refuse what is not finite.

namespace {

// True when all three are finite (0 * x is ±0 for every finite x and NaN for the rest).
inline bool finite3(double x, double y, double z) { return 0 * x + 0 * y + 0 * z == 0; }

}  // namespace

void PhysicsBody::integrateVelocity(cpBody* b, cpVect gravity, cpFloat damping, cpFloat dt) {
  const cpVect v = cpvadd(cpvmult(b->v, damping), cpvmult(cpvadd(gravity, cpvmult(b->f, b->m_inv)), dt));
  const cpFloat w = b->w * damping + b->t * b->i_inv * dt;
  if (!(b->m > 0 && b->i > 0 && b->m != INFINITY && finite3(v.x, v.y, w))) {
    cpBodyUpdateVelocity(b, gravity, damping, dt);
    return;
  }
  b->v = v;
  b->w = w;
  b->f = cpvzero;
  b->t = 0;
}

void PhysicsBody::integratePosition(cpBody* b, cpFloat dt) {
  const cpVect p = cpvadd(b->p, cpvmult(cpvadd(b->v, b->v_bias), dt));
  const cpFloat a = b->a + (b->w + b->w_bias) * dt;
  if (!finite3(p.x, p.y, a)) {
    cpBodyUpdatePosition(b, dt);
    return;
  }
  // An angle that did not move keeps the rotation the transform already holds: every rule that
  // sets an angle (the library's and ours) makes the transform from the cosine and sine of it
  // at once. A body that does not turn (a ball) then needs no cosine and sine a step.
  const cpVect rot = bits(a) == bits(b->a) ? cpv(b->transform.a, b->transform.b) : cpvforangle(a);
  b->p = p;
  b->a = a;
  const cpVect c = b->cog;
  b->transform = cpTransformNewTranspose(rot.x, -rot.y, p.x - (c.x * rot.x - c.y * rot.y), rot.y, rot.x,
                                         p.y - (c.x * rot.y + c.y * rot.x));
  b->v_bias = cpvzero;
  b->w_bias = 0;
}

namespace {

void integrateVelocityWithoutGravity(cpBody* body, cpVect, cpFloat damping, cpFloat dt) {
  PhysicsBody::integrateVelocity(body, cpvzero, damping, dt);
}

// World rotation of a node in degrees (clockwise), ignoring skew.
float worldRotation(const Node* node) {
  float r = 0;
  for (const Node* n = node; n; n = n->getParent()) r += n->getRotation();
  return r;
}

// +0 exactly (not -0).
bool plusZero(double d) { return bits(d) == 0; }
bool notMinusZero(double d) { return bits(d) != (uint64_t{1} << 63); }

PhysicsBody* withShape(PhysicsBody* body, PhysicsShape* shape) {
  body->addShape(shape);
  return body;
}

}  // namespace

PhysicsBody::PhysicsBody() {
  setName(COMPONENT_NAME);
  _cpBody = cpBodyNew(1, 1);
  cpBodySetUserData(_cpBody, this);
  cpBodySetPositionUpdateFunc(_cpBody, integratePosition);
  applyVelocityRule();
  applyMassToBody();
}

PhysicsBody::~PhysicsBody() {
  // Normally the body left its world when its node exited; this is the last resort.
  if (cpSpace* space = cpBodyGetSpace(_cpBody)) {
    for (auto& s : _shapes) {
      for (cpShape* cs : s->getCpShapes()) {
        if (cpShapeGetSpace(cs)) cpSpaceRemoveShape(space, cs);
      }
    }
    cpSpaceRemoveBody(space, _cpBody);
  }
  for (auto& s : _shapes) s->setBody(nullptr);
  _shapes.clear();
  cpBodyFree(_cpBody);
}

PhysicsBody* PhysicsBody::create() {
  auto* body = new PhysicsBody();
  body->autorelease();
  return body;
}

PhysicsBody* PhysicsBody::create(float mass, float moment) {
  PhysicsBody* body = create();
  body->setMass(mass);
  body->setMoment(moment);
  return body;
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
  return withShape(create(), PhysicsShapeCircle::create(radius, material, offset));
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
  return withShape(create(), PhysicsShapeBox::create(size, material, offset));
}

PhysicsBody* PhysicsBody::createPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                        const Vec2& offset) {
  return withShape(create(), PhysicsShapePolygon::create(points, count, material, offset));
}

PhysicsBody* PhysicsBody::createEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& material,
                                            float border) {
  PhysicsBody* body = withShape(create(), PhysicsShapeEdgeSegment::create(a, b, material, border));
  body->setDynamic(false);
  return body;
}

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material, float border,
                                        const Vec2& offset) {
  PhysicsBody* body = withShape(create(), PhysicsShapeEdgeBox::create(size, material, border, offset));
  body->setDynamic(false);
  return body;
}

// --- shapes ---------------------------------------------------------------------------------

PhysicsShape* PhysicsBody::addShape(PhysicsShape* shape, bool addMassAndMoment) {
  if (!shape) return nullptr;
  if (shape->getBody()) {
    if (shape->getBody() != this) log("physics: a shape can belong to one body only");
    return nullptr;
  }
  for (cpShape* cs : shape->getCpShapes()) {
    if (cpShapeGetSpace(cs)) {
      log("physics: shape still leaving its old body; not added");
      return nullptr;
    }
  }
  _shapes.emplace_back(shape);
  shape->setBody(this);
  shape->_category = _category;
  shape->_contactTest = _contactTest;
  shape->_collision = _collision;
  shape->_group = _group;
  shape->applyFilter();
  if (addMassAndMoment) {
    _mass += shape->getMass();
    _moment += shape->getMoment();
    applyMassToBody();
  }
  if (_inSpace && _world) {
    RefPtr<PhysicsShape> keep(shape);
    RefPtr<PhysicsBody> self(this);
    _world->runWhenUnlocked([keep, self] {
      cpSpace* space = cpBodyGetSpace(self->_cpBody);
      if (!space || keep->getBody() != self.get()) return;
      for (cpShape* cs : keep->getCpShapes()) {
        if (!cpShapeGetSpace(cs)) cpSpaceAddShape(space, cs);
      }
    });
  }
  return shape;
}

void PhysicsBody::removeShape(PhysicsShape* shape, bool reduceMassAndMoment) {
  auto it = std::find_if(_shapes.begin(), _shapes.end(), [shape](const auto& s) { return s.get() == shape; });
  if (it == _shapes.end()) return;
  RefPtr<PhysicsShape> keep(shape);
  _shapes.erase(it);
  if (reduceMassAndMoment) {
    _mass = std::max(0.0f, _mass - shape->getMass());
    _moment = std::max(0.0f, _moment - shape->getMoment());
    applyMassToBody();
  }
  shape->_body = nullptr;  // no more callbacks for it, even while it waits to leave the space
  auto detach = [keep] {
    for (cpShape* cs : keep->getCpShapes()) {
      if (cpSpace* sp = cpShapeGetSpace(cs)) cpSpaceRemoveShape(sp, cs);
    }
    if (!keep->getBody()) keep->setBody(nullptr);
  };
  cpSpace* space = shape->getCpShapes().empty() ? nullptr : cpShapeGetSpace(shape->getCpShapes()[0]);
  if (space) {
    static_cast<PhysicsWorld*>(cpSpaceGetUserData(space))->runWhenUnlocked(detach);
  } else {
    detach();
  }
}

void PhysicsBody::removeAllShapes(bool reduceMassAndMoment) {
  while (!_shapes.empty()) removeShape(_shapes.back().get(), reduceMassAndMoment);
}

PhysicsShape* PhysicsBody::getShape(int tag) const {
  for (const auto& s : _shapes) {
    if (s->getTag() == tag) return s.get();
  }
  return nullptr;
}

// --- mass -----------------------------------------------------------------------------------

void PhysicsBody::setMass(float mass) {
  if (!std::isfinite(mass)) {
    log("physics: body mass %g refused", static_cast<double>(mass));
    return;
  }
  _mass = std::max(0.0f, mass);
  applyMassToBody();
}

void PhysicsBody::setMoment(float moment) {
  if (std::isnan(moment)) {
    log("physics: body moment %g refused", static_cast<double>(moment));
    return;
  }
  _moment = std::max(0.0f, moment);
  applyMassToBody();
}

void PhysicsBody::applyMassToBody() {
  // The simulation's type may lag behind _dynamic until a step ends.
  if (cpBodyGetType(_cpBody) != CP_BODY_TYPE_DYNAMIC) return;
  // The simulation needs a positive mass; a body with no mass of its own moves like one of
  // unit mass. A body that may not turn, or has no moment, gets an infinite one.
  cpBodySetMass(_cpBody, _mass > 0 ? _mass : 1.0);
  cpBodySetMoment(_cpBody, _rotationEnabled && _moment > 0 && std::isfinite(_moment) ? _moment : INFINITY);
}

// --- behaviour ------------------------------------------------------------------------------

void PhysicsBody::setDynamic(bool dynamic) {
  if (dynamic == _dynamic) return;
  _dynamic = dynamic;
  if (_world) _world->_movingStale = true;
  RefPtr<PhysicsBody> self(this);
  auto apply = [self] {
    cpBodyType want = self->_dynamic ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_STATIC;
    if (cpBodyGetType(self->_cpBody) == want) return;
    cpBodySetType(self->_cpBody, want);
    self->applyMassToBody();
  };
  cpSpace* space = cpBodyGetSpace(_cpBody);
  if (space) {
    static_cast<PhysicsWorld*>(cpSpaceGetUserData(space))->runWhenUnlocked(apply);
  } else {
    apply();
  }
}

void PhysicsBody::setRotationEnable(bool enable) {
  _rotationEnabled = enable;
  if (!enable && _dynamic) cpBodySetAngularVelocity(_cpBody, 0);
  applyMassToBody();
}

void PhysicsBody::setGravityEnable(bool enable) {
  _gravityEnabled = enable;
  applyVelocityRule();
}

void PhysicsBody::applyVelocityRule() {
  // Without gravity in the world the general rule gives the same velocities.
  Vec2 g = _world ? _world->getGravity() : Vec2::ZERO;
  bool own = !_gravityEnabled && (g.x != 0 || g.y != 0);
  cpBodySetVelocityUpdateFunc(_cpBody, own ? integrateVelocityWithoutGravity : integrateVelocity);
}

void PhysicsBody::setEnabled(bool enable) {
  if (enable == _enabled) return;
  _enabled = enable;
  if (_world) _world->updatePresence(this);
}

// --- motion ---------------------------------------------------------------------------------

void PhysicsBody::setVelocity(const Vec2& velocity) {
  if (!finite(velocity) || !_dynamic) return;
  // The library's setter also wakes the body and resets the idle time of what it touches,
  // which only bodies that may fall asleep have any use for; no world of ours lets them.
  cpSpace* space = _cpBody->space;
  if (space && space->sleepTimeThreshold != INFINITY) {
    cpBodySetVelocity(_cpBody, cpv(velocity.x, velocity.y));
    return;
  }
  _cpBody->v = cpv(velocity.x, velocity.y);
}

Vec2 PhysicsBody::getVelocity() const {
  cpVect v = cpBodyGetVelocity(_cpBody);
  return {static_cast<float>(v.x), static_cast<float>(v.y)};
}

void PhysicsBody::setAngularVelocity(float w) {
  if (!std::isfinite(w) || !_dynamic) return;
  cpBodySetAngularVelocity(_cpBody, _rotationEnabled ? w : 0);
}

float PhysicsBody::getAngularVelocity() const { return static_cast<float>(cpBodyGetAngularVelocity(_cpBody)); }

void PhysicsBody::applyImpulse(const Vec2& impulse, const Vec2& offset) {
  if (!finite(impulse) || !finite(offset) || !_dynamic) return;
  cpVect v0 = cpBodyGetVelocity(_cpBody);
  cpFloat w0 = cpBodyGetAngularVelocity(_cpBody);
  cpVect at = cpvadd(cpBodyGetPosition(_cpBody), cpv(offset.x, offset.y));
  cpBodyApplyImpulseAtWorldPoint(_cpBody, cpv(impulse.x, impulse.y), at);
  cpVect v = cpBodyGetVelocity(_cpBody);
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(cpBodyGetAngularVelocity(_cpBody))) {
    cpBodySetVelocity(_cpBody, v0);  // keep the simulation sane
    cpBodySetAngularVelocity(_cpBody, w0);
  }
}

void PhysicsBody::applyForce(const Vec2& force, const Vec2& offset) {
  if (!finite(force) || !finite(offset) || !_dynamic) return;
  cpVect at = cpvadd(cpBodyGetPosition(_cpBody), cpv(offset.x, offset.y));
  cpBodyApplyForceAtWorldPoint(_cpBody, cpv(force.x, force.y), at);
}

void PhysicsBody::resetForces() {
  cpBodySetForce(_cpBody, cpvzero);
  cpBodySetTorque(_cpBody, 0);
}

Vec2 PhysicsBody::getPosition() const {
  cpVect p = cpBodyGetPosition(_cpBody);
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

float PhysicsBody::getRotation() const { return -radToDeg(static_cast<float>(cpBodyGetAngle(_cpBody))); }

// --- filtering ------------------------------------------------------------------------------

void PhysicsBody::applyFilterToShapes() {
  for (auto& s : _shapes) {
    s->_category = _category;
    s->_contactTest = _contactTest;
    s->_collision = _collision;
    s->_group = _group;
    s->applyFilter();
  }
}

void PhysicsBody::setCategoryBitmask(uint32_t mask) {
  _category = mask;
  applyFilterToShapes();
}

void PhysicsBody::setContactTestBitmask(uint32_t mask) {
  _contactTest = mask;
  applyFilterToShapes();
}

void PhysicsBody::setCollisionBitmask(uint32_t mask) {
  _collision = mask;
  applyFilterToShapes();
}

void PhysicsBody::setGroup(int group) {
  _group = group;
  applyFilterToShapes();
}

// --- node and world -------------------------------------------------------------------------

void PhysicsBody::syncFromNode() {
  Node* node = getOwner();
  if (!node) return;
  Node* parent = node->getParent();
  Vec2 p = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
  float rotation = worldRotation(node);
  if (!finite(p) || !std::isfinite(rotation)) return;
  const cpVect position = cpv(p.x, p.y);
  const cpFloat angle = -static_cast<cpFloat>(degToRad(rotation));
  cpBody* b = _cpBody;
  // Giving the body the place or the angle it has changes nothing: its transform is made again
  // from the same position and angle (with no centre of gravity off the body's origin, the
  // position set is the position kept, -0 aside). The setters also wake the body, which only
  // matters where bodies may sleep.
  const bool mayShortcut = !b->space || b->space->sleepTimeThreshold == INFINITY;
  const bool samePlace = mayShortcut && plusZero(b->cog.x) && plusZero(b->cog.y) && notMinusZero(position.x) &&
                         notMinusZero(position.y) && bits(b->p.x) == bits(position.x) && bits(b->p.y) == bits(position.y);
  if (!samePlace) cpBodySetPosition(b, position);
  if (!mayShortcut || bits(b->a) != bits(angle)) cpBodySetAngle(b, angle);
  if (cpSpace* space = cpBodyGetSpace(_cpBody)) {
    if (!_dynamic) cpSpaceReindexShapesForBody(space, _cpBody);
  }
  cpVect synced = cpBodyGetPosition(_cpBody);
  _syncedX = synced.x;
  _syncedY = synced.y;
  _syncedAngle = cpBodyGetAngle(_cpBody);
}

void PhysicsBody::ParentCache::reset(const Node* p) {
  *this = ParentCache{};
  parent = p;
  if (p) {
    const AffineTransform& own = p->getNodeToParentTransform();
    identity = !p->getParent() && own.a == 1 && own.b == 0 && own.c == 0 && own.d == 1 && own.tx == 0 &&
               own.ty == 0;
    if (!identity) toNode = p->getWorldToNodeTransform();
  }
}

bool PhysicsBody::syncToNodeSlow(double x, double y, double angle, ParentCache& cache) {
  Node* node = getOwner();
  if (!node || !_dynamic) return false;
  bool moved = x != _syncedX || y != _syncedY;
  bool turned = angle != _syncedAngle;
  if (!moved && !turned) return false;
  _syncingToNode = true;
  Node* parent = node->getParent();
  if (parent != cache.parent) cache.reset(parent);
  if (moved) {
    Vec2 world(static_cast<float>(x), static_cast<float>(y));
    // Under an unmoved scene the world point is the node point (+0 as the transform gives it).
    Vec2 local = cache.identity ? Vec2(world.x + 0.0f, world.y + 0.0f)
                                : (parent ? cache.toNode.apply(world) : world);
    if (!_plainNode || !node->setPositionFromBody(local)) node->setPosition(local);
  }
  if (turned) {
    if (!cache.rotationKnown) {
      cache.rotation = parent ? worldRotation(parent) : 0;
      cache.rotationKnown = true;
    }
    float rotation = -radToDeg(static_cast<float>(angle)) - cache.rotation;
    if (!_plainNode || !node->setRotationFromBody(rotation)) node->setRotation(rotation);
  }
  _syncingToNode = false;
  _syncedX = x;
  _syncedY = y;
  _syncedAngle = angle;
  return true;
}

bool PhysicsBody::syncToNodeSlowAt(const double* xy, const double* angle, ParentCache& cache) {
  return syncToNodeSlow(xy[0], xy[1], *angle, cache);
}

// --- bodies at rest -------------------------------------------------------------------------
//
// A dynamic body with no speed, no bias, no force and no gravity on it comes out of the
// library's integration exactly as it went in: p + (0 + 0) * dt is p, a + (0 + 0) * dt is a,
// v * 1 + (0 + 0 * 1/m) * dt is v (all +0, and damping 1), and the transform made again from the
// same position and angle is the one it has (nothing of ours sets a centre of gravity without
// the library remaking it). Only a -0 would turn into +0, so those take the library's rule.
// Such a body gets these two rules instead, which leave it alone while that holds and hand it
// back to its own rules (for good) the first time it does not. Half the bodies of a busy level
// sit still most of the time.

void PhysicsBody::positionAtRest(cpBody* b, cpFloat dt) {
  const uint64_t moving = bits(b->v.x) | bits(b->v.y) | bits(b->w) | bits(b->v_bias.x) | bits(b->v_bias.y) |
                          bits(b->w_bias);
  if (moving == 0 && notMinusZero(b->p.x) && notMinusZero(b->p.y) && notMinusZero(b->a)) return;
  auto* body = static_cast<PhysicsBody*>(b->userData);
  b->position_func = reinterpret_cast<cpBodyPositionFunc>(body->_positionRule);
  b->position_func(b, dt);
}

void PhysicsBody::velocityAtRest(cpBody* b, cpVect gravity, cpFloat damping, cpFloat dt) {
  const uint64_t moving = bits(b->v.x) | bits(b->v.y) | bits(b->w) | bits(b->f.x) | bits(b->f.y) | bits(b->t);
  auto* body = static_cast<PhysicsBody*>(b->userData);
  auto rule = reinterpret_cast<cpBodyVelocityFunc>(body->_velocityRule);
  if (moving == 0 && damping == 1 && std::isfinite(b->m_inv) && std::isfinite(b->i_inv) &&
      // Our rule for a body that ignores the world's gravity gives the library zero gravity.
      ((bits(gravity.x) | bits(gravity.y)) == 0 || rule == integrateVelocityWithoutGravity)) {
    return;
  }
  b->velocity_func = rule;
  b->velocity_func(b, gravity, damping, dt);
}

void PhysicsBody::noteIfResting() {
  cpBody* b = _cpBody;
  if (!_dynamic || !plusZero(b->v.x) || !plusZero(b->v.y) || !plusZero(b->w)) return;
  if (b->position_func != positionAtRest) {
    _positionRule = reinterpret_cast<void (*)()>(b->position_func);
    b->position_func = positionAtRest;
  }
  if (b->velocity_func != velocityAtRest) {
    _velocityRule = reinterpret_cast<void (*)()>(b->velocity_func);
    b->velocity_func = velocityAtRest;
  }
}

void PhysicsBody::onNodeTransformChanged() {
  if (_syncingToNode || !_inSpace || !_world) return;
  if (_world->isLocked()) {
    if (_syncQueued) return;
    _syncQueued = true;
    RefPtr<PhysicsBody> self(this);
    _world->runWhenUnlocked([self] {
      self->_syncQueued = false;
      if (self->_inSpace) self->syncFromNode();
    });
    return;
  }
  syncFromNode();
}

void PhysicsBody::attachToWorld() {
  Node* node = getOwner();
  PhysicsWorld* world = node ? PhysicsWorld::getWorld(node) : nullptr;
  if (world == _world) return;
  if (_world) _world->removeBody(this);
  if (world) world->addBody(this);
}

void PhysicsBody::detachFromWorld() {
  if (_world) _world->removeBody(this);
}

void PhysicsBody::onAdd() {
  // A node class with setters of its own is always moved through them.
  _plainNode = dynamic_cast<MotionStreak*>(getOwner()) == nullptr;
}

void PhysicsBody::onRemove() { detachFromWorld(); }

void PhysicsBody::onEnter() { attachToWorld(); }

void PhysicsBody::onExit() { detachFromWorld(); }

}  // namespace eng
