/*
 * Fills a node's content size with up to nine quads cut from one sprite frame. The requested
 * insets stay in _capInsets, and resolveInsets derives from them the clamped centre rectangle
 * _insets, which the inset getters and draw use. It has to run again whenever the frame or the
 * request changes, because the result depends on the picture's size. Drawing lays matching cut
 * lines over the picture and the content, then submits the cells between them in one call.
 */
#include "engine/scene/Scale9Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

namespace eng {

// Has no frame yet, so draw submits nothing until setSpriteFrame supplies one.
Scale9Sprite* Scale9Sprite::create() { return createAutoreleased<Scale9Sprite>(); }

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
  Texture2D* tex = TextureCache::getInstance().addImage(file);
  return createWithSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(Vec2::ZERO, tex->getContentSize())),
                               capInsets);
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
  Texture2D* tex = TextureCache::getInstance().addImage(file);
  // The caller's rectangle was meant for the real picture, so a placeholder is shown whole
  // instead.
  Rect r = tex->isPlaceholder() ? Rect(Vec2::ZERO, tex->getContentSize()) : rect;
  return createWithSpriteFrame(SpriteFrame::createWithTexture(tex, r), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  auto* s = new Scale9Sprite();
  if (!s->initWithSpriteFrame(frame, capInsets)) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
  SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
  // The null frame is passed on; initWithSpriteFrame replaces it with a placeholder.
  if (!frame) log("sprite frame \"%s\" not found; showing a placeholder", name.c_str());
  return createWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::init() {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  return true;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  init();
  if (!frame) {
    Texture2D* ph = Texture2D::createPlaceholder();
    frame = SpriteFrame::createWithTexture(ph, Rect(Vec2::ZERO, ph->getContentSize()));
  }
  // Stored before the frame is set, because setSpriteFrame resolves the insets from this value.
  _capInsets = capInsets;
  setSpriteFrame(frame);
  return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame) return;
  // The first frame gives the node its own size. Later frames leave the size alone as long as
  // either dimension is above zero.
  bool sized = _frame && (_contentSize.width > 0 || _contentSize.height > 0);
  _frame = frame;
  if (!sized) Node::setContentSize(frame->getRect().size);
  resolveInsets();
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  _capInsets = capInsets;
  setSpriteFrame(frame);
}

void Scale9Sprite::setCapInsets(const Rect& insets) {
  _capInsets = insets;
  resolveInsets();
}

void Scale9Sprite::resolveInsets() {
  Size s = getOriginalSize();
  // Only a request with no size and a zero origin means thirds: a 60x30 picture then gets the
  // centre (20, 10, 20, 10).
  if (_capInsets.size.width <= 0 && _capInsets.size.height <= 0 && _capInsets.origin == Vec2::ZERO) {
    _insets = Rect(s.width / 3, s.height / 3, s.width / 3, s.height / 3);
    return;
  }
  // Keeps the centre inside the picture so that no cap is negative. In a 30 wide picture, x 10
  // with width 50 becomes width 20, leaving a right cap of 0.
  float x = clampf(_capInsets.origin.x, 0, s.width), y = clampf(_capInsets.origin.y, 0, s.height);
  float w = clampf(_capInsets.size.width, 0, s.width - x), h = clampf(_capInsets.size.height, 0, s.height - y);
  _insets = Rect(x, y, w, h);
}

float Scale9Sprite::getInsetRight() const { return getOriginalSize().width - _insets.getMaxX(); }
float Scale9Sprite::getInsetBottom() const { return getOriginalSize().height - _insets.getMaxY(); }

// Moves one edge of the centre and keeps the opposite one. With a 60 wide picture in thirds, a
// left inset of 10 gives width 60 - 10 - 20 = 30. Like the three setters below, it starts from the
// resolved insets and stores the result as the request, so default thirds become fixed pixels that
// a later frame does not recompute.
void Scale9Sprite::setInsetLeft(float v) {
  Size s = getOriginalSize();
  setCapInsets(Rect(v, _insets.origin.y, s.width - v - getInsetRight(), _insets.size.height));
}
void Scale9Sprite::setInsetTop(float v) {
  Size s = getOriginalSize();
  setCapInsets(Rect(_insets.origin.x, v, _insets.size.width, s.height - v - getInsetBottom()));
}
// The origin stays and only the width changes, so the left inset is unaffected.
void Scale9Sprite::setInsetRight(float v) {
  Size s = getOriginalSize();
  setCapInsets(Rect(_insets.origin.x, _insets.origin.y, s.width - _insets.origin.x - v, _insets.size.height));
}
void Scale9Sprite::setInsetBottom(float v) {
  Size s = getOriginalSize();
  setCapInsets(Rect(_insets.origin.x, _insets.origin.y, _insets.size.width, s.height - _insets.origin.y - v));
}

