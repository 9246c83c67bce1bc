// Numbers in asset files far outside what they stand for: clamped or refused with one line,
// never converted out of range.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/render/Plist.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

using eng::ValueMap;

// Feeds particle settings, a sprite sheet and plain values with numbers that are huge, negative or
// not a number. A bad blend factor still gives a particle system, a bad count or type gives none,
// and asInt clamps. The fixture collects log lines in logged through its own sink, which lets the
// particle tests demand exactly one line per bad value.
class BadAssetValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = eng::setLogSink([this](const std::string& l) { logged.push_back(l); });
  }
  // The installed sink writes into this fixture, so it must be gone before the fixture is
  // destroyed.
  void TearDown() override { eng::setLogSink(old_); }
  std::vector<std::string> logged;
  eng::LogSink old_;
};

TEST_F(BadAssetValuesTest, ParticleBlendFactorsOutOfRangeFallBackWithOneLine) {
  const ValueMap good{{"maxParticles", 10}, {"particleLifespan", 1.0}};
  const struct {
    const char* key;
    double value;
  } cases[] = {{"blendFuncSource", 1e30}, {"blendFuncSource", -1}, {"blendFuncDestination", 3e9},
               {"blendFuncDestination", 0x0309}};
  // Every case must end in the same default blend. The last value is small enough to convert
  // without loss, so a range check on the integer type alone would let it through.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
    logged.clear();
    ValueMap m = good;
    m[c.key] = c.value;
    eng::ParticleSystem* p = eng::ParticleSystem::createWithValueMap(m);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getBlendFunc(), eng::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(c.key), std::string::npos) << logged[0];
  }
  // A factor GL knows is kept.
  ValueMap additive = good;
  additive["blendFuncDestination"] = 1;
  eng::ParticleSystem* p = eng::ParticleSystem::createWithValueMap(additive);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getBlendFunc().dst, 1u);
}

TEST_F(BadAssetValuesTest, HugeWholeNumbersAreRefusedByTheirOwnValue) {
  const ValueMap good{{"maxParticles", 10}, {"particleLifespan", 1.0}};
  const struct {
    const char* key;
    double value;
    const char* named;
  } cases[] = {{"maxParticles", 1e30, "maxParticles 1e+30"},
               {"maxParticles", -1, "maxParticles -1"},
               {"emitterType", 1e30, "emitterType 1e+30"},
               {"positionType", -1e20, "positionType -1e+20"}};
  // The log must name the number as the file gave it; a message printed after conversion to int
  // would not contain 1e+30.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    logged.clear();
    ValueMap m = good;
    m[c.key] = c.value;
    EXPECT_EQ(eng::ParticleSystem::createWithValueMap(m), nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(c.named), std::string::npos) << logged[0];
  }
  // A sprite sheet whose format holds a hundred digits.
  const std::string digits(100, '9');
  // The plist itself parses under each tag, so the refusal has to come from parseAtlas, whichever
  // way the digits were stored.
  for (const std::string tag : {"integer", "real", "string"}) {
    SCOPED_TRACE(tag);
    const std::string text = "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key><" + tag +
                             ">" + digits + "</" + tag + "></dict></dict></plist>";
    eng::Value sheet;
    std::string error;
    ASSERT_TRUE(eng::parsePlist(text, sheet, error)) << error;
    eng::SpriteFrameCache::AtlasInfo info;
    EXPECT_FALSE(eng::SpriteFrameCache::parseAtlas(sheet.asValueMap(), info, error));
    EXPECT_NE(error.find("atlas format"), std::string::npos) << error;
  }
  // Values read as int stop at the ends of the range.
  EXPECT_EQ(eng::Value(1e30).asInt(), INT_MAX);
  EXPECT_EQ(eng::Value(-1e30).asInt(), INT_MIN);
  EXPECT_EQ(eng::Value(std::string(digits)).asInt(), INT_MAX);
  // NaN compares false with both ends of the range, so clamping by comparison alone would not
  // catch it.
  EXPECT_EQ(eng::Value(std::nan("")).asInt(), 0);
}

}  // namespace
