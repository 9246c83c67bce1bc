/*
 * Draws a button from up to three interchangeable pictures and a title label, all children of the
 * widget's renderer node. Loading a picture goes through one slot routine that leaves the new node
 * hidden; the layout is then updated and refreshLook is called last. The press-state hooks pick a
 * slot, falling back to the normal one, and a size change recentres the pictures and the title.
 * Title setters store their value first and then push the whole title state into the label.
 */
#include "engine/ui/Button.h"

#include "engine/ui/Text.h"
#include "engine/ui/detail/Picture.h"

namespace eng::ui {

Button* Button::create() { return createAutoreleased<Button>(); }

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type) {
  Button* b = create();
  if (b) b->loadTextures(normal, pressed, disabled, type);
  return b;
}

bool Button::init() {
  if (!Widget::init()) return false;
  _ignoreSize = true;
  setTouchEnabled(true);
  return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
  loadTextureNormal(normal, type);
  loadTexturePressed(pressed, type);
  loadTextureDisabled(disabled, type);
}

void Button::loadSlot(Slot& slot, const std::string& name, TextureResType type) {
  if (slot.node) {
    // _current is a raw pointer, so it is cleared along with its picture; otherwise
    // getCurrentPicture could return a node that no longer exists.
    if (_current == slot.node.get()) _current = nullptr;
    _renderer->removeChild(slot.node.get());
  }
  slot.name = name;
  slot.type = type;
  slot.node = detail::createPicture(name, type, _scale9, _capInsets);
  if (slot.node) {
    // Hidden at first, so a fresh pressed or disabled picture doesn't cover the normal one before
    // show() selects it.
    slot.node->setVisible(false);
    _renderer->addChild(slot.node.get());
  }
}

void Button::loadTextureNormal(const std::string& name, TextureResType type) {
  loadSlot(_normal, name, type);
  // Of the three pictures only the normal one drives the content size. With a fixed size, or when
  // no picture was created, the size stays and the layout is just redone.
  if (_ignoreSize && _normal.node) {
    setContentSize(getVirtualRendererSize());
  } else {
    onSizeChanged();
  }
  refreshLook();
}

void Button::loadTexturePressed(const std::string& name, TextureResType type) {
  loadSlot(_pressed, name, type);
  onSizeChanged();
  refreshLook();
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type) {
  loadSlot(_disabled, name, type);
  onSizeChanged();
  refreshLook();
}

void Button::setScale9Enabled(bool enabled) {
  if (_scale9 == enabled) return;
  _scale9 = enabled;
  // The nine-slice choice is made when a picture is created, so all three are built anew. The
  // copies keep the names and types while loadSlot overwrites the slots.
  Slot normal = _normal, pressed = _pressed, disabled = _disabled;
  loadSlot(_normal, normal.name, normal.type);
  loadSlot(_pressed, pressed.name, pressed.type);
  loadSlot(_disabled, disabled.name, disabled.type);
  onSizeChanged();
  refreshLook();
}

void Button::setCapInsets(const Rect& insets) {
  _capInsets = insets;
  if (!_scale9) return;
  // Clearing the flag gets past the early return in setScale9Enabled, which then rebuilds the
  // pictures with the new insets. With nine-slice off, the insets are just stored until it is
  // enabled.
  _scale9 = false;
  setScale9Enabled(true);
}

Size Button::getVirtualRendererSize() const {
  if (_normal.node) return detail::pictureSize(_normal.node.get());
  if (_title) return _title->getContentSize();
  return Size::ZERO;
}

void Button::show(Node* picture) {
  // With no normal picture either, this stays null: the loop hides whatever is loaded and _current
  // becomes null.
  if (!picture) picture = _normal.node.get();
  for (Slot* s : {&_normal, &_pressed, &_disabled})
    if (s->node) s->node->setVisible(s->node.get() == picture);
  _current = picture;
}

void Button::onPressStateChangedToNormal() { show(_normal.node.get()); }
void Button::onPressStateChangedToPressed() { show(_pressed.node ? _pressed.node.get() : _normal.node.get()); }
void Button::onPressStateChangedToDisabled() { show(_disabled.node ? _disabled.node.get() : _normal.node.get()); }

void Button::onSizeChanged() {
  Vec2 centre(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
  for (Slot* s : {&_normal, &_pressed, &_disabled}) {
    if (!s->node) continue;
    s->node->setPosition(centre);
    if (_ignoreSize) {
      detail::unfitPicture(s->node.get(), _scale9);
    } else {
      detail::fitPicture(s->node.get(), _contentSize, _scale9);
    }
  }
  if (_title) _title->setPosition(centre);
}

void Button::rebuildTitle() {
  // A colour or font set before there is any text is just stored and reaches the label once text
  // arrives. An existing label is kept when its text becomes empty.
  if (_titleText.empty() && !_title) return;
  if (!_title) {
    Text* t = Text::create();
    if (!t) return;
    _title = t;
    _renderer->addChild(t, 1);
  }
  auto* t = static_cast<Text*>(_title.get());
  t->setFontName(_titleFont);
  t->setFontSize(_titleFontSize);
  t->setTextColor(Color4B(_titleColor, 255));
  t->setString(_titleText);
  t->setPosition(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
  if (_ignoreSize && !_normal.node) setContentSize(t->getContentSize());
}

void Button::setTitleText(const std::string& text) {
  _titleText = text;
  rebuildTitle();
}

void Button::setTitleColor(const Color3B& color) {
  _titleColor = color;
  rebuildTitle();
}

void Button::setTitleFontSize(float size) {
  _titleFontSize = size;
  rebuildTitle();
}

void Button::setTitleFontName(const std::string& font) {
  _titleFont = font;
  rebuildTitle();
}

}  // namespace eng::ui
