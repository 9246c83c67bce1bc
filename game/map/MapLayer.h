#pragma once
#include <deque>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/ui/Widget.h"
#include "game/ui/BaseLayer.h"

namespace eng {
class Sprite;
namespace ui {
class Button;
class ImageView;
}  // namespace ui
}  // namespace eng

namespace qv {

// The world map proper: ten island pages of ten levels on "UI_WorldMap.csb". One page is in
// focus; the next ones wait small and hazed in the distance, the passed ones are enlarged off
// screen behind the viewer. A vertical swipe flies the map one page forward or back (queued
// swipes play one page a second). Passed levels show their stars, the current level pulses and
// carries the player icon, later levels are locked. The chests of levels 4, 9 and 20 unlock the
// skill balls; finishing a page plants its red flag and flies on to the next one; after a win the
// rewards fly from the won level to the counters.
//
// The tag says where the player comes from: a positive tag is the level just won (the map offers
// the next one), 0 a plain return (the map zooms in), -1 the start of the game.
class MapLayer : public BaseLayer {
 public:
  static constexpr const char* kLayout = "UI_WorldMap.csb";
  static constexpr int kPageCount = 10;
  static constexpr int kLevelCount = 100;
  static constexpr int kLevelsPerPage = 10;
  static constexpr float kScrollDuration = 1.0f;
  static constexpr float kSwipeThreshold = 30;
  static constexpr float kPageTurnDelay = 2.0f;
  static constexpr float kEnterDelay = 2.8f;
  static constexpr float kWinRewardDelay = 0.5f;
  static constexpr int kIconZ = 99;
  static constexpr int kMaskZ = 99;

  struct Chest {
    int level;
    int colour;  // 0 yellow, 1 blue, 2 purple
  };
  static constexpr Chest kChests[] = {{4, 0}, {9, 1}, {20, 2}};

  static MapLayer* createWithTag(int tag);
  // `dailyUp`: the daily popup is shown over this map (the reward flight and the entry popup of
  // level 5 then wait for its closing).
  static MapLayer* createWithTag(int tag, bool dailyUp);
  virtual bool initWithTag(int tag, bool dailyUp);

  // The page of a level (1-based), and the level's page clamped to the map.
  static int pageOfLevel(int level);

  void menuLv(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void mapScorll();
  void mapScrollUp();
  void mapScrollDown();
  void playerBgAction();
  void showWinReward(float dt);
  void coinHpSoulAct(int kind, float delay, bool unused = false);
  void flagAction(float dt);
  void newSkillAct(eng::Node* chest, int colourIndex);
  void delayToPopEnterLayer(float dt);
  void delayToShowGuide(float dt);

  void eventOpenEnterLayer(eng::EventCustom* event);
  void eventDailyClose(eng::EventCustom* event);
  void eventCloseMissionRewards(eng::EventCustom* event);
  void eventGuideGetGift(eng::EventCustom* event);

  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
  void onEnter() override;

  // Opens the entry popup of `level` on top of the running scene. Where the popup cannot be
  // built (its layout is missing or damaged) the level starts at once for a life, as the popup's
  // start button would, so the map never leaves the player stuck.
  static void openEnterLayer(int level);

  bool getInteractive() const { return _interactive; }
  bool getIconEnabled() const { return _iconEnabled; }
  int getLevelToOffer() const { return _levelToOffer; }
  int getShownPage() const { return _shownPage; }
  int getLevelPage() const { return _levelPage; }
  int getCurrentLevel() const { return _currentLevel; }
  size_t getQueuedScrolls() const { return _scrollQueue.size(); }
  bool getPageTurnPending() const { return _pageTurn; }
  bool getChestDropped() const { return _chestDrop; }
  bool isFallback() const { return _fallback; }
  int getThreeStarCount() const { return _threeStars; }
  const eng::Vec2& getFocusPoint() const { return _focusPoint; }
  eng::ui::ImageView* getPage(int page) const;
  eng::ui::Button* getLevelButton(int level) const;
  eng::Sprite* getPlayerIcon() const { return _playerIcon; }
  eng::Sprite* getParachute() const { return _parachute; }
  // The button's centre on screen.
  eng::Vec2 buttonWorldPosition(int level) const;

  MapLayer() = default;

 protected:
  // A plain map of the same names when the layout cannot be read: ten pages in a column of
  // level buttons, so that every path of the map still works.
  bool initFallbackLayout();
  void initLevelButtons();
  void initPages();
  void initChests();
  void initPlayerIcon();
  void initCrabs(eng::Node* page);
  void showThreeStarBanner();
  void playParachute();
  void addCloud();
  void cloudAct(float dt);
  void cloud2Act(float dt);
  void popInButtons(int page);
  // A page in the distance shows only its hazed silhouette: what stands on it is hidden (so it
  // costs nothing to draw) and shown again as it was when the page comes into focus.
  void hazePage(int page, bool hazed);
  int levelOfIcon() const;

  bool _interactive = false;
  bool _touching = false;
  bool _iconEnabled = true;
  bool _dailyUp = false;
  int _levelToOffer = 1;
  int _shownPage = 1;
  int _levelPage = 1;
  int _pageCount = kPageCount;
  int _currentLevel = 1;
  float _scrollDuration = kScrollDuration;
  bool _pageTurn = false;
  bool _chestDrop = false;
  bool _fallback = false;
  bool _bannerDue = false;
  int _threeStars = 0;
  eng::Size _visibleSize;
  eng::Vec2 _focusPoint;
  eng::Vec2 _touchStart;
  std::vector<eng::RefPtr<eng::ui::ImageView>> _pages;       // index = page - 1
  std::vector<eng::RefPtr<eng::ui::Button>> _levelButtons;   // index = level - 1
  std::vector<std::vector<std::pair<eng::RefPtr<eng::Node>, bool>>> _hazedChildren;  // index = page - 1
  std::deque<int> _scrollQueue;                               // +1 back a page, -1 forward
  eng::Sprite* _playerIcon = nullptr;
  eng::Sprite* _parachute = nullptr;
  eng::Sprite* _islandCloud1 = nullptr;
  eng::Sprite* _islandCloud2 = nullptr;
};

}  // namespace qv
