// levelshots: a thumbnail of every level as the player first sees it, and one contact sheet.
//
//   levelshots --game build/bin/quorvelle [--assets assets] [--out docs/levels]
//              [--levels 1-100] [--jobs 4] [--keep-shots DIR | --from-shots DIR]
//
// Each existing map assets/maps/Game6_newmaps1_<n>.tmx is started by a runner script in an
// offscreen run of the game, which waits until the goal popup has gone and the field takes
// touches ("touchenable_true") and takes a screenshot. The screenshot is scaled to 160 x 267
// and written as <out>/level_<nnn>.png; <out>/contact_sheet.png puts every level of the range
// ten to a row, each under its number, a missing or broken level as an empty labelled box.
// --keep-shots keeps the full-size screenshots (shot_<nnn>.png) in DIR; --from-shots makes the
// pictures from such a folder without running the game.
//
//   levelshots --map-pages --game build/bin/quorvelle [--assets assets] [--out docs/art] [--jobs 4]
//
// pictures the world map instead (`make map-pictures`): <out>/map_pages.png has the ten island
// pages in focus, the player on each page's first level, and <out>/map_swipe.png catches a
// page move half-way (tools/levelshots/MapPages.h has the scripts).
// Exit status: 0 when every existing level (or every page) was pictured, 1 when some could not
// be, 2 for bad arguments or when nothing could be written.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Image.h"
#include "engine/render/TextRasterizer.h"
#include "tools/levelshots/MapPages.h"
#include "tools/levelshots/Sheet.h"

namespace {

namespace fs = std::filesystem;
using namespace levelshots;

constexpr const char* kReadyEvent = "touchenable_true";
constexpr double kReadyTimeout = 30;  // game seconds for the goal popup to go

constexpr uint32_t kBackground = 0x1E2229;
constexpr uint32_t kLabelColour = 0xF2F2F2;
constexpr uint32_t kEmptyFill = 0x2A2F38;
constexpr uint32_t kEmptyBorder = 0x474E5A;
constexpr uint32_t kMissingText = 0x8A919C;
constexpr uint32_t kFailedBorder = 0x9C4A4A;
constexpr uint32_t kFailedText = 0xE07A7A;

struct Options {
  std::string game;
  std::string assets = "assets";
  std::string out = "docs/levels";
  std::string keepShots;
  std::string fromShots;
  int first = 1;
  int last = kMaxLevel;
  int jobs = 4;
  int wallTimeout = 300;  // real seconds one run may take
  bool mapPages = false;
  bool outGiven = false;
  bool levelsGiven = false;
};

void say(const std::string& line) { std::fprintf(stderr, "levelshots: %s\n", line.c_str()); }

int usage(const std::string& why) {
  say(why);
  std::fprintf(stderr,
               "usage: levelshots --game QUORVELLE [--assets DIR] [--out DIR] [--levels A-B] [--jobs N]\n"
               "                  [--keep-shots DIR | --from-shots DIR]\n"
               "       levelshots --map-pages --game QUORVELLE [--assets DIR] [--out DIR] [--jobs N]\n"
               "                  [--keep-shots DIR | --from-shots DIR]\n");
  return 2;
}

bool parseArgs(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      into = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--game") {
      if (!value(o.game)) return false;
    } else if (a == "--assets") {
      if (!value(o.assets)) return false;
    } else if (a == "--out") {
      if (!value(o.out)) return false;
      o.outGiven = true;
    } else if (a == "--map-pages") {
      o.mapPages = true;
    } else if (a == "--keep-shots") {
      if (!value(o.keepShots)) return false;
    } else if (a == "--from-shots") {
      if (!value(o.fromShots)) return false;
    } else if (a == "--levels") {
      if (!value(v) || !parseRange(v, kMaxLevel, o.first, o.last, error)) return false;
      o.levelsGiven = true;
    } else if (a == "--jobs") {
      if (!value(v)) return false;
      o.jobs = std::atoi(v.c_str());
      if (o.jobs < 1 || o.jobs > 64) {
        error = "--jobs needs a number from 1 to 64";
        return false;
      }
    } else {
      error = "unknown argument \"" + a + "\"";
      return false;
    }
  }
  if (o.game.empty()) {
    error = "--game QUORVELLE is needed (the game's executable)";
    return false;
  }
  if (o.mapPages && o.levelsGiven) {
    error = "--map-pages pictures the whole map; --levels does not go with it";
    return false;
  }
  if (o.mapPages && !o.outGiven) o.out = "docs/art";
  return true;
}

