#pragma once
#include <functional>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/scene/Component.h"

struct cpSpace;
struct cpBody;
struct cpArbiter;

namespace eng {

class Node;
class PhysicsBody;
class PhysicsJoint;
class PhysicsShape;
class Scheduler;

struct PhysicsRayCastInfo {
  PhysicsShape* shape = nullptr;
  Vec2 start;
  Vec2 end;
  Vec2 contact;   // where the ray enters the shape
  Vec2 normal;    // surface normal there
  float fraction = 0;  // of the way from start to end
};

class PhysicsWorld;
// Return false to stop the query.
using PhysicsRayCastCallback = std::function<bool(PhysicsWorld& world, const PhysicsRayCastInfo& info, void* data)>;

// The physics of one scene: a component added to the scene node (name "PhysicsWorld").
// Bodies of nodes in that scene join it while their nodes run.
//
// With auto-step on (the default) the world steps itself once per frame from the scheduler,
// by the frame time × speed, split into `substeps` equal steps. Turn it off to drive the world
// with step(). The scheduler hook pauses with the scene.
//
// Nodes follow their bodies once per scheduler callback, not once per step: a step taken from
// inside a scheduler callback (the auto-step hook, a scene's update) leaves the nodes to be
// moved when that callback returns, so three sub-steps a frame move each node once. Contact
// callbacks, and work the step put off, still see every node where the previous step left it.
// A step taken outside the scheduler moves the nodes before it returns; syncNodes() moves them
// at once.
class PhysicsWorld : public Component {
 public:
  static constexpr const char* COMPONENT_NAME = "PhysicsWorld";

  static PhysicsWorld* create();
  // The world of the node's scene, or null.
  static PhysicsWorld* getWorld(const Node* node);
  // The scene's world, adding one if it has none.
  static PhysicsWorld* attachTo(Node* scene);

  void setGravity(const Vec2& gravity);
  Vec2 getGravity() const { return _gravity; }
  void setSpeed(float speed);
  float getSpeed() const { return _speed; }
  void setSubsteps(int steps);
  int getSubsteps() const { return _substeps; }
  void setIterations(int iterations);
  int getIterations() const;
  void setAutoStep(bool autoStep) { _autoStep = autoStep; }
  bool isAutoStep() const { return _autoStep; }

  // Advances the world by dt × speed in one step.
  void step(float dt);
  // Moves the nodes of the bodies that moved since their nodes last followed them.
  void syncNodes();
  // The per-frame hook: steps when auto-step is on.
  void update(float dt);

  // Every shape the segment crosses, nearest first, until the callback returns false.
  void rayCast(const PhysicsRayCastCallback& callback, const Vec2& start, const Vec2& end,
               void* data = nullptr);
  // Shapes containing a point (world space), in the order the bodies joined.
  std::vector<PhysicsShape*> getShapes(const Vec2& point) const;

  // The joint is retained by the world until it is removed or one of its bodies leaves.
  void addJoint(PhysicsJoint* joint);
  void removeJoint(PhysicsJoint* joint);
  void removeAllJoints();
  const std::vector<RefPtr<PhysicsJoint>>& getAllJoints() const { return _joints; }

  // Bodies attached to the world (enabled or not), in the order they joined.
  const std::vector<PhysicsBody*>& getAllBodies() const { return _bodies; }
  PhysicsBody* getBody(int tag) const;

  // True inside a step, including the contact callbacks.
  bool isLocked() const;
  // Runs fn now, or when the current step ends if the world is locked.
  void runWhenUnlocked(std::function<void()> fn);

