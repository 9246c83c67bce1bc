/*
 * Rasterises a string into a texture and draws it as one quad. Setters store the new value and
 * call render(), which does the work at once or, under a null renderer, marks it pending for
 * settleContentSize() or draw(). Both paths end in renderNow(), which tries the label's font, then
 * the default font, then a placeholder box. _style stays in design units; a scaled copy goes to
 * the rasteriser, and _renderScale records the factor needed to convert the texture's pixels back.
 */
#include "engine/scene/Label.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"

namespace eng {
namespace {
std::string g_defaultFont = "fonts/DejaVuSans.ttf";

// Fonts already reported as unusable, so each is reported once.
std::unordered_set<std::string>& reportedFonts() {
  static std::unordered_set<std::string> set;
  return set;
}
}  // namespace

// Labels that already exist keep their own font file, but their fallback reads the new default at
// the next rendering.
void Label::setDefaultFontFile(const std::string& file) { g_defaultFont = file; }
const std::string& Label::getDefaultFontFile() { return g_defaultFont; }

Label* Label::create() { return createAutoreleased<Label>(); }

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  auto* l = new Label();
  if (!l->initWithTTF(text, fontFile, fontSize, dimensions, hAlign, vAlign)) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  // fontName counts only if it names a file that exists; a bare family name ends up with the
  // default font.
  std::string file = !fontName.empty() && FileUtils::getInstance().isFileExist(fontName) ? fontName : g_defaultFont;
  return createWithTTF(text, file, fontSize, dimensions, hAlign, vAlign);
}

bool Label::init() {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  _fontFile = g_defaultFont;
  // Must come before render(), which returns at once while _ready is false.
  _ready = true;
  render();
  return true;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  _text = text;
  _fontFile = fontFile.empty() ? g_defaultFont : fontFile;
  // A size of zero or less becomes 12 here, whereas setFontSize() ignores such a value and keeps
  // the old size.
  _style.fontSize = fontSize > 0 ? fontSize : 12;
  _style.dimensions = Size(std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height));
  _style.hAlign = hAlign;
  _style.vAlign = vAlign;
  _ready = true;
  render();
  return true;
}

namespace {
// Runs that draw nothing render text only when its size or picture is asked for.
bool rendersOnDemand() {
  Renderer* r = Director::getInstance()->getRenderer();
  // With no renderer installed at all, the text is rendered at once.
  return r && r->isNull();
}
}  // namespace

void Label::render() {
  if (!_ready) return;
  // Glyphs are rendered at the frame's pixel density (so that text stays sharp in a large
  // window); the content size stays in design units.
  float scale = std::max(1.0f, Director::getInstance()->getContentScale());
  if (rendersOnDemand()) {
    // The scale at the time of the change is kept, so a size asked for later matches what
    // rendering at once would have given.
    _requestScale = scale;
    // Several changes in a row just set this again and cost one rendering.
    _renderPending = true;
    invalidateContentSize();
    return;
  }
  renderNow(scale, true);
}

void Label::settleContentSize() const {
  // Rendering changes the label, yet measuring is a const operation, hence the cast.
  auto* self = const_cast<Label*>(this);
  if (_renderPending) {
    self->renderNow(_requestScale, true);
  } else {
    self->_contentSizePending = false;
  }
}

void Label::setContentSize(const Size& size) {
  // A size set by hand replaces the rendered one until the next change, as when rendering at once.
  _contentSizePending = false;
  Node::setContentSize(size);
}

void Label::renderNow(float scale, bool setSize) {
  _renderPending = false;
  if (setSize) _contentSizePending = false;
  ++_renderCount;
  _renderScale = scale;
  TextStyle style = _style;
  style.fontSize *= scale;
  // Rounded up so that the pixel box is not smaller than the one asked for: a width of 33 at scale
  // 1.5 gives 49.5, so 50.
  style.dimensions = Size(std::ceil(_style.dimensions.width * scale), std::ceil(_style.dimensions.height * scale));
  // Rounded to whole pixels: an outline of 1 becomes 2 at scale 1.5 but stays 1 at 1.25.
  style.outlineSize = static_cast<int>(std::lround(static_cast<float>(_style.outlineSize) * scale));
  style.shadowOffset = _style.shadowOffset * scale;
  style.lineSpacing *= scale;
  Image image;
  std::string error;
  bool ok = false;
  const std::string tryFiles[2] = {_fontFile, g_defaultFont};
  for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
    const std::string& file = tryFiles[attempt];
    // When the label already uses the default font, a second try would repeat the same failure.
    if (attempt == 1 && file == _fontFile) break;
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) {
      error = "file not found";
    } else {
      style.fontPath = path;
      ok = TextRasterizer::render(_text, style, image, error);
    }
    // insert() reports true the first time a file is added. The set is shared by all labels, so
    // later failures of that file are silent, even for another reason.
    if (!ok && reportedFonts().insert(file).second)
      log("font %s: %s; %s", file.c_str(), error.c_str(),
          attempt == 0 && file != g_defaultFont ? "using the default font" : "showing a placeholder");
  }
  if (!ok) {
    // A placeholder box about the size the text would take.
    int w = std::max(8, static_cast<int>(_style.fontSize * 0.6f * static_cast<float>(std::max<size_t>(1, _text.size()))));
    int h = std::max(8, static_cast<int>(_style.fontSize * 1.2f));
    if (_style.dimensions.width > 0) w = static_cast<int>(_style.dimensions.width);
    if (_style.dimensions.height > 0) h = static_cast<int>(_style.dimensions.height);
    _texture = Texture2D::createPlaceholder(w, h);
    // The placeholder is measured in design units, not pixels, so draw() must not scale it down.
    _renderScale = 1;
    if (setSize) Node::setContentSize(_texture->getContentSize());
    return;
  }
  // Rendering succeeded but left no pixels. The old texture has to go, or draw() would go on
  // showing the previous text.
  if (image.empty()) {
    _texture = nullptr;
    if (setSize) Node::setContentSize(Size(_style.dimensions.width, _style.dimensions.height));
    return;
  }
  // A real texture is refilled in place; a placeholder is replaced by a new one.
  if (_texture && !_texture->isPlaceholder()) {
    _texture->updateWithImage(std::move(image));
  } else {
    _texture = Texture2D::createWithImage(std::move(image));
    if (_texture) _texture->setKeepPixels(true);
  }
  if (_texture && setSize) {
    Size px = _texture->getContentSize();
    // A texture 300 pixels wide at scale 2 makes the label 150 units wide.
    Node::setContentSize(Size(px.width / scale, px.height / scale));
  }
}

