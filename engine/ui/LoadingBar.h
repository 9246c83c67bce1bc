#pragma once
#include <string>

#include "engine/ui/PictureWidget.h"

namespace eng::ui {

// A progress bar: the bar picture shown over `percent` of its width, from the left (LEFT, the
// default) or from the right (RIGHT). The content size follows the picture unless
// ignoreContentAdaptWithSize(false) was called.
class LoadingBar : public PictureWidget {
 public:
  enum class Direction { LEFT, RIGHT };

  static LoadingBar* create();
  static LoadingBar* create(const std::string& name, float percent = 0);
  static LoadingBar* create(const std::string& name, TextureResType type, float percent = 0);

  // Clamped to [0, 100].
  void setPercent(float percent);
  float getPercent() const { return _percent; }
  void setDirection(Direction direction) { _direction = direction; }
  Direction getDirection() const { return _direction; }

  // The part of the content rectangle the bar covers, in the bar's own space.
  Rect getFilledRect() const;
  std::string getDescription() const override { return "LoadingBar"; }

  LoadingBar() = default;

 protected:
  void visitRenderer(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

  float _percent = 0;
  Direction _direction = Direction::LEFT;
};

}  // namespace eng::ui
