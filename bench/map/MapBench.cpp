// The world map's scene (LevelScene after a plain return, player on level 35: page 4 in focus,
// ten pages and 100 level buttons built, no popup open) once its opening clouds and zoom are
// over, frame after frame:
//   - drawn offscreen through the GLES2 renderer, each frame finished on the GPU;
//   - through a renderer that sorts and batches like every other but sends nothing to a GPU
//     (the engine's own share: updates, visit, batching), which also records each batch;
//   - headless, as the runner's --headless mode runs it (the null renderer: no visit at all).
// The anchor, measured in the same run the same three ways, is the scene with the map's
// background alone (sky, sea and its cloud). After the benchmarks the program prints the map
// frame's time beside the anchor's as a ratio, its draw calls, and every draw call of one frame
// with what it was drawn with and which nodes use that texture, so that the nodes that break
// the batches can be read off.
//
//   bench_map --level N [--frames F]   lists the same for level N's scene after F frames instead
#include <benchmark/benchmark.h>
#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/platform/sdl/SdlFrontend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gles2/GLES2Renderer.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Widget.h"
#include "game/app/LoadRes.h"
#include "game/core/UserData.h"
#include "game/level/GameScene.h"
#include "game/map/BGLayer.h"
#include "game/map/LevelScene.h"
#include "game/map/MapLayer.h"
#include "game/platform/HostBridge.h"

namespace {

constexpr int kCurrentLevel = 35;
// Frames run before measuring: past the zoom (0.8 s), the opening clouds (2.3 s) and the
// scene's light and rays (3 s), so that the frames measured are the map as it rests.
constexpr int kSettleFrames = 4 * 60;

// --- set-up ------------------------------------------------------------------------------------

eng::SdlFrontend* frontend() {
  static eng::SdlFrontend* f = [] {
    auto* fe = new eng::SdlFrontend();
    eng::SdlFrontend::Options o;
    o.offscreen = true;
    if (!fe->init(o)) {
      delete fe;
      return static_cast<eng::SdlFrontend*>(nullptr);
    }
    return fe;
  }();
  return f;
}

// Log lines of the game (a missing picture, say) are counted, not printed per frame.
int g_logLines = 0;

void setUpGame() {
  static bool done = false;
  if (done) return;
  done = true;
  eng::setLogSink([](const std::string&) { ++g_logLines; });
  eng::SettingsStore::getInstance().close();  // a fresh in-memory store
  qv::useRecorderHostBackend();
  eng::FileUtils::getInstance().setSearchPaths({eng::FileUtils::findAssetsDir()});
  eng::Director* d = eng::Director::getInstance();
  d->setAnimationInterval(1.0f / 60.0f);
  d->setFrameSize(480, 800);
  // The pictures are decoded while the GL renderer is installed, so every renderer below
  // draws the same textures.
  if (eng::SdlFrontend* fe = frontend()) {
    fe->makeCurrent();
    d->setRenderer(fe->getRenderer());
  }
  qv::LoadRes::preloadAllNow();
  qv::UserData* ud = qv::UserData::getInstance();
  ud->setCurLv(kCurrentLevel);
  for (int n = 1; n < kCurrentLevel; ++n) ud->setLvStars(n, 1 + n % 3);
  // On the map today already: the first map of a day opens the daily login popup over it.
  ud->setLastLoginDay(qv::LevelScene::localMidnight(eng::Clock::now()));
}

// The scene measured, built afresh for each benchmark.
enum class Subject { MAP, BACKGROUND };

eng::Scene* build(Subject s) {
  eng::Random::global().seed(7);
  if (s == Subject::MAP) return qv::LevelScene::createWithTag(0);
  eng::Scene* scene = eng::Scene::create();
  if (qv::BGLayer* bg = qv::BGLayer::create()) scene->addChild(bg, qv::LevelScene::kBgZ);
  return scene;
}

// --- the recording renderer ---------------------------------------------------------------------

struct Batch {
  eng::Texture2D* texture = nullptr;
  eng::Shader* shader = nullptr;
  eng::BlendFunc blend;
  bool uniforms = false;
  size_t vertices = 0, indices = 0;
};

class RecordingRenderer : public eng::Renderer {
 public:
  static RecordingRenderer* create() {
    auto* r = new RecordingRenderer();
    r->autorelease();
    return r;
  }
  std::vector<Batch> lastFrame;