std::string mapPath(const Options& o, int level) {
  return o.assets + "/maps/Game6_newmaps1_" + std::to_string(level) + ".tmx";
}

std::string numbered(const std::string& dir, const char* stem, int level, const char* ext) {
  char name[64];
  std::snprintf(name, sizeof name, "%s_%03d%s", stem, level, ext);
  return dir + "/" + name;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The line of the game's log that says why it stopped: the map loader's complaint when the
// level could not be started, else the game's own last message, else the last line that is
// not the physics library's banner.
std::string reason(const std::string& log) {
  std::istringstream in(log);
  std::string line, own, map, last;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (line.rfind("quorvelle:", 0) == 0) own = line;
    if (line.rfind("tmx:", 0) == 0) map = line;
    if (line.rfind("Initializing cpSpace", 0) != 0 && line.rfind("Compile with -DNDEBUG", 0) != 0) last = line;
  }
  if (!map.empty() && own.find("cannot be started") != std::string::npos) return "the level does not load (" + map + ")";
  if (!own.empty()) return own;
  return last.empty() ? "(no message)" : last;
}

// One offscreen run of the game for one level (or one map picture).
struct Run {
  int level = 0;
  nlohmann::json scriptText;
  int thumbWidth = kThumbWidth, thumbHeight = kThumbHeight;
  std::string script, shot, stdoutPath, stderrPath;
  pid_t pid = -1;
  std::chrono::steady_clock::time_point started;
  bool killed = false;
};

nlohmann::json levelScript(int level, const std::string& shot) {
  return {{"clock", 1767225600},
          {"seed", 0},
          {"start", {{"level", level}}},
          {"steps", nlohmann::json::array({{{"until", kReadyEvent}, {"timeout", kReadyTimeout}}, {{"screenshot", shot}}})}};
}

bool writeScript(const Run& r) {
  std::ofstream out(r.script);
  out << r.scriptText.dump() << "\n";
  return static_cast<bool>(out);
}

pid_t spawn(const Options& o, const Run& r) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  int out = ::open(r.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = ::open(r.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0 || err < 0) ::_exit(126);
  ::dup2(out, STDOUT_FILENO);
  ::dup2(err, STDERR_FILENO);
  ::setenv("QV_ASSETS", o.assets.c_str(), 1);
  // Mesa's software renderer draws on one thread: the runs themselves are the parallelism
  // (--jobs), and the frames come out the same whatever the thread count.
  ::setenv("LP_NUM_THREADS", "1", 0);
  ::execl(o.game.c_str(), o.game.c_str(), "--offscreen", "--script", r.script.c_str(), static_cast<char*>(nullptr));
  std::fprintf(stderr, "cannot start %s\n", o.game.c_str());
  ::_exit(127);
}

// What became of one run: the thumbnail, or why there is none.
struct Outcome {
  Indexed thumb;
  std::string failure;  // empty when pictured
};

// The thumbnail of a full-size screenshot, scaled to w x h.
void thumbnail(const std::string& shot, int w, int h, Outcome& o) {
  const std::string bytes = readFile(shot);
  eng::Image image;
  std::string why;
  if (bytes.empty()) {
    o.failure = "no screenshot " + shot;
  } else if (!eng::ImageCodec::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, why)) {
    o.failure = "unreadable screenshot " + shot + ": " + why;
  } else {
    o.thumb = quantize(scaleArea(image.pixels.data(), image.width, image.height, w, h));
  }
}

