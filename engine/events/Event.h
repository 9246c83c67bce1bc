#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class Node;
class Touch;

class Event {
 public:
  enum class Type { TOUCH, KEYBOARD, CUSTOM };
  explicit Event(Type type) : _type(type) {}
  virtual ~Event() = default;
  Type getType() const { return _type; }
  void stopPropagation() { _stopped = true; }
  bool isStopped() const { return _stopped; }
  // The node of the scene-graph listener being called, or null.
  Node* getCurrentTarget() const { return _currentTarget; }
  void setCurrentTarget(Node* node) { _currentTarget = node; }

 private:
  Type _type;
  bool _stopped = false;
  Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
 public:
  enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
  EventTouch() : Event(Type::TOUCH) {}
  EventCode getEventCode() const { return _code; }
  void setEventCode(EventCode code) { _code = code; }
  const std::vector<Touch*>& getTouches() const { return _touches; }
  void setTouches(std::vector<Touch*> touches) { _touches = std::move(touches); }

 private:
  EventCode _code = EventCode::BEGAN;
  std::vector<Touch*> _touches;
};

// Key codes. Back (and escape) is 6, backspace 7, return 10.
enum class KeyCode : int {
  KEY_NONE = 0,
  KEY_PAUSE = 1,
  KEY_SCROLL_LOCK = 2,
  KEY_PRINT = 3,
  KEY_SYSREQ = 4,
  KEY_BREAK = 5,
  KEY_BACK = 6,
  KEY_ESCAPE = 6,
  KEY_BACKSPACE = 7,
  KEY_TAB = 8,
  KEY_BACK_TAB = 9,
  KEY_RETURN = 10,
  KEY_MENU = 15,
  KEY_SPACE = 59,
  KEY_LEFT_ARROW = 26,
  KEY_RIGHT_ARROW = 27,
  KEY_UP_ARROW = 28,
  KEY_DOWN_ARROW = 29,
};

class EventKeyboard : public Event {
 public:
  EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), _keyCode(code), _pressed(pressed) {}
  KeyCode getKeyCode() const { return _keyCode; }
  bool isPressed() const { return _pressed; }

 private:
  KeyCode _keyCode;
  bool _pressed;
};

// A named event with one pointer-sized payload. The payload kind says whether the pointer
// value carries a small integer or points at a live object (borrowed for the call).
class EventCustom : public Event {
 public:
  enum class PayloadKind { NONE, INTEGER, OBJECT };
  explicit EventCustom(std::string name) : Event(Type::CUSTOM), _name(std::move(name)) {}
  const std::string& getEventName() const { return _name; }
  void* getUserData() const { return _userData; }
  void setUserData(void* data) {
    _userData = data;
    _kind = data ? PayloadKind::OBJECT : PayloadKind::NONE;
    _isRef = false;
  }
  void setIntegerData(intptr_t value) {
    _userData = reinterpret_cast<void*>(value);
    _kind = PayloadKind::INTEGER;
    _isRef = false;
  }
  void setObjectData(Ref* object) {
    _userData = object;
    _kind = object ? PayloadKind::OBJECT : PayloadKind::NONE;
    _isRef = object != nullptr;
  }
  intptr_t getIntegerData() const { return reinterpret_cast<intptr_t>(_userData); }
  PayloadKind getPayloadKind() const { return _kind; }
  // Set only by setObjectData: the payload as a Ref, for observers that describe it.
  Ref* getObjectData() const { return _kind == PayloadKind::OBJECT && _isRef ? static_cast<Ref*>(_userData) : nullptr; }

 private:
  std::string _name;
  void* _userData = nullptr;
  PayloadKind _kind = PayloadKind::NONE;
  bool _isRef = false;
};

}  // namespace eng
