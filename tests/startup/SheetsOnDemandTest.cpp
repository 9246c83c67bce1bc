// Sprite sheets whose frames are made when first looked up (headless starts straight into a
// level or the map): the same frames under the same names as reading every sheet in full.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "tests/support/CapturedLines.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Plist.h"
#include "engine/render/TextureCache.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/LoadRes.h"

using namespace eng;
using qvtest::capturedLines;
namespace fs = std::filesystem;

namespace {

// Reads sprite sheets in two ways, in full or with frames made at the first lookup, and compares
// the frames, the counts and the log lines that result. Both ways fill the frame and texture
// caches shared by the whole process, so the fixture empties them before and after each test, and
// the tests do so between readings. For small cases useFolder writes atlases to a temporary folder
// and makes it the search path. Frames are compared as text, so a missing one is simply another
// value.
SpriteFrameCache& frames() { return SpriteFrameCache::getInstance(); }

// What a frame shows, as text, so that two readings can be compared whole.
std::string describe(const SpriteFrame* f) {
  if (!f) return "none";
  std::ostringstream s;
  s << f->getRect().origin.x << "," << f->getRect().origin.y << " " << f->getRect().size.width << "x"
    << f->getRect().size.height << (f->isRotated() ? " rotated" : "") << " offset " << f->getOffset().x << ","
    << f->getOffset().y << " source " << f->getOriginalSize().width << "x" << f->getOriginalSize().height << " in "
    << (f->getTexture() ? f->getTexture()->getPath() : "no texture");
  return s.str();
}

class SheetsOnDemand : public ::testing::Test {
 protected:
  void SetUp() override {
    _null = NullRenderer::create();
    // The director is handed a plain pointer, while the fixture keeps a reference of its own until
    // TearDown has set the renderer back to null.
    Director::getInstance()->setRenderer(_null.get());
    frames().removeSpriteFrames();
    TextureCache::getInstance().removeAllTextures();
  }
  void TearDown() override {
    // The caches are emptied while the renderer is still installed, so no cached texture stays
    // behind after it is taken away.
    frames().removeSpriteFrames();
    TextureCache::getInstance().removeAllTextures();
    Director::getInstance()->setRenderer(nullptr);
    // Empty in tests that never called useFolder; those read the game's own assets, which must
    // stay.
    if (!_dir.empty()) fs::remove_all(_dir);
  }

