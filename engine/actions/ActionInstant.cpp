/*
 * Applies one change to the target node, or makes one call, in a single update. The inherited step
 * marks the action done and then calls update(1); each update does nothing once stop() has cleared
 * the target. The create() functions store their parameters before finishCreate, and clone()
 * passes the same parameters to create() again.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/actions/ActionCreate.h"
#include "engine/scene/Node.h"

namespace eng {

using actiondetail::finishCreate;

Show* Show::create() { return finishCreate(new Show(), true); }
Show* Show::clone() const { return create(); }
// Does not look at the earlier state: reversing a Show that ran on a visible node still hides it.
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float t) {
  if (_target) _target->setVisible(true);
}

Hide* Hide::create() { return finishCreate(new Hide(), true); }
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float t) {
  if (_target) _target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return finishCreate(new ToggleVisibility(), true); }
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }
void ToggleVisibility::update(float t) {
  if (_target) _target->setVisible(!_target->isVisible());
}

Place* Place::create(const Vec2& position) {
  auto* a = new Place();
  a->_position = position;
  // A NaN or infinite coordinate is logged, the new action is deleted and the caller gets null.
  return finishCreate(a, actiondetail::require(actiondetail::finite(position), "Place: the position is not a finite number"));
}
Place* Place::clone() const { return create(_position); }
void Place::update(float t) {
  if (_target) _target->setPosition(_position);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
  auto* a = new RemoveSelf();
  a->_cleanup = cleanup;
  return finishCreate(a, true);
}
RemoveSelf* RemoveSelf::clone() const { return create(_cleanup); }
RemoveSelf* RemoveSelf::reverse() const { return create(_cleanup); }
void RemoveSelf::update(float t) {
  // A local copy, because the removal can stop this action, and stop() sets _target to null before
  // the autorelease below.
  Node* node = _target;
  if (!node) return;
  // The parent may hold the last reference; keep the node until the frame ends so that
  // whoever is stepping actions right now never touches freed memory.
  node->retain();
  node->removeFromParentAndCleanup(_cleanup);
  node->autorelease();
}

CallFunc* CallFunc::create(std::function<void()> function) {
  auto* a = new CallFunc();
  a->_function = std::move(function);
  return finishCreate(a, true);
}
CallFunc* CallFunc::clone() const { return create(_function); }
CallFunc* CallFunc::reverse() const { return create(_function); }
void CallFunc::update(float t) {
  // Calling an empty std::function would throw, so an action without a function just finishes.
  if (!_target || !_function) return;
  _function();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
  auto* a = new CallFuncN();
  a->_function = std::move(function);
  return finishCreate(a, true);
}
CallFuncN* CallFuncN::clone() const { return create(_function); }
CallFuncN* CallFuncN::reverse() const { return create(_function); }
void CallFuncN::update(float t) {
  if (!_target || !_function) return;
  // Nothing follows the call, and step has set _done beforehand, so a restart from inside the
  // function keeps its cleared flag.
  _function(_target);
}

}  // namespace eng
