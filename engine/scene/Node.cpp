/*
 * Implements the base of the scene tree: child ownership and order, local and world transforms,
 * cascaded colour and opacity, enter and exit, and calls into the scheduler, action manager and
 * event dispatcher. A parent retains its children, while a child points back without retaining.
 * Tree and geometry changes mark sorting and the local matrix as stale, and that work is done when
 * a visit or a query needs it; colour and opacity are pushed down the tree at once. The counters
 * and the list of unsorted nodes are plain globals shared by all nodes, so nodes have to be used
 * from one thread.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "engine/actions/ActionManager.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/platform/Director.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Scheduler.h"

namespace eng {
namespace {
// Gives each inserted or reordered child a new number, which settles the order of siblings with
// equal local z.
uint32_t g_orderOfArrival = 0;
// Raised by child insertion, removal and reordering, by a new global z, and on enter, exit and
// destruction. The transform setters leave it alone, so an unchanged value says nothing about
// positions.
uint64_t g_graphVersion = 0;
// Raised only where the listener counts are not zero, so moving subtrees without listeners does
// not disturb whoever compares this number.
uint64_t g_listenerOrderVersion = 0;
std::vector<Node*> g_unsorted;  // nodes whose children wait for a sort
}  // namespace

uint64_t Node::graphVersion() { return g_graphVersion; }
uint64_t Node::listenerOrderVersion() { return g_listenerOrderVersion; }

// Calling this again while the node is listed changes nothing. The slot kept in the node lets it
// leave the list without a search.
void Node::markChildrenUnsorted() {
  _reorderChildDirty = true;
  if (_unsortedSlot >= 0) return;
  _unsortedSlot = static_cast<int32_t>(g_unsorted.size());
  g_unsorted.push_back(this);
}

// Moves the last entry into the freed slot, so the list keeps no order. When this node is the last
// entry, the move writes its own slot back, which is why the slot is set to -1 only at the end.
void Node::leaveUnsortedList() {
  if (_unsortedSlot < 0) return;
  Node* last = g_unsorted.back();
  g_unsorted[static_cast<size_t>(_unsortedSlot)] = last;
  last->_unsortedSlot = _unsortedSlot;
  g_unsorted.pop_back();
  _unsortedSlot = -1;
}

// Sorts the waiting nodes of one tree without walking it. Nodes that a visit has already sorted
// are still listed and simply leave; nodes of other trees stay for a later call.
void Node::sortWaitingChildrenIn(const Node* root) {
  for (size_t i = 0; i < g_unsorted.size();) {
    Node* n = g_unsorted[i];
    if (n->_reorderChildDirty) {
      // Only nodes a walk from root reaches: every link up is in its parent's child list.
      const Node* at = n;
      while (at->_parent &&
             std::find(at->_parent->_children.begin(), at->_parent->_children.end(), at) != at->_parent->_children.end())
        at = at->_parent;
      // The climb goes on to the topmost node, so root has to be the top of its tree for its nodes
      // to match.
      if (at != root) {
        ++i;
        continue;
      }
      n->sortChildrenIfNeeded();
    }
    n->leaveUnsortedList();  // the last one takes slot i
  }
}

// Updates this node and each ancestor, so that a subtree can be tested for listeners by reading
// one number. Attaching a child whose count is 3 adds 3 along the whole chain, and detaching it
// adds -3.
void Node::addListenerNodesAbove(int32_t count) {
  for (Node* n = this; n; n = n->_parent) n->_listenerNodesBelow += count;
}

Node* Node::create() { return createAutoreleased<Node>(); }

// The destructor still calls all three services, so they have to remain usable until the node is
// gone.
Node::Node() {
  Director* director = Director::getInstance();
  _scheduler = director->getScheduler();
  _actionManager = director->getActionManager();
  _eventDispatcher = director->getEventDispatcher();
}

bool Node::init() { return true; }

// A child retained elsewhere outlives this node, so its back link is cleared before the release.
// The later steps remove what other systems hold under this pointer: listeners, actions, scheduled
// callbacks and the slot in the unsorted list. Any entry left behind would point at freed memory.
Node::~Node() {
  for (Node* child : _children) {
    child->_parent = nullptr;
    child->release();
  }
  _children.clear();
  for (Component* c : _components) {
    c->onRemove();
    c->_owner = nullptr;
    c->release();
  }
  _components.clear();
  _eventDispatcher->removeEventListenersForTarget(this);
  _actionManager->removeAllActionsFromTarget(this);
  _scheduler->unscheduleAllForTarget(this);
  leaveUnsortedList();
  ++g_graphVersion;
}

// --- tree ----------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->_localZOrder : 0); }

void Node::addChild(Node* child, int localZOrder) {
  // A child that already has a parent is ignored, not moved; it has to be removed from the old one
  // first.
  if (!child || child->_parent || child == this) return;
  insertChild(child, localZOrder);
  if (_running) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
  // The child's displayed values were worked out without this parent, so they are combined with
  // the parent's now.
  if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(_displayedOpacity);
  if (_cascadeColorEnabled) child->updateDisplayedColor(_displayedColor);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  if (!child) return;
  // Set before the child is added, because on a running parent the add calls onEnter, which can
  // then see the tag.
  child->setTag(tag);
  addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  if (!child) return;
  child->setName(name);
  addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
  // This reference belongs to the child list; detachChild or the destructor gives it back.
  child->retain();
  child->_parent = this;
  child->_localZOrder = z;
  child->_orderOfArrival = ++g_orderOfArrival;
  // Appended and only marked, so adding many children in a row costs one sort at the next visit.
  _children.push_back(child);
  markChildrenUnsorted();
  if (child->_listenerNodesBelow != 0) {
    addListenerNodesAbove(child->_listenerNodesBelow);
    ++g_listenerOrderVersion;
  }
  // The local values are the same, but the ancestors are new, so the child's components are told.
  child->transformChanged();
  ++g_graphVersion;
}

// Exit calls and cleanup run while the child is still linked, so they can reach the parent. The
// release comes last because it may destroy the child.
void Node::detachChild(Node* child, size_t index, bool doCleanup) {
  if (child->_running) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (doCleanup) child->cleanup();
  if (child->_listenerNodesBelow != 0) {
    addListenerNodesAbove(-child->_listenerNodesBelow);
    ++g_listenerOrderVersion;
  }
  child->_parent = nullptr;
  _children.erase(_children.begin() + static_cast<long>(index));
  ++g_graphVersion;
  child->release();
}

void Node::removeChild(Node* child, bool doCleanup) {
  auto it = std::find(_children.begin(), _children.end(), child);
  if (it == _children.end()) return;
  detachChild(child, static_cast<size_t>(it - _children.begin()), doCleanup);
}

void Node::removeChildByTag(int tag, bool doCleanup) {
  if (Node* child = getChildByTag(tag)) removeChild(child, doCleanup);
}

void Node::removeChildByName(const std::string& name, bool doCleanup) {
  if (Node* child = getChildByName(name)) removeChild(child, doCleanup);
}

void Node::removeFromParentAndCleanup(bool doCleanup) {
  if (_parent) _parent->removeChild(this, doCleanup);
}

// Taking from the back means no other child is shifted, and testing the list again each time also
// removes children that an exit call adds.
void Node::removeAllChildrenWithCleanup(bool doCleanup) {
  while (!_children.empty()) detachChild(_children.back(), _children.size() - 1, doCleanup);
}

// Looks at direct children only. When several share a tag, the first in the current list order
// wins, and a pending sort can change which one that is.
Node* Node::getChildByTag(int tag) const {
  for (Node* child : _children)
    if (child->_tag == tag) return child;
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* child : _children)
    if (child->_name == name) return child;
  return nullptr;
}

void Node::reorderChild(Node* child, int localZOrder) {
  if (!child || child->_parent != this) return;
  child->_localZOrder = localZOrder;
  // A new number is given even when z stays the same, which moves the child behind its equals in
  // the list. With A and B both at z 0 and numbered 1 and 2, reordering A gives it 3 and the order
  // becomes B, A.
  child->_orderOfArrival = ++g_orderOfArrival;
  markChildrenUnsorted();
  if (child->_listenerNodesBelow != 0) ++g_listenerOrderVersion;
  ++g_graphVersion;
}

void Node::setLocalZOrder(int z) {
  // With a parent, the change has to go through reorderChild so that the list is marked for
  // sorting. Without one the value is just kept, and addChild without a z uses it later.
  if (_parent) {
    _parent->reorderChild(this, z);
  } else {
    _localZOrder = z;
  }
}

void Node::setGlobalZOrder(float z) {
  if (_globalZOrder != z) {
    _globalZOrder = z;
    // Tests this node's own count, not the subtree's, because children do not take over the global
    // z.
    if (_eventListenerHolders != 0) ++g_listenerOrderVersion;
    ++g_graphVersion;
  }
}

// Callable from const methods because the order of the list is treated as a cache, hence the cast.
// The flag is cleared here, but the node stays in the unsorted list until sortWaitingChildrenIn or
// the destructor takes it out.
void Node::sortChildrenIfNeeded() const {
  if (!_reorderChildDirty) return;
  auto& children = const_cast<std::vector<Node*>&>(_children);
  std::stable_sort(children.begin(), children.end(), [](const Node* a, const Node* b) {
    if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
    return a->_orderOfArrival < b->_orderOfArrival;
  });
  _reorderChildDirty = false;
}

void Node::sortAllChildren() { sortChildrenIfNeeded(); }

// Gives null when the topmost ancestor is not a Scene, as in a subtree that is not attached yet.
Scene* Node::getScene() const {
  const Node* n = this;
  while (n->_parent) n = n->_parent;
  return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// --- geometry ------------------------------------------------------------------------------

void Node::transformChanged() {
  // Descendants need no mark: their matrices are relative to their parents, and world transforms
  // are multiplied together on each query.
  _transformDirty = true;
  for (Component* c : _components) c->onNodeTransformChanged();
}

void Node::setPosition(const Vec2& position) {
  if (_position == position) return;
  _position = position;
  transformChanged();
}

void Node::setAnchorPoint(const Vec2& anchor) {
  _anchorPoint = anchor;
  _transformDirty = true;
}

void Node::setContentSize(const Size& size) {
  _contentSize = size;
  _transformDirty = true;
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
  _scaleX = scaleX;
  _scaleY = scaleY;
  transformChanged();
}

void Node::setScaleX(float scaleX) { setScale(scaleX, _scaleY); }
void Node::setScaleY(float scaleY) { setScale(_scaleX, scaleY); }

void Node::setRotation(float degrees) {
  if (_rotation == degrees) return;
  _rotation = degrees;
  transformChanged();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  _ignoreAnchorPointForPosition = ignore;
  _transformDirty = true;
}

void Node::updateTransform() const {
  // parent <- translate(position) * rotate * scale * translate(-anchor)
  Vec2 anchor = getAnchorPointInPoints();
  float rad = -degToRad(_rotation);
  // Unrotated nodes (most of them) skip the trigonometry: cos(±0) is 1 and sin(±0) is ±0,
  // exactly what the library gives.
  float c = 1, s = rad;
  if (rad != 0) {
    c = std::cos(rad);
    s = std::sin(rad);
  }
  float a = c * _scaleX, b = s * _scaleX, cc = -s * _scaleY, d = c * _scaleY;
  Vec2 pos = _position;
  // At scale 1 without rotation this cancels the anchor shift below, so the position places the
  // content's origin. Scale and rotation still work around the anchor.
  if (_ignoreAnchorPointForPosition) pos += anchor;
  // Chosen so that the anchor lands on the position. Unrotated at scale 2, with anchor (10, 5) and
  // position (100, 50), the translation is 100 - 20 = 80 and 50 - 10 = 40.
  float tx = pos.x - (a * anchor.x + cc * anchor.y);
  float ty = pos.y - (b * anchor.x + d * anchor.y);
  _transform = {a, b, cc, d, tx, ty};
  _transformDirty = false;
}

// Climbs from the node to the root, putting each ancestor's matrix on the left of the product. The
// product itself is not stored, so each call costs time in proportion to the depth.
AffineTransform Node::getNodeToWorldTransform() const {
  const AffineTransform& own = getNodeToParentTransform();
  if (!_parent) return own;
#if defined(__SSE2__)
  // Each step is m.concat(t) for the next ancestor m, with t's linear part in one register as
  // [a b c d] and its translation as [tx ty]: lane by lane the same products and sums in the
  // same order (a' = m.a*t.a + m.c*t.b, ..., tx' = (m.a*t.tx + m.c*t.ty) + m.tx), so the same
  // numbers to the bit, zero signs and NaNs included.
  __m128 lin = _mm_setr_ps(own.a, own.b, own.c, own.d);
  __m128 move = _mm_setr_ps(own.tx, own.ty, 0, 0);
  for (const Node* p = _parent; p; p = p->_parent) {
    const AffineTransform& m = p->getNodeToParentTransform();
    const __m128 left = _mm_setr_ps(m.a, m.b, m.a, m.b);
    const __m128 right = _mm_setr_ps(m.c, m.d, m.c, m.d);
    const __m128 xs = _mm_shuffle_ps(lin, lin, _MM_SHUFFLE(2, 2, 0, 0));  // t.a t.a t.c t.c
    const __m128 ys = _mm_shuffle_ps(lin, lin, _MM_SHUFFLE(3, 3, 1, 1));  // t.b t.b t.d t.d
    const __m128 txs = _mm_shuffle_ps(move, move, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 tys = _mm_shuffle_ps(move, move, _MM_SHUFFLE(1, 1, 1, 1));
    lin = _mm_add_ps(_mm_mul_ps(left, xs), _mm_mul_ps(right, ys));
    move = _mm_add_ps(_mm_add_ps(_mm_mul_ps(left, txs), _mm_mul_ps(right, tys)), _mm_setr_ps(m.tx, m.ty, 0, 0));
  }
  // The aligned store needs 16 byte addresses.
  alignas(16) float l[4], t[4];
  _mm_store_ps(l, lin);
  _mm_store_ps(t, move);
  return {l[0], l[1], l[2], l[3], t[0], t[1]};
#else
  // The same product for builds without SSE2. Both branches have to change together, or results
  // will differ between platforms.
  AffineTransform t = own;
  for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform().concat(t);
  return t;
#endif
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
  return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
  return getNodeToWorldTransform().apply(nodePoint);
}

// Measures from the anchor instead of the content's origin: in a 100 x 40 node anchored in its
// middle, the centre is (0, 0) here and (50, 20) in convertToNodeSpace.
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
  return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
  return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
  return convertToNodeSpace(touch->getLocation());
}

// Given in the parent's space and taken from this node's content size alone; children that stick
// out are not included.
Rect Node::getBoundingBox() const {
  return getNodeToParentTransform().applyToRect(Rect(Vec2::ZERO, getContentSize()));
}

// --- appearance ----------------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
  // The node's own opacity is kept apart from the displayed one, so it is not lost when the
  // parent's changes. A parent that does not cascade counts as 255.
  _realOpacity = opacity;
  uint8_t parentOpacity = 255;
  if (_parent && _parent->_cascadeOpacityEnabled) parentOpacity = _parent->_displayedOpacity;
  updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
  // The product is computed as int, so it does not overflow a byte: 128 under a parent at 128
  // gives 16384 / 255 = 64, rounded down.
  _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
  if (_cascadeOpacityEnabled)
    for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
  _cascadeOpacityEnabled = enabled;
  // Passing 255 when cascading is turned off gives the children their own opacity back.
  for (Node* child : _children) child->updateDisplayedOpacity(enabled ? _displayedOpacity : 255);
}

void Node::setColor(const Color3B& color) {
  _realColor = color;
  Color3B parentColor = Color3B::WHITE;
  if (_parent && _parent->_cascadeColorEnabled) parentColor = _parent->_displayedColor;
  updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
  // Each channel scales like opacity, so a white parent leaves the colour as it is.
  _displayedColor = {static_cast<uint8_t>(_realColor.r * parentColor.r / 255),
                     static_cast<uint8_t>(_realColor.g * parentColor.g / 255),
                     static_cast<uint8_t>(_realColor.b * parentColor.b / 255)};
  if (_cascadeColorEnabled)
    for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeColorEnabled(bool enabled) {
  _cascadeColorEnabled = enabled;
  for (Node* child : _children) child->updateDisplayedColor(enabled ? _displayedColor : Color3B::WHITE);
}

// --- lifecycle -----------------------------------------------------------------------------

void Node::onEnter() {
  // Raised before the calls below, so that a child added to this node during them enters at once.
  // The resume then sets going what was registered while the node was stopped.
  _running = true;
  if (_listenerNodesBelow != 0) ++g_listenerOrderVersion;
  ++g_graphVersion;
  resume();
  // Children may be added or removed by a child's onEnter: iterate over a snapshot.
  std::vector<RefPtr<Node>> children(_children.begin(), _children.end());
  // The parent test skips children removed by an earlier sibling, and the running test skips those
  // that have entered already. The snapshot's references keep removed ones alive during the loop.
  for (auto& child : children)
    if (child->_parent == this && !child->_running) child->onEnter();
  std::vector<RefPtr<Component>> comps(_components.begin(), _components.end());
  for (auto& c : comps) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
  std::vector<RefPtr<Node>> children(_children.begin(), _children.end());
  for (auto& child : children)
    if (child->_parent == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  std::vector<RefPtr<Node>> children(_children.begin(), _children.end());
  for (auto& child : children)
    if (child->_parent == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
  // The reverse of onEnter: components leave first, while the node is still marked as running, and
  // children last.
  std::vector<RefPtr<Component>> comps(_components.begin(), _components.end());
  for (auto& c : comps) c->onExit();
  // Actions and callbacks are paused, not removed, so a node that is detached without cleanup
  // carries on when it enters again.
  pause();
  _running = false;
  if (_listenerNodesBelow != 0) ++g_listenerOrderVersion;
  ++g_graphVersion;
  std::vector<RefPtr<Node>> children(_children.begin(), _children.end());
  for (auto& child : children)
    if (child->_parent == this && child->_running) child->onExit();
}

// Covers the whole subtree, but leaves event listeners alone; those are removed in the destructor.
void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  for (Node* child : _children) child->cleanup();
}

// --- actions -------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  if (!action) return nullptr;
  // The last argument makes an action given to a stopped node wait for the resume in onEnter.
  _actionManager->addAction(action, this, !_running);
  return action;
}

void Node::stopAllActions() { _actionManager->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { _actionManager->removeAction(action); }
void Node::stopActionByTag(int tag) { _actionManager->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { _actionManager->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return _actionManager->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const {
  return _actionManager->getNumberOfRunningActionsInTarget(this);
}

// --- scheduling ----------------------------------------------------------------------------

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
  // The lambda holds a bare pointer to this node, so the destructor has to unschedule it. Calling
  // update through it reaches the override of a derived class.
  _scheduler->scheduleUpdate([this](float dt) { update(dt); }, this, priority, !_running);
}

void Node::unscheduleUpdate() { _scheduler->unscheduleUpdate(this); }

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
  schedule(callback, 0, Scheduler::REPEAT_FOREVER, 0, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
  schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
  _scheduler->schedule(callback, this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
  _scheduler->schedule(callback, this, 0, 0, delay, !_running, key);
}

void Node::unschedule(const std::string& key) { _scheduler->unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return _scheduler->isScheduled(key, this); }
void Node::unscheduleAllCallbacks() { _scheduler->unscheduleAllForTarget(this); }

// Acts on this node alone; on exit, each running child pauses itself in its own onExit.
void Node::pause() {
  _scheduler->pauseTarget(this);
  _actionManager->pauseTarget(this);
  _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume() {
  _scheduler->resumeTarget(this);
  _actionManager->resumeTarget(this);
  _eventDispatcher->resumeEventListenersForTarget(this);
}

// --- drawing -------------------------------------------------------------------------------

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
  // Returning here hides the children too, whatever their own visibility.
  if (!_visible) return;
  AffineTransform t = parentTransform.concat(getNodeToParentTransform());
  sortChildrenIfNeeded();
  size_t i = 0;
  // Sorting put negative z first, so this loop can stop at the first child that is not negative.
  // With children at -1, 0 and 2, the order drawn is -1, this node, 0, 2.
  for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i)
    _children[i]->visit(renderer, t, parentFlags);
  draw(renderer, t, parentFlags);
  for (; i < _children.size(); ++i) _children[i]->visit(renderer, t, parentFlags);
}

// --- components ----------------------------------------------------------------------------

bool Node::addComponent(Component* component) {
  if (!component || component->_owner) return false;
  // Names have to be unique within a node, except that any number of components may be unnamed.
  if (!component->getName().empty() && getComponent(component->getName())) return false;
  component->retain();
  // Owner and list entry are in place before onAdd, so the component can already reach its node
  // there.
  component->_owner = this;
  _components.push_back(component);
  component->onAdd();
  if (_running) component->onEnter();
  return true;
}

// Removes the first match only. The component still has its owner during onExit and onRemove, and
// is released last because that may destroy it.
bool Node::removeComponent(const std::string& name) {
  for (size_t i = 0; i < _components.size(); ++i) {
    Component* c = _components[i];
    if (c->getName() != name) continue;
    if (_running) c->onExit();
    c->onRemove();
    c->_owner = nullptr;
    _components.erase(_components.begin() + static_cast<long>(i));
    c->release();
    return true;
  }
  return false;
}

Component* Node::getComponent(const std::string& name) const {
  for (Component* c : _components)
    if (c->getName() == name) return c;
  return nullptr;
}

}  // namespace eng