  // A folder of small atlases over one real picture, as the search path.
  void useFolder(const std::map<std::string, std::string>& files) {
    _dir = fs::temp_directory_path() / ("qv-sheets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(_dir);
    // One picture under two names gives each of two atlases a picture of its own.
    fs::copy_file(std::string(QV_FIXTURES) + "/render/sheet.png", _dir / "a.png");
    fs::copy_file(std::string(QV_FIXTURES) + "/render/sheet.png", _dir / "b.png");
    // Each stream is a temporary that closes at the end of its statement, so the file is complete
    // before anything reads it.
    for (const auto& [name, text] : files) std::ofstream(_dir / name) << text;
    FileUtils::getInstance().setSearchPaths({_dir.string()});
  }

  RefPtr<NullRenderer> _null;
  fs::path _dir;
};

// An atlas in the packers' usual form, each frame an 8 × 8 square at x = its number × 8.
std::string atlas(const std::vector<std::pair<std::string, int>>& entries, const std::string& extra = "") {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
  // Entry number 2, for example, becomes "{{16,0},{8,8}}". Numbers 0 to 3 fit the width of 32
  // given in the metadata.
  for (const auto& [name, x] : entries)
    text += "    <key>" + name + "</key>\n    <dict>\n      <key>frame</key>\n      <string>{{" + std::to_string(x * 8) +
            ",0},{8,8}}</string>\n      <key>offset</key><string>{0,0}</string>\n      <key>rotated</key><false/>\n"
            "      <key>sourceSize</key><string>{8,8}</string>\n    </dict>\n";
  text += "  </dict>\n" + extra +
          "  <key>metadata</key>\n  <dict>\n    <key>format</key><integer>2</integer>\n"
          "    <key>size</key><string>{32,32}</string>\n  </dict>\n</dict>\n</plist>\n";
  return text;
}

// Atlas frames here start at 0 or further right, so -1 can only mean that there is no such frame.
float xOf(const char* name) {
  SpriteFrame* f = frames().getSpriteFrameByName(name);
  return f ? f->getRect().origin.x : -1;
}

}  // namespace

TEST_F(SheetsOnDemand, GameSheetsGiveTheSameFramesAsTheFullReading) {
  FileUtils::getInstance().setSearchPaths({std::string(QV_SOURCE_DIR) + "/assets"});
  // The names in the load list end in a dot, so "plist" or "png" completes them. The full reading
  // loads the picture first; reading on demand gets only its name, so it can leave the picture
  // alone until a frame is wanted.
  auto readAll = [](bool onDemand) {
    for (const std::string& base : qv::LoadRes::loadList()) {
      if (onDemand) {
        EXPECT_TRUE(frames().addSpriteFramesWithFileOnDemand(base + "plist", base + "png")) << base;
      } else {
        EXPECT_TRUE(frames().addSpriteFramesWithFile(base + "plist", TextureCache::getInstance().addImage(base + "png")))
            << base;
      }
    }
  };
  std::vector<std::string> fullLines = capturedLines([&] { readAll(false); });
  // Every name any sheet defines, with what the last sheet to define it says.
  std::map<std::string, std::string> full;
  for (const std::string& base : qv::LoadRes::loadList()) {
    // The names come from the property lists themselves, not from the cache under test, so a frame
    // the cache failed to keep would show up as "none".
    ValueMap dict;
    std::string error;
    ASSERT_TRUE(readPlistFile(base + "plist", dict, error)) << error;
    for (const auto& [name, v] : valueAt(dict, "frames").asValueMap())
      full[name] = describe(frames().getSpriteFrameByName(name));
  }
  const size_t fullCount = frames().getSpriteFrameCount();
  // With an empty map the comparison further down would pass without checking a single frame.
  ASSERT_GT(full.size(), 100u);

  // Frames or textures left from the full reading would otherwise answer the lookups meant for the
  // second one.
  frames().removeSpriteFrames();
  TextureCache::getInstance().removeAllTextures();
  std::vector<std::string> onDemandLines = capturedLines([&] { readAll(true); });
  EXPECT_EQ(onDemandLines, fullLines);
  // Frames not made yet have to be counted too, since at this point none has been looked up.
  EXPECT_EQ(frames().getSpriteFrameCount(), fullCount);
  for (const std::string& base : qv::LoadRes::loadList())
    EXPECT_TRUE(frames().isSpriteFramesWithFileLoaded(base + "plist"));
  // Nothing is measured until a frame is looked up.
  EXPECT_EQ(TextureCache::getInstance().getTextureForKey("res/UI_zi.png"), nullptr);
  for (const auto& [name, want] : full) EXPECT_EQ(describe(frames().getSpriteFrameByName(name)), want) << name;
  EXPECT_EQ(frames().getSpriteFrameByName("no such frame.png"), nullptr);
  // Making the frames turns waiting entries into made ones without adding to the count, and the
  // lookup that failed leaves nothing behind.
  EXPECT_EQ(frames().getSpriteFrameCount(), fullCount);
}

TEST_F(SheetsOnDemand, TheLastSheetOrFrameAddedWinsAsWhenReadInFull) {
  useFolder({{"a.plist", atlas({{"x.png", 0}, {"y.png", 1}})}, {"b.plist", atlas({{"y.png", 2}, {"z.png", 3}})}});
  auto full = [](const char* plist) {
    // Cuts the five letters of "plist" and keeps the dot, so "a.plist" gives "a." and then
    // "a.png".
    std::string base(plist, std::strlen(plist) - 5);
    frames().addSpriteFramesWithFile(plist, TextureCache::getInstance().addImage(base + "png"));
  };
  auto onDemand = [](const char* plist) {
    std::string base(plist, std::strlen(plist) - 5);
    frames().addSpriteFramesWithFileOnDemand(plist, base + "png");
  };

  // Both sheets define y.png, at 8 in a.plist and at 16 in b.plist. The frame from a.plist is made
  // already, yet the sheet added later has to win, even though its own frame is still waiting.
  full("a.plist");
  onDemand("b.plist");
  EXPECT_EQ(xOf("x.png"), 0);
  EXPECT_EQ(xOf("y.png"), 16);
  frames().removeSpriteFrames();

  // The other way round: a made frame has to replace the waiting one of the same name, while
  // x.png, found only in the first sheet, can still be looked up.
  onDemand("a.plist");
  full("b.plist");
  EXPECT_EQ(xOf("y.png"), 16);
  EXPECT_EQ(xOf("z.png"), 24);
  EXPECT_EQ(xOf("x.png"), 0);
  frames().removeSpriteFrames();

  // A frame added by hand replaces one not made yet; removing a sheet removes its names, made or
  // not; frames never looked up are unused.
  onDemand("a.plist");
  onDemand("b.plist");
  // Its 2 × 2 rectangle at 4, 4 matches no atlas entry; the lookup below compares the pointer
  // itself.
  RefPtr<SpriteFrame> own = SpriteFrame::createWithTexture(TextureCache::getInstance().addImage("a.png"),
                                                           Rect(4, 4, 2, 2));
  frames().addSpriteFrame(own.get(), "z.png");
  EXPECT_EQ(frames().getSpriteFrameByName("z.png"), own.get());
  // x.png, y.png and z.png: the frame added by hand took the place of a waiting one and did not
  // add a fourth.
  EXPECT_EQ(frames().getSpriteFrameCount(), 3u);
  // This lookup also makes y.png, so the removal below meets a made frame as well as one added by
  // hand.
  EXPECT_EQ(xOf("y.png"), 16);
  // Removal goes by the names the sheet defines, so z.png goes too, although the frame under it
  // came from elsewhere.
  frames().removeSpriteFramesFromFile("b.plist");
  EXPECT_EQ(frames().getSpriteFrameByName("y.png"), nullptr);
  EXPECT_EQ(frames().getSpriteFrameByName("z.png"), nullptr);
  EXPECT_FALSE(frames().isSpriteFramesWithFileLoaded("b.plist"));
  EXPECT_EQ(frames().getSpriteFrameCount(), 1u);  // x.png, not made yet
  frames().removeUnusedSpriteFrames();
  EXPECT_EQ(frames().getSpriteFrameByName("x.png"), nullptr);
}

TEST_F(SheetsOnDemand, AtlasesOutsideThePlainFormAreReadInFullWithTheSameMessages) {
  const std::string plain = atlas({{"x.png", 0}, {"y.png", 1}});
  std::string withComment = plain;
  withComment.insert(withComment.find("<key>x.png"), "<!-- trimmed -->\n    ");
  // The entity has to be decoded, since the frame is looked up as "x&y.png".
  std::string withEntity = atlas({{"x&amp;y.png", 0}});
  std::string aliases = atlas({{"x.png", 0}});
  // Placed inside the entry of x.png, this gives the same frame a second name, w.png, which a
  // quick look at the entry names alone would not find.
  aliases.insert(aliases.find("<key>frame<"), "<key>aliases</key><array><string>w.png</string></array>\n");
  std::string malformedFrame = atlas({{"x.png", 0}, {"y.png", 1}});
  // Leaves y.png with one number for its size where two are needed; x.png beside it is still well
  // formed.
  malformedFrame.replace(malformedFrame.find("{{8,0},{8,8}}"), 13, "{{8,0},{8}}");
  std::string notAFrame = plain;
  // A name among the frames whose value is a plain string and not a dictionary.
  notAFrame.insert(notAFrame.find("<key>x.png"), "<key>odd.png</key><string>?</string>\n");
  // The last two closing tags with their newlines take 17 characters, so cutting 20 ends the text
  // in the middle of the metadata's closing tag.
  const std::string unclosed = plain.substr(0, plain.size() - 20);
  // Frame entries the quick reading of a plain entry leaves to the property-list reader (an
  // element written out in full, a number, a tag with a space) and one it reads itself (a key
  // given twice: the last one counts).
  std::string forms = atlas({{"x.png", 0}, {"y.png", 1}, {"z.png", 2}, {"w.png", 3}});
  // Looks for the frame's name first and for the text to change only after it, so the change lands
  // in that entry and not in an earlier one with the same text. Both have to be present.
  auto inEntry = [&forms](const char* name, const std::string& from, const std::string& to) {
    const size_t at = forms.find(from, forms.find(std::string("<key>") + name + "</key>"));
    forms.replace(at, from.size(), to);
  };
  inEntry("x.png", "<false/>", "<false></false>");
  // y.png now has the rectangle {{0,0},{2,2}} followed by its own {{8,0},{8,8}}, and the second
  // must be the one used.
  inEntry("y.png", "<key>frame</key>", "<key>frame</key><string>{{0,0},{2,2}}</string><key>frame</key>");
  inEntry("z.png", "<key>offset</key>", "<key>index</key><integer>3</integer><key>offset</key>");
  inEntry("w.png", "<string>{{24,0}", "<string >{{24,0}");
  std::string badFormat = plain;
  // Puts 9 where atlas() writes format 2.
  badFormat.replace(badFormat.find("<integer>2</integer>"), 20, "<integer>9</integer>");
  useFolder({{"comment.plist", withComment},
             {"entity.plist", withEntity},
             {"aliases.plist", aliases},
             {"malformed.plist", malformedFrame},
             {"notframe.plist", notAFrame},
             {"unclosed.plist", unclosed},
             {"format.plist", badFormat},
             {"forms.plist", forms},
             {"nopicture.plist", plain}});
  // The names may include ones that yield no frame; those are described as "none" and must be so
  // in both readings.
  struct Case {
    const char* plist;
    const char* picture;
    std::vector<const char*> names;
  };
  const Case cases[] = {
      {"comment.plist", "a.png", {"x.png", "y.png"}},
      {"entity.plist", "a.png", {"x&y.png"}},
      {"aliases.plist", "a.png", {"x.png", "w.png"}},
      {"malformed.plist", "a.png", {"x.png", "y.png"}},
      {"notframe.plist", "a.png", {"x.png", "odd.png"}},
      {"unclosed.plist", "a.png", {"x.png"}},
      {"format.plist", "a.png", {"x.png"}},
      {"forms.plist", "a.png", {"x.png", "y.png", "z.png", "w.png"}},
      {"nopicture.plist", "missing.png", {"x.png"}},
      {"absent.plist", "a.png", {"x.png"}},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> results[2];
    std::vector<std::string> lines[2];
    bool ok[2];
    // Pass 0 reads in full and is the reference, pass 1 reads on demand. Both caches are emptied
    // each time, so neither pass can use what the other left.
    for (int onDemand = 0; onDemand < 2; ++onDemand) {
      frames().removeSpriteFrames();
      TextureCache::getInstance().removeAllTextures();
      lines[onDemand] = capturedLines([&] {
        ok[onDemand] = onDemand ? frames().addSpriteFramesWithFileOnDemand(c.plist, c.picture)
                                : frames().addSpriteFramesWithFile(c.plist, TextureCache::getInstance().addImage(c.picture));
        // The lookups are made inside the capture because reading on demand may put a message off
        // until then.
        for (const char* name : c.names) results[onDemand][name] = describe(frames().getSpriteFrameByName(name));
      });
    }
    EXPECT_EQ(ok[1], ok[0]) << c.plist;
    // Compared even when the reading failed, so a refused sheet has to leave the same names behind
    // in both ways.
    EXPECT_EQ(results[1], results[0]) << c.plist;
    if (std::string(c.plist) == "malformed.plist") {
      // The one case read on demand all the same: the entry is said when it is looked up.
      for (const auto& l : lines) {
        // The message comes at reading time in one pass and at lookup in the other, and its
        // wording may differ. So each pass must give exactly one line, and only the common part
        // and the name of the bad frame are matched.
        ASSERT_EQ(l.size(), 1u);
        EXPECT_NE(l[0].find("malformed frame entr"), std::string::npos) << l[0];
        EXPECT_NE(l[0].find("\"y.png\""), std::string::npos) << l[0];
      }
    } else {
      EXPECT_EQ(lines[1], lines[0]) << c.plist;
    }
  }
}