Outcome judge(const Run& r, int status) {
  Outcome o;
  const std::string err = readFile(r.stderrPath);
  if (r.killed) {
    o.failure = "the game did not finish in time and was stopped";
  } else if (WIFSIGNALED(status)) {
    o.failure = "the game died (signal " + std::to_string(WTERMSIG(status)) + "): " + reason(err);
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    o.failure = "the game stopped with status " + std::to_string(WEXITSTATUS(status)) + ": " + reason(err);
  }
  if (!o.failure.empty()) return o;
  nlohmann::json summary = nlohmann::json::parse(readFile(r.stdoutPath), nullptr, false);
  if (!summary.is_object()) {
    o.failure = "the game printed no summary: " + reason(err);
    return o;
  }
  if (summary.value("timed_out", false)) {
    o.failure = std::string("the field never became ready (no \"") + kReadyEvent + "\" within " +
                std::to_string(static_cast<int>(kReadyTimeout)) + " s)";
    return o;
  }
  thumbnail(r.shot, r.thumbWidth, r.thumbHeight, o);
  if (!o.failure.empty() && !fs::exists(r.shot)) o.failure += ": " + reason(err);
  return o;
}

// What each run does: its script (given where its screenshot goes) and its thumbnail's size.
struct RunKind {
  std::function<nlohmann::json(int, const std::string&)> script = levelScript;
  std::function<std::pair<int, int>(int)> size = [](int) { return std::pair{kThumbWidth, kThumbHeight}; };
  std::function<std::string(int)> name = [](int n) { return "level " + std::to_string(n); };
};

// Every run, `jobs` at a time; the outcome of each level.
std::map<int, Outcome> runAll(const Options& o, const std::vector<int>& levels, const std::string& work,
                              const std::string& shots, const RunKind& kind = RunKind()) {
  std::map<int, Outcome> outcomes;
  if (!o.fromShots.empty()) {
    for (int n : levels) {
      const auto [w, h] = kind.size(n);
      thumbnail(numbered(o.fromShots, "shot", n, ".png"), w, h, outcomes[n]);
    }
    return outcomes;
  }
  std::vector<Run> running;
  size_t next = 0;
  while (next < levels.size() || !running.empty()) {
    while (next < levels.size() && static_cast<int>(running.size()) < o.jobs) {
      Run r;
      r.level = levels[next++];
      r.script = numbered(work, "level", r.level, ".json");
      r.stdoutPath = numbered(work, "level", r.level, ".out");
      r.stderrPath = numbered(work, "level", r.level, ".log");
      r.shot = numbered(shots, "shot", r.level, ".png");
      r.scriptText = kind.script(r.level, r.shot);
      std::tie(r.thumbWidth, r.thumbHeight) = kind.size(r.level);
      std::error_code ec;
      fs::remove(r.shot, ec);
      if (!writeScript(r)) {
        outcomes[r.level].failure = "cannot write its script in " + work;
        continue;
      }
      r.pid = spawn(o, r);
      if (r.pid < 0) {
        outcomes[r.level].failure = "cannot start the game";
        continue;
      }
      r.started = std::chrono::steady_clock::now();
      running.push_back(r);
    }
    int status = 0;
    pid_t done = ::waitpid(-1, &status, WNOHANG);
    if (done <= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      for (Run& r : running) {
        if (!r.killed && std::chrono::steady_clock::now() - r.started > std::chrono::seconds(o.wallTimeout)) {
          ::kill(r.pid, SIGKILL);
          r.killed = true;
        }
      }
      continue;
    }
    for (size_t i = 0; i < running.size(); ++i) {
      if (running[i].pid != done) continue;
      Outcome result = judge(running[i], status);
      const std::string what = kind.name(running[i].level);
      if (result.failure.empty()) {
        say(what + " pictured");
      } else {
        say(what + " not pictured: " + result.failure);
      }
      outcomes[running[i].level] = std::move(result);
      running.erase(running.begin() + static_cast<long>(i));
      break;
    }
  }
  return outcomes;
}

