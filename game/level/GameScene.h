#pragma once
#include <functional>
#include <string>

#include "engine/base/Math.h"
#include "engine/events/Event.h"
#include "engine/scene/Scene.h"

namespace eng {
class PhysicsWorld;
}

namespace qv {

class ContactLogic;
class GameMapLayer;
class GameMenuLayer;

// The scene of one level: owns the physics world, stacks the play field, the contact rules and
// the HUD, drives the physics clock and reacts to the ends of the level.
//
// Physics clock: for the first 2 s the world steps itself once per frame by the frame interval
// (the director's fixed 1/60 s, so a run is the same on every machine); from then on the scene
// steps it three times by 1/180 s per frame. After a win with shots left the world steps itself
// again, with gravity, for the settlement.
class GameScene : public eng::Scene {
 public:
  static constexpr float kStartDelay = 2.0f;
  static constexpr float kSubStep = 1.0f / 180.0f;
  static constexpr int kSubSteps = 3;

  // Null when the scene cannot be built (no physics, no guide bookkeeping, or a level file that
  // was refused).
  static GameScene* createWithLv(int level);
  virtual bool initWithLv(int level);

  int getLevel() const { return _level; }
  bool getEndPopupShown() const { return _endPopupShown; }
  bool isManualStepping() const { return _manualStepping; }
  eng::PhysicsWorld* getWorld() const { return _world; }
  GameMapLayer* getMapLayer() const { return _mapLayer; }
  ContactLogic* getContactLogic() const { return _contact; }
  GameMenuLayer* getMenuLayer() const { return _menu; }
  std::string getSceneName() const override { return "GameScene"; }

  void update(float dt) override;
  void updateStart(float dt);

  GameScene();
  ~GameScene() override;

 protected:
  // The level's goal popup; without it (a missing or damaged layout) its closing's events are
  // posted after the time it would have shown.
  void addGoalPopup();
  void initMenu();
  void regEvent();
  void regCustemEvent(const std::string& name, std::function<void(eng::EventCustom*)> handler);

  void addReviveLayer(eng::EventCustom* event);
  void eventRevive(eng::EventCustom* event);
  void addGuideLayer(eng::EventCustom* event);
  void eventGameWin(eng::EventCustom* event);
  void eventCGNewSkillClose(eng::EventCustom* event);
  void showCleaningLayer();

  // Adds the popup; one that could not be made (its layout refused, say) leaves a named, empty
  // node in its place, with one log line.
  eng::Node* addPopupOrPlaceholder(eng::Node* popup, const std::string& name);
  // Popups that come with later work stand here as named, empty nodes, with one log line.
  eng::Node* addPopupPlaceholder(const std::string& name);

  int _level = 0;
  eng::PhysicsWorld* _world = nullptr;
  GameMapLayer* _mapLayer = nullptr;
  ContactLogic* _contact = nullptr;
  GameMenuLayer* _menu = nullptr;
  eng::Size _visibleSize;
  bool _endPopupShown = false;
  bool _manualStepping = false;
};

}  // namespace qv
