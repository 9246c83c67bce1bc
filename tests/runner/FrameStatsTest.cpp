// The runner's opt-in frame figures: present only when the script asks, checked like any field.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/RunGame.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs scripts through the game's executable and parses the JSON summary it prints, to see when
// frame figures are in it and whether they agree with the rest. The folder is named by process id
// and deleted after each run, so a second run in the same process starts with nothing left from
// the first.
qvtest::RunResult runHeadless(const std::string& script) {
  fs::path dir = fs::temp_directory_path() / ("qv-stats-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  qvtest::RunResult r = qvtest::runScriptIn(dir, script);
  fs::remove_all(dir);
  return r;
}

TEST(FrameStats, OnlyAScriptThatAsksGetsThemAndTheyCountEveryFrame) {
  qvtest::RunResult plain = runHeadless(R"({"steps": [{"wait": 0.5}]})");
  ASSERT_EQ(plain.status, 0);
  EXPECT_FALSE(json::parse(plain.out).contains("frame_stats")) << "summaries stay as they were";

  qvtest::RunResult asked = runHeadless(R"({"frame_stats": true, "steps": [{"wait": 0.5}]})");
  ASSERT_EQ(asked.status, 0);
  json s = json::parse(asked.out);
  ASSERT_TRUE(s.contains("frame_stats"));
  const json& f = s["frame_stats"];
  EXPECT_EQ(f["frames"], s["frames"]);
  // Timings differ from run to run, so only their order is checked.
  EXPECT_LE(f["frame_us"]["median"].get<double>(), f["frame_us"]["max"].get<double>());
  // Headless runs draw nothing, so there is nothing to count.
  EXPECT_TRUE(f["draw_calls"].is_null());
  EXPECT_TRUE(f["vertices"].is_null());

  // Text where true or false belongs is refused with status 2, not taken as a yes.
  EXPECT_EQ(runHeadless(R"({"frame_stats": "yes"})").status, 2);
}

}  // namespace
