/*
 * Draws the part of a sprite that a percentage uncovers. shownOutline turns the type, percentage
 * and midpoint into a polygon in fractions of the sprite's rectangle, with y up, and draw maps its
 * points onto the sprite's local quad, transforms them and submits triangles. The outline is
 * computed afresh on each draw, so the setters for those values need no follow-up call.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Angle of p seen from m, clockwise from straight up, in [0, 2π).
float clockAngle(const Vec2& m, const Vec2& p) {
  // The x difference goes first, so the angle is measured from +y towards +x: from (0.5, 0.5), the
  // point (1, 0.5) gives π/2, three o'clock.
  float a = std::atan2(p.x - m.x, p.y - m.y);
  // Points on the left half come out negative; a full turn is added so angles grow steadily along
  // the sweep.
  if (a < 0) a += 2 * kPi;
  return a;
}

// Where the ray from m (inside the unit square) at the clockwise angle leaves the square.
Vec2 boundaryHit(const Vec2& m, float angle) {
  Vec2 d(std::sin(angle), std::cos(angle));
  // The smallest distance to a side the ray heads for wins. From the centre at π/4, both sides
  // give about 0.707, so the hit is the corner (1, 1).
  float t = 1e9f;
  if (d.x > 1e-6f) t = std::min(t, (1 - m.x) / d.x);
  if (d.x < -1e-6f) t = std::min(t, -m.x / d.x);
  if (d.y > 1e-6f) t = std::min(t, (1 - m.y) / d.y);
  if (d.y < -1e-6f) t = std::min(t, -m.y / d.y);
  if (t > 1e8f) t = 0;
  return Vec2(clampf(m.x + d.x * t, 0, 1), clampf(m.y + d.y * t, 0, 1));
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
  auto* p = new ProgressTimer();
  if (!p->initWithSprite(sprite)) {
    delete p;
    return nullptr;
  }
  p->autorelease();
  return p;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setSprite(sprite);
  return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
  _sprite = sprite;
  // The size is copied once. Nothing here follows a later size change of the sprite, though draw
  // reads its current quad.
  Node::setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
}

std::vector<Vec2> ProgressTimer::shownOutline() const {
  std::vector<Vec2> out;
  float alpha = _percentage / 100.0f;
  if (alpha <= 0) return out;
  if (_type == Type::BAR) {
    // With rate (1, 0) at 25 percent, ax is 0.25 and ay is 1: a quarter of the width at full
    // height.
    float ax = 1 - _barChangeRate.x * (1 - alpha);
    float ay = 1 - _barChangeRate.y * (1 - alpha);
    // The midpoint stays fixed and both sides grow in proportion: midpoint 0.5 with ax 0.25 gives
    // 0.375 to 0.625.
    float x0 = _midpoint.x - _midpoint.x * ax, x1 = _midpoint.x + (1 - _midpoint.x) * ax;
    float y0 = _midpoint.y - _midpoint.y * ay, y1 = _midpoint.y + (1 - _midpoint.y) * ay;
    if (x1 - x0 <= 0 || y1 - y0 <= 0) return out;
    out = {Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)};
    return out;
  }
  // Radial: work clockwise; a reversed timer is the mirror image of a clockwise one.
  Vec2 m = _reverse ? Vec2(1 - _midpoint.x, _midpoint.y) : _midpoint;
  float sweep = alpha * 2 * kPi;
  out.push_back(m);
  out.push_back(Vec2(m.x, 1));
  if (alpha < 1) {
    const Vec2 corners[4] = {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)};
    std::vector<std::pair<float, Vec2>> passed;
    for (const Vec2& c : corners) {
      float a = clockAngle(m, c);
      // Strict bounds drop a corner that coincides with the start point or with the end point
      // added below, so no empty triangles arise. At 50 percent from the centre, the corners at
      // π/4 and 3π/4 pass.
      if (a > 0 && a < sweep) passed.emplace_back(a, c);
    }
    std::sort(passed.begin(), passed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [a, c] : passed) out.push_back(c);
    out.push_back(boundaryHit(m, sweep));
  } else {
    // The whole square, round from the top edge back to it.
    for (const Vec2& c : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) out.push_back(c);
    // Repeating the start point closes the fan; without it the last wedge would be missing.
    out.push_back(Vec2(m.x, 1));
  }
  // Mirrors the points back, which also returns the midpoint to its place: 0.3 was worked on as
  // 0.7.
  if (_reverse)
    for (Vec2& p : out) p.x = 1 - p.x;
  return out;
}

void ProgressTimer::draw(Renderer* renderer, const AffineTransform& t, uint32_t flags) {
  if (!renderer || !_sprite || !_sprite->getTexture()) return;
  std::vector<Vec2> outline = shownOutline();
  if (outline.size() < 3) return;
  const V2F_C4B_T2F_Quad& q = _sprite->getLocalQuad();
  // The sprite's quad is axis-aligned in its content; texture coordinates blend bilinearly so
  // rotated and flipped frames come out right.
  auto at = [&](const Vec2& f, V2F_C4B_T2F& v) {
    float x = q.bl.x + (q.br.x - q.bl.x) * f.x;
    float y = q.bl.y + (q.tl.y - q.bl.y) * f.y;
    Vec2 p = t.apply(Vec2(x, y));
    v.x = p.x;
    v.y = p.y;
    float bu = q.bl.u + (q.br.u - q.bl.u) * f.x, bv = q.bl.v + (q.br.v - q.bl.v) * f.x;
    float tu = q.tl.u + (q.tr.u - q.tl.u) * f.x, tv = q.tl.v + (q.tr.v - q.tl.v) * f.x;
    v.u = bu + (tu - bu) * f.y;
    v.v = bv + (tv - bv) * f.y;
  };
  // The sprite is not a child and inherits nothing from the timer, so both colours and opacities
  // are multiplied here: 200 with 128 gives 100.
  const Color3B& sc = _sprite->getDisplayedColor();
  Color3B c(static_cast<uint8_t>(sc.r * _displayedColor.r / 255), static_cast<uint8_t>(sc.g * _displayedColor.g / 255),
            static_cast<uint8_t>(sc.b * _displayedColor.b / 255));
  uint8_t opacity = static_cast<uint8_t>(_sprite->getDisplayedOpacity() * _displayedOpacity / 255);
  Color4B color = premultipliedColor(c, opacity);

  _verts.resize(outline.size());
  for (size_t i = 0; i < outline.size(); ++i) {
    at(outline[i], _verts[i]);
    _verts[i].color = color;
  }
  _indices.clear();
  if (_type == Type::BAR) {
    _indices = {0, 1, 2, 0, 2, 3};
  } else {
    // A fan round the midpoint, which sees every boundary point even when the sector exceeds half
    // a turn. Five points give (0,1,2), (0,2,3), (0,3,4).
    for (size_t i = 1; i + 1 < outline.size(); ++i) {
      _indices.push_back(0);
      _indices.push_back(static_cast<uint16_t>(i));
      _indices.push_back(static_cast<uint16_t>(i + 1));
    }
  }
  Material m;
  m.texture = _sprite->getTexture();
  m.shader = _sprite->getShader() == Shader::getDefault() ? nullptr : _sprite->getShader();
  m.uniforms = &_sprite->getUniforms();
  m.blend = _sprite->getBlendFunc();
  renderer->addTriangles(m, _verts.data(), _verts.size(), _indices.data(), _indices.size(), _globalZOrder);
}

}  // namespace eng
