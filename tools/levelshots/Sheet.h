#pragma once
// The pictures of levelshots: level ranges, the contact sheet's layout, RGB pictures scaled
// and composed in memory, and a PNG writer whose output depends only on the pixels.
#include <cstdint>
#include <string>
#include <vector>

namespace levelshots {

// A thumbnail is the 480 x 800 screen at a third of its size.
inline constexpr int kThumbWidth = 160;
inline constexpr int kThumbHeight = 267;
inline constexpr int kMaxLevel = 100;

// "A-B" or "N", with 1 <= A <= B <= maxLevel.
bool parseRange(const std::string& text, int maxLevel, int& first, int& last, std::string& error);

// Ascending level numbers as "1-20, 23, 25-100" ("none" when empty).
std::string formatLevels(const std::vector<int>& levels);

// 8-bit RGB, rows from top to bottom.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width × height × 3

  Picture() = default;
  Picture(int w, int h, uint32_t rgbColour = 0);
  bool empty() const { return width <= 0 || height <= 0; }
  uint32_t at(int x, int y) const;  // 0xRRGGBB; 0 outside
  void fill(int x, int y, int w, int h, uint32_t rgbColour);  // clipped to the picture
  void blit(const Picture& src, int x, int y);                // clipped to the picture
  // Draws straight-alpha RGBA (a rendered label) over the picture, tinted `rgbColour`: the
  // label's own colour is ignored, its alpha says how much of the tint covers each pixel.
  void blend(const uint8_t* rgba, int w, int h, int x, int y, uint32_t rgbColour);
};

// Straight-alpha RGBA (rows top to bottom) to RGB over black, scaled to w x h by averaging
// the source area under each target pixel.
Picture scaleArea(const uint8_t* rgba, int srcWidth, int srcHeight, int w, int h);

// A picture of at most 256 colours: a palette (0xRRGGBB) and one index a pixel.
struct Indexed {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> palette;
  std::vector<uint8_t> index;  // width × height
};

// At most `colours` colours chosen for the picture (median cut, then refined towards the
// picture's own colours), each pixel mapped to the nearest. A picture with no more colours
// than that keeps them exactly.
Indexed quantize(const Picture& picture, int colours = 256);
Picture expand(const Indexed& picture);

// The PNG bytes of the picture, 8-bit RGB or indexed (the smallest of the row filterings tried);
// empty when it cannot be encoded.
std::string encodePng(const Picture& picture);
std::string encodePng(const Indexed& picture);
bool writePng(const Picture& picture, const std::string& path, std::string& error);
bool writePng(const Indexed& picture, const std::string& path, std::string& error);

// Where each level's cell lies on the contact sheet: `columns` cells a row, in level order from
// `first`, a level's slot kept whether or not it has a picture. A cell is a label band with the
// thumbnail (or the empty box standing in for it) under it. The map pages' sheet numbers its
// cells by page and has larger thumbnails.
struct SheetLayout {
  int first = 1;
  int last = kMaxLevel;
  int columns = 10;
  int margin = 12;       // around the whole sheet
  int gap = 10;          // between cells
  int labelHeight = 30;  // the band above each thumbnail
  int thumbWidth = kThumbWidth;
  int thumbHeight = kThumbHeight;

  int rows() const;
  int cellWidth() const { return thumbWidth; }
  int cellHeight() const { return labelHeight + thumbHeight; }
  int width() const;
  int height() const;
  struct Cell {
    bool valid = false;  // false for a level outside first..last
    int x = 0, y = 0;    // the cell's top-left corner (the label band's)
    int thumbX = 0, thumbY = 0;
  };
  Cell cell(int level) const;
};

}  // namespace levelshots
