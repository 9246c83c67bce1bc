// The shipped maps of levels 1 to 20: each one loads with the engine's map loader, carries the
// object groups the field is built from and what its goal and its tutorial need, is exactly what
// the level tool makes of its recipe, opens in the editor's own renderer and starts as a level.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/tmx/TmxMapInfo.h"
#include "game/core/TaskData.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

constexpr int kLevels = 100;
constexpr float kTile = 40;
const std::string kRoot = QV_SOURCE_DIR;

std::string mapName(int level) { return "Game6_newmaps1_" + std::to_string(level) + ".tmx"; }
std::string mapPath(int level) { return kRoot + "/assets/maps/" + mapName(level); }

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Pt {
  float x = 0, y = 0;  // map space, y up, as the field uses it
};
float dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }

// What the field makes of one map, reduced to what these tests look at.
struct Field {
  int width = 0, height = 0;
  struct Ball {
    std::string name;
    Pt at;
  };
  struct Poly {
    std::string name;
    std::vector<Pt> pts;  // absolute, y up
  };
  std::vector<Ball> balls;  // "Role", in file order
  std::vector<ValueMap> actors;
  std::vector<Poly> coll;

  const Ball* cue() const {
    for (const Ball& b : balls)
      if (b.name == "muqiu") return &b;
    return nullptr;
  }
  // A ball the ball goal counts (the ordinary, small and big target balls).
  static bool isGoalBall(const std::string& n) {
    return n != "muqiu" && n != "blackball" && n != "qitaqiu_yuan" && n != "qitaqiu_shan";
  }
  std::vector<const Ball*> goalBalls() const {
    std::vector<const Ball*> out;
    for (const Ball& b : balls)
      if (isGoalBall(b.name)) out.push_back(&b);
    return out;
  }
  int count(const std::string& actor) const {
    int n = 0;
    for (const ValueMap& a : actors) n += a.at("name").asString() == actor;
    return n;
  }
  static bool isOut(const Poly& p) { return p.name != "qiang" && p.name != "shadi"; }

  static bool inside(const Poly& p, Pt q) {
    int sign = 0;
    for (size_t i = 0; i < p.pts.size(); ++i) {
      Pt a = p.pts[i], b = p.pts[(i + 1) % p.pts.size()];
      float c = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
      if (std::fabs(c) < 1e-6f) continue;
      int s = c > 0 ? 1 : -1;
      if (sign == 0) sign = s;
      if (s != sign) return false;
    }
    return true;
  }
  // Distance from a point to the nearest out zone or wall (0 inside one).
  float clearance(Pt q) const {
    float best = 1e9f;
    for (const Poly& p : coll) {
      if (p.name == "shadi") continue;
      if (inside(p, q)) return 0;
      for (size_t i = 0; i < p.pts.size(); ++i) {
        Pt a = p.pts[i], b = p.pts[(i + 1) % p.pts.size()];
        float dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
        float t = len > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len, 0.f, 1.f) : 0.f;
        best = std::min(best, dist(q, {a.x + t * dx, a.y + t * dy}));
      }
    }
    return best;
  }
  // The first out zone or wall met walking from `from` along `dir` (unit), within `reach`:
  // its name, or "" when nothing is met.
  std::string firstMet(Pt from, Pt dir, float reach) const {
    for (float s = 0; s <= reach; s += 2) {
      Pt q{from.x + dir.x * s, from.y + dir.y * s};
      for (const Poly& p : coll)
        if (p.name != "shadi" && inside(p, q)) return p.name;
    }
    return "";
  }
};

// Reads the map into `out`; a failure is reported and leaves the test.
void readField(const TmxMapInfo& map, Field* out) {
  out->width = static_cast<int>(map.getMapSize().width);
  out->height = static_cast<int>(map.getMapSize().height);
  if (const TmxObjectGroupInfo* g = map.getObjectGroup("Role"))
    for (const Value& v : g->objects) {
      const ValueMap& o = v.asValueMap();
      out->balls.push_back({o.at("name").asString(), {o.at("x").asFloat(), o.at("y").asFloat()}});
    }
  if (const TmxObjectGroupInfo* g = map.getObjectGroup("actor"))
    for (const Value& v : g->objects) out->actors.push_back(v.asValueMap());
  if (const TmxObjectGroupInfo* g = map.getObjectGroup("coll"))
    for (const Value& v : g->objects) {
      const ValueMap& o = v.asValueMap();
      Field::Poly p{o.at("name").asString(), {}};
      float x = o.at("x").asFloat(), y = o.at("y").asFloat();
      auto it = o.find("points");
      if (it != o.end())
        for (const Value& pv : it->second.asValueVector()) {
          const ValueMap& pt = pv.asValueMap();
          p.pts.push_back({x + pt.at("x").asFloat(), y - pt.at("y").asFloat()});
        }
      out->coll.push_back(std::move(p));
    }
}

