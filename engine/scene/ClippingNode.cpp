/*
 * Clips children by queueing render steps in a fixed order: begin mask, the stencil's drawing,
 * begin content, the children, end. The stencil is held apart from _children, so the base class
 * does not pass lifecycle calls on to it; each override here forwards them. A stencil swapped
 * while the node runs is taken through the same calls by setStencil().
 */
#include "engine/scene/ClippingNode.h"

#include "engine/render/Renderer.h"

namespace eng {

ClippingNode* ClippingNode::create() { return createAutoreleased<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) {
  auto* c = new ClippingNode();
  if (!c->init(stencil)) {
    delete c;
    return nullptr;
  }
  c->autorelease();
  return c;
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
  setStencil(stencil);
  return true;
}

ClippingNode::~ClippingNode() {
  // The stencil may outlive this node through another reference, so it must not be left running.
  if (_stencil && _stencil->isRunning()) _stencil->onExit();
}

void ClippingNode::setStencil(Node* stencil) {
  // Without this, setting the same stencil again would make a running one exit and re-enter.
  if (stencil == _stencil.get()) return;
  // The old stencil has to leave while _stencil still holds it; the assignment below may drop its
  // last reference.
  if (_stencil && _running) {
    _stencil->onExitTransitionDidStart();
    _stencil->onExit();
  }
  _stencil = stencil;
  if (_stencil && _running) {
    _stencil->onEnter();
    _stencil->onEnterTransitionDidFinish();
  }
}

bool ClippingNode::hasContent() const { return !_children.empty(); }

void ClippingNode::onEnter() {
  Node::onEnter();
  if (_stencil) _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
  Node::onEnterTransitionDidFinish();
  if (_stencil) _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
  if (_stencil) _stencil->onExitTransitionDidStart();
  Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
  if (_stencil) _stencil->onExit();
  Node::onExit();
}

void ClippingNode::cleanup() {
  if (_stencil) _stencil->cleanup();
  Node::cleanup();
}

void ClippingNode::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  // No stencil means no mask steps at all, just an ordinary visit.
  if (!_stencil || !renderer) {
    Node::visit(renderer, parentTransform, parentFlags);
    return;
  }
  AffineTransform t = parentTransform.concat(getNodeToParentTransform());
  // One group at this node's global z; inside it the steps keep their order, and the stencil and
  // the content each sort their own global z among themselves.
  renderer->pushGroup(_globalZOrder);
  renderer->addStencilStep(Renderer::StencilStep::BEGIN_MASK, 0, _inverted, _alphaThreshold);
  // This inner group keeps a stencil part with a high global z from sorting past BEGIN_CONTENT.
  renderer->pushGroup(0);
  _stencil->visit(renderer, t, parentFlags);
  renderer->popGroup();
  renderer->addStencilStep(Renderer::StencilStep::BEGIN_CONTENT, 0, _inverted, _alphaThreshold);
  renderer->pushGroup(0);
  sortAllChildren();
  size_t i = 0;
  // Children with negative local z go before the node's own draw(), the others after it: z values
  // -1, 0 and 2 put one child in front of the call and two behind it. The sort above makes this
  // split valid.
  for (; i < _children.size() && _children[i]->getLocalZOrder() < 0; ++i) _children[i]->visit(renderer, t, parentFlags);
  draw(renderer, t, parentFlags);
  for (; i < _children.size(); ++i) _children[i]->visit(renderer, t, parentFlags);
  renderer->popGroup();
  renderer->addStencilStep(Renderer::StencilStep::END, 0, _inverted, _alphaThreshold);
  renderer->popGroup();
}

}  // namespace eng
