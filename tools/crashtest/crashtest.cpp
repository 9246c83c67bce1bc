// crashtest: SIGKILLs writers of the settings store and the running game at random moments and
// checks what survives.
//
//   crashtest --game build/bin/quorvelle [--writes N] [--plays N] [--seed S] [--dir DIR]
//
// Store writes: a child process writes values (single setters and five-value transactions, as a
// win is written) and reports each one on a pipe as soon as it has returned; it is killed at a
// random moment. The store is then opened again: every reported write must be there with its
// value, every transaction whole or absent, and nothing may be called damaged.
//
// Play: the game plays a stored level solution on a data folder kept across rounds and is killed
// at a random moment, or right after it has printed its summary (then every value of that
// summary is acknowledged and must be in the store exactly). Progress (the highest level, each
// level's stars) must never go back, and the store must never be called damaged.
//
// Prints a table of what was tried and found; exits 1 when anything was lost or damaged.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/SettingsStore.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Totals {
  int writeKills = 0, acknowledged = 0, lost = 0, torn = 0, damaged = 0;
  int playKills = 0, killedAfterSummary = 0, summaryValues = 0, summaryMismatches = 0, regressions = 0,
      playDamaged = 0, wins = 0;
};

std::vector<std::string> g_logs;

// Opens the store at path in this process, capturing what it logs; false when it had to move a
// damaged file aside or could not open.
bool openChecked(const std::string& path) {
  g_logs.clear();
  const bool ok = eng::SettingsStore::getInstance().open(path);
  for (const auto& l : g_logs) {
    if (l.find("damaged") != std::string::npos) return false;
  }
  return ok;
}

// --- store writes ---------------------------------------------------------------------------

// Entry i: key "k<i>" = value(i); every fourth entry is a transaction of five keys "t<i>_<j>".
int64_t valueOf(int i) { return int64_t{i} * 7919 - 1000000 + (int64_t{i} << 33); }

[[noreturn]] void writer(const std::string& path, int fd) {
  eng::setLogSink([](const std::string&) {});
  auto& s = eng::SettingsStore::getInstance();
  if (!s.open(path)) ::_exit(3);
  for (int i = 0;; ++i) {
    if (i % 4 == 3) {
      s.transaction("a win", [&] {
        for (int j = 0; j < 5; ++j) s.setInteger64ForKey("t" + std::to_string(i) + "_" + std::to_string(j), valueOf(i + j));
      });
    } else {
      s.setInteger64ForKey("k" + std::to_string(i), valueOf(i));
    }
    const std::string line = std::to_string(i) + "\n";
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(4);
  }
}

void killDuringWrites(const std::string& path, std::mt19937& rng, Totals& t) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    writer(path, fds[1]);
  }
  ::close(fds[1]);
  const int after = std::uniform_int_distribution<int>(0, 400)(rng);
  std::set<int> acked;
  std::string pending;
  char buf[4096];
  bool killed = false;
  for (;;) {
    if (!killed && static_cast<int>(acked.size()) >= after) {
      ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 2000)(rng)));
      ::kill(pid, SIGKILL);
      killed = true;
    }
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
      acked.insert(std::stoi(pending.substr(0, nl)));
    }
  }
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  ++t.writeKills;

  if (!openChecked(path)) {
    ++t.damaged;
    std::fprintf(stderr, "crashtest: %s called damaged after a kill during writes\n", path.c_str());
    return;
  }
  auto& s = eng::SettingsStore::getInstance();
  const int last = acked.empty() ? -1 : *acked.rbegin();
  for (int i = 0; i <= last + 1; ++i) {
    const bool mustBeThere = acked.count(i) > 0;
    if (i % 4 == 3) {
      int present = 0;
      for (int j = 0; j < 5; ++j) {
        const std::string key = "t" + std::to_string(i) + "_" + std::to_string(j);
        if (s.hasKey(key) && s.getInteger64ForKey(key) == valueOf(i + j)) ++present;
      }
      if (present != 0 && present != 5) ++t.torn;
      if (mustBeThere && present != 5) ++t.lost;
    } else {
      const std::string key = "k" + std::to_string(i);
      if (mustBeThere && (!s.hasKey(key) || s.getInteger64ForKey(key) != valueOf(i))) ++t.lost;
    }
    if (mustBeThere) ++t.acknowledged;
  }
  s.close();
}

// --- play -----------------------------------------------------------------------------------

json readJson(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return json::parse(s.str(), nullptr, false);
}

// Progress that only ever grows: the highest level and each level's stars.
std::map<std::string, int64_t> progressOf(const std::map<std::string, int64_t>& values) {
  std::map<std::string, int64_t> out;
  for (const auto& [k, v] : values) {
    if (k == "cur_lv" || k.rfind("lv_star_", 0) == 0) out[k] = v;
  }
  return out;
}

std::map<std::string, int64_t> storeValues(const std::string& path, bool& healthy) {
  std::map<std::string, int64_t> out;
  healthy = openChecked(path);
  for (const auto& e : eng::SettingsStore::getInstance().snapshot()) out[e.key] = e.value;
  eng::SettingsStore::getInstance().close();
  return out;
}

