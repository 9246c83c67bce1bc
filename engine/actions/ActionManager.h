#pragma once
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class Action;
class Node;

// Runs the actions of every node, in order of the targets' first action, then of addition.
class ActionManager : public Ref {
 public:
  static ActionManager* create();
  ~ActionManager() override;

  void addAction(Action* action, Node* target, bool paused);
  void removeAllActions();
  void removeAllActionsFromTarget(const Node* target);
  void removeAction(Action* action);
  void removeActionByTag(int tag, const Node* target);
  void removeAllActionsByTag(int tag, const Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  void pauseTarget(const Node* target);
  void resumeTarget(const Node* target);

  void update(float dt);

 private:
  ActionManager() = default;
  struct Element {
    Node* target;
    std::vector<Action*> actions;  // retained
    bool paused = false;
    bool emptied = false;  // a slot was cleared since the last sweep
  };
  Element* find(const Node* target) const;
  void releaseElementActions(Element& e);
  void dropSlot(Element& e, Action*& slot);
  void compact();

  std::vector<Element*> _elements;
  std::unordered_map<const Node*, Element*> _index;
  bool _updating = false;
  bool _dirty = false;  // some slot was emptied since the last sweep
};

}  // namespace eng
