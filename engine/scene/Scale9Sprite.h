#pragma once
#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace eng {

// A picture cut into nine parts by its cap insets: the corners keep their size, the edges
// stretch along one axis and the centre along both, to fill the content size. Cap insets are
// the centre rectangle in the picture's own pixels (origin top-left); an empty rectangle means
// the middle third each way. Caps that do not fit a small content size shrink in proportion.
class Scale9Sprite : public Node {
 public:
  static Scale9Sprite* create();
  static Scale9Sprite* create(const std::string& file, const Rect& capInsets = Rect::ZERO);
  static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
  static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
  static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);
  bool init() override;
  bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

  // Keeps the content size unless it was never set (then it becomes the picture's size).
  void setSpriteFrame(SpriteFrame* frame);
  void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
  SpriteFrame* getSpriteFrame() const { return _frame.get(); }
  void setCapInsets(const Rect& insets);
  const Rect& getCapInsets() const { return _capInsets; }
  void setInsetLeft(float v);
  void setInsetTop(float v);
  void setInsetRight(float v);
  void setInsetBottom(float v);
  float getInsetLeft() const { return _insets.origin.x; }
  float getInsetTop() const { return _insets.origin.y; }
  float getInsetRight() const;
  float getInsetBottom() const;
  void setPreferredSize(const Size& size) { setContentSize(size); }
  Size getPreferredSize() const { return _contentSize; }
  // The picture's own size.
  Size getOriginalSize() const { return _frame ? _frame->getRect().size : Size::ZERO; }
  // Off: the whole picture stretches like a plain sprite.
  void setScale9Enabled(bool enabled) { _scale9Enabled = enabled; }
  bool isScale9Enabled() const { return _scale9Enabled; }
  void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
  const BlendFunc& getBlendFunc() const { return _blend; }

  void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

  Scale9Sprite() = default;

 protected:
  void resolveInsets();

  RefPtr<SpriteFrame> _frame;
  Rect _capInsets;  // as given
  Rect _insets;     // resolved centre rectangle
  bool _scale9Enabled = true;
  BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace eng