bool convex(const std::vector<Pt>& pts) {
  if (pts.size() < 3) return false;
  int sign = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    Pt a = pts[i], b = pts[(i + 1) % pts.size()], c = pts[(i + 2) % pts.size()];
    float cr = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    if (std::fabs(cr) < 1e-6f) continue;
    int s = cr > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    if (s != sign) return false;
  }
  return sign != 0;
}

class LevelMap : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    map_ = TmxMapInfo::createFromFile(mapPath(GetParam()));
    ASSERT_NE(map_, nullptr) << mapPath(GetParam());
    map_->retain();
    readField(*map_, &field_);
  }
  void TearDown() override {
    if (map_) map_->release();
  }
  TmxMapInfo* map_ = nullptr;
  Field field_;
};

TEST_P(LevelMap, HasTheFieldsGroupsAndLayers) {
  for (const char* group : {"Role", "coll", "actor", "decoration"})
    EXPECT_NE(map_->getObjectGroup(group), nullptr) << group;
  if (map_->getLayer("haimian")) {
    EXPECT_NE(map_->getLayer("dimian"), nullptr);
  }
  // 480 x 800: the whole portrait screen, so map and screen coordinates agree.
  EXPECT_EQ(field_.width, 12);
  EXPECT_EQ(field_.height, 20);
  EXPECT_EQ(map_->getTileSize().width, kTile);
  for (const TmxLayerInfo& layer : map_->getLayers())
    for (uint32_t gid : layer.tiles) {
      if (gid) {
        EXPECT_NE(map_->getTilesetForGid(gid), nullptr) << layer.name << " gid " << gid;
      }
    }
}

TEST_P(LevelMap, HasOneCueBallAndWhatItsGoalNeeds) {
  int cues = 0;
  for (const Field::Ball& b : field_.balls) cues += b.name == "muqiu";
  EXPECT_EQ(cues, 1);
  qv::LvTarget goal = qv::TaskData::getInstance()->getLvTarget(GetParam());
  if (goal.goalKind == 0) {
    EXPECT_GE(static_cast<int>(field_.goalBalls().size()), goal.target);
  } else {
    EXPECT_GE(field_.count("key"), goal.target);
    // every ball but the cue ball can carry a key; the field loses when fewer are left
    EXPECT_GE(static_cast<int>(field_.balls.size()) - 1, goal.target);
  }
}

