// 2,000 sprites from one atlas, moving every frame, drawn offscreen: through the engine (scene
// graph, actions, sorted and batched commands, GLES2) and, as the reference, through SDL's own
// 2D renderer (SDL_Renderer on its OpenGL ES 2 driver) with the same atlas and the same motion.
// Each frame ends with the GPU finishing its work, so the time is the whole frame's.
//
// SDL samples textures with the nearest texel unless told otherwise, and the engine's sprites
// sample linearly (as the game's do), which on a software rasteriser costs several times as
// much per pixel: *_Linear* references sample as the engine does and are the fair comparison.
// The *Tinted32* pair draws 2,000 turning 32 px sprites, each with its own tint, from a picture
// made here.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <cstdlib>
#include <string>
#include <cstdio>
#include <ctime>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/sdl/SdlFrontend.h"
#include "engine/render/gles2/GLES2Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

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

// Two 32 x 32 pictures side by side, a soft disc and a ring, straight alpha.
eng::Image tintedSheet() {
  eng::Image img;
  img.width = 64;
  img.height = 32;
  img.pixels.assign(64 * 32 * 4, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      float dx = static_cast<float>(x % 32) - 15.5f, dy = static_cast<float>(y) - 15.5f;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = x < 32 ? std::clamp(16.0f - r, 0.0f, 1.0f) : std::clamp(3.0f - std::fabs(r - 12.0f), 0.0f, 1.0f);
      uint8_t* p = &img.pixels[static_cast<size_t>(y * 64 + x) * 4];
      p[0] = static_cast<uint8_t>(255 - x * 2);
      p[1] = static_cast<uint8_t>(128 + y * 4);
      p[2] = 255;
      p[3] = static_cast<uint8_t>(a * 255.0f);
    }
  return img;
}
eng::Color3B tintOf(int i) {
  return eng::Color3B(static_cast<uint8_t>(80 + (i * 37) % 176), static_cast<uint8_t>(80 + (i * 91) % 176),
                      static_cast<uint8_t>(80 + (i * 53) % 176));
}

class TintedSprites : public MovingSprites {
 public:
  bool init() override {
    if (!eng::Scene::init()) return false;
    eng::Texture2D* sheet = eng::Texture2D::createWithImage(tintedSheet());
    for (int i = 0; i < kSprites; ++i) {
      eng::Sprite* s = eng::Sprite::createWithTexture(sheet, eng::Rect(static_cast<float>(32 * (i % 2)), 0, 32, 32));
      s->setColor(tintOf(i));
      addChild(s);
      sprites.push_back(s);
    }
    return true;
  }
};

// Frames to draw outside the benchmark library (--frames), 0 inside it.
int g_fixedFrames = 0;

void skip(benchmark::State* state, const char* why) {
  if (state) state->SkipWithError(why);
  else std::fprintf(stderr, "%s\n", why);
}
template <class Frame>
void loop(benchmark::State* state, Frame&& frame) {
  if (!state) {
    for (int i = 0; i < g_fixedFrames; ++i) frame();
    return;
  }
  for (auto _ : *state) frame();
}

// One way of drawing the sprites, set up once: `frame` draws one frame and waits for the GPU;
// `close` tears it down. No `frame` when there is no offscreen GL context.
struct Side {
  std::function<void()> frame, close;
  std::string label, error;
};

// Starts the director afresh on `renderer` with the moving (or tinted) sprites, moved by
// actions or by the scene's update.
void runSprites(eng::Renderer* renderer, bool useActions, bool tinted) {
  eng::Director* d = eng::Director::getInstance();
  d->reset();
  d->setRenderer(renderer);
  MovingSprites* scene = tinted ? new TintedSprites() : new MovingSprites();
  scene->init();
  scene->autorelease();
  if (useActions) scene->startActions();
  else scene->scheduleUpdate();
  d->runWithScene(scene);
}

Side engineSide(bool useActions, bool tinted) {
  Side side;
  eng::SdlFrontend* fe = frontend();
  if (!fe) {
    side.error = "no offscreen GL context";
    return side;
  }
  fe->makeCurrent();
  eng::Director* d = eng::Director::getInstance();
  runSprites(fe->getRenderer(), useActions, tinted);
  side.frame = [fe] {
    fe->makeCurrent();
    fe->renderFrame();
    fe->getRenderer()->finish();
  };
  side.close = [d] { d->reset(); };
  side.frame();
  return side;
}

void engineFrames(benchmark::State* state, bool useActions, bool tinted = false) {
  Side side = engineSide(useActions, tinted);
  if (!side.frame) {
    skip(state, side.error.c_str());
    return;
  }
  loop(state, side.frame);
  const eng::FrameStats& stats = frontend()->getRenderer()->getLastFrameStats();
  if (state) {
    state->counters["draw_calls"] = stats.drawCalls;
    state->counters["vertices"] = stats.vertices;
  }
  side.close();
}

