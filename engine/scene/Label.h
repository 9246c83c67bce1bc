#pragma once
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace eng {

// Text in a TrueType font, rendered into a texture that is rendered again whenever the text or
// its style changes (or the window's pixel density does: glyphs are rendered at the frame's
// scale so they stay sharp). The content size is the rendered block (or the dimensions, when set); the
// anchor is the middle. Glyphs are drawn in the text colour (white by default) and then tinted
// by the node colour and opacity like any node. A font that cannot be loaded is reported once
// per file and the default font is used instead; if even that fails, a placeholder box shows.
// In runs that draw nothing (the null renderer is installed), a change of text or style only
// marks the text stale: it is rendered when something first asks for its size (content size,
// anchor in points, any transform, bounding box) or its picture, with exactly the result it
// would have had at once (font faults are reported then), so a run whose texts nobody measures
// never loads the font library.
class Label : public Node {
 public:
  static Label* create();
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                              const Size& dimensions = Size::ZERO, TextHAlignment hAlign = TextHAlignment::LEFT,
                              TextVAlignment vAlign = TextVAlignment::TOP);
  // `fontName` is tried as a font file; otherwise the default font is used.
  static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                     const Size& dimensions = Size::ZERO,
                                     TextHAlignment hAlign = TextHAlignment::LEFT,
                                     TextVAlignment vAlign = TextVAlignment::TOP);
  bool init() override;
  bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                   TextHAlignment hAlign, TextVAlignment vAlign);

  // The font used when none is named or the named one cannot be loaded.
  static void setDefaultFontFile(const std::string& file);
  static const std::string& getDefaultFontFile();

  void setString(const std::string& text);
  const std::string& getString() const { return _text; }
  void setFontFile(const std::string& fontFile);
  const std::string& getFontFile() const { return _fontFile; }
  void setFontSize(float size);
  float getFontSize() const { return _style.fontSize; }
  void setDimensions(float width, float height);
  Size getDimensions() const { return _style.dimensions; }
  void setWidth(float width) { setDimensions(width, _style.dimensions.height); }
  void setMaxLineWidth(float width) { setDimensions(width, _style.dimensions.height); }
  void setAlignment(TextHAlignment h);
  void setAlignment(TextHAlignment h, TextVAlignment v);
  void setHorizontalAlignment(TextHAlignment h);
  void setVerticalAlignment(TextVAlignment v);
  TextHAlignment getHorizontalAlignment() const { return _style.hAlign; }
  TextVAlignment getVerticalAlignment() const { return _style.vAlign; }
  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const { return _style.textColor; }
  void enableOutline(const Color4B& color, int size);
  void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2), int blur = 0);
  void disableEffect();
  void setLineSpacing(float spacing);
  float getLineSpacing() const { return _style.lineSpacing; }
  void setBlendFunc(const BlendFunc& blend) { _blend = blend; }

  // The rendered picture (null for empty text).
  Texture2D* getTexture() const {
    if (_renderPending) const_cast<Label*>(this)->renderNow(_requestScale, _contentSizePending);
    return _texture.get();
  }
  // Times the text has been rendered (tests check that unchanged text is not redone).
  unsigned getRenderCount() const { return _renderCount; }
  // True while a change waits to be rendered (runs that draw nothing only).
  bool isRenderPending() const { return _renderPending; }

  void setContentSize(const Size& size) override;
  void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

  Label() = default;

 protected:
  // The text or its style changed: renders now, or in runs that draw nothing marks the text
  // to be rendered when first needed.
  void render();
  // Renders at `scale` frame pixels per design unit; the result gives the content size only
  // when `setSize` (not when the size was set by hand after the change).
  void renderNow(float scale, bool setSize);
  void settleContentSize() const override;

  std::string _text;
  std::string _fontFile;
  TextStyle _style;
  RefPtr<Texture2D> _texture;
  BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
  unsigned _renderCount = 0;
  float _renderScale = 1;  // frame pixels per design unit the texture was rendered for
  float _requestScale = 1;  // the frame's scale when the pending change was made
  bool _ready = false;  // set once init has the whole style
  bool _renderPending = false;  // a change is not rendered yet (runs that draw nothing)
};

}  // namespace eng
