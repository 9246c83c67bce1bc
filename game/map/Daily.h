#pragma once
#include <cstdint>

#include "game/ui/PopBaseLayer.h"

namespace qv {

// The daily login popup ("UI_MeiRiDengLu.csb"): a seven-day reward track. Consecutive days move
// the streak on, a missed day starts it again at day 1 (so that day offers day 1 and the next
// one offers day 1 once more), and after day 7 the track starts over. The login is stored when
// the popup is built, so closing it without claiming forfeits the day.
//
// Days are calendar days of the local time zone: yesterday is the day before today's local
// midnight, whatever its length (23 or 25 hours on the days the clocks change).
class Daily : public PopBaseLayer {
 public:
  static constexpr const char* kLayout = "UI_MeiRiDengLu.csb";
  static constexpr const char* kClaimButton = "Button_lingqu";
  static constexpr int kDays = 7;
  enum Kind : int { KIND_COINS = 1, KIND_SOULS = 2, KIND_PROP = 3 };
  struct Reward {
    int kind;
    int amount;
    const char* image;
  };
  static const Reward kTrack[kDays];

  static Daily* create();
  bool init() override;
  using PopBaseLayer::init;

  // Local midnight `daysBack` calendar days before the day that holds `now` (0: today's).
  static int64_t localMidnight(int64_t now, int daysBack = 0);
  // A login at `now` continues the streak when the last one lay on the calendar day before, or
  // there was none (0).
  static bool streakContinues(int64_t lastLogin, int64_t now);
  // Where a day's reward icon flies: right-top or left-bottom plus the track's offset.
  static eng::Vec2 flightTarget(int day);

  void menuGetCallback(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void beforeRemove() override;

  int getDay() const { return _day; }
  bool isClaimed() const { return _claimed; }

  Daily() = default;

 protected:
  // Stores the reward of `_day`; false when the store refused it.
  bool grant();

  int _day = 1;
  bool _claimed = false;
};

}  // namespace qv
