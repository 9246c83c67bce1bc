// The level search: shots simulated per second on one core (one simulation process at a time),
// on a shipped level, and the wall time of every level there is (the maps in assets/maps, up to
// 100) on every core as the command line runs them (one level per process, the search of each
// spread over what is left).
//
//   validate_bench --benchmark_filter=OneCore    a few seconds
//   validate_bench --benchmark_filter=AllLevels/2  all 100 levels on two cores, as the figure of
//                                                 the command line's --jobs 2 is taken
//   validate_bench --benchmark_filter=AllLevels/0  the same on every core
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/null/NullRenderer.h"
#include "game/platform/HostBridge.h"
#include "game/validate/LevelValidator.h"

namespace {

using namespace qv::validate;

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  eng::FileUtils::getInstance().setSearchPaths({std::string(QV_SOURCE_DIR) + "/assets"});
  eng::Director::getInstance()->setRenderer(eng::NullRenderer::create());
  qv::useRecorderHostBackend();
}

// One level searched with one simulation at a time: shots and frames per second of one core.
void BM_SearchOneCore(benchmark::State& state) {
  setUp();
  SearchOptions o;
  o.jobs = 1;
  o.beamWidth = 3;
  o.directions = 24;
  o.pulls = {50, 100};
  int64_t shots = 0, frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    LevelResult r = validateLevel(static_cast<int>(state.range(0)), o);
    shots += r.shotsSimulated;
    frames += r.framesSimulated;
    seconds += r.seconds;
  }
  state.counters["shots_per_s"] = shots / std::max(seconds, 1e-9);
  state.counters["frames_per_s"] = frames / std::max(seconds, 1e-9);
  state.counters["frames_per_shot"] = static_cast<double>(frames) / std::max<int64_t>(shots, 1);
}
BENCHMARK(BM_SearchOneCore)->Arg(2)->Arg(12)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The levels that have a map, among 1 to 100.
std::vector<int> existingLevels() {
  std::vector<int> levels;
  for (int n = 1; n <= 100; ++n)
    if (std::filesystem::exists(std::string(QV_SOURCE_DIR) + "/assets/maps/Game6_newmaps1_" + std::to_string(n) + ".tmx"))
      levels.push_back(n);
  return levels;
}

// Every existing level with the command line's defaults on `jobs` cores (the argument; 0: every
// core), split as the command line splits them: the wall time of one pass. The counters say how
// many levels that was, how many of them were won and how many with three stars.
void BM_AllLevels(benchmark::State& state) {
  setUp();
  const int cores = state.range(0) > 0 ? static_cast<int>(state.range(0))
                                       : static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
  const std::vector<int> levels = existingLevels();
  const int count = static_cast<int>(levels.size());
  if (count == 0) {
    state.SkipWithError("no level maps in assets/maps");
    return;
  }
  // Per level: shots simulated, 1 when won, and its stars.
  auto* shared = static_cast<int64_t*>(
      ::mmap(nullptr, sizeof(int64_t) * 3 * count, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  for (auto _ : state) {
    std::fill(shared, shared + 3 * count, 0);
    int running = 0;
    for (int i = 0; i < count; ++i) {
      if (running >= cores && ::wait(nullptr) > 0) --running;
      if (::fork() == 0) {
        SearchOptions o;
        o.jobs = std::max(1, cores / count);
        LevelResult r = validateLevel(levels[static_cast<size_t>(i)], o);
        shared[3 * i] = r.shotsSimulated;
        shared[3 * i + 1] = r.won ? 1 : 0;
        shared[3 * i + 2] = r.stars();
        ::_exit(0);
      }
      ++running;
    }
    while (running > 0 && ::wait(nullptr) > 0) --running;
  }
  int64_t shots = 0, won = 0, threeStars = 0;
  for (int i = 0; i < count; ++i) {
    shots += shared[3 * i];
    won += shared[3 * i + 1];
    threeStars += shared[3 * i + 2] == 3;
  }
  state.counters["levels"] = count;
  state.counters["won"] = static_cast<double>(won);
  state.counters["three_stars"] = static_cast<double>(threeStars);
  state.counters["shots"] = static_cast<double>(shots);
  state.counters["cores"] = cores;
  ::munmap(shared, sizeof(int64_t) * 3 * count);
}
BENCHMARK(BM_AllLevels)->Arg(2)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
