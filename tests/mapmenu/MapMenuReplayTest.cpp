// The map menu through the game itself, on scripts with taps where a person touches: the daily
// track over several virtual days, every menu popup opened and closed, the sound switch kept
// across a restart, the page reward after winning level 10, the first star reward after winning
// level 20 with every star, and the back key in a level, in the pause menu and on the map.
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

constexpr int64_t kNoon = 1767268800;  // 2026-01-01 12:00 UTC
const json kDailyClaim = json::array({240, 215});
const json kMissionClaim = json::array({240, 215});
const json kClose = json::array({440, 660});
const json kSettings = json::array({62, 57});
const json kSoundItem = json::array({62, 237});
const json kHelpItem = json::array({62, 327});
const json kAboutItem = json::array({62, 417});
const json kHelpOk = json::array({240, 203});
const json kStarButton = json::array({50, 602});
const json kFirstStarClaim = json::array({378, 573});
const json kClaimPanel = json::array({265, 683});

class MapMenuReplay : public ::testing::Test {
 public:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qv-mapmenu-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }

  // One run of the game on the test's own store folder, so that the next run is a restart.
  json run(const json& script) { return qvtest::runGameScript(dir, script, "", "--data-dir " + (dir / "data").string()); }
  json runFresh(const json& script) { return qvtest::runGameScript(dir, script); }

  static size_t count(const json& summary, const std::string& name) {
    size_t n = 0;
    for (const json& e : summary["events"])
      if (e["name"] == name) ++n;
    return n;
  }
  static size_t hostCalls(const json& summary, const std::string& method, const std::string& arg = "") {
    size_t n = 0;
    for (const json& c : summary["host_calls"])
      if (c["method"] == method && (arg.empty() || (!c["args"].empty() && c["args"][0] == arg))) ++n;
    return n;
  }
  static json solution(int level) { return qvtest::storedSolution(level); }

  fs::path dir;
};

TEST_F(MapMenuReplay, TheDailyTrackGreetsEachNewDayAndStartsAgainAfterAMissedOne) {
  struct Day {
    int64_t clock;
    const char* key;  // what day's reward changes
    int value;
  };
  // Day 1 on the first visit, day 2 the next day, then a day is skipped: day 1 again.
  const Day days[] = {{kNoon, "coin", 600}, {kNoon + 86400, "soul", 25}, {kNoon + 3 * 86400, "coin", 700}};
  bool first = true;
  for (const Day& d : days) {
    SCOPED_TRACE(d.clock);
    json script = {{"clock", d.clock},
                   {"start", {{"map", 0}}},
                   {"steps", json::array({{{"wait", 3}}, {{"tap", kDailyClaim}}, {{"wait", 3}}})}};
    if (first) script["store"] = {{"cur_lv", 6}, {"last_login_day", 0}, {"coin", 500}, {"soul", 20}};
    first = false;
    const json summary = run(script);
    ASSERT_TRUE(summary.is_object());
    EXPECT_EQ(count(summary, "get_prop_coin_soul"), 1u) << "the reward landed on its counter";
    EXPECT_EQ(count(summary, "daily_close"), 1u);
    EXPECT_EQ(summary["store"].value(d.key, 0), d.value);
    EXPECT_EQ(summary["store"].value("last_login_day", int64_t{0}), d.clock);
  }
  // The same day once more: no popup, the tap where its button was pays nothing.
  const json again = run({{"clock", kNoon + 3 * 86400 + 600},
                          {"start", {{"map", 0}}},
                          {"steps", json::array({{{"wait", 3}}, {{"tap", kDailyClaim}}, {{"wait", 3}}})}});
  EXPECT_EQ(count(again, "daily_close"), 0u);
  EXPECT_EQ(again["store"].value("coin", 0), 700);
}

TEST_F(MapMenuReplay, EveryMenuPopupOpensAndClosesByTapsAndTheSoundSwitchOutlivesARestart) {
  json steps = json::array({{{"wait", 3}}});
  // The fan first (the map's rising bubbles, drawn above the menu, pass over its items later):
  // about, help and its OK.
  for (const json& item : {kAboutItem, kHelpItem}) {
    steps.push_back({{"tap", kSettings}});
    steps.push_back({{"wait", 0.6}});
    steps.push_back({{"tap", item}});
    steps.push_back({{"wait", 1.2}});
  }
  steps.push_back({{"tap", kHelpOk}});
  steps.push_back({{"wait", 1.2}});
  // Bag, achievements, shop and star rewards: open, then the cross.
  for (const json& at : {json::array({190, 57}), json::array({300, 57}), json::array({415, 57}), kStarButton}) {
    steps.push_back({{"tap", at}});
    steps.push_back({{"wait", 1.2}});
    steps.push_back({{"tap", kClose}});
    steps.push_back({{"wait", 1.2}});
  }
  // The sound off.
  steps.push_back({{"tap", kSettings}});
  steps.push_back({{"wait", 0.6}});
  steps.push_back({{"tap", kSoundItem}});
  steps.push_back({{"wait", 0.6}});
  // Nothing is left open: the claim panel takes the next tap.
  steps.push_back({{"tap", kClaimPanel}});
  steps.push_back({{"wait", 1}});
  const json summary =
      run({{"clock", kNoon}, {"store", {{"cur_lv", 6}, {"last_login_day", kNoon - 60}, {"coin", 40}}}, {"start", {{"map", 0}}}, {"steps", steps}});
  ASSERT_TRUE(summary.is_object());
  EXPECT_EQ(hostCalls(summary, "costemEvent", "open_shop_page"), 1u);
  EXPECT_EQ(hostCalls(summary, "costemEvent", "open_upgrade_page"), 1u);
  EXPECT_EQ(hostCalls(summary, "aboutGame"), 1u);
  EXPECT_EQ(summary["store"].value("coin", 0), 140) << "the free claim after every popup closed";
  EXPECT_FALSE(summary["store"].value("music_on_off", true));
  EXPECT_FALSE(summary["store"].value("effect_on_off", true));

  // Restarted: still off, until the switch is tapped again.
  const json restart = run({{"clock", kNoon + 60},
                            {"start", {{"map", 0}}},
                            {"steps", json::array({{{"wait", 3}}, {{"tap", kSettings}}, {{"wait", 0.6}}, {{"tap", kSoundItem}}, {{"wait", 0.6}}})}});
  ASSERT_TRUE(restart.is_object());
  EXPECT_TRUE(restart["store"].value("music_on_off", false));
  EXPECT_TRUE(restart["store"].value("effect_on_off", false));
}

