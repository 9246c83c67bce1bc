#pragma once
#include "game/ui/PopBaseLayer.h"

namespace qv {

// The star rewards ("UI_XXJL.csb"): one row per block of 20 levels, paid once when all 60 stars
// of the block are won. A paid row is remembered in the store and shows no claim button again.
class StarsRewards : public PopBaseLayer {
 public:
  static constexpr const char* kLayout = "UI_XXJL.csb";
  static constexpr int kRows = 5;
  static constexpr int kStarsNeeded = 60;
  enum Currency : int { COINS = 0, SOULS = 1 };
  struct Row {
    int firstLevel;
    int lastLevel;
    int currency;
    int amount;
  };
  static constexpr Row kRowTable[kRows] = {
      {1, 20, COINS, 300}, {21, 40, SOULS, 10}, {41, 60, SOULS, 30}, {61, 80, SOULS, 50}, {81, 100, SOULS, 80}};

  static StarsRewards* create();
  bool init() override;
  using PopBaseLayer::init;

  // The stars won in levels first..last.
  static int getLvStars(int first, int last);
  // A row can be claimed: complete and not yet paid.
  static bool isClaimable(int row);

  // A row's claim button (its tag is the row): on release only.
  void menuCallbackGet(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

  StarsRewards() = default;
};

}  // namespace qv
