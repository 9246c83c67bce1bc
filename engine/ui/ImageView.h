#pragma once
#include <string>

#include "engine/ui/PictureWidget.h"

namespace eng::ui {

// One picture. Its content size follows the picture unless ignoreContentAdaptWithSize(false)
// was called; then the picture is stretched (nine-slice) or scaled to the size.
class ImageView : public PictureWidget {
 public:
  static ImageView* create();
  static ImageView* create(const std::string& name, TextureResType type = TextureResType::LOCAL);

  std::string getDescription() const override { return "ImageView"; }

  ImageView() = default;
};

}  // namespace eng::ui
