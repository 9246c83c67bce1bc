// The game's start-up through the runner: the first run plays the story, later runs go from
// the loading screen straight to the map; the lives notice when the game goes to the background.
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

// Runs the game from a script in a scratch directory of its own and checks the JSON summary it
// returns. Stored data stays in that directory between runs of one test, which is how a second
// start differs from a first.
class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs that go on at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("qv-startup-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Data left by an earlier run that ended without tear-down would make a first start look like
    // a later one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  json run(const std::string& script) {
    return qvtest::runGameScript(dir_, json::parse(script), "", "--data-dir " + (dir_ / "data").string());
  }

  // Counts the host calls in a run's summary that match both class and method, so equal method
  // names in other classes are not mixed in.
  static int countCalls(const json& summary, const std::string& cls, const std::string& method) {
    int n = 0;
    for (const auto& c : summary["host_calls"])
      if (c["class"] == cls && c["method"] == method) ++n;
    return n;
  }

  fs::path dir_;
};

TEST_F(StartUpTest, FirstRunPlaysTheStoryAndTheSecondGoesToTheMap) {
  json first = run(R"({"steps": [{"wait": 4}]})");
  ASSERT_TRUE(first.is_object());
  EXPECT_EQ(first["scene"], "StoryScene");
  EXPECT_EQ(first["store"]["first_app"], true);
  EXPECT_EQ(first["store"]["first_loading"], true);
  EXPECT_EQ(countCalls(first, "UMHelper", "costemEvent"), 2);

  // Same data directory, so this start finds the flags stored by the first run.
  json second = run(R"({"steps": [{"wait": 4}]})");
  ASSERT_TRUE(second.is_object());
  EXPECT_EQ(second["scene"], "LevelScene");
  EXPECT_EQ(countCalls(second, "UMHelper", "costemEvent"), 1) << "the first map is reported once";
}

TEST_F(StartUpTest, BackgroundSwitchesTheLivesNoticeOnlyWhenLivesAreMissing) {
  // Seconds is compared only when a call was made, so the 0 in the first case is a filler.
  const struct {
    int lives;
    int calls;
    int seconds;
  } cases[] = {{5, 0, 0}, {2, 1, 900}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lives);
    // Starts each case from an empty store, so that the lives come from its script and not from
    // the case before.
    fs::remove_all(dir_ / "data");
    json s = run(R"({"store": {"hp": )" + std::to_string(c.lives) +
                 R"(}, "steps": [{"wait": 0.5}, {"background": true}, {"foreground": true}, {"wait": 0.1}]})");
    ASSERT_TRUE(s.is_object());
    EXPECT_EQ(countCalls(s, "NoticeHelper", "setSecond"), c.calls);
    for (const auto& call : s["host_calls"]) {
      if (call["method"] == "setSecond") {
        EXPECT_EQ(call["args"][0], c.seconds);
      }
    }
    // Going back to the foreground switches it off again.
    if (c.calls) {
      // Overwritten by each setState call in turn, so what remains is the state set last.
      bool lastOff = false;
      for (const auto& call : s["host_calls"])
        if (call["method"] == "setState") lastOff = call["args"][0] == false;
      EXPECT_TRUE(lastOff);
    }
    bool posted = false;
    for (const auto& e : s["events"]) posted = posted || e["name"] == "app_enter_background";
    EXPECT_TRUE(posted);
  }
}

}  // namespace
