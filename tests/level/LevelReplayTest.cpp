// Level scenes through the headless runner: a scripted shot gives its events in the summary,
// and a run repeats byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>
#include "tests/level/AssetsOverlay.h"
#include "tests/support/RunGame.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class LevelReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("qv-level-replay-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs a script on a fixture folder over the game's assets; returns the summary text ("" on
  // failure).
  std::string run(const std::string& folder, const json& script, int* status = nullptr) {
    std::string assets = qvtest::overlayAssets(dir_, std::string(QV_FIXTURES) + "/level/" + folder);
    const qvtest::RunResult r = qvtest::runScriptIn(dir_, script.dump(), "", "QV_ASSETS=" + assets + " ");
    if (status) *status = r.status;
    return r.out;
  }

  static json shotScript(int level, const std::vector<json>& drags) {
    // After the first turn, a second for the opening clouds to go.
    json steps = json::array({{{"until", "touchenable_true"}, {"timeout", 5}}, {{"wait", 1}}});
    for (const json& d : drags) {
      steps.push_back({{"drag", d}, {"frames", 5}});
      steps.push_back({{"wait", 0.2}});
      steps.push_back({{"until", "touchenable_true"}, {"timeout", 30}});
    }
    return {{"seed", 7}, {"clock", 1767225600}, {"start", {{"level", level}}}, {"steps", steps}};
  }

  static std::vector<std::string> eventNames(const json& summary) {
    std::vector<std::string> out;
    for (const json& e : summary["events"]) out.push_back(e["name"].get<std::string>());
    return out;
  }

  fs::path dir_;
};

TEST_F(LevelReplay, ShotIntoTheWaterIsInTheSummary) {
  int status = -1;
  std::string text = run("water", shotScript(7, {json::array({{240, 400}, {240, 300}})}), &status);
  ASSERT_EQ(status, 0) << text;
  json summary = json::parse(text);
  EXPECT_EQ(summary["scene"], "GameScene");
  EXPECT_FALSE(summary["timed_out"].get<bool>());
  std::vector<std::string> names = eventNames(summary);
  const std::vector<std::string> want = {"touchenable_true", "udpate_surplus_steps", "ball_out_screen",
                                         "ball_fall_waves", "kill_ball", "touchenable_true"};
  size_t i = 0;
  for (const std::string& n : names)
    if (i < want.size() && n == want[i]) ++i;
  EXPECT_EQ(i, want.size()) << text;
  // The ball's payload is named by its class; the game's goal popup hands its picture over.
  int pictures = 0;
  for (const json& e : summary["events"]) {
    if (e["name"] == "kill_ball") {
      EXPECT_EQ(e["payload"], "Ball");
    }
    if (e["name"] == "target_action" && e["payload"] == "Sprite") ++pictures;
  }
  EXPECT_EQ(pictures, 1);
}

TEST_F(LevelReplay, RunRepeatsByteForByte) {
  json script = shotScript(7, {json::array({{240, 400}, {225, 310}}), json::array({{240, 400}, {260, 305}})});
  std::string first = run("busy", script);
  std::string second = run("busy", script);
  ASSERT_FALSE(first.empty());
  EXPECT_GT(json::parse(first)["events"].size(), 20u);
  EXPECT_EQ(first, second);
}

TEST_F(LevelReplay, RefusedLevelEndsTheRunWithAnError) {
  int status = -1;
  run("refused", shotScript(12, {}), &status);
  EXPECT_EQ(status, 2);
}

}  // namespace
