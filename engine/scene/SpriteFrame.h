#pragma once
#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"

namespace eng {

// A rectangle of a texture that a sprite shows. The rectangle is in texture pixels with the
// origin at the top-left and has the frame's upright size; a rotated frame is stored in the
// sheet turned 90° clockwise, so it covers rect.height × rect.width pixels there. A trimmed
// frame remembers the untrimmed size and where its rectangle's centre sits relative to the
// untrimmed centre (offset, y up).
class SpriteFrame : public Ref {
 public:
  static SpriteFrame* create(const std::string& filename, const Rect& rect);
  static SpriteFrame* create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                             const Size& originalSize);
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                        const Size& originalSize);
  bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize);

  Texture2D* getTexture() const { return _texture.get(); }
  void setTexture(Texture2D* texture) { _texture = texture; }
  const Rect& getRect() const { return _rect; }
  void setRect(const Rect& rect) { _rect = rect; }
  bool isRotated() const { return _rotated; }
  void setRotated(bool rotated) { _rotated = rotated; }
  const Vec2& getOffset() const { return _offset; }
  void setOffset(const Vec2& offset) { _offset = offset; }
  const Size& getOriginalSize() const { return _originalSize; }
  void setOriginalSize(const Size& size) { _originalSize = size; }
  // Optional nine-slice centre (in the frame's upright space, origin top-left) for Scale9Sprite.
  bool hasCenterRect() const { return _hasCenterRect; }
  const Rect& getCenterRect() const { return _centerRect; }
  void setCenterRect(const Rect& rect) {
    _centerRect = rect;
    _hasCenterRect = true;
  }
  SpriteFrame* clone() const;

  SpriteFrame() = default;

 protected:
  RefPtr<Texture2D> _texture;
  Rect _rect;
  bool _rotated = false;
  Vec2 _offset;
  Size _originalSize;
  Rect _centerRect;
  bool _hasCenterRect = false;
};

}  // namespace eng
