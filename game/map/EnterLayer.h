#pragma once
#include <array>

#include "engine/base/Ref.h"
#include "game/ui/PopBaseLayer.h"

namespace eng {
namespace ui {
class Button;
class TextAtlas;
}  // namespace ui
}  // namespace eng

namespace qv {

class GameScene;

// The popup a level button of the world map opens ("UI_SetOut.csb"): the level number, its goal
// icon and the three props to take along (add steps, hammer, hand) with the number owned, each
// one bought on the spot for coins. Start spends a life and goes into the level behind the
// closing clouds. On levels 6, 8 and 13 the first visit hands one prop out free through a guide;
// on level 1 a guide points at start.
class EnterLayer : public PopBaseLayer {
 public:
  static constexpr const char* kLayout = "UI_SetOut.csb";
  static constexpr const char* kStartArmatureFile = "animation/kaishiyouxi_texiao/kaishiyouxi_texiao.csb";
  static constexpr const char* kStartArmature = "kaishiyouxi_texiao";
  static constexpr const char* kStartEffectName = "star_act";
  static constexpr const char* kFreeSpriteName = "free_front";
  static constexpr const char* kKeyHoleName = "key_hole";
  static constexpr const char* kStartButton = "Button_kaishianniu";
  static constexpr int kSlots = 3;
  // Slot 1 add steps, 2 hammer, 3 hand (index slot - 1).
  static constexpr std::array<int, kSlots> kPropPrices = {2000, 1000, 480};
  static constexpr std::array<int, kSlots> kFreePropLevels = {6, 8, 13};
  static constexpr float kGuideDelay = 0.5f;
  // From the start to the clouds: the heart's 0.6 s flight, then 1 s of the start effect.
  static constexpr float kStartToClouds = 1.6f;

  // The popup for a level; the caller adds it on top of the running scene. Null when the layout
  // cannot be read.
  static EnterLayer* createWithLv(int level);
  // Spends one life on `level`: its scene is built first (a level that cannot be built costs
  // nothing and logs one line), then the life is taken, the refill restarted and
  // "refresh_layer" sent. Null, with nothing spent, when no life is left or the level cannot be
  // built. The entry popup's start and the map's start without it both go through here.
  static GameScene* spendLifeOn(int level);
  virtual bool initWithLv(int level);
  ~EnterLayer() override;

  // Button handlers, acting on release only.
  void menuProp(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void menuStart(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  // One prop of a slot (1..3); with `paid` it costs the slot's price, and too few coins open the
  // coins notice and grant nothing. True when the prop was granted.
  bool buyProp(int slot, bool paid);
  // Starts the level once: builds it first (a level that cannot be built costs nothing), then
  // spends a life and goes into it behind the clouds. Without a life left it opens the shop or
  // the lives notice instead.
  void startGame();
  // Replaces the running scene with the level (the one built at the start, else a new one).
  void toNextScene();

  // Tutorial hooks.
  void addGuide(float dt);
  void delayToGuide(float dt);
  void guideBuyDone();
  void eventGuideBuy1(eng::EventCustom* event);
  void eventGuideBuy2(eng::EventCustom* event);
  void eventGuideBuy3(eng::EventCustom* event);
  void eventGuideStart(eng::EventCustom* event);

  int getLevel() const { return _level; }
  // The count shown in a slot (1..3).
  int getPropCount(int slot) const;
  eng::ui::TextAtlas* getCountLabel(int slot) const;
  eng::ui::Button* getPropButton(int slot) const;
  eng::ui::Button* getStartButton() const { return _startButton; }
  // The slot whose prop is handed out free on this level now (0 when none).
  int getFreeSlot() const { return _freeSlot; }
  bool isStarting() const { return _starting; }

  EnterLayer() = default;

 protected:
  static bool validSlot(int slot) { return slot >= 1 && slot <= kSlots; }
  void initProps();
  void initFreeProp();
  void initGoalIcon();
  void initMonkey();
  // No life left: the lives page of the shop the first time, the lives notice afterwards.
  void noLives();
  void startEffects();
  void flyProp(int slot);

  int _level = 0;
  std::array<int, kSlots> _counts{};
  std::array<eng::ui::TextAtlas*, kSlots> _countLabels{};
  std::array<eng::ui::Button*, kSlots> _propButtons{};
  eng::ui::Button* _startButton = nullptr;
  int _freeSlot = 0;
  bool _starting = false;
  bool _armatureLoaded = false;
  eng::RefPtr<GameScene> _nextScene;  // built when the start is pressed
};

}  // namespace qv
