#pragma once
#include <string>

#include "engine/ui/Widget.h"

namespace eng::ui {

// A button with a normal, a pressed and a disabled picture and an optional title. A missing
// pressed or disabled picture falls back to the normal one. Touch is enabled from the start.
// Its content size follows the normal picture unless ignoreContentAdaptWithSize(false) was
// called; then the pictures are stretched (nine-slice) or scaled to the size.
class Button : public Widget {
 public:
  static Button* create();
  static Button* create(const std::string& normal, const std::string& pressed = "",
                        const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
  bool init() override;

  void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                    TextureResType type = TextureResType::LOCAL);
  void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
  void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
  void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
  const std::string& getNormalFile() const { return _normal.name; }
  const std::string& getPressedFile() const { return _pressed.name; }
  const std::string& getDisabledFile() const { return _disabled.name; }

  void setScale9Enabled(bool enabled);
  bool isScale9Enabled() const { return _scale9; }
  // Cap insets of the nine-slice pictures, in picture pixels from the top-left.
  void setCapInsets(const Rect& insets);
  const Rect& getCapInsets() const { return _capInsets; }

  void setTitleText(const std::string& text);
  const std::string& getTitleText() const { return _titleText; }
  void setTitleColor(const Color3B& color);
  const Color3B& getTitleColor() const { return _titleColor; }
  void setTitleFontSize(float size);
  float getTitleFontSize() const { return _titleFontSize; }
  void setTitleFontName(const std::string& font);
  const std::string& getTitleFontName() const { return _titleFont; }
  // The title's label, or null while there is no title.
  Node* getTitleRenderer() const { return _title.get(); }

  // The picture on show for the current state (null when none is loaded).
  Node* getCurrentPicture() const { return _current; }
  Node* getNormalPicture() const { return _normal.node.get(); }
  Node* getPressedPicture() const { return _pressed.node.get(); }
  Node* getDisabledPicture() const { return _disabled.node.get(); }

  Size getVirtualRendererSize() const override;
  std::string getDescription() const override { return "Button"; }

  Button() = default;

 protected:
  struct Slot {
    std::string name;
    TextureResType type = TextureResType::LOCAL;
    RefPtr<Node> node;
  };
  void loadSlot(Slot& slot, const std::string& name, TextureResType type);
  void show(Node* picture);
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  void onPressStateChangedToDisabled() override;
  void onSizeChanged() override;
  void rebuildTitle();

  Slot _normal, _pressed, _disabled;
  Node* _current = nullptr;
  bool _scale9 = false;
  Rect _capInsets;
  std::string _titleText;
  std::string _titleFont;
  float _titleFontSize = 14;
  Color3B _titleColor = Color3B::WHITE;
  RefPtr<Node> _title;
};

}  // namespace eng::ui
