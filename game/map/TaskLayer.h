#pragma once
#include <string>

#include "engine/base/Math.h"
#include "game/core/TaskData.h"
#include "game/ui/PopBaseLayer.h"

namespace eng {
class Sprite;
}

namespace qv {

// The level's goal popup, opened by the level scene as the level starts: it shows what to do
// (the goal icon and count) for 1.6 s, then hands a copy of the icon to the HUD with
// "target_action" and closes; its removal posts "guide_layer".
class TaskLayer : public PopBaseLayer {
 public:
  static constexpr const char* kLayout = "UI_MuBiao.csb";
  static constexpr float kShowTime = 1.6f;
  static constexpr const char* kKeyGoalImage = "key_hole.png";
  static constexpr const char* kBallGoalImage = "UI_ball_green.png";

  static TaskLayer* createWithLv(int level);
  virtual bool initWithLv(int level);

  // The timer's end: hides the icon, sends a new one on top of the running scene with
  // "target_action" and closes.
  void delayToClose(float dt);
  void beforeRemove() override;

  int getLevel() const { return _level; }
  const LvTarget& getTarget() const { return _target; }
  const std::string& getGoalImage() const { return _goalImage; }
  eng::Sprite* getGoalSprite() const { return _goalSprite; }

  TaskLayer() = default;

 protected:
  // Where the layout's goal icon placeholder is on screen (the centre when it has none).
  eng::Vec2 iconWorldPosition() const;

  int _level = 0;
  LvTarget _target;
  std::string _goalImage;
  eng::Sprite* _goalSprite = nullptr;  // a child of the layout
};

}  // namespace qv
