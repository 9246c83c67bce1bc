/*
 * Holds the state of a listener and the callbacks of its three kinds. Each kind's private
 * constructor fixes its type and, except for custom events, its id, so objects come from create().
 * EventDispatcher, a friend, fills in the registration fields, picks listeners by id and casts
 * them to their kind to reach the callbacks.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/events/Event.h"

namespace eng {

class Node;
class Touch;

class EventListener : public Ref {
 public:
  enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD, CUSTOM };
  Type getType() const { return _type; }
  // Listeners of one id receive the same events ("touch", "keyboard" or the custom name).
  const std::string& getListenerID() const { return _listenerID; }
  void setEnabled(bool enabled) { _enabled = enabled; }
  bool isEnabled() const { return _enabled; }
  bool isPaused() const { return _paused; }
  bool isRegistered() const { return _registered; }
  Node* getSceneGraphNode() const { return _node; }
  int getFixedPriority() const { return _fixedPriority; }

 protected:
  EventListener(Type type, std::string id) : _type(type), _listenerID(std::move(id)) {}

 private:
  friend class EventDispatcher;
  Type _type;
  std::string _listenerID;
  bool _enabled = true;
  // Kept apart from _enabled, so resuming a node does not switch on a listener that was disabled
  // by hand. Delivery needs both to allow it.
  bool _paused = false;
  // True from adding until removal, also while the listener waits for a dispatch to end; a
  // registered listener cannot be added again.
  bool _registered = false;
  // Not retained; null for fixed priorities and again after removal.
  Node* _node = nullptr;
  int _fixedPriority = 0;
  // Number given at registration; it breaks ties between listeners of equal rank or priority.
  uint64_t _order = 0;
};

// Single-touch listener: onTouchBegan claims the touch by returning true; the claiming listener
// then gets moved/ended/cancelled. A swallowing claim stops later listeners from seeing it.
class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();
  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;
  void setSwallowTouches(bool swallow) { _swallow = swallow; }
  bool isSwallowTouches() const { return _swallow; }

 private:
  friend class EventDispatcher;
  EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE, "touch") {}
  bool _swallow = false;
  // Touches this listener accepted at their start and that have not ended, compared by pointer and
  // not retained.
  std::vector<Touch*> _claimed;
};

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();
  // Either callback may be left empty; the dispatcher then skips it.
  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;

 private:
  EventListenerKeyboard() : EventListener(Type::KEYBOARD, "keyboard") {}
};

class EventListenerCustom : public EventListener {
 public:
  static EventListenerCustom* create(const std::string& eventName, std::function<void(EventCustom*)> callback);
  const std::function<void(EventCustom*)>& getCallback() const { return _callback; }

 private:
  EventListenerCustom(const std::string& name, std::function<void(EventCustom*)> cb)
      : EventListener(Type::CUSTOM, name), _callback(std::move(cb)) {}
  std::function<void(EventCustom*)> _callback;
};

}  // namespace eng
