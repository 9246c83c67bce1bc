#pragma once
#include "game/field/Obstacle.h"

namespace qv {

// A movable box (kind 11): dynamic body that slides along one axis and stops by itself.
class ObsBox : public Obstacle {
 public:
  static constexpr float kSlideFactor = 0.925f;  // 1 - 150 / 1000 × 0.5

  static ObsBox* create();
  bool init() override;
  void createBody() override;
  void initSp() override;
  // Per frame: damping along one axis, dust at the start of a slide, stop below 2.
  void boxUpdate(float dt);
  void showBoxDust(const eng::Vec2& v);
  eng::Node* getDustHolder() const { return _dustHolder; }
  eng::Sprite* getDust() const { return _dust; }
  bool getDustShown() const { return _dustShown; }

  ObsBox() = default;

 protected:
  eng::Node* _dustHolder = nullptr;
  eng::Sprite* _dust = nullptr;
  bool _dustShown = false;
  eng::Vec2 _lastPosition;
};

}  // namespace qv
