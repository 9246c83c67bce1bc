// The contact sheet's layout, level ranges and their one-line form, the area scaling and the
// PNG writer (read back through the engine's decoder).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "tools/levelshots/Sheet.h"

namespace {

using namespace levelshots;

TEST(LevelshotsSheet, EveryLevelKeepsItsSlotWhetherOrNotItHasAPicture) {
  SheetLayout full;  // 1-100, ten a row
  EXPECT_EQ(full.rows(), 10);
  EXPECT_EQ(full.width(), 2 * full.margin + 10 * kThumbWidth + 9 * full.gap);
  EXPECT_EQ(full.height(), 2 * full.margin + 10 * (full.labelHeight + kThumbHeight) + 9 * full.gap);
  const struct {
    int level, column, row;
  } cases[] = {{1, 0, 0}, {10, 9, 0}, {11, 0, 1}, {57, 6, 5}, {100, 9, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    SheetLayout::Cell cell = full.cell(c.level);
    ASSERT_TRUE(cell.valid);
    EXPECT_EQ(cell.x, full.margin + c.column * (kThumbWidth + full.gap));
    EXPECT_EQ(cell.y, full.margin + c.row * (full.cellHeight() + full.gap));
    EXPECT_EQ(cell.thumbX, cell.x);
    EXPECT_EQ(cell.thumbY, cell.y + full.labelHeight);
    // The last cell ends a margin from the sheet's edges.
    if (c.level == 100) {
      EXPECT_EQ(cell.thumbX + kThumbWidth + full.margin, full.width());
      EXPECT_EQ(cell.thumbY + kThumbHeight + full.margin, full.height());
    }
  }
  EXPECT_FALSE(full.cell(0).valid);
  EXPECT_FALSE(full.cell(101).valid);

  // A part of the range: a short last row, cells counted from the first level.
  SheetLayout part;
  part.first = 21;
  part.last = 45;
  EXPECT_EQ(part.rows(), 3);
  EXPECT_EQ(part.cell(21).x, part.margin);
  EXPECT_EQ(part.cell(21).y, part.margin);
  EXPECT_EQ(part.cell(45).y, part.margin + 2 * (part.cellHeight() + part.gap));
  EXPECT_FALSE(part.cell(20).valid);
  EXPECT_FALSE(part.cell(46).valid);
  SheetLayout one;
  one.first = one.last = 7;
  EXPECT_EQ(one.rows(), 1);
  EXPECT_TRUE(one.cell(7).valid);
}

TEST(LevelshotsSheet, RangesAndTheirOneLineForm) {
  int a = 0, b = 0;
  std::string error;
  ASSERT_TRUE(parseRange("1-100", 100, a, b, error));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 100);
  ASSERT_TRUE(parseRange("42", 100, a, b, error));
  EXPECT_EQ(a, 42);
  EXPECT_EQ(b, 42);
  for (const char* bad : {"", "0-5", "5-3", "1-101", "x", "3-", "-3", "1-2-3", "+4"}) {
    SCOPED_TRACE(bad);
    error.clear();
    EXPECT_FALSE(parseRange(bad, 100, a, b, error));
    EXPECT_FALSE(error.empty());
  }

  EXPECT_EQ(formatLevels({}), "none");
  EXPECT_EQ(formatLevels({7}), "7");
  EXPECT_EQ(formatLevels({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}), "1-20");
  EXPECT_EQ(formatLevels({3, 5, 6, 7, 9, 10, 100}), "3, 5-7, 9-10, 100");
}

// A picture that exercises every row filter: flat areas, gradients, noise.
Picture sample(int w, int h) {
  Picture p(w, h);
  uint32_t s = 12345;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      s = s * 1103515245u + 12345u;
      uint8_t* d = &p.rgb[(static_cast<size_t>(y) * w + x) * 3];
      d[0] = static_cast<uint8_t>(y < h / 3 ? 40 : x * 7);
      d[1] = static_cast<uint8_t>(y * 5 + x);
      d[2] = static_cast<uint8_t>(y > 2 * h / 3 ? s >> 24 : 200);
    }
  }
  return p;
}

