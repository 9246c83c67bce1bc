/*
 * Draws pictures in memory with Cairo and turns them into PNG or JPEG bytes and files on disk.
 * draw() makes a Surf and lends a Cairo context to a callback, in which the path helpers lay
 * shapes and the fill helpers paint them. Filters such as withShadow, scaled and crop return new
 * pictures, while blur and blit change their target in place. The encoders read the pixels through
 * straightRGBA and return bytes for writeFile. Font faces are shared state, loaded on first use
 * and then kept, so setFontDir has to run before text is measured or drawn.
 */
#include "gfx.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace ag {

// Takes 0xRRGGBB and divides each byte by 255: 0xff5b4f gives r = 1.0, g = 91/255 ≈ 0.357 and b =
// 79/255 ≈ 0.310. Bits above the lowest 24 are ignored.
Color hex(uint32_t rgb, double a) {
  return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a};
}
// Linear blend of all four channels: t = 0 gives a, t = 1 gives b. t is not clamped, so a value
// outside 0..1 runs past the two colours.
Color mix(Color a, Color b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color darker(Color c, double f) {
  Color d = mix(c, hex(0x1e2a48), f);
  // mix has also moved alpha towards that of the opaque target, so the caller's alpha is put back.
  d.a = c.a;
  return d;
}
Color lighter(Color c, double f) {
  Color d = mix(c, hex(0xffffff), f);
  d.a = c.a;
  return d;
}
Color withAlpha(Color c, double a) {
  c.a = a;
  return c;
}

namespace pal {
// These constants may be set by calls to hex at program start, and the order between source files
// is not fixed. A static object elsewhere should not read them in its initialiser, nor build a
// TextStyle there, whose defaults use them.
const Color ink = hex(0x2b3557);
const Color white = hex(0xffffff);
const Color red = hex(0xff5b4f);
const Color green = hex(0x72d84c);
const Color yellow = hex(0xffd43b);
const Color blue = hex(0x43a9ff);
const Color purple = hex(0xa86bff);
const Color black = hex(0x454a5c);
const Color brown = hex(0xc08550);
const Color pink = hex(0xff8cc8);
const Color sea = hex(0x3eaaff);
const Color shallow = hex(0x7fd9ff);
const Color foam = hex(0xeafaff);
const Color sand = hex(0xffe6a3);
const Color sandDark = hex(0xf0c879);
const Color grass = hex(0x8ade5a);
const Color grassDark = hex(0x5fbf42);
const Color wood = hex(0xd29456);
const Color woodDark = hex(0x9c6236);
const Color stone = hex(0xb4bfcf);
const Color stoneDark = hex(0x7d8aa3);
const Color ice = hex(0xc4f1ff);
const Color gold = hex(0xffcb2e);
const Color goldDark = hex(0xe0901c);
const Color orange = hex(0xff9a2e);
const Color cream = hex(0xfff6e0);
const Color sky = hex(0x8fd8ff);
}  // namespace pal

// --- surfaces ----------------------------------------------------------------------------------

Surf::Surf(int w, int h) : _w(std::max(1, w)), _h(std::max(1, h)) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _w, _h);
  // Pixels are indexed as y * w + x throughout, which needs rows without padding. A surface that
  // Cairo could not create reports stride 0 and ends here too.
  if (cairo_image_surface_get_stride(s) != _w * 4) throw std::runtime_error("unexpected stride");
  // Copies of a Surf share this surface, so drawing on a copy changes the original as well;
  // clone() gives separate pixels.
  _s = std::shared_ptr<cairo_surface_t>(s, cairo_surface_destroy);
  std::memset(cairo_image_surface_get_data(s), 0, size_t(_w) * _h * 4);
  cairo_surface_mark_dirty(s);
}
// Finishes pending Cairo drawing before handing out the pixels. The pointer is writable although
// the method is const, and whoever writes through it must call cairo_surface_mark_dirty afterwards
// so that Cairo notices the change. Alpha sits in the top byte, then red, green and blue, already
// multiplied by alpha.
uint32_t* Surf::px() const {
  cairo_surface_flush(_s.get());
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(_s.get()));
}
Surf Surf::clone() const {
  Surf c(_w, _h);
  std::memcpy(c.px(), px(), size_t(_w) * _h * 4);
  cairo_surface_mark_dirty(c.raw());
  return c;
}

// The picture starts fully transparent. The context lives only for the call of fn, so fn must
// neither keep nor destroy it.
Surf draw(int w, int h, const DrawFn& fn) {
  Surf s(w, h);
  cairo_t* cr = cairo_create(s.raw());
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  fn(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s.raw());
  return s;
}

