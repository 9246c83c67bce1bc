#pragma once
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace eng {

// Shapes drawn in the node's space: dots, segments with round ends, lines, polygons (filled
// and/or outlined), circles, rectangles, triangles. Colours are straight alpha and are
// multiplied by the node's displayed opacity. Filled polygons may be concave (they are cut into
// triangles by ear clipping); self-intersecting outlines fill as well as they can.
class DrawNode : public Node {
 public:
  static DrawNode* create();
  bool init() override;

  void drawDot(const Vec2& pos, float radius, const Color4F& color);
  // A thick segment with round caps (radius is half its thickness).
  void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
  // A straight line of the node's line width.
  void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
  void drawPoly(const Vec2* points, unsigned count, bool closed, const Color4F& color);
  void drawPolygon(const Vec2* points, unsigned count, const Color4F& fillColor, float borderWidth,
                   const Color4F& borderColor);
  void drawSolidPoly(const Vec2* points, unsigned count, const Color4F& color);
  void drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                  float scaleX, float scaleY, const Color4F& color);
  void drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                  const Color4F& color) {
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1, 1, color);
  }
  void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, float scaleX, float scaleY,
                       const Color4F& color);
  void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, const Color4F& color) {
    drawSolidCircle(center, radius, angle, segments, 1, 1, color);
  }
  // Outline of the axis-aligned rectangle between two corners.
  void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
  void clear();

  void setLineWidth(float width) { _lineWidth = width; }
  float getLineWidth() const { return _lineWidth; }
  void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
  const BlendFunc& getBlendFunc() const { return _blend; }
  // Number of triangles held (for tests and statistics).
  size_t getTriangleCount() const { return _indices.size() / 3; }

  void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

  DrawNode() = default;

 protected:
  struct LocalVertex {
    Vec2 pos;
    Color4F color;
  };
  uint16_t addVertex(const Vec2& p, const Color4F& c);
  void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
  void addQuadStrip(const Vec2& from, const Vec2& to, float halfWidth, const Color4F& color);
  void fillPolygon(const std::vector<Vec2>& points, const Color4F& color);
  void strokePolygon(const std::vector<Vec2>& points, bool closed, float halfWidth, const Color4F& color);

  std::vector<LocalVertex> _vertices;
  std::vector<uint16_t> _indices;
  std::vector<V2F_C4B_T2F> _scratch;
  float _lineWidth = 1;
  BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace eng
