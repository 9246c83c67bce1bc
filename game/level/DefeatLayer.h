#pragma once
#include <functional>

#include "game/ui/PopBaseLayer.h"

namespace eng {
class Armature;
}

namespace qv {

// Restarting a level from a popup (the defeat and pause popups). With a life left: one life is
// spent at once, the level start is reported and the closing clouds lead to the scene that
// `nextScene` builds then (a new level scene); true. With none: the first time the shop opens on its lives page inside `popup` (and
// "first_hp" is set), afterwards the not-enough-lives notice goes on the running scene; false.
bool restartLevelFromPopup(PopBaseLayer* popup, int level, std::function<eng::Scene*()> nextScene);

// The defeat popup ("UI_Lose.csb"): restart the level for one life, or back to the map.
class DefeatLayer : public PopBaseLayer {
 public:
  static constexpr const char* kLayout = "UI_Lose.csb";
  static constexpr const char* kRestartButton = "Button_chonglai";
  static constexpr const char* kPicture = "Image_icon";
  static constexpr const char* kArmature = "tanqiu";
  static constexpr const char* kMovement = "shibai";
  // The restart button's pop-in, then the wait before the interstitial ad.
  static constexpr float kButtonPopTime = 0.3f;
  static constexpr float kAdDelay = 1.0f;

  static DefeatLayer* createWithLv(int level);
  virtual bool initWithLv(int level);

  void btnRestart(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  // Back to the map behind the closing clouds; the popup's exit animation is not played.
  void menuCallbackClose(eng::Ref* sender, eng::ui::Widget::TouchEventType type) override;
  // The scenes the closing clouds lead to.
  eng::Scene* toNextSceneRestart();
  eng::Scene* toNextSceneLv();

  int getLevel() const { return _level; }
  bool isLeaving() const { return _leaving; }
  eng::Armature* getArmature() const { return _armature; }

  DefeatLayer() = default;

 protected:
  int _level = 0;
  bool _leaving = false;
  eng::Armature* _armature = nullptr;
};

}  // namespace qv
