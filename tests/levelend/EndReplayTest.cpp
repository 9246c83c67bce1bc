// Levels played to their end through the headless runner, on the end fixture (level 70: three
// shots, two target balls in a row below the water; layouts for the end popups). Two straight
// shots up win with one shot left; three short shots down lose it.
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

constexpr int kClock = 1767225600;

// Where the fixture layouts put the buttons once a popup has dropped in.
const json kReviveButton = json::array({240, 210});
const json kCloseButton = json::array({434, 630});
const json kRestartButton = json::array({240, 210});
const json kNextButton = json::array({240, 200});

// Builds a script of steps as JSON, has the runner play it in a directory of its own, and reads
// the outcome from the summary: events, host calls, store and final scene.
class EndReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep runs side by side out of each other's directory; whatever
    // an earlier run left there is removed first.
    dir_ = fs::temp_directory_path() / ("qv-end-replay-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The caller's store is merged over the preset and wins on equal keys, so passing hp 3 adds
  // lives while level 70 stays current and its guide flag stays set.
  json run(const json& steps, const json& store = json::object()) {
    json preset = {{"guide_lv_70", true}, {"cur_lv", 70}};
    preset.update(store);
    const json script = {{"seed", 7}, {"clock", kClock}, {"store", preset}, {"start", {{"level", 70}}},
                         {"steps", steps}};
    return qvtest::runGameScript(
        dir_, script, qvtest::overlayAssets(dir_, std::string(QV_SOURCE_DIR) + "/tests/levelend/fixtures/end"));
  }

  // Shots as drags from the middle of the screen, each but the last followed by the turn coming
  // back (after the last the caller waits for the level's end).
  static void shots(json& steps, int n, const json& to) {
    // For n = 3 this appends drag, until, wait, drag, until, wait, drag: seven steps. No wait
    // follows the last drag, because the level may end with it and the turn may not come back.
    for (int i = 0; i < n; ++i) {
      steps.push_back({{"drag", json::array({{240, 400}, to})}, {"frames", 5}});
      if (i + 1 == n) break;
      steps.push_back({{"until", "touchenable_true"}, {"timeout", 30}});
      steps.push_back({{"wait", 0.1}});
    }
  }
  // The first turn, and a second for the opening clouds to go.
  static json start() { return json::array({{{"until", "touchenable_true"}, {"timeout", 5}}, {{"wait", 1}}}); }
  static json up() { return json::array({240, 300}); }
  static json shortDown() { return json::array({240, 425}); }
  static json tap(const json& at) { return {{"tap", at}}; }
  static json until(const std::string& e, double s) { return {{"until", e}, {"timeout", s}}; }
  static json wait(double s) { return {{"wait", s}}; }

  // The events among `only`, "name payload" for integer payloads.
  static std::vector<std::string> flow(const json& summary, const std::vector<std::string>& only) {
    std::vector<std::string> out;
    for (const json& e : summary["events"]) {
      std::string n = e["name"].get<std::string>();
      if (std::find(only.begin(), only.end(), n) == only.end()) continue;
      if (e["payload"].is_number()) n += " " + std::to_string(e["payload"].get<int>());
      out.push_back(n);
    }
    return out;
  }
  static std::vector<json> events(const json& summary, const std::string& name) {
    std::vector<json> out;
    for (const json& e : summary["events"])
      if (e["name"] == name) out.push_back(e);
    return out;
  }
  static std::vector<json> calls(const json& summary, const std::string& method) {
    std::vector<json> out;
    for (const json& c : summary["host_calls"])
      if (c["method"] == method) out.push_back(c);
    return out;
  }

  fs::path dir_;
};

const std::vector<std::string> kEnd = {"game_win", "defeat", "game_revive", "pop_win_ball", "fast_clearing",
                                       "show_win_layer"};

// Two of the three shots are spent, so one ball is left to settle: the 1 in "game_win 1". The win
// popup then gets four seconds before Next is tapped, and the run ends on the map.
TEST_F(EndReplay, AWinWithAShotLeftSettlesItStoresTheResultAndLeadsToTheMap) {
  json steps = start();
  shots(steps, 2, up());
  steps.push_back(until("show_win_layer", 30));
  steps.push_back(wait(4));
  steps.push_back(tap(kNextButton));
  steps.push_back(wait(1.5));
  json summary = run(steps);
  ASSERT_TRUE(summary.is_object());
  EXPECT_FALSE(summary["timed_out"].get<bool>()) << summary.dump();
  // Asserted, not just expected: the lines below take element [0] of these events.
  ASSERT_EQ(flow(summary, kEnd), (std::vector<std::string>{"game_win 1", "pop_win_ball", "show_win_layer 0"}));
  const int won = events(summary, "game_win")[0]["frame"];
  const int popped = events(summary, "pop_win_ball")[0]["frame"];
  const int shown = events(summary, "show_win_layer")[0]["frame"];
  EXPECT_NEAR(popped - won, 90, 1) << "the ball pops 1.5 s after the win";
  // Its can scored it, and two seconds after that the win popup was asked for.
  ASSERT_FALSE(events(summary, "udpate_distance_score").empty());
  const json landing = events(summary, "udpate_distance_score").back();
  EXPECT_TRUE(landing["payload"] == 500 || landing["payload"] == 1000 || landing["payload"] == 2000) << landing;
  EXPECT_EQ(shown - landing["frame"].get<int>(), 120);

  const json& store = summary["store"];
  EXPECT_EQ(store["lv_star_70"], 3);
  EXPECT_EQ(store["cur_lv"], 71);
  EXPECT_EQ(store["coin"], 100);
  EXPECT_EQ(store["soul"], 5);
  // The 7 is five lives held before the win plus the two recorded in LastWinHp.
  EXPECT_EQ(store["hp"], 7) << "two lives for the first three stars";
  EXPECT_EQ(store["LastWinLv"], 70);
  EXPECT_EQ(store["LastWinCoins"], 100);
  EXPECT_EQ(store["LastWinSoul"], 5);
  EXPECT_EQ(store["LastWinHp"], 2);
  ASSERT_EQ(calls(summary, "finishLevel").size(), 1u);
  EXPECT_EQ(calls(summary, "finishLevel")[0]["args"][0], 70);
  EXPECT_EQ(summary["scene"], "LevelScene");
}

