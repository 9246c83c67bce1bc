// The runner's opt-in frame figures: present only when the script asks, checked like any field.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Outcome {
  int status = -1;
  std::string out;
};

Outcome runHeadless(const std::string& script) {
  fs::path dir = fs::temp_directory_path() / ("qv-stats-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "script.json") << script;
  fs::path out = dir / "out.txt";
  std::string cmd = std::string(QV_BIN) + " --headless --script " + (dir / "script.json").string() + " >" +
                    out.string() + " 2>/dev/null </dev/null";
  int raw = std::system(cmd.c_str());
  Outcome r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(out);
  std::stringstream s;
  s << in.rdbuf();
  r.out = s.str();
  fs::remove_all(dir);
  return r;
}

TEST(FrameStats, OnlyAScriptThatAsksGetsThemAndTheyCountEveryFrame) {
  Outcome plain = runHeadless(R"({"steps": [{"wait": 0.5}]})");
  ASSERT_EQ(plain.status, 0);
  EXPECT_FALSE(json::parse(plain.out).contains("frame_stats")) << "summaries stay as they were";

  Outcome asked = runHeadless(R"({"frame_stats": true, "steps": [{"wait": 0.5}]})");
  ASSERT_EQ(asked.status, 0);
  json s = json::parse(asked.out);
  ASSERT_TRUE(s.contains("frame_stats"));
  const json& f = s["frame_stats"];
  EXPECT_EQ(f["frames"], s["frames"]);
  EXPECT_LE(f["frame_us"]["median"].get<double>(), f["frame_us"]["max"].get<double>());
  // Headless runs draw nothing, so there is nothing to count.
  EXPECT_TRUE(f["draw_calls"].is_null());
  EXPECT_TRUE(f["vertices"].is_null());

  EXPECT_EQ(runHeadless(R"({"frame_stats": "yes"})").status, 2);
}

}  // namespace
