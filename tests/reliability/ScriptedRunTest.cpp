// The executable against bad numbers, a second copy of itself and what killed runs leave behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/RunGame.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using qvtest::RunResult;
using qvtest::slurp;

// Runs the game executable on short JSON scripts and judges it from outside by exit status, output
// and error text. Refused input or setup gives status 2 and one error line; a finished run gives
// 0. Each test works in its own folder, dir_, where it also builds any data or assets folder it
// needs, and TearDown deletes the lot.
class ScriptedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("qv-reliability-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The extra text holds command-line options. The env text holds NAME=value assignments, which
  // callers end with a space.
  RunResult runScript(const std::string& script, const std::string& extra = "", const std::string& env = "") {
    return qvtest::runScriptIn(dir_, script, extra, env);
  }

  fs::path dir_;
};

// 4294967297 is 2^32 + 1 and would become level 1 if cut to 32 bits; 18446744073709551615 is 2^64
// - 1 and would become -1 as a signed 64-bit number. The error must therefore quote the number as
// written.
TEST_F(ScriptedRunTest, NumbersAreRangeCheckedBeforeTheyAreNarrowed) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"start": {"level": 4294967297}})", "4294967297"},
      {R"({"start": {"level": 0}})", "level 0"},
      {R"({"start": {"level": -3}})", "-3"},
      {R"({"start": {"map": 18446744073709551615}})", "18446744073709551615"},
      {R"({"clock": -1})", "-1"},
      {R"({"clock": 9223372036854775807})", "9223372036854775807"},
      {R"({"clock": 253402300800})", "253402300800"},
      {R"({"seed": -1})", "-1"},
      {R"({"store": {"hpt": 18446744073709551615}})", "18446744073709551615"},
      {R"({"steps": [{"drag": [[0, 0], [1, 1]], "frames": 18446744073709551615}]})", "frames"},
  };
  for (const auto& [script, named] : cases) {
    SCOPED_TRACE(script);
    const RunResult r = runScript(script);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
  }
}

// Both times lie above 2147483647, so a 32-bit step anywhere on the way through the store would
// change them. The value of big tests the lowest 64-bit number.
TEST_F(ScriptedRunTest, StorePresetsAndClocksAreSixtyFourBit) {
  // Ten years past 2038, with a moment beyond it in the store; the last sane second still runs.
  const RunResult r = runScript(
      R"({"clock": 2524608000, "store": {"hpt": 2524608300, "big": -9223372036854775808},
          "start": {"map": 0}, "steps": [{"wait": 1}]})");
  ASSERT_EQ(r.status, 0) << r.err;
  const json summary = json::parse(r.out);
  EXPECT_EQ(summary["store"]["hpt"].get<int64_t>(), 2524608300);
  EXPECT_EQ(summary["store"]["big"].get<int64_t>(), INT64_MIN);
  // One second below the clock value that the range test above expects to be refused.
  const RunResult last = runScript(R"({"clock": 253402300799, "steps": [{"wait": 2}]})");
  EXPECT_EQ(last.status, 0) << last.err;
}

TEST_F(ScriptedRunTest, ASecondCopyOnTheSameStoreStopsWithOneLine) {
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  const int fd = ::open(data.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The lock is on the data folder itself. LOCK_NB makes the test fail at once instead of hanging
  // if someone else holds it.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const RunResult r = runScript(R"({"steps": []})", "--data-dir " + data.string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("another copy"), std::string::npos) << r.err;
  ::close(fd);
  // Closing the descriptor released the lock, so the same command now runs.
  EXPECT_EQ(runScript(R"({"steps": []})", "--data-dir " + data.string()).status, 0);
}

TEST_F(ScriptedRunTest, ARunRemovesTheStoresOfKilledRuns) {
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  // A process id that is surely gone: a child that has exited and been reaped.
  const pid_t gone = ::fork();
  // _exit skips the exit handlers and buffered output that the child copied from the test process.
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  // The two folder names differ in their process id, one dead and one this test's own, and that
  // decides which is removed.
  const fs::path stale = base / ("quorvelle-run-" + std::to_string(gone) + "-Zq1x9a");
  const fs::path live = base / ("quorvelle-run-" + std::to_string(::getpid()) + "-Zq1x9b");
  for (const fs::path& p : {stale, live}) {
    fs::create_directories(p);
    std::ofstream(p / "settings.db") << "x";
  }
  const RunResult r = runScript(R"({"steps": []})");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(live)) << "a running copy's store is kept";
  // This folder lies outside dir_, so TearDown would leave it behind.
  fs::remove_all(live);
}

TEST_F(ScriptedRunTest, AWrongAssetFolderIsOneLine) {
  const std::string missing = (dir_ / "no-such-assets").string();
  const RunResult r = runScript(R"({"start": {"level": 1}})", "", "QV_ASSETS=" + missing + " ");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quorvelle: assets not found at " + missing +
                       " (set QV_ASSETS to the game's assets folder)\n");
}

TEST_F(ScriptedRunTest, AMapWithoutTileLayersPlaysAndSaysSo) {
  const fs::path assets = dir_ / "assets";
  // A copy, because the map is rewritten below and the shared fixture must stay as it is.
  fs::copy(fs::path(QV_FIXTURES) / "level" / "plain", assets, fs::copy_options::recursive);
  const fs::path map = assets / "maps" / "Game6_newmaps1_7.tmx";
  // [^] also matches line breaks, and the lazy *? ends each match at the nearest closing tag, so
  // whatever stands between two layers is kept.
  const std::string bare = std::regex_replace(slurp(map), std::regex("<layer[^]*?</layer>\\s*"), "");
  ASSERT_EQ(bare.find("<layer"), std::string::npos);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // game reads it.
  std::ofstream(map) << bare;
  const RunResult r = runScript(R"({"start": {"level": 7}, "steps": [{"wait": 1}]})", "", "QV_ASSETS=" + assets.string() + " ");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json::parse(r.out)["scene"], "GameScene");
  EXPECT_NE(r.err.find("Game6_newmaps1_7.tmx: no tile layers"), std::string::npos) << r.err;
}

}  // namespace
