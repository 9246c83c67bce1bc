#pragma once
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Math.h"
#include "engine/events/EventListener.h"

struct cpArbiter;

namespace eng {

class PhysicsShape;
class PhysicsWorld;

struct PhysicsContactData {
  static constexpr int POINT_MAX = 2;
  Vec2 points[POINT_MAX];  // world space
  int count = 0;
  Vec2 normal;  // from shape A towards shape B
};

// One touching pair of shapes, as seen by the contact callbacks. Valid during the call only.
class PhysicsContact {
 public:
  enum class EventCode { NONE, BEGIN, PRESOLVE, POSTSOLVE, SEPARATE };

  PhysicsShape* getShapeA() const { return _shapeA; }
  PhysicsShape* getShapeB() const { return _shapeB; }
  EventCode getEventCode() const { return _code; }
  // Contact points and normal; no points for a separation. Read from the simulation when first
  // asked for (most callbacks never look).
  const PhysicsContactData& getContactData() const {
    if (!_dataRead) readContactData();
    return _data;
  }
  PhysicsWorld* getWorld() const { return _world; }

  // Internal.
  PhysicsContact(PhysicsWorld* world, cpArbiter* arb, PhysicsShape* a, PhysicsShape* b, EventCode code)
      : _world(world), _arb(arb), _shapeA(a), _shapeB(b), _code(code) {}
  cpArbiter* getArbiter() const { return _arb; }

 private:
  void readContactData() const;

  PhysicsWorld* _world;
  cpArbiter* _arb;
  PhysicsShape* _shapeA;
  PhysicsShape* _shapeB;
  EventCode _code;
  mutable bool _dataRead = false;
  mutable PhysicsContactData _data;
};

// Lets a pre-solve callback change how this step resolves the contact.
class PhysicsContactPreSolve {
 public:
  explicit PhysicsContactPreSolve(cpArbiter* arb) : _arb(arb) {}
  float getRestitution() const;
  void setRestitution(float restitution);
  float getFriction() const;
  void setFriction(float friction);
  // Skip the collision for this step only.
  void ignore();

 private:
  cpArbiter* _arb;
};

class PhysicsContactPostSolve {
 public:
  explicit PhysicsContactPostSolve(cpArbiter* arb) : _arb(arb) {}
  float getRestitution() const;
  float getFriction() const;
  // Impulse applied by the collision in this step (world space).
  Vec2 getTotalImpulse() const;

 private:
  cpArbiter* _arb;
};

// Changes to any contact listener's callbacks, and listeners made or gone, so far: a world
// learns which callbacks exist without looking at every listener before every step.
class PhysicsContactCallbackChanges {
 public:
  static unsigned count() { return s_count; }
  static void note() { ++s_count; }

 private:
  static inline unsigned s_count = 0;
};

// The callbacks a contact listener holds: a std::function that counts every time it is given or
// taken away.
template <class Signature>
class PhysicsContactCallback : public std::function<Signature> {
  using Base = std::function<Signature>;

 public:
  PhysicsContactCallback() = default;
  PhysicsContactCallback(const PhysicsContactCallback&) = default;
  PhysicsContactCallback& operator=(const PhysicsContactCallback& other) {
    Base::operator=(static_cast<const Base&>(other));
    PhysicsContactCallbackChanges::note();
    return *this;
  }
  PhysicsContactCallback& operator=(PhysicsContactCallback&& other) {
    Base::operator=(static_cast<Base&&>(other));
    PhysicsContactCallbackChanges::note();
    return *this;
  }
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, PhysicsContactCallback>>>
  PhysicsContactCallback& operator=(F&& f) {
    Base::operator=(std::forward<F>(f));
    PhysicsContactCallbackChanges::note();
    return *this;
  }
  void swap(Base&) = delete;  // would pass by the count
};

// Receives the contacts of the world of its node's scene (or of every world, with a fixed
// priority). Register it with the node's event dispatcher like any listener:
//   getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
// It is paused while the node is not running and goes away with the node.
//
// Callbacks run inside the world's step. onContactBegin returning false rejects the pair: the
// two shapes pass through each other until they separate (onContactSeparate still comes).
// onContactPreSolve returning false skips the collision for the current step. When several
// listeners are interested, every one is called and a single false rejects.
class PhysicsContactListener : public EventListener {
 public:
  static PhysicsContactListener* create();

  PhysicsContactCallback<bool(PhysicsContact&)> onContactBegin;
  PhysicsContactCallback<bool(PhysicsContact&, PhysicsContactPreSolve&)> onContactPreSolve;
  PhysicsContactCallback<void(PhysicsContact&, const PhysicsContactPostSolve&)> onContactPostSolve;
  PhysicsContactCallback<void(PhysicsContact&)> onContactSeparate;

  // Internal: listeners alive, in creation order.
  static const std::vector<PhysicsContactListener*>& all() { return s_all; }
  // Registered, enabled, not paused and (for a node listener) its node running in `world`'s
  // scene.
  bool isDeliverableFor(const PhysicsWorld* world) const;

 private:
  PhysicsContactListener();
  ~PhysicsContactListener() override;
  static inline std::vector<PhysicsContactListener*> s_all;
};

}  // namespace eng
