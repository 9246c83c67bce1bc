// The executable's scripted modes, end to end.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/RunGame.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using qvtest::RunResult;

// Starts the game's executable with a script or a bare command line, then checks its exit status,
// the JSON summary on standard output and the message on standard error. Each test has a folder of
// its own, emptied before it starts and removed after it, and both run helpers are given that
// folder. A test can therefore run several scripts against files it keeps there. The frame counts
// expected rest on 60 frames to a scripted second.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Test programs running side by side differ in process id, and the tests of one program in
    // name.
    dir_ = fs::temp_directory_path() / ("qv-runner-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by a run that broke off may already be here,
    // and a store in it could change the results.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  RunResult run(const std::string& args) { return qvtest::runBinary(dir_, args); }

  // What is in extra goes to the executable as further command line arguments, such as --data-dir.
  RunResult runScript(const std::string& script, const std::string& extra = "") {
    return qvtest::runScriptIn(dir_, script, extra);
  }

  fs::path dir_;
};

TEST_F(RunnerTest, WaitingTwoSecondsRunsOneHundredTwentyFrames) {
  RunResult r = runScript(R"({"steps": [{"wait": 2}]})");
  ASSERT_EQ(r.status, 0) << r.err;
  json summary = json::parse(r.out);
  // 2 seconds × 60 frames.
  EXPECT_EQ(summary["frames"], 120);
  EXPECT_EQ(summary["timed_out"], false);
  EXPECT_TRUE(summary["events"].is_array());
  EXPECT_TRUE(summary["host_calls"].is_array());
  EXPECT_TRUE(summary["store"].is_object());
  EXPECT_TRUE(summary["scene"].is_string());
  // Exactly one line: the summary alone.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
}

TEST_F(RunnerTest, SameScriptGivesTheSameSummary) {
  const std::string script = R"({"clock": 1767225600, "seed": 7, "store": {"coin": 500, "guide_lv_1": true},
    "steps": [{"wait": 0.5}, {"tap": [240, 400]}, {"drag": [[240, 400], [240, 300]], "frames": 5},
              {"key": "back"}, {"background": true}, {"foreground": true}, {"wait": 1}]})";
  RunResult a = runScript(script), b = runScript(script);
  ASSERT_EQ(a.status, 0) << a.err;
  // The output is compared as raw text, so a field that varied from run to run, or keys in another
  // order, would fail here. The script fixes the clock and the seed for that reason.
  EXPECT_EQ(a.out, b.out);
  json summary = json::parse(a.out);
  // 30 + tap 2 + drag (1 + 5 + 1) + 60
  EXPECT_EQ(summary["frames"], 99);
  EXPECT_EQ(summary["store"]["coin"], 500);
  EXPECT_EQ(summary["store"]["guide_lv_1"], true);
}

// An event that never comes ends the step at its limit, 0.5 × 60 = 30 frames. That still counts as
// a finished run with status 0, so a caller learns of it from timed_out alone.
TEST_F(RunnerTest, UntilTimesOutWhenTheEventNeverComes) {
  RunResult r = runScript(R"({"steps": [{"until": "game_win", "timeout": 0.5}]})");
  ASSERT_EQ(r.status, 0) << r.err;
  json summary = json::parse(r.out);
  EXPECT_EQ(summary["timed_out"], true);
  EXPECT_EQ(summary["frames"], 30);
}

TEST_F(RunnerTest, DataDirKeepsTheStoreAcrossRuns) {
  std::string dataDir = (dir_ / "data").string();
  RunResult first = runScript(R"({"store": {"coin": 42}})", "--data-dir " + dataDir);
  ASSERT_EQ(first.status, 0) << first.err;
  // This script sets no store, so the 42 can only come from what the first run left in the data
  // folder.
  RunResult second = runScript(R"({"steps": []})", "--data-dir " + dataDir);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(json::parse(second.out)["store"]["coin"], 42);
  // Without it every run starts from a fresh store.
  RunResult fresh = runScript(R"({"steps": []})");
  EXPECT_FALSE(json::parse(fresh.out)["store"].contains("coin"));
}

TEST_F(RunnerTest, BadScriptsGetOneLineAndStatusTwo) {
  const std::pair<const char*, const char*> cases[] = {
      {"not json", "not valid JSON"},
      {"[1, 2]", "must be a JSON object"},
      {R"({"steps": [{"jump": 1}]})", "unknown step"},
      {R"({"steps": [{"tap": [1]}]})", "needs a point"},
      {R"({"steps": [{"tap": ["a", 2]}]})", "needs a point"},
      {R"({"steps": [{"drag": [[0, 0]], "frames": 3}]})", "two points"},
      {R"({"steps": [{"wait": -1}]})", "wait"},
      {R"({"steps": [{"wait": 1, "tap": [1, 2]}]})", "two actions"},
      {R"({"steps": [{"key": "f1"}]})", "unknown key"},
      {R"({"steps": [{"until": "x", "timeout": "soon"}]})", "timeout"},
      {R"({"store": {"coin": 1.5}})", "64-bit integer"},
      {R"({"start": "nowhere"})", "start"},
      {R"({"steps": {"wait": 1}})", "must be an array"},
      {R"({"colour": 1})", "unknown field"},
  };
  // Each bad script must leave standard output empty, so that nobody parses half a summary, and
  // put exactly one line on standard error. Only a part of that line is matched, which leaves the
  // rest of its wording free.
  for (const auto& [script, expected] : cases) {
    SCOPED_TRACE(script);
    RunResult r = runScript(script);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
  }
  // A script file that is not there ends with the same status as a bad script.
  RunResult missing = run("--headless --script " + (dir_ / "nope.json").string());
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot be read"), std::string::npos);
}

TEST_F(RunnerTest, CommandLineErrorsAndHelp) {
  EXPECT_EQ(run("--headless").status, 2);
  EXPECT_EQ(run("--bogus").status, 2);
  EXPECT_EQ(run("--headless --offscreen --script x").status, 2);
  RunResult help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  RunResult version = run("--version");
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // output begins with the name.
  EXPECT_EQ(version.out.rfind("Quorvelle ", 0), 0u);
}

TEST_F(RunnerTest, WindowWithoutDisplaySaysSoAndNamesHeadlessMode) {
  // The last argument goes in front of the command and takes both display variables away, so the
  // outcome is the same on a desktop as on a machine with no screen. Status 1 keeps this failure
  // apart from the 2 given for bad input.
  const RunResult r = qvtest::runBinary(dir_, "--data-dir " + (dir_ / "data").string(), "env -u DISPLAY -u WAYLAND_DISPLAY ");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos);
}

}  // namespace
