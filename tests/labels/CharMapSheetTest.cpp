// Every character map that a sheet also holds is there whole: not trimmed, the same pixels as
// its file (turned back when the packer turned it), and its edge repeated one pixel outwards, so
// that filtering at the frame's border reads what it reads at the lone picture's clamped edge.
// Labels then draw the same from the sheet as from the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Plist.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace eng;

namespace {

uint32_t at(const Image& img, int x, int y) {
  return *reinterpret_cast<const uint32_t*>(&img.pixels[static_cast<size_t>((y * img.width + x) * 4)]);
}

}  // namespace

TEST(CharMapSheets, HoldEachMapWholeWithItsEdgeRepeated) {
  FileUtils::getInstance().setSearchPaths({std::string(QV_SOURCE_DIR) + "/assets/"});
  std::ifstream f(std::string(QV_SOURCE_DIR) + "/tools/assetgen/manifest.json");
  ASSERT_TRUE(f.good());
  const nlohmann::json manifest = nlohmann::json::parse(f);
  std::map<std::string, std::string> sheetOf;
  for (const auto& fr : manifest["frames"]) sheetOf[fr["name"]] = fr["sheet"];
  int checked = 0;
  for (const auto& file : manifest["files"]) {
    if (file["kind"] != "charmap") continue;
    const std::string path = file["path"];
    auto sheet = sheetOf.find(path);
    if (sheet == sheetOf.end()) continue;  // a map no label draws among sheet sprites
    SCOPED_TRACE(path + " in " + sheet->second);
    std::string error;
    Image lone, sheetPixels;
    ASSERT_TRUE(ImageCodec::decodeFile(path, lone, error)) << error;
    ASSERT_TRUE(ImageCodec::decodeFile(sheet->second + ".png", sheetPixels, error)) << error;
    ValueMap plist;
    ASSERT_TRUE(readPlistFile(sheet->second + ".plist", plist, error)) << error;
    SpriteFrameCache::AtlasInfo info;
    ASSERT_TRUE(SpriteFrameCache::parseAtlas(plist, info, error)) << error;
    auto fr = std::find_if(info.frames.begin(), info.frames.end(), [&](const auto& a) { return a.name == path; });
    ASSERT_NE(fr, info.frames.end());
    const int w = lone.width, h = lone.height;
    EXPECT_EQ(fr->rect.size, Size(static_cast<float>(w), static_cast<float>(h)));
    EXPECT_EQ(fr->sourceSize, fr->rect.size);
    EXPECT_EQ(fr->offset, Vec2::ZERO);
    const int x0 = static_cast<int>(fr->rect.origin.x), y0 = static_cast<int>(fr->rect.origin.y);
    const int sw = fr->rotated ? h : w, sh = fr->rotated ? w : h;  // as stored
    ASSERT_GE(x0, 1);
    ASSERT_GE(y0, 1);
    ASSERT_LE(x0 + sw + 1, sheetPixels.width);
    ASSERT_LE(y0 + sh + 1, sheetPixels.height);
    int wrong = 0;
    for (int y = -1; y <= sh; ++y)
      for (int x = -1; x <= sw; ++x) {
        const int cx = std::clamp(x, 0, sw - 1), cy = std::clamp(y, 0, sh - 1);
        // Stored turned clockwise: the sheet's (cx, cy) shows the upright (cy, h - 1 - cx).
        const int ux = fr->rotated ? cy : cx, uy = fr->rotated ? h - 1 - cx : cy;
        wrong += at(sheetPixels, x0 + x, y0 + y) != at(lone, ux, uy);
      }
    EXPECT_EQ(wrong, 0);
    ++checked;
  }
  // The maps of the layouts' numbers and of the ball's distance are all among them.
  for (const char* path : {"res/number_gold.png", "res/number_small.png", "res/number_white.png", "limi.png"})
    EXPECT_TRUE(sheetOf.count(path)) << path;
  EXPECT_GE(checked, 4);
}
