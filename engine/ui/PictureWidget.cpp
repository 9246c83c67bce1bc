/*
 * Shows one picture as a child of the widget's renderer node and rebuilds it when the file or
 * nine-slice settings change. The file name and type are kept for those rebuilds, and
 * onSizeChanged centres and fits the result.
 */
#include "engine/ui/PictureWidget.h"

#include "engine/ui/detail/Picture.h"

namespace eng::ui {

bool PictureWidget::init() {
  if (!Widget::init()) return false;
  _ignoreSize = true;
  return true;
}

void PictureWidget::loadTexture(const std::string& name, TextureResType type) {
  // The old picture must leave the renderer before `_picture` is replaced, or both would be shown.
  if (_picture) _renderer->removeChild(_picture.get());
  _file = name;
  _type = type;
  _picture = detail::createPicture(name, type, _scale9, _capInsets);
  if (_picture) _renderer->addChild(_picture.get());
  // Without a picture the content size stays as it was.
  if (_ignoreSize && _picture) {
    setContentSize(getVirtualRendererSize());
  } else {
    onSizeChanged();
  }
}

void PictureWidget::setScale9Enabled(bool enabled) {
  if (_scale9 == enabled) return;
  _scale9 = enabled;
  if (!_file.empty()) loadTexture(_file, _type);
}

void PictureWidget::setCapInsets(const Rect& insets) {
  _capInsets = insets;
  // Plain pictures only store the insets, which take effect once nine-slice is enabled.
  if (_scale9 && !_file.empty()) loadTexture(_file, _type);
}

Size PictureWidget::getVirtualRendererSize() const {
  return _picture ? detail::pictureSize(_picture.get()) : Size::ZERO;
}

void PictureWidget::onSizeChanged() {
  if (!_picture) return;
  _picture->setPosition(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
  if (_ignoreSize) {
    detail::unfitPicture(_picture.get(), _scale9);
  } else {
    detail::fitPicture(_picture.get(), _contentSize, _scale9);
  }
}

}  // namespace eng::ui
