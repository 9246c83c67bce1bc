/*
 * Lays a string out as textured quads cut from a grid of equal cells in a texture or sprite frame.
 * The init overloads settle the glyph size, the texture and the kept part of the untrimmed map,
 * then end in setString, which sets the content size and marks the quads dirty. The next draw
 * rebuilds dirty quads in node space, then transforms and tints them into a scratch buffer and
 * submits the result as one batch. The glyph size has to be set before the text, since the width
 * is computed from it.
 */
#include "engine/scene/LabelAtlas.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

namespace eng {

LabelAtlas* LabelAtlas::create() { return createAutoreleased<LabelAtlas>(); }

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startChar) {
  auto* l = new LabelAtlas();
  if (!l->initWithString(text, charMapFile, itemWidth, itemHeight, startChar)) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

// A cached frame without a texture does not count and the name goes to the texture cache instead.
// A null texture from there still gives a label that shows placeholder boxes, not a failed init.
bool LabelAtlas::initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startChar) {
  if (SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(charMapFile);
      frame && frame->getTexture())
    return initWithString(text, frame, itemWidth, itemHeight, startChar);
  return initWithString(text, TextureCache::getInstance().addImage(charMapFile), itemWidth, itemHeight, startChar);
}

// Refuses zero and negative sizes before storing anything, so a failed init leaves the old glyph
// size, map and text in place. updateQuads divides by both sizes and relies on this check.
bool LabelAtlas::setGlyphSize(int itemWidth, int itemHeight, int startChar) {
  if (itemWidth <= 0 || itemHeight <= 0) {
    log("character map label: glyph size %d x %d is not positive", itemWidth, itemHeight);
    return false;
  }
  _itemWidth = itemWidth;
  _itemHeight = itemHeight;
  _startChar = startChar;
  return true;
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                                int startChar) {
  if (!setGlyphSize(itemWidth, itemHeight, startChar)) return false;
  _texture = texture ? texture : Texture2D::createPlaceholder();
  _mapSize = Size(static_cast<float>(_texture->getPixelsWide()), static_cast<float>(_texture->getPixelsHigh()));
  // Nothing is trimmed from a whole texture, so the stored rectangle and the kept part are equal
  // and texture coordinates reduce to x / width and y / height.
  _mapRect = _mapKept = Rect(Vec2::ZERO, _mapSize);
  _mapRotated = false;
  setString(text);
  return true;
}

bool LabelAtlas::initWithString(const std::string& text, SpriteFrame* frame, int itemWidth, int itemHeight,
                                int startChar) {
  // A bare nullptr would fit more than one overload; the cast picks the texture one, which puts in
  // a placeholder.
  if (!frame || !frame->getTexture()) return initWithString(text, static_cast<Texture2D*>(nullptr), itemWidth, itemHeight, startChar);
  if (!setGlyphSize(itemWidth, itemHeight, startChar)) return false;
  _texture = frame->getTexture();
  _mapRect = frame->getRect();
  _mapRotated = frame->isRotated();
  const Size& rect = _mapRect.size;
  _mapSize = frame->getOriginalSize();
  if (_mapSize.width < rect.width || _mapSize.height < rect.height) _mapSize = rect;  // not trimmed
  // The frame's rectangle within the untrimmed map (its offset is centre to centre, y up).
  _mapKept = Rect((_mapSize.width - rect.width) / 2 + frame->getOffset().x,
                  (_mapSize.height - rect.height) / 2 - frame->getOffset().y, rect.width, rect.height);
  setString(text);
  return true;
}

void LabelAtlas::setString(const std::string& text) {
  _text = text;
  // The width counts bytes, including those without a cell: 5 bytes at 12 pixels give 60.
  Node::setContentSize(Size(static_cast<float>(_text.size() * static_cast<size_t>(_itemWidth)),
                            static_cast<float>(_itemHeight)));
  _quadsDirty = true;
}

