#pragma once
#include "engine/base/Math.h"
#include "engine/base/Ref.h"

struct cpConstraint;

namespace eng {

class PhysicsBody;
class PhysicsWorld;

// A constraint between two bodies of one world. It acts while both bodies are in the
// simulation; it is dropped from the world when either body leaves its world.
class PhysicsJoint : public Ref {
 public:
  PhysicsBody* getBodyA() const { return _bodyA; }
  PhysicsBody* getBodyB() const { return _bodyB; }
  PhysicsWorld* getWorld() const { return _world; }
  // Whether the two bodies still collide with each other (default false).
  void setCollisionEnable(bool enable);
  bool isCollisionEnabled() const { return _collisionEnabled; }
  void setMaxForce(float force);
  float getMaxForce() const;
  // Same as PhysicsWorld::removeJoint(this).
  void removeFromWorld();

  cpConstraint* getCpConstraint() const { return _constraint; }

 protected:
  PhysicsJoint() = default;
  ~PhysicsJoint() override;
  bool initBodies(PhysicsBody* a, PhysicsBody* b);

 private:
  friend class PhysicsWorld;
  friend class PhysicsBody;
  PhysicsBody* _bodyA = nullptr;
  PhysicsBody* _bodyB = nullptr;
  PhysicsWorld* _world = nullptr;
  bool _collisionEnabled = false;
  bool _inSpace = false;

 protected:
  cpConstraint* _constraint = nullptr;
};

// Holds two bodies together at one point: they may turn about it but not move apart.
class PhysicsJointPin : public PhysicsJoint {
 public:
  // `anchor` in world space. Null (with a log line) for a missing body, one body twice or a
  // non-finite anchor.
  static PhysicsJointPin* create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchor);
  // Anchors in each body's own space.
  static PhysicsJointPin* create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchorA, const Vec2& anchorB);

 private:
  PhysicsJointPin() = default;
};

}  // namespace eng
