/*
 * Shows text through a label built from a character map and sizes the widget to match.
 * setProperty() makes a new label each time, while setString() only changes the text of the one
 * there is. Both finish the same way: they take the label's size when the size follows the text,
 * or else centre the label again in the present size.
 */
#include "engine/ui/TextAtlas.h"

#include "engine/ui/detail/Picture.h"

namespace eng::ui {

TextAtlas* TextAtlas::create() { return createAutoreleased<TextAtlas>(); }

TextAtlas* TextAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                             const std::string& startCharMap) {
  TextAtlas* t = create();
  if (t) t->setProperty(text, charMapFile, itemWidth, itemHeight, startCharMap);
  return t;
}

bool TextAtlas::init() {
  if (!Widget::init()) return false;
  _ignoreSize = true;
  return true;
}

void TextAtlas::setProperty(const std::string& text, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap) {
  _text = text;
  _charMap = charMapFile;
  _itemWidth = itemWidth;
  _itemHeight = itemHeight;
  // Only the first byte counts, so "/0" starts the map at '/'; an empty string means '0'.
  _startChar = startCharMap.empty() ? '0' : startCharMap[0];
  // The old label leaves the renderer before its replacement is made, so two never show together.
  if (_label) _renderer->removeChild(_label.get());
  _label = detail::createAtlasLabel(_text, _charMap, _itemWidth, _itemHeight,
                                    static_cast<unsigned char>(_startChar));
  if (_label) _renderer->addChild(_label.get());
  if (_ignoreSize) {
    setContentSize(getVirtualRendererSize());
  } else {
    onSizeChanged();
  }
}

void TextAtlas::setString(const std::string& text) {
  _text = text;
  if (_label) detail::setAtlasLabelString(_label.get(), text);
  if (_ignoreSize) {
    setContentSize(getVirtualRendererSize());
  } else {
    onSizeChanged();
  }
}

// Without a label, three bytes of text with 14 x 20 items give 42 x 20; the text is measured in
// bytes, not code points.
Size TextAtlas::getVirtualRendererSize() const {
  if (_label) return _label->getContentSize();
  // Without a character map the size still follows the text, so layouts line up.
  return Size(static_cast<float>(_itemWidth) * static_cast<float>(_text.size()), static_cast<float>(_itemHeight));
}

void TextAtlas::onSizeChanged() {
  if (!_label) return;
  _label->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  _label->setPosition(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
}

}  // namespace eng::ui
