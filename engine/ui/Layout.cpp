/*
 * Draws a container's background and clips its contents. The background picture is a child of the
 * renderer node: a change of file or nine-slice setup builds a new one, while a change of size
 * only centres and fits the present one again. The solid colour is no node; draw emits it as a
 * rectangle. With clipping on, visit brackets the ordinary visit with stencil steps.
 */
#include "engine/ui/Layout.h"

#include "engine/render/Renderer.h"
#include "engine/ui/detail/Picture.h"

namespace eng::ui {

Layout* Layout::create() { return createAutoreleased<Layout>(); }

bool Layout::init() {
  if (!Widget::init()) return false;
  setAnchorPoint(Vec2::ZERO);
  _ignoreSize = false;
  return true;
}

void Layout::setBackGroundImage(const std::string& name, TextureResType type) {
  // The old picture must leave the tree while the pointer to it is still held; the lines below
  // replace that pointer.
  if (_bgImage) _renderer->removeChild(_bgImage.get());
  _bgFile = name;
  _bgType = type;
  _bgImage = detail::createPicture(name, type, _bgScale9, _bgInsets);
  if (_bgImage) _renderer->addChild(_bgImage.get(), -1);
  onSizeChanged();
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
  if (_bgScale9 == enabled) return;
  _bgScale9 = enabled;
  if (!_bgFile.empty()) setBackGroundImage(_bgFile, _bgType);
}

void Layout::setBackGroundImageCapInsets(const Rect& insets) {
  _bgInsets = insets;
  // Insets matter only to a nine-slice picture; otherwise they wait here until nine-slice is
  // turned on.
  if (_bgScale9 && !_bgFile.empty()) setBackGroundImage(_bgFile, _bgType);
}

void Layout::onSizeChanged() {
  if (!_bgImage) return;
  _bgImage->setPosition(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
  detail::fitPicture(_bgImage.get(), _contentSize, _bgScale9);
}

void Layout::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) {
  if (_colorType != BackGroundColorType::SOLID || !renderer) return;
  // Both opacities multiply: 128 and 128 give 16384 / 255 = 64, rounded down.
  auto alpha = static_cast<uint8_t>(_bgOpacity * _displayedOpacity / 255);
  Color4B c(_bgColor.r * _displayedColor.r / 255, _bgColor.g * _displayedColor.g / 255,
            _bgColor.b * _displayedColor.b / 255, alpha);
  renderer->addSolidRect(transform, Rect(0, 0, _contentSize.width, _contentSize.height), c, _globalZOrder);
}

void Layout::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  if (!_clipping || !renderer) {
    Widget::visit(renderer, parentTransform, parentFlags);
    return;
  }
  AffineTransform t = parentTransform.concat(getNodeToParentTransform());
  // As a clipping node does it: one group at this node's global z, inside it the mask and the
  // content each in a group of their own so that their global z sort among themselves only.
  renderer->pushGroup(_globalZOrder);
  renderer->addStencilStep(Renderer::StencilStep::BEGIN_MASK, 0);
  renderer->addSolidRect(t, Rect(0, 0, _contentSize.width, _contentSize.height), Color4B(255, 255, 255, 255), 0);
  renderer->addStencilStep(Renderer::StencilStep::BEGIN_CONTENT, 0);
  renderer->pushGroup(0);
  // Takes the parent's transform, as the unclipped path does, and not t, which already includes
  // this node's own.
  Widget::visit(renderer, parentTransform, parentFlags);
  renderer->popGroup();
  renderer->addStencilStep(Renderer::StencilStep::END, 0);
  renderer->popGroup();
}

}  // namespace eng::ui