void Scale9Sprite::draw(Renderer* renderer, const AffineTransform& t, uint32_t flags) {
  if (!renderer || !_frame || !_frame->getTexture()) return;
  Texture2D* tex = _frame->getTexture();
  const Rect& fr = _frame->getRect();
  const float w = fr.size.width, h = fr.size.height;
  const float W = _contentSize.width, H = _contentSize.height;
  if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return;
  float tw = static_cast<float>(tex->getPixelsWide()), th = static_cast<float>(tex->getPixelsHigh());
  if (tw <= 0 || th <= 0) return;

  // Upright picture space (u right, v down) to texture coordinates.
  auto uvAt = [&](float u, float v, float& outU, float& outV) {
    if (!_frame->isRotated()) {
      outU = (fr.origin.x + u) / tw;
      outV = (fr.origin.y + v) / th;
    } else {
      // A rotated frame lies a quarter turn clockwise in the texture, while its rectangle keeps
      // the upright size. For a 40x20 picture at the origin, the upright top-left corner is at
      // (20, 0) and the top-right at (20, 40).
      outU = (fr.origin.x + (h - v)) / tw;
      outV = (fr.origin.y + u) / th;
    }
  };

  float us[4], vs[4], xs[4], ys[4];
  int cols = 3;
  if (!_scale9Enabled) {
    // A single cell goes through the same loop below, using just the first two entries of each
    // array.
    cols = 1;
    us[0] = 0;
    us[1] = w;
    vs[0] = 0;
    vs[1] = h;
    xs[0] = 0;
    xs[1] = W;
    ys[0] = 0;
    ys[1] = H;
  } else {
    float left = _insets.origin.x, right = w - _insets.getMaxX();
    float top = _insets.origin.y, bottom = h - _insets.getMaxY();
    // Picture cuts run from the top down, whereas the ys cuts below run from the bottom up.
    us[0] = 0;
    us[1] = left;
    us[2] = w - right;
    us[3] = w;
    vs[0] = 0;
    vs[1] = top;
    vs[2] = h - bottom;
    vs[3] = h;
    // Caps wider than the content shrink in proportion.
    float sx = left + right > W ? W / (left + right) : 1;
    float sy = top + bottom > H ? H / (top + bottom) : 1;
    // Caps of 20 and 20 in a content width of 30 scale by 0.75 to 15 each, so both inner cuts meet
    // at 15 and the centre column vanishes.
    xs[0] = 0;
    xs[1] = left * sx;
    xs[2] = W - right * sx;
    xs[3] = W;
    ys[0] = 0;
    ys[1] = bottom * sy;
    ys[2] = H - top * sy;
    ys[3] = H;
  }

  // Premultiplied to suit the default blend function.
  Color4B color = premultipliedColor(_displayedColor, _displayedOpacity);
  Rect frameRect = renderer->getFrameRect();
  V2F_C4B_T2F_Quad quads[9];
  size_t n = 0;
  for (int j = 0; j < cols; ++j) {      // rows from the bottom
    for (int i = 0; i < cols; ++i) {    // columns from the left
      // Skips cells without area, such as those of a zero inset or a squeezed-out centre.
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      // Flips the row order: with three rows, the bottom one (j = 0) takes the picture between
      // vs[2] and vs[3].
      float vTop = vs[cols - 1 - j], vBottom = vs[cols - j];
      V2F_C4B_T2F_Quad local;
      local.bl.x = local.tl.x = xs[i];
      local.br.x = local.tr.x = xs[i + 1];
      local.bl.y = local.br.y = ys[j];
      local.tl.y = local.tr.y = ys[j + 1];
      uvAt(us[i], vBottom, local.bl.u, local.bl.v);
      uvAt(us[i + 1], vBottom, local.br.u, local.br.v);
      uvAt(us[i], vTop, local.tl.u, local.tl.v);
      uvAt(us[i + 1], vTop, local.tr.u, local.tr.v);
      // When transformQuad returns false, n stays put and the next cell reuses the slot, so the
      // submitted quads have no gaps.
      if (transformQuad(local, t, color, frameRect, quads[n])) ++n;
    }
  }
  if (n == 0) return;
  Material m;
  m.texture = tex;
  m.blend = _blend;
  renderer->addQuads(m, quads, n, _globalZOrder);
}

}  // namespace eng
