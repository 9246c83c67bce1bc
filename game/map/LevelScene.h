#pragma once
#include "engine/events/Event.h"
#include "engine/scene/Scene.h"
#include "game/ui/OnTop.h"

namespace qv {

class MapLayer;
class MenuLayer;

// The world-map scene between levels: the sky and the sea, the map of ten islands, the map menu
// with the counters, the opening clouds, the rising bubbles and, at the first visit of a new
// day, the daily login popup.
//
// The tag says where the player comes from: a positive tag is the level just won (the map
// offers the next one), 0 a plain return (the map zooms in), -1 the start of the game.
class LevelScene : public eng::Scene {
 public:
  // Drawing order on the scene: the decorations lie below every popup, which goes on top of
  // whatever is open (addOnTop), and the clouds above everything.
  static constexpr int kBgZ = -4;
  static constexpr int kMapZ = -3;
  static constexpr int kMenuZ = -2;
  static constexpr int kBubbleZ = -1;
  static constexpr int kPopupZ = 0;
  static constexpr int kCloudZ = kOnTopCeiling;

  static LevelScene* createWithTag(int tag);
  virtual bool initWithTag(int tag);
  ~LevelScene() override;

  // Local midnight of the day that holds `now` (epoch seconds).
  static int64_t localMidnight(int64_t now);

  // The daily login popup for the first map of a new day, or null when it cannot be built.
  static eng::Node* createDailyPopup();
  // The rewards for a finished page, on top of the running scene; their closing lets the map fly
  // on ("mission_layer_close"). Returns true when the popup was shown; false (the map flies on at
  // once) when the page was paid before or the popup cannot be built.
  static bool openMissionRewards(int level);
  // Starts a level for one life behind the closing clouds, as the entry popup's start button
  // does: used when that popup cannot be built. Nothing is spent when the level cannot be built
  // or no life is left.
  static bool startLevelNow(int level);

  void eventEnterBackGround(eng::EventCustom* event);

  int getFromTag() const { return _tag; }
  MapLayer* getMapLayer() const { return _mapLayer; }
  MenuLayer* getMenuLayer() const { return _menuLayer; }
  bool getDailyShown() const { return _dailyShown; }
  std::string getSceneName() const override { return "LevelScene"; }

  LevelScene() = default;

 protected:
  void addLights();

  int _tag = 0;
  bool _dailyShown = false;
  MapLayer* _mapLayer = nullptr;
  MenuLayer* _menuLayer = nullptr;
};

}  // namespace qv
