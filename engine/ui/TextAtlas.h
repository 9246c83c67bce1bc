#pragma once
#include <string>

#include "engine/ui/Widget.h"

namespace eng::ui {

// A number label drawn from a character map: a picture of equally sized glyphs in character
// order starting at `startCharMap` ("0123456789" with start '0', or "/0123456789" with '/').
// The content size follows the text.
class TextAtlas : public Widget {
 public:
  static TextAtlas* create();
  static TextAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                           const std::string& startCharMap);
  bool init() override;

  void setProperty(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                   const std::string& startCharMap);
  void setString(const std::string& text);
  const std::string& getString() const { return _text; }
  size_t getStringLength() const { return _text.size(); }
  const std::string& getCharMapFile() const { return _charMap; }
  int getItemWidth() const { return _itemWidth; }
  int getItemHeight() const { return _itemHeight; }
  char getStartChar() const { return _startChar; }

  Node* getLabel() const { return _label.get(); }
  Size getVirtualRendererSize() const override;
  std::string getDescription() const override { return "TextAtlas"; }

  TextAtlas() = default;

 protected:
  void onSizeChanged() override;

  std::string _text;
  std::string _charMap;
  int _itemWidth = 0, _itemHeight = 0;
  char _startChar = '0';
  RefPtr<Node> _label;
};

}  // namespace eng::ui
