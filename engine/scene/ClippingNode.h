#pragma once
#include "engine/scene/Node.h"

namespace eng {

// Draws its children only where its stencil node covers (inverted: where it does not). The
// stencil node is drawn into the mask only, never shown; with an alpha threshold below 1 only
// its pixels whose alpha is above the threshold count. Without a stencil the children draw
// unclipped. The stencil takes part in the clipping node's enter/exit, so its actions run.
class ClippingNode : public Node {
 public:
  static ClippingNode* create();
  static ClippingNode* create(Node* stencil);
  bool init() override;
  bool init(Node* stencil);

  Node* getStencil() const { return _stencil.get(); }
  void setStencil(Node* stencil);
  bool isInverted() const { return _inverted; }
  void setInverted(bool inverted) { _inverted = inverted; }
  // 1 (the default) counts every pixel of the stencil's shapes.
  float getAlphaThreshold() const { return _alphaThreshold; }
  void setAlphaThreshold(float threshold) { _alphaThreshold = threshold; }
  bool hasContent() const;

  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExitTransitionDidStart() override;
  void onExit() override;
  void cleanup() override;
  void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

  ClippingNode() = default;
  ~ClippingNode() override;

 protected:
  RefPtr<Node> _stencil;
  bool _inverted = false;
  float _alphaThreshold = 1.0f;
};

}  // namespace eng
