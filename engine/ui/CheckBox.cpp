/*
 * Shows a box as one background picture with an optional cross above it, and flips the selection
 * when a touch ends inside. Five picture slots share one load routine, which replaces the node,
 * adapts the size and chooses the visible pictures again. That choice is made in a single place
 * from the selected, bright and highlighted flags, so the press-state hooks and setSelected both
 * just ask for it to be redone.
 */
#include "engine/ui/CheckBox.h"

#include "engine/events/Touch.h"
#include "engine/ui/detail/Picture.h"

namespace eng::ui {

CheckBox* CheckBox::create() { return createAutoreleased<CheckBox>(); }

CheckBox* CheckBox::create(const std::string& background, const std::string& cross, TextureResType type) {
  // Leaves the pressed and disabled pictures unnamed, so updateLook can use the plain background
  // and cross in those states.
  return create(background, "", cross, "", "", type);
}

CheckBox* CheckBox::create(const std::string& background, const std::string& backgroundSelected,
                           const std::string& cross, const std::string& backgroundDisabled,
                           const std::string& crossDisabled, TextureResType type) {
  CheckBox* c = create();
  if (c) c->loadTextures(background, backgroundSelected, cross, backgroundDisabled, crossDisabled, type);
  return c;
}

bool CheckBox::init() {
  if (!Widget::init()) return false;
  _ignoreSize = true;
  setTouchEnabled(true);
  return true;
}

void CheckBox::loadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled, TextureResType type) {
  loadTextureBackGround(background, type);
  loadTextureBackGroundSelected(backgroundSelected, type);
  loadTextureFrontCross(cross, type);
  loadTextureBackGroundDisabled(backgroundDisabled, type);
  loadTextureFrontCrossDisabled(crossDisabled, type);
}

void CheckBox::load(RefPtr<Node>& slot, const std::string& name, TextureResType type, int z) {
  if (slot) _renderer->removeChild(slot.get());
  slot = detail::createPicture(name, type, false, Rect());
  if (slot) _renderer->addChild(slot.get(), z);
  if (_ignoreSize) {
    Size s = getVirtualRendererSize();
    // A zero size means there is neither a background nor a cross to measure, so the previous
    // content size is kept.
    if (s != Size::ZERO) setContentSize(s);
  }
  onSizeChanged();
  updateLook();
}

void CheckBox::loadTextureBackGround(const std::string& name, TextureResType type) { load(_bg, name, type, 0); }
void CheckBox::loadTextureBackGroundSelected(const std::string& name, TextureResType type) {
  load(_bgSelected, name, type, 0);
}
void CheckBox::loadTextureFrontCross(const std::string& name, TextureResType type) { load(_cross, name, type, 1); }
void CheckBox::loadTextureBackGroundDisabled(const std::string& name, TextureResType type) {
  load(_bgDisabled, name, type, 0);
}
void CheckBox::loadTextureFrontCrossDisabled(const std::string& name, TextureResType type) {
  load(_crossDisabled, name, type, 1);
}

void CheckBox::setSelected(bool selected) {
  if (_selected == selected) return;
  _selected = selected;
  updateLook();
}

// Reads the pictures' visibility, not the selection, so a selected box without a cross picture
// gives false.
bool CheckBox::isCrossShown() const {
  return (_cross && _cross->isVisible()) || (_crossDisabled && _crossDisabled->isVisible());
}

void CheckBox::updateLook() {
  Node* bg = _bg.get();
  Node* cross = _cross.get();
  // Not being bright takes precedence over the highlight. For example, a dimmed, selected box that
  // has a disabled cross but no disabled background shows the normal background with the disabled
  // cross.
  if (!_bright) {
    if (_bgDisabled) bg = _bgDisabled.get();
    if (_crossDisabled) cross = _crossDisabled.get();
  } else if (_highlighted && _bgSelected) {
    bg = _bgSelected.get();
  }
  for (Node* n : {_bg.get(), _bgSelected.get(), _bgDisabled.get()})
    if (n) n->setVisible(n == bg);
  for (Node* n : {_cross.get(), _crossDisabled.get()})
    if (n) n->setVisible(_selected && n == cross);
}

Size CheckBox::getVirtualRendererSize() const {
  if (_bg) return detail::pictureSize(_bg.get());
  if (_cross) return detail::pictureSize(_cross.get());
  return Size::ZERO;
}

void CheckBox::onSizeChanged() {
  Vec2 centre(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
  for (Node* n : {_bg.get(), _bgSelected.get(), _cross.get(), _bgDisabled.get(), _crossDisabled.get()}) {
    if (!n) continue;
    n->setPosition(centre);
    if (_ignoreSize) {
      detail::unfitPicture(n, false);
    } else {
      detail::fitPicture(n, _contentSize, false);
    }
  }
}

void CheckBox::onTouchEnded(Touch* touch, Event* event) {
  // Holds a reference because the callbacks run below may drop the last other one, and members are
  // still used after them.
  RefPtr<CheckBox> hold(this);
  Vec2 p = touch->getLocation();
  // Decided before the base call, so nothing that call or its listeners change can alter the
  // outcome of this touch.
  bool inside = !_touchCancelled && _enabled && hitTest(p) && isClippingParentContainsPoint(p);
  Widget::onTouchEnded(touch, event);
  if (!inside) return;
  // The state changes before the event goes out, so a listener calling isSelected already sees the
  // new value.
  setSelected(!_selected);
  if (_eventCallback) _eventCallback(this, _selected ? CheckBoxEventType::SELECTED : CheckBoxEventType::UNSELECTED);
}

}  // namespace eng::ui
