// Property lists and sprite-sheet atlases: parsing, and what loading does with bad files.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/Plist.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace eng;

namespace {
// Tests the path from property-list text to usable sprite frames, one stage at a time.
// `parsePlist` turns text into a `Value` tree, `parseAtlas` turns such a tree into an `AtlasInfo`
// without touching the cache, and `SpriteFrameCache` loads files and registers frames with their
// textures. The parsing stages report failure through a return value and an error string, while
// the loading tests count log lines. The cache and the file search paths are shared by the whole
// program, so tests that read fixtures set the paths first, and the loading tests empty the cache
// before and after use.
void useFixtures() {
  FileUtils::getInstance().setSearchPaths({std::string(QV_FIXTURES) + "/render/"});
}
}  // namespace

TEST(Plist, ReadsEveryValueKind) {
  const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- a comment -->
<dict>
  <key>s</key><string>a &amp; b &lt;c&gt; &#x41;</string>
  <key>i</key><integer> -12 </integer>
  <key>big</key><integer>4000000000</integer>
  <key>r</key><real>2.5e1</real>
  <key>t</key><true/>
  <key>f</key><false/>
  <key>empty</key><string/>
  <key>d</key><data>aGVsbG8=</data>
  <key>a</key><array><integer>1</integer><dict/><array/></array>
</dict>
</plist>)";
  Value root;
  std::string error;
  ASSERT_TRUE(parsePlist(text, root, error)) << error;
  const ValueMap& m = root.asValueMap();
  EXPECT_EQ(valueAt(m, "s").asString(), "a & b <c> A");
  EXPECT_EQ(valueAt(m, "i").asInt(), -12);
  // 4000000000 is above the 32-bit signed limit of 2147483647, so it is read as a double and not
  // with `asInt`.
  EXPECT_DOUBLE_EQ(valueAt(m, "big").asDouble(), 4000000000.0);
  EXPECT_FLOAT_EQ(valueAt(m, "r").asFloat(), 25.0f);
  EXPECT_TRUE(valueAt(m, "t").asBool());
  EXPECT_FALSE(valueAt(m, "f").asBool());
  // An empty element still gives a string value, so the key is present and keeps its type.
  EXPECT_EQ(valueAt(m, "empty").getType(), Value::Type::STRING);
  EXPECT_EQ(valueAt(m, "d").asString(), "hello");
  ASSERT_EQ(valueAt(m, "a").asValueVector().size(), 3u);
  EXPECT_EQ(valueAt(m, "a").asValueVector()[1].getType(), Value::Type::MAP);
}