// Draws text centred in the box, tinted; false when no font can render it.
bool label(Picture& sheet, const std::string& fontPath, const std::string& text, float size, int x, int y, int w,
           int h, uint32_t colour, std::string& error) {
  eng::TextStyle style;
  style.fontPath = fontPath;
  style.fontSize = size;
  eng::Image img;
  if (!eng::TextRasterizer::render(text, style, img, error)) return false;
  sheet.blend(img.pixels.data(), img.width, img.height, x + (w - img.width) / 2, y + (h - img.height) / 2, colour);
  return true;
}

void emptyBox(Picture& sheet, int x, int y, uint32_t border) {
  sheet.fill(x, y, kThumbWidth, kThumbHeight, border);
  sheet.fill(x + 2, y + 2, kThumbWidth - 4, kThumbHeight - 4, kEmptyFill);
}

// The world map's two pictures: the pages' sheet and the page move caught half-way.
int mapPictures(const Options& o, const std::string& font, const std::string& work, const std::string& shots) {
  namespace mp = levelshots::mappages;
  RunKind kind;
  kind.script = [](int n, const std::string& shot) { return n == mp::kSwipeRun ? mp::swipeScript(shot) : mp::pageScript(n, shot); };
  kind.size = [](int n) {
    return n == mp::kSwipeRun ? std::pair{480, 800} : std::pair{mp::kPageThumbWidth, mp::kPageThumbHeight};
  };
  kind.name = [](int n) { return n == mp::kSwipeRun ? std::string("the page move") : "page " + std::to_string(n); };
  std::vector<int> runs;
  for (int n = 1; n <= mp::kSwipeRun; ++n) runs.push_back(n);
  std::map<int, Outcome> outcomes = runAll(o, runs, work, shots, kind);

  std::string error;
  std::vector<int> failed;
  const SheetLayout layout = mp::pagesLayout();
  Picture sheet(layout.width(), layout.height(), kBackground);
  for (int p = 1; p <= mp::kPages; ++p) {
    const SheetLayout::Cell c = layout.cell(p);
    label(sheet, font, mp::pageLabel(p), 18, c.x, c.y, layout.cellWidth(), layout.labelHeight, kLabelColour, error);
    const Outcome& out = outcomes[p];
    if (out.failure.empty()) {
      sheet.blit(expand(out.thumb), c.thumbX, c.thumbY);
    } else {
      failed.push_back(p);
      sheet.fill(c.thumbX, c.thumbY, layout.thumbWidth, layout.thumbHeight, kFailedBorder);
      sheet.fill(c.thumbX + 2, c.thumbY + 2, layout.thumbWidth - 4, layout.thumbHeight - 4, kEmptyFill);
      label(sheet, font, "not pictured", 16, c.thumbX, c.thumbY, layout.thumbWidth, layout.thumbHeight, kFailedText, error);
    }
  }
  int rc = failed.empty() ? 0 : 1;
  const std::string sheetPath = o.out + "/map_pages.png";
  if (!writePng(quantize(sheet), sheetPath, error)) {
    say("cannot write " + sheetPath + ": " + error);
    return 2;
  }
  const std::string swipePath = o.out + "/map_swipe.png";
  const Outcome& swipe = outcomes[mp::kSwipeRun];
  std::error_code ec;
  if (!swipe.failure.empty()) {
    fs::remove(swipePath, ec);
    rc = 1;
  } else if (!writePng(swipe.thumb, swipePath, error)) {
    say("cannot write " + swipePath + ": " + error);
    rc = 1;
  }
  say(std::to_string(mp::kPages - static_cast<int>(failed.size())) + " of " + std::to_string(mp::kPages) +
      " map pages pictured in " + sheetPath + (failed.empty() ? "" : " (not pictured: " + formatLevels(failed) + ")") +
      (swipe.failure.empty() ? "; the page move in " + swipePath : "; the page move was not pictured"));
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error;
  if (!parseArgs(argc, argv, o, error)) return usage(error);
  if (::access(o.game.c_str(), X_OK) != 0) return usage("cannot run the game " + o.game + " (build it first)");
  if (!fs::is_directory(o.assets + "/maps")) return usage("no maps folder in " + o.assets);
  o.assets = fs::absolute(o.assets).lexically_normal().string();
  const std::string font = o.assets + "/fonts/Comfortaa-Bold.ttf";
  {
    eng::Image probe;
    eng::TextStyle style;
    style.fontPath = font;
    if (!eng::TextRasterizer::render("0", style, probe, error)) return usage("cannot draw labels with " + font + ": " + error);
  }

  std::error_code ec;
  fs::create_directories(o.out, ec);
  if (ec) return usage("cannot create " + o.out + ": " + ec.message());
  std::string pattern = (fs::temp_directory_path() / "levelshots-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return usage("cannot create a work folder in " + fs::temp_directory_path().string());
  const std::string work = pattern;
  std::string shots = work;
  if (!o.keepShots.empty()) {
    fs::create_directories(o.keepShots, ec);
    if (ec) return usage("cannot create " + o.keepShots + ": " + ec.message());
    shots = o.keepShots;
  }
  if (o.mapPages) {
    const int rc = mapPictures(o, font, work, shots);
    fs::remove_all(work, ec);
    return rc;
  }

  std::vector<int> present, missing;
  for (int n = o.first; n <= o.last; ++n) (fs::exists(mapPath(o, n)) ? present : missing).push_back(n);
  say("levels " + std::to_string(o.first) + "-" + std::to_string(o.last) + ": found " + formatLevels(present) +
      "; missing " + formatLevels(missing));

  std::map<int, Outcome> outcomes = runAll(o, present, work, shots);
  fs::remove_all(work, ec);

  // The thumbnails; a level without one loses any picture an earlier run left.
  std::vector<int> pictured, failed;
  for (int n = o.first; n <= o.last; ++n) {
    const std::string path = numbered(o.out, "level", n, ".png");
    auto it = outcomes.find(n);
    if (it != outcomes.end() && it->second.failure.empty()) {
      if (writePng(it->second.thumb, path, error)) {
        pictured.push_back(n);
        continue;
      }
      it->second.failure = error;
      say("level " + std::to_string(n) + " not pictured: " + error);
    }
    if (it != outcomes.end()) failed.push_back(n);
    fs::remove(path, ec);
  }

  SheetLayout layout;
  layout.first = o.first;
  layout.last = o.last;
  Picture sheet(layout.width(), layout.height(), kBackground);
  for (int n = o.first; n <= o.last; ++n) {
    const SheetLayout::Cell c = layout.cell(n);
    label(sheet, font, std::to_string(n), 22, c.x, c.y, layout.cellWidth(), layout.labelHeight, kLabelColour, error);
    auto it = outcomes.find(n);
    if (it != outcomes.end() && it->second.failure.empty()) {
      sheet.blit(expand(it->second.thumb), c.thumbX, c.thumbY);
    } else if (it != outcomes.end()) {
      emptyBox(sheet, c.thumbX, c.thumbY, kFailedBorder);
      label(sheet, font, "did not load", 16, c.thumbX, c.thumbY, kThumbWidth, kThumbHeight, kFailedText, error);
    } else {
      emptyBox(sheet, c.thumbX, c.thumbY, kEmptyBorder);
      label(sheet, font, "missing", 16, c.thumbX, c.thumbY, kThumbWidth, kThumbHeight, kMissingText, error);
    }
  }
  const std::string sheetPath = o.out + "/contact_sheet.png";
  // One palette for the whole sheet: the levels share their water, sand, grass and HUD, and
  // the sheet is under half the size of its RGB form with no visible difference.
  if (!writePng(quantize(sheet), sheetPath, error)) {
    say("cannot write the contact sheet: " + error);
    return 2;
  }

  std::string line = std::to_string(pictured.size()) + " of " + std::to_string(o.last - o.first + 1) +
                     " levels pictured in " + o.out + " (missing: " + formatLevels(missing);
  if (!failed.empty()) line += "; did not load: " + formatLevels(failed);
  say(line + ")");
  return failed.empty() ? 0 : 1;
}
