#pragma once
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

namespace eng::ui {
class Button;
class Timeline;
}  // namespace eng::ui

namespace qv {

// The story cut-scene ("CG.csb", animation "act") on the very first run, with a skip button
// that appears after a while.
class StoryLayer : public eng::Layer {
 public:
  static StoryLayer* createWithTag(int tag);
  bool initWithTag(int tag);
  void startAction();

 protected:
  int _tag = 0;
  eng::RefPtr<eng::ui::Timeline> _timeline;
};

class StoryScene : public eng::Scene {
 public:
  static StoryScene* create();
  bool init() override;
  void onExit() override;

  void menuSkip(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

 protected:
  void firstStep();
  void showSkip();
  void closeStory();

  StoryLayer* _story = nullptr;
  eng::ui::Button* _skip = nullptr;
  bool _closing = false;
};

}  // namespace qv