 protected:
  void onBeginFrame(int, int, const eng::Color4F&) override { _frame.clear(); }
  void drawBatch(const eng::Material& m, const eng::V2F_C4B_T2F*, size_t vertexCount, const uint16_t*,
                 size_t indexCount) override {
    _frame.push_back(Batch{m.texture, m.shader, m.blend, m.uniforms && !m.uniforms->empty(), vertexCount, indexCount});
  }
  void onEndFrame() override { lastFrame = _frame; }
  // As the GLES2 renderer: clips whose stencil is one picture join the batch of their sheet.
  bool supportsBatchedClips() const override { return true; }

 private:
  std::vector<Batch> _frame;
};

// --- results kept for the summary ---------------------------------------------------------------

struct Figure {
  double msPerFrame = 0;
  unsigned drawCalls = 0, vertices = 0, commands = 0;  // of the last frame
  unsigned minCalls = 0, maxCalls = 0;                  // over the frames measured
  unsigned firstCalls = 0;                              // of the first frame after settling
  bool measured = false;
};

// Draw calls of each measured frame (bubbles rise and burst, so the count moves a little).
struct CallRange {
  unsigned lo = ~0u, hi = 0;
  void add(const eng::Renderer& r) {
    lo = std::min(lo, r.getLastFrameStats().drawCalls);
    hi = std::max(hi, r.getLastFrameStats().drawCalls);
  }
};
std::map<std::string, Figure> g_figures;  // "<renderer>/<subject>"
std::vector<Batch> g_mapBatches;
// Visible nodes that draw: "Class name (texture)" -> count.
std::map<std::string, int> g_drawingNodes;

std::string subjectName(Subject s) { return s == Subject::MAP ? "map" : "background"; }

std::string demangled(const std::type_info& t) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> p(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  std::string n = status == 0 && p ? p.get() : t.name();
  for (const char* ns : {"eng::ui::", "eng::", "qv::"})
    for (size_t at; (at = n.find(ns)) != std::string::npos;) n.erase(at, std::char_traits<char>::length(ns));
  return n;
}

// A node's name with its numbers folded ("Button_LV_35" -> "Button_LV_#"), else the nearest
// named ancestor's, so that the census groups the hundred buttons as one line.
std::string foldedName(const eng::Node* n) {
  for (const eng::Node* p = n; p; p = p->getParent()) {
    if (p->getName().empty()) continue;
    std::string out;
    for (char c : p->getName()) {
      if (c >= '0' && c <= '9') {
        if (out.empty() || out.back() != '#') out += '#';
      } else {
        out += c;
      }
    }
    return p == n ? out : "in " + out;
  }
  return "";
}

std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t parent = slash == std::string::npos || slash == 0 ? std::string::npos : path.find_last_of('/', slash - 1);
  return parent == std::string::npos ? path : path.substr(parent + 1);
}

// Whether the middle of the node lies on the 480 x 800 screen.
bool onScreen(const eng::Node* n) {
  const eng::Size& size = n->getContentSize();
  const eng::Vec2 middle = n->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
  return middle.x >= 0 && middle.x <= 480 && middle.y >= 0 && middle.y <= 800;
}

// The shown nodes on screen by kind: their class, folded name and, where the node says, its
// texture. Nodes of opacity 0 are listed too (marked), since they are still drawn. Widgets draw
// their pictures themselves, so a button or a number is listed without its texture.
void census(const eng::Node* n) {
  if (!n->isVisible()) return;
  const eng::Texture2D* t = nullptr;
  bool draws = true;
  if (auto* s = dynamic_cast<const eng::Sprite*>(n)) t = s->getTexture();
  else if (auto* l = dynamic_cast<const eng::Label*>(n)) t = l->getTexture();
  else if (auto* a = dynamic_cast<const eng::LabelAtlas*>(n)) t = a->getTexture();
  else draws = dynamic_cast<const eng::ParticleSystem*>(n) != nullptr || dynamic_cast<const eng::ui::Widget*>(n) != nullptr;
  if (draws && onScreen(n)) {
    std::string who = demangled(typeid(*n));
    const std::string name = foldedName(n);
    if (!name.empty()) who += " " + name;
    if (t) who += " (" + baseName(t->getPath()) + ")";
    if (n->getDisplayedOpacity() == 0) who += " [opacity 0]";
    ++g_drawingNodes[who];
  }
  for (const eng::Node* c : n->getChildren()) census(c);
}

