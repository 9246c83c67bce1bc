#pragma once
#include <vector>

#include "game/field/Obstacle.h"

namespace qv {

// A polygon of the map's "coll" group: an out zone (Coll), a wall (Wall) or sand (Sand). No
// picture (the tile map draws the art). The points are the map's, relative to the object's
// position, with y pointing down as in the map file.
class ObsPolygon : public Obstacle {
 public:
  static ObsPolygon* createWithVecAndType(const std::vector<eng::Vec2>& points, ObsType type);
  virtual bool initWithVecAndType(const std::vector<eng::Vec2>& points, ObsType type);
  // One polygon shape from all points, y negated (a polygon the physics refuses leaves the body
  // without shapes).
  void createBody() override;
  const std::vector<eng::Vec2>& getPoints() const { return _points; }

 protected:
  std::vector<eng::Vec2> _points;
};

}  // namespace qv
