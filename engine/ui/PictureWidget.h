#pragma once
#include <string>

#include "engine/ui/Widget.h"

namespace eng::ui {

// A widget that shows one picture, optionally nine-slice, centred in its content rectangle. Its
// content size follows the picture unless ignoreContentAdaptWithSize(false) was called; then the
// picture is stretched (nine-slice) or scaled to the size.
class PictureWidget : public Widget {
 public:
  bool init() override;

  void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
  const std::string& getTextureFile() const { return _file; }
  TextureResType getTextureType() const { return _type; }
  void setScale9Enabled(bool enabled);
  bool isScale9Enabled() const { return _scale9; }
  void setCapInsets(const Rect& insets);
  const Rect& getCapInsets() const { return _capInsets; }

  Node* getPicture() const { return _picture.get(); }
  Size getVirtualRendererSize() const override;

 protected:
  PictureWidget() = default;
  void onSizeChanged() override;

  std::string _file;
  TextureResType _type = TextureResType::LOCAL;
  bool _scale9 = false;
  Rect _capInsets;
  RefPtr<Node> _picture;
};

}  // namespace eng::ui
