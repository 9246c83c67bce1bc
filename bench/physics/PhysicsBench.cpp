// Our physics layer beside the simulation library alone, on the exact same field: walls round a
// field, 20 static obstacles and N balls (10, 30, 100, 300) flying at fixed-seed speeds, three
// steps of 1/180 s a frame. Our side has bodies on nodes, the mask rule and a contact listener
// like the game's; the library side has the same bodies, shapes, materials and filters.
//
// Rounds of the two sides alternate (the machine is shared, so a median of alternating rounds
// is fairer than one long run of each) and the program prints µs per frame and the ratio, for
// our side as it is and with every contact callback set (as the game's contact rules have them).
// Both sides must end with the same ball positions, or the fields were not the same.
// Our layer integrates its bodies by the library's rules less the library's per-body sanity
// checks (Debian builds it with them); a last column gives the library alone those same rules,
// so that our side beside it is the layer's own cost.
//
//   physics_bench [--rounds N] [--frames N]     the table
//   physics_bench --only ours|all|raw|raw-rules --balls N  one side once (for callgrind); "all"
//       is our side with every contact callback set, "raw-rules" the library alone with the
//       integration rules our layer gives its bodies (the library's, less its sanity checks)
//   physics_bench --diverge N                    the first frame where the two sides part
#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Scheduler.h"
#include "bench/physics/AnchorField.h"

namespace {

using namespace anchor;

// --- our layer -------------------------------------------------------------------------------

struct OurField {
  eng::RefPtr<eng::Scene> scene;
  eng::PhysicsWorld* world = nullptr;
  std::vector<eng::PhysicsBody*> balls;

  // With `allCallbacks` the listener also has the pre-solve, post-solve and separate callbacks
  // that the game's contact rules set (the first two do nothing there).
  explicit OurField(const FieldLayout& layout, bool allCallbacks = false) {
    using namespace eng;
    scene = Scene::create();
    world = PhysicsWorld::attachTo(scene.get());
    world->setAutoStep(false);
    world->setGravity(Vec2());
    scene->onEnter();
    const PhysicsMaterial field(kDensity, 1.0f, 0.001f);

    Node* walls = Node::create();
    walls->setPosition(Vec2(layout.width / 2, layout.height / 2));
    PhysicsBody* edge = PhysicsBody::createEdgeBox(Size(layout.width, layout.height), PhysicsMaterial(1, 1, 0), 3);
    edge->setCategoryBitmask(50);
    edge->setContactTestBitmask(1);
    edge->setCollisionBitmask(1);
    walls->addComponent(edge);
    scene->addChild(walls);

    for (auto [x, y] : layout.obstacles) {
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
    for (const auto& ball : layout.balls) {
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
      balls.push_back(b);
    }
    // Like the game's contact rules: look at both nodes, accept the pair.
    PhysicsContactListener* l = PhysicsContactListener::create();
    l->onContactBegin = [](PhysicsContact& c) {
      return c.getShapeA()->getBody()->getNode() != nullptr && c.getShapeB()->getBody()->getNode() != nullptr;
    };
    if (allCallbacks) {
      l->onContactPreSolve = [](PhysicsContact&, PhysicsContactPreSolve&) { return true; };
      l->onContactPostSolve = [](PhysicsContact&, const PhysicsContactPostSolve&) {};
      l->onContactSeparate = [](PhysicsContact& c) {
        volatile bool both = c.getShapeA()->getBody() && c.getShapeB()->getBody();
        (void)both;
      };
    }
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene.get());
    // The game steps from its scene's update: the three steps of a frame run in one callback.
    scene->getScheduler()->scheduleUpdate(
        [this](float) {
          for (int i = 0; i < kStepsPerFrame; ++i) world->step(kStep);
        },
        this, 0, false);
    AutoreleasePool::getInstance().clear();
  }
  ~OurField() {
    scene->getScheduler()->unscheduleUpdate(this);
    scene->onExit();
    scene = nullptr;
    eng::AutoreleasePool::getInstance().clear();
  }
  void frame() { scene->getScheduler()->update(1.0f / 60.0f); }
  cpVect ball(size_t i) const { return cpBodyGetPosition(balls[i]->getCpBody()); }
};

// Our layer with the game's full set of contact callbacks.
struct OurFieldAllCallbacks : OurField {
  explicit OurFieldAllCallbacks(const FieldLayout& layout) : OurField(layout, true) {}
};

// --- timing ----------------------------------------------------------------------------------

// The library alone with the integration rules our layer gives its bodies (the library's own,
// less its per-body sanity checks): beside it our side shows the layer's own cost.
struct RawFieldOurRules : RawField {
  explicit RawFieldOurRules(const FieldLayout& layout) : RawField(layout) {
    for (cpBody* b : balls) {
      cpBodySetVelocityUpdateFunc(b, eng::PhysicsBody::integrateVelocity);
      cpBodySetPositionUpdateFunc(b, eng::PhysicsBody::integratePosition);
    }
  }
};

// µs per frame of one round: the field is built untimed, then `frames` frames are timed.
template <class Field>
double round(const FieldLayout& layout, int frames, std::vector<cpVect>* endPositions = nullptr) {
  Field field(layout);
  auto t0 = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) field.frame();
  auto t1 = std::chrono::steady_clock::now();
  if (endPositions) {
    endPositions->clear();
    for (size_t i = 0; i < layout.balls.size(); ++i) endPositions->push_back(field.ball(i));
  }
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / frames;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int intArg(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], name)) return std::atoi(argv[i + 1]);
  return fallback;
}

