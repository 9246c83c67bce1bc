// The first island played as a person plays it: from the level list, each level is opened with a
// tap, won by its stored solution (tutorials and all, on a fresh store), and left through the win
// popup's Next button back to the list, which by then offers the following level.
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

json solutionSteps(int level) {
  char name[32];
  std::snprintf(name, sizeof name, "level_%03d.json", level);
  std::ifstream in(fs::path(QV_SOURCE_DIR) / "levels" / "solutions" / name);
  std::stringstream s;
  s << in.rdbuf();
  json script = json::parse(s.str(), nullptr, false);
  return script.is_object() ? script.value("steps", json::array()) : json::array();
}

// Where the level list puts the button of `level` (five to a row, first row at the top), as the
// runner's taps count: y up from the bottom of the 480 x 800 screen.
json levelButton(int level) {
  const int row = (level - 1) / 5, column = (level - 1) % 5;
  return json::array({60 + 90 * column, 573 - 100 * row});
}

const json kNextButton = json::array({240, 215});

TEST(LevelsInARow, TheFirstTwentyLevelsArePlayedOneAfterAnotherFromTheList) {
  json steps = json::array();
  steps.push_back({{"wait", 3}});  // the list's opening clouds
  for (int level = kFirst; level <= kLast; ++level) {
    json solution = solutionSteps(level);
    ASSERT_FALSE(solution.empty()) << "no stored solution for level " << level;
    steps.push_back({{"tap", levelButton(level)}});
    for (const json& step : solution) steps.push_back(step);
    // The settlement and the win popup's count-up, then on to the list.
    steps.push_back({{"wait", 20}});
    steps.push_back({{"tap", kNextButton}});
    steps.push_back({{"wait", 3}});
  }
  // The skill tutorials' potions (4 and 5 yellow, 9 and 10 blue, 20 purple), as their solutions
  // were found with them: a player who comes this far has the potions or the souls for them.
  const json potions = {{"PotionYellow", 2}, {"PotionBlue", 2}, {"PotionPurple", 1}};
  const json script = {{"clock", 1767225600}, {"seed", 0}, {"store", potions}, {"start", {{"map", 0}}}, {"steps", steps}};

  fs::path dir = fs::temp_directory_path() / ("qv-levels-in-a-row-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  json summary = qvtest::runGameScript(dir, script);
  fs::remove_all(dir);
  ASSERT_TRUE(summary.is_object());

  int wins = 0;
  for (const json& e : summary["events"]) {
    EXPECT_NE(e["name"], "defeat") << "at frame " << e["frame"];
    if (e["name"] == "game_win") ++wins;
  }
  EXPECT_EQ(wins, kLast - kFirst + 1);
  EXPECT_FALSE(summary["timed_out"].get<bool>()) << "a level's solution stopped waiting";
  EXPECT_EQ(summary["scene"], "LevelScene");
  const json& store = summary["store"];
  EXPECT_EQ(store.value("cur_lv", 0), kLast + 1);
  for (int level = kFirst; level <= kLast; ++level) {
    const std::string n = std::to_string(level);
    EXPECT_GE(store.value("lv_star_" + n, 0), 1) << "level " << level;
    EXPECT_TRUE(store.value("guide_lv_" + n, false)) << "level " << level;
  }
}

}  // namespace
