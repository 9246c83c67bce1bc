#include <unistd.h>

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
    char tmpl[] = "/tmp/qv_ptc_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    std::filesystem::create_directories(dir + "/maps");
    std::filesystem::create_directories(dir + "/other");
    std::ofstream(dir + "/maps/blowe_wind.plist") << plistWithParticles(40);
    std::ofstream(dir + "/other/blowe_wind.plist") << plistWithParticles(7);
    savedPaths = eng::FileUtils::getInstance().getSearchPaths();
    eng::FileUtils::getInstance().setSearchPaths({dir});
    savedSink = eng::setLogSink([this](const std::string& line) { logs.push_back(line); });
  }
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
  ASSERT_TRUE(ph->addPtc("other/blowe_wind.plist", "maps/blowe_wind.png"));
  EXPECT_NE(eng::SpriteFrameCache::getInstance().getSpriteFrameByName("blowe_wind.png"), nullptr);

  eng::ParticleSystem* ps = ph->getAPtcByName("blowe_wind.plist");
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->getTotalParticles(), 40);
  EXPECT_EQ(ps->getTextureFrameName(), "blowe_wind.png");
  // A new system on every request.
  EXPECT_NE(ph->getAPtcByName("blowe_wind.plist"), ps);

  EXPECT_EQ(ph->getAPtcByName("maps/blowe_wind.plist"), nullptr);
  EXPECT_EQ(ph->getAPtcByName("drop_streak.plist"), nullptr);
}

TEST_F(ParticleHelperTest, AnUnreadableDescriptionAddsNoTemplate) {
  ParticleHelper* ph = ParticleHelper::getIngstance();
  EXPECT_FALSE(ph->addPtc("maps/drop_streak.plist", "maps/drop_streak.png"));
  std::ofstream(dir + "/maps/blue_ptc.plist") << "<plist><dict><key>maxParticles";
  EXPECT_FALSE(ph->addPtc("maps/blue_ptc.plist", "maps/blue_ptc.png"));
  EXPECT_EQ(ph->getTemplateCount(), 0u);
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_NE(logs[0].find("maps/drop_streak.plist"), std::string::npos) << logs[0];
  EXPECT_EQ(ph->getAPtcByName("drop_streak.plist"), nullptr);
  EXPECT_EQ(bareFileName("a/b/c.plist"), "c.plist");
  EXPECT_EQ(bareFileName("c.plist"), "c.plist");
}

}  // namespace
}  // namespace qv::test
