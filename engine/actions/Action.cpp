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
  float t = _duration <= kTimeEpsilon ? 1.0f : std::min(1.0f, _elapsed / _duration);
  if (_elapsed + kTimeEpsilon >= _duration) t = 1.0f;
  update(std::max(0.0f, t));
  if (t >= 1.0f) _done = true;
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
