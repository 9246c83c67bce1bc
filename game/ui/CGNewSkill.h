#pragma once
#include <string>

#include "engine/base/Math.h"
#include "engine/scene/Scene.h"

namespace eng {
class Event;
class Sprite;
class TMXTiledMap;
class Touch;
}  // namespace eng

namespace qv {

// The short scripted scene that introduces the yellow skill, played over level 3 the first time
// it is won: on the level's own map the red ball is shot into the mud and sticks, then the
// yellow ball pushes through with its waves. It swallows every touch while it plays; at its end
// it posts "cg_new_skill_close" (the level scene then starts the settlement) and goes.
class CGNewSkill : public eng::LayerColor {
 public:
  static constexpr const char* kMap = "maps/Game6_newmaps1_3.tmx";
  static constexpr float kTileSize = 40.0f;
  // When each act starts, in seconds after creation.
  static constexpr float kMudTime = 0.5f;
  static constexpr float kBallsTime = 1.5f;
  static constexpr float kBlockedTime = 2.0f;
  static constexpr float kShotTime = 2.5f;
  static constexpr float kClearingTime = 3.5f;
  static constexpr float kYellowTime = 6.0f;
  // From the yellow ball's act to the end: the parasol after 2 s (0.1 s fade), shown for 2 s.
  static constexpr float kYellowActLength = 4.1f;

  static CGNewSkill* create();
  bool init() override;

  void mudAct(float dt);
  void ballsAct(float dt);
  void blockedAct(float dt);
  void shotAct(float dt);
  void clearingAct(float dt);
  void yellowAct(float dt);
  // Posts "cg_new_skill_close" and removes the layer; runs once.
  void close();

  bool onTouchBegan(eng::Touch* touch, eng::Event* event) { return true; }

  eng::TMXTiledMap* getMap() const { return _map; }
  bool isClosed() const { return _closed; }

  CGNewSkill() = default;

 protected:
  // A sprite from a picture file, added to the map node at a point of the map.
  eng::Sprite* mapSprite(const std::string& file, const eng::Vec2& at, int z = 0);
  // The map's node, or the layer when the map could not be read.
  eng::Node* stage() const;

  eng::TMXTiledMap* _map = nullptr;
  eng::Size _mapSize;
  eng::Sprite* _mud = nullptr;
  eng::Sprite* _redBall = nullptr;
  eng::Sprite* _greenBall = nullptr;
  eng::Sprite* _yellowBall = nullptr;
  bool _closed = false;
};

}  // namespace qv