void LabelAtlas::updateQuads() {
  _quadsDirty = false;
  _quads.clear();
  if (!_texture || _itemWidth <= 0) return;
  const float tw = static_cast<float>(_texture->getPixelsWide()), th = static_cast<float>(_texture->getPixelsHigh());
  // Only whole cells count: a map 100 pixels wide with 16 pixel cells has 6 columns, and its last
  // 4 pixels go unused.
  const int cols = static_cast<int>(_mapSize.width) / _itemWidth;
  const int rows = static_cast<int>(_mapSize.height) / _itemHeight;
  const bool placeholder = _texture->isPlaceholder() || tw <= 0 || th <= 0;
  const float iw = static_cast<float>(_itemWidth), ih = static_cast<float>(_itemHeight);
  const float kx0 = _mapKept.getMinX(), kx1 = _mapKept.getMaxX();
  const float ky0 = _mapKept.getMinY(), ky1 = _mapKept.getMaxY();
  // A point of the untrimmed map (pixels, y down) as texture coordinates.
  auto uv = [&](float mx, float my, float& u, float& v) {
    const float lx = mx - kx0, ly = my - ky0;
    if (_mapRotated) {
      // Moving down the upright map moves left in the stored picture, and moving right moves down,
      // so the upright height is measured along u.
      u = (_mapRect.origin.x + (_mapRect.size.height - ly)) / tw;
      v = (_mapRect.origin.y + lx) / th;
    } else {
      u = (_mapRect.origin.x + lx) / tw;
      v = (_mapRect.origin.y + ly) / th;
    }
  };
  for (size_t i = 0; i < _text.size(); ++i) {
    // The cast keeps bytes above 127 positive where char is signed.
    const int index = static_cast<unsigned char>(_text[i]) - _startChar;
    const float x0 = static_cast<float>(i) * iw;
    V2F_C4B_T2F_Quad q;
    if (placeholder) {
      q.bl.x = q.tl.x = x0;
      q.br.x = q.tr.x = x0 + iw;
      q.bl.y = q.br.y = 0;
      q.tl.y = q.tr.y = ih;
      q.tl.u = q.bl.u = 0;
      q.tr.u = q.br.u = 1;
      q.tl.v = q.tr.v = 0;
      q.bl.v = q.br.v = 1;
      _quads.push_back(q);
      continue;
    }
    if (index < 0 || cols <= 0 || index >= cols * rows) continue;  // not in the map: blank
    // The cell in the untrimmed map, cut to the part the frame keeps.
    const float cx = static_cast<float>((index % cols) * _itemWidth);
    const float cy = static_cast<float>((index / cols) * _itemHeight);
    const float l = std::max(cx, kx0), r = std::min(cx + iw, kx1);
    const float t = std::max(cy, ky0), b = std::min(cy + ih, ky1);
    if (l >= r || t >= b) continue;  // trimmed away: nothing to draw
    // A cut cell keeps its place within the full one, with y flipped: if 3 of 12 rows are trimmed
    // from the top, the quad's top edge is at 12 - 3 = 9.
    q.bl.x = q.tl.x = x0 + (l - cx);
    q.br.x = q.tr.x = x0 + (r - cx);
    q.tl.y = q.tr.y = ih - (t - cy);
    q.bl.y = q.br.y = ih - (b - cy);
    uv(l, t, q.tl.u, q.tl.v);
    uv(r, t, q.tr.u, q.tr.v);
    uv(l, b, q.bl.u, q.bl.v);
    uv(r, b, q.br.u, q.br.v);
    _quads.push_back(q);
  }
}

void LabelAtlas::draw(Renderer* renderer, const AffineTransform& t, uint32_t flags) {
  if (!renderer) return;
  if (_quadsDirty) updateQuads();
  if (_quads.empty()) return;
  Color4B color = premultipliedColor(_displayedColor, _displayedOpacity);
  Rect frame = renderer->getFrameRect();
  // Room for every quad, though only the first n slots are submitted: when transformQuad returns
  // false, n stays put and the next quad reuses the slot.
  _scratch.resize(_quads.size());
  size_t n = 0;
  for (const auto& q : _quads)
    if (transformQuad(q, t, color, frame, _scratch[n])) ++n;
  if (n == 0) return;
  Material m;
  m.texture = _texture.get();
  m.blend = _blend;
  renderer->addQuads(m, _scratch.data(), n, _globalZOrder);
}

}  // namespace eng
