#pragma once
#include "game/field/Obstacle.h"

namespace qv {

// A plank (kind 5): a 180 × 55 box with a nail at its origin. With a centre percentage c the
// nail sits c % along the plank from its left end.
class Plank : public Obstacle {
 public:
  static constexpr float kLength = 180;
  static constexpr float kWidth = 55;
  static constexpr float kSwingFactor = 0.85f;  // 1 - 150 / 1000

  // center: the map's percentage, -1 for none.
  static Plank* createWithCenter(int center);
  virtual bool initWithCenter(int center);
  void createBody() override;
  void initSp() override;
  // For a pinned, dynamic plank: damps its swing every frame and keeps nail and shadow upright.
  void startPlankUpdate();
  void plankUpdate(float dt);
  void hindNail();
  eng::Sprite* getNail() const { return _nail; }
  int getCenter() const { return _center; }
  // Offset of the box from the plank's origin.
  eng::Vec2 getBoxOffset() const;

  Plank() { _collisionType = CollisionType::Solid; }

 protected:
  int _center = -1;
  eng::Sprite* _nail = nullptr;
};

}  // namespace qv
