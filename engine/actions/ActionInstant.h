#pragma once
#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Math.h"

namespace eng {

// Actions that take effect at once, on their first step (or when a sequence reaches them).
// Same creation pattern as the timed actions: create(...) returns an autoreleased action.

class Show : public ActionInstant {
 public:
  static Show* create();
  Show* clone() const override;
  ActionInstant* reverse() const override;
  void update(float t) override;

 protected:
  Show() = default;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  Hide* clone() const override;
  ActionInstant* reverse() const override;
  void update(float t) override;

 protected:
  Hide() = default;
};

class ToggleVisibility : public ActionInstant {
 public:
  static ToggleVisibility* create();
  ToggleVisibility* clone() const override;
  ToggleVisibility* reverse() const override;
  void update(float t) override;

 protected:
  ToggleVisibility() = default;
};

// Puts the node at a position.
class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& position);
  Place* clone() const override;
  void update(float t) override;

 protected:
  Place() = default;
  Vec2 _position;
};

// Takes the node out of its parent (with cleanup by default, which stops its actions and
// timers). Safe inside a sequence: the node lives on until the end of the frame and the
// sequence goes no further.
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create(bool cleanup = true);
  RemoveSelf* clone() const override;
  RemoveSelf* reverse() const override;
  void update(float t) override;

 protected:
  RemoveSelf() = default;
  bool _cleanup = true;
};

// Calls a function. The function may stop, remove or restart anything, this action's node
// and its actions included.
class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> function);
  CallFunc* clone() const override;
  // The same call: a reversed sequence still makes it.
  CallFunc* reverse() const override;
  void update(float t) override;

 protected:
  CallFunc() = default;
  std::function<void()> _function;
};

// Calls a function with the action's node.
class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(std::function<void(Node*)> function);
  CallFuncN* clone() const override;
  CallFuncN* reverse() const override;
  void update(float t) override;

 protected:
  CallFuncN() = default;
  std::function<void(Node*)> _function;
};

}  // namespace eng
