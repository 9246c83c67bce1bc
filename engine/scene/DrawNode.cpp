/*
 * Cuts shapes into coloured triangles in the node's own space and keeps them until clear(). The
 * public draw calls append to _vertices and _indices through three helpers: single triangles,
 * quads for lines, and ear clipping for filled outlines. On each frame draw() transforms and tints
 * the stored vertices into _scratch and submits them, so moving or fading the node needs no
 * rebuilding. Indices are 16 bits wide, and each helper checks the vertex limit before it adds
 * anything.
 */
#include "engine/scene/DrawNode.h"

#include <cmath>

#include "engine/base/Log.h"

namespace eng {
namespace {
// With 65535 vertices the highest index is 65534, which still fits uint16_t.
constexpr size_t kMaxVertices = 65535;

// Twice the signed area of the triangle o, a, b: positive for a counter-clockwise turn, 0 for
// points in line. (0,0), (1,0), (0,1) gives 1.
float cross(const Vec2& o, const Vec2& a, const Vec2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Works for either winding: p is outside when the three signs are mixed. A point on an edge gives
// a zero and counts as inside.
bool inTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
  float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0;
  bool pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

unsigned circleSegments(float radius) {
  // Radius 4 gives 6, raised to 12; radius 20 gives 30; radius 100 gives 150, cut to 72.
  return static_cast<unsigned>(clampf(radius * 1.5f, 12.0f, 72.0f));
}
}  // namespace

DrawNode* DrawNode::create() { return createAutoreleased<DrawNode>(); }

bool DrawNode::init() { return true; }

void DrawNode::clear() {
  _vertices.clear();
  _indices.clear();
}

// Callers must have checked kMaxVertices, or the returned index would wrap.
uint16_t DrawNode::addVertex(const Vec2& p, const Color4F& c) {
  _vertices.push_back(LocalVertex{p, c});
  return static_cast<uint16_t>(_vertices.size() - 1);
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
  // A triangle that does not fit is dropped whole, so no index refers to a missing vertex.
  if (_vertices.size() + 3 > kMaxVertices) return;
  _indices.push_back(addVertex(a, color));
  _indices.push_back(addVertex(b, color));
  _indices.push_back(addVertex(c, color));
}

void DrawNode::addQuadStrip(const Vec2& from, const Vec2& to, float halfWidth, const Color4F& color) {
  Vec2 d = to - from;
  float len = d.length();
  // Also keeps the division by len below from dividing by zero.
  if (len <= 0 || halfWidth <= 0) return;
  // Normal of the line, scaled to half its width. From (0,0) to (10,0) with halfWidth 2 it is
  // (0,2), so the corners lie at y = 2 and y = -2.
  Vec2 n(-d.y / len * halfWidth, d.x / len * halfWidth);
  if (_vertices.size() + 4 > kMaxVertices) return;
  uint16_t a = addVertex(from + n, color), b = addVertex(from - n, color);
  uint16_t c = addVertex(to + n, color), e = addVertex(to - n, color);
  const uint16_t idx[6] = {a, b, c, c, b, e};
  _indices.insert(_indices.end(), idx, idx + 6);
}

// Adds one vertex per point and n - 2 triangles, whether the ears run out normally or the fan at
// the end takes over early.
void DrawNode::fillPolygon(const std::vector<Vec2>& pts, const Color4F& color) {
  size_t n = pts.size();
  if (n < 3) return;
  if (_vertices.size() + n > kMaxVertices) {
    log("draw node: more than %zu vertices; the shape is left out", kMaxVertices);
    return;
  }
  uint16_t base = static_cast<uint16_t>(_vertices.size());
  for (const Vec2& p : pts) addVertex(p, color);
  // Ear clipping over the vertex indices, in counter-clockwise order.
  double area = 0;
  // Shoelace sum, twice the signed area, in double to limit rounding; just its sign is used.
  for (size_t i = 0; i < n; ++i) area += static_cast<double>(pts[i].x) * pts[(i + 1) % n].y - static_cast<double>(pts[(i + 1) % n].x) * pts[i].y;
  std::vector<size_t> v(n);
  // A clockwise outline is walked backwards, so a convex corner has a positive cross product in
  // both cases.
  for (size_t i = 0; i < n; ++i) v[i] = area >= 0 ? i : n - 1 - i;
  size_t guard = 0;
  // Each pass cuts one ear or leaves the loop, so v shrinks by one index per pass.
  while (v.size() > 3 && guard < n * n) {
    ++guard;
    bool clipped = false;
    for (size_t i = 0; i < v.size(); ++i) {
      size_t ip = v[(i + v.size() - 1) % v.size()], ic = v[i], in = v[(i + 1) % v.size()];
      const Vec2 &a = pts[ip], &b = pts[ic], &c = pts[in];
      if (cross(a, b, c) <= 0) continue;  // reflex or flat
      bool inside = false;
      // A corner is an ear when no other remaining point lies in its triangle; a point on the
      // triangle's border blocks it too.
      for (size_t k : v) {
        if (k == ip || k == ic || k == in) continue;
        if (inTriangle(pts[k], a, b, c)) {
          inside = true;
          break;
        }
      }
      if (inside) continue;
      // The vertices were added in input order, so base plus the position in pts is the vertex
      // index.
      _indices.push_back(static_cast<uint16_t>(base + ip));
      _indices.push_back(static_cast<uint16_t>(base + ic));
      _indices.push_back(static_cast<uint16_t>(base + in));
      v.erase(v.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // degenerate or self-intersecting: fan the rest
  }
  // Normally three indices are left and this adds the last triangle: a square loses one ear above
  // and gets its second triangle here.
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    _indices.push_back(static_cast<uint16_t>(base + v[0]));
    _indices.push_back(static_cast<uint16_t>(base + v[i]));
    _indices.push_back(static_cast<uint16_t>(base + v[i + 1]));
  }
}

void DrawNode::strokePolygon(const std::vector<Vec2>& pts, bool closed, float halfWidth, const Color4F& color) {
  size_t n = pts.size();
  if (n < 2) return;
  for (size_t i = 0; i + 1 < n; ++i) addQuadStrip(pts[i], pts[i + 1], halfWidth, color);
  // The n > 2 test keeps a closed two-point outline from drawing the same line twice.
  if (closed && n > 2) addQuadStrip(pts[n - 1], pts[0], halfWidth, color);
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
  drawSolidCircle(pos, radius, 0, circleSegments(radius), 1, 1, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
  if (radius <= 0) return;
  Vec2 d = to - from;
  float len = d.length();
  if (len <= 0) {
    // A segment without length has no direction for its caps, so it becomes a dot.
    drawDot(from, radius, color);
    return;
  }
  // A capsule: half a circle round each end, joined into one convex outline.
  float base = std::atan2(d.y, d.x);
  // Steps per cap: radius 10 gives 15 segments, so 15 / 2 + 1 = 8 steps and 9 points, 18 for the
  // whole outline.
  unsigned half = circleSegments(radius) / 2 + 1;
  std::vector<Vec2> pts;
  for (unsigned i = 0; i <= half; ++i) {
    // Sweeps from 90 degrees right of the direction to 90 degrees left of it; the second loop
    // carries on from there round the other end, so the outline runs counter-clockwise.
    float a = base - kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(half);
    pts.push_back(to + Vec2(std::cos(a), std::sin(a)) * radius);
  }
  for (unsigned i = 0; i <= half; ++i) {
    float a = base + kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(half);
    pts.push_back(from + Vec2(std::cos(a), std::sin(a)) * radius);
  }
  fillPolygon(pts, color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
  addQuadStrip(from, to, _lineWidth / 2, color);
}

void DrawNode::drawPoly(const Vec2* points, unsigned count, bool closed, const Color4F& color) {
  if (!points) return;
  strokePolygon(std::vector<Vec2>(points, points + count), closed, _lineWidth / 2, color);
}

void DrawNode::drawPolygon(const Vec2* points, unsigned count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
  if (!points || count < 3) return;
  std::vector<Vec2> pts(points, points + count);
  // The fill goes in before the border so that the border lies on top. The border is centred on
  // the outline, half of its width outside.
  if (fillColor.a > 0) fillPolygon(pts, fillColor);
  if (borderWidth > 0 && borderColor.a > 0) strokePolygon(pts, true, borderWidth / 2, borderColor);
}

void DrawNode::drawSolidPoly(const Vec2* points, unsigned count, const Color4F& color) {
  drawPolygon(points, count, color, 0, color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                          float scaleX, float scaleY, const Color4F& color) {
  if (segments < 3) segments = 3;
  std::vector<Vec2> pts;
  for (unsigned i = 0; i < segments; ++i) {
    // The angle is in radians and places the first point, which is also where the line to the
    // centre ends. The scales apply afterwards, along the node's axes.
    float a = angle + 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    pts.push_back(center + Vec2(std::cos(a) * radius * scaleX, std::sin(a) * radius * scaleY));
  }
  strokePolygon(pts, true, _lineWidth / 2, color);
  if (drawLineToCenter) addQuadStrip(center, pts[0], _lineWidth / 2, color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, float scaleX,
                               float scaleY, const Color4F& color) {
  if (radius <= 0) return;
  if (segments < 3) segments = 3;
  std::vector<Vec2> pts;
  for (unsigned i = 0; i < segments; ++i) {
    float a = angle + 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    pts.push_back(center + Vec2(std::cos(a) * radius * scaleX, std::sin(a) * radius * scaleY));
  }
  fillPolygon(pts, color);
}

void DrawNode::drawRect(const Vec2& o, const Vec2& d, const Color4F& color) {
  // Any two opposite corners will do, in either order.
  const Vec2 pts[4] = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
  drawPoly(pts, 4, true, color);
}

void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& color) {
  const Vec2 pts[4] = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
  drawSolidPoly(pts, 4, color);
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
  addTriangle(p1, p2, p3, color);
}

void DrawNode::draw(Renderer* renderer, const AffineTransform& t, uint32_t flags) {
  if (!renderer || _indices.empty()) return;
  float opacity = _displayedOpacity / 255.0f;
  Color3B tint = _displayedColor;
  // _scratch is a member so that its storage can be reused from frame to frame.
  _scratch.resize(_vertices.size());
  for (size_t i = 0; i < _vertices.size(); ++i) {
    const LocalVertex& lv = _vertices[i];
    V2F_C4B_T2F& o = _scratch[i];
    o.x = t.a * lv.pos.x + t.c * lv.pos.y + t.tx;
    o.y = t.b * lv.pos.x + t.d * lv.pos.y + t.ty;
    // Colours are stored with straight alpha and premultiplied here to suit the default blend.
    // With a white tint and full opacity, (1, 0.5, 0, 0.5) becomes (128, 64, 0, 128).
    float a = clampf(lv.color.a * opacity, 0, 1);
    o.color = Color4B(static_cast<uint8_t>(std::lround(clampf(lv.color.r, 0, 1) * tint.r * a)),
                      static_cast<uint8_t>(std::lround(clampf(lv.color.g, 0, 1) * tint.g * a)),
                      static_cast<uint8_t>(std::lround(clampf(lv.color.b, 0, 1) * tint.b * a)),
                      static_cast<uint8_t>(std::lround(a * 255)));
    o.u = o.v = 0.5f;
  }
  Material m;
  m.blend = _blend;
  renderer->addTriangles(m, _scratch.data(), _scratch.size(), _indices.data(), _indices.size(), _globalZOrder);
}

}  // namespace eng
