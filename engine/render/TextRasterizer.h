#pragma once
#include <string>

#include "engine/base/Math.h"
#include "engine/render/Image.h"

namespace eng {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// How a block of text is laid out and coloured.
struct TextStyle {
  std::string fontPath;   // resolved TrueType file
  float fontSize = 20;    // pixels
  // Zero width: one line per '\n', as wide as the longest. A width wraps words at it. A height
  // fixes the block's height (text beyond it is cut); zero makes it as tall as the lines.
  Size dimensions;
  TextHAlignment hAlign = TextHAlignment::LEFT;
  TextVAlignment vAlign = TextVAlignment::TOP;
  Color4B textColor{255, 255, 255, 255};
  int outlineSize = 0;  // pixels around each glyph; 0 for none
  Color4B outlineColor{0, 0, 0, 255};
  bool shadow = false;
  Color4B shadowColor{0, 0, 0, 128};
  Vec2 shadowOffset{2, -2};  // y up
  float lineSpacing = 0;     // extra pixels between lines
};

// Turns text into a picture. The back end with a font library installs the function; without it
// rendering fails with a clear message.
class TextRasterizer {
 public:
  // `out` gets straight-alpha RGBA (empty for empty text without dimensions).
  using RenderFn = bool (*)(const std::string& utf8, const TextStyle& style, Image& out, std::string& error);
  static void install(RenderFn fn);
  static bool isInstalled();
  static bool render(const std::string& utf8, const TextStyle& style, Image& out, std::string& error);
};

}  // namespace eng
