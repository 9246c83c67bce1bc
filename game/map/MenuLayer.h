#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/ui/Widget.h"
#include "game/ui/BaseLayer.h"

namespace eng {
class Label;
class Sprite;
namespace ui {
class Button;
class TextAtlas;
}  // namespace ui
}  // namespace eng

namespace qv {

// The counters and buttons over the world map ("UI_WorldMap_UI.csb"): coins, souls and lives
// with the countdown to the next life; the free claim panel (five small rewards a day, five
// minutes apart); the settings, bag, achievement and shop bubbles, bobbing one at a time; the
// star-rewards button; the settings fan (exit, sound, help, about); and the landing of a newly
// won skill ball. The counters start below the stored values by what the last win gave, and
// each reward icon flying in from the map brings its counter up to the stored value.
//
// Every popup it opens goes on top of the running scene (addOnTop), above the map, the bubbles
// and any popup already open. The back key (also Escape, backspace and return) asks the phone
// for a video; leaving the game is the phone's business.
class MenuLayer : public BaseLayer {
 public:
  static constexpr const char* kLayout = "UI_WorldMap_UI.csb";
  static constexpr const char* kDigits = "res/UI_WorldMap_jinbishuzi.png";
  static constexpr const char* kWarningDigits = "UI_meiyoushuzi.png";
  static constexpr int kClaimsPerDay = 5;
  static constexpr int kClaimCooldown = 300;
  struct Claim {
    bool souls;
    int amount;
  };
  static constexpr Claim kClaims[kClaimsPerDay] = {{false, 100}, {false, 200}, {false, 500}, {true, 2}, {true, 5}};
  enum SettingItem : int { ITEM_EXIT = 1, ITEM_SOUND = 2, ITEM_HELP = 3, ITEM_ABOUT = 4 };

  static MenuLayer* create();
  bool init() override;
  using BaseLayer::init;
  ~MenuLayer() override;

  void menuSetting(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void menuShop(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void menuBag(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void menuAchievement(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void menuStarsRewards(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void menuLingqu(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void menuSetCallback(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

  void eventRefresh(eng::EventCustom* event);
  void eventAddCoin(eng::EventCustom* event);
  void eventAddHp(eng::EventCustom* event);
  void eventAddSoul(eng::EventCustom* event);
  void eventGetPropCoinSoul(eng::EventCustom* event);
  void eventGetNewBall(eng::EventCustom* event);
  void eventGuideGetGift(eng::EventCustom* event);
  // From the game clock every second: seconds until the next life.
  void callbackHpTime(int secondsLeft);
  void onKeyReleased(eng::KeyCode code, eng::Event* event);

  // The claim panel from the stored count and next-claim moment.
  void showLingqu();
  // One claim: stored at once, its icon flies to its counter.
  void LingquAct();
  // Opens or folds the settings fan (ignored while it moves).
  void setMenuAct();
  void soundBtn(bool on);

  // The map menu takes no touches of its own: only its buttons do.
  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override { return false; }

  // The claim panel's countdown text for `secondsLeft`, from the format of the text resource
  // "new_player_gift_title" (minutes, then seconds).
  static std::string claimText(const std::string& format, int secondsLeft);

  int getShownLives() const { return _lives; }
  std::string getCoinText() const;
  std::string getSoulText() const;
  std::string getLivesText() const;
  std::string getCountdownText() const;
  bool isCountdownShown() const;
  bool isLivesWarning() const { return _livesWarning; }
  int getClaimsToday() const { return _claimsToday; }
  int getClaimSecondsLeft() const { return _claimSecondsLeft; }
  std::string getClaimCountdownText() const;
  bool isClaimCountdownShown() const;
  eng::ui::Button* getClaimButton() const { return _claimButton; }
  eng::ui::Button* getSettingItem(int tag) const;
  bool isSettingsOpen() const { return _settingsOpen; }
  bool isSettingsReady() const { return _settingsReady; }
  bool getSoundOn() const { return _soundOn; }
  int getLastBobbed() const { return _lastBobbed; }

  MenuLayer() = default;

 protected:
  void showLives(int lives);
  void pop(eng::Node* node);
  void initSetMenu();
  eng::ui::Button* initSetMenuItem(const std::string& image, int tag, bool isSoundItem);
  void menuRandAction();
  void menuAction(int bubble);
  void lingquCD(float dt);
  // Adds a popup on top of the running scene.
  void open(eng::Node* popup, const char* what);

  int _currentLevel = 1;
  int _lives = 0;
  bool _livesWarning = false;
  eng::ui::TextAtlas* _coinLabel = nullptr;
  eng::ui::TextAtlas* _soulLabel = nullptr;
  eng::ui::TextAtlas* _livesLabel = nullptr;
  eng::ui::TextAtlas* _countdownLabel = nullptr;
  eng::ui::Widget* _countdownBg = nullptr;

  int _claimsToday = 0;
  int _claimSecondsLeft = 0;
  eng::ui::Button* _claimButton = nullptr;
  eng::Label* _claimCountdown = nullptr;
  eng::Sprite* _claimSoulIcon = nullptr;
  std::string _claimFormat;

  int _lastBobbed = 0;
  std::array<eng::ui::Button*, 4> _settingItems{};
  bool _settingsReady = true;
  bool _settingsOpen = false;
  bool _soundOn = true;
  eng::Sprite* _soundItemIcon = nullptr;
};

}  // namespace qv
