/*
 * Draws a picture cut to a percentage of its width by masking, so the picture keeps its full size
 * and is not squeezed. The percentage and direction only feed getFilledRect, which visitRenderer
 * reads on each draw.
 */
#include "engine/ui/LoadingBar.h"

#include "engine/render/Renderer.h"

namespace eng::ui {

LoadingBar* LoadingBar::create() { return createAutoreleased<LoadingBar>(); }

LoadingBar* LoadingBar::create(const std::string& name, float percent) {
  return create(name, TextureResType::LOCAL, percent);
}

LoadingBar* LoadingBar::create(const std::string& name, TextureResType type, float percent) {
  LoadingBar* b = create();
  if (!b) return nullptr;
  b->loadTexture(name, type);
  b->setPercent(percent);
  return b;
}

void LoadingBar::setPercent(float percent) { _percent = clampf(percent, 0, 100); }

Rect LoadingBar::getFilledRect() const {
  // At width 200 and 25 percent, w is 50: LEFT covers x 0 to 50, RIGHT covers 150 to 200.
  float w = _contentSize.width * _percent / 100.0f;
  float x = _direction == Direction::LEFT ? 0 : _contentSize.width - w;
  return Rect(x, 0, w, _contentSize.height);
}

void LoadingBar::visitRenderer(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
  if (!_renderer || _percent <= 0) return;
  // A full bar needs no mask and is drawn directly.
  if (_percent >= 100) {
    _renderer->visit(renderer, transform, flags);
    return;
  }
  // Only the filled part of the picture shows: a rectangular mask over the bar.
  renderer->pushGroup(_globalZOrder);
  renderer->addStencilStep(Renderer::StencilStep::BEGIN_MASK, 0);
  renderer->addSolidRect(transform, getFilledRect(), Color4B(255, 255, 255, 255), 0);
  renderer->addStencilStep(Renderer::StencilStep::BEGIN_CONTENT, 0);
  // The picture's draws sit in their own group between BEGIN_CONTENT and END, so the groups must
  // be closed in this order.
  renderer->pushGroup(0);
  _renderer->visit(renderer, transform, flags);
  renderer->popGroup();
  renderer->addStencilStep(Renderer::StencilStep::END, 0);
  renderer->popGroup();
}

}  // namespace eng::ui
