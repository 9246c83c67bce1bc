/*
 * Builds sprite frames, which pair a texture with a rectangle and its trim data. The factories all
 * lead to the five-argument createWithTexture, where initWithTexture fills in the fields; without
 * a texture it refuses, and the caller gets null instead of a frame.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/render/TextureCache.h"

namespace eng {

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
  return create(filename, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
  return createWithTexture(TextureCache::getInstance().addImage(filename), rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
  return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
  auto* f = new SpriteFrame();
  if (!f->initWithTexture(texture, rect, rotated, offset, originalSize)) {
    delete f;
    return nullptr;
  }
  f->autorelease();
  return f;
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
  if (!texture) return false;
  _texture = texture;
  _rect = rect;
  _rotated = rotated;
  _offset = offset;
  // An original size lacking either dimension counts as not given: (0, 50) with a 30 × 20
  // rectangle becomes 30 × 20.
  _originalSize = originalSize.width > 0 && originalSize.height > 0 ? originalSize : rect.size;
  return true;
}

// The copy shares the texture. The centre is copied only when present, because setCenterRect also
// marks it as set.
SpriteFrame* SpriteFrame::clone() const {
  SpriteFrame* f = createWithTexture(_texture.get(), _rect, _rotated, _offset, _originalSize);
  if (f && _hasCenterRect) f->setCenterRect(_centerRect);
  return f;
}

}  // namespace eng
