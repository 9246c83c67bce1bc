/*
 * Drives an inner timed action through a curve. Each create() goes through makeEase, where
 * initWithAction checks the arguments and takes over the inner action's duration. The wrapper
 * keeps the time: the inherited step calls update, which bends t with curve() and hands it to the
 * inner action's update, so the inner action's own step is not called. clone() and reverse() wrap
 * a copy or a reverse of the inner action in a new ease.
 */
#include "engine/actions/ActionEase.h"

#include "engine/actions/ActionCreate.h"
#include "engine/actions/ActionInterval.h"

namespace eng {

using actiondetail::finishCreate;
using actiondetail::require;

bool ActionEase::initWithAction(ActionInterval* action) {
  if (!require(action != nullptr, "Ease action: the inner action is null") ||
      !require(!action->repeatsForever(), "Ease action: an endless action cannot be eased"))
    return false;
  _inner = action;
  // Copied once: a later setDuration on the inner action does not change how long the ease runs.
  return ActionInterval::initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _inner->startWithTarget(target);
}

void ActionEase::stop() {
  _inner->stop();
  ActionInterval::stop();
}

void ActionEase::update(float t) {
  // With a duration of 2 s and 0.5 s elapsed, step passes t = 0.25 and the inner action gets
  // curve(0.25), unclamped. After stop() the target is null and nothing is passed on.
  if (_target) _inner->update(curve(t));
}

ActionInterval* ActionEase::reversedInner() const {
  // Null when the inner action has no reverse (Action's default); dynamic_cast passes the null
  // through and the callers test for it.
  Action* r = _inner->reverse();
  auto* interval = dynamic_cast<ActionInterval*>(r);
  // reverse() hands out autoreleased actions, so a wrong kind needs no clean-up here.
  return interval;
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
  // Checked before the inner action is stored. NaN and infinity fail, and so does zero, which the
  // out curve's 1/rate could not take.
  if (!require(actiondetail::finite(rate) && rate > 0, "Ease action: the rate must be a positive number"))
    return false;
  _rate = rate;
  return ActionEase::initWithAction(action);
}

bool EaseElastic::initWithAction(ActionInterval* action, float period) {
  if (!require(actiondetail::finite(period) && period > 0, "Ease action: the period must be a positive number"))
    return false;
  _period = period;
  return ActionEase::initWithAction(action);
}

namespace {
// Shared body of create/clone/reverse for eases with one parameter.
template <class T, class P>
T* makeEase(T* fresh, ActionInterval* action, P parameter) {
  // The object comes in ready-made because the ease constructors are protected: a class's own
  // create() can call new, this template cannot.
  return finishCreate(fresh, fresh->initWithAction(action, parameter));
}
template <class T>
T* makeEase(T* fresh, ActionInterval* action) {
  return finishCreate(fresh, fresh->initWithAction(action));
}
template <class T>
T* cloneInner(const ActionInterval* inner) {
  // Null if the clone is not a T; create() then refuses the null inner action and clone() returns
  // null too.
  return dynamic_cast<T*>(inner->clone());
}
}  // namespace

// Rate eases: in and out mirror each other.
EaseIn* EaseIn::create(ActionInterval* action, float rate) { return makeEase(new EaseIn(), action, rate); }
EaseIn* EaseIn::clone() const { return create(cloneInner<ActionInterval>(_inner.get()), _rate); }
ActionEase* EaseIn::reverse() const {
  ActionInterval* r = reversedInner();
  // Without the test, create(nullptr) would also return null, but only after logging an error.
  return r ? EaseOut::create(r, _rate) : nullptr;
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) { return makeEase(new EaseOut(), action, rate); }
EaseOut* EaseOut::clone() const { return create(cloneInner<ActionInterval>(_inner.get()), _rate); }
ActionEase* EaseOut::reverse() const {
  ActionInterval* r = reversedInner();
  // The rate stays as it is because the curves invert it themselves: at rate 2, in takes 0.5 to
  // 0.25 and out takes 0.25 to 0.5.
  return r ? EaseIn::create(r, _rate) : nullptr;
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) { return makeEase(new EaseInOut(), action, rate); }
EaseInOut* EaseInOut::clone() const { return create(cloneInner<ActionInterval>(_inner.get()), _rate); }
ActionEase* EaseInOut::reverse() const {
  ActionInterval* r = reversedInner();
  return r ? EaseInOut::create(r, _rate) : nullptr;
}

#define ENG_DEFINE_PLAIN_EASE(Name, Mirror)                                                  \
  Name* Name::create(ActionInterval* action) { return makeEase(new Name(), action); }              \
  Name* Name::clone() const { return create(cloneInner<ActionInterval>(_inner.get())); }     \
  ActionEase* Name::reverse() const {                                                        \
    ActionInterval* r = reversedInner();                                                     \
    return r ? Mirror::create(r) : nullptr;                                                  \
  }

// In and out name each other and each in-out curve names itself, so reversing twice leads back to
// the same class.
ENG_DEFINE_PLAIN_EASE(EaseSineIn, EaseSineOut)
ENG_DEFINE_PLAIN_EASE(EaseSineOut, EaseSineIn)
ENG_DEFINE_PLAIN_EASE(EaseSineInOut, EaseSineInOut)
ENG_DEFINE_PLAIN_EASE(EaseExponentialIn, EaseExponentialOut)
ENG_DEFINE_PLAIN_EASE(EaseExponentialOut, EaseExponentialIn)
ENG_DEFINE_PLAIN_EASE(EaseExponentialInOut, EaseExponentialInOut)
ENG_DEFINE_PLAIN_EASE(EaseBackIn, EaseBackOut)
ENG_DEFINE_PLAIN_EASE(EaseBackOut, EaseBackIn)
ENG_DEFINE_PLAIN_EASE(EaseBackInOut, EaseBackInOut)
ENG_DEFINE_PLAIN_EASE(EaseBounceIn, EaseBounceOut)
ENG_DEFINE_PLAIN_EASE(EaseBounceOut, EaseBounceIn)
ENG_DEFINE_PLAIN_EASE(EaseBounceInOut, EaseBounceInOut)

#undef ENG_DEFINE_PLAIN_EASE

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
  return makeEase(new EaseElasticIn(), action, period);
}
EaseElasticIn* EaseElasticIn::clone() const { return create(cloneInner<ActionInterval>(_inner.get()), _period); }
ActionEase* EaseElasticIn::reverse() const {
  ActionInterval* r = reversedInner();
  // The period is handed over, otherwise the mirrored ease would use the default one.
  return r ? EaseElasticOut::create(r, _period) : nullptr;
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
  return makeEase(new EaseElasticOut(), action, period);
}
EaseElasticOut* EaseElasticOut::clone() const { return create(cloneInner<ActionInterval>(_inner.get()), _period); }
ActionEase* EaseElasticOut::reverse() const {
  ActionInterval* r = reversedInner();
  return r ? EaseElasticIn::create(r, _period) : nullptr;
}

}  // namespace eng
