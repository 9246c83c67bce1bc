#pragma once
#include <string>

#include "engine/base/Math.h"
#include "game/level/WinRecord.h"
#include "game/ui/PopBaseLayer.h"

namespace eng {
class Armature;
}

namespace qv {

struct WinValues;

// The win popup ("UI_WIN.csb"): the level number, the stars flying in from the HUD's star marks,
// the rewards (coins and souls picked up plus a bonus by stars, two lives for a first three-star
// win), and the way back to the map. It shows what the level's end stored (recordWin); made
// without a record (createWithValues with the values one by one) it stores the win itself
// before it opens. The rewards are counted in when the stars fly, or at once if the player
// leaves before that.
class WinLayer : public PopBaseLayer {
 public:
  static constexpr const char* kLayout = "UI_WIN.csb";
  static constexpr const char* kIntroArmature = "tianmishiguang";
  static constexpr const char* kStarParticle = "maps/shenglijiamian_xingji_01_1.plist";
  static constexpr int kFirstThreeStarLives = 2;
  // Skipped settlements: from the 18th on, every sixth shows an interstitial ad.
  static constexpr int kSkipAdStart = 18;
  static constexpr int kSkipAdEvery = 6;
  // Every level whose number is a multiple of this offers a rewarded video at the end.
  static constexpr int kVideoLevelEvery = 3;

  struct Bonus {
    int coins = 0;
    int souls = 0;
    float rewardDelay = 1.0f;
  };
  // The bonus for `stars` this time when the best earlier result was `previous` stars.
  static Bonus bonusFor(int stars, int previous);
  // Whether the n-th skipped settlement shows an interstitial ad (24, 30, 36, ...).
  static bool skipShowsAd(int skipCount);

  // The popup for a win the level's end has stored (v.recorded), or stores it first.
  static WinLayer* createWithValues(const WinValues& v);
  // starFrom: world positions of the HUD's three star marks. stepsLeft is not used.
  static WinLayer* createWithValues(int level, int stepsLeft, int stars, const eng::Vec2& star1,
                                    const eng::Vec2& star2, const eng::Vec2& star3, int coins, int souls,
                                    bool fastCleared);
  virtual bool initWithValues(int level, int stepsLeft, int stars, const eng::Vec2& star1, const eng::Vec2& star2,
                              const eng::Vec2& star3, int coins, int souls, bool fastCleared);

  // The stars and the rewards; runs once (0.5 s after opening, or after the intro).
  void starAction();
  // One flying star: from `from` (in the star's parent space) to `to`; variant 0, 1, 2 picks
  // the wobble of its background afterwards (and variant 2 turns `from` by 30 degrees first).
  // The points are taken by value: `to` is often the star's own place, which the flight moves.
  void starAction(float delay, eng::Node* star, eng::Vec2 from, eng::Vec2 to, int variant);
  void menuNextLv(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  // The close button leaves for the map as well (no exit animation).
  void menuCallbackClose(eng::Ref* sender, eng::ui::Widget::TouchEventType type) override;
  // Scenes the closing clouds go to: the map for this level, the plain map.
  eng::Scene* toNextScene();
  eng::Scene* toNextSceneLV();

  int getLevel() const { return _level; }
  int getStars() const { return _stars; }
  bool getFastCleared() const { return _fastCleared; }
  // True once the stored rewards are counted into the popup.
  bool getRewardsPaid() const { return _rewardsPaid; }
  bool getStarsShown() const { return _starsShown; }
  bool isLeaving() const { return _leaving; }
  // What the rewards came to (valid once counted in).
  int getRewardCoins() const { return _rewardCoins; }
  int getRewardSouls() const { return _rewardSouls; }
  int getRewardLives() const { return _rewardLives; }
  eng::Armature* getIntro() const { return _intro; }

  WinLayer() = default;

 protected:
  // Counts the stored rewards into the popup once.
  void countRewards();
  void leaveTo(int mapTag);
  void introAction();
  void rewardIconsAction(float delay);
  void nextButtonAction();

  int _level = 0;
  int _stars = 1;
  eng::Vec2 _starFrom[3];
  int _levelCoins = 0;
  int _levelSouls = 0;
  bool _fastCleared = false;

  bool _recorded = false;
  WinRewards _record;
  Bonus _bonus;
  int _rewardCoins = 0;
  int _rewardSouls = 0;
  int _rewardLives = 0;
  bool _rewardsPaid = false;
  bool _starsShown = false;
  bool _leaving = false;
  eng::Armature* _intro = nullptr;
};

// Makes the HUD open the real win and pause popups (the hooks of LevelEndHooks, which stand
// empty until this runs). Call once at start-up, before the first level.
void installLevelEndPopups();

}  // namespace qv