void Label::setString(const std::string& text) {
  if (text == _text) return;
  _text = text;
  render();
}

void Label::setFontFile(const std::string& fontFile) {
  if (fontFile == _fontFile) return;
  _fontFile = fontFile;
  render();
}

void Label::setFontSize(float size) {
  if (size <= 0 || size == _style.fontSize) return;
  _style.fontSize = size;
  render();
}

void Label::setDimensions(float width, float height) {
  Size d(std::max(0.0f, width), std::max(0.0f, height));
  if (d == _style.dimensions) return;
  _style.dimensions = d;
  render();
}

void Label::setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }

// The other alignment setters all end here, so a change of both values costs one rendering and an
// unchanged pair none.
void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
  if (h == _style.hAlign && v == _style.vAlign) return;
  _style.hAlign = h;
  _style.vAlign = v;
  render();
}

void Label::setHorizontalAlignment(TextHAlignment h) { setAlignment(h, _style.vAlign); }
void Label::setVerticalAlignment(TextVAlignment v) { setAlignment(_style.hAlign, v); }

void Label::setTextColor(const Color4B& color) {
  if (color == _style.textColor) return;
  _style.textColor = color;
  render();
}

void Label::enableOutline(const Color4B& color, int size) {
  _style.outlineColor = color;
  // A negative size counts as no outline. Unlike most setters, this one renders again even if
  // nothing changed.
  _style.outlineSize = std::max(0, size);
  render();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blur) {
  _style.shadow = true;
  _style.shadowColor = color;
  _style.shadowOffset = Vec2(offset.width, offset.height);
  render();
}

// Clears the outline size and the shadow flag; the stored colours and offset stay.
void Label::disableEffect() {
  if (_style.outlineSize == 0 && !_style.shadow) return;
  _style.outlineSize = 0;
  _style.shadow = false;
  render();
}

void Label::setLineSpacing(float spacing) {
  if (spacing == _style.lineSpacing) return;
  _style.lineSpacing = spacing;
  render();
}

void Label::draw(Renderer* renderer, const AffineTransform& t, uint32_t flags) {
  if (!renderer) return;
  float scale = std::max(1.0f, Director::getInstance()->getContentScale());
  if (_renderPending) {
    // Uses the present scale rather than _requestScale, since the picture is needed now.
    renderNow(scale, _contentSizePending);
  } else if (scale != _renderScale && _texture && !_texture->isPlaceholder()) {
    renderNow(scale, true);  // the window was resized
  }
  if (!_texture) return;
  // Taken from the texture, not the content size, so a size set by hand does not stretch the text.
  Size s = _texture->getContentSize() * (1.0f / _renderScale);
  V2F_C4B_T2F_Quad local;
  local.bl.x = local.tl.x = 0;
  local.br.x = local.tr.x = s.width;
  local.bl.y = local.br.y = 0;
  local.tl.y = local.tr.y = s.height;
  local.tl.u = local.bl.u = 0;
  local.tr.u = local.br.u = 1;
  // The image's first row is its top, while y grows upwards in the node, so v = 0 belongs to the
  // top corners.
  local.tl.v = local.tr.v = 0;
  local.bl.v = local.br.v = 1;
  V2F_C4B_T2F_Quad q;
  if (!transformQuad(local, t, premultipliedColor(_displayedColor, _displayedOpacity), renderer->getFrameRect(), q))
    return;
  Material m;
  m.texture = _texture.get();
  m.blend = _blend;
  renderer->addQuads(m, &q, 1, _globalZOrder);
}

}  // namespace eng
