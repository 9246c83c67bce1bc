#pragma once
#include "engine/base/Ref.h"

namespace eng {

class Node;

// A change applied to a node over time. The action manager calls step(dt) every frame until
// isDone(); step maps elapsed time to update(t) with t in [0, 1].
class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  virtual Action* clone() const = 0;
  // A new action that undoes this one, or null where that makes no sense.
  virtual Action* reverse() const { return nullptr; }

  virtual void startWithTarget(Node* target);
  virtual void stop();
  virtual void step(float dt) {}
  virtual void update(float t) {}
  virtual bool isDone() const { return true; }

  Node* getTarget() const { return _target; }
  void setTarget(Node* target) { _target = target; }
  Node* getOriginalTarget() const { return _originalTarget; }
  int getTag() const { return _tag; }
  void setTag(int tag) { _tag = tag; }

 protected:
  Action() = default;
  Node* _target = nullptr;
  Node* _originalTarget = nullptr;
  int _tag = INVALID_TAG;
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return _duration; }
  void setDuration(float duration) { _duration = duration; }
  // True for an action that never ends (RepeatForever and what derives from it): sequences,
  // spawns and eases refuse those. A virtual call instead of a dynamic_cast for every action.
  virtual bool repeatsForever() const { return false; }

 protected:
  float _duration = 0;
};

// An action that takes a duration. The first step after starting already counts its time, so
// an action of 1 s started before a frame finishes after 60 frames of 1/60 s.
class ActionInterval : public FiniteTimeAction {
 public:
  bool initWithDuration(float duration);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override;
  float getElapsed() const { return static_cast<float>(_elapsed); }

 protected:
  // Double: a long action summed from float frame times would drift by more than the
  // completion slack (120 frames of 1/60 s add up to 1.9999988 in float).
  double _elapsed = 0;
  bool _done = false;
};

// An action that happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return _done; }

 protected:
  bool _done = false;
};

}  // namespace eng
