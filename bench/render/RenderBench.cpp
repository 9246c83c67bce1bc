// 2,000 sprites from one atlas, moving every frame, drawn offscreen: through the engine (scene
// graph, actions, sorted and batched commands, GLES2) and, as the reference, through SDL's own
// 2D renderer (SDL_Renderer on its OpenGL ES 2 driver) with the same atlas and the same motion.
// Each frame ends with the GPU finishing its work, so the time is the whole frame's.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/sdl/SdlFrontend.h"
#include "engine/render/gles2/GLES2Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

constexpr int kSprites = 2000;
const char* kFrames[3] = {"arrow.png", "plain.png", "trim.png"};

eng::SdlFrontend* frontend() {
  static eng::SdlFrontend* f = [] {
    auto* fe = new eng::SdlFrontend();
    eng::SdlFrontend::Options o;
    o.offscreen = true;
    if (!fe->init(o)) {
      delete fe;
      return static_cast<eng::SdlFrontend*>(nullptr);
    }
    eng::FileUtils::getInstance().setSearchPaths({std::string(QV_SOURCE_DIR) + "/tests/fixtures/render/"});
    eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist");
    return fe;
  }();
  return f;
}

// The motion both sides share: sprite i circles its home point, turning.
struct Motion {
  float homeX, homeY, radius, speed, phase;
};
std::vector<Motion> motions() {
  std::vector<Motion> m;
  for (int i = 0; i < kSprites; ++i)
    m.push_back(Motion{static_cast<float>(20 + (i * 37) % 440), static_cast<float>(20 + (i * 53) % 760),
                       static_cast<float>(5 + i % 30), 1.0f + static_cast<float>(i % 7) * 0.3f,
                       static_cast<float>(i) * 0.1f});
  return m;
}
void place(const Motion& m, float t, float& x, float& y, float& angle) {
  float a = m.phase + t * m.speed;
  x = m.homeX + std::cos(a) * m.radius;
  y = m.homeY + std::sin(a) * m.radius;
  angle = a * 57.29578f;
}

class MovingSprites : public eng::Scene {
 public:
  bool useActions = false;
  std::vector<eng::Sprite*> sprites;
  std::vector<Motion> motion = motions();
  float t = 0;
  bool init() override {
    if (!eng::Scene::init()) return false;
    for (int i = 0; i < kSprites; ++i) {
      eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(kFrames[i % 3]);
      addChild(s);
      sprites.push_back(s);
    }
    return true;
  }
  void startActions() {
    for (int i = 0; i < kSprites; ++i) {
      const Motion& m = motion[static_cast<size_t>(i)];
      sprites[static_cast<size_t>(i)]->setPosition(m.homeX, m.homeY);
      auto* move = eng::MoveBy::create(0.5f + static_cast<float>(i % 5) * 0.1f, eng::Vec2(m.radius, m.radius / 2));
      sprites[static_cast<size_t>(i)]->runAction(
          eng::RepeatForever::create(eng::Sequence::create(move, move->reverse())));
      sprites[static_cast<size_t>(i)]->runAction(eng::RepeatForever::create(eng::RotateBy::create(1, 90)));
    }
  }
  void update(float dt) override {
    t += dt;
    for (size_t i = 0; i < sprites.size(); ++i) {
      float x, y, a;
      place(motion[i], t, x, y, a);
      sprites[i]->setPosition(x, y);
      sprites[i]->setRotation(a);
    }
  }
};

void engineFrames(benchmark::State& state, bool useActions) {
  eng::SdlFrontend* fe = frontend();
  if (!fe) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  fe->makeCurrent();
  eng::Director* d = eng::Director::getInstance();
  d->reset();
  d->setRenderer(fe->getRenderer());
  auto* scene = new MovingSprites();
  scene->init();
  scene->autorelease();
  if (useActions) scene->startActions();
  else scene->scheduleUpdate();
  d->runWithScene(scene);
  fe->renderFrame();
  fe->getRenderer()->finish();
  for (auto _ : state) {
    fe->renderFrame();
    fe->getRenderer()->finish();
  }
  const eng::FrameStats& stats = fe->getRenderer()->getLastFrameStats();
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["vertices"] = stats.vertices;
  d->reset();
}

void BM_Engine_PerFrameUpdates(benchmark::State& state) { engineFrames(state, false); }

// The engine's own share of a frame: updates, visit, sorting and batching, with a back end that
// sends nothing to a GPU.
class DiscardingRenderer : public eng::Renderer {
 public:
  static DiscardingRenderer* create() {
    auto* r = new DiscardingRenderer();
    r->autorelease();
    return r;
  }
};

void BM_Engine_WithoutGpu(benchmark::State& state) {
  eng::Director* d = eng::Director::getInstance();
  if (!frontend()) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  d->reset();
  eng::RefPtr<DiscardingRenderer> r = DiscardingRenderer::create();
  d->setRenderer(r.get());
  auto* scene = new MovingSprites();
  scene->init();
  scene->autorelease();
  scene->scheduleUpdate();
  d->runWithScene(scene);
  d->mainLoop();
  for (auto _ : state) d->mainLoop();
  state.counters["draw_calls"] = r->getLastFrameStats().drawCalls;
  state.counters["vertices"] = r->getLastFrameStats().vertices;
  d->reset();
  d->setRenderer(nullptr);
}
void BM_Engine_Actions(benchmark::State& state) { engineFrames(state, true); }

// The reference: the same 2,000 sprites with SDL_RenderCopyEx from the same sheet.
void BM_SdlRenderer_Reference(benchmark::State& state) {
  if (!frontend()) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
  SDL_Window* w = SDL_CreateWindow("reference", 0, 0, 480, 800, SDL_WINDOW_OPENGL);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  std::string sheet = std::string(QV_SOURCE_DIR) + "/tests/fixtures/render/sheet.png";
  SDL_Texture* tex = r ? IMG_LoadTexture(r, sheet.c_str()) : nullptr;
  if (!tex) {
    state.SkipWithError(SDL_GetError());
    if (r) SDL_DestroyRenderer(r);
    if (w) SDL_DestroyWindow(w);
    return;
  }
  SDL_RendererInfo info;
  SDL_GetRendererInfo(r, &info);
  state.SetLabel(info.name);
  // The atlas rectangles of the three frames (the rotated one drawn as stored, turned back).
  const SDL_Rect src[3] = {{0, 0, 12, 20}, {14, 0, 8, 8}, {14, 10, 8, 8}};
  const double extraTurn[3] = {-90, 0, 0};
  std::vector<Motion> motion = motions();
  float t = 0;
  const float dt = 1.0f / 60.0f;
  auto frame = [&] {
    t += dt;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (int i = 0; i < kSprites; ++i) {
      float x, y, a;
      place(motion[static_cast<size_t>(i)], t, x, y, a);
      const SDL_Rect& s = src[i % 3];
      SDL_FRect dst{x - s.w / 2.0f, 800 - y - s.h / 2.0f, static_cast<float>(s.w), static_cast<float>(s.h)};
      SDL_RenderCopyExF(r, tex, &s, &dst, a + extraTurn[i % 3], nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderFlush(r);
    uint32_t px;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);  // waits for the GPU
  };
  frame();
  for (auto _ : state) frame();
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
}

}  // namespace

BENCHMARK(BM_Engine_PerFrameUpdates)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Engine_WithoutGpu)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Engine_Actions)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SdlRenderer_Reference)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_MAIN();