void BM_Engine_PerFrameUpdates(benchmark::State& state) { engineFrames(&state, false); }
void BM_Engine_Tinted32(benchmark::State& state) { engineFrames(&state, false, true); }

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
  eng::RefPtr<DiscardingRenderer> r = DiscardingRenderer::create();
  runSprites(r.get(), false, false);
  d->mainLoop();
  for (auto _ : state) d->mainLoop();
  state.counters["draw_calls"] = r->getLastFrameStats().drawCalls;
  state.counters["vertices"] = r->getLastFrameStats().vertices;
  d->reset();
  d->setRenderer(nullptr);
}
void BM_Engine_Actions(benchmark::State& state) { engineFrames(&state, true); }

// The reference: the same 2,000 sprites with SDL_RenderCopyEx from the same sheet.
Side sdlSide(bool linear, bool tinted) {
  Side side;
  if (!frontend()) {
    side.error = "no offscreen GL context";
    return side;
  }
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
  SDL_Window* w = SDL_CreateWindow("reference", 0, 0, 480, 800, SDL_WINDOW_OPENGL);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  std::string sheet = std::string(QV_SOURCE_DIR) + "/tests/fixtures/render/sheet.png";
  SDL_Texture* tex = nullptr;
  if (r && tinted) {
    eng::Image img = tintedSheet();
    tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    if (tex) {
      SDL_UpdateTexture(tex, nullptr, img.pixels.data(), img.width * 4);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    }
  } else if (r) {
    tex = IMG_LoadTexture(r, sheet.c_str());
  }
  if (tex) SDL_SetTextureScaleMode(tex, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  if (!tex) {
    side.error = SDL_GetError();
    if (r) SDL_DestroyRenderer(r);
    if (w) SDL_DestroyWindow(w);
    return side;
  }
  SDL_RendererInfo info;
  SDL_GetRendererInfo(r, &info);
  side.label = std::string(info.name) + (linear ? ", linear" : ", nearest");
  struct State {
    std::vector<Motion> motion = motions();
    float t = 0;
  };
  auto st = std::make_shared<State>();
  side.frame = [r, tex, tinted, st] {
    // The atlas rectangles of the three frames (the rotated one drawn as stored, turned back).
    const SDL_Rect src[3] = {{0, 0, 12, 20}, {14, 0, 8, 8}, {14, 10, 8, 8}};
    const double extraTurn[3] = {-90, 0, 0};
    const float dt = 1.0f / 60.0f;
    st->t += dt;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (int i = 0; i < kSprites; ++i) {
      float x, y, a;
      place(st->motion[static_cast<size_t>(i)], st->t, x, y, a);
      SDL_Rect s = src[i % 3];
      double turn = extraTurn[i % 3];
      if (tinted) {
        s = SDL_Rect{32 * (i % 2), 0, 32, 32};
        turn = 0;
        eng::Color3B c = tintOf(i);
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
      }
      SDL_FRect dst{x - s.w / 2.0f, 800 - y - s.h / 2.0f, static_cast<float>(s.w), static_cast<float>(s.h)};
      SDL_RenderCopyExF(r, tex, &s, &dst, a + turn, nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderFlush(r);
    uint32_t px;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);  // waits for the GPU
  };
  side.close = [w, r, tex] {
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
  };
  side.frame();
  return side;
}

void sdlFrames(benchmark::State* state, bool linear, bool tinted) {
  Side side = sdlSide(linear, tinted);
  if (!side.frame) {
    skip(state, side.error.c_str());
    return;
  }
  if (state) state->SetLabel(side.label);
  loop(state, side.frame);
  side.close();
}

// Both sides set up at once and timed in alternating rounds of a few frames each, so that both
// meet the same load on a shared machine: prints each side's median frame, the median of the
// rounds' ratios, and each side's median CPU time of the main thread a frame (the driver's
// vertex work, triangle set-up and binning, plus ours; the rest of the frame is the rasteriser's
// threads shading, which the main thread waits for).
// The CPU time of this (the main) thread so far, in ms.
double threadMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The engine's own main-thread work a frame on the same scene (updates, visit, sorting,
// batching) with a back end that sends nothing to a GPU. The rest of the engine's frame is the
// GL driver's (vertex work, triangle set-up, binning) and the rasteriser's for the quads drawn:
// what any renderer drawing those quads through this driver pays. Negative when there is no
// offscreen GL context.
double engineOwnCpuMs(bool tinted) {
  eng::Director* d = eng::Director::getInstance();
  if (!frontend()) return -1;
  eng::RefPtr<DiscardingRenderer> r = DiscardingRenderer::create();
  runSprites(r.get(), false, tinted);
  for (int i = 0; i < 10; ++i) d->mainLoop();
  constexpr int kFrames = 200;
  const double c0 = threadMs();
  for (int i = 0; i < kFrames; ++i) d->mainLoop();
  const double ms = (threadMs() - c0) / kFrames;
  d->reset();
  d->setRenderer(nullptr);
  return ms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
void paired(const char* name, Side engine, Side sdl, int rounds, double engineOwn) {
  if (!engine.frame || !sdl.frame) {
    std::fprintf(stderr, "%s: %s\n", name, engine.frame ? sdl.error.c_str() : engine.error.c_str());
    return;
  }
  constexpr int kFramesPerRound = 8;
  // Wall clock a frame, and the CPU time of this (the main) thread a frame: the part of the frame
  // that the rasteriser's threads cannot share.
  auto time = [](Side& side, double& cpu) {
    side.frame();  // after the other side's round: the context switch and any catching up
    auto t0 = std::chrono::steady_clock::now();
    double c0 = threadMs();
    for (int i = 0; i < kFramesPerRound; ++i) side.frame();
    cpu = (threadMs() - c0) / kFramesPerRound;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kFramesPerRound;
  };
  std::vector<double> ours, theirs, ratios, oursCpu, theirsCpu;
  for (int r = 0; r < rounds; ++r) {
    double ca = 0, cb = 0;
    double a = r % 2 ? time(sdl, ca) : time(engine, ca);
    double b = r % 2 ? time(engine, cb) : time(sdl, cb);
    if (r % 2) {
      std::swap(a, b);
      std::swap(ca, cb);
    }
    ours.push_back(a);
    theirs.push_back(b);
    ratios.push_back(b / a);
    oursCpu.push_back(ca);
    theirsCpu.push_back(cb);
  }
  std::printf("%-34s engine %6.2f ms  SDL (%s) %6.2f ms  SDL / engine %.2fx  (rounds %d; main thread CPU %.2f / %.2f ms)\n",
              name, median(ours), sdl.label.c_str(), median(theirs), median(ratios), rounds, median(oursCpu),
              median(theirsCpu));
  // Without its own work the engine's frame would be the driver's and the rasteriser's alone.
  if (engineOwn >= 0 && median(ours) > engineOwn)
    std::printf("%-34s engine's own work %.2f ms a frame (no GPU); SDL / (engine - own work) %.2fx: the most "
                "that drawing these quads through this driver allows\n",
                "", engineOwn, median(theirs) / (median(ours) - engineOwn));
  std::fflush(stdout);
  sdl.close();
  engine.close();
}

void BM_SdlRenderer_Reference(benchmark::State& state) { sdlFrames(&state, false, false); }
void BM_SdlRenderer_LinearReference(benchmark::State& state) { sdlFrames(&state, true, false); }
void BM_SdlRenderer_Tinted32_Linear(benchmark::State& state) { sdlFrames(&state, true, true); }

}  // namespace

BENCHMARK(BM_Engine_PerFrameUpdates)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Engine_WithoutGpu)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Engine_Actions)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SdlRenderer_Reference)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SdlRenderer_LinearReference)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Engine_Tinted32)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SdlRenderer_Tinted32_Linear)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
// `bench_render --frames N --only NAME` draws N frames of one of them outside the benchmark
// library, for instruction counts: run it under valgrind --tool=callgrind at two frame counts
// and take the difference per frame. `bench_render --paired ROUNDS` times the engine against SDL
// in alternating rounds (see paired()): the tinted pair, then the plain sprites against SDL with
// linear and with nearest sampling; after each, the engine's own work a frame on the same scene
// without a GPU, and the ratio the engine would reach if that work took no time at all.
int main(int argc, char** argv) {
  int frames = 0, rounds = 0;
  std::string only;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--frames") frames = std::atoi(argv[i + 1]);
    if (std::string(argv[i]) == "--only") only = argv[i + 1];
    if (std::string(argv[i]) == "--paired") rounds = std::atoi(argv[i + 1]);
  }
  if (rounds > 0) {
    const double tintedOwn = engineOwnCpuMs(true);
    paired("2,000 tinted 32 px sprites", engineSide(false, true), sdlSide(true, true), rounds, tintedOwn);
    const double plainOwn = engineOwnCpuMs(false);
    paired("2,000 sprites, per-frame updates", engineSide(false, false), sdlSide(true, false), rounds, plainOwn);
    paired("2,000 sprites, per-frame updates", engineSide(false, false), sdlSide(false, false), rounds, plainOwn);
    return 0;
  }
  if (frames > 0) {
    g_fixedFrames = frames;
    if (only == "engine") engineFrames(nullptr, false);
    else if (only == "engine-tinted") engineFrames(nullptr, false, true);
    else if (only == "sdl") sdlFrames(nullptr, false, false);
    else if (only == "sdl-linear") sdlFrames(nullptr, true, false);
    else if (only == "sdl-tinted") sdlFrames(nullptr, true, true);
    else {
      std::fprintf(stderr, "--only takes engine, engine-tinted, sdl, sdl-linear or sdl-tinted\n");
      return 2;
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
