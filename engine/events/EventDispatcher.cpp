/*
 * Delivers touch, keyboard and custom events to registered listeners and decides the order in
 * which they are called. Listeners sit in one list per id; a dispatch sorts that list if it is
 * stale, copies it and walks the copy. Scene-graph listeners take their place from a ranking of
 * the nodes they hang on, remade only when something that affects it has changed. Callbacks may
 * add or remove listeners: additions wait in _toAdd, a listed one that is removed is only marked,
 * and both are settled once no dispatch is running.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>

#include "engine/events/Touch.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace eng {

// --- touch and listeners -------------------------------------------------------------------

Touch* Touch::create(int id) {
  auto* t = new Touch();
  t->_id = id;
  t->autorelease();
  return t;
}

// A start sets all three points alike, so the delta is zero. After a start at (10, 10), a move to
// (14, 10) leaves the previous point at (10, 10) and gives a delta of (4, 0), while the start
// point stays.
void Touch::setTouchInfo(const Vec2& point, bool start) {
  if (start) {
    _startPoint = point;
    _prevPoint = point;
  } else {
    _prevPoint = _point;
  }
  _point = point;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  auto* l = new EventListenerTouchOneByOne();
  l->autorelease();
  return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
  auto* l = new EventListenerKeyboard();
  l->autorelease();
  return l;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
  auto* l = new EventListenerCustom(eventName, std::move(callback));
  l->autorelease();
  return l;
}

// --- dispatcher ----------------------------------------------------------------------------

EventDispatcher* EventDispatcher::create() {
  auto* d = new EventDispatcher();
  d->autorelease();
  return d;
}

EventDispatcher::~EventDispatcher() {
  removeAllEventListeners();
  // Removing only marks the listed listeners, and cleanRemoved returns early while the counter is
  // above zero, so the counter is cleared to let the sweep release them.
  _dispatching = 0;
  cleanRemoved();
}

void EventDispatcher::addListener(EventListener* listener) {
  // This reference belongs to the list or to _toAdd. It is given back in cleanRemoved, or in
  // removeEventListener if the listener is still waiting.
  listener->retain();
  listener->_registered = true;
  listener->_order = ++_orderCounter;
  if (_dispatching > 0) {
    _toAdd.push_back(listener);
    return;
  }
  auto& list = _lists[listener->getListenerID()];
  list.listeners.push_back(listener);
  // No ranking has this version, so the next dispatch for the id sorts the list again.
  list.sortedForVersion = UINT64_MAX;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  if (!listener || !node || listener->_registered) return;
  listener->_node = node;
  listener->_fixedPriority = 0;
  // On a node that is not running the listener starts paused and stays so until
  // resumeEventListenersForTarget clears it.
  listener->_paused = !node->isRunning();
  auto& onNode = _nodeListeners[node];
  if (onNode.empty()) {
    _listenerNodesChanged = true;  // a node the last ranking left out
    // The holder count rises with the node's first listener here and falls with its last, so three
    // listeners on one node count once. Each +1 passed up must be matched by the -1 in
    // removeEventListener.
    if (node->_eventListenerHolders++ == 0) node->addListenerNodesAbove(1);
  }
  onNode.push_back(listener);
  addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
  // Priority 0 is refused because that value marks scene-graph listeners.
  if (!listener || listener->_registered || priority == 0) return;
  listener->_node = nullptr;
  listener->_fixedPriority = priority;
  listener->_paused = false;
  addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> callback) {
  auto* l = EventListenerCustom::create(name, std::move(callback));
  // Priority 1 places these after the negative priorities and the scene-graph listeners.
  addEventListenerWithFixedPriority(l, 1);
  return l;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  if (!listener || !listener->_registered) return;
  // Cleared first, because the entry may stay in its list until the sweep and isDeliverable must
  // reject it from now on, even in a pass already under way.
  listener->_registered = false;
  if (Node* node = listener->_node) {
    auto it = _nodeListeners.find(node);
    if (it != _nodeListeners.end()) {
      auto& v = it->second;
      v.erase(std::remove(v.begin(), v.end(), listener), v.end());
      if (v.empty()) {
        _nodeListeners.erase(it);
        if (--node->_eventListenerHolders == 0) node->addListenerNodesAbove(-1);
      }
    }
    // The entry can outlive the node while it waits for the sweep; without the pointer, neither
    // sorting nor delivery follows it.
    listener->_node = nullptr;
  }
  // A waiting listener never reached a list, so no sweep would find it and its reference is
  // released here.
  auto pending = std::find(_toAdd.begin(), _toAdd.end(), listener);
  if (pending != _toAdd.end()) {
    _toAdd.erase(pending);
    listener->release();
    return;
  }
  if (std::find(_dirtyIds.begin(), _dirtyIds.end(), listener->getListenerID()) == _dirtyIds.end())
    _dirtyIds.push_back(listener->getListenerID());
  // Swept after the current dispatch or at the end of the frame, so that tearing down a tree
  // of many listeners costs one pass per list instead of one per listener.
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
  auto it = node->_eventListenerHolders ? _nodeListeners.find(node) : _nodeListeners.end();
  if (it != _nodeListeners.end()) {
    // A copy is needed because removeEventListener erases from this vector, and with the last
    // listener drops the map entry that holds it.
    std::vector<EventListener*> copy = it->second;
    for (EventListener* l : copy) removeEventListener(l);
  }
  if (recursive)
    for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
  auto it = _lists.find(name);
  if (it != _lists.end()) {
    std::vector<EventListener*> copy = it->second.listeners;
    for (EventListener* l : copy) removeEventListener(l);
  }
  // Listeners added during a dispatch are not in the lists yet, so they are looked for separately,
  // in a copy because each removal shrinks _toAdd.
  std::vector<EventListener*> pending = _toAdd;
  for (EventListener* l : pending)
    if (l->getListenerID() == name) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
  for (auto& [id, list] : _lists) {
    std::vector<EventListener*> copy = list.listeners;
    for (EventListener* l : copy) removeEventListener(l);
  }
  std::vector<EventListener*> pending = _toAdd;
  for (EventListener* l : pending) removeEventListener(l);
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
  auto it = node->_eventListenerHolders ? _nodeListeners.find(node) : _nodeListeners.end();
  if (it != _nodeListeners.end())
    for (EventListener* l : it->second) l->_paused = true;
  if (recursive)
    for (Node* child : node->getChildren()) pauseEventListenersForTarget(child, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
  auto it = node->_eventListenerHolders ? _nodeListeners.find(node) : _nodeListeners.end();
  if (it != _nodeListeners.end())
    for (EventListener* l : it->second) l->_paused = false;
  if (recursive)
    for (Node* child : node->getChildren()) resumeEventListenersForTarget(child, true);
}

void EventDispatcher::purgeRemovedListeners() { cleanRemoved(); }

void EventDispatcher::cleanRemoved() {
  if (_dispatching > 0 || _dirtyIds.empty()) return;
  std::vector<std::string> ids;
  // Taken out before anything is released: destroying a listener destroys what its callbacks
  // captured, which may remove further listeners. Their ids then go into the fresh _dirtyIds for a
  // later sweep.
  ids.swap(_dirtyIds);
  for (const std::string& id : ids) {
    auto found = _lists.find(id);
    if (found == _lists.end()) continue;
    auto& v = found->second.listeners;
    // Being stable, the partition keeps the surviving listeners in order, so the list still counts
    // as sorted. The removed ones leave the vector before their release, which may call back into
    // the dispatcher.
    auto mid = std::stable_partition(v.begin(), v.end(), [](EventListener* l) { return l->_registered; });
    std::vector<EventListener*> gone(mid, v.end());
    v.erase(mid, v.end());
    for (EventListener* l : gone) l->release();
  }
}

size_t EventDispatcher::getListenerCount() const {
  size_t n = _toAdd.size();
  for (auto& [id, list] : _lists)
    for (EventListener* l : list.listeners)
      if (l->_registered) ++n;
  return n;
}

bool EventDispatcher::isDeliverable(const EventListener* l) const {
  if (!l->_registered || !l->_enabled || l->_paused) return false;
  return !l->_node || l->_node->isRunning();
}

void EventDispatcher::refreshSceneGraphOrder() {
  uint64_t version = Node::graphVersion();
  // The cheapest way out: the graph is unchanged and no node has gained its first listener.
  if (version == _nodeOrderVersion && !_listenerNodesChanged) return;
  _nodeOrderVersion = version;
  Scene* scene = Director::getInstance()->getRunningScene();
  const uint64_t listenerVersion = Node::listenerOrderVersion();
  if (!_listenerNodesChanged && scene == _rankedScene && listenerVersion == _rankedListenerVersion) {
    // Nothing that listeners hang on moved (after-images, particles and the like came and
    // went): the ranking stands. The children a full walk would have sorted are sorted.
    if (scene) Node::sortWaitingChildrenIn(scene);
    return;
  }
  _listenerNodesChanged = false;
  _rankedScene = scene;
  _rankedListenerVersion = listenerVersion;
  // A new number makes each list sorted by an older ranking stale; it is sorted again when an
  // event for its id next arrives.
  ++_rankVersion;
  _nodeOrder.clear();
  if (!scene) return;
  // Only nodes that listeners hang on need a rank. Ranking them alone, in the same visit order
  // and by the same stable sort on global z, orders any two of them as ranking every node
  // would, without a record (and memory) for each of the scene's nodes whenever it changes.
  _ranked.clear();
  uint64_t visit = 0;
  rankListenerNodes(scene, visit);
  std::stable_sort(_ranked.begin(), _ranked.end(),
                   [](const RankedNode& a, const RankedNode& b) { return a.globalZ < b.globalZ; });
  // Ranks start at 1, leaving 0 for nodes outside the ranking. Nodes visited as A, B, C with
  // global z 0, 1, 0 sort to A, C, B and get ranks 1, 3, 2, so B is asked first.
  for (size_t i = 0; i < _ranked.size(); ++i) _nodeOrder[_ranked[i].node] = i + 1;
}

void EventDispatcher::rankListenerNodes(Node* n, uint64_t& visit) {
  // Visit order: children with negative z, the node itself, then the other children.
  n->sortChildrenIfNeeded();
  const std::vector<Node*>& children = n->_children;
  const size_t count = children.size();
  size_t i = 0;
  for (; i < count && children[i]->_localZOrder < 0; ++i) rankListenerNodes(children[i], visit);
  ++visit;
  // The holder count is a quick test on the node itself; the lookup confirms that the listeners
  // belong to this dispatcher.
  if (n->_eventListenerHolders && _nodeListeners.count(n)) _ranked.push_back({n, n->_globalZOrder, visit});
  for (; i < count; ++i) rankListenerNodes(children[i], visit);
}

std::vector<EventListener*> EventDispatcher::orderedListeners(const std::string& id) {
  std::vector<EventListener*> out;
  auto it = _lists.find(id);
  if (it == _lists.end()) return out;
  auto& v = it->second.listeners;
  bool anySceneGraph = std::any_of(v.begin(), v.end(), [](EventListener* l) { return l->_node; });
  if (anySceneGraph) refreshSceneGraphOrder();
  // Lists of fixed priorities alone use version 0, which no ranking has, so changes in the scene
  // never make them sort again.
  uint64_t version = anySceneGraph ? _rankVersion : 0;
  if (it->second.sortedForVersion != version) {
    // Keys compare by group, then by value: fixed -10 gives {0, -10}, a node of rank 5 gives {1,
    // -5}, one of rank 2 gives {1, -2}, and fixed 3 gives {2, 3}, called in that order. Equal keys
    // fall back to the order of registration.
    auto key = [this](const EventListener* l) -> std::pair<int, int64_t> {
      // group: 0 negative fixed, 1 scene graph, 2 positive fixed
      if (l->_node) {
        auto found = _nodeOrder.find(l->_node);
        int64_t order = found == _nodeOrder.end() ? 0 : static_cast<int64_t>(found->second);
        return {1, -order};  // front-most first
      }
      return {l->_fixedPriority < 0 ? 0 : 2, l->_fixedPriority};
    };
    std::stable_sort(v.begin(), v.end(), [&](EventListener* a, EventListener* b) {
      auto ka = key(a), kb = key(b);
      if (ka != kb) return ka < kb;
      return a->_order < b->_order;
    });
    it->second.sortedForVersion = version;
  }
  out = v;
  return out;
}

void EventDispatcher::dispatchEvent(Event* event) {
  if (!_enabled || !event) return;
  // A callback may drop the last outside reference to the dispatcher, whose members are still used
  // after the loop.
  RefPtr<EventDispatcher> keepAlive(this);
  std::string id;
  switch (event->getType()) {
    case Event::Type::TOUCH: id = "touch"; break;
    case Event::Type::KEYBOARD: id = "keyboard"; break;
    case Event::Type::CUSTOM: {
      auto* custom = static_cast<EventCustom*>(event);
      id = custom->getEventName();
      // Runs before the listeners are looked up, so it sees events that nobody listens for. A
      // disabled dispatcher does not reach it.
      if (_observer) _observer(*custom);
      break;
    }
  }
  std::vector<EventListener*> listeners = orderedListeners(id);
  // The copy keeps this pass steady if a nested dispatch sorts the same list again, and the extra
  // references keep its listeners alive until the pass ends.
  for (EventListener* l : listeners) l->retain();
  ++_dispatching;

  if (event->getType() == Event::Type::TOUCH) {
    auto* te = static_cast<EventTouch*>(event);
    Touch* touch = te->getTouches().empty() ? nullptr : te->getTouches().front();
    for (EventListener* base : listeners) {
      if (!touch || event->isStopped()) break;
      auto* l = static_cast<EventListenerTouchOneByOne*>(base);
      // Tested just before each call, since an earlier callback may have removed, disabled or
      // paused this listener.
      if (!isDeliverable(l)) continue;
      event->setCurrentTarget(l->_node);
      if (te->getEventCode() == EventTouch::EventCode::BEGAN) {
        if (l->onTouchBegan && l->onTouchBegan(touch, event)) {
          // A listener that removed itself inside onTouchBegan gets no claim, though its
          // swallowing still ends the pass. Without swallowing, several listeners can claim the
          // same touch.
          if (l->_registered) l->_claimed.push_back(touch);
          if (l->_swallow) break;
        }
        continue;
      }
      auto claim = std::find(l->_claimed.begin(), l->_claimed.end(), touch);
      if (claim == l->_claimed.end()) continue;
      switch (te->getEventCode()) {
        case EventTouch::EventCode::MOVED:
          if (l->onTouchMoved) l->onTouchMoved(touch, event);
          break;
        case EventTouch::EventCode::ENDED:
          // The claim goes before the callback runs, so a nested dispatch of the same touch no
          // longer finds it.
          l->_claimed.erase(std::find(l->_claimed.begin(), l->_claimed.end(), touch));
          if (l->onTouchEnded) l->onTouchEnded(touch, event);
          break;
        case EventTouch::EventCode::CANCELLED:
          l->_claimed.erase(std::find(l->_claimed.begin(), l->_claimed.end(), touch));
          if (l->onTouchCancelled) l->onTouchCancelled(touch, event);
          break;
        default: break;
      }
      if (l->_swallow) break;
    }
  } else {
    for (EventListener* l : listeners) {
      if (event->isStopped()) break;
      if (!isDeliverable(l)) continue;
      event->setCurrentTarget(l->_node);
      if (l->getType() == EventListener::Type::CUSTOM) {
        auto* cl = static_cast<EventListenerCustom*>(l);
        if (cl->getCallback()) cl->getCallback()(static_cast<EventCustom*>(event));
      } else if (l->getType() == EventListener::Type::KEYBOARD) {
        auto* kl = static_cast<EventListenerKeyboard*>(l);
        auto* ke = static_cast<EventKeyboard*>(event);
        auto& cb = ke->isPressed() ? kl->onKeyPressed : kl->onKeyReleased;
        if (cb) cb(ke->getKeyCode(), event);
      }
    }
  }

  --_dispatching;
  for (EventListener* l : listeners) l->release();
  // Only the outermost dispatch merges the waiting listeners, so one added in a callback first
  // hears the next event after that. Its order number dates from when it was added.
  if (_dispatching == 0) {
    std::vector<EventListener*> added;
    added.swap(_toAdd);
    for (EventListener* l : added) {
      auto& list = _lists[l->getListenerID()];
      list.listeners.push_back(l);
      list.sortedForVersion = UINT64_MAX;
    }
    cleanRemoved();
  }
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
  // The event lives on the stack, so a listener must not keep the pointer it is given.
  EventCustom ev(name);
  ev.setUserData(userData);
  dispatchEvent(&ev);
}

void EventDispatcher::dispatchTouch(EventTouch::EventCode code, const Vec2& location) {
  // One Touch object serves every call, because claims are matched by pointer: a new object for
  // each move would match no claim made at the start.
  if (!_touch) _touch = Touch::create(0);
  _touch->setTouchInfo(location, code == EventTouch::EventCode::BEGAN);
  EventTouch ev;
  ev.setEventCode(code);
  ev.setTouches({_touch.get()});
  dispatchEvent(&ev);
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
  EventKeyboard ev(code, pressed);
  dispatchEvent(&ev);
}

}  // namespace eng