void record(const std::string& key, benchmark::State& state, double seconds, int64_t frames, const eng::FrameStats& stats,
            const CallRange& range = CallRange()) {
  Figure& f = g_figures[key];
  f.minCalls = range.lo == ~0u ? stats.drawCalls : range.lo;
  f.maxCalls = range.hi;
  f.msPerFrame = frames > 0 ? seconds * 1000.0 / static_cast<double>(frames) : 0;
  f.drawCalls = stats.drawCalls;
  f.vertices = stats.vertices;
  f.commands = stats.commands;
  f.measured = true;
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["vertices"] = stats.vertices;
}

// The anchor's time of the same renderer, when it has run already (it is registered first).
void ratioCounter(benchmark::State& state, const std::string& renderer, double msPerFrame) {
  auto it = g_figures.find(renderer + "/background");
  if (it != g_figures.end() && it->second.msPerFrame > 0) state.counters["x_background"] = msPerFrame / it->second.msPerFrame;
}

using Clock = std::chrono::steady_clock;

// --- benchmarks ---------------------------------------------------------------------------------

void BM_Gles2(benchmark::State& state, Subject subject) {
  eng::SdlFrontend* fe = frontend();
  if (!fe) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  setUpGame();
  fe->makeCurrent();
  eng::Director* d = eng::Director::getInstance();
  d->reset();
  d->setRenderer(fe->getRenderer());
  eng::Scene* scene = build(subject);
  if (!scene) {
    state.SkipWithError("the scene could not be built");
    return;
  }
  d->runWithScene(scene);
  for (int i = 0; i < kSettleFrames; ++i) fe->renderFrame();
  fe->renderFrame();
  fe->getRenderer()->finish();
  const unsigned firstCalls = fe->getRenderer()->getLastFrameStats().drawCalls;
  int64_t frames = 0;
  CallRange range;
  const auto t0 = Clock::now();
  for (auto _ : state) {
    fe->renderFrame();
    fe->getRenderer()->finish();
    range.add(*fe->getRenderer());
    ++frames;
  }
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  record("gles2/" + subjectName(subject), state, s, frames, fe->getRenderer()->getLastFrameStats(), range);
  g_figures["gles2/" + subjectName(subject)].firstCalls = firstCalls;
  ratioCounter(state, "gles2", g_figures["gles2/" + subjectName(subject)].msPerFrame);
  d->reset();
}

void BM_WithoutGpu(benchmark::State& state, Subject subject) {
  if (!frontend()) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  setUpGame();
  eng::Director* d = eng::Director::getInstance();
  d->reset();
  eng::RefPtr<RecordingRenderer> r = RecordingRenderer::create();
  d->setRenderer(r.get());
  eng::Scene* scene = build(subject);
  if (!scene) {
    state.SkipWithError("the scene could not be built");
    return;
  }
  d->runWithScene(scene);
  for (int i = 0; i < kSettleFrames; ++i) d->mainLoop();
  // The frame the summary lists: the first one after settling, as the GLES2 benchmark's first.
  d->mainLoop();
  const unsigned firstCalls = r->getLastFrameStats().drawCalls;
  if (subject == Subject::MAP) {
    g_mapBatches = r->lastFrame;
    g_drawingNodes.clear();
    census(scene);
  }
  int64_t frames = 0;
  CallRange range;
  const auto t0 = Clock::now();
  for (auto _ : state) {
    d->mainLoop();
    range.add(*r);
    ++frames;
  }
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  const std::string key = "batching/" + subjectName(subject);
  record(key, state, s, frames, r->getLastFrameStats(), range);
  g_figures[key].firstCalls = firstCalls;
  ratioCounter(state, "batching", g_figures[key].msPerFrame);
  d->reset();
  d->setRenderer(frontend()->getRenderer());
}

