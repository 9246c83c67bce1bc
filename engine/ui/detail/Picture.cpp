/*
 * Builds the nodes that widgets show (plain or nine-slice sprites, text labels and atlas labels)
 * and hands them out as plain Node pointers. The other functions cast a node back to its real
 * type, and the label setters do nothing for null or another kind of node. fitPicture and
 * unfitPicture are a pair: one shows a picture at a given size, the other brings back its loaded
 * size.
 */
#include "engine/ui/detail/Picture.h"

#include "engine/scene/Label.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

namespace eng::ui::detail {

Node* createPicture(const std::string& name, TextureResType type, bool scale9, const Rect& capInsets) {
  if (name.empty()) return nullptr;
  if (scale9) {
    return type == TextureResType::PLIST ? Scale9Sprite::createWithSpriteFrameName(name, capInsets)
                                         : Scale9Sprite::create(name, capInsets);
  }
  return type == TextureResType::PLIST ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
}

Size pictureSize(Node* picture) {
  if (!picture) return Size::ZERO;
  if (auto* s9 = dynamic_cast<Scale9Sprite*>(picture)) return s9->getOriginalSize();
  return picture->getContentSize();
}

void fitPicture(Node* picture, const Size& size, bool scale9) {
  if (!picture) return;
  if (auto* s9 = dynamic_cast<Scale9Sprite*>(picture)) {
    // A scale left over from before would multiply the preferred size, so it is reset first.
    s9->setScale(1);
    s9->setPreferredSize(size);
    return;
  }
  (void)scale9;
  Size own = picture->getContentSize();
  // Content size does not include the scale, so repeated fits do not add up. A 50 by 20 picture
  // shown at 100 by 60 gets scales 2 and 3; a side of zero gets 1, which avoids dividing by it.
  picture->setScale(own.width > 0 ? size.width / own.width : 1, own.height > 0 ? size.height / own.height : 1);
}

void unfitPicture(Node* picture, bool scale9) {
  if (!picture) return;
  (void)scale9;
  picture->setScale(1);
  if (auto* s9 = dynamic_cast<Scale9Sprite*>(picture)) s9->setPreferredSize(s9->getOriginalSize());
}

namespace {
const std::string& fontOrDefault(const std::string& font) {
  return font.empty() ? Label::getDefaultFontFile() : font;
}
}  // namespace

Node* createTextLabel(const std::string& text, const std::string& font, float size) {
  return Label::createWithTTF(text, fontOrDefault(font), size);
}

void setTextLabelString(Node* label, const std::string& text) {
  if (auto* l = dynamic_cast<Label*>(label)) l->setString(text);
}

void setTextLabelFont(Node* label, const std::string& font, float size) {
  auto* l = dynamic_cast<Label*>(label);
  if (!l) return;
  const std::string& file = fontOrDefault(font);
  // File and size are compared separately, so a new size alone does not set the font file again.
  if (l->getFontFile() != file) l->setFontFile(file);
  if (l->getFontSize() != size) l->setFontSize(size);
}

void setTextLabelAlignment(Node* label, int horizontal, int vertical) {
  auto* l = dynamic_cast<Label*>(label);
  if (!l) return;
  // The numbers are cast with no range check, so callers must stay within 0 to 2.
  auto h = static_cast<TextHAlignment>(horizontal);
  auto v = static_cast<TextVAlignment>(vertical);
  if (l->getHorizontalAlignment() != h || l->getVerticalAlignment() != v) l->setAlignment(h, v);
}

void setTextLabelArea(Node* label, const Size& area) {
  auto* l = dynamic_cast<Label*>(label);
  if (l && l->getDimensions() != area) l->setDimensions(area.width, area.height);
}

Node* createAtlasLabel(const std::string& text, const std::string& charMap, int itemWidth, int itemHeight,
                       int startChar) {
  // The null returned here can be passed on to setAtlasLabelString, where the cast of null gives
  // null and nothing happens.
  if (charMap.empty() || itemWidth <= 0 || itemHeight <= 0) return nullptr;
  return LabelAtlas::create(text, charMap, itemWidth, itemHeight, startChar);
}

void setAtlasLabelString(Node* label, const std::string& text) {
  if (auto* l = dynamic_cast<LabelAtlas*>(label)) l->setString(text);
}

}  // namespace eng::ui::detail