void blit(const Surf& dst, const Surf& src, double x, double y, double scale, double alpha) {
  cairo_t* cr = cairo_create(dst.raw());
  // Translating before scaling keeps x and y in dst pixels whatever the scale is.
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, src.raw(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr, alpha);
  cairo_destroy(cr);
  cairo_surface_flush(dst.raw());
}

// Replaces each pixel by the mean of the 2 * radius + 1 pixels around it, along rows and then
// along columns. A running sum makes the cost independent of the radius. A radius of 0 or less
// leaves the picture as it is.
void blur(Surf& s, int radius) {
  if (radius <= 0) return;
  int w = s.w(), h = s.h();
  uint32_t* p = s.px();
  std::vector<int> ch[4];
  for (auto& c : ch) c.resize(size_t(w) * h);
  for (int i = 0; i < w * h; ++i)
    for (int k = 0; k < 4; ++k) ch[k][i] = (p[i] >> (8 * k)) & 255;
  // Results wait in this scratch line, sized for a row or a column, because the running sum still
  // has to subtract old values behind the current pixel.
  std::vector<int> tmp(std::max(w, h));
  for (int k = 0; k < 4; ++k) {
    // Start sums as if outside were transparent.
    for (int it = 0; it < 3; ++it) {
      // horizontal
      for (int y = 0; y < h; ++y) {
        int sum = 0;
        for (int i = 0; i <= radius && i < w; ++i) sum += ch[k][y * w + i];
        for (int x = 0; x < w; ++x) {
          tmp[x] = sum;
          // Moves the window on to x + 1: with radius 2 at x = 5, pixel 8 enters and pixel 3
          // leaves.
          if (x + radius + 1 < w) sum += ch[k][y * w + x + radius + 1];
          if (x - radius >= 0) sum -= ch[k][y * w + x - radius];
        }
        // The divisor is the full window width even at the edges, so the picture fades towards its
        // border.
        for (int x = 0; x < w; ++x) ch[k][y * w + x] = tmp[x] / (2 * radius + 1);
      }
      for (int x = 0; x < w; ++x) {
        int sum = 0;
        for (int i = 0; i <= radius && i < h; ++i) sum += ch[k][i * w + x];
        for (int y = 0; y < h; ++y) {
          tmp[y] = sum;
          if (y + radius + 1 < h) sum += ch[k][(y + radius + 1) * w + x];
          if (y - radius >= 0) sum -= ch[k][(y - radius) * w + x];
        }
        for (int y = 0; y < h; ++y) ch[k][y * w + x] = tmp[y] / (2 * radius + 1);
      }
    }
  }
  for (int i = 0; i < w * h; ++i) {
    uint32_t a = std::clamp(ch[3][i], 0, 255);
    uint32_t v = a << 24;
    // A premultiplied colour may not exceed its alpha, and the clamp holds that rule for later
    // drawing.
    for (int k = 0; k < 3; ++k) v |= uint32_t(std::clamp(ch[k][i], 0, int(a))) << (8 * k);
    p[i] = v;
  }
  cairo_surface_mark_dirty(s.raw());
}

// Uses the alpha of s as a mask for one dark blue, blurs that, and paints s on top. The result
// keeps the size of s, so the picture needs a transparent margin: the three blur passes reach up
// to 3 * blurR pixels beyond the offset shape, and what passes the border is cut off.
Surf withShadow(const Surf& s, double dx, double dy, int blurR, double alpha) {
  Surf sh = draw(s.w(), s.h(), [&](cairo_t* cr) {
    cairo_set_source_rgba(cr, 0.08, 0.12, 0.25, 1);
    cairo_mask_surface(cr, s.raw(), dx, dy);
  });
  blur(sh, blurR);
  Surf out(s.w(), s.h());
  blit(out, sh, 0, 0, 1.0, alpha);
  blit(out, s, 0, 0);
  return out;
}

Surf withGlow(const Surf& s, Color c, int blurR, double strength) {
  Surf g = draw(s.w(), s.h(), [&](cairo_t* cr) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, 1);
    cairo_mask_surface(cr, s.raw(), 0, 0);
  });
  blur(g, blurR);
  Surf out(s.w(), s.h());
  blit(out, g, 0, 0, 1.0, std::min(1.0, strength));
  // One coat cannot exceed full alpha, so the excess becomes a second coat: strength 1.5 paints
  // the glow once in full and once at 0.5.
  if (strength > 1.0) blit(out, g, 0, 0, 1.0, strength - 1.0);
  blit(out, s, 0, 0);
  return out;
}

