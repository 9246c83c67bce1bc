/*
 * Keeps a label node, placed under the widget's renderer, in step with the text properties and the
 * content size. The setters store their value and, once a label exists, mostly go through
 * refresh(), which makes the label on first use, pushes the properties into it and then settles
 * the size. When the size follows the text it is copied from the label, or only marked pending
 * while the label's rendering is pending; otherwise the label is centred again in the size the
 * widget has.
 */
#include "engine/ui/Text.h"

#include "engine/scene/Label.h"
#include "engine/ui/detail/Picture.h"

namespace eng::ui {

Text* Text::create() { return createAutoreleased<Text>(); }

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
  Text* t = create();
  if (!t) return nullptr;
  // Font and size are stored directly so that the one refresh() in setString() makes the label
  // with them.
  t->_fontName = fontName;
  t->_fontSize = fontSize;
  t->setString(text);
  return t;
}

bool Text::init() {
  if (!Widget::init()) return false;
  _ignoreSize = true;
  return true;
}

size_t Text::getStringLength() const {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are skipped: "é" is C3 A9 and counts as 1.
  for (unsigned char c : _text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

void Text::refresh() {
  // A size still to be taken from the label is taken before the label changes, unless this
  // refresh takes it anew.
  if (_contentSizePending && !_ignoreSize) settleContentSize();
  if (!_label) {
    _label = detail::createTextLabel(_text, _fontName, _fontSize);
    if (!_label) return;
    _renderer->addChild(_label.get());
  } else {
    detail::setTextLabelFont(_label.get(), _fontName, _fontSize);
    detail::setTextLabelString(_label.get(), _text);
  }
  Size area = _ignoreSize ? _area : getContentSize();
  detail::setTextLabelArea(_label.get(), area);
  detail::setTextLabelAlignment(_label.get(), static_cast<int>(_hAlign), static_cast<int>(_vAlign));
  _label->setColor(Color3B(_textColor.r, _textColor.g, _textColor.b));
  _label->setOpacity(_textColor.a);
  if (_ignoreSize) {
    auto* label = dynamic_cast<Label*>(_label.get());
    if (label && label->isRenderPending()) {
      invalidateContentSize();  // settleContentSize() takes the label's size when asked
    } else {
      setContentSize(_label->getContentSize());
    }
  } else {
    onSizeChanged();
  }
}

void Text::setString(const std::string& text) {
  // Without a label, equal text still goes on, so a first setString("") reaches refresh() too.
  if (text == _text && _label) return;
  _text = text;
  refresh();
}

void Text::setFontName(const std::string& name) {
  _fontName = name;
  if (_label) refresh();
}

void Text::setFontSize(float size) {
  _fontSize = size;
  if (_label) refresh();
}

void Text::setTextColor(const Color4B& color) {
  // Colour doesn't affect the size, so the label is changed directly, without refresh().
  _textColor = color;
  if (_label) {
    _label->setColor(Color3B(color.r, color.g, color.b));
    _label->setOpacity(color.a);
  }
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
  _hAlign = alignment;
  if (_label) refresh();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
  _vAlign = alignment;
  if (_label) refresh();
}

void Text::setTextAreaSize(const Size& size) {
  _area = size;
  if (_label) refresh();
}

Size Text::getVirtualRendererSize() const { return _label ? _label->getContentSize() : Size::ZERO; }

void Text::setContentSize(const Size& size) {
  // An explicit size replaces a pending one; with the flag left set, a later settle would
  // overwrite it with the label's size.
  _contentSizePending = false;
  Widget::setContentSize(size);
}

void Text::settleContentSize() const {
  auto* self = const_cast<Text*>(this);
  self->_contentSizePending = false;
  if (_label) self->Widget::setContentSize(_label->getContentSize());
}

void Text::onSizeChanged() {
  if (!_label) return;
  const Size& size = getContentSize();
  // With the anchor in its middle, the label of a 100 x 40 widget sits at (50, 20).
  _label->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  _label->setPosition(size.width * 0.5f, size.height * 0.5f);
}

}  // namespace eng::ui
