#pragma once
#include <string>

#include "game/ui/PopBaseLayer.h"

namespace eng::ui {
class Button;
class ScrollView;
class TextAtlas;
}  // namespace eng::ui

namespace qv {

// The two-page shop: souls buy coins (page 1) or lives (page 2). Every exchange is stored at
// once; the flights of coins and hearts that follow are only the show.
class Shop : public PopBaseLayer {
 public:
  static constexpr const char* kLayout = "UI_Shop.csb";
  static constexpr int kCoinPage = 1;
  static constexpr int kHpPage = 2;

  struct Offer {
    const char* button;
    int souls;   // the price
    int amount;  // what it gets
    bool lives;  // lives (else coins)
    const char* icon;  // where the flight starts
  };
  static const Offer kOffers[6];

  // The shop showing page 1 (coins) or 2 (lives); the opener adds it.
  static Shop* createWithPage(int page);
  virtual bool initWithPage(int page);

  // Pages other than 1 and 2 are ignored.
  void turnPage(int page, float duration);
  void menuPageCallBack(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void menuBuyCallBack(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  // Takes the souls, or opens the souls notice and answers false when there are too few.
  bool paySoul(int souls);
  void getCoin(int coins, const std::string& iconWidget);
  void getHp(int lives, const std::string& iconWidget);

  int getPage() const { return _page; }
  eng::ui::TextAtlas* getCoinLabel() const { return _coinLabel; }
  eng::ui::TextAtlas* getSoulLabel() const { return _soulLabel; }

  Shop() = default;

 protected:
  eng::Vec2 widgetWorldPosition(const std::string& name) const;
  eng::Vec2 randomOffset() const;

  int _page = 0;
  eng::ui::TextAtlas* _coinLabel = nullptr;
  eng::ui::TextAtlas* _soulLabel = nullptr;
  eng::ui::Button* _coinTab = nullptr;
  eng::ui::Button* _hpTab = nullptr;
  eng::ui::Widget* _marker = nullptr;
  eng::ui::ScrollView* _scroll = nullptr;
};

}  // namespace qv
