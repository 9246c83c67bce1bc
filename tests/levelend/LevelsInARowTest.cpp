// The first island and a half played as a person plays them: from a fresh store, every level is
// reached on the world map and entered through its entry popup (the map's guides, the chests'
// new skill balls, the page turn and its story dialogue on the way), won by its stored solution
// and left through the win popup's Next button back to the map. And the very first session from
// the launch: loading, the story skipped, the map's first-visit guide, level 1 and back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/RunGame.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kFirst = 1;
constexpr int kLast = 20;

json solution(int level) { return qvtest::storedSolution(level); }

const json kNextButton = json::array({240, 215});
const json kSkipButton = json::array({405, 101});

// The settlement and the win popup's count-up, the Next button, and the clouds closing over the
// level: the map is built by then, with the won level as its tag, as each solution starts.
void leaveThroughNext(json& steps) {
  steps.push_back({{"wait", 20}});
  steps.push_back({{"tap", kNextButton}});
  steps.push_back({{"wait", 1.0}});
}

json run(const std::string& name, const json& script) {
  fs::path dir = fs::temp_directory_path() / ("qv-" + name + "-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  json summary = qvtest::runGameScript(dir, script);
  fs::remove_all(dir);
  return summary;
}

TEST(LevelsInARow, TheFirstTwentyLevelsArePlayedOneAfterAnotherThroughTheMap) {
  json steps = json::array();
  for (int level = kFirst; level <= kLast; ++level) {
    const json s = solution(level);
    ASSERT_TRUE(s.contains("steps")) << "no stored solution for level " << level;
    // Each solution starts where this run now stands: on the map built after the level before.
    const int tag = level > 1 ? level - 1 : 0;
    ASSERT_EQ(s["start"], json({{"map", tag}})) << "level " << level;
    for (const json& step : s["steps"]) steps.push_back(step);
    leaveThroughNext(steps);
  }
  const json script = {{"clock", 1767225600}, {"seed", 0}, {"start", {{"map", 0}}}, {"steps", steps}};
  json summary = run("levels-in-a-row", script);
  ASSERT_TRUE(summary.is_object());

  int wins = 0, skills = 0;
  for (const json& e : summary["events"]) {
    EXPECT_NE(e["name"], "defeat") << "at frame " << e["frame"];
    if (e["name"] == "game_win") ++wins;
    if (e["name"] == "get_new_skill") ++skills;
  }
  EXPECT_EQ(wins, kLast - kFirst + 1);
  EXPECT_EQ(skills, 3) << "the chests of levels 4, 9 and 20";
  EXPECT_FALSE(summary["timed_out"].get<bool>()) << "a level's solution stopped waiting";
  EXPECT_EQ(summary["scene"], "LevelScene");
  const json& store = summary["store"];
  EXPECT_EQ(store.value("cur_lv", 0), kLast + 1);
  for (const char* ball : {"ball_yellow_lock_state", "ball_blue_lock_state", "ball_purple_lock_state"})
    EXPECT_TRUE(store.value(ball, false)) << ball;
  for (int level = kFirst; level <= kLast; ++level) {
    const std::string n = std::to_string(level);
    EXPECT_GE(store.value("lv_star_" + n, 0), 1) << "level " << level;
    EXPECT_TRUE(store.value("guide_lv_" + n, false)) << "level " << level;
  }
  for (int guide = 2; guide <= 7; ++guide) EXPECT_TRUE(store.value("guide_" + std::to_string(guide), false)) << guide;
}

TEST(LevelsInARow, TheFirstSessionGoesFromTheLaunchToLevelTwosEntry) {
  json steps = json::array();
  steps.push_back({{"wait", 8}});  // loading, and the story until its Skip button shows
  steps.push_back({{"tap", kSkipButton}});
  steps.push_back({{"wait", 1.3}});  // the clouds close and the screen fades to the map
  const json first = solution(1);
  ASSERT_TRUE(first.contains("steps"));
  for (const json& step : first["steps"]) steps.push_back(step);
  leaveThroughNext(steps);
  steps.push_back({{"wait", 4}});
  const json script = {{"clock", 1767225600}, {"seed", 0}, {"start", "launch"}, {"steps", steps}};
  json summary = run("first-session", script);
  ASSERT_TRUE(summary.is_object());

  std::vector<std::string> order;
  for (const json& e : summary["events"]) {
    const std::string name = e["name"];
    if (name == "open_enter_layer" || name == "guide_start_game" || name == "game_win" || name == "win_add_coins")
      if (order.empty() || order.back() != name) order.push_back(name);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"open_enter_layer", "guide_start_game", "game_win", "win_add_coins"}));
  EXPECT_FALSE(summary["timed_out"].get<bool>());
  EXPECT_EQ(summary["scene"], "LevelScene");
  const json& store = summary["store"];
  EXPECT_EQ(store.value("cur_lv", 0), 2);
  EXPECT_TRUE(store.value("first_loading", false));
  EXPECT_TRUE(store.value("guide_5", false));
  EXPECT_TRUE(store.value("guide_6", false));
  EXPECT_GE(store.value("lv_star_1", 0), 1);
  EXPECT_EQ(store.value("hp", 0), 4) << "level 1 cost a life";
}

}  // namespace
