#pragma once
#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/scene/Component.h"

struct cpBody;
struct cpVect;

namespace eng {

class Node;
class PhysicsJoint;
class PhysicsWorld;

// A rigid body attached to a node as a component (name "PhysicsBody"). While the node is in a
// scene that has a PhysicsWorld, the body is in that world: after each step the node's
// position and rotation follow the body, and when game code moves or turns the node the body
// is moved with it. The body's position is the node's anchor point in world (scene) space.
//
// A body starts dynamic, enabled, with rotation and gravity on and mass 0; each shape added
// adds its own mass and moment. A disabled body leaves the simulation but keeps its shapes
// and settings. Changes made from inside a contact callback that touch the simulation
// (enabling, disabling, making static, moving a static body, adding shapes) are applied when
// the step ends.
class PhysicsBody : public Component {
 public:
  static constexpr const char* COMPONENT_NAME = "PhysicsBody";

  static PhysicsBody* create();
  static PhysicsBody* create(float mass, float moment);
  static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = PHYSICS_MATERIAL_DEFAULT,
                                   const Vec2& offset = Vec2::ZERO);
  static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = PHYSICS_MATERIAL_DEFAULT,
                                const Vec2& offset = Vec2::ZERO);
  static PhysicsBody* createPolygon(const Vec2* points, int count,
                                    const PhysicsMaterial& material = PHYSICS_MATERIAL_DEFAULT,
                                    const Vec2& offset = Vec2::ZERO);
  // Edge bodies are static.
  static PhysicsBody* createEdgeSegment(const Vec2& a, const Vec2& b,
                                        const PhysicsMaterial& material = PHYSICS_MATERIAL_DEFAULT,
                                        float border = 1);
  static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = PHYSICS_MATERIAL_DEFAULT,
                                    float border = 1, const Vec2& offset = Vec2::ZERO);

  // --- shapes --------------------------------------------------------------------------------
  // Null is ignored (a refused shape has already been reported). A shape belongs to one body.
  PhysicsShape* addShape(PhysicsShape* shape, bool addMassAndMoment = true);
  void removeShape(PhysicsShape* shape, bool reduceMassAndMoment = true);
  void removeAllShapes(bool reduceMassAndMoment = true);
  const std::vector<RefPtr<PhysicsShape>>& getShapes() const { return _shapes; }
  PhysicsShape* getShape(int tag) const;

  // --- mass ----------------------------------------------------------------------------------
  void setMass(float mass);
  float getMass() const { return _mass; }
  void addMass(float mass) { setMass(_mass + mass); }
  void setMoment(float moment);
  float getMoment() const { return _moment; }
  void addMoment(float moment) { setMoment(_moment + moment); }

  // --- behaviour -----------------------------------------------------------------------------
  void setDynamic(bool dynamic);
  bool isDynamic() const { return _dynamic; }
  void setRotationEnable(bool enable);
  bool isRotationEnabled() const { return _rotationEnabled; }
  void setGravityEnable(bool enable);
  bool isGravityEnabled() const { return _gravityEnabled; }
  void setEnabled(bool enable);
  bool isEnabled() const { return _enabled; }

  // --- motion (world space; angular values in radians, counter-clockwise) ---------------------
  void setVelocity(const Vec2& velocity);
  Vec2 getVelocity() const;
  void setAngularVelocity(float radiansPerSecond);
  float getAngularVelocity() const;
  // At `offset` from the body's centre, in world orientation.
  void applyImpulse(const Vec2& impulse, const Vec2& offset = Vec2::ZERO);
  void applyForce(const Vec2& force, const Vec2& offset = Vec2::ZERO);
  void resetForces();
  Vec2 getPosition() const;
  // Degrees, clockwise, like a node's rotation.
  float getRotation() const;

  // --- filtering: applied to every shape, present and future ----------------------------------
  void setCategoryBitmask(uint32_t mask);
  uint32_t getCategoryBitmask() const { return _category; }
  void setContactTestBitmask(uint32_t mask);
  uint32_t getContactTestBitmask() const { return _contactTest; }
  void setCollisionBitmask(uint32_t mask);
  uint32_t getCollisionBitmask() const { return _collision; }
  void setGroup(int group);
  int getGroup() const { return _group; }

  void setTag(int tag) { _tag = tag; }
  int getTag() const { return _tag; }

  Node* getNode() const { return getOwner(); }
  // The world the body is attached to (its node is running in a scene with a world), or null.
  PhysicsWorld* getWorld() const { return _world; }
  // True while the body takes part in the simulation.
  bool isInSimulation() const { return _inSpace; }
  const std::vector<PhysicsJoint*>& getJoints() const { return _joints; }

  // Internal.
  cpBody* getCpBody() const { return _cpBody; }
  void onAdd() override;
  void onRemove() override;
  void onEnter() override;
  void onExit() override;
  void onNodeTransformChanged() override;

  // The library's integration rules as the layer's bodies step by them: the same numbers to the
  // bit, without the library's per-body sanity checks (which still run on a body they would
  // stop). Public so that the physics bench can give the library alone the same rules.
  static void integrateVelocity(cpBody* body, cpVect gravity, double damping, double dt);
  static void integratePosition(cpBody* body, double dt);

 private:
  friend class PhysicsWorld;
  friend class PhysicsJoint;
  friend class PhysicsJointPin;
  PhysicsBody();
  ~PhysicsBody() override;

  void applyMassToBody();
  void applyFilterToShapes();
  // Node → body (position and angle from the node's world transform).
  void syncFromNode();
  // The parent's world-to-node transform and world rotation, worked out once for the bodies of
  // one sync pass that share a parent (siblings usually do).
  struct ParentCache {
    const Node* parent = nullptr;
    AffineTransform toNode;
    bool identity = false;   // a parentless parent that is not moved, turned or scaled
    bool rotationKnown = false;
    float rotation = 0;
    // Starts over for the bodies of `parent`.
    void reset(const Node* parent);
  };
  // Body → node: the node is put at the body state given (the body's own, or an earlier one).
  // The common case (a plain node under an unmoved scene, moved but not turned) is handled
  // inline where the world syncs (`node` is the owner, `plain` its _plainNode); the rest goes
  // through syncToNodeSlow (and only that may run code outside the layer: true when taken).
  // With kAtEnd (the sync that brings the node up to date) a body found where it was, without
  // speed, gets the rules for bodies at rest.
  template <bool kAtEnd>
  // The state is x and y at `xy`, the angle at `angle`.
  inline bool syncToNode(Node* node, bool plain, const double* xy, const double* angle, ParentCache& cache);
  // True when the node was moved or turned.
  bool syncToNodeSlow(double x, double y, double angle, ParentCache& cache);
  // The same for a state kept in memory (the inline caller then keeps no copy of it at hand).
  bool syncToNodeSlowAt(const double* xy, const double* angle, ParentCache& cache);
  // Bodies at rest are left out of the library's integration (see PhysicsBody.cpp).
  void noteIfResting();
  static void positionAtRest(cpBody* body, double dt);
  static void velocityAtRest(cpBody* body, cpVect gravity, double damping, double dt);
  // A body that ignores gravity needs its own velocity rule only while the world has gravity.
  void applyVelocityRule();
  void attachToWorld();
  void detachFromWorld();

  cpBody* _cpBody = nullptr;
  std::vector<RefPtr<PhysicsShape>> _shapes;
  std::vector<PhysicsJoint*> _joints;
  PhysicsWorld* _world = nullptr;
  float _mass = 0;
  float _moment = 0;
  bool _dynamic = true;
  bool _rotationEnabled = true;
  bool _gravityEnabled = true;
  bool _enabled = true;
  bool _inSpace = false;
  bool _syncingToNode = false;
  uint32_t _category = PHYSICS_CATEGORY_DEFAULT;
  uint32_t _contactTest = PHYSICS_CONTACT_TEST_DEFAULT;
  uint32_t _collision = PHYSICS_COLLISION_DEFAULT;
  int _group = 0;
  int _tag = 0;
  bool _syncQueued = false;
  // The node moves through Node's own setters (its class overrides neither), so a sync may
  // skip the round trip of the node telling this body that it moved.
  bool _plainNode = true;
  // Body state at the last node ↔ body sync: a body that has not moved leaves its node alone.
  double _syncedX = 0, _syncedY = 0, _syncedAngle = 0;
  // The rules a body at rest goes back to when it moves.
  void (*_positionRule)() = nullptr;
  void (*_velocityRule)() = nullptr;
};

}  // namespace eng
