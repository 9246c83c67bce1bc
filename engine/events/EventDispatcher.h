#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/events/Event.h"
#include "engine/events/EventListener.h"

namespace eng {

class Node;
class Touch;

// Delivers events to listeners in this order: fixed priorities below 0 (lowest first), then
// scene-graph listeners (front-most node first), then fixed priorities above 0. A scene-graph
// listener is skipped while its node is paused or not running, and goes away with its node.
// Listeners may be added or removed from inside a callback.
class EventDispatcher : public Ref {
 public:
  static EventDispatcher* create();
  ~EventDispatcher() override;

  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  // priority must not be 0.
  void addEventListenerWithFixedPriority(EventListener* listener, int priority);
  EventListenerCustom* addCustomEventListener(const std::string& name, std::function<void(EventCustom*)> callback);
  void removeEventListener(EventListener* listener);
  void removeEventListenersForTarget(Node* node, bool recursive = false);
  void removeCustomEventListeners(const std::string& name);
  void removeAllEventListeners();
  void pauseEventListenersForTarget(Node* node, bool recursive = false);
  void resumeEventListenersForTarget(Node* node, bool recursive = false);
  void setEnabled(bool enabled) { _enabled = enabled; }
  bool isEnabled() const { return _enabled; }

  void dispatchEvent(Event* event);
  void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

  // The front end's single touch: location in design units.
  void dispatchTouch(EventTouch::EventCode code, const Vec2& location);
  void dispatchKey(KeyCode code, bool pressed);

  // Sees every custom event before its listeners (the headless runner records them).
  using CustomObserver = std::function<void(const EventCustom&)>;
  void setCustomEventObserver(CustomObserver observer) { _observer = std::move(observer); }

  size_t getListenerCount() const;
  // Drops the listeners removed since the last sweep (the director calls this once a frame).
  void purgeRemovedListeners();

 private:
  EventDispatcher() = default;
  void addListener(EventListener* listener);
  std::vector<EventListener*> orderedListeners(const std::string& id);
  void refreshSceneGraphOrder();
  void rankListenerNodes(Node* node, uint64_t& visit);
  bool isDeliverable(const EventListener* l) const;
  void cleanRemoved();

  struct ListenerList {
    std::vector<EventListener*> listeners;  // retained
    uint64_t sortedForVersion = UINT64_MAX;
  };
  std::unordered_map<std::string, ListenerList> _lists;
  std::unordered_map<const Node*, std::vector<EventListener*>> _nodeListeners;
  std::unordered_map<const Node*, uint64_t> _nodeOrder;  // higher = drawn later (in front)
  uint64_t _nodeOrderVersion = UINT64_MAX;  // the graph version last looked at
  // What the ranking in _nodeOrder was made from, and a count of rankings made (lists are
  // sorted for one of them).
  const Node* _rankedScene = nullptr;
  uint64_t _rankedListenerVersion = UINT64_MAX;
  uint64_t _rankVersion = 1;
  bool _listenerNodesChanged = false;  // a node got its first listener since the last ranking
  struct RankedNode {
    const Node* node;
    float globalZ;
    uint64_t visit;
  };
  std::vector<RankedNode> _ranked;  // kept for its memory
  std::vector<EventListener*> _toAdd;
  uint64_t _orderCounter = 0;
  int _dispatching = 0;
  bool _enabled = true;
  std::vector<std::string> _dirtyIds;  // lists holding removed listeners
  RefPtr<Touch> _touch;
  CustomObserver _observer;
};

}  // namespace eng
