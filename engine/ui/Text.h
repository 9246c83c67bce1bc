#pragma once
#include <string>

#include "engine/render/TextRasterizer.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

using eng::TextHAlignment;
using eng::TextVAlignment;

// A TrueType text. The content size follows the text unless ignoreContentAdaptWithSize(false)
// was called, in which case the content size is the text area (lines wrap inside it). Where the
// label renders on demand (runs that draw nothing), a size that follows the text is taken from
// the label when first asked for, with the same result as taking it at once.
class Text : public Widget {
 public:
  static Text* create();
  static Text* create(const std::string& text, const std::string& fontName, float fontSize);
  bool init() override;

  void setString(const std::string& text);
  const std::string& getString() const { return _text; }
  // Number of characters (UTF-8 code points).
  size_t getStringLength() const;
  // A font file ("fonts/xxx.ttf"); empty for the default font.
  void setFontName(const std::string& name);
  const std::string& getFontName() const { return _fontName; }
  void setFontSize(float size);
  float getFontSize() const { return _fontSize; }
  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const { return _textColor; }
  void setTextHorizontalAlignment(TextHAlignment alignment);
  TextHAlignment getTextHorizontalAlignment() const { return _hAlign; }
  void setTextVerticalAlignment(TextVAlignment alignment);
  TextVAlignment getTextVerticalAlignment() const { return _vAlign; }
  // A fixed text area (Size::ZERO for none); the text wraps and aligns inside it.
  void setTextAreaSize(const Size& size);
  const Size& getTextAreaSize() const { return _area; }

  // The label node, or null while the text is empty and no label was needed yet.
  Node* getLabel() const { return _label.get(); }
  Size getVirtualRendererSize() const override;
  void setContentSize(const Size& size) override;
  std::string getDescription() const override { return "Text"; }

  Text() = default;

 protected:
  void refresh();
  void onSizeChanged() override;
  void settleContentSize() const override;

  std::string _text;
  std::string _fontName;
  float _fontSize = 20;
  Color4B _textColor{255, 255, 255, 255};
  TextHAlignment _hAlign = TextHAlignment::LEFT;
  TextVAlignment _vAlign = TextVAlignment::TOP;
  Size _area;
  RefPtr<Node> _label;
};

}  // namespace eng::ui