  // Internal.
  cpSpace* getCpSpace() const { return _space; }
  // True when the world belongs to a scene (the only owner whose nodes' listeners hear it).
  bool isOwnedByScene() const { return _ownerIsScene && getOwner(); }
  // Called before contact listeners run: they see the nodes where the old per-step sync put them.
  // True when that ran code outside the layer (a node's own setters, its other components).
  bool beforeListeners() {
    if (_dueValid) return showPreviousStep();
    if (_nodesBehind && !_stepping) return syncNodesNow();
    return false;
  }
  // Pre- and post-solve go through the world only while some listener has such a callback
  // (every touching pair calls them each step). Chosen before each step, and again after
  // listeners ran during one; looked at again only when some listener's callbacks changed.
  void chooseSolveCallbacks() {
    if (_solveChoiceMade && _solveChoiceAt == PhysicsContactCallbackChanges::count()) return;
    chooseSolveCallbacksNow();
  }
  void onAdd() override;
  void onRemove() override;
  void onEnter() override;
  void onExit() override;

 private:
  friend class PhysicsBody;
  friend class PhysicsJoint;
  PhysicsWorld();
  ~PhysicsWorld() override;

  void addBody(PhysicsBody* body);
  void removeBody(PhysicsBody* body);
  // Puts the body in the simulation or takes it out, as its state asks (now or after the step).
  void updatePresence(PhysicsBody* body);
  void addToSpace(PhysicsBody* body);
  void removeFromSpace(PhysicsBody* body);
  void updateJointPresence(PhysicsJoint* joint);
  void flushPending();
  void adoptRunningBodies(Node* node);
  // A shape whose body is attached to this world (contacts of other shapes are not reported).
  bool isLive(const PhysicsShape* shape) const;
  bool dispatchBegin(cpArbiter* arb, PhysicsShape* a, PhysicsShape* b);
  // Before anything outside the simulation can look at the nodes during a step: the nodes are
  // put where the previous step left their bodies. True when code outside the layer ran.
  bool showPreviousStep();
  // syncNodes(), true when code outside the layer ran.
  bool syncNodesNow();
  // After a step: the nodes follow at the end of the scheduler callback, or at once.
  void syncNodesSoon();
  void installVelocityRules();
  // A dynamic body in the simulation, with what a node sync needs at hand.
  struct Moving {
    PhysicsBody* body;
    Node* node;
    const ::cpBody* cp;
    bool plain;  // the body's _plainNode
    // The body's state at the end of the previous step, for a node that has not followed it
    // yet (while _dueValid).
    double due[3];  // x, y, angle
  };
  // The bodies a sync moves, in the order they joined.
  const std::vector<Moving>& movingBodies() {
    if (_movingStale) rebuildMoving();
    return _moving;
  }
  void rebuildMoving();

  void chooseSolveCallbacksNow();
  static unsigned char beginCallback(cpArbiter* arb, cpSpace* space, void* data);
  static unsigned char preSolveCallback(cpArbiter* arb, cpSpace* space, void* data);
  static void postSolveCallback(cpArbiter* arb, cpSpace* space, void* data);
  static void separateCallback(cpArbiter* arb, cpSpace* space, void* data);

  cpSpace* _space = nullptr;
  Vec2 _gravity{0, -98};
  float _speed = 1;
  int _substeps = 1;
  bool _autoStep = true;
  bool _stepping = false;
  bool _flushing = false;
  bool _tearingDown = false;
  bool _ownerIsScene = false;
  bool _nodesBehind = false;   // bodies moved since their nodes last followed
  bool _dueValid = false;      // _moving holds the previous step's states, not yet shown
  bool _syncQueued = false;    // a node sync waits for the scheduler callback to return
  Scheduler* _syncScheduler = nullptr;  // whose callback (while _syncQueued)
  bool _solveChoiceMade = false;    // the solve callbacks were chosen at _solveChoiceAt
  unsigned _solveChoiceAt = 0;      // PhysicsContactCallbackChanges::count() then
  std::vector<PhysicsBody*> _bodies;  // retained
  std::vector<Moving> _moving;  // of _bodies, rebuilt when stale
  bool _movingStale = true;
  std::vector<RefPtr<PhysicsJoint>> _joints;
  std::vector<std::function<void()>> _pending;
};

}  // namespace eng
