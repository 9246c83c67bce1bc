// A level played to its end through the headless runner: the first level (its tutorial done)
// on the level tests' tutorial map, where the one target ball sits between the cue ball and the
// water. A shot into the ball wins; a shot past it, with the only shot gone, loses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunGame.h"
#include "tests/level/AssetsOverlay.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class HudReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qv-hud-replay-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the script on the fixture folder over the game's assets; the summary, or null on failure.
  json run(const json& script) {
    return qvtest::runGameScript(dir_, script,
                                 qvtest::overlayAssets(dir_, std::string(QV_FIXTURES) + "/level/tutorial"));
  }

  // One shot: pulled from the middle of the screen towards `to`, then until `until` is posted.
  static json oneShot(const json& to, const std::string& until) {
    return {{"seed", 7},
            {"clock", 1767225600},
            {"store", {{"guide_lv_1", true}}},
            {"start", {{"level", 1}}},
            {"steps", json::array({{{"until", "touchenable_true"}, {"timeout", 5}},
                                   {{"wait", 1}},  // the opening clouds go
                                   {{"drag", json::array({{240, 400}, to})}, {"frames", 5}},
                                   {{"until", until}, {"timeout", 30}},
                                   {{"wait", 1}}})}};
  }

  static std::vector<std::string> namesOf(const json& summary, const std::vector<std::string>& only) {
    std::vector<std::string> out;
    for (const json& e : summary["events"]) {
      std::string n = e["name"].get<std::string>();
      if (std::find(only.begin(), only.end(), n) == only.end()) continue;
      if (e["payload"].is_number()) n += " " + std::to_string(e["payload"].get<int>());
      out.push_back(n);
    }
    return out;
  }

  fs::path dir_;
};

const std::vector<std::string> kFlow = {"udpate_surplus_steps", "kill_ball", "player_out", "game_win", "defeat",
                                        "show_win_layer"};

TEST_F(HudReplay, AShotIntoTheTargetWinsTheLevel) {
  json summary = run(oneShot(json::array({240, 300}), "show_win_layer"));
  ASSERT_TRUE(summary.is_object());
  EXPECT_FALSE(summary["timed_out"].get<bool>());
  EXPECT_EQ(summary["scene"], "GameScene");
  // The only shot spent, the ball counted, won with no shot left to settle.
  EXPECT_EQ(namesOf(summary, kFlow),
            (std::vector<std::string>{"udpate_surplus_steps", "kill_ball", "game_win 0", "show_win_layer"}))
      << summary.dump();
}

TEST_F(HudReplay, AShotPastTheTargetLosesTheLevel) {
  json summary = run(oneShot(json::array({340, 400}), "defeat"));
  ASSERT_TRUE(summary.is_object());
  EXPECT_FALSE(summary["timed_out"].get<bool>());
  EXPECT_EQ(namesOf(summary, kFlow), (std::vector<std::string>{"udpate_surplus_steps", "defeat 0"})) << summary.dump();
}

}  // namespace
