#pragma once
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class Node;
}

namespace eng::ui {

// How a node is placed and sized relative to its parent when the tree is laid out: each axis of
// the position and of the size is either absolute (left as it is) or a fraction of the parent's
// content size, and the position can instead keep a fixed distance from one edge of the parent
// (a margin, measured to the node's own edge). Layout files attach one to every node that uses
// any of this; doLayout applies them.
class LayoutComponent : public Component {
 public:
  static constexpr const char* COMPONENT_NAME = "__ui_layout";
  // The node's layout component, attached on first use.
  static LayoutComponent* bind(Node* node);
  // Null when the node has none.
  static LayoutComponent* find(const Node* node);

  // Fractions (0.5 = half the parent), per axis.
  void setPercentPositionX(float fraction) { _pos.x = fraction; _usePosX = true; }
  void setPercentPositionY(float fraction) { _pos.y = fraction; _usePosY = true; }
  void setPercentWidth(float fraction) { _size.width = fraction; _useWidth = true; }
  void setPercentHeight(float fraction) { _size.height = fraction; _useHeight = true; }
  void setLeftMargin(float m) { _left = m; _useLeft = true; }
  void setRightMargin(float m) { _right = m; _useRight = true; }
  void setTopMargin(float m) { _top = m; _useTop = true; }
  void setBottomMargin(float m) { _bottom = m; _useBottom = true; }
  bool usesPercentPositionX() const { return _usePosX; }
  bool usesPercentPositionY() const { return _usePosY; }
  bool usesPercentWidth() const { return _useWidth; }
  bool usesPercentHeight() const { return _useHeight; }

  // Sizes, then places the owner inside its parent's current content size.
  void refreshLayout();

 private:
  LayoutComponent() = default;
  Vec2 _pos;
  Size _size;
  float _left = 0, _right = 0, _top = 0, _bottom = 0;
  bool _usePosX = false, _usePosY = false, _useWidth = false, _useHeight = false;
  bool _useLeft = false, _useRight = false, _useTop = false, _useBottom = false;
};

// Applies the layout components of every node below root (root's own included when it has a
// parent), parents before children, so percentages follow sizes set higher up.
void doLayout(Node* root);

}  // namespace eng::ui