void BM_Headless(benchmark::State& state, Subject subject) {
  setUpGame();
  eng::Director* d = eng::Director::getInstance();
  d->reset();
  eng::RefPtr<eng::NullRenderer> r(eng::NullRenderer::create());
  d->setRenderer(r.get());
  eng::Scene* scene = build(subject);
  if (!scene) {
    state.SkipWithError("the scene could not be built");
    return;
  }
  d->runWithScene(scene);
  for (int i = 0; i < kSettleFrames; ++i) d->mainLoop();
  int64_t frames = 0;
  const auto t0 = Clock::now();
  for (auto _ : state) {
    d->mainLoop();
    ++frames;
  }
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  const std::string key = "headless/" + subjectName(subject);
  record(key, state, s, frames, r->getLastFrameStats());
  ratioCounter(state, "headless", g_figures[key].msPerFrame);
  d->reset();
  if (frontend()) d->setRenderer(frontend()->getRenderer());
}

// --- the summary --------------------------------------------------------------------------------

std::string textureName(const eng::Texture2D* t) {
  if (!t) return "(none: plain colour)";
  return t->getPath().empty() ? "(unnamed " + t->describe() + ")" : baseName(t->getPath());
}

std::string materialName(const Batch& b) {
  std::string s = textureName(b.texture);
  if (b.shader) s += ", shader " + (b.shader->getName().empty() ? std::string("(unnamed)") : b.shader->getName());
  if (b.blend != eng::BlendFunc::ALPHA_PREMULTIPLIED) s += ", blend " + std::to_string(b.blend.src) + "/" + std::to_string(b.blend.dst);
  if (b.uniforms) s += ", own uniforms";
  return s;
}

// What changed from the batch before: why the two were not drawn as one.
std::string breakReason(const Batch& prev, const Batch& b) {
  std::vector<std::string> why;
  if (prev.texture != b.texture) why.push_back("texture");
  if (prev.shader != b.shader) why.push_back("shader");
  if (prev.blend != b.blend) why.push_back("blend");
  if (prev.uniforms || b.uniforms) why.push_back("uniforms");
  if (why.empty()) return "same material (split by a clipping step or a group)";
  std::string s;
  for (const std::string& w : why) s += (s.empty() ? "" : "+") + w;
  return s;
}

