#pragma once
#include <string>

#include "game/ui/PopBaseLayer.h"

namespace qv {

// The reward for finishing a page of ten levels ("UI_RWJL.csb"), opened by the map's page turn.
// Its closing lets the map fly on to the next page ("mission_layer_close"). Each page pays once:
// replaying a page's last level turns the page again but pays nothing more.
class MissionRewards : public PopBaseLayer {
 public:
  static constexpr const char* kLayout = "UI_RWJL.csb";
  static constexpr int kEntries = 9;
  struct Entry {
    int coins;
    int souls;
  };
  static constexpr Entry kTable[kEntries] = {{300, 10}, {500, 20}, {800, 30}, {800, 30}, {800, 30},
                                             {800, 30}, {800, 30}, {800, 30}, {800, 30}};

  // `currentLevel` is the first level of the new page (11 after page 1).
  static MissionRewards* createWithLv(int currentLevel);
  virtual bool initWithLv(int currentLevel);

  // The finished page whose end `currentLevel` follows: current level / 10, 1..10.
  static int pageFor(int currentLevel);
  // Its entry in the table: page - 1, kept inside the table (after the last level, 101, page
  // 10 pays as the pages before it).
  static int indexFor(int currentLevel);
  static bool isPaid(int currentLevel);

  void menuCallBackGet(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  // One reward flight: from `start` (world) to `target` (world), then `eventName` is posted.
  void getRewardAction(const std::string& image, const eng::Vec2& start, const eng::Vec2& target, const std::string& eventName);
  void beforeRemove() override;

  int getIndex() const { return _index; }
  int getPage() const { return _page; }

  MissionRewards() = default;

 protected:
  eng::Vec2 worldOf(const char* widget) const;

  int _index = 0;
  int _page = 1;
  bool _claimed = false;
};

}  // namespace qv
