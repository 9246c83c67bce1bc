#pragma once
#include "game/field/Obstacle.h"

namespace qv {

// A floor crack (kind 16) that opens on the third turn: its six lights fill pair by pair, and
// with the third pair the crack opens and swallows balls (collision Fall).
class Trap : public Obstacle {
 public:
  static Trap* create();
  bool init() override;
  void createBody() override;
  void initSp() override;
  // Once per turn start: counter + 1; lights a pair for the first three turns and opens with
  // the third.
  void updateState();
  // Counter - 2, lights and picture back to closed, then updateState() once. Collision stays.
  void resetToLastState() override;
  int getTurnCount() const { return _turnCount; }
  bool getIsOpen() const;
  eng::Sprite* getLight(int i) const { return (i >= 0 && i < 6) ? _lights[i] : nullptr; }
  // Lit pairs shown now (0..3).
  int getLitPairs() const;

  Trap() { _collisionType = CollisionType::Fall; }

 protected:
  void lightPair(int pair, bool lit);
  int _turnCount = 0;
  bool _lit[3] = {false, false, false};
  eng::Sprite* _lights[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

}  // namespace qv
