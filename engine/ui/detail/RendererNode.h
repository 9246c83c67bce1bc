#pragma once
#include "engine/scene/Node.h"

namespace eng::ui::detail {

// The node that holds a widget's pictures. It is not in the widget's child list, but it knows
// the widget as its parent so that world transforms (and so hit tests on pictures) work.
class RendererNode : public Node {
 public:
  void attachTo(Node* owner) {
    _parent = owner;
    transformChanged();
  }
};

}  // namespace eng::ui::detail
