/*
 * Makes Chipmunk pivot constraints between two bodies and ties their lifetime to a counted joint
 * object. A world anchor is turned into one local anchor per body, then the local-anchor overload
 * checks the bodies, builds the constraint and hands back an autoreleased joint. The new joint
 * belongs to no world until PhysicsWorld::addJoint takes it.
 */
#include "engine/physics/PhysicsJoint.h"

#include <chipmunk/chipmunk.h>

#include <cmath>

#include "engine/base/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

PhysicsJoint::~PhysicsJoint() {
  if (_constraint) {
    // Freeing a constraint that a space still lists would leave the space with a dangling pointer,
    // so it is removed first.
    if (cpSpace* space = cpConstraintGetSpace(_constraint)) cpSpaceRemoveConstraint(space, _constraint);
    cpConstraintFree(_constraint);
  }
  if (_bodyA) _bodyA->release();
  if (_bodyB) _bodyB->release();
}

bool PhysicsJoint::initBodies(PhysicsBody* a, PhysicsBody* b) {
  if (!a || !b || a == b) {
    log("physics: joint refused: it needs two different bodies");
    return false;
  }
  _bodyA = a;
  _bodyB = b;
  // Retained because the constraint points into both bodies. A refusal returns before this,
  // leaving both pointers null for the destructor.
  a->retain();
  b->retain();
  return true;
}

void PhysicsJoint::setCollisionEnable(bool enable) {
  _collisionEnabled = enable;
  if (_constraint) cpConstraintSetCollideBodies(_constraint, enable);
}

void PhysicsJoint::setMaxForce(float force) {
  // NaN fails the comparison too, so it is ignored like a negative force.
  if (_constraint && force >= 0) cpConstraintSetMaxForce(_constraint, force);
}

float PhysicsJoint::getMaxForce() const {
  return _constraint ? static_cast<float>(cpConstraintGetMaxForce(_constraint)) : 0.0f;
}

void PhysicsJoint::removeFromWorld() {
  if (_world) _world->removeJoint(this);
}

PhysicsJointPin* PhysicsJointPin::create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchor) {
  if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y)) {
    log("physics: pin joint refused: bad anchor");
    return nullptr;
  }
  // Passed on before either body is dereferenced, so that initBodies logs the refusal.
  if (!a || !b || a == b) return create(a, b, Vec2::ZERO, Vec2::ZERO);
  // The bodies' own positions may not have been taken from their nodes yet.
  for (PhysicsBody* body : {a, b}) {
    if (!body->isInSimulation()) body->syncFromNode();
  }
  cpVect p = cpv(anchor.x, anchor.y);
  // For an unrotated body at (10, 0), anchor (12, 3) becomes (2, 3).
  cpVect la = cpBodyWorldToLocal(a->getCpBody(), p), lb = cpBodyWorldToLocal(b->getCpBody(), p);
  return create(a, b, Vec2(static_cast<float>(la.x), static_cast<float>(la.y)),
                Vec2(static_cast<float>(lb.x), static_cast<float>(lb.y)));
}

PhysicsJointPin* PhysicsJointPin::create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchorA, const Vec2& anchorB) {
  if (!std::isfinite(anchorA.x) || !std::isfinite(anchorA.y) || !std::isfinite(anchorB.x) ||
      !std::isfinite(anchorB.y)) {
    log("physics: pin joint refused: bad anchor");
    return nullptr;
  }
  auto* joint = new PhysicsJointPin();
  if (!joint->initBodies(a, b)) {
    joint->release();
    return nullptr;
  }
  joint->_constraint = cpPivotJointNew2(a->getCpBody(), b->getCpBody(), cpv(anchorA.x, anchorA.y),
                                        cpv(anchorB.x, anchorB.y));
  // Chipmunk lets jointed bodies collide by default, while _collisionEnabled starts false.
  cpConstraintSetCollideBodies(joint->_constraint, joint->isCollisionEnabled());
  joint->autorelease();
  return joint;
}

}  // namespace eng
