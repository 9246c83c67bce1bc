#include "engine/ui/LoadingBar.h"

#include "engine/render/Renderer.h"
#include "engine/ui/detail/Picture.h"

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

bool LoadingBar::init() {
  if (!Widget::init()) return false;
  _ignoreSize = true;
  return true;
}

void LoadingBar::loadTexture(const std::string& name, TextureResType type) {
  if (_picture) _renderer->removeChild(_picture.get());
  _file = name;
  _type = type;
  _picture = detail::createPicture(name, type, _scale9, _capInsets);
  if (_picture) _renderer->addChild(_picture.get());
  if (_ignoreSize && _picture) {
    setContentSize(getVirtualRendererSize());
  } else {
    onSizeChanged();
  }
}

void LoadingBar::setPercent(float percent) { _percent = clampf(percent, 0, 100); }

void LoadingBar::setScale9Enabled(bool enabled) {
  if (_scale9 == enabled) return;
  _scale9 = enabled;
  if (!_file.empty()) loadTexture(_file, _type);
}

void LoadingBar::setCapInsets(const Rect& insets) {
  _capInsets = insets;
  if (_scale9 && !_file.empty()) loadTexture(_file, _type);
}

Rect LoadingBar::getFilledRect() const {
  float w = _contentSize.width * _percent / 100.0f;
  float x = _direction == Direction::LEFT ? 0 : _contentSize.width - w;
  return Rect(x, 0, w, _contentSize.height);
}

Size LoadingBar::getVirtualRendererSize() const {
  return _picture ? detail::pictureSize(_picture.get()) : Size::ZERO;
}

void LoadingBar::onSizeChanged() {
  if (!_picture) return;
  _picture->setPosition(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
  if (_ignoreSize) {
    detail::unfitPicture(_picture.get(), _scale9);
  } else {
    detail::fitPicture(_picture.get(), _contentSize, _scale9);
  }
}

void LoadingBar::visitRenderer(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
  if (!_renderer || _percent <= 0) return;
  if (_percent >= 100) {
    _renderer->visit(renderer, transform, flags);
    return;
  }
  // Only the filled part of the picture shows: a rectangular mask over the bar.
  renderer->pushGroup(_globalZOrder);
  renderer->addStencilStep(Renderer::StencilStep::BEGIN_MASK, 0);
  renderer->addSolidRect(transform, getFilledRect(), Color4B(255, 255, 255, 255), 0);
  renderer->addStencilStep(Renderer::StencilStep::BEGIN_CONTENT, 0);
  renderer->pushGroup(0);
  _renderer->visit(renderer, transform, flags);
  renderer->popGroup();
  renderer->addStencilStep(Renderer::StencilStep::END, 0);
  renderer->popGroup();
}

}  // namespace eng::ui