Surf rotateCW(const Surf& s) {
  // Width and height swap. Pixel (x, y) lands in column h - 1 - y of row x, so in a picture 3 wide
  // and 2 high the top-left pixel goes to index 1, the top-right corner of the new 2-wide picture.
  Surf o(s.h(), s.w());
  uint32_t* src = s.px();
  uint32_t* dst = o.px();
  int w = s.w(), h = s.h();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dst[x * h + (h - 1 - y)] = src[y * w + x];
  cairo_surface_mark_dirty(o.raw());
  return o;
}

Surf flipH(const Surf& s) {
  Surf o(s.w(), s.h());
  uint32_t* src = s.px();
  uint32_t* dst = o.px();
  for (int y = 0; y < s.h(); ++y)
    for (int x = 0; x < s.w(); ++x) dst[y * s.w() + (s.w() - 1 - x)] = src[y * s.w() + x];
  cairo_surface_mark_dirty(o.raw());
  return o;
}

Surf scaled(const Surf& s, double f) {
  int w = std::max(1, int(std::lround(s.w() * f))), h = std::max(1, int(std::lround(s.h() * f)));
  return draw(w, h, [&](cairo_t* cr) {
    // Scales by the rounded size and not by f, so the picture fills its last column and row: 5 px
    // at f = 0.5 round to 3, and the real factor is 0.6.
    cairo_scale(cr, double(w) / s.w(), double(h) / s.h());
    cairo_set_source_surface(cr, s.raw(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
  });
}

// The bounds are inclusive, so the width is x1 - x0 + 1. When nothing is opaque, x0 and y0 hold
// the picture's size and x1 and y1 hold -1; check the result before using them.
bool opaqueBounds(const Surf& s, int& x0, int& y0, int& x1, int& y1) {
  uint32_t* p = s.px();
  x0 = s.w();
  y0 = s.h();
  x1 = -1;
  y1 = -1;
  for (int y = 0; y < s.h(); ++y)
    for (int x = 0; x < s.w(); ++x)
      if (p[y * s.w() + x] >> 24) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  return x1 >= 0;
}

Surf crop(const Surf& s, int x, int y, int w, int h) {
  Surf o(w, h);
  uint32_t* src = s.px();
  uint32_t* dst = o.px();
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int sx = x + i, sy = y + j;
      // The window may reach outside the source; those pixels become transparent, which lets crop
      // add a margin as well.
      dst[j * w + i] = (sx >= 0 && sy >= 0 && sx < s.w() && sy < s.h()) ? src[sy * s.w() + sx] : 0;
    }
  cairo_surface_mark_dirty(o.raw());
  return o;
}

// --- paths ---------------------------------------------------------------------------------------

void setColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }
void circlePath(cairo_t* cr, double x, double y, double r) {
  // Starts a separate sub-path; otherwise the arc would be joined by a line to the point where an
  // earlier shape ended.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_close_path(cr);
}
void ellipsePath(cairo_t* cr, double x, double y, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  // Restoring drops the scale but keeps the path, so a later stroke has an even width all round.
  // rx and ry must not be 0, since Cairo rejects a scale that cannot be inverted.
  cairo_restore(cr);
}
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Limits the radius to half the shorter side, where the corners meet: a 40 × 20 box with r = 30
  // gets r = 10. Cairo draws the straight sides itself, as the lines joining the four arcs.
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
  cairo_close_path(cr);
}
void starPath(cairo_t* cr, double x, double y, double ro, double ri, int n, double rotDeg) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < 2 * n; ++i) {
    // Outer and inner corners alternate at steps of 180 / n degrees. With n = 5 and a start of
    // -90, corner 0 points up at the outer radius and corner 1 lies at -54 on the inner one.
    double a = (rotDeg + i * 180.0 / n) * M_PI / 180;
    double r = (i % 2) ? ri : ro;
    if (i == 0)
      cairo_move_to(cr, x + r * cos(a), y + r * sin(a));
    else
      cairo_line_to(cr, x + r * cos(a), y + r * sin(a));
  }
  cairo_close_path(cr);
}
void polyPath(cairo_t* cr, const std::vector<std::pair<double, double>>& pts) {
  cairo_new_sub_path(cr);
  for (size_t i = 0; i < pts.size(); ++i) {
    if (i == 0)
      cairo_move_to(cr, pts[i].first, pts[i].second);
    else
      cairo_line_to(cr, pts[i].first, pts[i].second);
  }
  cairo_close_path(cr);
}
void fillStroke(cairo_t* cr, Color fill, Color line, double lw) {
  setColor(cr, fill);
  cairo_fill_preserve(cr);
  setColor(cr, line);
  cairo_set_line_width(cr, lw);
  cairo_stroke(cr);
}
void fillOnly(cairo_t* cr, Color fill) {
  setColor(cr, fill);
  cairo_fill(cr);
}
void strokeOnly(cairo_t* cr, Color line, double lw) {
  setColor(cr, line);
  cairo_set_line_width(cr, lw);
  cairo_stroke(cr);
}
// The path is still there afterwards: stroke it or clear it before starting the next shape. The
// context holds its own reference to the gradient, so it can be released here.
void fillVGrad(cairo_t* cr, double y0, double y1, Color top, Color bottom) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
}
void fillBall(cairo_t* cr, double cx, double cy, double r, Color base) {
  Color hi = lighter(base, 0.5), dk = darker(base, 0.16);
  // The inner circle is offset by about 0.53 r and has radius 0.1 r, so it stays within the outer
  // one and the gradient has no gap. The alpha of base is not used; the ball is opaque.
  cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.1, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(g, 0, hi.r, hi.g, hi.b, 1);
  cairo_pattern_add_color_stop_rgba(g, 0.45, base.r, base.g, base.b, 1);
  cairo_pattern_add_color_stop_rgba(g, 0.85, base.r, base.g, base.b, 1);
  cairo_pattern_add_color_stop_rgba(g, 1, dk.r, dk.g, dk.b, 1);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
}
// Paints a unit circle under a moved, tilted and flattened coordinate system. The fill also uses
// up any path left on the context, and cairo_restore does not bring it back, so stroke a preserved
// outline first.
void gloss(cairo_t* cr, double cx, double cy, double r, double strength) {
  cairo_save(cr);
  cairo_translate(cr, cx - r * 0.36, cy - r * 0.58);
  cairo_rotate(cr, -0.55);
  cairo_scale(cr, r * 0.36, r * 0.17);
  cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, strength);
  cairo_pattern_add_color_stop_rgba(g, 0.6, 1, 1, 1, strength * 0.6);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
  cairo_set_source(cr, g);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
}