TEST(LevelshotsSheet, PngReadsBackPixelForPixelAndTheSameBytesEachTime) {
  for (auto [w, h] : {std::pair{1, 1}, std::pair{37, 23}, std::pair{kThumbWidth, kThumbHeight}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    Picture p = sample(w, h);
    std::string bytes = encodePng(p);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, encodePng(p));
    eng::Image back;
    std::string error;
    ASSERT_TRUE(eng::ImageCodec::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), back, error))
        << error;
    ASSERT_EQ(back.width, w);
    ASSERT_EQ(back.height, h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((back.pixelRGBA(x, y) >> 8) != p.at(x, y) || (back.pixelRGBA(x, y) & 0xFF) != 0xFF) ++wrong;
    EXPECT_EQ(wrong, 0);
  }
}

TEST(LevelshotsSheet, QuantizingKeepsFewColoursExactlyAndApproximatesMany) {
  // Up to 256 colours: the same pixels back.
  Picture few(40, 30);
  for (int i = 0; i < 200; ++i) few.fill(i % 40, i / 40, 1, 1, static_cast<uint32_t>(i) * 0x010305u);
  Indexed exact = quantize(few);
  EXPECT_LE(exact.palette.size(), 256u);
  EXPECT_EQ(expand(exact).rgb, few.rgb);

  // Many colours: at most 256, every pixel near its own, and the same result each time.
  Picture many = sample(kThumbWidth, kThumbHeight);
  Indexed q = quantize(many);
  ASSERT_LE(q.palette.size(), 256u);
  ASSERT_GT(q.palette.size(), 200u);
  EXPECT_EQ(q.index, quantize(many).index);
  EXPECT_EQ(q.palette, quantize(many).palette);
  Picture back = expand(q);
  double error = 0;
  for (size_t i = 0; i < back.rgb.size(); ++i) error += std::abs(int{back.rgb[i]} - int{many.rgb[i]});
  EXPECT_LT(error / static_cast<double>(back.rgb.size()), 8.0);

  // The indexed PNG reads back as the expanded picture.
  std::string bytes = encodePng(q);
  ASSERT_FALSE(bytes.empty());
  eng::Image decoded;
  std::string why;
  ASSERT_TRUE(eng::ImageCodec::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), decoded, why)) << why;
  ASSERT_EQ(decoded.width, kThumbWidth);
  int wrong = 0;
  for (int y = 0; y < kThumbHeight; ++y)
    for (int x = 0; x < kThumbWidth; ++x)
      if ((decoded.pixelRGBA(x, y) >> 8) != back.at(x, y)) ++wrong;
  EXPECT_EQ(wrong, 0);
}

TEST(LevelshotsSheet, ScalingAveragesTheAreaUnderEachPixel) {
  // 6 x 4 RGBA: red on the left `redColumns` columns, blue on the rest; the bottom row clear.
  auto source = [](int redColumns) {
    std::vector<uint8_t> src;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const uint8_t a = y == 3 ? 0 : 255;
        if (x < redColumns) src.insert(src.end(), {240, 0, 0, a});
        else src.insert(src.end(), {0, 0, 240, a});
      }
    return src;
  };
  std::vector<uint8_t> halves = source(3);
  Picture two = scaleArea(halves.data(), 6, 4, 2, 2);
  EXPECT_EQ(two.at(0, 0), 0xF00000u);
  EXPECT_EQ(two.at(1, 0), 0x0000F0u);
  EXPECT_EQ(two.at(0, 1), 0x780000u);  // half over black
  // Six columns into four: the second target column takes a third of a red column and two
  // thirds of a blue one; a quarter of every column is clear.
  std::vector<uint8_t> third = source(2);
  Picture narrow = scaleArea(third.data(), 6, 4, 4, 1);
  EXPECT_EQ(narrow.at(0, 0), 0xB40000u);
  EXPECT_EQ(narrow.at(1, 0), 0x3C0078u);
  EXPECT_EQ(narrow.at(3, 0), 0x0000B4u);
  // The real case: the screen to a thumbnail.
  std::vector<uint8_t> screen(480 * 800 * 4, 255);
  Picture thumb = scaleArea(screen.data(), 480, 800, kThumbWidth, kThumbHeight);
  EXPECT_EQ(thumb.width, kThumbWidth);
  EXPECT_EQ(thumb.height, kThumbHeight);
  EXPECT_EQ(thumb.at(0, 0), 0xFFFFFFu);
  EXPECT_EQ(thumb.at(kThumbWidth - 1, kThumbHeight - 1), 0xFFFFFFu);
}

}  // namespace
