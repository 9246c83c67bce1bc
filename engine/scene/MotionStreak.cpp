/*
 * Keeps a list of aged positions, oldest first, and draws it as a strip of triangles. Each update
 * ages the points, drops expired ones from the front and may append the current position. Drawing
 * works on a copy of the list with the live position as its tip. Nothing is recorded until the
 * starting position is marked as set, which setPosition does.
 */
#include "engine/scene/MotionStreak.h"

#include <cmath>

#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace eng {

MotionStreak* MotionStreak::create(float fadeTime, float minSegment, float strokeWidth, const Color3B& color,
                                   const std::string& textureFile) {
  return create(fadeTime, minSegment, strokeWidth, color, TextureCache::getInstance().addImage(textureFile));
}

MotionStreak* MotionStreak::create(float fadeTime, float minSegment, float strokeWidth, const Color3B& color,
                                   Texture2D* texture) {
  auto* s = new MotionStreak();
  if (!s->initWithFade(fadeTime, minSegment, strokeWidth, color, texture)) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}

bool MotionStreak::initWithFade(float fadeTime, float minSegment, float strokeWidth, const Color3B& color,
                                Texture2D* texture) {
  // Goes through the setter because it replaces zero or negative times with a small positive one,
  // and draw divides by the fade time.
  setFadeTime(fadeTime);
  _minSegment = minSegment < 0 ? 0 : minSegment;
  _stroke = strokeWidth;
  _texture = texture;
  setColor(color);
  setAnchorPoint(Vec2::ZERO);
  setIgnoreAnchorPointForPosition(true);
  return true;
}

void MotionStreak::reset() { _points.clear(); }

void MotionStreak::setPosition(const Vec2& position) {
  // Set before the base call, which returns early for an equal position, so placing the streak
  // where it already is still starts recording.
  _startingPositionInitialized = true;
  Node::setPosition(position);
}

void MotionStreak::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void MotionStreak::update(float dt) {
  if (!_startingPositionInitialized) return;
  for (Point& p : _points) p.age += dt;
  // Points are appended in time order and age together, so the expired ones are all at the front.
  size_t keep = 0;
  while (keep < _points.size() && _points[keep].age >= _fade) ++keep;
  if (keep) _points.erase(_points.begin(), _points.begin() + static_cast<long>(keep));

  bool add = _points.empty();
  if (!add) {
    Vec2 d = _position - _points.back().pos;
    add = _fastMode ? d.lengthSquared() >= _minSegment * _minSegment : d.length() >= _minSegment;
  }
  // The limit keeps vertex numbers within 16 bits: 30000 points and the tip make 60002 vertices,
  // below 65536.
  if (add && _points.size() < 30000) _points.push_back(Point{_position, 0});
}

void MotionStreak::draw(Renderer* renderer, const AffineTransform& t, uint32_t flags) {
  if (!renderer || _points.empty()) return;
  // Points live in the parent's space: undo this node's own transform.
  AffineTransform parent = t.concat(getNodeToParentTransform().inverse());
  std::vector<Point> pts = _points;
  // The tip goes into the copy only. An equal last point is not doubled, as that would give a
  // segment without direction.
  if (pts.back().pos != _position) pts.push_back(Point{_position, 0});
  if (pts.size() < 2) return;

  size_t n = pts.size();
  _verts.resize(n * 2);
  _indices.clear();
  float half = _stroke / 2;
  float opacity = _displayedOpacity / 255.0f;
  for (size_t i = 0; i < n; ++i) {
    Vec2 dir;
    if (i == 0) dir = pts[1].pos - pts[0].pos;
    else if (i == n - 1) dir = pts[i].pos - pts[i - 1].pos;
    else dir = pts[i + 1].pos - pts[i - 1].pos;
    dir = dir.getNormalized();
    Vec2 normal(-dir.y * half, dir.x * half);
    // At full opacity, an age of 0.25 with a fade of 1 gives a = 0.75, so a white channel becomes
    // 191.
    float a = clampf(1.0f - pts[i].age / _fade, 0, 1) * opacity;
    Color4B c(static_cast<uint8_t>(std::lround(_displayedColor.r * a)),
              static_cast<uint8_t>(std::lround(_displayedColor.g * a)),
              static_cast<uint8_t>(std::lround(_displayedColor.b * a)), static_cast<uint8_t>(std::lround(a * 255)));
    float v = static_cast<float>(i) / static_cast<float>(n - 1);
    Vec2 p0 = parent.apply(pts[i].pos + normal), p1 = parent.apply(pts[i].pos - normal);
    _verts[2 * i] = V2F_C4B_T2F{p0.x, p0.y, c, 0, v};
    _verts[2 * i + 1] = V2F_C4B_T2F{p1.x, p1.y, c, 1, v};
    if (i + 1 < n) {
      // Point i owns vertices 2i and 2i + 1, so i = 1 gives triangles (2, 3, 4) and (4, 3, 5).
      uint16_t b = static_cast<uint16_t>(2 * i);
      const uint16_t idx[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                               static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1),
                               static_cast<uint16_t>(b + 3)};
      _indices.insert(_indices.end(), idx, idx + 6);
    }
  }
  Material m;
  m.texture = _texture.get();
  m.blend = _blend;
  renderer->addTriangles(m, _verts.data(), _verts.size(), _indices.data(), _indices.size(), _globalZOrder);
}

}  // namespace eng
