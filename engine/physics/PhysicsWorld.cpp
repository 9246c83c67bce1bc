#include "engine/physics/PhysicsWorld.h"

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/base/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Scheduler.h"

namespace eng {

namespace {

constexpr const char* kStepKey = "eng.physics.world.step";

// What the begin handler decided for a pair, kept on the pair's arbiter until it separates.
enum ArbiterFlags : uintptr_t { kNotified = 1, kCollides = 2 };

// The callbacks read the arbiter and shapes in place (as the library's own accessors do), since
// they run for every touching pair every step.
uintptr_t flagsOf(const cpArbiter* arb) { return reinterpret_cast<uintptr_t>(arb->data); }
void setFlags(cpArbiter* arb, uintptr_t flags) { arb->data = reinterpret_cast<void*>(flags); }

struct ShapePair {
  PhysicsShape* a;
  PhysicsShape* b;
};

// Callers copy the pair into plain variables: the lambdas that use them could not capture
// structured bindings on every compiler we build with (the browser build's clang).
ShapePair shapesOf(const cpArbiter* arb) {
  const cpShape* first = arb->swapped ? arb->b : arb->a;
  const cpShape* second = arb->swapped ? arb->a : arb->b;
  return {static_cast<PhysicsShape*>(first->userData), static_cast<PhysicsShape*>(second->userData)};
}

bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Calls fn for every listener that has the callback `has` looks for and takes contacts of this
// world. Listeners may be added or removed by a callback, so those called are retained first;
// no listener is copied (nor memory taken) for a contact nobody listens to.
template <class Has, class Fn>
void forEachListener(PhysicsWorld* world, Has&& has, Fn&& fn) {
  const auto& all = PhysicsContactListener::all();
  size_t first = 0;
  while (first < all.size() && !(has(*all[first]) && all[first]->isDeliverableFor(world))) ++first;
  if (first == all.size()) return;
  size_t second = first + 1;
  while (second < all.size() && !has(*all[second])) ++second;
  if (second == all.size()) {
    // The usual case: one listener has the callback. It was deliverable a moment ago, and
    // stays so unless showing the nodes ran code of the game's.
    RefPtr<PhysicsContactListener> keep(all[first]);
    if (!world->beforeListeners() || keep->isDeliverableFor(world)) fn(*keep);
    world->chooseSolveCallbacks();
    return;
  }
  constexpr size_t kInline = 8;
  RefPtr<PhysicsContactListener> inlineKeep[kInline];
  std::vector<RefPtr<PhysicsContactListener>> moreKeep;
  size_t count = 0;
  for (size_t i = first; i < all.size(); ++i) {
    if (!has(*all[i])) continue;
    if (count < kInline) {
      inlineKeep[count] = all[i];
    } else {
      moreKeep.emplace_back(all[i]);
    }
    ++count;
  }
  world->beforeListeners();
  for (size_t i = 0; i < count; ++i) {
    PhysicsContactListener& l = i < kInline ? *inlineKeep[i] : *moreKeep[i - kInline];
    if (l.isDeliverableFor(world)) fn(l);
  }
  // A listener may have been given solve callbacks, or made, by the ones just called.
  world->chooseSolveCallbacks();
}

// What the solve callbacks come down to while no listener has one.
unsigned char solveWithoutListeners(cpArbiter*, cpSpace*, void*) { return cpTrue; }
void nothingAfterSolve(cpArbiter*, cpSpace*, void*) {}

}  // namespace

// Every caller is in this file, so the common case inlines into the world's sync loops.
template <bool kAtEnd>
inline bool PhysicsBody::syncToNode(Node* node, bool plain, const double* xy, const double* angleAt,
                                    ParentCache& cache) {
  const double x = xy[0], y = xy[1], angle = *angleAt;
  if (plain && angle == _syncedAngle) {
    if (x == _syncedX && y == _syncedY) {
      if constexpr (kAtEnd) noteIfResting();
      return false;
    }
    Node* parent = node->getParent();
    if (parent != cache.parent) cache.reset(parent);
    // Moved, not turned, under the unmoved scene the cache was made for: the world point is the
    // node point (+0 as the transform gives it).
    if (_dynamic && cache.identity &&
        node->setPositionFromBody(Vec2(static_cast<float>(x) + 0.0f, static_cast<float>(y) + 0.0f))) {
      _syncedX = x;
      _syncedY = y;
      return false;
    }
  }
  if (syncToNodeSlowAt(xy, angleAt, cache)) return true;
  if constexpr (kAtEnd) noteIfResting();
  return false;
}

PhysicsWorld::PhysicsWorld() {
  setName(COMPONENT_NAME);
  _space = cpSpaceNew();
  cpSpaceSetUserData(_space, this);
  cpSpaceSetGravity(_space, cpv(_gravity.x, _gravity.y));
  // Our callbacks become the space's default handler in place. The library's own way
  // (cpSpaceAddDefaultCollisionHandler) also turns on its wildcard handlers, which makes every
  // contact look up two more handlers each step; this world installs none.
  cpCollisionHandler& handler = _space->defaultHandler;
  handler.beginFunc = beginCallback;
  handler.preSolveFunc = preSolveCallback;
  handler.postSolveFunc = postSolveCallback;
  handler.separateFunc = separateCallback;
  handler.userData = this;
}

PhysicsWorld::~PhysicsWorld() {
  _tearingDown = true;
  removeAllJoints();
  while (!_bodies.empty()) removeBody(_bodies.back());
  _pending.clear();
  cpSpaceFree(_space);
}

PhysicsWorld* PhysicsWorld::create() {
  auto* world = new PhysicsWorld();
  world->autorelease();
  return world;
}

PhysicsWorld* PhysicsWorld::getWorld(const Node* node) {
  Scene* scene = node ? node->getScene() : nullptr;
  return scene ? dynamic_cast<PhysicsWorld*>(scene->getComponent(COMPONENT_NAME)) : nullptr;
}

PhysicsWorld* PhysicsWorld::attachTo(Node* scene) {
  if (!scene) return nullptr;
  if (auto* w = dynamic_cast<PhysicsWorld*>(scene->getComponent(COMPONENT_NAME))) return w;
  PhysicsWorld* world = create();
  return scene->addComponent(world) ? world : nullptr;
}

// --- settings -------------------------------------------------------------------------------

void PhysicsWorld::setGravity(const Vec2& gravity) {
  if (!finite(gravity)) return;
  _gravity = gravity;
  cpSpaceSetGravity(_space, cpv(gravity.x, gravity.y));
  installVelocityRules();
}

void PhysicsWorld::installVelocityRules() {
  for (PhysicsBody* b : _bodies) b->applyVelocityRule();
}

void PhysicsWorld::setSpeed(float speed) {
  if (std::isfinite(speed) && speed >= 0) _speed = speed;
}

void PhysicsWorld::setSubsteps(int steps) { _substeps = std::max(1, steps); }

void PhysicsWorld::setIterations(int iterations) { cpSpaceSetIterations(_space, std::max(1, iterations)); }

int PhysicsWorld::getIterations() const { return cpSpaceGetIterations(_space); }

// --- stepping -------------------------------------------------------------------------------

void PhysicsWorld::step(float dt) {
  float t = dt * _speed;
  // A step asked for from inside a callback of this world is ignored.
  if (!std::isfinite(t) || t <= 0 || _stepping || _tearingDown) return;
  RefPtr<PhysicsWorld> self(this);
  if (_nodesBehind) {
    // The nodes have not followed the previous step: keep its states in case anything looks at
    // the nodes during this one (bodies that did not move are skipped when they are shown).
    movingBodies();
    for (Moving& m : _moving) {
      const cpBody* cb = m.cp;  // read in place: this runs for every body every step
      m.due[0] = cb->p.x;
      m.due[1] = cb->p.y;
      m.due[2] = cb->a;
    }
    _dueValid = !_moving.empty();
    _nodesBehind = false;
  }
  chooseSolveCallbacks();
  _stepping = true;
  cpSpaceStep(_space, t);
  _stepping = false;
  // Put-off work may move or remove nodes, so they show the previous step first.
  if (!_pending.empty()) {
    showPreviousStep();
    flushPending();
  }
  _dueValid = false;
  _nodesBehind = true;
  syncNodesSoon();
}

void PhysicsWorld::chooseSolveCallbacksNow() {
  _solveChoiceMade = true;
  _solveChoiceAt = PhysicsContactCallbackChanges::count();
  // Any listener with the callback counts, deliverable or not: the callback itself checks.
  bool pre = false, post = false;
  for (const PhysicsContactListener* l : PhysicsContactListener::all()) {
    pre = pre || bool(l->onContactPreSolve);
    post = post || bool(l->onContactPostSolve);
  }
  cpCollisionHandler& handler = _space->defaultHandler;
  handler.preSolveFunc = pre ? preSolveCallback : solveWithoutListeners;
  handler.postSolveFunc = post ? postSolveCallback : nothingAfterSolve;
}

bool PhysicsWorld::showPreviousStep() {
  if (!_dueValid) return false;
  _dueValid = false;
  PhysicsBody::ParentCache cache;
  bool ranOutside = false;
  // _moving is the list the states were taken from: it is rebuilt only outside a step, and
  // a rebuild drops the states.
  for (const Moving& m : _moving) {
    if (m.body->_world == this && m.body->syncToNode<false>(m.node, m.plain, m.due, &m.due[2], cache)) {
      ranOutside = true;
    }
  }
  return ranOutside;
}

void PhysicsWorld::syncNodes() { syncNodesNow(); }

bool PhysicsWorld::syncNodesNow() {
  if (!_nodesBehind || _stepping) return false;
  _nodesBehind = false;
  PhysicsBody::ParentCache cache;
  bool ranOutside = false;
  // Moving a node runs no game code; should the bodies change all the same, start again on
  // the new list (bodies already moved are where their bodies are, and are left alone).
  movingBodies();
  const Moving* first = _moving.data();
  const Moving* end = first + _moving.size();
  const Moving* m = first;
  while (m != end) {
    const cpBody* cb = m->cp;
    if (!m->body->syncToNode<true>(m->node, m->plain, &cb->p.x, &cb->a, cache)) {
      ++m;
      continue;
    }
    ranOutside = true;
    size_t next = static_cast<size_t>(m - first) + 1;
    if (_movingStale) {
      movingBodies();
      cache = PhysicsBody::ParentCache{};
      next = 0;
    }
    // What ran may have rebuilt the list.
    first = _moving.data();
    end = first + _moving.size();
    m = next < _moving.size() ? first + next : end;
  }
  return ranOutside;
}

void PhysicsWorld::rebuildMoving() {
  _movingStale = false;
  _dueValid = false;  // the states kept were of the old list
  _moving.clear();
  for (PhysicsBody* b : _bodies) {
    Node* node = b->getOwner();
    if (b->_inSpace && b->_dynamic) _moving.push_back({b, node, b->_cpBody, b->_plainNode && node, {0, 0, 0}});
  }
}

void PhysicsWorld::syncNodesSoon() {
  // Queued from the callback still running (the usual second and third step of a frame).
  if (_syncQueued && _syncScheduler->isInCallback()) return;
  Node* owner = getOwner();
  Scheduler* scheduler = owner ? owner->getScheduler() : nullptr;
  if (scheduler && scheduler->isInCallback()) {
    if (_syncQueued) return;
    _syncQueued = true;
    _syncScheduler = scheduler;
    scheduler->callWhenCallbackReturns(
        [](Ref* r) {
          auto* world = static_cast<PhysicsWorld*>(r);
          world->_syncQueued = false;
          world->syncNodes();
        },
        this);
    return;
  }
  syncNodes();
}

void PhysicsWorld::update(float dt) {
  if (!_autoStep) return;
  float sub = dt / static_cast<float>(_substeps);
  for (int i = 0; i < _substeps; ++i) step(sub);
}

bool PhysicsWorld::isLocked() const { return _stepping || cpSpaceIsLocked(_space); }

void PhysicsWorld::runWhenUnlocked(std::function<void()> fn) {
  if (isLocked()) {
    _pending.push_back(std::move(fn));
    return;
  }
  fn();
  flushPending();
}

void PhysicsWorld::flushPending() {
  if (_flushing || isLocked()) return;
  _flushing = true;
  // Work done here may end contacts, whose callbacks may queue more work: run until empty.
  for (size_t i = 0; i < _pending.size(); ++i) {
    std::function<void()> fn = std::move(_pending[i]);
    fn();
  }
  _pending.clear();
  _flushing = false;
}

// --- lifecycle ------------------------------------------------------------------------------

void PhysicsWorld::onAdd() {
  _ownerIsScene = dynamic_cast<Scene*>(getOwner()) != nullptr;
  if (Node* owner = getOwner()) adoptRunningBodies(owner);
}

void PhysicsWorld::adoptRunningBodies(Node* node) {
  if (node->isRunning()) {
    if (auto* body = dynamic_cast<PhysicsBody*>(node->getComponent(PhysicsBody::COMPONENT_NAME))) {
      body->attachToWorld();
    }
  }
  for (Node* child : node->getChildren()) adoptRunningBodies(child);
}

void PhysicsWorld::onRemove() {
  onExit();
  RefPtr<PhysicsWorld> self(this);
  _tearingDown = true;
  removeAllJoints();
  while (!_bodies.empty()) removeBody(_bodies.back());
  _tearingDown = false;
}

void PhysicsWorld::onEnter() {
  Node* owner = getOwner();
  if (!owner || !owner->getScheduler()) return;
  Scheduler* scheduler = owner->getScheduler();
  if (scheduler->isScheduled(kStepKey, owner)) return;
  scheduler->schedule([this](float dt) { update(dt); }, owner, 0, Scheduler::REPEAT_FOREVER, 0,
                      !owner->isRunning(), kStepKey);
}

void PhysicsWorld::onExit() {
  Node* owner = getOwner();
  if (owner && owner->getScheduler()) owner->getScheduler()->unschedule(kStepKey, owner);
}

// --- bodies ---------------------------------------------------------------------------------

void PhysicsWorld::addBody(PhysicsBody* body) {
  if (!body || body->_world == this || _tearingDown) return;
  body->retain();
  _bodies.push_back(body);
  _movingStale = true;
  body->_world = this;
  updatePresence(body);
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
  if (!body || body->_world != this) return;
  showPreviousStep();
  RefPtr<PhysicsBody> keep(body);
  std::vector<PhysicsJoint*> joints = body->_joints;
  for (PhysicsJoint* j : joints) removeJoint(j);
  body->_world = nullptr;
  _bodies.erase(std::find(_bodies.begin(), _bodies.end(), body));
  _movingStale = true;
  body->release();
  updatePresence(body);
}

void PhysicsWorld::updatePresence(PhysicsBody* body) {
  cpSpace* current = cpBodyGetSpace(body->_cpBody);
  cpSpace* desired = body->_world && body->_enabled ? body->_world->_space : nullptr;
  if (current == desired) return;
  RefPtr<PhysicsBody> keep(body);
  if (current) {
    auto* from = static_cast<PhysicsWorld*>(cpSpaceGetUserData(current));
    if (from->isLocked()) {
      from->_pending.push_back([keep, from] { from->updatePresence(keep.get()); });
      return;
    }
    from->removeFromSpace(body);
    from->flushPending();
  }
  if (desired && cpBodyGetSpace(body->_cpBody) == nullptr) {
    PhysicsWorld* to = body->_world;
    if (to->isLocked()) {
      to->_pending.push_back([keep, to] { to->updatePresence(keep.get()); });
      return;
    }
    to->addToSpace(body);
  }
}

void PhysicsWorld::addToSpace(PhysicsBody* body) {
  body->syncFromNode();
  cpSpaceAddBody(_space, body->_cpBody);
  for (auto& s : body->_shapes) {
    for (cpShape* cs : s->getCpShapes()) {
      if (!cpShapeGetSpace(cs)) cpSpaceAddShape(_space, cs);
    }
  }
  body->_inSpace = true;
  _movingStale = true;
  if (body->_world) body->_world->_movingStale = true;
  body->applyVelocityRule();
  for (PhysicsJoint* j : body->_joints) updateJointPresence(j);
}

void PhysicsWorld::removeFromSpace(PhysicsBody* body) {
  if (_nodesBehind && body->_dynamic) {
    // Its node leaves where the body last was, as if it had followed every step.
    PhysicsBody::ParentCache cache;
    cpVect p = cpBodyGetPosition(body->_cpBody);
    body->syncToNodeSlow(p.x, p.y, cpBodyGetAngle(body->_cpBody), cache);
  }
  body->_inSpace = false;
  _movingStale = true;
  if (body->_world) body->_world->_movingStale = true;
  for (PhysicsJoint* j : body->_joints) {
    if (j->_inSpace) {
      cpSpaceRemoveConstraint(_space, j->_constraint);
      j->_inSpace = false;
    }
  }
  // Removing a shape ends its contacts: their separate callbacks run from here.
  for (auto& s : body->_shapes) {
    for (cpShape* cs : s->getCpShapes()) {
      if (cpShapeGetSpace(cs) == _space) cpSpaceRemoveShape(_space, cs);
    }
  }
  cpSpaceRemoveBody(_space, body->_cpBody);
}

PhysicsBody* PhysicsWorld::getBody(int tag) const {
  for (PhysicsBody* b : _bodies) {
    if (b->getTag() == tag) return b;
  }
  return nullptr;
}

// --- joints ---------------------------------------------------------------------------------

void PhysicsWorld::addJoint(PhysicsJoint* joint) {
  if (!joint || joint->_world == this) return;
  if (joint->_world || joint->_bodyA->_world != this || joint->_bodyB->_world != this) {
    log("physics: joint refused: both bodies must be in this world");
    return;
  }
  _joints.emplace_back(joint);
  joint->_world = this;
  joint->_bodyA->_joints.push_back(joint);
  joint->_bodyB->_joints.push_back(joint);
  updateJointPresence(joint);
}

void PhysicsWorld::removeJoint(PhysicsJoint* joint) {
  if (!joint || joint->_world != this) return;
  RefPtr<PhysicsJoint> keep(joint);
  for (PhysicsBody* b : {joint->_bodyA, joint->_bodyB}) {
    auto& v = b->_joints;
    v.erase(std::remove(v.begin(), v.end(), joint), v.end());
  }
  joint->_world = nullptr;
  _joints.erase(std::find(_joints.begin(), _joints.end(), keep));
  updateJointPresence(joint);
}

void PhysicsWorld::removeAllJoints() {
  while (!_joints.empty()) removeJoint(_joints.back().get());
}

void PhysicsWorld::updateJointPresence(PhysicsJoint* joint) {
  bool desired = joint->_world == this && joint->_bodyA->_inSpace && joint->_bodyB->_inSpace &&
                 cpBodyGetSpace(joint->_bodyA->_cpBody) == _space &&
                 cpBodyGetSpace(joint->_bodyB->_cpBody) == _space;
  if (desired == joint->_inSpace) return;
  RefPtr<PhysicsJoint> keep(joint);
  runWhenUnlocked([this, keep] {
    PhysicsJoint* j = keep.get();
    bool want = j->_world == this && j->_bodyA->_inSpace && j->_bodyB->_inSpace &&
                cpBodyGetSpace(j->_bodyA->_cpBody) == _space && cpBodyGetSpace(j->_bodyB->_cpBody) == _space;
    if (want && !j->_inSpace) {
      cpSpaceAddConstraint(_space, j->_constraint);
      j->_inSpace = true;
    } else if (!want && j->_inSpace) {
      cpSpaceRemoveConstraint(_space, j->_constraint);
      j->_inSpace = false;
    }
  });
}

// --- queries --------------------------------------------------------------------------------

void PhysicsWorld::rayCast(const PhysicsRayCastCallback& callback, const Vec2& start, const Vec2& end,
                           void* data) {
  if (!callback || !finite(start) || !finite(end) || start == end) return;
  struct Hit {
    PhysicsShape* shape;
    cpVect point, normal;
    cpFloat alpha;
  };
  struct Collect {
    const PhysicsWorld* world;
    std::vector<Hit> hits;
  } collect{this, {}};
  cpSpaceSegmentQuery(
      _space, cpv(start.x, start.y), cpv(end.x, end.y), 0, CP_SHAPE_FILTER_ALL,
      [](cpShape* shape, cpVect point, cpVect normal, cpFloat alpha, void* d) {
        auto* c = static_cast<Collect*>(d);
        auto* s = static_cast<PhysicsShape*>(cpShapeGetUserData(shape));
        if (c->world->isLive(s)) c->hits.push_back({s, point, normal, alpha});
      },
      &collect);
  std::stable_sort(collect.hits.begin(), collect.hits.end(),
                   [](const Hit& a, const Hit& b) { return a.alpha < b.alpha; });
  std::vector<RefPtr<PhysicsShape>> keep(collect.hits.size());
  for (size_t i = 0; i < collect.hits.size(); ++i) keep[i] = collect.hits[i].shape;
  for (const Hit& h : collect.hits) {
    PhysicsRayCastInfo info;
    info.shape = h.shape;
    info.start = start;
    info.end = end;
    info.contact = Vec2(static_cast<float>(h.point.x), static_cast<float>(h.point.y));
    info.normal = Vec2(static_cast<float>(h.normal.x), static_cast<float>(h.normal.y));
    info.fraction = static_cast<float>(h.alpha);
    if (!callback(*this, info, data)) break;
  }
}

std::vector<PhysicsShape*> PhysicsWorld::getShapes(const Vec2& point) const {
  std::vector<PhysicsShape*> out;
  if (!finite(point)) return out;
  for (PhysicsBody* b : _bodies) {
    if (!b->_inSpace) continue;
    for (const auto& s : b->_shapes) {
      for (cpShape* cs : s->getCpShapes()) {
        cpPointQueryInfo info;
        if (cpShapePointQuery(cs, cpv(point.x, point.y), &info) <= 0) {
          out.push_back(s.get());
          break;
        }
      }
    }
  }
  return out;
}

// --- contacts -------------------------------------------------------------------------------

bool PhysicsWorld::isLive(const PhysicsShape* shape) const {
  if (!shape || _tearingDown) return false;
  const PhysicsBody* body = shape->getBody();
  return body && body->_world == this && body->_inSpace && body->_enabled;
}

bool PhysicsWorld::dispatchBegin(cpArbiter* arb, PhysicsShape* a, PhysicsShape* b) {
  bool accept = true;
  forEachListener(this, [](const PhysicsContactListener& l) { return bool(l.onContactBegin); },
                  [&](PhysicsContactListener& l) {
    if (!l.onContactBegin || !isLive(a) || !isLive(b)) return;
    PhysicsContact contact(this, arb, a, b, PhysicsContact::EventCode::BEGIN);
    if (!l.onContactBegin(contact)) accept = false;
  });
  return accept;
}

unsigned char PhysicsWorld::beginCallback(cpArbiter* arb, cpSpace* space, void* data) {
  auto* world = static_cast<PhysicsWorld*>(data);
  const ShapePair shapes = shapesOf(arb);
  PhysicsShape* const a = shapes.a;
  PhysicsShape* const b = shapes.b;
  setFlags(arb, 0);
  if (!world->isLive(a) || !world->isLive(b)) return cpFalse;
  uintptr_t flags = 0;
  if (PhysicsShape::collisionPasses(*a, *b)) flags |= kCollides;
  if (PhysicsShape::contactTestPasses(*a, *b)) flags |= kNotified;
  setFlags(arb, flags);
  if ((flags & kNotified) && !world->dispatchBegin(arb, a, b)) return cpFalse;
  // Pairs that only report contacts are ignored by the solver until they separate.
  return (flags & kCollides) ? cpTrue : cpFalse;
}

unsigned char PhysicsWorld::preSolveCallback(cpArbiter* arb, cpSpace* space, void* data) {
  auto* world = static_cast<PhysicsWorld*>(data);
  if (!(flagsOf(arb) & kNotified)) return cpTrue;
  const ShapePair shapes = shapesOf(arb);
  PhysicsShape* const a = shapes.a;
  PhysicsShape* const b = shapes.b;
  bool keep = true;
  forEachListener(world, [](const PhysicsContactListener& l) { return bool(l.onContactPreSolve); },
                  [&](PhysicsContactListener& l) {
    if (!l.onContactPreSolve || !world->isLive(a) || !world->isLive(b)) return;
    PhysicsContact contact(world, arb, a, b, PhysicsContact::EventCode::PRESOLVE);
    PhysicsContactPreSolve solve(arb);
    if (!l.onContactPreSolve(contact, solve)) keep = false;
  });
  return keep ? cpTrue : cpFalse;
}

void PhysicsWorld::postSolveCallback(cpArbiter* arb, cpSpace* space, void* data) {
  auto* world = static_cast<PhysicsWorld*>(data);
  if (!(flagsOf(arb) & kNotified)) return;
  const ShapePair shapes = shapesOf(arb);
  PhysicsShape* const a = shapes.a;
  PhysicsShape* const b = shapes.b;
  forEachListener(world, [](const PhysicsContactListener& l) { return bool(l.onContactPostSolve); },
                  [&](PhysicsContactListener& l) {
    if (!l.onContactPostSolve || !world->isLive(a) || !world->isLive(b)) return;
    PhysicsContact contact(world, arb, a, b, PhysicsContact::EventCode::POSTSOLVE);
    const PhysicsContactPostSolve solve(arb);
    l.onContactPostSolve(contact, solve);
  });
}

void PhysicsWorld::separateCallback(cpArbiter* arb, cpSpace* space, void* data) {
  auto* world = static_cast<PhysicsWorld*>(data);
  if (!(flagsOf(arb) & kNotified)) return;
  setFlags(arb, 0);  // once per contact
  const ShapePair shapes = shapesOf(arb);
  PhysicsShape* const a = shapes.a;
  PhysicsShape* const b = shapes.b;
  // A shape being removed still counts here, as long as its body is attached: a body that is
  // disabled reports the end of its contacts.
  auto attached = [world](const PhysicsShape* s) {
    return s && !world->_tearingDown && s->getBody() && s->getBody()->_world == world;
  };
  if (!attached(a) || !attached(b)) return;
  forEachListener(world, [](const PhysicsContactListener& l) { return bool(l.onContactSeparate); },
                  [&](PhysicsContactListener& l) {
    if (!l.onContactSeparate) return;
    PhysicsContact contact(world, arb, a, b, PhysicsContact::EventCode::SEPARATE);
    l.onContactSeparate(contact);
  });
}

}  // namespace eng
