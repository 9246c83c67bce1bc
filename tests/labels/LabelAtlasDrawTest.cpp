// A character-map label drawn from a frame of a sheet gives the same pixels as one drawn from the
// lone picture, whether the frame sits upright at an offset, turned, or trimmed; and a name that
// is a cached frame is drawn from the sheet, a name that is not from the file.
#include <algorithm>

#include "../render/RenderTestSupport.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace eng;

namespace {

constexpr int kCell = 6, kRows = 7, kCells = 10;  // "0".."9", 6 x 7 each

// A map whose every cell differs from its neighbours up to its edges (so that any bleed or
// shift shows), with a transparent column at the right of each cell.
Image charMap() {
  Image img;
  img.width = kCell * kCells;
  img.height = kRows;
  img.pixels.assign(static_cast<size_t>(img.width * img.height * 4), 0);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const int cell = x / kCell, cx = x % kCell;
      if (cx == kCell - 1) continue;
      uint8_t* p = &img.pixels[static_cast<size_t>((y * img.width + x) * 4)];
      p[0] = static_cast<uint8_t>(25 * cell + 3 * cx);
      p[1] = static_cast<uint8_t>(255 - 30 * y - 5 * cx);
      p[2] = static_cast<uint8_t>((cell * 70 + y * 40) % 256);
      p[3] = static_cast<uint8_t>(cx == 0 ? 128 : 255);
    }
  return img;
}

uint32_t& px(Image& img, int x, int y) { return *reinterpret_cast<uint32_t*>(&img.pixels[static_cast<size_t>((y * img.width + x) * 4)]); }
uint32_t px(const Image& img, int x, int y) {
  return *reinterpret_cast<const uint32_t*>(&img.pixels[static_cast<size_t>((y * img.width + x) * 4)]);
}

// A 128 x 128 sheet holding `map` (its part x0..x1 × y0..y1, i.e. trimmed when smaller) at
// (ox, oy), upright or turned 90° clockwise, with its edge repeated one pixel outwards and
// noise all around, as a packer that leaves no padding would.
Image sheet(const Image& map, int ox, int oy, bool turned, int x0, int y0, int x1, int y1) {
  Image s;
  s.width = s.height = 128;
  s.pixels.resize(128 * 128 * 4);
  for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = static_cast<uint8_t>((i * 97 + 13) % 251);
  const int w = x1 - x0, h = y1 - y0;
  const int sw = turned ? h : w, sh = turned ? w : h;
  for (int y = -1; y <= sh; ++y)
    for (int x = -1; x <= sw; ++x) {
      const int cx = std::clamp(x, 0, sw - 1), cy = std::clamp(y, 0, sh - 1);
      // Stored turned clockwise: the sheet's (cx, cy) shows the upright (cy, h - 1 - cx).
      const int ux = turned ? cy : cx, uy = turned ? h - 1 - cx : cy;
      px(s, ox + x, oy + y) = px(map, x0 + ux, y0 + uy);
    }
  return s;
}

class LabelAtlasDraw : public qvtest::RenderTest {
 protected:
  void TearDown() override {
    SpriteFrameCache::getInstance().removeSpriteFrameByName("test/digits.png");
    qvtest::RenderTest::TearDown();
  }
  // The frame of a label, scaled, turned and off the pixel grid so that filtering mixes texels
  // (or, with `aligned`, its corner on a pixel corner at scale 1: every sample a texel's centre).
  Image drawn(LabelAtlas* label, float scale, float rotation, bool aligned = false) {
    Scene* scene = Scene::create();
    label->setAnchorPoint(aligned ? Vec2::ZERO : Vec2::ANCHOR_MIDDLE);
    label->setPosition(aligned ? Vec2(200, 400) : Vec2(241.3f, 402.7f));
    label->setScale(scale);
    label->setRotation(rotation);
    scene->addChild(label);
    show(scene);
    return frame;
  }
};

struct Case {
  const char* what;
  int ox, oy;
  bool turned;
  int x0, y0, x1, y1;  // the part of the map the frame keeps
};

}  // namespace

