#pragma once
#include "game/field/Obstacle.h"

namespace qv {

class Wind;

// A blower (kind 17): a solid housing (circle r 20) with its wind next to it on the blowing side.
// The wind blows for the first 5 s, then is off 2 s and on 3 s, for the life of the blower.
class Blower : public Obstacle {
 public:
  static constexpr float kHousingRadius = 20;
  static constexpr float kOnTime = 3;
  static constexpr float kOffTime = 2;

  static Blower* createWithDirctionAndLength(int direction, float length);
  virtual bool initWithDirctionAndLength(int direction, float length);
  void initSp() override;
  // Wind on, off again after 3 s.
  void blowStart();
  // Wind off, on again after 2 s.
  void blowStop();
  Wind* getWind() const { return _wind; }
  // The wind's body follows the blower.
  void setPosition(const eng::Vec2& position) override;
  using eng::Node::setPosition;
  int getDirection() const { return _direction; }
  // Where the wind sits relative to the blower.
  static eng::Vec2 windOffset(int direction, float length);

  Blower() = default;

 protected:
  int _direction = 1;
  Wind* _wind = nullptr;
};

}  // namespace qv
