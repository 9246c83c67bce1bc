#include "engine/ui/ImageView.h"

#include "engine/ui/detail/Picture.h"

namespace eng::ui {

ImageView* ImageView::create() { return createAutoreleased<ImageView>(); }

ImageView* ImageView::create(const std::string& name, TextureResType type) {
  ImageView* v = create();
  if (v) v->loadTexture(name, type);
  return v;
}

bool ImageView::init() {
  if (!Widget::init()) return false;
  _ignoreSize = true;
  return true;
}

void ImageView::loadTexture(const std::string& name, TextureResType type) {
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

void ImageView::setScale9Enabled(bool enabled) {
  if (_scale9 == enabled) return;
  _scale9 = enabled;
  if (!_file.empty()) loadTexture(_file, _type);
}

void ImageView::setCapInsets(const Rect& insets) {
  _capInsets = insets;
  if (_scale9 && !_file.empty()) loadTexture(_file, _type);
}

Size ImageView::getVirtualRendererSize() const {
  return _picture ? detail::pictureSize(_picture.get()) : Size::ZERO;
}

void ImageView::onSizeChanged() {
  if (!_picture) return;
  _picture->setPosition(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
  if (_ignoreSize) {
    detail::unfitPicture(_picture.get(), _scale9);
  } else {
    detail::fitPicture(_picture.get(), _contentSize, _scale9);
  }
}

}  // namespace eng::ui