TEST_F(LabelAtlasDraw, FrameOfASheetDrawsTheSamePixelsAsTheLonePicture) {
  // Moved off the pixel grid and scaled up or down, an upright frame draws exactly what the lone
  // picture draws: the repeated edge stands in for the picture's clamped one, and nothing of the
  // sheet around it bleeds in. Turned by the node, or stored turned in the sheet, the filter's
  // weights may round a step the other way (the texture coordinates of a 60-pixel picture and
  // of a 128-pixel sheet are not rounded alike), and no further: a bleed, a shifted cell or a
  // frame read the wrong way round differs by far more.
  const Image map = charMap();
  const Case cases[] = {
      {"upright at an offset", 17, 40, false, 0, 0, kCell * kCells, kRows},
      {"turned clockwise", 90, 3, true, 0, 0, kCell * kCells, kRows},
  };
  for (float scale : {1.0f, 3.7f, 0.6f})
    for (float rotation : {0.0f, 33.0f}) {
      RefPtr<Texture2D> lone(Texture2D::createWithImage(map));
      RefPtr<LabelAtlas> a(LabelAtlas::create());
      ASSERT_TRUE(a->initWithString("7034x9", lone.get(), kCell, kRows, '0'));
      const Image want = drawn(a.get(), scale, rotation);
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", scale " + std::to_string(scale) + ", rotation " + std::to_string(rotation));
        RefPtr<Texture2D> tex(Texture2D::createWithImage(sheet(map, c.ox, c.oy, c.turned, c.x0, c.y0, c.x1, c.y1)));
        RefPtr<SpriteFrame> f(SpriteFrame::createWithTexture(
            tex.get(),
            Rect(static_cast<float>(c.ox), static_cast<float>(c.oy), static_cast<float>(c.x1 - c.x0),
                 static_cast<float>(c.y1 - c.y0)),
            c.turned, Vec2::ZERO, Size(static_cast<float>(map.width), static_cast<float>(map.height))));
        RefPtr<LabelAtlas> b(LabelAtlas::create());
        ASSERT_TRUE(b->initWithString("7034x9", f.get(), kCell, kRows, '0'));
        EXPECT_EQ(b->getContentSize(), a->getContentSize());
        const Image got = drawn(b.get(), scale, rotation);
        int differ = 0, most = 0, lit = 0;
        for (int y = 0; y < got.height; ++y)
          for (int x = 0; x < got.width; ++x) {
            const uint32_t g = px(got, x, y), w = px(want, x, y);
            lit += (w & 0xffffffu) != 0;
            if (g == w) continue;
            ++differ;
            for (int shift = 0; shift < 32; shift += 8)
              most = std::max(most, std::abs(static_cast<int>((g >> shift) & 255) - static_cast<int>((w >> shift) & 255)));
          }
        EXPECT_GT(lit, 50);  // the label shows
        if (!c.turned && rotation == 0) {
          EXPECT_EQ(differ, 0);
        }
        EXPECT_LE(most, 1);
      }
    }
}

TEST_F(LabelAtlasDraw, TrimmedFrameDrawsOnlyWhatItKeepsInPlace) {
  // The map's first row, last column and last cell are cut off (they are transparent): cells keep
  // their places and the '9' draws nothing. Only on the pixel grid is that exact: off it, the
  // lone picture's cut pixels would take a little of their neighbours' colour.
  Image map = charMap();
  for (int x = 0; x < map.width; ++x) px(map, x, 0) = 0;
  for (int y = 0; y < map.height; ++y)
    for (int x = 9 * kCell; x < map.width; ++x) px(map, x, y) = 0;
  const int x1 = 9 * kCell - 1, y0 = 1;  // the cut keeps columns 0..x1-1 and rows 1..6
  RefPtr<Texture2D> lone(Texture2D::createWithImage(map));
  RefPtr<LabelAtlas> a(LabelAtlas::create());
  ASSERT_TRUE(a->initWithString("90817", lone.get(), kCell, kRows, '0'));
  const Image want = drawn(a.get(), 1, 0, true);
  RefPtr<Texture2D> tex(Texture2D::createWithImage(sheet(map, 30, 50, false, 0, y0, x1, kRows)));
  // Offset: the kept centre minus the whole map's centre, y up.
  const Vec2 offset(x1 / 2.0f - map.width / 2.0f, map.height / 2.0f - (y0 + kRows) / 2.0f);
  RefPtr<SpriteFrame> f(SpriteFrame::createWithTexture(tex.get(), Rect(30, 50, x1, kRows - y0), false, offset,
                                                       Size(static_cast<float>(map.width), static_cast<float>(map.height))));
  RefPtr<LabelAtlas> b(LabelAtlas::create());
  ASSERT_TRUE(b->initWithString("90817", f.get(), kCell, kRows, '0'));
  EXPECT_EQ(b->getContentSize(), Size(5 * kCell, kRows));
  Image got = drawn(b.get(), 1, 0, true);
  int differ = 0;
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x) differ += px(got, x, y) != px(want, x, y);
  EXPECT_EQ(differ, 0);
}

TEST_F(LabelAtlasDraw, NameIsLookedUpAsAFrameFirstThenAsAFile) {
  Image map = charMap();
  RefPtr<Texture2D> tex(Texture2D::createWithImage(sheet(map, 5, 5, false, 0, 0, map.width, map.height)));
  // No such frame: the file (from the render fixtures) is loaded.
  LabelAtlas* fromFile = LabelAtlas::create("12", "digits.png", 8, 12, '0');
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(fromFile->getTexture(), TextureCache::getInstance().addImage("digits.png"));
  // A frame of that name: the sheet, and the file is not needed at all.
  SpriteFrameCache::getInstance().addSpriteFrame(
      SpriteFrame::createWithTexture(tex.get(), Rect(5, 5, static_cast<float>(map.width), static_cast<float>(map.height))),
      "test/digits.png");
  LabelAtlas* fromFrame = LabelAtlas::create("12", "test/digits.png", kCell, kRows, '0');
  ASSERT_NE(fromFrame, nullptr);
  EXPECT_EQ(fromFrame->getTexture(), tex.get());
  EXPECT_EQ(fromFrame->getMapRect(), Rect(5, 5, static_cast<float>(map.width), static_cast<float>(map.height)));
  // A missing name gives the placeholder, and a label that still has its size.
  qvtest::LogCapture logs;
  LabelAtlas* missing = LabelAtlas::create("12", "test/no_such_map.png", kCell, kRows, '0');
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(missing->getTexture()->isPlaceholder());
  EXPECT_EQ(missing->getContentSize(), Size(2 * kCell, kRows));
}
