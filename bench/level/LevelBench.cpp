// The level scene on the busy fixture field (24 target balls in a block, stones, box, ice,
// blower, sand, starfish, bottle) while the balls move after a full-power shot into the block:
// whole headless frames, then the same frames split into physics, ball and other per-frame
// updates, actions and custom events.
//
//   level_bench [benchmark flags]     the timed benches
//   level_bench --frames N            N frames of the moving field and nothing else, for
//                                      callgrind: (count at N - count at 1) / (N - 1) is the
//                                      frame's instructions, to set against the anchor's
//   --without-sheets                  (with either) leave the game's sprite sheets out, as the
//                                      bench did before: every sprite made during play from a
//                                      frame name is then a placeholder with a log line, and
//                                      the balls' faces have no animations
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/actions/ActionManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/sched/Scheduler.h"
#include "engine/storage/SettingsStore.h"
#include "game/app/LoadRes.h"
#include "game/core/MsgManager.h"
#include "game/field/GameMapLayer.h"
#include "game/level/GameScene.h"
#include "game/ui/GuideData.h"
#include "bench/physics/AnchorField.h"

namespace {

using Clock = std::chrono::steady_clock;

bool g_withSheets = true;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The level scene with its physics steps timed.
class TimedGameScene : public qv::GameScene {
 public:
  static TimedGameScene* createWithLv(int level) {
    auto* s = new TimedGameScene();
    if (!s->initWithLv(level)) {
      delete s;
      return nullptr;
    }
    s->autorelease();
    return s;
  }
  void update(float dt) override {
    auto t0 = Clock::now();
    qv::GameScene::update(dt);
    physics += Clock::now() - t0;
  }
  Clock::duration physics{};
};

// Builds the busy field, waits for the first turn and fires into the block. Returns the scene.
TimedGameScene* startMovingField() {
  eng::Director* d = eng::Director::getInstance();
  d->reset();
  qv::GuideData::purge();
  eng::Random::global().seed(7);
  auto* scene = TimedGameScene::createWithLv(7);
  if (!scene) return nullptr;
  d->runWithScene(scene);
  qv::GameMapLayer* field = scene->getMapLayer();
  // Past the 2 s of automatic stepping, so every frame below steps as in play.
  for (int i = 0; i < 150 || !field->getTouchEnable(); ++i) d->mainLoop();
  eng::EventDispatcher* ev = d->getEventDispatcher();
  ev->dispatchTouch(eng::EventTouch::EventCode::BEGAN, eng::Vec2(240, 400));
  ev->dispatchTouch(eng::EventTouch::EventCode::MOVED, eng::Vec2(240, 300));
  ev->dispatchTouch(eng::EventTouch::EventCode::ENDED, eng::Vec2(240, 300));
  return scene;
}

struct Setup {
  Setup() {
    eng::setLogSink([](const std::string& m) { if (getenv("QV_BENCH_LOG")) fprintf(stderr, "%s\n", m.c_str()); });  // missing pictures are reported per sprite
    eng::SettingsStore::getInstance().close();
    eng::FileUtils::getInstance().setSearchPaths(
        {std::string(QV_FIXTURES) + "/level/busy/", eng::FileUtils::findAssetsDir()});
    // The game's sheets, as its start registers them before any level: the sparks, faces,
    // bubbles and plates made during play are the real ones. Loaded in full here, so that no
    // picture is read during the frames measured.
    if (g_withSheets) qv::LoadRes::preloadAllNow(/*sheetsOnDemand=*/false);
  }
};

// Frames of motion after one shot before the field is built again.
constexpr int kFramesPerShot = 240;

void BM_LevelFrameWhileMoving(benchmark::State& state) {
  static Setup setup;
  TimedGameScene* scene = startMovingField();
  if (!scene) {
    state.SkipWithError("the busy field did not load");
    return;
  }
  int frame = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    if (frame == kFramesPerShot) {
      state.PauseTiming();
      scene = startMovingField();
      frame = 0;
      state.ResumeTiming();
    }
    eng::Director::getInstance()->mainLoop();
    ++frame;
    ++frames;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  eng::Director::getInstance()->reset();
}
BENCHMARK(BM_LevelFrameWhileMoving)->Unit(benchmark::kMicrosecond);

// The level frame against its anchor in the same run: a frame of the busy field while the balls
// move, then a frame of the simulation library alone on the physics bench's 30-ball field,
// alternately, each timed on its own. level_us / anchor_us is the figure to keep at or under 1.
void BM_LevelFrameAgainstAnchor(benchmark::State& state) {
  static Setup setup;
  TimedGameScene* scene = startMovingField();
  if (!scene) {
    state.SkipWithError("the busy field did not load");
    return;
  }
  const anchor::FieldLayout layout(30);
  auto* raw = new anchor::RawField(layout);
  Clock::duration tLevel{}, tAnchor{};
  int frame = 0, anchorFrame = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    if (frame == kFramesPerShot) {
      scene = startMovingField();
      frame = 0;
    }
    if (anchorFrame == 600) {
      delete raw;
      raw = new anchor::RawField(layout);
      anchorFrame = 0;
    }
    auto t0 = Clock::now();
    eng::Director::getInstance()->mainLoop();
    auto t1 = Clock::now();
    raw->frame();
    auto t2 = Clock::now();
    tLevel += t1 - t0;
    tAnchor += t2 - t1;
    ++frame;
    ++anchorFrame;
    ++frames;
  }
  delete raw;
  double n = static_cast<double>(frames);
  state.counters["level_us"] = seconds(tLevel) * 1e6 / n;
  state.counters["anchor_us"] = seconds(tAnchor) * 1e6 / n;
  state.counters["ratio"] = seconds(tLevel) / seconds(tAnchor);
  eng::Director::getInstance()->reset();
}
BENCHMARK(BM_LevelFrameAgainstAnchor)->Unit(benchmark::kMicrosecond);

