// The physics anchor: a walled field with 20 static obstacles and N balls at fixed-seed speeds,
// stepped by the simulation library alone, three steps of 1/180 s a frame. The physics bench
// runs our layer on the same field beside it; the level bench measures level frames against it.
#pragma once
#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace anchor {

constexpr int kObstacles = 20;
constexpr float kStep = 1.0f / 180.0f;
constexpr int kStepsPerFrame = 3;
constexpr float kBallRadius = 15;
constexpr float kDensity = 0.0005f;

// The field grows with the balls so that they stay as crowded as 30 balls on 480 × 800.
struct FieldLayout {
  struct Ball {
    float x, y, vx, vy;
  };
  float width, height;
  std::vector<Ball> balls;
  std::vector<std::pair<float, float>> obstacles;

  explicit FieldLayout(int ballCount) {
    float scale = std::sqrt(std::max(1.0f, static_cast<float>(ballCount) / 30.0f));
    width = 480 * scale;
    height = 800 * scale;
    uint32_t s = 12345;
    auto next = [&s] {
      s = s * 1664525u + 1013904223u;
      return static_cast<float>(s >> 8) / static_cast<float>(1 << 24);
    };
    for (int i = 0; i < kObstacles; ++i) {
      obstacles.emplace_back(width * (0.125f + 0.25f * static_cast<float>(i % 4)),
                             height * (0.15f + 0.175f * static_cast<float>(i / 4)));
    }
    int columns = std::max(1, static_cast<int>(std::round(6 * scale)));
    float dx = width / static_cast<float>(columns);
    int rows = (ballCount + columns - 1) / columns;
    float dy = height / static_cast<float>(rows);
    for (int i = 0; i < ballCount; ++i) {
      float x = dx * (static_cast<float>(i % columns) + 0.5f);
      float y = dy * (static_cast<float>(i / columns) + 0.5f);
      balls.push_back({x, y, next() * 1200 - 600, next() * 1200 - 600});
    }
  }
};

// --- the library alone -----------------------------------------------------------------------

struct RawField {
  cpSpace* space;
  std::vector<cpBody*> bodies;
  std::vector<cpBody*> balls;
  std::vector<cpShape*> shapes;

  explicit RawField(const FieldLayout& layout) {
    space = cpSpaceNew();
    cpSpaceSetGravity(space, cpvzero);
    // The walls: one static body in the middle of the field, as our edge box is.
    float w = layout.width / 2, h = layout.height / 2;
    cpBody* walls = cpBodyNewStatic();
    cpBodySetPosition(walls, cpv(w, h));
    cpSpaceAddBody(space, walls);
    bodies.push_back(walls);
    const cpVect c[4] = {cpv(-w, -h), cpv(w, -h), cpv(w, h), cpv(-w, h)};
    for (int i = 0; i < 4; ++i) {
      cpShape* s = cpSegmentShapeNew(walls, c[i], c[(i + 1) % 4], 1.5);
      cpShapeSetElasticity(s, 1);
      cpShapeSetFriction(s, 0);
      cpShapeSetFilter(s, cpShapeFilterNew(CP_NO_GROUP, 50, 1 | 1));
      add(s);
    }
    for (auto [x, y] : layout.obstacles) {
      cpBody* b = cpBodyNewStatic();
      cpBodySetPosition(b, cpv(x, y));
      cpSpaceAddBody(space, b);
      bodies.push_back(b);
      // A box is the convex hull of its corners, as our box shape makes it.
      const cpVect corners[4] = {cpv(-20, -20), cpv(20, -20), cpv(20, 20), cpv(-20, 20)};
      cpVect hull[4];
      int n = cpConvexHull(4, corners, hull, nullptr, 0.0);
      cpShape* s = cpPolyShapeNewRaw(b, n, hull, 0);
      cpShapeSetElasticity(s, 1);
      cpShapeSetFriction(s, 0.001f);
      cpShapeSetFilter(s, cpShapeFilterNew(CP_NO_GROUP, 0xFFFFFF, 0xFFFFFF | 17));
      add(s);
    }
    for (const auto& ball : layout.balls) {
      // What our body gets: the mass set, plus the shape's (computed the same way, in float).
      const float shapeMass = static_cast<float>(cpAreaForCircle(0, kBallRadius)) * kDensity;
      cpBody* b = cpBodyNew(1.0f + shapeMass, INFINITY);
      cpBodySetPosition(b, cpv(ball.x, ball.y));
      cpSpaceAddBody(space, b);
      bodies.push_back(b);
      balls.push_back(b);
      cpShape* s = cpCircleShapeNew(b, kBallRadius, cpvzero);
      cpShapeSetElasticity(s, 1);
      cpShapeSetFriction(s, 0.001f);
      cpShapeSetFilter(s, cpShapeFilterNew(CP_NO_GROUP, 3, 7 | 6));
      add(s);
      // Set once the shape is in, as a ball is shot after it joined: the spatial index sizes a
      // shape's box by its body's speed when it goes in, and the pairs it finds come in that
      // order.
      cpBodySetVelocity(b, cpv(ball.vx, ball.vy));
    }
  }
  void add(cpShape* s) {
    cpSpaceAddShape(space, s);
    shapes.push_back(s);
  }
  ~RawField() {
    for (cpShape* s : shapes) {
      cpSpaceRemoveShape(space, s);
      cpShapeFree(s);
    }
    for (cpBody* b : bodies) {
      cpSpaceRemoveBody(space, b);
      cpBodyFree(b);
    }
    cpSpaceFree(space);
  }
  void frame() {
    for (int i = 0; i < kStepsPerFrame; ++i) cpSpaceStep(space, kStep);
  }
  cpVect ball(size_t i) const { return cpBodyGetPosition(balls[i]); }
};

}  // namespace anchor
