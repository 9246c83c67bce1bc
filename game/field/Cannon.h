#pragma once
#include "game/field/Obstacle.h"

namespace qv {

// A cannon (kind 12): swallows the cue ball, turns, and fires it on the next release. The field
// layer computes the shot from the cannon's rotation.
class Cannon : public Obstacle {
 public:
  static constexpr int kTagTurn = 9;
  static constexpr int kTagShadowTurn = 10;
  static constexpr float kTurnSpeed = 45;  // degrees per second
  static constexpr float kRadius = 25;

  static Cannon* create();
  bool init() override;
  void createBody() override;
  void initSp() override;

  virtual bool getHasBullet() const { return _hasBullet; }
  virtual void setHasBullet(bool b) { _hasBullet = b; }
  virtual bool getBeGuide() const { return _beGuide; }
  virtual void setBeGuide(bool b) { _beGuide = b; }

  // The cue ball came in: loaded, recoil, turning starts after 0.5 s. A loaded cannon ignores
  // a second load.
  void getBullet();
  // Fires: recoil, empty, turning stops, explosion. Nothing without a bullet.
  void fireAct();
  // Recoil of the barrel and the shadow.
  void act();
  // Turning (a single 45° turn for the guide cannon). Nothing once the cannon is empty again.
  void rotateAct(float dt = 0);
  eng::Sprite* getCannonSprite() const { return static_cast<eng::Sprite*>(_mainSprite); }

  Cannon() { _collisionType = CollisionType::CannonLoad; }

 protected:
  bool _hasBullet = false;
  bool _beGuide = false;
};

}  // namespace qv
