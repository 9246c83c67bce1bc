#pragma once
#include <string>

#include "engine/base/Ref.h"

namespace eng {

class Node;

// Something attached to a node that follows its lifecycle (a physics body, a world, ...).
class Component : public Ref {
 public:
  const std::string& getName() const { return _name; }
  void setName(const std::string& name) { _name = name; }
  Node* getOwner() const { return _owner; }

  // Called by the owning node.
  virtual void onAdd() {}
  virtual void onRemove() {}
  virtual void onEnter() {}
  virtual void onExit() {}
  // The owner's position, rotation or scale was set (by game code or by an action).
  virtual void onNodeTransformChanged() {}

 protected:
  Component() = default;

 private:
  friend class Node;
  std::string _name;
  Node* _owner = nullptr;
};

}  // namespace eng
