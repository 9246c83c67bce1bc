#pragma once
#include "game/field/Obstacle.h"

namespace eng {
class ParticleSystem;
}

namespace qv {

// The wind area of a blower (kind 18): a box the balls pass through; a ball that starts
// touching it gets one push of getWindPower(). Directions: 1 -x, 2 +y, 3 +x, 4 -y.
class Wind : public Obstacle {
 public:
  static constexpr float kDefaultSpeed = 1000;
  static constexpr float kBreadth = 50;

  static Wind* createWithDirctionAndLength(int direction, float length);
  virtual bool initWithDirctionAndLength(int direction, float length);
  void createBody() override;
  void initSp() override;

  virtual float getWindSpeed() const { return _windSpeed; }
  virtual void setWindSpeed(float speed) { _windSpeed = speed; }

  // Collision on, particles restarted.
  void blowStart();
  // Collision off, particles stopped.
  void blowStop();
  bool getIsBlowing() const { return _blowing; }
  // (-speed, 0), (0, speed), (speed, 0), (0, -speed) for directions 1..4, else (0, 0).
  eng::Vec2 getWindPower() const;
  int getDirection() const { return _direction; }
  float getLength() const { return _length; }
  // Length × 50 for directions 1 and 3, 50 × length for 2 and 4.
  eng::Size getWindSize() const;
  eng::ParticleSystem* getParticle() const { return _particle; }

  Wind() = default;

 protected:
  int _direction = 1;
  float _length = 200;
  float _windSpeed = kDefaultSpeed;
  bool _blowing = true;
  eng::ParticleSystem* _particle = nullptr;
};

}  // namespace qv