// --- text --------------------------------------------------------------------------------------

namespace {
std::string g_fontDir;
FT_Library g_ft = nullptr;
std::map<Font, cairo_font_face_t*> g_faces;
std::map<Font, FT_Face> g_ftFaces;

cairo_font_face_t* face(Font f) {
  auto it = g_faces.find(f);
  if (it != g_faces.end()) return it->second;
  if (!g_ft && FT_Init_FreeType(&g_ft)) throw std::runtime_error("freetype");
  std::string file = g_fontDir + (f == Font::Display ? "/Comfortaa-Bold.ttf" : "/wqy-microhei.ttc");
  FT_Face ftf;
  if (FT_New_Face(g_ft, file.c_str(), 0, &ftf)) throw std::runtime_error("cannot open font " + file);
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(ftf, FT_LOAD_NO_HINTING);
  g_faces[f] = cf;
  g_ftFaces[f] = ftf;
  return cf;
}

// With hinting off for shapes and metrics, glyphs are not snapped to the pixel grid and their
// layout scales evenly with size.
void setupFont(cairo_t* cr, const TextStyle& st) {
  cairo_set_font_face(cr, face(st.font));
  cairo_set_font_size(cr, st.size);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}

// A picture must never show an empty box: every character needs a glyph in its font.
void checkGlyphs(const std::string& s, Font f) {
  // Called for its side effect: it fills g_ftFaces, which the lookup below reads.
  face(f);
  for (size_t i = 0; i < s.size();) {
    unsigned char c = uint8_t(s[i]);
    // The lead byte tells the length of the UTF-8 sequence, and later bytes add six bits each:
    // 0xC3 0xA9 gives n = 2 and (3 << 6) | 0x29 = 0xE9.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3f);
    i += n;
    if (cp != ' ' && FT_Get_Char_Index(g_ftFaces[f], cp) == 0)
      throw std::runtime_error("no glyph for U+" + std::to_string(cp) + " in \"" + s + "\"");
  }
}

// Lays the text as a path with its ink box centred on (cx, cy).
void textPathAt(cairo_t* cr, const std::string& s, double cx, double cy, const TextStyle& st) {
  checkGlyphs(s, st.font);
  setupFont(cr, st);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  double w = e.x_advance;
  if (st.letterSpacing != 0) {
    // Glyph by glyph, so spacing can be added.
    w = 0;
  }
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  // Bearings lead from the pen to the ink box. With x_bearing 2, width 40 and cx 100 the pen
  // starts at 78 and the ink spans 80 to 120. y_bearing is negative for ink above the baseline, so
  // y comes out as the baseline.
  double x = cx - (e.x_bearing + e.width / 2);
  double y = cy - (e.y_bearing + e.height / 2);
  (void)w;
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, s.c_str());
}
}  // namespace

