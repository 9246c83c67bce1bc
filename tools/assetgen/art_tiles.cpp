// The two tilesets the level maps are drawn with, on a 40 × 40 grid, with their Tiled files:
//   maps/Game6_map_dimian.png  ground: sea, shallow water, sand, grass and their corner
//                              transitions, plain variants and ground details;
//   maps/Game6_map_gaomian.png raised: stone walls, hedges, fences and decorations.
// Transitions are corner tiles: tile index bit 1 top-left, 2 top-right, 4 bottom-right,
// 8 bottom-left set means that corner is the upper terrain. A corner set is declared in the
// .tsx so that the terrain brush of the editor paints them.
#include <array>
#include <cmath>
#include <functional>
#include <sstream>

#include "art.h"

namespace ag {

namespace {
// Tile edge in pixels. It cannot be changed alone: the decorations below are drawn with
// coordinates for a 40 px square centred on (20, 20), and the noise cells and brick sizes are
// chosen to divide 40.
const int T = 40;

// Periodic value noise (period = one tile), so tiles join whatever their neighbours.
double pnoise(double x, double y, int cell, uint64_t seed) {
  // Number of lattice cells across a tile. The cell size must divide 40 exactly, as 4, 5, 8, 10
  // and 20 do. With 12 the lattice would wrap after 36 px and leave a seam at the tile edge.
  int n = T / cell;
  auto h = [&](int i, int j) {
    // The remainder of a negative number is negative in C++, hence the second step: with n = 4, -1
    // becomes -1 + 4 = 3. Negative rows do occur, because raisedTile() samples 5 px above the
    // tile.
    i = ((i % n) + n) % n;
    j = ((j % n) + n) % n;
    // Hashes the wrapped lattice point and the seed, so the same inputs give the same value on
    // each run and the generated art is repeatable. The unsigned arithmetic may overflow, which is
    // well defined.
    uint64_t v = seed * 0x9E3779B97F4A7C15ull + uint64_t(i) * 73856093ull + uint64_t(j) * 19349663ull;
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdull;
    v ^= v >> 33;
    return (v & 0xffff) / 65535.0;
  };
  double fx = x / cell, fy = y / cell;
  // floor() rather than a plain cast, which rounds toward zero: for y = -5 and cell 10, fy is
  // -0.5, iy must be -1 and ty 0.5.
  int ix = int(std::floor(fx)), iy = int(std::floor(fy));
  double tx = fx - ix, ty = fy - iy;
  // Easing makes the slope zero at the lattice points, which hides the creases that straight
  // interpolation would show there.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  // The wrap inside h() makes the tile periodic. At x = 35 with cell 10 the right-hand point is
  // column 4, which wraps to column 0, the value the next tile starts from.
  double a = h(ix, iy), b = h(ix + 1, iy), c = h(ix, iy + 1), d = h(ix + 1, iy + 1);
  return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
}

// The terrain level at a pixel of a corner tile (0 lower terrain, 1 upper).
double level(int mask, double x, double y, uint64_t seed) {
  // Unpacks the corners in the bit order 1, 2, 4, 8. The preview masks and the wangid output in
  // artTiles() use the same order, so the three must change together.
  double tl = mask & 1, tr = (mask >> 1) & 1, br = (mask >> 2) & 1, bl = (mask >> 3) & 1;
  // The half pixel samples at pixel centres, so u runs from 0.0125 to 0.9875 and the tile is
  // symmetric about its middle.
  double u = (x + 0.5) / T, v = (y + 0.5) / T;
  // Ease the blend so that edges run near the tile middle rather than on a diagonal ramp.
  auto e = [](double t) { return t * t * (3 - 2 * t); };
  // Interpolates the four corners, first along the top and bottom edges, then between them. Near a
  // shared edge the result depends almost wholly on the two corners both tiles have in common,
  // which is why neighbours fit. For mask 6 (both right corners) the value is about 0.14 at x = 9
  // and 0.48 at x = 19, so the boundary falls near the middle.
  double top = tl + (tr - tl) * e(u), bot = bl + (br - bl) * e(u);
  double f = top + (bot - top) * e(v);
  // The noise moves the level by at most 0.11 either way, which makes the edges wavy. Mask 0
  // therefore stays within -0.11 to 0.11 and mask 15 within 0.89 to 1.11, outside the thresholds
  // of the painters below, so these two masks come out as plain terrain.
  return f + (pnoise(x, y, 10, seed) - 0.5) * 0.22;
}

// Stores a straight-alpha colour in cairo's ARGB32 layout, whose channels are premultiplied. White
// at alpha 0.5 becomes 0x80808080, since 0.5 * 255 rounds to 128 in all four channels. W is the
// row length in pixels.
void put(uint32_t* px, int x, int y, int W, Color c) {
  uint32_t a = uint32_t(std::lround(std::clamp(c.a, 0.0, 1.0) * 255));
  auto ch = [&](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * c.a * 255)); };
  px[y * W + x] = (a << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

// Source-over blending on straight alpha. The division by the combined alpha undoes the weighting,
// because put() premultiplies later. Alpha 0.5 over 0.35 gives 0.5 + 0.35 * 0.5 = 0.675.
Color over(Color top, Color bottom) {
  double a = top.a + bottom.a * (1 - top.a);
  // Two fully transparent inputs would otherwise divide zero by zero.
  if (a <= 0) return {0, 0, 0, 0};
  auto m = [&](double t, double b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
  return {m(top.r, bottom.r), m(top.g, bottom.g), m(top.b, bottom.b), a};
}

// Eased ramp from 0 at e0 to 1 at e1, flat outside them. The two limits must differ, or the
// division has no meaning. The painters use it to turn a level into a soft-edged band: smooth(0.4,
// 0.45, 0.425) is 0.5.
double smooth(double e0, double e1, double x) {
  double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

Color seaAt(double x, double y) {
  // The weights add up to 1, so w stays within 0 to 1. Coarse and fine noise use separate seeds to
  // keep their patterns from lining up.
  double w = pnoise(x, y, 20, 3) * 0.6 + pnoise(x, y, 10, 4) * 0.4;
  return mix(darker(pal::sea, 0.04), lighter(pal::sea, 0.08), w);
}
Color sandAt(double x, double y) {
  double n = pnoise(x, y, 5, 11);
  Color c = mix(pal::sand, pal::sandDark, n * 0.5);
  return c;
}
Color grassAt(double x, double y) {
  double n = pnoise(x, y, 8, 21), m = pnoise(x, y, 4, 22);
  Color c = mix(pal::grass, pal::grassDark, n * 0.55);
  // A hard cut instead of a ramp: only the peaks of the 4 px noise pass 0.8, which leaves small
  // light flecks in the grass.
  if (m > 0.8) c = lighter(c, 0.12);
  return c;
}

using PixFn = std::function<Color(double x, double y)>;
// Calls fn once per pixel with whole coordinates from 0 to 39 and expects straight alpha back. The
// painters rely on whole coordinates when they compare against joint widths.
Surf tile(const PixFn& fn) {
  Surf s(T, T);
  uint32_t* px = s.px();
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) put(px, x, y, T, fn(x, y));
  // The pixels were written without going through cairo, which has to be told before it draws from
  // or onto the surface.
  cairo_surface_mark_dirty(s.raw());
  return s;
}

// Ground transitions.
Surf coastTile(int mask) {
  // Bands follow the level from sea to land: open water below 0.22, shallow by 0.34, foam around
  // 0.46, wet sand from 0.5 and dry sand from 0.6. Later mixes paint over earlier ones, so their
  // order matters.
  return tile([&](double x, double y) {
    double f = level(mask, x, y, 7);
    Color c = seaAt(x, y);
    // Foam and shallow band before the sand.
    c = mix(c, pal::shallow, smooth(0.22, 0.34, f));
    // A rising ramp times a falling one gives a stripe. It is at its full strength of 0.9 between
    // levels 0.45 and 0.47 and gone by 0.5.
    c = mix(c, pal::foam, smooth(0.4, 0.45, f) * (1 - smooth(0.47, 0.5, f)) * 0.9);
    Color sand = sandAt(x, y);
    // A wet edge on the sand.
    sand = mix(darker(sand, 0.1), sand, smooth(0.5, 0.6, f));
    return mix(c, sand, smooth(0.48, 0.52, f));
  });
}
Surf grassTile(int mask) {
  return tile([&](double x, double y) {
    // Below 0.42 the result is the bare sandAt() colour, the same as a coast tile with mask 15, so
    // lawn tiles can sit directly beside full sand.
    double f = level(mask, x, y, 17);
    Color c = sandAt(x, y);
    // A darker grass lip as the outline of the raised lawn.
    c = mix(c, darker(pal::grassDark, 0.2), smooth(0.42, 0.46, f));
    return mix(c, grassAt(x, y), smooth(0.5, 0.54, f));
  });
}

// Raised terrain on a transparent ground: top surface, outline and a soft shadow below.
Surf raisedTile(int mask, Color top, Color topDark, uint64_t seed, bool bricks) {
  // Works from the bottom up: shadow first, then the outlined surface over it. Where both levels
  // are low the pixel stays fully transparent, so the ground tile shows through.
  Surf s = tile([&](double x, double y) {
    double f = level(mask, x, y, seed);
    double fsh = level(mask, x, y - 5, seed);  // the shadow falls 5 px down
    Color c{0, 0, 0, 0};
    c = over(Color{0.05, 0.1, 0.25, 0.35 * smooth(0.45, 0.55, fsh)}, c);
    // The surface mottling takes the next seed, so that it does not follow the wobble of the
    // outline, which uses seed itself.
    Color t = mix(top, topDark, pnoise(x, y, 8, seed + 1) * 0.6);
    if (bricks) {
      int row = int(y) / 10;
      // Bricks are 20 long and 10 high, with odd rows shifted by half a brick. Four rows and two
      // bricks fit a tile exactly, so row 3 is followed by row 0 of the tile below and the bond
      // carries on.
      double bx = std::fmod(x + (row % 2) * 10, 20.0);
      double by = std::fmod(y, 10.0);
      // Coordinates are whole numbers here, so the test matches offsets 0 and 1 and the joints are
      // 2 px wide.
      if (bx < 1.2 || by < 1.2) t = darker(t, 0.22);
    }
    Color ink = pal::ink;
    // edge is the coverage and inner the change from ink to surface colour. Between levels 0.5 and
    // 0.55 the first is already 1 and the second still 0, which leaves a line of pure ink as the
    // outline.
    double edge = smooth(0.46, 0.5, f);
    double inner = smooth(0.55, 0.6, f);
    Color surf = mix(ink, t, inner);
    return over(Color{surf.r, surf.g, surf.b, edge}, c);
  });
  return s;
}

// Describes a run of 16 consecutive tiles in mask order. first is the index of mask 0, which is
// all lower terrain; first + 15 is all upper terrain.
struct Wang {
  std::string name;
  int first;
  std::string lower, upper;
};
}  // namespace

// Builds the two tile lists, writes a picture and a .tsx for each, then paints the preview from
// the same lists. A tile's place in its list becomes its id in the .tsx, so new tiles belong at
// the end: inserting one earlier renumbers those after it and also upsets the fixed indices used
// in this function.
void artTiles() {
  Registry& r = reg();
  // --- ground -------------------------------------------------------------------------------
  std::vector<std::pair<std::string, Surf>> ground;
  // Coast takes indices 0 to 15 and lawn 16 to 31. The Wang entries and the preview count on these
  // starts and on mask order within each run.
  for (int m = 0; m < 16; ++m) ground.push_back({"coast", coastTile(m)});
  for (int m = 0; m < 16; ++m) ground.push_back({"lawn", grassTile(m)});
  ground.push_back({"sea", tile([](double x, double y) { return seaAt(x, y); })});
  ground.push_back({"sea", tile([](double x, double y) { return mix(seaAt(x, y), darker(pal::sea, 0.15), 0.5); })});
  ground.push_back({"shallow", tile([](double x, double y) { return mix(pal::shallow, pal::foam, pnoise(x, y, 10, 5) * 0.3); })});
  ground.push_back({"shallow", tile([](double x, double y) { return mix(pal::shallow, seaAt(x, y), 0.35); })});
  ground.push_back({"sand", tile([](double x, double y) { return sandAt(x, y); })});
  ground.push_back({"sand", tile([](double x, double y) { return mix(sandAt(x, y), pal::sandDark, 0.35); })});
  ground.push_back({"grass", tile([](double x, double y) { return grassAt(x, y); })});
  ground.push_back({"grass", tile([](double x, double y) { return mix(grassAt(x, y), pal::grassDark, 0.3); })});
  // Draws on a clone, so the plain base tile keeps its pixels. The closing flush completes pending
  // drawing before the surface is used elsewhere.
  auto detail = [&](const Surf& base, const std::function<void(cairo_t*)>& fn) {
    Surf s = base.clone();
    cairo_t* cr = cairo_create(s.raw());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    fn(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s.raw());
    return s;
  };
  // The fixed indices follow from the pushes above: 32 transition tiles, then two each of sea,
  // shallow, sand and grass, which puts sand at 36 and grass at 38. These are separate objects and
  // not references, because the push_back calls below may reallocate the vector.
  Surf sand = ground[36].second, grass = ground[38].second;
  ground.push_back({"sand shells", detail(sand, [](cairo_t* cr) {
                      ellipsePath(cr, 12, 14, 5, 4);
                      fillStroke(cr, hex(0xffd0c8), pal::ink, 1.5);
                      ellipsePath(cr, 28, 28, 4, 3);
                      fillStroke(cr, hex(0xfff6e8), pal::ink, 1.5);
                    })});
  ground.push_back({"sand starfish", detail(sand, [](cairo_t* cr) {
                      starPath(cr, 20, 20, 10, 4, 5);
                      fillStroke(cr, hex(0xff8a4c), pal::ink, 1.5);
                    })});
  ground.push_back({"sand ripples", detail(sand, [](cairo_t* cr) {
                      // Three waves at heights 10, 20 and 30. Each cairo_move_to starts a new
                      // subpath, so one stroke after the loop draws them together.
                      for (int i = 0; i < 3; ++i) {
                        cairo_move_to(cr, 6, 10 + i * 10);
                        cairo_curve_to(cr, 16, 6 + i * 10, 24, 14 + i * 10, 34, 10 + i * 10);
                      }
                      strokeOnly(cr, withAlpha(pal::sandDark, 0.9), 1.5);
                    })});
  ground.push_back({"grass flowers", detail(grass, [](cairo_t* cr) {
                      for (auto [x, y] : std::vector<std::pair<int, int>>{{10, 12}, {28, 26}, {14, 30}}) {
                        for (int k = 0; k < 5; ++k) {
                          double a = k * 2 * M_PI / 5;
                          circlePath(cr, x + cos(a) * 2.5, y + sin(a) * 2.5, 2.2);
                        }
                        fillOnly(cr, pal::white);
                        circlePath(cr, x, y, 1.5);
                        fillOnly(cr, pal::gold);
                      }
                    })});
  ground.push_back({"grass tufts", detail(grass, [](cairo_t* cr) {
                      for (auto [x, y] : std::vector<std::pair<int, int>>{{12, 16}, {26, 28}}) {
                        // Three blades share the root at (x, y + 4) and fan out to x - 4, x and x
                        // + 4.
                        for (int k = -1; k <= 1; ++k) {
                          cairo_move_to(cr, x, y + 4);
                          cairo_line_to(cr, x + k * 4, y - 4);
                        }
                      }
                      strokeOnly(cr, pal::grassDark, 2);
                    })});
  ground.push_back({"stepping stones", detail(sand, [](cairo_t* cr) {
                      for (auto [x, y] : std::vector<std::pair<int, int>>{{12, 12}, {28, 26}}) {
                        ellipsePath(cr, x, y, 8, 6);
                        fillStroke(cr, pal::stone, pal::ink, 1.5);
                      }
                    })});
  auto board = [&](bool vertical) {
    return detail(sand, [vertical](cairo_t* cr) {
      // Planks are 9 px wide at a step of 10, the last ending at 39.5, so the rhythm continues
      // into the next tile. The flag turns the direction in which they are laid out: vertical
      // stacks them down the tile.
      for (int i = 0; i < 4; ++i) {
        if (vertical)
          cairo_rectangle(cr, 6, i * 10 + 0.5, 28, 9);
        else
          cairo_rectangle(cr, i * 10 + 0.5, 6, 9, 28);
        fillStroke(cr, pal::wood, pal::woodDark, 1.5);
      }
    });
  };
  ground.push_back({"boardwalk across", board(false)});
  ground.push_back({"boardwalk along", board(true)});

  // --- raised -------------------------------------------------------------------------------
  std::vector<std::pair<std::string, Surf>> high;
  for (int m = 0; m < 16; ++m) high.push_back({"wall", raisedTile(m, hex(0xd0d6e0), hex(0xa8b0c2), 31, true)});
  for (int m = 0; m < 16; ++m) high.push_back({"hedge", raisedTile(m, hex(0x5fcf5a), hex(0x3f9f48), 41, false)});
  // Starts from an empty tile and adds the shadow afterwards, so the drawing functions below paint
  // just the object itself.
  auto deco = [&](const std::function<void(cairo_t*)>& fn) {
    Surf s = draw(T, T, fn);
    return withShadow(s, 0, 3, 2, 0.4);
  };
  high.push_back({"palm", deco([](cairo_t* cr) {
                    for (int k = 0; k < 6; ++k) {
                      double a = k * M_PI / 3 + 0.3;
                      cairo_move_to(cr, 20, 20);
                      cairo_curve_to(cr, 20 + cos(a) * 8, 20 + sin(a) * 8 - 4, 20 + cos(a) * 17, 20 + sin(a) * 17,
                                     20 + cos(a) * 19, 20 + sin(a) * 19);
                      // The same curve is stroked 7 wide in ink and then 4 wide in green, leaving
                      // 1.5 px of outline on either side. Doing both per frond lets a later frond
                      // overlap an earlier one with its outline intact.
                      strokeOnly(cr, pal::ink, 7);
                      cairo_move_to(cr, 20, 20);
                      cairo_curve_to(cr, 20 + cos(a) * 8, 20 + sin(a) * 8 - 4, 20 + cos(a) * 17, 20 + sin(a) * 17,
                                     20 + cos(a) * 19, 20 + sin(a) * 19);
                      strokeOnly(cr, hex(0x46b84a), 4);
                    }
                    circlePath(cr, 20, 20, 4);
                    fillStroke(cr, pal::woodDark, pal::ink, 1.5);
                  })});
  high.push_back({"bush", deco([](cairo_t* cr) {
                    for (auto [x, y, rr] : std::vector<std::array<double, 3>>{{14, 22, 10}, {26, 22, 10}, {20, 14, 10}}) {
                      circlePath(cr, x, y, rr);
                      fillStroke(cr, hex(0x5fcf5a), pal::ink, 2);
                    }
                    // The second pass merges the three circles into one bush. The outlines cover
                    // radii 9 to 11, so a fill of 8.5 leaves a circle's own outline alone but
                    // hides the parts of its neighbours' outlines that cross it.
                    for (auto [x, y, rr] : std::vector<std::array<double, 3>>{{14, 22, 8.5}, {26, 22, 8.5}, {20, 14, 8.5}}) {
                      circlePath(cr, x, y, rr);
                      fillOnly(cr, hex(0x5fcf5a));
                    }
                    circlePath(cr, 16, 12, 3);
                    fillOnly(cr, withAlpha(pal::white, 0.5));
                  })});
  high.push_back({"rock", deco([](cairo_t* cr) {
                    ellipsePath(cr, 20, 21, 15, 12);
                    fillBall(cr, 20, 21, 15, pal::stone);
                    strokeOnly(cr, pal::ink, 2);
                  })});
  high.push_back({"barrel", deco([](cairo_t* cr) {
                    circlePath(cr, 20, 20, 14);
                    fillStroke(cr, pal::wood, pal::ink, 2);
                    circlePath(cr, 20, 20, 10);
                    strokeOnly(cr, pal::woodDark, 2);
                    circlePath(cr, 20, 20, 5);
                    strokeOnly(cr, pal::woodDark, 1.5);
                  })});
  high.push_back({"flower pot", deco([](cairo_t* cr) {
                    circlePath(cr, 20, 20, 12);
                    fillStroke(cr, hex(0xe08a5a), pal::ink, 2);
                    for (int k = 0; k < 5; ++k) {
                      double a = k * 2 * M_PI / 5;
                      circlePath(cr, 20 + cos(a) * 5, 20 + sin(a) * 5, 4);
                    }
                    fillStroke(cr, hex(0xff7aa8), pal::ink, 1.5);
                    circlePath(cr, 20, 20, 3);
                    fillOnly(cr, pal::gold);
                  })});
  high.push_back({"sign post", deco([](cairo_t* cr) {
                    roundRectPath(cr, 6, 12, 28, 14, 3);
                    fillStroke(cr, pal::wood, pal::ink, 2);
                    polyPath(cr, {{26, 16}, {30, 19}, {26, 22}});
                    fillOnly(cr, pal::ink);
                  })});
  high.push_back({"umbrella", deco([](cairo_t* cr) {
                    for (int k = 0; k < 8; ++k) {
                      cairo_move_to(cr, 20, 20);
                      // With the centre as current point, cairo_arc adds the line out to the start
                      // of the arc, and closing the path completes the wedge. Eight is even, so
                      // the alternating colours also differ where the last wedge meets the first.
                      cairo_arc(cr, 20, 20, 17, k * M_PI / 4, (k + 1) * M_PI / 4);
                      cairo_close_path(cr);
                      fillOnly(cr, k % 2 ? pal::white : pal::red);
                    }
                    circlePath(cr, 20, 20, 17);
                    strokeOnly(cr, pal::ink, 2);
                    circlePath(cr, 20, 20, 2.5);
                    fillOnly(cr, pal::ink);
                  })});
  high.push_back({"buoy", deco([](cairo_t* cr) {
                    circlePath(cr, 20, 20, 13);
                    fillStroke(cr, pal::red, pal::ink, 2);
                    circlePath(cr, 20, 20, 6);
                    fillStroke(cr, pal::white, pal::ink, 2);
                    for (int k = 0; k < 4; ++k) {
                      // Radius 10 with a 5 px stroke covers 7.5 to 12.5, nearly the whole ring
                      // between the circles of radius 6 and 13.
                      cairo_arc(cr, 20, 20, 10, k * M_PI / 2 - 0.3, k * M_PI / 2 + 0.3);
                      strokeOnly(cr, pal::white, 5);
                    }
                  })});
  // Fences.
  auto fence = [&](bool h, bool v) {
    return deco([h, v](cairo_t* cr) {
      if (h) {
        roundRectPath(cr, 0, 15, 40, 10, 3);
        fillStroke(cr, pal::wood, pal::ink, 2);
      }
      if (v) {
        roundRectPath(cr, 15, 0, 10, 40, 3);
        fillStroke(cr, pal::wood, pal::ink, 2);
      }
      circlePath(cr, 20, 20, 6);
      fillStroke(cr, pal::woodDark, pal::ink, 2);
    });
  };
  high.push_back({"fence across", fence(true, false)});
  high.push_back({"fence along", fence(false, true)});
  high.push_back({"fence cross", fence(true, true)});
  high.push_back({"fence post", fence(false, false)});
  high.push_back({"bridge", deco([](cairo_t* cr) {
                    for (int i = 0; i < 4; ++i) {
                      cairo_rectangle(cr, i * 10 + 0.5, 4, 9, 32);
                      fillStroke(cr, pal::wood, pal::woodDark, 1.5);
                    }
                    // The rails reach both side edges at the same heights, so bridge tiles placed
                    // in a row read as one.
                    cairo_move_to(cr, 0, 5);
                    cairo_line_to(cr, 40, 5);
                    cairo_move_to(cr, 0, 35);
                    cairo_line_to(cr, 40, 35);
                    strokeOnly(cr, pal::ink, 2.5);
                  })});
  high.push_back({"lantern", deco([](cairo_t* cr) {
                    circlePath(cr, 20, 20, 9);
                    fillBall(cr, 20, 20, 9, pal::gold);
                    strokeOnly(cr, pal::ink, 2);
                  })});
  high.push_back({"coconuts", deco([](cairo_t* cr) {
                    for (auto [x, y] : std::vector<std::pair<int, int>>{{14, 16}, {26, 18}, {20, 27}}) {
                      circlePath(cr, x, y, 6.5);
                      fillBall(cr, x, y, 6.5, pal::woodDark);
                      strokeOnly(cr, pal::ink, 1.8);
                    }
                  })});
  high.push_back({"crate", deco([](cairo_t* cr) {
                    roundRectPath(cr, 6, 6, 28, 28, 3);
                    fillStroke(cr, pal::wood, pal::ink, 2);
                    cairo_move_to(cr, 8, 8);
                    cairo_line_to(cr, 32, 32);
                    cairo_move_to(cr, 32, 8);
                    cairo_line_to(cr, 8, 32);
                    strokeOnly(cr, pal::woodDark, 2.5);
                  })});

  // Sheets: 8 columns.
  auto sheet = [&](const std::vector<std::pair<std::string, Surf>>& tiles, const std::string& name,
                   const std::string& use, const std::vector<Wang>& wang) {
    // Rounds the row count up: 48 tiles give 6 rows, 49 would give 7.
    int cols = 8, rows = int((tiles.size() + cols - 1) / cols);
    Surf img(cols * T, rows * T);
    // Tiles are laid out row by row, as Tiled numbers them. Tile 19 goes to column 3, row 2, at
    // (120, 80).
    for (size_t i = 0; i < tiles.size(); ++i) blit(img, tiles[i].second, double(i % cols) * T, double(i / cols) * T);
    r.picture("maps/" + name + ".png", img, use);
    std::ostringstream o;
    // Names and kinds are inserted without XML escaping, so they must not contain quotes,
    // ampersands or angle brackets.
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<tileset version=\"1.8\" tiledversion=\"1.8.2\" name=\"" << name << "\" tilewidth=\"" << T
      << "\" tileheight=\"" << T << "\" tilecount=\"" << tiles.size() << "\" columns=\"" << cols << "\">\n"
      << " <image source=\"" << name << ".png\" width=\"" << cols * T << "\" height=\"" << rows * T << "\"/>\n";
    for (size_t i = 0; i < tiles.size(); ++i)
      o << " <tile id=\"" << i << "\">\n  <properties>\n   <property name=\"kind\" value=\"" << tiles[i].first
        << "\"/>\n  </properties>\n </tile>\n";
    o << " <wangsets>\n";
    for (const auto& w : wang) {
      // The order of the two wangcolor lines matters: Tiled numbers colours from 1, so the lower
      // terrain is colour 1 and the upper colour 2, as the corner values below assume.
      o << "  <wangset name=\"" << w.name << "\" type=\"corner\" tile=\"" << w.first + 15 << "\">\n"
        << "   <wangcolor name=\"" << w.lower << "\" color=\"#3eaaff\" tile=\"" << w.first << "\" probability=\"1\"/>\n"
        << "   <wangcolor name=\"" << w.upper << "\" color=\"#ffe6a3\" tile=\"" << w.first + 15 << "\" probability=\"1\"/>\n";
      for (int m = 0; m < 16; ++m) {
        // Tiled's order: top, top-right, right, bottom-right, bottom, bottom-left, left, top-left.
        int tl = (m & 1) ? 2 : 1, tr = (m & 2) ? 2 : 1, br = (m & 4) ? 2 : 1, bl = (m & 8) ? 2 : 1;
        // The edge positions stay 0 because this is a corner set. Mask 3, both top corners raised,
        // gives "0,2,0,1,0,1,0,2".
        o << "   <wangtile tileid=\"" << w.first + m << "\" wangid=\"0," << tr << ",0," << br << ",0," << bl << ",0," << tl
          << "\"/>\n";
      }
      o << "  </wangset>\n";
    }
    o << " </wangsets>\n</tileset>\n";
    r.textFile("maps/" + name + ".tsx", o.str(), "tileset", "Tiled tileset of " + name + ".png");
    // A preview of a small island painted with the corner tiles.
    return img;
  };
  // Sand is the upper terrain of the first set and the lower of the second, which lets the two
  // sets meet on plain sand.
  sheet(ground, "Game6_map_dimian", "ground tileset of the level maps (40 x 40)", {{"Coast", 0, "Sea", "Sand"}, {"Lawn", 16, "Sand", "Grass"}});
  sheet(high, "Game6_map_gaomian", "raised tileset of the level maps (40 x 40)", {{"Wall", 0, "Ground", "Wall"}, {"Hedge", 16, "Ground", "Hedge"}});

  // Preview: corners from a small painted island, so the joins can be checked by eye.
  const int PW = 12, PH = 10;
  // Terrain is held at tile corners, so each array has one more row and column than the preview
  // has tiles.
  int land[PH + 1][PW + 1] = {};
  int lawn[PH + 1][PW + 1] = {};
  for (int y = 0; y <= PH; ++y)
    for (int x = 0; x <= PW; ++x) {
      double dx = (x - 6.0) / 5.0, dy = (y - 5.0) / 4.0;
      land[y][x] = dx * dx + dy * dy < 1.0 ? 1 : 0;
      // The smaller limit keeps the lawn well inside the land: each tile with a lawn corner has
      // land at all four. The drawing below depends on this, since a lawn tile replaces the coast
      // tile and has no water in it.
      lawn[y][x] = dx * dx + dy * dy < 0.45 ? 1 : 0;
    }
  Surf prev(PW * T, PH * T);
  for (int y = 0; y < PH; ++y)
    for (int x = 0; x < PW; ++x) {
      // Neighbouring tiles read the same shared corners, so their masks agree. At row 1, the tile
      // in column 2 has land only at bottom-right and gets 4; column 3 has both bottom corners and
      // gets 4 + 8 = 12.
      int m = land[y][x] | (land[y][x + 1] << 1) | (land[y + 1][x + 1] << 2) | (land[y + 1][x] << 3);
      int g = lawn[y][x] | (lawn[y][x + 1] << 1) | (lawn[y + 1][x + 1] << 2) | (lawn[y + 1][x] << 3);
      blit(prev, g ? ground[16 + g].second : ground[m].second, x * T, y * T);
      // Raised tiles are mostly transparent and go on after the ground of the same cell. Indices
      // 32 and 33, palm and bush, follow the 32 wall and hedge tiles.
      if (x == 3 && y == 2) blit(prev, high[32].second, x * T, y * T);
      if (x == 8 && y == 6) blit(prev, high[33].second, x * T, y * T);
      if (y == 7 && x >= 4 && x <= 6) blit(prev, high[y == 7 ? 15 : 0].second, x * T, y * T);
    }
  r.picture("../docs/art/preview_tiles.png", prev, "preview of the corner tiles");
  // Relies on picture() having just appended its entry to files, so nothing else may be registered
  // between these two lines.
  r.files.back().kind = "doc";
}

}  // namespace ag