TEST_F(MapMenuReplay, WinningTheLastLevelOfAPageAndThenEveryStarPays) {
  // Level 10 won from its entry popup, the win popup's Next, the page turn, and its reward claimed.
  auto play = [&](int level, json store, bool claim) {
    json s = solution(level);
    EXPECT_TRUE(s.contains("steps")) << level;
    for (auto it = store.begin(); it != store.end(); ++it) s["store"][it.key()] = it.value();
    s["store"]["last_login_day"] = kNoon - 60;
    s["clock"] = kNoon;
    s["steps"].push_back({{"wait", 20}});
    s["steps"].push_back({{"tap", json::array({240, 215})}});  // Next
    s["steps"].push_back({{"wait", 5.5}});
    if (claim) s["steps"].push_back({{"tap", kMissionClaim}});
    s["steps"].push_back({{"wait", 3}});
    return s;
  };
  const json unclaimed = runFresh(play(10, json::object(), false));
  const json claimed = runFresh(play(10, json::object(), true));
  ASSERT_TRUE(unclaimed.is_object() && claimed.is_object());
  EXPECT_EQ(count(unclaimed, "mission_layer_close"), 0u) << "the map waits for the reward";
  EXPECT_EQ(count(claimed, "mission_layer_close"), 1u);
  EXPECT_EQ(claimed["store"].value("coin", 0) - unclaimed["store"].value("coin", 0), 300);
  EXPECT_EQ(claimed["store"].value("soul", 0) - unclaimed["store"].value("soul", 0), 10);
  EXPECT_TRUE(claimed["store"].value("mission_reward_1", false));

  // Level 20 won with its three stars after 19 levels of three: the first star row pays once.
  json stars = json::object();
  for (int lv = 1; lv <= 19; ++lv) stars["lv_star_" + std::to_string(lv)] = 3;
  json s = play(20, stars, true);
  for (const json& step : json::array({{{"wait", 1}}, {{"tap", json::array({240, 400})}}, {{"wait", 2.5}}, {{"tap", kClose}}, {{"wait", 1.2}},
                                       {{"tap", kStarButton}}, {{"wait", 1.2}}, {{"tap", kFirstStarClaim}}, {{"wait", 0.2}},
                                       {{"tap", kFirstStarClaim}}, {{"wait", 1}}}))
    s["steps"].push_back(step);
  const json won = runFresh(s);
  ASSERT_TRUE(won.is_object());
  EXPECT_EQ(won["store"].value("lv_star_20", 0), 3);
  EXPECT_TRUE(won["store"].value("stars_reward_0", false));
}

TEST_F(MapMenuReplay, TheBackKeyPausesALevelContinuesItAndOnTheMapAsksForAVideo) {
  const json kMapButton = json::array({330, 307});
  auto level = [&](int backs) {
    json steps = json::array({{{"until", "touchenable_true"}, {"timeout", 10}}, {{"wait", 0.5}}});
    for (int i = 0; i < backs; ++i) {
      steps.push_back({{"key", "back"}});
      steps.push_back({{"wait", 1}});
    }
    steps.push_back({{"tap", kMapButton}});
    steps.push_back({{"wait", 2}});
    return runFresh({{"store", {{"cur_lv", 6}, {"guide_lv_6", true}}}, {"start", {{"level", 6}}}, {"steps", steps}});
  };
  EXPECT_EQ(level(1)["scene"], "LevelScene") << "back opened the pause menu, whose Map button leaves";
  EXPECT_EQ(level(2)["scene"], "GameScene") << "back again closed it: the tap fell on the field";

  const json map = runFresh({{"clock", kNoon},
                             {"store", {{"cur_lv", 6}, {"last_login_day", kNoon - 60}}},
                             {"start", {{"map", 0}}},
                             {"steps", json::array({{{"wait", 3}}, {{"key", "back"}}, {{"key", "escape"}}, {{"wait", 1}}})}});
  EXPECT_EQ(hostCalls(map, "showRewardedVideoAd", "video"), 2u);
  EXPECT_EQ(map["scene"], "LevelScene");
}

}  // namespace
