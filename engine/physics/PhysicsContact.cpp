/*
 * Wraps Chipmunk's arbiter for contact callbacks and tracks the live contact listeners. Contact
 * points are copied out on first request, whereas the pre-solve and post-solve wrappers read or
 * write the arbiter on every call. Listeners join a shared list on construction and leave it on
 * destruction, and a separate test decides whether a given world may call one.
 */
#include "engine/physics/PhysicsContact.h"

#include <chipmunk/chipmunk.h>

#include <algorithm>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {
Vec2 toVec2(cpVect v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }
}  // namespace

void PhysicsContact::readContactData() const {
  // Set before the separation check, so a separation is also marked as read and its count stays 0.
  _dataRead = true;
  if (_code == EventCode::SEPARATE) return;
  cpContactPointSet set = cpArbiterGetContactPointSet(_arb);
  _data.count = std::min(set.count, PhysicsContactData::POINT_MAX);
  for (int i = 0; i < _data.count; ++i) _data.points[i] = toVec2(set.points[i].pointA);
  _data.normal = toVec2(set.normal);
}

float PhysicsContactPreSolve::getRestitution() const { return static_cast<float>(cpArbiterGetRestitution(_arb)); }
void PhysicsContactPreSolve::setRestitution(float r) {
  // NaN fails both comparisons, so like a negative value or 1e6 and above it leaves the arbiter's
  // value unchanged.
  if (r >= 0 && r < 1e6f) cpArbiterSetRestitution(_arb, r);
}
float PhysicsContactPreSolve::getFriction() const { return static_cast<float>(cpArbiterGetFriction(_arb)); }
void PhysicsContactPreSolve::setFriction(float f) {
  if (f >= 0 && f < 1e6f) cpArbiterSetFriction(_arb, f);
}
void PhysicsContactPreSolve::ignore() { cpArbiterIgnore(_arb); }

float PhysicsContactPostSolve::getRestitution() const { return static_cast<float>(cpArbiterGetRestitution(_arb)); }
float PhysicsContactPostSolve::getFriction() const { return static_cast<float>(cpArbiterGetFriction(_arb)); }
Vec2 PhysicsContactPostSolve::getTotalImpulse() const { return toVec2(cpArbiterTotalImpulse(_arb)); }

// The listener is a custom-kind listener under a name no game event uses, so the dispatcher
// owns its lifetime and pausing while the world does the delivering.
PhysicsContactListener::PhysicsContactListener()
    : EventListener(Type::CUSTOM, "eng.physics.contact") {
  s_all.push_back(this);
  PhysicsContactCallbackChanges::note();
}

PhysicsContactListener::~PhysicsContactListener() {
  auto& r = s_all;
  // Removal shifts later entries down without reordering them, which keeps the list in creation
  // order.
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  PhysicsContactCallbackChanges::note();
}

PhysicsContactListener* PhysicsContactListener::create() {
  auto* l = new PhysicsContactListener();
  l->autorelease();
  return l;
}


bool PhysicsContactListener::isDeliverableFor(const PhysicsWorld* world) const {
  if (!isRegistered() || !isEnabled() || isPaused()) return false;
  Node* node = getSceneGraphNode();
  // A listener without a node passes for any world, even null; the checks below bind only node
  // listeners.
  if (!node) return true;
  if (!node->isRunning() || !world || !world->isOwnedByScene()) return false;
  // The node's scene is its root (asked for every contact: no type check on the way).
  const Node* root = node;
  while (root->getParent()) root = root->getParent();
  // A node detached from the world's scene climbs to some other root and is refused.
  return root == world->getOwner();
}

}  // namespace eng
