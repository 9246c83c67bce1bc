#pragma once
#include "game/field/Obstacle.h"

namespace qv {

// A key hole (kind 15): a cloud holding a key. A target ball that touches it while the key is
// there takes the key to the goal; the cloud bursts and the key hole leaves play.
class KeyHole : public Obstacle {
 public:
  static constexpr float kRadius = 25;

  static KeyHole* create();
  bool init() override;
  void createBody() override;
  void initSp() override;

  // false: the key is taken (face hidden, the cloud bursts, then inactive). true: back with its
  // key (face and key shown, active, the cloud's picture again).
  void setKeyState(bool state);
  bool getKeyState() const { return _keyState; }
  // The key is counted: sound, key hidden, collision off.
  void getKey();
  // A world point inside the cloud picture's box.
  bool touchInCloud(const eng::Vec2& worldPoint) const;
  void recordState() override;
  void resetToLastState() override;

  eng::Sprite* getCloud() const { return static_cast<eng::Sprite*>(_mainSprite); }
  eng::Sprite* getKeySprite() const { return _key; }
  eng::Sprite* getFaceSprite() const { return _face; }

  KeyHole() { _collisionType = CollisionType::KeyDeliver; }

 protected:
  bool _keyState = true;
  eng::Sprite* _key = nullptr;
  eng::Sprite* _face = nullptr;
};

}  // namespace qv