TEST(Plist, RefusesMalformedTextWithTheLine) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"<plist><dict><key>a</key><string>x</string>\n</plist>", "<dict> not closed"},
      {"<plist><dict><key>a</key>\n\n<integer>x1</integer></dict></plist>", "line 3"},
      {"<plist><dict><string>a</string></dict></plist>", "where a <key> was expected"},
      {"<plist><dict><key>a</key></dict></plist>", "has no value"},
      {"<plist><blob/></plist>", "unknown element <blob>"},
      {"<plist><string>a &bogus; b</string></plist>", "unknown entity"},
      {"<plist><string>never closed", "not closed"},
      {"", "no <plist>"},
      {"just text", "text where an element"},
  };
  for (const Case& c : cases) {
    Value v;
    std::string error;
    EXPECT_FALSE(parsePlist(c.text, v, error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " → " << error;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with "line ", even for empty input.
    EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
  }
  // Deep nesting is refused, not a stack overflow.
  std::string deep = "<plist>";
  // The arrays are never closed, so the result is false in any case; what counts is that the
  // parser returns at all after 5000 levels.
  for (int i = 0; i < 5000; ++i) deep += "<array>";
  Value v;
  std::string error;
  EXPECT_FALSE(parsePlist(deep, v, error));
}

TEST(AtlasParse, FormatTwoFramesWithRotationTrimAndOffsets) {
  useFixtures();
  ValueMap plist;
  std::string error;
  ASSERT_TRUE(readPlistFile("sheet.plist", plist, error)) << error;
  SpriteFrameCache::AtlasInfo info;
  ASSERT_TRUE(SpriteFrameCache::parseAtlas(plist, info, error)) << error;
  EXPECT_EQ(info.format, 2);
  EXPECT_EQ(info.textureFileName, "sheet.png");
  EXPECT_EQ(info.textureSize, Size(32, 32));
  ASSERT_EQ(info.frames.size(), 3u);
  const auto& arrow = info.frames[0];  // frames come sorted by name
  EXPECT_EQ(arrow.name, "arrow.png");
  EXPECT_TRUE(arrow.rotated);
  EXPECT_EQ(arrow.rect, Rect(0, 0, 20, 12));
  const auto& trim = info.frames[2];
  EXPECT_EQ(trim.name, "trim.png");
  EXPECT_FALSE(trim.rotated);
  // The offset runs from the centre of the source to the centre of the trimmed part, with y up.
  // The part at (8, 0) sized 8x8 has its centre at (12, 4) measured from the top left, and the
  // 16x16 source has its centre at (8, 8). That gives x = 12 - 8 = 4 and y = 8 - 4 = 4.
  EXPECT_EQ(trim.offset, Vec2(4, 4));
  EXPECT_EQ(trim.sourceSize, Size(16, 16));
  EXPECT_EQ(trim.sourceColorRect, Rect(8, 0, 8, 8));
}

TEST(AtlasParse, FormatThreeAliasesAndSkippedEntries) {
  useFixtures();
  ValueMap plist;
  std::string error;
  ASSERT_TRUE(readPlistFile("sheet3.plist", plist, error)) << error;
  SpriteFrameCache::AtlasInfo info;
  ASSERT_TRUE(SpriteFrameCache::parseAtlas(plist, info, error)) << error;
  EXPECT_EQ(info.format, 3);
  // An alias is kept inside its frame and does not count as a frame of its own. A malformed entry
  // goes to `skipped` and does not make the whole atlas fail.
  ASSERT_EQ(info.frames.size(), 2u);
  EXPECT_TRUE(info.frames[0].rotated);
  EXPECT_EQ(info.frames[0].aliases, std::vector<std::string>{"arrow_alias.png"});
  // Untrimmed placement worked out from the offset when no source rectangle is given.
  EXPECT_EQ(info.frames[1].sourceColorRect, Rect(8, 0, 8, 8));
  EXPECT_EQ(info.skipped, std::vector<std::string>{"bad.png"});
}

TEST(AtlasParse, FormatZeroAndStructuralErrors) {
  // The negative `originalWidth` is deliberate input: the parser keeps the magnitude, so -14 comes
  // out as 14 in `sourceSize`.
  ValueMap frame{{"x", Value(2)}, {"y", Value(3)}, {"width", Value(10)}, {"height", Value(6)},
                 {"offsetX", Value(1.5f)}, {"offsetY", Value(-1)}, {"originalWidth", Value(-14)},
                 {"originalHeight", Value(8)}};
  ValueMap plist{{"frames", Value(ValueMap{{"f.png", Value(frame)}})}};
  SpriteFrameCache::AtlasInfo info;
  std::string error;
  ASSERT_TRUE(SpriteFrameCache::parseAtlas(plist, info, error)) << error;
  ASSERT_EQ(info.frames.size(), 1u);
  EXPECT_EQ(info.frames[0].rect, Rect(2, 3, 10, 6));
  EXPECT_EQ(info.frames[0].offset, Vec2(1.5f, -1));
  EXPECT_EQ(info.frames[0].sourceSize, Size(14, 8));

  EXPECT_FALSE(SpriteFrameCache::parseAtlas(ValueMap{{"maxParticles", Value(5)}}, info, error));
  EXPECT_NE(error.find("frames"), std::string::npos);
  // An empty `frames` map is present, so the refusal comes from the format number and not from a
  // missing key.
  ValueMap future{{"frames", Value(ValueMap{})}, {"metadata", Value(ValueMap{{"format", Value(9)}})}};
  EXPECT_FALSE(SpriteFrameCache::parseAtlas(future, info, error));
  EXPECT_NE(error.find("format 9"), std::string::npos);

  Rect r;
  Vec2 v;
  // Spaces after the commas are accepted. The refused texts lack a number, the braces, a numeric
  // value or the closing brace.
  EXPECT_TRUE(SpriteFrameCache::parseRect("{{1, 2}, {3.5,4}}", r));
  EXPECT_EQ(r, Rect(1, 2, 3.5f, 4));
  EXPECT_FALSE(SpriteFrameCache::parseRect("{{1,2},{3}}", r));
  EXPECT_FALSE(SpriteFrameCache::parseRect("1,2,3,4", r));
  EXPECT_FALSE(SpriteFrameCache::parseVec2("{1,x}", v));
  EXPECT_FALSE(SpriteFrameCache::parseVec2("{1,2", v));
}

TEST(AtlasLoad, BadFilesAreReportedInOneLineAndAddNothing) {
  useFixtures();
  SpriteFrameCache& cache = SpriteFrameCache::getInstance();
  cache.removeSpriteFrames();
  for (const char* file : {"no_such_sheet.plist", "malformed.plist", "notatlas.plist", "red.png"}) {
    // A new capture for each file starts with no lines. One line in total and one line containing
    // the file name together mean that the single message names the file.
    qvtest::LogCapture logs;
    EXPECT_FALSE(cache.addSpriteFramesWithFile(file)) << file;
    EXPECT_EQ(logs.lines.size(), 1u) << file;
    EXPECT_EQ(logs.countContaining(file), 1u) << file;
    EXPECT_EQ(cache.getSpriteFrameCount(), 0u);
  }
}

TEST(AtlasLoad, FramesWithTheirTextureAndAMissingTextureAsPlaceholder) {
  useFixtures();
  SpriteFrameCache& cache = SpriteFrameCache::getInstance();
  cache.removeSpriteFrames();
  qvtest::LogCapture logs;
  ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet3.plist"));
  EXPECT_EQ(logs.countContaining("bad.png"), 1u);  // the malformed entry, in one line
  SpriteFrame* arrow = cache.getSpriteFrameByName("arrow.png");
  ASSERT_NE(arrow, nullptr);
  // Both names lead to the same frame object, and removing the sheet's frames must take the alias
  // away as well.
  EXPECT_EQ(cache.getSpriteFrameByName("arrow_alias.png"), arrow);
  EXPECT_EQ(arrow->getTexture()->getContentSize(), Size(32, 32));
  EXPECT_EQ(cache.getSpriteFrameByName("bad.png"), nullptr);
  cache.removeSpriteFramesFromFile("sheet3.plist");
  EXPECT_EQ(cache.getSpriteFrameByName("arrow_alias.png"), nullptr);

  // The capture stays active; clearing it keeps the earlier "bad.png" line out of the next count.
  logs.lines.clear();
  // The second argument is used in place of the texture named in the sheet. A texture that cannot
  // be found still lets the load succeed: the frames are added with a placeholder, and one line is
  // logged.
  ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist", "no_such_texture.png"));
  EXPECT_EQ(logs.lines.size(), 1u);
  ASSERT_NE(cache.getSpriteFrameByName("plain.png"), nullptr);
  EXPECT_TRUE(cache.getSpriteFrameByName("plain.png")->getTexture()->isPlaceholder());

  // A single picture under its bare name.
  SpriteFrame* single = cache.addSpriteFrameFromFile("red.png");
  EXPECT_EQ(cache.getSpriteFrameByName("red.png"), single);
  EXPECT_EQ(single->getRect(), Rect(0, 0, 16, 16));
  cache.removeSpriteFrames();
}