// The tap comes right after the ball pops, while the settlement is under way. show_win_layer then
// carries no number, unlike the 0 after a full settlement, yet the stars and the next level are
// stored all the same. Next is not tapped, so the run ends in GameScene.
TEST_F(EndReplay, ATapDuringTheSettlementSkipsIt) {
  json steps = start();
  shots(steps, 2, up());
  steps.push_back(until("pop_win_ball", 5));
  steps.push_back(tap(json::array({240, 500})));
  steps.push_back(wait(3));
  json summary = run(steps);
  ASSERT_TRUE(summary.is_object());
  EXPECT_EQ(flow(summary, kEnd),
            (std::vector<std::string>{"game_win 1", "pop_win_ball", "fast_clearing", "show_win_layer"}));
  const json& store = summary["store"];
  EXPECT_EQ(store["skip_win_times"], 1);
  EXPECT_EQ(store["cur_lv"], 71);
  EXPECT_EQ(store["lv_star_70"], 3);
  EXPECT_EQ(summary["scene"], "GameScene");
}

// The three short shots use up the level and bring the revive offer. Reviving gives three more,
// two are spent, and the win reports 1. The defeat popup, which reports failLevel, does not open
// here.
TEST_F(EndReplay, ALostLevelRevivedGetsThreeShotsAndCanStillBeWon) {
  json steps = start();
  shots(steps, 3, shortDown());
  steps.push_back(until("defeat", 30));
  steps.push_back(wait(1));
  steps.push_back(tap(kReviveButton));
  steps.push_back(until("touchenable_true", 5));
  steps.push_back(wait(0.2));
  shots(steps, 2, up());
  steps.push_back(until("show_win_layer", 30));
  steps.push_back(wait(3));
  json summary = run(steps);
  ASSERT_TRUE(summary.is_object());
  EXPECT_FALSE(summary["timed_out"].get<bool>()) << summary.dump();
  // Revived with three shots, two spent: one left to settle.
  ASSERT_EQ(flow(summary, kEnd), (std::vector<std::string>{"defeat 0", "game_revive", "game_win 1", "pop_win_ball",
                                                            "show_win_layer 0"}));
  EXPECT_TRUE(events(summary, "game_revive")[0]["payload"].is_null());
  EXPECT_TRUE(calls(summary, "failLevel").empty()) << "a revived level is not lost";
  EXPECT_EQ(summary["store"]["cur_lv"], 71);
}

// Declining the offer opens the defeat popup, which reports failLevel and shows the ad; its
// restart takes the lives from 3 to 2.
TEST_F(EndReplay, ClosingTheOfferThenRestartingSpendsALife) {
  json steps = start();
  shots(steps, 3, shortDown());
  steps.push_back(until("defeat", 30));
  steps.push_back(wait(1));
  steps.push_back(tap(kCloseButton));
  steps.push_back(wait(2));
  steps.push_back(tap(kRestartButton));
  steps.push_back(until("touchenable_true", 10));
  // Three lives, the other two due 600 s from the start.
  json summary = run(steps, {{"hp", 3}, {"hpt", kClock + 600}});
  ASSERT_TRUE(summary.is_object());
  EXPECT_FALSE(summary["timed_out"].get<bool>()) << summary.dump();
  EXPECT_EQ(flow(summary, kEnd), (std::vector<std::string>{"defeat 0"}));
  const json& store = summary["store"];
  // The refill is due 600 s after the start, well past the end of the run, so no returned life
  // blurs the count.
  EXPECT_EQ(store["hp"], 2);
  // first_hp is set when a tap without lives opens the shop, so its absence shows that the restart
  // went straight through.
  EXPECT_FALSE(store.contains("first_hp"));
  EXPECT_TRUE(store["guide_lv_70"].get<bool>());
  ASSERT_EQ(calls(summary, "failLevel").size(), 1u);
  ASSERT_EQ(calls(summary, "showInterstitalAd").size(), 1u);
  // The level starts again: reported at the tap and by the new level scene.
  EXPECT_EQ(calls(summary, "startLevel").size(), 3u);
  EXPECT_EQ(summary["scene"], "GameScene");
}

// With no lives the tap opens the shop in place of a restart: first_hp is stored, hp stays 0, and
// startLevel keeps the single call from the level's first start.
TEST_F(EndReplay, RestartingWithNoLifeOpensTheShopAndSpendsNothing) {
  json steps = start();
  shots(steps, 3, shortDown());
  steps.push_back(until("defeat", 30));
  steps.push_back(wait(1));
  steps.push_back(tap(kCloseButton));
  steps.push_back(wait(2));
  steps.push_back(tap(kRestartButton));
  steps.push_back(wait(1));
  json summary = run(steps, {{"hp", 0}, {"hpt", kClock + 1500}});
  ASSERT_TRUE(summary.is_object());
  EXPECT_EQ(summary["store"]["first_hp"], true);
  EXPECT_EQ(summary["store"]["hp"], 0);
  EXPECT_EQ(calls(summary, "startLevel").size(), 1u);
  EXPECT_EQ(summary["scene"], "GameScene");
}

}  // namespace
