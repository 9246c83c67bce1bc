#pragma once
#include "game/field/Obstacle.h"

namespace qv {

// An ice block (kind 10): one hit from a ball breaks it.
class ObsIce : public Obstacle {
 public:
  static ObsIce* create();
  bool init() override;
  void createBody() override;
  void initSp() override;
  // Sound, body off, the breaking animation, then inactive. Further hits while breaking or
  // after it is gone do nothing.
  void iceCrush();
  bool getIsCrushing() const { return _crushing; }
  // Remembers whether the ice is there; a restore brings back ice that was.
  void recordState() override;
  void resetToLastState() override;

  ObsIce() = default;

 protected:
  bool _crushing = false;
};

}  // namespace qv
