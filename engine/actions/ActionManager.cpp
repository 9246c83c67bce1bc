#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace eng {

ActionManager* ActionManager::create() {
  auto* m = new ActionManager();
  m->autorelease();
  return m;
}

ActionManager::~ActionManager() { removeAllActions(); compact(); }

ActionManager::Element* ActionManager::find(const Node* target) const {
  auto it = _index.find(target);
  return it == _index.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) return;
  Element* e = find(target);
  if (!e) {
    e = new Element{target, {}, paused};
    _elements.push_back(e);
    _index[target] = e;
  } else if (std::none_of(e->actions.begin(), e->actions.end(), [](Action* a) { return a; })) {
    e->paused = paused;
  }
  if (std::find(e->actions.begin(), e->actions.end(), action) != e->actions.end()) return;
  action->retain();
  e->actions.push_back(action);
  action->startWithTarget(target);
}

// A removed action is stopped, so that a composite being stepped at that moment (a sequence
// whose callback removed its own node) sees that it has no target any more and goes no further.
void ActionManager::dropSlot(Element& e, Action*& slot) {
  Action* old = slot;
  slot = nullptr;
  e.emptied = true;
  _dirty = true;
  old->stop();
  old->release();
}

void ActionManager::releaseElementActions(Element& e) {
  for (Action*& a : e.actions)
    if (a) dropSlot(e, a);
}

void ActionManager::removeAllActions() {
  for (Element* e : _elements) releaseElementActions(*e);
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
  if (Element* e = find(target)) releaseElementActions(*e);
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  Element* e = find(action->getOriginalTarget());
  if (!e) return;
  for (Action*& a : e->actions) {
    if (a == action) {
      dropSlot(*e, a);
      break;
    }
  }
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
  Element* e = find(target);
  if (!e) return;
  for (Action*& a : e->actions) {
    if (a && a->getTag() == tag) {
      dropSlot(*e, a);
      break;
    }
  }
}

void ActionManager::removeAllActionsByTag(int tag, const Node* target) {
  Element* e = find(target);
  if (!e) return;
  for (Action*& a : e->actions) {
    if (a && a->getTag() == tag) dropSlot(*e, a);
  }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  Element* e = find(target);
  if (!e) return nullptr;
  for (Action* a : e->actions)
    if (a && a->getTag() == tag) return a;
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  Element* e = find(target);
  if (!e) return 0;
  return static_cast<size_t>(std::count_if(e->actions.begin(), e->actions.end(), [](Action* a) { return a; }));
}

void ActionManager::pauseTarget(const Node* target) {
  if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
  if (Element* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
  RefPtr<ActionManager> keepAlive(this);
  _updating = true;
  // Actions added during the loop (by a callback) get their first step next frame, whichever
  // node they run on: only the elements and slots that existed when the loop began are
  // stepped. Slots are only appended or cleared while updating, so the indices stay valid.
  const size_t elementCount = _elements.size();
  for (size_t i = 0; i < elementCount; ++i) {
    Element* e = _elements[i];
    if (e->paused) continue;
    const size_t actionCount = e->actions.size();
    for (size_t j = 0; j < actionCount; ++j) {
      Action* a = e->actions[j];
      if (!a) continue;
      RefPtr<Action> hold(a);
      a->step(dt);
      // The step may have removed the action (slot cleared) or the whole target's actions.
      if (j < e->actions.size() && e->actions[j] == a && a->isDone()) {
        e->actions[j] = nullptr;
        e->emptied = true;
        _dirty = true;
        a->stop();
        a->release();
      }
    }
  }
  _updating = false;
  if (_dirty) compact();
}

// Emptied slots and elements are swept here, once a frame at most: sweeping on every removal
// made tearing down a scene of n nodes cost n passes over all elements.
void ActionManager::compact() {
  if (_updating) return;
  _dirty = false;
  bool anyGone = false;
  for (Element*& e : _elements) {
    if (!e->emptied) continue;  // untouched since the last sweep: nothing to take out
    e->emptied = false;
    e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
    if (e->actions.empty()) {
      anyGone = true;
      _index.erase(e->target);
      delete e;
      e = nullptr;
    }
  }
  if (anyGone) _elements.erase(std::remove(_elements.begin(), _elements.end(), nullptr), _elements.end());
}

}  // namespace eng
