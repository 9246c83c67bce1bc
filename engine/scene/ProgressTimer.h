#pragma once
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace eng {

// Shows part of a sprite according to a percentage (0 to 100).
//   RADIAL: a sector swept clockwise (counter-clockwise when reversed) from twelve o'clock
//     round the midpoint.
//   BAR: a rectangle growing from the midpoint; the bar change rate says which axes grow (1)
//     and which always show whole (0). Midpoint (0, y) with rate (1, 0) fills from the left.
// Coordinates of the midpoint are fractions of the sprite's rectangle. The sprite is not a
// child: only its picture, colour, opacity, shader and blend function are used.
class ProgressTimer : public Node {
 public:
  enum class Type { RADIAL, BAR };

  static ProgressTimer* create(Sprite* sprite);
  bool initWithSprite(Sprite* sprite);

  void setSprite(Sprite* sprite);
  Sprite* getSprite() const { return _sprite.get(); }
  void setType(Type type) { _type = type; }
  Type getType() const { return _type; }
  void setPercentage(float percentage) { _percentage = clampf(percentage, 0, 100); }
  float getPercentage() const { return _percentage; }
  void setMidpoint(const Vec2& midpoint) { _midpoint = Vec2(clampf(midpoint.x, 0, 1), clampf(midpoint.y, 0, 1)); }
  const Vec2& getMidpoint() const { return _midpoint; }
  void setBarChangeRate(const Vec2& rate) { _barChangeRate = Vec2(clampf(rate.x, 0, 1), clampf(rate.y, 0, 1)); }
  const Vec2& getBarChangeRate() const { return _barChangeRate; }
  void setReverseDirection(bool reverse) { _reverse = reverse; }
  bool isReverseDirection() const { return _reverse; }

  // The shown outline as fractions of the sprite's rectangle, in drawing order: for RADIAL the
  // midpoint followed by the swept boundary; for BAR the four corners bl, br, tr, tl. Empty when
  // nothing shows.
  std::vector<Vec2> shownOutline() const;

  void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

  ProgressTimer() = default;

 protected:
  RefPtr<Sprite> _sprite;
  Type _type = Type::RADIAL;
  float _percentage = 0;
  Vec2 _midpoint{0.5f, 0.5f};
  Vec2 _barChangeRate{1, 1};
  bool _reverse = false;
  std::vector<V2F_C4B_T2F> _verts;
  std::vector<uint16_t> _indices;
};

}  // namespace eng
