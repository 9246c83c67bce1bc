#pragma once
#include <string>

#include "engine/ui/Widget.h"
#include "game/ui/BaseLayer.h"

namespace eng::ui {
class Button;
class TextAtlas;
}  // namespace eng::ui

namespace qv {

// The counters and buttons over the world map ("UI_WorldMap_UI.csb"): coins, souls and lives
// with the countdown to the next life, the shop, bag and achievement bubbles, and the landing of
// a newly won skill ball. The counters start below the stored values by what the last win gave,
// and each reward icon flying in from the map brings its counter up to the stored value.
//
// Still to come here: the free claim panel, the settings fan, the star rewards and the back key;
// their widgets are laid out but stay hidden or idle until then.
class MenuLayer : public BaseLayer {
 public:
  static constexpr const char* kLayout = "UI_WorldMap_UI.csb";
  static constexpr const char* kDigits = "res/UI_WorldMap_jinbishuzi.png";
  static constexpr const char* kWarningDigits = "UI_meiyoushuzi.png";

  static MenuLayer* create();
  bool init() override;
  ~MenuLayer() override;

  void menuShop(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void menuBag(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void menuAchievement(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

  void eventRefresh(eng::EventCustom* event);
  void eventAddCoin(eng::EventCustom* event);
  void eventAddHp(eng::EventCustom* event);
  void eventAddSoul(eng::EventCustom* event);
  void eventGetPropCoinSoul(eng::EventCustom* event);
  void eventGetNewBall(eng::EventCustom* event);
  // From the game clock every second: seconds until the next life.
  void callbackHpTime(int secondsLeft);

  // The map menu takes no touches of its own: only its buttons do.
  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override { return false; }

  int getShownLives() const { return _lives; }
  std::string getCoinText() const;
  std::string getSoulText() const;
  std::string getLivesText() const;
  std::string getCountdownText() const;
  bool isCountdownShown() const;
  bool isLivesWarning() const { return _livesWarning; }

  MenuLayer() = default;

 protected:
  void showLives(int lives);
  void pop(eng::Node* node);

  int _currentLevel = 1;
  int _lives = 0;
  bool _livesWarning = false;
  eng::ui::TextAtlas* _coinLabel = nullptr;
  eng::ui::TextAtlas* _soulLabel = nullptr;
  eng::ui::TextAtlas* _livesLabel = nullptr;
  eng::ui::TextAtlas* _countdownLabel = nullptr;
  eng::ui::Widget* _countdownBg = nullptr;
};

}  // namespace qv
