// Drawing helpers for the asset generator: Cairo surfaces, the game's palette, shapes with
// outlines and shading, soft shadows, text from the committed fonts, and PNG/JPEG writers that
// give the same bytes on every run.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ag {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
};
Color hex(uint32_t rgb, double a = 1.0);
Color mix(Color a, Color b, double t);
Color darker(Color c, double f = 0.35);   // towards the outline navy
Color lighter(Color c, double f = 0.45);  // towards white
Color withAlpha(Color c, double a);

// The one palette of the game.
namespace pal {
extern const Color ink;      // outline navy
extern const Color white;
extern const Color red, green, yellow, blue, purple, black, brown, pink;
extern const Color sea, shallow, foam, sand, sandDark, grass, grassDark, wood, woodDark;
extern const Color stone, stoneDark, ice, gold, goldDark, orange, cream, sky;
}  // namespace pal

// An ARGB32 (premultiplied) picture.
class Surf {
 public:
  Surf() = default;
  Surf(int w, int h);
  int w() const { return _w; }
  int h() const { return _h; }
  bool empty() const { return !_s; }
  cairo_surface_t* raw() const { return _s.get(); }
  uint32_t* px() const;  // row stride == w * 4 (we create surfaces that way)
  uint32_t at(int x, int y) const { return px()[y * _w + x]; }
  Surf clone() const;

 private:
  int _w = 0, _h = 0;
  std::shared_ptr<cairo_surface_t> _s;
};

using DrawFn = std::function<void(cairo_t*)>;

// A new w×h picture drawn by fn (origin top-left, y down).
Surf draw(int w, int h, const DrawFn& fn);
// Paints src onto dst at (x, y) (optionally scaled about its top-left corner).
void blit(const Surf& dst, const Surf& src, double x, double y, double scale = 1.0, double alpha = 1.0);
// A soft drop shadow of the picture's alpha, offset and blurred, put behind it.
Surf withShadow(const Surf& s, double dx, double dy, int blur, double alpha);
// A coloured glow of the alpha around the picture.
Surf withGlow(const Surf& s, Color c, int blur, double strength);
// Box blur (three passes ≈ Gaussian) of every channel, in place.
void blur(Surf& s, int radius);
// Turns a picture 90° clockwise / mirrors it.
Surf rotateCW(const Surf& s);
Surf flipH(const Surf& s);
Surf scaled(const Surf& s, double f);
// The bounding box of pixels with alpha > 0; false for an empty picture.
bool opaqueBounds(const Surf& s, int& x0, int& y0, int& x1, int& y1);
Surf crop(const Surf& s, int x, int y, int w, int h);

// --- paths and fills --------------------------------------------------------------------------
void setColor(cairo_t* cr, Color c);
void circlePath(cairo_t* cr, double x, double y, double r);
void ellipsePath(cairo_t* cr, double x, double y, double rx, double ry);
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
void starPath(cairo_t* cr, double x, double y, double rOuter, double rInner, int points, double rotDeg = -90);
void polyPath(cairo_t* cr, const std::vector<std::pair<double, double>>& pts);
// Fills the current path with c, then strokes it with the outline colour (path consumed).
void fillStroke(cairo_t* cr, Color fill, Color line, double lineWidth);
void fillOnly(cairo_t* cr, Color fill);
void strokeOnly(cairo_t* cr, Color line, double lineWidth);
// A vertical gradient fill of the current path (top colour to bottom colour), preserved path.
void fillVGrad(cairo_t* cr, double y0, double y1, Color top, Color bottom);
// A ball-like radial fill: light spot up-left, base, darker rim.
void fillBall(cairo_t* cr, double cx, double cy, double r, Color base);
// Glossy highlight ellipse up-left inside a ball of radius r.
void gloss(cairo_t* cr, double cx, double cy, double r, double strength = 0.75);

// --- text --------------------------------------------------------------------------------------
// Fonts are the committed files in assets/fonts; set once by main.
void setFontDir(const std::string& dir);
enum class Font { Display, Cjk };
struct TextStyle {
  double size = 32;
  Color fill = pal::white;
  Color fill2 = {0, 0, 0, 0};  // when set (a > 0): vertical gradient fill from fill to fill2
  Color outline = pal::ink;
  double outlineWidth = 5;
  double shadow = 3;  // drop shadow offset in px (0 = none)
  Font font = Font::Display;
  double letterSpacing = 0;
};
// The text as a picture just big enough for it (with its outline and shadow).
Surf textPic(const std::string& utf8, const TextStyle& st);
// Draws text centred on (cx, cy) into cr.
void textAt(cairo_t* cr, const std::string& utf8, double cx, double cy, const TextStyle& st);
// Width of the text's ink in px at the given style.
double textWidth(const std::string& utf8, const TextStyle& st);

// --- files -------------------------------------------------------------------------------------
// RGBA PNG without metadata chunks (straight alpha), zlib level 9.
std::vector<uint8_t> encodePng(const Surf& s);
std::vector<uint8_t> encodeJpeg(const Surf& s, int quality);
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeText(const std::string& path, const std::string& text);
void makeDirs(const std::string& path);  // the folders of a file path

// Small deterministic random source for textures (xorshift).
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 2654435761ull + 0x9E3779B97F4A7C15ull) {}
  uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  double uni() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
  double range(double a, double b) { return a + (b - a) * uni(); }
};

}  // namespace ag
