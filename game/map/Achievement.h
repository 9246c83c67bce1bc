#pragma once
#include "game/ui/PopBaseLayer.h"

namespace qv {

// Six achievements, each with a share button that is offered once the achievement is finished
// and its reward not yet collected. Sharing goes through the host; its answer
// ("shared_achievement" with the number) pays the reward in coins and souls.
class Achievement : public PopBaseLayer {
 public:
  static constexpr const char* kLayout = "UI_newCJ.csb";
  static constexpr int kCount = 6;
  struct Reward {
    int coins;
    int souls;
  };
  static constexpr Reward kRewards[kCount] = {{200, 10}, {1000, 50}, {400, 20}, {800, 40}, {200, 10}, {600, 30}};

  static Achievement* create();
  bool init() override;
  using PopBaseLayer::init;

  // A share button (its tag is the achievement): on release only. Closing is off until the
  // host answers.
  void menuShareCallback(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void eventGetReward(eng::EventCustom* event);
  // Closing back on; an achievement 0..5 not yet collected is paid, marked and loses its button.
  void getRewards(int n);

  Achievement() = default;

 protected:
  eng::ui::Widget* shareButton(int n) const;
};

}  // namespace qv