TEST_P(LevelMap, ObjectsAreWhereTheFieldCanUseThem) {
  const float w = field_.width * kTile, h = field_.height * kTile;
  for (const Field::Ball& b : field_.balls) {
    EXPECT_TRUE(b.at.x > 0 && b.at.x < w && b.at.y > 0 && b.at.y < h) << b.name;
    // a ball never starts touching water or a wall
    float radius = b.name == "qitaqiu_big" ? 32.5f : b.name == "qitaqiu_small" ? 17.5f : 25.f;
    EXPECT_GT(field_.clearance(b.at), radius) << b.name << " at " << b.at.x << ", " << b.at.y;
  }
  for (const ValueMap& a : field_.actors) {
    // absent numbers read as 0, which is a pivot and an offset: these must be explicit
    for (const char* key : {"center", "end_x", "end_y"}) EXPECT_TRUE(a.count(key)) << key;
    EXPECT_EQ(a.at("center").getType(), Value::Type::INTEGER);
  }
  for (const Field::Poly& p : field_.coll) {
    // the physics keeps only a polygon's convex hull
    EXPECT_TRUE(convex(p.pts)) << p.name << " at " << p.pts.front().x << ", " << p.pts.front().y;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelMap, ::testing::Range(1, kLevels + 1));

// --- what the tutorials expect of their maps ---------------------------------------------------

Field loadField(int level) {
  Field f;
  TmxMapInfo* map = TmxMapInfo::createFromFile(mapPath(level));
  EXPECT_NE(map, nullptr);
  if (map) {
    map->retain();
    readField(*map, &f);
    map->release();
  }
  return f;
}

// The screen centre is the map's centre; the overlay's spots are given from it.
const Pt kCentre{240, 400};

TEST(LevelTutorials, DragDemoStartsOnTheCueBall) {
  struct Case {
    int level;
    Pt offset;  // the drag demo's spot, from the screen centre
  };
  for (Case c : {Case{1, {23, 0}}, Case{2, {110, -40}}, Case{4, {23, -150}}, Case{15, {0, -200}}}) {
    Field f = loadField(c.level);
    ASSERT_NE(f.cue(), nullptr);
    Pt spot{kCentre.x + c.offset.x, kCentre.y + c.offset.y};
    EXPECT_LT(dist(f.cue()->at, spot), 25.f) << "level " << c.level;
  }
}

TEST(LevelTutorials, ScriptedFirstShotsMeetATargetAndThenWater) {
  // Level 1 shoots straight up, level 4 straight left, whatever the player pulls: the first
  // thing in the line is a target ball, and beyond the last one in that line lies water.
  struct Case {
    int level;
    Pt dir;
  };
  for (Case c : {Case{1, {0, 1}}, Case{4, {-1, 0}}}) {
    Field f = loadField(c.level);
    ASSERT_NE(f.cue(), nullptr);
    Pt cue = f.cue()->at;
    const Field::Ball* last = nullptr;
    float lastAlong = 0;
    for (const Field::Ball* b : f.goalBalls()) {
      float along = (b->at.x - cue.x) * c.dir.x + (b->at.y - cue.y) * c.dir.y;
      float across = std::fabs((b->at.x - cue.x) * c.dir.y - (b->at.y - cue.y) * c.dir.x);
      if (along > 0 && across < 5 && along > lastAlong) {
        last = b;
        lastAlong = along;
      }
    }
    ASSERT_NE(last, nullptr) << "level " << c.level << ": no target in the scripted line";
    EXPECT_LT(lastAlong, 300.f) << "level " << c.level;
    EXPECT_EQ(f.firstMet(last->at, c.dir, 200), "water") << "level " << c.level;
    EXPECT_EQ(f.firstMet(cue, c.dir, lastAlong), "") << "level " << c.level;
  }
}

TEST(LevelTutorials, HammerGuideFindsTheFirstTargetWhereItTaps) {
  Field f = loadField(8);
  ASSERT_FALSE(f.goalBalls().empty());
  const Field::Ball* first = nullptr;
  for (const Field::Ball& b : f.balls)
    if (b.name != "muqiu") {
      first = &b;
      break;
    }
  ASSERT_NE(first, nullptr);
  EXPECT_LT(dist(first->at, {kCentre.x, kCentre.y - 150}), 10.f);
}

TEST(LevelTutorials, HandGuidePutsTheCueBallOnOpenGround) {
  Field f = loadField(13);
  Pt drop{kCentre.x, kCentre.y - 200};
  EXPECT_GT(f.clearance(drop), 26.f);
  for (const Field::Ball& b : f.balls) {
    if (b.name != "muqiu") {
      EXPECT_GT(dist(b.at, drop), 55.f) << b.name;
    }
  }
}

// --- the level tool --------------------------------------------------------------------------------

struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("qv-levels-" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

int shell(const std::string& cmd) {
  int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(LevelTool, RecipesGiveTheCommittedMaps) {
  if (shell("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  TempDir tmp;
  std::string cmd = "python3 \"" + kRoot + "/tools/levelgen/levelgen.py\" --quiet --out \"" +
                    tmp.path.string() + "\" 2>\"" + (tmp.path / "err.txt").string() + "\"";
  ASSERT_EQ(shell(cmd), 0) << readFile(tmp.path / "err.txt");
  for (int level = 1; level <= kLevels; ++level) {
    fs::path made = tmp.path / mapName(level);
    ASSERT_TRUE(fs::exists(made)) << made;
    EXPECT_TRUE(readFile(made) == readFile(mapPath(level)))
        << mapName(level) << " differs from its recipe's output: run `make levels`";
  }
}

TEST(LevelTool, RecipeGoalsAreTheGoalTable) {
  for (const auto& entry : fs::directory_iterator(kRoot + "/levels/recipes")) {
    if (entry.path().extension() != ".json" || entry.path().filename() == "tileset.json") continue;
    nlohmann::json r = nlohmann::json::parse(readFile(entry.path()));
    int level = r.at("level").get<int>();
    qv::LvTarget goal = qv::TaskData::getInstance()->getLvTarget(level);
    const nlohmann::json& g = r.at("goal");
    EXPECT_EQ(g.at("kind").get<std::string>(), goal.goalKind == 0 ? "balls" : "keys") << level;
    EXPECT_EQ(g.at("shots").get<int>(), goal.shots) << level;
    EXPECT_EQ(g.at("target").get<int>(), goal.target) << level;
  }
}

TEST(LevelTool, RefusesARecipeThatBreaksTheFieldsRules) {
  if (shell("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  TempDir tmp;
  fs::copy(kRoot + "/levels/recipes/tileset.json", tmp.path / "tileset.json");
  std::string terrain = R"(["~~~~~~", "~....~", "~....~", "~....~", "~....~", "~~~~~~"])";
  struct Case {
    const char* what;
    std::string body;
    const char* message;
  };
  const Case cases[] = {
      {"two cue balls", R"("balls": [{"kind": "cue", "at": [2, 2]}, {"kind": "cue", "at": [4, 4]}, {"kind": "target", "at": [3, 4]}])",
       "2 cue balls"},
      {"a ball in the water", R"("balls": [{"kind": "cue", "at": [2, 2]}, {"kind": "target", "at": [5.4, 3]}])",
       "touches the water"},
      {"too few targets", R"("balls": [{"kind": "cue", "at": [2, 2]}, {"kind": "black", "at": [4, 4]}])",
       "needs 1 target balls"},
  };
  for (const Case& c : cases) {
    std::ofstream(tmp.path / "level_1.json")
        << R"({"level": 1, "goal": {"kind": "balls", "shots": 1, "target": 1}, "terrain": )" << terrain
        << ", " << c.body << "}";
    std::string err = (tmp.path / "err.txt").string();
    std::string cmd = "python3 \"" + kRoot + "/tools/levelgen/levelgen.py\" --quiet --recipes \"" +
                      tmp.path.string() + "\" --out \"" + (tmp.path / "out").string() + "\" 2>\"" + err + "\"";
    EXPECT_NE(shell(cmd), 0) << c.what;
    EXPECT_NE(readFile(err).find(c.message), std::string::npos) << c.what << ": " << readFile(err);
    EXPECT_FALSE(fs::exists(tmp.path / "out" / mapName(1))) << c.what;
  }
}

// --- outside programs ------------------------------------------------------------------------------

TEST(LevelMapsOutside, EditorsRendererAcceptsEveryMap) {
  if (shell("command -v tmxrasterizer >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmxrasterizer is not installed";
  TempDir tmp;
  for (int level = 1; level <= kLevels; ++level) {
    std::string cmd = "QT_QPA_PLATFORM=offscreen tmxrasterizer \"" + mapPath(level) + "\" \"" +
                      (tmp.path / "map.png").string() + "\" >/dev/null 2>&1";
    EXPECT_EQ(shell(cmd), 0) << mapName(level);
  }
}

TEST(LevelMapsOutside, EditorSavesEveryMapUnchanged) {
  // The editor's own export of a map, next to copies of its tilesets, gives the same bytes: the
  // tool writes the maps exactly as a designer's save would.
  if (shell("command -v tiled >/dev/null 2>&1") != 0) GTEST_SKIP() << "tiled is not installed";
  TempDir tmp;
  for (const auto& entry : fs::directory_iterator(kRoot + "/assets/maps")) {
    std::string ext = entry.path().extension().string();
    if (ext == ".tsx" || (ext == ".png" && entry.path().filename().string().rfind("Game6_map_", 0) == 0))
      fs::copy(entry.path(), tmp.path / entry.path().filename());
  }
  for (int level = 1; level <= kLevels; ++level) {
    fs::path in = tmp.path / mapName(level), out = tmp.path / "saved.tmx";
    fs::copy(mapPath(level), in, fs::copy_options::overwrite_existing);
    std::string cmd = "QT_QPA_PLATFORM=offscreen tiled --export-map tmx \"" + in.string() + "\" \"" +
                      out.string() + "\" >/dev/null 2>&1";
    ASSERT_EQ(shell(cmd), 0) << mapName(level);
    EXPECT_TRUE(readFile(out) == readFile(in)) << mapName(level) << " changes when the editor saves it";
  }
}

TEST(LevelMapsOutside, EveryLevelStartsInTheGame) {
  TempDir tmp;
  fs::path script = tmp.path / "script.json", out = tmp.path / "out.json";
  for (int level = 1; level <= kLevels; ++level) {
    std::ofstream(script) << R"({"start": {"level": )" << level
                          << R"(}, "steps": [{"until": "touchenable_true", "timeout": 5}]})";
    std::string cmd = std::string(QV_BIN) + " --headless --script \"" + script.string() + "\" >\"" +
                      out.string() + "\" 2>/dev/null </dev/null";
    ASSERT_EQ(shell(cmd), 0) << "level " << level;
    nlohmann::json summary = nlohmann::json::parse(readFile(out));
    EXPECT_EQ(summary["scene"], "GameScene") << "level " << level;
    EXPECT_FALSE(summary["timed_out"].get<bool>()) << "level " << level << " never lets the player shoot";
  }
}

}  // namespace
