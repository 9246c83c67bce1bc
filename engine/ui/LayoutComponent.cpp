/*
 * Sizes and places nodes by rules stored in a named component on the node. bind attaches that
 * component, find gets it back, and doLayout walks a tree from the top down calling refreshLayout.
 * A node without a parent is left alone, as there is nothing to measure against.
 */
#include "engine/ui/LayoutComponent.h"

#include "engine/scene/Node.h"

namespace eng::ui {

LayoutComponent* LayoutComponent::bind(Node* node) {
  if (!node) return nullptr;
  if (auto* c = find(node)) return c;
  auto* c = new LayoutComponent();
  c->setName(COMPONENT_NAME);
  node->addComponent(c);
  // The node keeps the component from here on; this gives up the creator's reference.
  c->release();
  return c;
}

LayoutComponent* LayoutComponent::find(const Node* node) {
  return node ? dynamic_cast<LayoutComponent*>(node->getComponent(COMPONENT_NAME)) : nullptr;
}

void LayoutComponent::refreshLayout() {
  Node* node = getOwner();
  if (!node || !node->getParent()) return;
  Size parent = node->getParent()->getContentSize();
  if (_useWidth || _useHeight) {
    Size s = node->getContentSize();
    if (_useWidth) s.width = parent.width * _size.width;
    if (_useHeight) s.height = parent.height * _size.height;
    node->setContentSize(s);
  }
  // Margins measure to the node's edges, so they need its drawn size.
  Size drawn(node->getContentSize().width * node->getScaleX(), node->getContentSize().height * node->getScaleY());
  Vec2 anchor = node->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : node->getAnchorPoint();
  Vec2 p = node->getPosition();
  // One rule wins along x: left, then right, then the fraction; with none the old x stays. A right
  // margin of 10 in a parent 200 wide puts a 50 wide node with anchor 0.5 at 200 - 10 - 25 = 165.
  if (_useLeft) {
    p.x = _left + anchor.x * drawn.width;
  } else if (_useRight) {
    p.x = parent.width - _right - (1 - anchor.x) * drawn.width;
  } else if (_usePosX) {
    p.x = parent.width * _pos.x;
  }
  if (_useTop) {
    p.y = parent.height - _top - (1 - anchor.y) * drawn.height;
  } else if (_useBottom) {
    p.y = _bottom + anchor.y * drawn.height;
  } else if (_usePosY) {
    p.y = parent.height * _pos.y;
  }
  node->setPosition(p);
}

void doLayout(Node* root) {
  if (!root) return;
  if (auto* c = LayoutComponent::find(root)) c->refreshLayout();
  for (Node* child : root->getChildren()) doLayout(child);
}

}  // namespace eng::ui