const char* strArg(int argc, char** argv, const char* name) {
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], name)) return argv[i + 1];
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  eng::Director::getInstance();
  int frames = intArg(argc, argv, "--frames", 600);
  if (const char* n = strArg(argc, argv, "--diverge")) {
    FieldLayout layout(std::atoi(n));
    RawField raw(layout);
    OurField ours(layout);
    for (int f = 0; f < frames; ++f) {
      raw.frame();
      ours.frame();
      for (size_t i = 0; i < layout.balls.size(); ++i) {
        cpVect a = raw.ball(i), b = ours.ball(i);
        if (a.x != b.x || a.y != b.y) {
          cpVect va = cpBodyGetVelocity(raw.balls[i]), vb = cpBodyGetVelocity(ours.balls[i]->getCpBody());
          std::printf("frame %d ball %zu: raw (%.17g, %.17g) v (%.17g, %.17g) ours (%.17g, %.17g) v (%.17g, %.17g)\n", f, i, a.x, a.y, va.x, va.y, b.x, b.y, vb.x, vb.y);
          return 0;
        }
      }
    }
    std::printf("no divergence\n");
    return 0;
  }
  if (const char* only = strArg(argc, argv, "--only")) {
    FieldLayout layout(intArg(argc, argv, "--balls", 30));
    double us = !std::strcmp(only, "raw")         ? round<RawField>(layout, frames)
                : !std::strcmp(only, "raw-rules") ? round<RawFieldOurRules>(layout, frames)
                : !std::strcmp(only, "all")       ? round<OurFieldAllCallbacks>(layout, frames)
                                                  : round<OurField>(layout, frames);
    std::printf("%s: %.2f us per frame\n", only, us);
    return 0;
  }
  int rounds = std::max(1, intArg(argc, argv, "--rounds", 9));
  std::printf("physics: our layer beside the library alone, %d steps of 1/180 s a frame, %d frames a round,\n"
              "median of %d alternating rounds\n\n",
              kStepsPerFrame, frames, rounds);
  std::printf("%6s  %14s  %14s  %7s  %14s  %7s  %16s  %7s  %s\n", "balls", "library us/fr", "ours us/fr",
              "ratio", "every cb us/fr", "ratio", "lib, our rules", "ours/it", "same end state");
  for (int balls : {10, 30, 100, 300}) {
    FieldLayout layout(balls);
    std::vector<double> raw, ours, all, rules;
    std::vector<cpVect> rawEnd, oursEnd, allEnd, rulesEnd;
    for (int r = 0; r < rounds; ++r) {
      raw.push_back(round<RawField>(layout, frames, r == 0 ? &rawEnd : nullptr));
      rules.push_back(round<RawFieldOurRules>(layout, frames, r == 0 ? &rulesEnd : nullptr));
      ours.push_back(round<OurField>(layout, frames, r == 0 ? &oursEnd : nullptr));
      all.push_back(round<OurFieldAllCallbacks>(layout, frames, r == 0 ? &allEnd : nullptr));
    }
    double worst = 0;
    for (size_t i = 0; i < rawEnd.size(); ++i) {
      worst = std::max(worst, std::hypot(rawEnd[i].x - oursEnd[i].x, rawEnd[i].y - oursEnd[i].y));
      worst = std::max(worst, std::hypot(rawEnd[i].x - allEnd[i].x, rawEnd[i].y - allEnd[i].y));
      worst = std::max(worst, std::hypot(rawEnd[i].x - rulesEnd[i].x, rawEnd[i].y - rulesEnd[i].y));
    }
    double mr = median(raw), mo = median(ours), ma = median(all), ml = median(rules);
    std::printf("%6d  %14.2f  %14.2f  %6.3fx  %14.2f  %6.3fx  %16.2f  %6.3fx  %s\n", balls, mr, mo, mo / mr, ma,
                ma / mr, ml, mo / ml,
                worst == 0 ? "yes" : ("no, " + std::to_string(worst) + " apart").c_str());
  }
  return 0;
}