// One frame as the director runs it, with its parts timed: the action manager, then every
// per-frame update and timer (balls, boxes, planks, the scene's physics steps), then the
// release pool. Events are dispatched inside those parts; their count per frame is reported,
// and BM_LevelEventDispatch gives the cost of one.
void BM_LevelFrameSplit(benchmark::State& state) {
  static Setup setup;
  TimedGameScene* scene = startMovingField();
  if (!scene) {
    state.SkipWithError("the busy field did not load");
    return;
  }
  eng::Director* d = eng::Director::getInstance();
  int64_t events = 0;
  d->getEventDispatcher()->setCustomEventObserver([&events](const eng::EventCustom&) { ++events; });
  eng::Scheduler* scheduler = d->getScheduler();
  eng::ActionManager* actions = d->getActionManager();
  scheduler->unscheduleUpdate(actions);  // driven by hand below
  const float dt = d->getAnimationInterval();
  Clock::duration tActions{}, tUpdates{}, tPool{}, tPhysics{};
  int frame = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    if (frame == kFramesPerShot) {
      state.PauseTiming();
      tPhysics += scene->physics;
      scene = startMovingField();
      d->getEventDispatcher()->setCustomEventObserver([&events](const eng::EventCustom&) { ++events; });
      scheduler = d->getScheduler();
      scheduler->unscheduleUpdate(actions);
      frame = 0;
      state.ResumeTiming();
    }
    auto t0 = Clock::now();
    actions->update(dt);
    auto t1 = Clock::now();
    scheduler->update(dt);
    auto t2 = Clock::now();
    eng::AutoreleasePool::getInstance().clear();
    auto t3 = Clock::now();
    tActions += t1 - t0;
    tUpdates += t2 - t1;
    tPool += t3 - t2;
    ++frame;
    ++frames;
  }
  tPhysics += scene->physics;
  double n = static_cast<double>(frames);
  state.counters["physics_us"] = seconds(tPhysics) * 1e6 / n;
  state.counters["updates_us"] = (seconds(tUpdates) - seconds(tPhysics)) * 1e6 / n;
  state.counters["actions_us"] = seconds(tActions) * 1e6 / n;
  state.counters["pool_us"] = seconds(tPool) * 1e6 / n;
  state.counters["events_per_frame"] = static_cast<double>(events) / n;
  d->getEventDispatcher()->setCustomEventObserver(nullptr);
  d->reset();
}
BENCHMARK(BM_LevelFrameSplit)->Unit(benchmark::kMicrosecond);

// One custom event through the live level scene's listeners (the HUD takes a score of 0).
void BM_LevelEventDispatch(benchmark::State& state) {
  static Setup setup;
  if (!startMovingField()) {
    state.SkipWithError("the busy field did not load");
    return;
  }
  qv::MsgManager* bus = qv::MsgManager::getInstance();
  for (auto _ : state) bus->sendMsg(qv::kEvtUdpateDistanceScore, 0);
  state.counters["listeners"] = static_cast<double>(eng::Director::getInstance()->getEventDispatcher()->getListenerCount());
  eng::Director::getInstance()->reset();
}
BENCHMARK(BM_LevelEventDispatch);

// The field's frames alone, untimed, restarted every kFramesPerShot frames as above.
int runFrames(int frames) {
  static Setup setup;
  if (!startMovingField()) {
    std::fprintf(stderr, "the busy field did not load\n");
    return 1;
  }
  for (int frame = 0, i = 0; i < frames; ++i, ++frame) {
    if (frame == kFramesPerShot) {
      startMovingField();
      frame = 0;
    }
    eng::Director::getInstance()->mainLoop();
  }
  eng::Director::getInstance()->reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--without-sheets") != 0) continue;
    g_withSheets = false;
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    break;
  }
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--frames")) return runFrames(std::max(1, std::atoi(argv[i + 1])));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
