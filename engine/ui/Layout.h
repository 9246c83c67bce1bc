#pragma once
#include <string>

#include "engine/ui/Widget.h"

namespace eng::ui {

// A plain container widget of a given size, anchored at its bottom-left corner. It may fill its
// rectangle with a colour, show a background picture stretched over it, and clip its children
// (and their touches) to its rectangle.
class Layout : public Widget {
 public:
  enum class BackGroundColorType { NONE, SOLID };

  static Layout* create();
  bool init() override;

  void setClippingEnabled(bool enabled) { _clipping = enabled; }
  bool isClippingEnabled() const { return _clipping; }

  void setBackGroundColorType(BackGroundColorType type) { _colorType = type; }
  BackGroundColorType getBackGroundColorType() const { return _colorType; }
  void setBackGroundColor(const Color3B& color) { _bgColor = color; }
  const Color3B& getBackGroundColor() const { return _bgColor; }
  void setBackGroundColorOpacity(uint8_t opacity) { _bgOpacity = opacity; }
  uint8_t getBackGroundColorOpacity() const { return _bgOpacity; }

  void setBackGroundImage(const std::string& name, TextureResType type = TextureResType::LOCAL);
  void setBackGroundImageScale9Enabled(bool enabled);
  void setBackGroundImageCapInsets(const Rect& insets);
  const std::string& getBackGroundImageFile() const { return _bgFile; }
  Node* getBackGroundImage() const { return _bgImage.get(); }

  std::string getDescription() const override { return "Layout"; }
  void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;
  void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

  Layout() = default;

 protected:
  bool isClippingChildren() const override { return _clipping; }
  void onSizeChanged() override;

  bool _clipping = false;
  BackGroundColorType _colorType = BackGroundColorType::NONE;
  Color3B _bgColor = Color3B::WHITE;
  uint8_t _bgOpacity = 255;
  std::string _bgFile;
  TextureResType _bgType = TextureResType::LOCAL;
  bool _bgScale9 = false;
  Rect _bgInsets;
  RefPtr<Node> _bgImage;
};

}  // namespace eng::ui
