/*
 * Animates the percentage of a progress timer by linear interpolation between a start and an end
 * value. One action reads its start value from the timer each time it starts, the other is given
 * both ends. Both reject non-finite percentages at initialisation, and both look up the timer by a
 * cast at each update, so other nodes are left untouched.
 */
#include "engine/actions/ProgressActions.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/ProgressTimer.h"

namespace eng {
namespace {
// Takes over a freshly created action: a failed one is deleted and becomes null, a good one is
// handed to the autorelease pool.
template <class T>
T* finish(T* a, bool ok) {
  if (!ok) {
    delete a;
    return nullptr;
  }
  a->autorelease();
  return a;
}
}  // namespace

ProgressTo* ProgressTo::create(float duration, float percent) {
  auto* a = new ProgressTo();
  return finish(a, a->initWithDuration(duration, percent));
}

bool ProgressTo::initWithDuration(float duration, float percent) {
  // A NaN or infinity here would spread through the interpolation into every percentage set on the
  // timer.
  if (!std::isfinite(percent)) {
    log("ProgressTo: the percentage is not a finite number");
    return false;
  }
  _to = percent;
  return ActionInterval::initWithDuration(duration);
}

ProgressTo* ProgressTo::clone() const { return create(_duration, _to); }

void ProgressTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  auto* timer = dynamic_cast<ProgressTimer*>(target);
  _from = timer ? timer->getPercentage() : 0;
  // Applies whatever the goal is: from a full timer to 50, the value at t = 0.5 is 25, not 75.
  if (_from >= 100) _from = 0;
}

void ProgressTo::update(float t) {
  if (auto* timer = dynamic_cast<ProgressTimer*>(_target)) timer->setPercentage(_from + (_to - _from) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
  auto* a = new ProgressFromTo();
  return finish(a, a->initWithDuration(duration, fromPercent, toPercent));
}

bool ProgressFromTo::initWithDuration(float duration, float fromPercent, float toPercent) {
  if (!std::isfinite(fromPercent) || !std::isfinite(toPercent)) {
    log("ProgressFromTo: a percentage is not a finite number");
    return false;
  }
  _from = fromPercent;
  _to = toPercent;
  return ActionInterval::initWithDuration(duration);
}

ProgressFromTo* ProgressFromTo::clone() const { return create(_duration, _from, _to); }
// Swapping the ends is enough, since both are fixed at creation and never read from the timer.
ProgressFromTo* ProgressFromTo::reverse() const { return create(_duration, _to, _from); }

void ProgressFromTo::startWithTarget(Node* target) { ActionInterval::startWithTarget(target); }

void ProgressFromTo::update(float t) {
  if (auto* timer = dynamic_cast<ProgressTimer*>(_target)) timer->setPercentage(_from + (_to - _from) * t);
}

}  // namespace eng
