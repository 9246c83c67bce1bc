/*
 * Checks the lookup of texts from strings.json and the screen anchor points of VisibleRect. The
 * text tests write a file into a temporary folder that is the only search path, then read keys
 * through ResString and watch the log. The anchor test needs no file: it sets the design and frame
 * sizes on the director and compares the points that come back.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/core/VisibleRect.h"
#include "tests/gamecore/CoreFixture.h"

namespace qv::test {
namespace {

// Each case gets its own folder as the only search path, and a log sink.
class ResStringTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    char tmpl[] = "/tmp/qv_strings_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    savedPaths = eng::FileUtils::getInstance().getSearchPaths();
    eng::FileUtils::getInstance().setSearchPaths({dir});
    savedSink = eng::setLogSink([this](const std::string& line) { logs.push_back(line); });
  }
  // The sink captures the fixture and the search path names its folder, so both are put back
  // before the folder goes and the object is destroyed.
  void TearDown() override {
    eng::setLogSink(savedSink);
    eng::FileUtils::getInstance().setSearchPaths(savedPaths);
    std::filesystem::remove_all(dir);
    CoreTest::TearDown();
  }
  // Replaces the whole file. The tests call it before getInstance(), so the text is in place
  // whenever the reader loads it.
  void writeStrings(const std::string& text) { std::ofstream(dir + "/strings.json") << text; }

  std::string dir;
  std::vector<std::string> savedPaths;
  eng::LogSink savedSink;
  std::vector<std::string> logs;
};

TEST_F(ResStringTest, TextsByKeyAndTempForAnythingElse) {
  writeStrings(R"({"new_player_gift_title": "免费领取", "count": 3, "empty": ""})");
  ResString* s = ResString::getInstance();
  EXPECT_EQ(s->get("new_player_gift_title"), "免费领取");
  EXPECT_EQ(s->get("empty"), "");
  EXPECT_EQ(s->get("no_such_key"), "temp");
  EXPECT_EQ(s->get("count"), "temp");  // not a string
  EXPECT_TRUE(logs.empty());
}

TEST_F(ResStringTest, ABadOrMissingFileIsLoggedOnceAndEveryKeyReadsTemp) {
  struct Case {
    const char* what;
    const char* content;  // null: no file
  };
  // The third case is valid JSON whose top level is an array instead of an object, which must
  // count as a bad file too.
  for (const Case& c : {Case{"missing", nullptr}, Case{"malformed", "{\"a\": "}, Case{"array", "[\"a\"]"}}) {
    std::filesystem::remove(dir + "/strings.json");
    if (c.content) writeStrings(c.content);
    logs.clear();
    // Drops the instance of the previous case, so that the file just prepared is the one that gets
    // read.
    ResString::purge();
    ResString* s = ResString::getInstance();
    EXPECT_EQ(s->get("a"), "temp") << c.what;
    EXPECT_EQ(s->get("new_player_gift_title"), "temp") << c.what;
    // Two keys were read but only one line was logged, so a failed load is not reported again for
    // each key.
    ASSERT_EQ(logs.size(), 1u) << c.what;
    EXPECT_NE(logs[0].find("strings.json"), std::string::npos) << logs[0];
  }
}

TEST_F(ResStringTest, ScreenAnchorsFollowTheVisibleArea) {
  eng::Director* d = eng::Director::getInstance();
  d->setDesignResolutionSize(480, 800);
  d->setFrameSize(480, 800);
  struct Case {
    const char* what;
    eng::Vec2 (*point)();
    eng::Vec2 expected;
  };
  const std::vector<Case> cases = {
      {"center", &VisibleRect::center, {240, 400}},     {"left", &VisibleRect::left, {0, 400}},
      {"top", &VisibleRect::top, {240, 800}},           {"rightBottom", &VisibleRect::rightBottom, {480, 0}},
      {"propLine", &VisibleRect::propLine, {85, 42}},   {"propHammer", &VisibleRect::propHammer, {185, 42}},
      {"propHand", &VisibleRect::propHand, {295, 42}},  {"propAdd", &VisibleRect::propAdd, {395, 42}},
      {"lvCoin", &VisibleRect::lvCoin, {434, 740}},     {"lvSoul", &VisibleRect::lvSoul, {434, 650}},
      {"lvHp", &VisibleRect::lvHp, {50, 680}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.point(), c.expected) << c.what;

  // A taller phone: the width stays 480 and the height follows, read afresh on every call.
  d->setFrameSize(960, 1800);
  // The scale is 960 / 480 = 2, so the visible height is 1800 / 2 = 900. lvCoin keeps its 60 below
  // the top and moves from 740 to 840.
  EXPECT_EQ(VisibleRect::lvCoin(), eng::Vec2(434, 840));
  EXPECT_EQ(VisibleRect::top(), eng::Vec2(240, 900));
  // The director outlives this test, so the frame goes back to the size set at its start.
  d->setFrameSize(480, 800);
}

}  // namespace
}  // namespace qv::test