// Every draw call of one frame with its material and why it was not merged with the one
// before, the calls by material, the shown nodes (g_drawingNodes) and the reasons counted.
void printBatches(const std::string& what, const std::vector<Batch>& batches) {
  std::printf("\nThe %zu draw calls of %s, in drawing order (quads = vertices / 4):\n", batches.size(), what.c_str());
  std::map<std::string, std::pair<int, size_t>> perMaterial;
  std::map<std::string, int> reasons;
  for (size_t i = 0; i < batches.size(); ++i) {
    const Batch& b = batches[i];
    const std::string why = i == 0 ? "first" : breakReason(batches[i - 1], b);
    ++reasons[why];
    auto& pm = perMaterial[materialName(b)];
    ++pm.first;
    pm.second += b.vertices / 4;
    std::printf("  %3zu  %3zu quads  %-48s  (%s)\n", i + 1, b.vertices / 4, materialName(b).c_str(), why.c_str());
  }
  std::printf("\nDraw calls by material (calls, quads):\n");
  std::vector<std::pair<std::string, std::pair<int, size_t>>> sorted(perMaterial.begin(), perMaterial.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
  for (const auto& [name, cq] : sorted) std::printf("  %3d calls %4zu quads  %s\n", cq.first, cq.second, name.c_str());
  std::printf("\nShown nodes on screen in that frame (class, name with numbers folded, texture when the node has one;\n"
              "layouts and panels are widgets too, and may draw nothing):\n");
  for (const auto& [who, n] : g_drawingNodes) std::printf("  %3d x %s\n", n, who.c_str());
  std::printf("\nWhy consecutive draw calls were not merged:\n");
  for (const auto& [why, n] : reasons) std::printf("  %3d  %s\n", n, why.c_str());
}

// `--level N [--frames F]`: the draw calls of level N's scene after F frames (default 240: the
// goal shown and gone, the field waiting for the first shot), through the recording renderer.
int listLevel(int level, int frames) {
  if (!frontend()) {
    std::fprintf(stderr, "no offscreen GL context\n");
    return 1;
  }
  setUpGame();
  eng::Director* d = eng::Director::getInstance();
  d->reset();
  eng::RefPtr<RecordingRenderer> r = RecordingRenderer::create();
  d->setRenderer(r.get());
  eng::Random::global().seed(7);
  eng::Scene* scene = qv::GameScene::createWithLv(level);
  if (!scene) {
    std::fprintf(stderr, "level %d could not be built\n", level);
    return 1;
  }
  d->runWithScene(scene);
  for (int i = 0; i < frames; ++i) d->mainLoop();
  g_drawingNodes.clear();
  census(scene);
  printBatches("level " + std::to_string(level) + " after " + std::to_string(frames) + " frames", r->lastFrame);
  d->reset();
  return 0;
}

void printSummary() {
  std::printf("\nWorld map scene, player on level %d (page %d in focus), after %d frames:\n", kCurrentLevel,
              qv::MapLayer::pageOfLevel(kCurrentLevel), kSettleFrames);
  std::printf("%-10s %13s %13s %8s %16s %13s %10s\n", "renderer", "map ms/frame", "anchor ms", "ratio",
              "map calls (range)", "anchor calls", "map verts");
  for (const char* r : {"gles2", "batching", "headless"}) {
    const Figure& m = g_figures[std::string(r) + "/map"];
    const Figure& a = g_figures[std::string(r) + "/background"];
    if (!m.measured || !a.measured) {
      std::printf("%-10s (not measured)\n", r);
      continue;
    }
    char range[32];
    std::snprintf(range, sizeof range, "%u (%u-%u)", m.drawCalls, m.minCalls, m.maxCalls);
    std::printf("%-10s %13.4f %13.4f %7.2fx %16s %13u %10u\n", r, m.msPerFrame, a.msPerFrame,
                a.msPerFrame > 0 ? m.msPerFrame / a.msPerFrame : 0.0, range, a.drawCalls, m.vertices);
  }
  std::printf("(anchor: the same set-up with the map's background alone; \"batching\" sorts and batches with no GPU;\n"
              " headless runs do not visit the scene, so their draw calls are 0; goal: at most 30 draw calls a frame)\n");
  const Figure& g = g_figures["gles2/map"];
  const Figure& b = g_figures["batching/map"];
  if (g.measured && b.measured)
    std::printf("First frame after settling: %u draw calls through GLES2, %u through the batching renderer%s\n",
                g.firstCalls, b.firstCalls, g.firstCalls == b.firstCalls ? " (the same)" : " (they differ!)");
  if (g_mapBatches.empty()) return;

  printBatches("the map's first frame after settling", g_mapBatches);
  if (g_logLines > 0) std::printf("\n(%d log lines from the game while building and running the scenes)\n", g_logLines);
}

}  // namespace

// The anchor of each renderer runs first, so that the map's benchmark can show the ratio.
BENCHMARK_CAPTURE(BM_Gles2, background, Subject::BACKGROUND)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_Gles2, map, Subject::MAP)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_WithoutGpu, background, Subject::BACKGROUND)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_WithoutGpu, map, Subject::MAP)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Headless, background, Subject::BACKGROUND)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_Headless, map, Subject::MAP)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--level") {
    const int frames = argc >= 5 && std::string(argv[3]) == "--frames" ? std::atoi(argv[4]) : kSettleFrames;
    return listLevel(std::atoi(argv[2]), frames);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  printSummary();
  eng::Director::getInstance()->reset();
  benchmark::Shutdown();
  return 0;
}
