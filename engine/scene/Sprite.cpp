/*
 * Shows a texture, or a rectangle of one, as a single quad. The setters store the texture,
 * rectangle, rotation, trim offset and flips, and updateQuad derives the corner positions and
 * texture coordinates from them. The texture and offset must therefore be in place before
 * setTextureRect, which sets the content size and rebuilds the quad. Drawing leaves that quad as
 * it is: it transforms a copy, drops it if it falls outside the frame, and otherwise passes it to
 * the renderer with the sprite's material.
 */
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"

namespace eng {

// Adding 127 before the division rounds to nearest: a channel of 3 at opacity 128 gives 511 / 255
// = 2, where plain division would give 1. The opacity itself is passed through as alpha.
Color4B premultipliedColor(const Color3B& c, uint8_t opacity) {
  unsigned a = opacity;
  return Color4B(static_cast<uint8_t>((c.r * a + 127) / 255), static_cast<uint8_t>((c.g * a + 127) / 255),
                 static_cast<uint8_t>((c.b * a + 127) / 255), opacity);
}

// The test uses the bounding box of the four corners, so a turned quad can pass without touching
// the frame, and one that just meets its edge counts as inside. `out` is filled in either case. It
// must not be the same quad as `local`, because o.x is written before in.x is read again for o.y.
bool transformQuad(const V2F_C4B_T2F_Quad& local, const AffineTransform& t, const Color4B& color,
                   const Rect& frame, V2F_C4B_T2F_Quad& out) {
  auto apply = [&](const V2F_C4B_T2F& in, V2F_C4B_T2F& o) {
    o.x = t.a * in.x + t.c * in.y + t.tx;
    o.y = t.b * in.x + t.d * in.y + t.ty;
    o.u = in.u;
    o.v = in.v;
    o.color = color;
  };
  apply(local.bl, out.bl);
  apply(local.br, out.br);
  apply(local.tl, out.tl);
  apply(local.tr, out.tr);
  float minX = std::min(std::min(out.bl.x, out.br.x), std::min(out.tl.x, out.tr.x));
  float maxX = std::max(std::max(out.bl.x, out.br.x), std::max(out.tl.x, out.tr.x));
  float minY = std::min(std::min(out.bl.y, out.br.y), std::min(out.tl.y, out.tr.y));
  float maxY = std::max(std::max(out.bl.y, out.br.y), std::max(out.tl.y, out.tr.y));
  return !(maxX < frame.getMinX() || minX > frame.getMaxX() || maxY < frame.getMinY() || minY > frame.getMaxY());
}

// --- creation ------------------------------------------------------------------------------

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

// Like the other factories, deletes the sprite itself on failure, since it is not yet in the
// autorelease pool. A missing texture is no failure: the init methods here show the placeholder
// and return true.
Sprite* Sprite::create(const std::string& filename) {
  auto* s = new Sprite();
  if (s->initWithFile(filename)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
  auto* s = new Sprite();
  if (s->initWithFile(filename, rect)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
  auto* s = new Sprite();
  if (s->initWithTexture(texture)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  auto* s = new Sprite();
  if (s->initWithTexture(texture, rect, rotated)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  auto* s = new Sprite();
  if (s->initWithSpriteFrame(frame)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
  auto* s = new Sprite();
  if (s->initWithSpriteFrameName(frameName)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

// Without a texture or rectangle the quad is empty, and draw() skips it until a setter supplies
// both.
bool Sprite::init() {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  updateQuad();
  return true;
}

bool Sprite::initWithFile(const std::string& filename) {
  return initWithTexture(TextureCache::getInstance().addImage(filename));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
  return initWithTexture(TextureCache::getInstance().addImage(filename), rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
  if (!texture) {
    init();
    showPlaceholder();
    return true;
  }
  return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  if (!texture) {
    showPlaceholder();
    return true;
  }
  // Set before the rectangle, because the texture coordinates are divided by this texture's size.
  _texture = texture;
  setTextureRect(rect, rotated, rect.size);
  return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  // Has to be caught here, as setSpriteFrame ignores null and would leave the sprite empty.
  if (!frame) {
    showPlaceholder();
    return true;
  }
  setSpriteFrame(frame);
  return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
  SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
  if (!frame) log("sprite frame \"%s\" not found; showing a placeholder", frameName.c_str());
  return initWithSpriteFrame(frame);
}

void Sprite::showPlaceholder() {
  // One picture for every sprite that lacks its own: making a fresh one each time cost a
  // frame that spawns sprites of a missing picture more than the rest of the frame.
  static Texture2D* const shared = [] {
    Texture2D* t = Texture2D::createPlaceholder();
    t->retain();
    return t;  // lives for the process
  }();
  Texture2D* tex = shared;
  _texture = tex;
  // The placeholder is untrimmed; an offset left from an earlier frame would push it off centre.
  _unflippedOffset = Vec2::ZERO;
  setTextureRect(Rect(Vec2::ZERO, tex->getContentSize()), false, tex->getContentSize());
}

// --- what is shown -------------------------------------------------------------------------

void Sprite::setTexture(Texture2D* texture) {
  if (texture == _texture.get()) return;
  _texture = texture;
  // A rectangle already chosen is kept, but its coordinates still need rebuilding: a right edge at
  // pixel 64 is 0.5 in a texture 128 wide and 0.25 in one 256 wide.
  if (texture && _rect.size.width <= 0 && _rect.size.height <= 0)
    setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
  else
    updateQuad();
}

// Unlike the overload taking a texture, this one always shows the whole picture, replacing any
// earlier rectangle and offset.
void Sprite::setTexture(const std::string& filename) {
  Texture2D* tex = TextureCache::getInstance().addImage(filename);
  _texture = tex;
  _unflippedOffset = Vec2::ZERO;
  setTextureRect(Rect(Vec2::ZERO, tex->getContentSize()));
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
  _rect = rect;
  _rectRotated = rotated;
  // The qualified call bypasses any override in a subclass. It must come before updateQuad, which
  // centres the rectangle in the content size.
  Node::setContentSize(untrimmedSize);
  updateQuad();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame) return;
  // The frame's rectangle and original size are passed on by reference, so the frame must stay
  // alive until setTextureRect returns.
  RefPtr<SpriteFrame> keep(frame);
  _texture = frame->getTexture();
  _unflippedOffset = frame->getOffset();
  setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
  SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
  if (!frame) {
    log("sprite frame \"%s\" not found; the sprite keeps its picture", frameName.c_str());
    return;
  }
  setSpriteFrame(frame);
}

// Builds a new frame on each call, so compare with isFrameDisplayed rather than by pointer. A
// nine-slice centre is not carried over.
SpriteFrame* Sprite::getSpriteFrame() const {
  if (!_texture) return nullptr;
  return SpriteFrame::createWithTexture(_texture.get(), _rect, _rectRotated, _unflippedOffset, _contentSize);
}

// Compares values, so a separately made but equal frame matches; the texture must be the same
// object, and the original size is not compared.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
  return frame && frame->getTexture() == _texture.get() && frame->getRect() == _rect &&
         frame->isRotated() == _rectRotated && frame->getOffset() == _unflippedOffset;
}

void Sprite::setFlippedX(bool flipped) {
  if (_flippedX == flipped) return;
  _flippedX = flipped;
  updateQuad();
}

void Sprite::setFlippedY(bool flipped) {
  if (_flippedY == flipped) return;
  _flippedY = flipped;
  updateQuad();
}

void Sprite::updateQuad() {
  const float w = _rect.size.width, h = _rect.size.height;
  // Where the trimmed rectangle sits in the content; a flip mirrors it within the content.
  float x0 = (_contentSize.width - w) / 2 + (_flippedX ? -_unflippedOffset.x : _unflippedOffset.x);
  // For a 60 × 40 rectangle in 100 × 80 content with offset (10, 5), the corner lies at (20 + 10,
  // 20 + 5) = (30, 25); flipped in x it lies at (10, 25), leaving on the right the 30 that was on
  // the left.
  float y0 = (_contentSize.height - h) / 2 + (_flippedY ? -_unflippedOffset.y : _unflippedOffset.y);
  _offsetPosition = Vec2(x0, y0);
  _quad.bl.x = _quad.tl.x = x0;
  _quad.br.x = _quad.tr.x = x0 + w;
  _quad.bl.y = _quad.br.y = y0;
  _quad.tl.y = _quad.tr.y = y0 + h;

  float tw = _texture ? static_cast<float>(_texture->getPixelsWide()) : 1.0f;
  float th = _texture ? static_cast<float>(_texture->getPixelsHigh()) : 1.0f;
  // Keeps the divisions below away from zero.
  if (tw <= 0) tw = 1;
  if (th <= 0) th = 1;
  struct UV {
    float u, v;
  };
  UV tl, tr, bl, br;
  if (!_rectRotated) {
    float l = _rect.origin.x / tw, r = (_rect.origin.x + w) / tw;
    float t = _rect.origin.y / th, b = (_rect.origin.y + h) / th;
    tl = {l, t};
    tr = {r, t};
    bl = {l, b};
    br = {r, b};
  } else {
    // Stored turned 90° clockwise: the frame's top edge runs down the sheet region's right side.
    float l = _rect.origin.x / tw, r = (_rect.origin.x + h) / tw;
    // Width and height trade places in the sheet. A 60 × 40 frame at the origin of a 200 × 200
    // texture has r = 0.2 and b = 0.3, so its upright top-left corner reads (0.2, 0) and its
    // top-right (0.2, 0.3).
    float t = _rect.origin.y / th, b = (_rect.origin.y + w) / th;
    tl = {r, t};
    tr = {r, b};
    bl = {l, t};
    br = {l, b};
  }
  // By now the corners are in upright space, so the same swaps serve rotated and unrotated frames.
  if (_flippedX) {
    std::swap(tl, tr);
    std::swap(bl, br);
  }
  if (_flippedY) {
    std::swap(tl, bl);
    std::swap(tr, br);
  }
  _quad.tl.u = tl.u;
  _quad.tl.v = tl.v;
  _quad.tr.u = tr.u;
  _quad.tr.v = tr.v;
  _quad.bl.u = bl.u;
  _quad.bl.v = bl.v;
  _quad.br.u = br.u;
  _quad.br.v = br.v;
}

Color4B Sprite::getVertexColor() const { return premultipliedColor(_displayedColor, _displayedOpacity); }

void Sprite::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
  if (!renderer || !_texture || _rect.size.width <= 0 || _rect.size.height <= 0) return;
  // Fully faded with the plain shader: the quad's colour is all zero and the blend adds nothing
  // to what is below, so it is left out rather than breaking the batch around it.
  if (_displayedOpacity == 0 && (!_shader || _shader.get() == Shader::getDefault()) &&
      (_blend.src == blend::ONE || _blend.src == blend::SRC_ALPHA) &&
      (_blend.dst == blend::ONE_MINUS_SRC_ALPHA || _blend.dst == blend::ONE)) {
    return;
  }
  V2F_C4B_T2F_Quad q;
  if (!transformQuad(_quad, transform, getVertexColor(), renderer->getFrameRect(), q)) return;
  Material m;
  m.texture = _texture.get();
  m.shader = _shader.get();
  m.uniforms = &_uniforms;
  m.blend = _blend;
  renderer->addQuads(m, &q, 1, _globalZOrder);
}

}  // namespace eng
