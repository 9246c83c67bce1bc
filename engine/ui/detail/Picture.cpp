#include "engine/ui/detail/Picture.h"

#include "engine/scene/Sprite.h"

namespace eng::ui::detail {

Node* createPicture(const std::string& name, TextureResType type, bool scale9, const Rect& capInsets) {
  if (name.empty()) return nullptr;
  (void)scale9;
  (void)capInsets;
  Sprite* s = type == TextureResType::PLIST ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
  return s;
}

Size pictureSize(Node* picture) { return picture ? picture->getContentSize() : Size::ZERO; }

void fitPicture(Node* picture, const Size& size, bool scale9) {
  if (!picture) return;
  (void)scale9;
  Size own = picture->getContentSize();
  picture->setScale(own.width > 0 ? size.width / own.width : 1, own.height > 0 ? size.height / own.height : 1);
}

void unfitPicture(Node* picture, bool scale9) {
  if (!picture) return;
  (void)scale9;
  picture->setScale(1);
}

Node* createTextLabel(const std::string&, const std::string&, float) { return nullptr; }
void setTextLabelString(Node*, const std::string&) {}
void setTextLabelFont(Node*, const std::string&, float) {}
void setTextLabelAlignment(Node*, int, int) {}
void setTextLabelArea(Node*, const Size&) {}

Node* createAtlasLabel(const std::string&, const std::string&, int, int, int) { return nullptr; }
void setAtlasLabelString(Node*, const std::string&) {}

}  // namespace eng::ui::detail
