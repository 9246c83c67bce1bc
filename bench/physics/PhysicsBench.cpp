// A walled 480 × 800 field with 30 balls and 20 static obstacles, stepped three times by
// 1/180 s per frame for 600 frames: through our world (bodies on nodes, mask rule, node sync)
// and through the simulation library directly with the same bodies and filters.
#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>

#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kBalls = 30;
constexpr int kObstacles = 20;
constexpr int kFrames = 600;
constexpr float kStep = 1.0f / 180.0f;
constexpr float kBallRadius = 15;
constexpr float kDensity = 0.0005f;

// The same starting field for both runs, from a fixed-seed generator.
struct FieldLayout {
  struct Ball {
    float x, y, vx, vy;
  };
  std::vector<Ball> balls;
  std::vector<std::pair<float, float>> obstacles;

  FieldLayout() {
    uint32_t s = 12345;
    auto next = [&s] {
      s = s * 1664525u + 1013904223u;
      return static_cast<float>(s >> 8) / static_cast<float>(1 << 24);
    };
    for (int i = 0; i < kObstacles; ++i) {
      obstacles.emplace_back(60.0f + static_cast<float>(i % 4) * 120.0f, 120.0f + static_cast<float>(i / 4) * 140.0f);
    }
    for (int i = 0; i < kBalls; ++i) {
      float x = 30.0f + static_cast<float>(i % 6) * 80.0f + 10;
      float y = 60.0f + static_cast<float>(i / 6) * 140.0f + 10;
      balls.push_back({x, y, next() * 1200 - 600, next() * 1200 - 600});
    }
  }
};

const FieldLayout& layout() {
  static FieldLayout l;
  return l;
}

// --- our world -------------------------------------------------------------------------------

struct EngineField {
  eng::RefPtr<eng::Scene> scene;
  eng::PhysicsWorld* world = nullptr;

  explicit EngineField(bool withListener) {
    using namespace eng;
    Director::getInstance();
    scene = Scene::create();
    world = PhysicsWorld::attachTo(scene.get());
    world->setAutoStep(false);
    world->setGravity(Vec2());
    scene->onEnter();
    const PhysicsMaterial field(kDensity, 1.0f, 0.001f);

    Node* walls = Node::create();
    walls->setPosition(Vec2(240, 400));
    PhysicsBody* edge = PhysicsBody::createEdgeBox(Size(480, 800), PhysicsMaterial(1, 1, 0), 3);
    edge->setCategoryBitmask(50);
    edge->setContactTestBitmask(1);
    edge->setCollisionBitmask(1);
    walls->addComponent(edge);
    scene->addChild(walls);

    for (auto [x, y] : layout().obstacles) {
      Node* n = Node::create();
      n->setPosition(Vec2(x, y));
      PhysicsBody* b = PhysicsBody::createBox(Size(40, 40), field);
      b->setDynamic(false);
      b->setCategoryBitmask(0xFFFFFF);
      b->setContactTestBitmask(17);
      b->setCollisionBitmask(0xFFFFFF);
      n->addComponent(b);
      scene->addChild(n);
    }
    for (const auto& ball : layout().balls) {
      Node* n = Node::create();
      n->setPosition(Vec2(ball.x, ball.y));
      PhysicsBody* b = PhysicsBody::create();
      b->setMass(1);
      b->setMoment(1000.01f);
      b->addShape(PhysicsShapeCircle::create(kBallRadius, field));
      b->setRotationEnable(false);
      b->setGravityEnable(false);
      b->setCategoryBitmask(3);
      b->setContactTestBitmask(6);
      b->setCollisionBitmask(7);
      n->addComponent(b);
      scene->addChild(n);
      b->setVelocity(Vec2(ball.vx, ball.vy));
    }
    if (withListener) {
      // Like the game's contact rules: look at both nodes, accept the pair.
      PhysicsContactListener* l = PhysicsContactListener::create();
      l->onContactBegin = [](PhysicsContact& c) {
        return c.getShapeA()->getBody()->getNode() != nullptr && c.getShapeB()->getBody()->getNode() != nullptr;
      };
      scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene.get());
    }
    AutoreleasePool::getInstance().clear();
  }
  ~EngineField() {
    scene->onExit();
    scene = nullptr;
    eng::AutoreleasePool::getInstance().clear();
  }
  void frame() {
    for (int i = 0; i < 3; ++i) world->step(kStep);
  }
};

// --- the library alone -----------------------------------------------------------------------

struct RawField {
  cpSpace* space;
  std::vector<cpBody*> bodies;
  std::vector<cpShape*> shapes;

  RawField() {
    space = cpSpaceNew();
    cpSpaceSetGravity(space, cpvzero);
    cpBody* staticBody = cpSpaceGetStaticBody(space);
    const cpVect c[4] = {cpv(0, 0), cpv(480, 0), cpv(480, 800), cpv(0, 800)};
    for (int i = 0; i < 4; ++i) {
      cpShape* s = cpSegmentShapeNew(staticBody, c[i], c[(i + 1) % 4], 1.5);
      cpShapeSetElasticity(s, 1);
      cpShapeSetFriction(s, 0);
      cpShapeSetFilter(s, cpShapeFilterNew(CP_NO_GROUP, 50, 1));
      add(s);
    }
    for (auto [x, y] : layout().obstacles) {
      cpBody* b = cpBodyNewStatic();
      cpBodySetPosition(b, cpv(x, y));
      cpSpaceAddBody(space, b);
      bodies.push_back(b);
      cpShape* s = cpBoxShapeNew(b, 40, 40, 0);
      cpShapeSetElasticity(s, 1);
      cpShapeSetFriction(s, 0.001);
      cpShapeSetFilter(s, cpShapeFilterNew(CP_NO_GROUP, 0xFFFFFF, 0xFFFFFF));
      add(s);
    }
    const double ballMass = 1 + cpAreaForCircle(0, kBallRadius) * kDensity;
    for (const auto& ball : layout().balls) {
      cpBody* b = cpBodyNew(ballMass, INFINITY);
      cpBodySetPosition(b, cpv(ball.x, ball.y));
      cpBodySetVelocity(b, cpv(ball.vx, ball.vy));
      cpSpaceAddBody(space, b);
      bodies.push_back(b);
      cpShape* s = cpCircleShapeNew(b, kBallRadius, cpvzero);
      cpShapeSetElasticity(s, 1);
      cpShapeSetFriction(s, 0.001);
      cpShapeSetFilter(s, cpShapeFilterNew(CP_NO_GROUP, 3, 7));
      add(s);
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
    for (int i = 0; i < 3; ++i) cpSpaceStep(space, kStep);
  }
};

template <class Field, class... Args>
void runField(benchmark::State& state, Args... args) {
  for (auto _ : state) {
    state.PauseTiming();
    auto* field = new Field(args...);
    state.ResumeTiming();
    for (int f = 0; f < kFrames; ++f) field->frame();
    state.PauseTiming();
    delete field;
    state.ResumeTiming();
  }
  state.counters["us_per_frame"] = benchmark::Counter(
      static_cast<double>(kFrames) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}

void BM_RawChipmunk(benchmark::State& state) { runField<RawField>(state); }
void BM_EngineWorld(benchmark::State& state) { runField<EngineField>(state, false); }
void BM_EngineWorldWithListener(benchmark::State& state) { runField<EngineField>(state, true); }

BENCHMARK(BM_RawChipmunk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineWorldWithListener)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
