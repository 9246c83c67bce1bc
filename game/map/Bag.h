#pragma once
#include <string>
#include <vector>

#include "game/ui/PopBaseLayer.h"

namespace eng {
class Label;
class Sprite;
}  // namespace eng

namespace qv {

// Everything the player owns, one slot per kind with a count; a tap on a slot shows a short
// description in a tooltip that jumps out of it.
class Bag : public PopBaseLayer {
 public:
  static constexpr const char* kLayout = "UI_BB.csb";

  struct BagItem {
    std::string image;    // sprite frame
    std::string textKey;  // the description's text key
    int count = 0;
  };

  static Bag* create();
  bool init() override;
  using PopBaseLayer::init;

  void menuItemCallback(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

  const std::vector<BagItem>& getItems() const { return _items; }
  eng::Sprite* getTooltip() const { return _tooltip; }
  eng::Label* getTooltipLabel() const { return _tooltipLabel; }

  Bag() = default;

 protected:
  void buildItems();

  std::vector<BagItem> _items;
  eng::Sprite* _tooltip = nullptr;      // a child of the bag
  eng::Label* _tooltipLabel = nullptr;  // a child of the tooltip
};

}  // namespace qv
