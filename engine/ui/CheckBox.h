#pragma once
#include <functional>
#include <string>

#include "engine/ui/Widget.h"

namespace eng::ui {

enum class CheckBoxEventType { SELECTED, UNSELECTED };

// A box that a tap selects or clears. Pictures: the background, the background while pressed
// ("selected background"), the cross shown while selected, and disabled versions of the
// background and the cross (each falls back to its normal picture). A touch that ends inside
// the box first reports ENDED to the touch callback, then toggles the box and reports SELECTED
// or UNSELECTED. setSelected changes the state without any event.
class CheckBox : public Widget {
 public:
  using EventType = CheckBoxEventType;
  using EventCallback = std::function<void(Ref*, CheckBoxEventType)>;

  static CheckBox* create();
  static CheckBox* create(const std::string& background, const std::string& cross,
                          TextureResType type = TextureResType::LOCAL);
  static CheckBox* create(const std::string& background, const std::string& backgroundSelected,
                          const std::string& cross, const std::string& backgroundDisabled,
                          const std::string& crossDisabled, TextureResType type = TextureResType::LOCAL);
  bool init() override;

  void loadTextures(const std::string& background, const std::string& backgroundSelected,
                    const std::string& cross, const std::string& backgroundDisabled,
                    const std::string& crossDisabled, TextureResType type = TextureResType::LOCAL);
  void loadTextureBackGround(const std::string& name, TextureResType type = TextureResType::LOCAL);
  void loadTextureBackGroundSelected(const std::string& name, TextureResType type = TextureResType::LOCAL);
  void loadTextureFrontCross(const std::string& name, TextureResType type = TextureResType::LOCAL);
  void loadTextureBackGroundDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
  void loadTextureFrontCrossDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);

  void setSelected(bool selected);
  bool isSelected() const { return _selected; }
  void addEventListener(EventCallback callback) { _eventCallback = std::move(callback); }

  // Which pictures are on show.
  bool isCrossShown() const;
  Node* getBackgroundPicture() const { return _bg.get(); }
  Node* getCrossPicture() const { return _cross.get(); }

  Size getVirtualRendererSize() const override;
  std::string getDescription() const override { return "CheckBox"; }
  void onTouchEnded(Touch* touch, Event* event) override;

  CheckBox() = default;

 protected:
  void load(RefPtr<Node>& slot, const std::string& name, TextureResType type, int z);
  void updateLook();
  void onPressStateChangedToNormal() override { updateLook(); }
  void onPressStateChangedToPressed() override { updateLook(); }
  void onPressStateChangedToDisabled() override { updateLook(); }
  void onSizeChanged() override;

  RefPtr<Node> _bg, _bgSelected, _cross, _bgDisabled, _crossDisabled;
  bool _selected = false;
  EventCallback _eventCallback;
};

}  // namespace eng::ui
