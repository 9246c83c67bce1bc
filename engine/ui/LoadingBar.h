#pragma once
#include <string>

#include "engine/ui/Widget.h"

namespace eng::ui {

// A progress bar: the bar picture shown over `percent` of its width, from the left (LEFT, the
// default) or from the right (RIGHT). The content size follows the picture unless
// ignoreContentAdaptWithSize(false) was called.
class LoadingBar : public Widget {
 public:
  enum class Direction { LEFT, RIGHT };

  static LoadingBar* create();
  static LoadingBar* create(const std::string& name, float percent = 0);
  static LoadingBar* create(const std::string& name, TextureResType type, float percent = 0);
  bool init() override;

  void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
  const std::string& getTextureFile() const { return _file; }
  // Clamped to [0, 100].
  void setPercent(float percent);
  float getPercent() const { return _percent; }
  void setDirection(Direction direction) { _direction = direction; }
  Direction getDirection() const { return _direction; }
  void setScale9Enabled(bool enabled);
  bool isScale9Enabled() const { return _scale9; }
  void setCapInsets(const Rect& insets);
  const Rect& getCapInsets() const { return _capInsets; }

  // The part of the content rectangle the bar covers, in the bar's own space.
  Rect getFilledRect() const;
  Node* getPicture() const { return _picture.get(); }
  Size getVirtualRendererSize() const override;
  std::string getDescription() const override { return "LoadingBar"; }

  LoadingBar() = default;

 protected:
  void onSizeChanged() override;
  void visitRenderer(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

  std::string _file;
  TextureResType _type = TextureResType::LOCAL;
  float _percent = 0;
  Direction _direction = Direction::LEFT;
  bool _scale9 = false;
  Rect _capInsets;
  RefPtr<Node> _picture;
};

}  // namespace eng::ui
