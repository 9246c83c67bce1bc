#pragma once
#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace eng {

// One finger (or the mouse). Locations are in design units, origin bottom-left.
class Touch : public Ref {
 public:
  static Touch* create(int id);
  int getId() const { return _id; }
  Vec2 getLocation() const { return _point; }
  Vec2 getPreviousLocation() const { return _prevPoint; }
  Vec2 getStartLocation() const { return _startPoint; }
  Vec2 getDelta() const { return _point - _prevPoint; }
  void setTouchInfo(const Vec2& point, bool start);

 private:
  Touch() = default;
  int _id = 0;
  Vec2 _point, _prevPoint, _startPoint;
};

}  // namespace eng
