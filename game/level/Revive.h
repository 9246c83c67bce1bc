#pragma once
#include "game/ui/PopBaseLayer.h"

namespace eng {
class Armature;
}

namespace qv {

// The revive offer ("UI_FuHuo.csb"), opened when a lost level can still be saved. Reviving
// closes it and, once it has gone, posts "game_revive": the level goes on with three more shots.
// Closing it with the close button instead leads to the defeat popup.
class Revive : public PopBaseLayer {
 public:
  static constexpr const char* kLayout = "UI_FuHuo.csb";
  static constexpr const char* kReviveButton = "Button_fuhuoanniu";
  static constexpr const char* kPicture = "Image_houzi";
  static constexpr const char* kArmature = "houzi_fuhuo";
  static constexpr const char* kMovement = "fuhuo";

  static Revive* createWithLv(int level);
  virtual bool initWithLv(int level);

  void menuReviveCallback(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  // Clears leadsToDefeat and closes the popup.
  void getRevive();
  // Gone: the defeat popup follows, or "game_revive" after a revive.
  void beforeRemove() override;

  int getLevel() const { return _level; }
  bool getLeadsToDefeat() const { return leadsToDefeat; }
  eng::Armature* getArmature() const { return _armature; }

  Revive() = default;

 protected:
  int _level = 0;
  bool leadsToDefeat = true;
  eng::Armature* _armature = nullptr;
};

}  // namespace qv