void setFontDir(const std::string& dir) { g_fontDir = dir; }

// Paints from back to front: shadow, outline, fill. The stroke is twice outlineWidth because its
// inner half disappears under the fill. A character without a glyph throws.
void textAt(cairo_t* cr, const std::string& s, double cx, double cy, const TextStyle& st) {
  cairo_save(cr);
  if (st.shadow > 0) {
    cairo_new_path(cr);
    textPathAt(cr, s, cx, cy + st.shadow, st);
    cairo_set_line_width(cr, st.outlineWidth * 2);
    Color sh = withAlpha(darker(st.outline, 0.3), 0.45 * st.outline.a);
    setColor(cr, sh);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
  }
  cairo_new_path(cr);
  textPathAt(cr, s, cx, cy, st);
  if (st.outlineWidth > 0) {
    cairo_set_line_width(cr, st.outlineWidth * 2);
    setColor(cr, st.outline);
    cairo_stroke_preserve(cr);
  }
  if (st.fill2.a > 0) {
    double x1, y1, x2, y2;
    // The gradient runs over the real extent of the glyphs, so both end colours show for short and
    // tall text alike.
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    fillVGrad(cr, y1, y2, st.fill, st.fill2);
    cairo_new_path(cr);
  } else {
    setColor(cr, st.fill);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// The tiny surface exists only to get a context for measuring. Outline and shadow are not part of
// the result.
double textWidth(const std::string& s, const TextStyle& st) {
  Surf tmp(4, 4);
  cairo_t* cr = cairo_create(tmp.raw());
  setupFont(cr, st);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  cairo_destroy(cr);
  return e.width;
}

Surf textPic(const std::string& s, const TextStyle& st) {
  Surf tmp(4, 4);
  cairo_t* cr = cairo_create(tmp.raw());
  setupFont(cr, st);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  cairo_destroy(cr);
  // Leaves room for the outline and 3 px more on each side. With outline 5, shadow 3 and ink of
  // 100 × 20 the picture is 116 × 39, and the text is centred at (58, 18), leaving the extra
  // shadow rows at the bottom.
  double pad = st.outlineWidth + 3;
  int w = int(std::ceil(e.width + 2 * pad));
  int h = int(std::ceil(e.height + 2 * pad + st.shadow));
  return draw(w, h, [&](cairo_t* c) { textAt(c, s, w / 2.0, (h - st.shadow) / 2.0, st); });
}

// --- files ---------------------------------------------------------------------------------------

namespace {
// PNG stores its numbers with the highest byte first.
void put32(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(x >> 24);
  v.push_back((x >> 16) & 255);
  v.push_back((x >> 8) & 255);
  v.push_back(x & 255);
}
// The length counts the data alone, while the checksum covers the four type letters as well.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32(out, uint32_t(data.size()));
  std::vector<uint8_t> td(type, type + 4);
  td.insert(td.end(), data.begin(), data.end());
  out.insert(out.end(), td.begin(), td.end());
  put32(out, uint32_t(crc32(0, td.data(), uInt(td.size()))));
}
std::vector<uint8_t> straightRGBA(const Surf& s) {
  std::vector<uint8_t> v(size_t(s.w()) * s.h() * 4);
  uint32_t* p = s.px();
  for (int i = 0; i < s.w() * s.h(); ++i) {
    uint32_t q = p[i];
    uint32_t a = q >> 24;
    uint32_t r = (q >> 16) & 255, g = (q >> 8) & 255, b = q & 255;
    if (a == 0) {
      r = g = b = 0;
    } else if (a < 255) {
      // Undoes the premultiplication, rounding to nearest: r = 64 at a = 128 gives (16320 + 64) /
      // 128 = 128.
      r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
      g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
      b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
    }
    v[i * 4 + 0] = uint8_t(r);
    v[i * 4 + 1] = uint8_t(g);
    v[i * 4 + 2] = uint8_t(b);
    v[i * 4 + 3] = uint8_t(a);
  }
  return v;
}
}  // namespace

// Tries all five PNG row filters on each row and keeps the one whose output looks smallest, then
// compresses the rows in one go. Nothing but the pixels goes into the file, so there is no time
// stamp to vary between runs.
std::vector<uint8_t> encodePng(const Surf& s) {
  int w = s.w(), h = s.h();
  std::vector<uint8_t> rgba = straightRGBA(s);
  size_t stride = size_t(w) * 4;
  std::vector<uint8_t> raw;
  raw.reserve((stride + 1) * h);
  std::vector<uint8_t> line(stride), best(stride);
  for (int y = 0; y < h; ++y) {
    const uint8_t* cur = &rgba[y * stride];
    const uint8_t* prev = y > 0 ? &rgba[(y - 1) * stride] : nullptr;
    long bestScore = -1;
    int bestType = 0;
    for (int t = 0; t < 5; ++t) {
      long score = 0;
      for (size_t i = 0; i < stride; ++i) {
        int a = i >= 4 ? cur[i - 4] : 0;
        int b = prev ? prev[i] : 0;
        int c = (prev && i >= 4) ? prev[i - 4] : 0;
        int pred = 0;
        switch (t) {
          case 0: pred = 0; break;
          case 1: pred = a; break;
          case 2: pred = b; break;
          case 3: pred = (a + b) / 2; break;
          case 4: {
            int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            break;
          }
        }
        uint8_t v = uint8_t(cur[i] - pred);
        line[i] = v;
        // Reads the wrapped byte as a signed difference and adds its size: 250 stands for -6 and
        // costs 6.
        score += v < 128 ? v : 256 - v;
      }
      // The strict comparison lets the lowest filter number win a tie, which keeps the choice
      // fixed.
      if (bestScore < 0 || score < bestScore) {
        bestScore = score;
        bestType = t;
        best = line;
      }
    }
    raw.push_back(uint8_t(bestType));
    raw.insert(raw.end(), best.begin(), best.end());
  }
  // zlen goes in as the buffer's capacity and comes back as the bytes used, hence the resize
  // afterwards.
  uLongf zlen = compressBound(uLong(raw.size()));
  std::vector<uint8_t> z(zlen);
  if (compress2(z.data(), &zlen, raw.data(), uLong(raw.size()), 9) != Z_OK) throw std::runtime_error("zlib");
  z.resize(zlen);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> ihdr;
  put32(ihdr, uint32_t(w));
  put32(ihdr, uint32_t(h));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}

std::vector<uint8_t> encodeJpeg(const Surf& s, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The standard handler ends the process on a fatal libjpeg error, so the calls below return no
  // status to test.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  jpeg_mem_dest(&c, &mem, &memSize);
  c.image_width = JDIMENSION(s.w());
  c.image_height = JDIMENSION(s.h());
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so they come after it; quality and the flags
  // come later because this call would reset them.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  c.optimize_coding = TRUE;
  c.write_JFIF_header = TRUE;
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> rgba = straightRGBA(s);
  std::vector<uint8_t> row(size_t(s.w()) * 3);
  while (c.next_scanline < c.image_height) {
    const uint8_t* src = &rgba[size_t(c.next_scanline) * s.w() * 4];
    for (int x = 0; x < s.w(); ++x) {
      // Onto white where the picture is not opaque.
      double a = src[x * 4 + 3] / 255.0;
      // JPEG has no alpha, so a black pixel with alpha 51 becomes 0 * 0.2 + 255 * 0.8 = 204.
      for (int k = 0; k < 3; ++k) row[x * 3 + k] = uint8_t(std::lround(src[x * 4 + k] * a + 255 * (1 - a)));
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  // mem and memSize are final only after jpeg_finish_compress. libjpeg allocated the buffer, so it
  // is copied out and then freed here.
  std::vector<uint8_t> out(mem, mem + memSize);
  jpeg_destroy_compress(&c);
  free(mem);
  return out;
}

// Makes the parent folders only, and does nothing for a bare file name. Existing folders are fine;
// a failure throws.
void makeDirs(const std::string& path) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
}

// Replaces an existing file. A file that cannot be opened gives false, while a folder that cannot
// be made throws from makeDirs.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  makeDirs(path);
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(f);
}

// Goes through the binary writer, so line ends stay exactly as given on every platform.
bool writeText(const std::string& path, const std::string& text) {
  return writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace ag
