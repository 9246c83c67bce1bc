#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

namespace eng {
class LabelAtlas;
namespace ui {
class Button;
class ScrollView;
}  // namespace ui
}  // namespace eng

namespace qv {

// The map scene between levels. For now a plain level select: a title, the player's lives,
// coins and souls, a shop button and a grid of the unlocked levels with their stars. Tapping a
// level spends a life and goes into it behind the closing clouds; with no life left the shop
// opens on its lives page the first time and the lives notice after that.
//
// The tag says where the player comes from: a positive tag is the level just won, 0 a plain
// return, -1 the start of the game. It only decides which level the grid shows first.
class LevelScene : public eng::Scene {
 public:
  static constexpr int kLevelCount = 100;
  static constexpr int kColumns = 5;

  static LevelScene* createWithTag(int tag);
  virtual bool initWithTag(int tag);

  void registerCustomEvent(const std::string& name, std::function<void(eng::EventCustom*)> callback);

  // A level button (its tag is the level): on release only.
  void menuLv(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void menuShop(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  // Starts a level as the entry popup would: one life, "refresh_layer", the clouds, the level
  // scene. False when the level cannot be built (nothing is spent) or a start is under way.
  bool startLevel(int level);
  // No life left: the shop on its lives page the first time, the lives notice afterwards.
  void noLives();
  // Re-reads the counters ("refresh_layer").
  void eventRefresh(eng::EventCustom* event);

  int getFromTag() const { return _tag; }
  // The highest level shown (the current level, at most 100).
  int getShownLevels() const { return static_cast<int>(_levelButtons.size()); }
  eng::ui::Button* getLevelButton(int level) const;
  eng::ui::Button* getShopButton() const { return _shopButton; }
  eng::LabelAtlas* getHpLabel() const { return _hpLabel; }
  eng::LabelAtlas* getCoinLabel() const { return _coinLabel; }
  eng::LabelAtlas* getSoulLabel() const { return _soulLabel; }
  bool isStarting() const { return _starting; }
  std::string getSceneName() const override { return "LevelScene"; }

  LevelScene() = default;

 protected:
  void addTopBar();
  void addLevelGrid();
  eng::ui::Button* makeLevelButton(int level, int currentLevel);

  int _tag = 0;
  bool _starting = false;
  eng::ui::ScrollView* _grid = nullptr;
  std::vector<eng::ui::Button*> _levelButtons;  // index = level - 1
  eng::ui::Button* _shopButton = nullptr;
  eng::LabelAtlas* _hpLabel = nullptr;
  eng::LabelAtlas* _coinLabel = nullptr;
  eng::LabelAtlas* _soulLabel = nullptr;
};

}  // namespace qv
