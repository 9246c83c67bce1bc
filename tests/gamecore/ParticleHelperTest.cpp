/*
 * Checks the helper that registers particle descriptions and hands out particle systems by bare
 * file name. The fixture writes small plists to a temporary folder, makes that folder the only
 * search path and collects the engine's log lines. The tests then register files through addPtc or
 * addPtcOnDemand, ask for systems with getAPtcByName, and compare particle counts, template counts
 * and logs. Helper, frame cache, search paths and log sink are shared by the process, so the
 * fixture has to undo its changes after each test.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/core/ParticleHelper.h"
#include "tests/gamecore/CoreFixture.h"

namespace qv::test {
namespace {

// The particle count is the only part that varies, so a system's getTotalParticles() tells which
// file it was built from.
std::string plistWithParticles(int count) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>maxParticles</key><real>)" +
         std::to_string(count) + R"(</real>
  <key>emitterType</key><real>0</real>
  <key>particleLifespan</key><real>1</real>
  <key>duration</key><real>-1</real>
</dict></plist>
)";
}

class ParticleHelperTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // mkdtemp replaces the X's in place, so the name must be a writable array and not a pointer to
    // a literal.
    char tmpl[] = "/tmp/qv_ptc_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    std::filesystem::create_directories(dir + "/maps");
    std::filesystem::create_directories(dir + "/other");
    // Two files share a bare name but differ in count: 40 means the one in maps answered, 7 the
    // one in other.
    std::ofstream(dir + "/maps/blowe_wind.plist") << plistWithParticles(40);
    std::ofstream(dir + "/other/blowe_wind.plist") << plistWithParticles(7);
    savedPaths = eng::FileUtils::getInstance().getSearchPaths();
    eng::FileUtils::getInstance().setSearchPaths({dir});
    // The sink captures this, so TearDown must put the old one back before the fixture object is
    // destroyed.
    savedSink = eng::setLogSink([this](const std::string& line) { logs.push_back(line); });
  }
  // Undoes SetUp while the folder still exists, and leaves the base fixture's own teardown for
  // last, mirroring the order of SetUp.
  void TearDown() override {
    ParticleHelper::purge();
    eng::SpriteFrameCache::getInstance().removeSpriteFrameByName("blowe_wind.png");
    eng::setLogSink(savedSink);
    eng::FileUtils::getInstance().setSearchPaths(savedPaths);
    std::filesystem::remove_all(dir);
    CoreTest::TearDown();
  }
  std::string dir;
  std::vector<std::string> savedPaths;
  eng::LogSink savedSink;
  std::vector<std::string> logs;
};

TEST_F(ParticleHelperTest, TemplatesAreFoundByBareFileNameAndTheFirstOneWins) {
  ParticleHelper* ph = ParticleHelper::getIngstance();
  ASSERT_TRUE(ph->addPtc("maps/blowe_wind.plist", "maps/blowe_wind.png"));
  // A second description with a taken bare name is still accepted, but it does not replace the
  // first: the lookup below gives 40 particles, not 7.
  ASSERT_TRUE(ph->addPtc("other/blowe_wind.plist", "maps/blowe_wind.png"));
  EXPECT_NE(eng::SpriteFrameCache::getInstance().getSpriteFrameByName("blowe_wind.png"), nullptr);

  eng::ParticleSystem* ps = ph->getAPtcByName("blowe_wind.plist");
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->getTotalParticles(), 40);
  EXPECT_EQ(ps->getTextureFrameName(), "blowe_wind.png");
  // A new system on every request.
  EXPECT_NE(ph->getAPtcByName("blowe_wind.plist"), ps);

  // Lookup takes the bare name only, so a path with its folder finds nothing even though it was
  // registered by that path.
  EXPECT_EQ(ph->getAPtcByName("maps/blowe_wind.plist"), nullptr);
  EXPECT_EQ(ph->getAPtcByName("drop_streak.plist"), nullptr);
}

TEST_F(ParticleHelperTest, AnUnreadableDescriptionAddsNoTemplate) {
  ParticleHelper* ph = ParticleHelper::getIngstance();
  EXPECT_FALSE(ph->addPtc("maps/drop_streak.plist", "maps/drop_streak.png"));
  // The text breaks off inside a key, so the file exists but cannot be parsed, unlike the missing
  // file above.
  std::ofstream(dir + "/maps/blue_ptc.plist") << "<plist><dict><key>maxParticles";
  EXPECT_FALSE(ph->addPtc("maps/blue_ptc.plist", "maps/blue_ptc.png"));
  EXPECT_EQ(ph->getTemplateCount(), 0u);
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_NE(logs[0].find("maps/drop_streak.plist"), std::string::npos) << logs[0];
  EXPECT_EQ(ph->getAPtcByName("drop_streak.plist"), nullptr);
  EXPECT_EQ(bareFileName("a/b/c.plist"), "c.plist");
  EXPECT_EQ(bareFileName("c.plist"), "c.plist");
}


// Headless starts give the descriptions on demand: parsed when first needed, with the answers
// and log lines of adding them at once (only the moment of a parse fault's line and the
// add's return value differ).
TEST_F(ParticleHelperTest, TemplatesGivenOnDemandAnswerAsIfAddedAtOnce) {
  // Adds a broken file with the bare name of two good ones, so that the on-demand path has to pass
  // over it when the name is first asked for.
  std::filesystem::create_directories(dir + "/bad");
  std::ofstream(dir + "/bad/blowe_wind.plist") << "<plist><dict><key>maxParticles";
  std::ofstream(dir + "/maps/blue_ptc.plist") << plistWithParticles(12);
  struct Answers {
    std::vector<bool> added;
    int wind = -1, blue = -1;
    size_t count = 0;
    std::vector<std::string> lines;
  };
  Answers answers[2];
  for (bool onDemand : {false, true}) {
    SCOPED_TRACE(onDemand ? "on demand" : "at once");
    // Each round needs a new helper and an empty log; otherwise templates and lines of the first
    // round would count in the second.
    ParticleHelper::purge();
    logs.clear();
    ParticleHelper* ph = ParticleHelper::getIngstance();
    Answers& a = answers[onDemand];
    // The order matters: the broken blowe_wind comes before the good ones with 40 and 7 particles,
    // so an answer of 40 shows that the broken one was skipped and the next in line won.
    for (const char* name : {"bad/blowe_wind", "maps/drop_streak", "maps/blowe_wind", "other/blowe_wind", "maps/blue_ptc"}) {
      const std::string base = name;
      a.added.push_back(onDemand ? ph->addPtcOnDemand(base + ".plist", "maps/blowe_wind.png")
                                 : ph->addPtc(base + ".plist", "maps/blowe_wind.png"));
    }
    if (onDemand) {
      EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                              [](const std::string& l) { return l.rfind("particles ", 0) == 0; }),
                1)
          << "only the missing file is said before anything is asked";
    }
    eng::ParticleSystem* wind = ph->getAPtcByName("blowe_wind.plist");
    eng::ParticleSystem* blue = ph->getAPtcByName("blue_ptc.plist");
    a.wind = wind ? wind->getTotalParticles() : -1;
    a.blue = blue ? blue->getTotalParticles() : -1;
    // Every description here was given the same picture, so the frame name follows the picture's
    // path and not the plist's name.
    EXPECT_EQ(blue ? blue->getTextureFrameName() : "", "blowe_wind.png");
    a.count = ph->getTemplateCount();
    for (const std::string& line : logs)
      if (line.rfind("particles ", 0) == 0) a.lines.push_back(line);  // the picture is said once a run
  }
  EXPECT_EQ(answers[0].added, (std::vector<bool>{false, false, true, true, true}));
  // On demand the broken file is accepted, since it is not parsed yet, while the missing one is
  // refused at once. Four adds succeed, yet the count after the requests is 3, as with adding at
  // once.
  EXPECT_EQ(answers[1].added, (std::vector<bool>{true, false, true, true, true}));
  EXPECT_EQ(answers[1].wind, 40);
  EXPECT_EQ(answers[1].wind, answers[0].wind);
  EXPECT_EQ(answers[1].blue, answers[0].blue);
  EXPECT_EQ(answers[1].count, 3u);
  EXPECT_EQ(answers[1].count, answers[0].count);
  // The parse fault is logged first when adding at once but after the missing file's line when on
  // demand, so only the sorted lines can be compared.
  std::sort(answers[0].lines.begin(), answers[0].lines.end());
  std::sort(answers[1].lines.begin(), answers[1].lines.end());
  EXPECT_EQ(answers[1].lines, answers[0].lines);
}

}  // namespace
}  // namespace qv::test
