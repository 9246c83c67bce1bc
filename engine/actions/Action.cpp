#include "engine/actions/Action.h"

#include <algorithm>

namespace eng {
namespace {
constexpr float kTimeEpsilon = 1e-6f;
}

void Action::startWithTarget(Node* target) {
  _originalTarget = target;
  _target = target;
}

void Action::stop() { _target = nullptr; }

bool ActionInterval::initWithDuration(float duration) {
  _duration = std::max(0.0f, duration);
  _elapsed = 0;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  _elapsed = 0;
  _done = false;
}

void ActionInterval::step(float dt) {
  _elapsed += dt;
  float t = 1.0f;
  if (_duration > kTimeEpsilon && _elapsed + kTimeEpsilon < _duration)
    t = std::max(0.0f, static_cast<float>(_elapsed / _duration));
  // Marked before the update: the update may restart this action (a callback re-running it),
  // and the restart must not come out already done.
  if (t >= 1.0f) _done = true;
  update(t);
}

bool ActionInterval::isDone() const { return _done; }

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  _done = false;
}

void ActionInstant::step(float dt) {
  _done = true;
  update(1);
}

}  // namespace eng