void killDuringPlay(const std::string& game, const fs::path& root, const fs::path& data, const json& solution,
                    std::mt19937& rng, std::map<std::string, int64_t>& known, Totals& t) {
  json script = solution;
  script.erase("store");
  // Play on after the win: the popup, the way back to the map.
  script["steps"].push_back({{"wait", 4}});
  const fs::path scriptPath = root / "play.json";
  std::ofstream(scriptPath) << script.dump();

  int fds[2];
  if (::pipe(fds) != 0) return;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, STDERR_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execl(game.c_str(), game.c_str(), "--headless", "--script", scriptPath.c_str(), "--data-dir", data.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  // Half the rounds are killed at a random moment, half right after their summary.
  const bool waitForSummary = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
  const int killAfterMs = std::uniform_int_distribution<int>(20, 1500)(rng);
  const auto start = std::chrono::steady_clock::now();
  std::string out;
  bool killed = false;
  for (;;) {
    const int elapsed = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    if (!waitForSummary && elapsed >= killAfterMs && !killed) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 5) <= 0) continue;
    char buf[65536];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (waitForSummary && !killed && out.find('\n') != std::string::npos) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
  }
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  ++t.playKills;

  bool healthy = false;
  const std::map<std::string, int64_t> now = storeValues((data / "settings.db").string(), healthy);
  if (!healthy) {
    ++t.playDamaged;
    std::fprintf(stderr, "crashtest: the store was called damaged after a kill during play\n");
  }
  for (const auto& [k, v] : progressOf(known)) {
    auto it = now.find(k);
    if (it == now.end() || it->second < v) {
      ++t.regressions;
      std::fprintf(stderr, "crashtest: %s went back from %lld\n", k.c_str(), static_cast<long long>(v));
    }
  }
  const json summary = json::parse(out.substr(0, out.find('\n')), nullptr, false);
  if (killed && waitForSummary && summary.is_object()) {
    ++t.killedAfterSummary;
    for (const auto& [k, v] : summary["store"].items()) {
      ++t.summaryValues;
      const int64_t want = v.is_boolean() ? (v.get<bool>() ? 1 : 0) : v.get<int64_t>();
      auto it = now.find(k);
      if (it == now.end() || it->second != want) {
        ++t.summaryMismatches;
        std::fprintf(stderr, "crashtest: acknowledged \"%s\" = %lld lost\n", k.c_str(), static_cast<long long>(want));
      }
    }
    for (const auto& e : summary["events"]) {
      if (e["name"] == "game_win") ++t.wins;
    }
  }
  known = now;
}

}  // namespace

int main(int argc, char** argv) {
  std::string game, dir;
  int writes = 300, plays = 200;
  unsigned seed = std::random_device{}();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--game") game = next();
    else if (a == "--writes") writes = std::atoi(next().c_str());
    else if (a == "--plays") plays = std::atoi(next().c_str());
    else if (a == "--seed") seed = static_cast<unsigned>(std::strtoul(next().c_str(), nullptr, 10));
    else if (a == "--dir") dir = next();
    else {
      std::fprintf(stderr, "usage: crashtest --game BIN [--writes N] [--plays N] [--seed S] [--dir DIR]\n");
      return 2;
    }
  }
  if (plays > 0 && game.empty()) {
    std::fprintf(stderr, "crashtest: --game is needed for the play rounds (or --plays 0)\n");
    return 2;
  }
  eng::setLogSink([](const std::string& l) { g_logs.push_back(l); });
  std::mt19937 rng(seed);
  const fs::path root = dir.empty() ? fs::temp_directory_path() / ("qv-crashtest-" + std::to_string(::getpid())) : fs::path(dir);
  fs::create_directories(root);
  Totals t;

  for (int i = 0; i < writes; ++i) killDuringWrites((root / ("writes-" + std::to_string(i % 8) + ".db")).string(), rng, t);

  std::vector<json> solutions;
  const fs::path source = fs::path(QV_SOURCE_DIR) / "levels" / "solutions";
  for (int level = 1; level <= 10; ++level) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%03d.json", level);
    json s = readJson(source / name);
    if (s.is_object()) solutions.push_back(std::move(s));
  }
  if (plays > 0 && solutions.empty()) {
    std::fprintf(stderr, "crashtest: no level solutions in %s\n", source.c_str());
    return 2;
  }
  const fs::path data = root / "play-data";
  std::map<std::string, int64_t> known;
  for (int i = 0; i < plays; ++i) {
    const json& solution = solutions[std::uniform_int_distribution<size_t>(0, solutions.size() - 1)(rng)];
    killDuringPlay(game, root, data, solution, rng, known, t);
  }
  if (dir.empty()) fs::remove_all(root);

  std::printf("| crash test (seed %u) | count |\n|---|---|\n", seed);
  std::printf("| kills during store writes | %d |\n| acknowledged writes checked | %d |\n", t.writeKills, t.acknowledged);
  std::printf("| acknowledged writes lost | %d |\n| transactions found torn | %d |\n", t.lost, t.torn);
  std::printf("| stores called damaged after a kill during writes | %d |\n", t.damaged);
  std::printf("| kills during play | %d |\n| of them right after the summary | %d |\n", t.playKills, t.killedAfterSummary);
  std::printf("| acknowledged values checked (summaries) | %d |\n| of them lost or changed | %d |\n", t.summaryValues,
              t.summaryMismatches);
  std::printf("| wins in acknowledged runs | %d |\n| progress gone back | %d |\n", t.wins, t.regressions);
  std::printf("| stores called damaged after a kill during play | %d |\n", t.playDamaged);
  const bool ok = t.lost == 0 && t.torn == 0 && t.damaged == 0 && t.summaryMismatches == 0 && t.regressions == 0 &&
                  t.playDamaged == 0;
  return ok ? 0 : 1;
}
