// The world map: ten island pages with their level paths, their silhouettes for the distance
// tint, level buttons, chests, crabs, clouds and the player marker (sheets Levels/levels and
// res/UI_bg, res/UI_bg1 … res/UI_bg9, res/UI_zhuangshi2).
#include <cmath>
#include <sstream>

#include "art.h"

namespace ag {

namespace {
const char* kSheet = "Levels/levels";
// Page images, outlines, stops and the preview share these pixel sizes. The row and column
// positions in mapStops() and the landmark height in island() are plain numbers chosen within
// them, so a new size needs those changed too.
const int kIW = 440, kIH = 560;

// One entry per page. The name goes into the frame descriptions and map_stops.json, rim colours
// the beach, the two ground colours form the gradient inside it, and deco picks the case in
// decoAt().
struct Theme {
  const char* name;
  Color ground, groundDark, rim;
  int deco;  // 0 palms, 1 rocks, 2 flowers, 3 snow, 4 lava, 5 cactus, 6 stars
};
// Built on first use: the palette lives in another file, so it must not be read during static
// initialisation.
const Theme* themes() {
  // A function-local static is initialised on the first call, which is what delays the reads of
  // pal::sand. Entries are in page order and pages count from 1, so callers index with page - 1.
  static const Theme t[10] = {
    {"sunny beach", hex(0x8ade5a), hex(0x5fbf42), pal::sand, 0},
    {"palm grove", hex(0x6fd06a), hex(0x49a84a), pal::sand, 0},
    {"coral bay", hex(0xa0e070), hex(0x70c050), hex(0xffd6c8), 2},
    {"rocky cliffs", hex(0x9ccf6a), hex(0x6fa84c), hex(0xd8d0c0), 1},
    {"lagoon", hex(0x7ee08a), hex(0x4fbf6a), pal::sand, 2},
    {"fire mountain", hex(0xb8c070), hex(0x8a9450), hex(0xe6c89a), 4},
    {"frost isle", hex(0xe8f6ff), hex(0xb8dcf4), hex(0xd4ecff), 3},
    {"deep jungle", hex(0x4fbf52), hex(0x2f9a40), pal::sand, 0},
    {"sand dunes", hex(0xf6d67a), hex(0xe0b050), hex(0xfff0c0), 5},
    {"star island", hex(0xb99cff), hex(0x8a6ae0), hex(0xffe8a0), 6},
};
  return t;
}

// The island outline: a wobbly blob filling the page.
std::vector<std::pair<double, double>> outline(int page) {
  // The seed depends on the page alone, so island() and silhouette() get the same outline from
  // separate calls and their images line up.
  Rng rng(1000 + page);
  std::vector<std::pair<double, double>> p;
  int n = 28;
  std::vector<double> k(n);
  for (int i = 0; i < n; ++i) k[i] = rng.range(0.8, 1.0);
  // Two smoothing passes turn the random radii into gentle bays. Each value counts double against
  // its two neighbours, and the indices wrap so there is no seam: 0.8 between two 1.0 values
  // becomes (1.6 + 2.0) / 4 = 0.9. Being averages, the results stay within the drawn range of 0.8
  // to 1.0.
  for (int it = 0; it < 2; ++it)
    for (int i = 0; i < n; ++i) k[i] = (k[i] * 2 + k[(i + 1) % n] + k[(i + n - 1) % n]) / 4;
  for (int i = 0; i < n; ++i) {
    double a = i * 2 * M_PI / n;
    // The half axes are 202 and 258, less than half the page, to leave room for the water ring. At
    // full radius the right edge is at 220 + 202 = 422, and growing it by 12 gives 434, still
    // inside 440.
    p.push_back({kIW / 2.0 + cos(a) * (kIW / 2.0 - 18) * k[i], kIH / 2.0 + sin(a) * (kIH / 2.0 - 22) * k[i]});
  }
  return p;
}

// Only builds the closed path; the caller fills or strokes it. A positive grow pushes each point
// away from the page centre by that many pixels and a negative one pulls it in, so one outline
// serves the water, the beach and the ground.
void smoothPath(cairo_t* cr, const std::vector<std::pair<double, double>>& p, double grow = 0) {
  int n = int(p.size());
  double cx = kIW / 2.0, cy = kIH / 2.0;
  auto at = [&](int i) {
    // Adding n before the modulo lets the loop ask for point -1 and point n. The division by l
    // below needs points away from the page centre; those from outline() are over 160 pixels from
    // it.
    auto q = p[(i + n) % n];
    double dx = q.first - cx, dy = q.second - cy, l = std::sqrt(dx * dx + dy * dy);
    return std::pair<double, double>{q.first + dx / l * grow, q.second + dy / l * grow};
  };
  cairo_new_sub_path(cr);
  for (int i = 0; i < n; ++i) {
    auto a = at(i), b = at(i + 1);
    // Segments join at the midpoints between neighbouring points, where both curves run along the
    // same edge, so there is no corner. The last segment ends midway between the last and first
    // points, exactly where the path began.
    auto m = std::pair<double, double>{(a.first + b.first) / 2, (a.second + b.second) / 2};
    if (i == 0) {
      auto z = at(-1);
      cairo_move_to(cr, (z.first + a.first) / 2, (z.second + a.second) / 2);
    }
    // Using the outline point for both control points pulls the curve towards it without passing
    // through it.
    cairo_curve_to(cr, a.first, a.second, a.first, a.second, m.first, m.second);
  }
  cairo_close_path(cr);
}

}  // namespace

// The ten stops of a page's path, bottom to top, in page-image pixels (y down).
std::vector<std::pair<double, double>> mapStops(int page) {
  // A serpentine of four rows (3, 2, 3, 2 stops), far enough apart for a button and its stars.
  // It starts right of the middle of the bottom row, where the first visit's guide points.
  static const double rows[4] = {432, 340, 248, 156};
  // Rows alternate in direction: right to left, left to right, and so on. List order is level
  // order, which the trail in island(), the JSON and previewMap() rely on. Even pages are mirrored
  // below, so x = 270 becomes 440 - 270 = 170 before the jitter.
  static const std::vector<std::vector<double>> xs = {{270, 165, 60}, {140, 300}, {325, 220, 115}, {165, 300}};
  std::vector<std::pair<double, double>> s;
  // The fixed seed per page makes each call return the same stops, so the painted plates, the
  // exported JSON and the preview buttons agree. Adding or reordering random draws here moves the
  // stops in all three.
  Rng rng(2000 + page);
  for (int r = 0; r < 4; ++r)
    for (double x : xs[r]) s.push_back({x + rng.range(-10, 10), rows[r] + rng.range(-8, 8)});
  // Odd pages run the other way round, so consecutive pages do not look alike.
  if (page % 2 == 0)
    for (auto& p : s) p.first = kIW - p.first;
  return s;
}

// Declared outside the unnamed namespace because its definition is outside too; decoAt() needs it
// before that point. A declaration inside the unnamed namespace would name a different function.
Color k_flower(Rng& rng);

namespace {
// (x, y) is the foot of the trunk and s the scale; the crown sits at (x + 6s, y - 36s). Trunk and
// fronds are each stroked twice, wide in ink and then narrower in colour, so the ink left at the
// sides forms the outline. For the trunk that is (8 - 4.5) / 2 = 1.75 s per side.
void palm(cairo_t* cr, double x, double y, double s) {
  cairo_move_to(cr, x, y);
  cairo_curve_to(cr, x + 4 * s, y - 14 * s, x + 2 * s, y - 26 * s, x + 6 * s, y - 36 * s);
  strokeOnly(cr, pal::ink, 8 * s);
  cairo_move_to(cr, x, y);
  cairo_curve_to(cr, x + 4 * s, y - 14 * s, x + 2 * s, y - 26 * s, x + 6 * s, y - 36 * s);
  strokeOnly(cr, pal::wood, 4.5 * s);
  for (int k = 0; k < 5; ++k) {
    // The five fronds fan out from straight up in steps of 0.75 radians, up to 1.5 to either side.
    // The extra 6 * s on the tip height makes the outer ones droop: their tips end near y - 31s,
    // below the crown, while the middle one reaches y - 46s.
    double a = -M_PI / 2 + (k - 2) * 0.75;
    double ex = x + 6 * s + cos(a) * 22 * s, ey = y - 36 * s + sin(a) * 16 * s + 6 * s;
    cairo_move_to(cr, x + 6 * s, y - 36 * s);
    cairo_curve_to(cr, x + 6 * s + cos(a) * 10 * s, y - 44 * s, ex, ey - 6 * s, ex, ey);
    strokeOnly(cr, pal::ink, 8 * s);
    cairo_move_to(cr, x + 6 * s, y - 36 * s);
    cairo_curve_to(cr, x + 6 * s + cos(a) * 10 * s, y - 44 * s, ex, ey - 6 * s, ex, ey);
    strokeOnly(cr, hex(0x46b84a), 5 * s);
  }
}

// The generator is shared with the placement loop in island(). Each call draws a scale and flowers
// draw a colour as well, so a change in the number of draws here shifts the decorations that
// follow on that page.
void decoAt(cairo_t* cr, int deco, double x, double y, Rng& rng) {
  double s = rng.range(0.8, 1.2);
  switch (deco) {
    case 0:
      palm(cr, x, y, s);
      break;
    case 1:
      ellipsePath(cr, x, y, 14 * s, 10 * s);
      fillStroke(cr, pal::stone, pal::ink, 2.5);
      ellipsePath(cr, x - 4 * s, y - 3 * s, 6 * s, 3 * s);
      fillOnly(cr, withAlpha(pal::white, 0.6));
      break;
    case 2:
      // The petals are collected in one path and filled together, so a flower uses a single random
      // colour.
      for (int k = 0; k < 5; ++k) {
        double a = k * 2 * M_PI / 5;
        circlePath(cr, x + cos(a) * 5 * s, y + sin(a) * 5 * s, 4 * s);
      }
      fillStroke(cr, k_flower(rng), pal::ink, 1.5);
      circlePath(cr, x, y, 3 * s);
      fillOnly(cr, pal::gold);
      break;
    case 3:
      polyPath(cr, {{x - 14 * s, y}, {x, y - 30 * s}, {x + 14 * s, y}});
      fillStroke(cr, hex(0xf4fbff), pal::ink, 2.5);
      polyPath(cr, {{x - 6 * s, y - 18 * s}, {x, y - 30 * s}, {x + 6 * s, y - 18 * s}});
      fillOnly(cr, pal::white);
      break;
    case 4:
      ellipsePath(cr, x, y, 12 * s, 8 * s);
      fillStroke(cr, hex(0x6a5a5a), pal::ink, 2.5);
      ellipsePath(cr, x, y - 1, 5 * s, 3 * s);
      fillOnly(cr, hex(0xff8a3a));
      break;
    case 5:
      roundRectPath(cr, x - 5 * s, y - 30 * s, 10 * s, 30 * s, 5 * s);
      roundRectPath(cr, x - 14 * s, y - 22 * s, 7 * s, 12 * s, 3.5 * s);
      roundRectPath(cr, x + 7 * s, y - 26 * s, 7 * s, 14 * s, 3.5 * s);
      fillStroke(cr, hex(0x5fbf52), pal::ink, 2.5);
      break;
    // Also catches values without a case of their own; in the theme table that is 6.
    default:
      starPath(cr, x, y - 10 * s, 12 * s, 5 * s, 5);
      fillStroke(cr, pal::gold, pal::ink, 2.5);
      break;
  }
}
}  // namespace

Color k_flower(Rng& rng) {
  Color c[] = {hex(0xff7aa8), hex(0xfff07a), hex(0xffffff), hex(0xff9a5a)};
  return c[rng.next() % 4];
}

namespace {
// Paints from back to front: water, beach, ground, surf, landmark, decorations, trail, stop
// plates, page number. Each layer hides part of the one before, so the order matters. The page
// must be 1 to 10, because it indexes the theme table unchecked.
Surf island(int page) {
  const Theme& t = themes()[page - 1];
  auto out = outline(page);
  auto stops = mapStops(page);
  Surf s = draw(kIW, kIH, [&](cairo_t* cr) {
    // Shallow water ring, sand, ground.
    smoothPath(cr, out, 12);
    fillOnly(cr, withAlpha(pal::shallow, 0.85));
    smoothPath(cr, out, 0);
    fillVGrad(cr, 0, kIH, lighter(t.rim, 0.2), t.rim);
    strokeOnly(cr, darker(t.rim, 0.3), 3);
    // Pulling the outline in by 26 leaves a band of beach about that wide around the ground.
    smoothPath(cr, out, -26);
    fillVGrad(cr, 0, kIH, lighter(t.ground, 0.15), t.groundDark);
    strokeOnly(cr, pal::ink, 3.5);
    // Surf line.
    smoothPath(cr, out, 6);
    double dash[] = {18, 12};
    // The offset starts the dash pattern at a different place from page to page; page 1 begins 3
    // pixels into the first dash.
    cairo_set_dash(cr, dash, 2, page * 3);
    strokeOnly(cr, withAlpha(pal::white, 0.85), 3);
    // The dash pattern stays in the cairo context, so without this reset the outlines stroked
    // later would be broken up too.
    cairo_set_dash(cr, nullptr, 0, 0);
    // Theme landmark in the middle-top.
    double lx = kIW / 2.0, ly = 94;
    // Scales about the point (lx, ly): it is moved to the origin, shrunk and moved back. The
    // shapes below are written at full size and come out at 60%, so the volcano's foot lands at 94
    // + 60 * 0.6 = 130, just above the plates of the top row. The restore afterwards keeps the
    // scale off the decorations and the trail.
    cairo_save(cr);
    cairo_translate(cr, lx, ly);
    cairo_scale(cr, 0.6, 0.6);
    cairo_translate(cr, -lx, -ly);
    if (page == 6) {
      polyPath(cr, {{lx - 90, ly + 60}, {lx - 24, ly - 50}, {lx + 24, ly - 50}, {lx + 90, ly + 60}});
      fillVGrad(cr, ly - 50, ly + 60, hex(0x9a7a6a), hex(0x6a4a4a));
      strokeOnly(cr, pal::ink, 3);
      ellipsePath(cr, lx, ly - 50, 24, 8);
      fillStroke(cr, hex(0xff6a2a), pal::ink, 2.5);
    } else if (page == 7) {
      polyPath(cr, {{lx - 80, ly + 50}, {lx, ly - 60}, {lx + 80, ly + 50}});
      fillVGrad(cr, ly - 60, ly + 50, pal::white, hex(0xb8dcf4));
      strokeOnly(cr, pal::ink, 3);
    } else if (page == 10) {
      starPath(cr, lx, ly, 60, 26, 5);
      fillVGrad(cr, ly - 60, ly + 60, hex(0xfff6a0), pal::gold);
      strokeOnly(cr, pal::ink, 3.5);
    } else {
      ellipsePath(cr, lx, ly + 10, 70, 36);
      fillOnly(cr, withAlpha(darker(t.ground, 0.15), 0.6));
    }
    cairo_restore(cr);
    // Decorations away from the path.
    Rng rng(3000 + page);
    // These are 44 attempts, not 44 decorations: a spot within 44 pixels of a stop is dropped and
    // not retried. The radius range of 0.45 to 0.82 keeps them in a ring, away from the centre and
    // the shore.
    for (int k = 0; k < 44; ++k) {
      double a = rng.range(0, 2 * M_PI), rr = rng.range(0.45, 0.82);
      double x = kIW / 2.0 + cos(a) * (kIW / 2.0 - 40) * rr, y = kIH / 2.0 + sin(a) * (kIH / 2.0 - 50) * rr;
      bool near = false;
      for (auto st : stops)
        if (std::hypot(st.first - x, st.second - y) < 44) near = true;
      if (near) continue;
      // Every third attempt is a flower whatever the theme, which mixes some colour into each
      // page. Only the distance to the stops is tested, so a decoration may lie under the trail,
      // which is painted later.
      decoAt(cr, (k % 3 == 0) ? 2 : t.deco, x, y, rng);
    }
    // The path: a dotted trail between the ten stops.
    cairo_move_to(cr, stops[0].first, stops[0].second);
    // Both control points lie at the mean height of the two stops, one under each stop's x.
    // Between rows this gives an S-curve that leaves and arrives vertically; within a row the
    // heights nearly match, so the trail is almost straight.
    for (size_t i = 1; i < stops.size(); ++i) {
      auto a = stops[i - 1], b = stops[i];
      cairo_curve_to(cr, a.first, (a.second + b.second) / 2, b.first, (a.second + b.second) / 2, b.first, b.second);
    }
    strokeOnly(cr, withAlpha(hex(0x8a5a2a), 0.55), 16);
    // The same curve is built again for the light dashes on top of the brown band. Keep both loops
    // identical, or the dashes leave the trail.
    cairo_move_to(cr, stops[0].first, stops[0].second);
    for (size_t i = 1; i < stops.size(); ++i) {
      auto a = stops[i - 1], b = stops[i];
      cairo_curve_to(cr, a.first, (a.second + b.second) / 2, b.first, (a.second + b.second) / 2, b.first, b.second);
    }
    // Marks of 2 pixels with gaps of 14 make the trail look dotted.
    double d2[] = {2, 14};
    cairo_set_dash(cr, d2, 2, 0);
    strokeOnly(cr, hex(0xfff6e0), 7);
    cairo_set_dash(cr, nullptr, 0, 0);
    // The plates come after the trail so that they cover it at each stop. They sit slightly below
    // the stop point, as the ground under a button.
    for (auto st : stops) {
      ellipsePath(cr, st.first, st.second + 6, 32, 17);
      fillStroke(cr, hex(0xf6e2b0), withAlpha(hex(0x8a5a2a), 0.8), 3);
      ellipsePath(cr, st.first, st.second + 2, 24, 10);
      fillOnly(cr, withAlpha(pal::white, 0.35));
    }
    // Page number flag-stone at the bottom.
    TextStyle ns = goldStyle(26);
    roundRectPath(cr, kIW / 2.0 - 34, kIH - 60, 68, 34, 12);
    fillStroke(cr, hex(0xfff6e0), pal::ink, 3);
    textAt(cr, std::to_string(page), kIW / 2.0, kIH - 44, ns);
  });
  return s;
}

// Has the page's size and grows the outline by 12 like the water ring, so it covers the island
// including its shallow water when laid over the page image.
Surf silhouette(int page) {
  auto out = outline(page);
  return draw(kIW, kIH, [&](cairo_t* cr) {
    smoothPath(cr, out, 12);
    fillOnly(cr, pal::white);
  });
}

// Bob, legs and claws depend only on whether the frame is odd, so frames 0 and 2 of the plain crab
// are identical. The hermit also has a waving claw that tells them apart.
Surf crab(int frame, Color c, bool hermit) {
  return draw(72, 60, [&](cairo_t* cr) {
    double bob = (frame % 2) ? -2 : 0;
    double leg = (frame % 2) ? 4 : -4;
    for (int s = -1; s <= 1; s += 2)
      for (int k = 0; k < 3; ++k) {
        cairo_move_to(cr, 36 + s * 10, 38 + k * 4 + bob);
        // The middle leg of each side moves against the two outer ones, by 2 pixels either way,
        // which reads as walking.
        cairo_line_to(cr, 36 + s * (22 + k * 3), 46 + k * 4 + (k % 2 ? leg : -leg) * 0.5);
      }
    strokeOnly(cr, pal::ink, 3);
    if (hermit) {
      // A snail-like shell on its back.
      circlePath(cr, 40, 30 + bob, 17);
      fillVGrad(cr, 13, 47, hex(0xfff0e0), hex(0xf0a07a));
      strokeOnly(cr, pal::ink, 3);
      // The second arc starts at the angle where the first ends but with a smaller radius. Cairo
      // joins them with a short line, and the result looks like a spiral.
      cairo_arc(cr, 40, 30 + bob, 10, 0, 1.6 * M_PI);
      cairo_arc(cr, 40, 30 + bob, 4, 1.6 * M_PI, 2.6 * M_PI);
      strokeOnly(cr, withAlpha(pal::woodDark, 0.8), 2);
      // The claw goes through 0, -8, -4, 0 over the four frames: a quick lift and a slower return.
      double wave = frame == 1 ? -8 : (frame == 2 ? -4 : 0);
      ellipsePath(cr, 20, 34 + bob + wave, 7, 5);
      fillStroke(cr, c, pal::ink, 2.5);
      for (int s = -1; s <= 1; s += 2) {
        circlePath(cr, 24 + s * 4, 22 + bob, 3.5);
        fillStroke(cr, pal::white, pal::ink, 1.5);
      }
    } else {
      ellipsePath(cr, 36, 34 + bob, 18, 13);
      fillBall(cr, 36, 34 + bob, 18, c);
      strokeOnly(cr, pal::ink, 3);
      for (int s = -1; s <= 1; s += 2) {
        double claw = frame % 2 ? 3 : 0;
        circlePath(cr, 36 + s * 24, 22 + bob - claw, 7);
        fillStroke(cr, c, pal::ink, 2.5);
        cairo_move_to(cr, 36 + s * 24, 18 + bob - claw);
        cairo_line_to(cr, 36 + s * 24, 24 + bob - claw);
        strokeOnly(cr, pal::ink, 2);
        cairo_move_to(cr, 36 + s * 6, 24 + bob);
        cairo_line_to(cr, 36 + s * 7, 14 + bob);
        strokeOnly(cr, pal::ink, 2.5);
        circlePath(cr, 36 + s * 7, 13 + bob, 4);
        fillStroke(cr, pal::white, pal::ink, 1.5);
        circlePath(cr, 36 + s * 7, 13 + bob, 1.6);
        fillOnly(cr, pal::ink);
      }
      cairo_move_to(cr, 31, 38 + bob);
      cairo_curve_to(cr, 34, 41 + bob, 38, 41 + bob, 41, 38 + bob);
      strokeOnly(cr, pal::ink, 2);
    }
  });
}

Surf chest(bool open) {
  return withShadow(draw(76, 70, [&](cairo_t* cr) {
                      roundRectPath(cr, 8, 30, 60, 34, 6);
                      fillVGrad(cr, 30, 64, pal::wood, pal::woodDark);
                      strokeOnly(cr, pal::ink, 3);
                      // The open lid is a trapezoid tilted back above the body, with a glow and
                      // sparkles at the opening; the closed lid is an arch over the same edge.
                      if (open) {
                        polyPath(cr, {{8, 30}, {68, 30}, {62, 8}, {14, 8}});
                        fillVGrad(cr, 8, 30, darker(pal::woodDark, 0.2), pal::woodDark);
                        strokeOnly(cr, pal::ink, 3);
                        ellipsePath(cr, 38, 32, 26, 7);
                        fillOnly(cr, hex(0xfff6a0));
                        for (int i = 0; i < 3; ++i) {
                          starPath(cr, 24 + i * 14, 22 - (i % 2) * 8, 6, 2.5, 4, 0);
                          fillOnly(cr, pal::white);
                        }
                      } else {
                        cairo_move_to(cr, 8, 32);
                        cairo_curve_to(cr, 8, 8, 68, 8, 68, 32);
                        cairo_close_path(cr);
                        fillVGrad(cr, 10, 32, lighter(pal::wood, 0.2), pal::wood);
                        strokeOnly(cr, pal::ink, 3);
                      }
                      for (int x : {18, 54}) {
                        // The gold bands end at the foot of the body, y = 64, in both states (30 +
                        // 34 or 12 + 52). Closed, they start at 12 so that they run over the lid
                        // as well.
                        cairo_rectangle(cr, x - 3, open ? 30 : 12, 6, open ? 34 : 52);
                        fillOnly(cr, pal::gold);
                      }
                      roundRectPath(cr, 31, 26, 14, 14, 3);
                      fillStroke(cr, pal::gold, pal::ink, 2.5);
                    }),
                    0, 3, 3, 0.4);
}

Surf levelButton(int look) {  // 0 normal, 1 pressed, 2 locked, 3 passed
  Color c = look == 3 ? pal::gold : (look == 2 ? hex(0xa5adbd) : hex(0x5fc0ff));
  // A pressed button moves its face down by 2 while the dark base stays put. The visible edge at
  // the bottom shrinks from 4 pixels to 2, so the button looks pushed in.
  double off = look == 1 ? 2 : 0;
  return draw(72, 72, [&](cairo_t* cr) {
    ellipsePath(cr, 36, 44, 32, 24);
    fillOnly(cr, darker(c, 0.5));
    ellipsePath(cr, 36, 38 + off, 32, 26);
    fillVGrad(cr, 12, 64, lighter(c, 0.35), look == 1 ? darker(c, 0.15) : c);
    strokeOnly(cr, pal::ink, 3.5);
    ellipsePath(cr, 36, 32 + off, 22, 8);
    fillOnly(cr, withAlpha(pal::white, 0.4));
    if (look == 2) {
      // With y pointing down, the angles from pi to two pi are the upper half of the circle, the
      // shackle of the padlock. The lock body is painted afterwards and covers its ends.
      cairo_arc(cr, 36, 34, 8, M_PI, 2 * M_PI);
      strokeOnly(cr, pal::ink, 6);
      cairo_arc(cr, 36, 34, 8, M_PI, 2 * M_PI);
      strokeOnly(cr, pal::stone, 3);
      roundRectPath(cr, 25, 34, 22, 16, 4);
      fillStroke(cr, pal::goldDark, pal::ink, 2.5);
    }
  });
}
}  // namespace

// Adds the map's images and the stop list to the shared registry. previewMap() looks up several of
// these frames by name, so this has to run first and those names must match there.
void artMap() {
  Registry& r = reg();
  // Pages: page p on sheet UI_bg{p} (page 10 on UI_bg).
  std::ostringstream paths;
  // The JSON is put together by hand without escaping, so theme names must not contain quotes or
  // backslashes.
  paths << "{\n  \"page_size\": [" << kIW << ", " << kIH << "],\n  \"pages\": [\n";
  for (int p = 1; p <= 10; ++p) {
    std::string sheet = p == 10 ? "res/UI_bg" : "res/UI_bg" + std::to_string(p);
    r.frame(sheet, "UI_WorldMap_map" + std::to_string(p) + ".png", island(p),
            "world map page " + std::to_string(p) + " (" + themes()[p - 1].name + "), image \"Image_map" +
                std::to_string(p) + "\"");
    r.frame(sheet, "UI_WorldMap_dao" + std::to_string(p) + ".png", silhouette(p),
            "island silhouette of page " + std::to_string(p) + " (blue mask shader)");
    paths << "    {\"page\": " << p << ", \"theme\": \"" << themes()[p - 1].name << "\", \"stops\": [";
    auto st = mapStops(p);
    // Stops are measured from the top but exported from the bottom, so y is flipped: 432 becomes
    // 560 - 432 = 128. Values are rounded to whole pixels.
    for (size_t i = 0; i < st.size(); ++i)
      paths << (i ? ", " : "") << "[" << int(std::lround(st[i].first)) << ", " << int(std::lround(kIH - st[i].second)) << "]";
    // JSON allows no comma after the last element, so page 10 gets none.
    paths << "]}" << (p < 10 ? "," : "") << "\n";
  }
  paths << "  ]\n}\n";
  r.textFile("../docs/art/map_stops.json", paths.str(), "layout-aid",
             "level stops of each page (x, y from the bottom-left of the page image)");

  r.frame(kSheet, "UI_WorldMap_GK_No.png", levelButton(0), "level button (normal)");
  r.frame(kSheet, "UI_WorldMap_GK_An.png", levelButton(1), "level button (pressed)");
  r.frame(kSheet, "UI_WorldMap_GK_Suo.png", levelButton(2), "level button (locked: disabled look)");
  r.frame(kSheet, "UI_WorldMap_GK_Yse.png", levelButton(3), "passed level button");
  r.frame(kSheet, "UI_WorldMap_xing.png", starIcon(20, pal::gold), "star of a passed level");
  r.frame(kSheet, "UI_WorldMap_xingbg.png", draw(76, 30, [&](cairo_t* cr) {
            roundRectPath(cr, 2, 2, 72, 26, 13);
            fillStroke(cr, withAlpha(hex(0x1c325a), 0.75), pal::white, 2.5);
            for (int i = 0; i < 3; ++i) {
              // Three faint stars at x = 16, 38 and 60, centred on the 76 pixel plate.
              starPath(cr, 16 + i * 22, 15, 9, 4, 5);
              fillOnly(cr, withAlpha(pal::white, 0.3));
            }
          }),
          "star background under a level button");
  r.frame(kSheet, "UI_WorldMap_baoxiang.png", chest(false), "skill chest on the map (closed)");
  r.frame(kSheet, "UI_WorldMap_baoxiangkai.png", chest(true), "skill chest on the map (opened)");
  r.frame(kSheet, "UI_WorldMap_qizi.png", withShadow(draw(60, 84, [&](cairo_t* cr) {
                                              roundRectPath(cr, 8, 6, 6, 74, 3);
                                              fillStroke(cr, pal::wood, pal::ink, 2.5);
                                              polyPath(cr, {{14, 10}, {54, 20}, {14, 36}});
                                              fillStroke(cr, pal::white, pal::ink, 3);
                                            }),
                                            0, 3, 3, 0.4),
          "flag of an unfinished page (image \"Image_qizi%d\")");
  // Player marker: the red ball on a pin (anchor middle-bottom).
  {
    FaceSpec f;
    f.brow = -0.6;
    f.mouth = Mouth::Smirk;
    // One ball picture serves both the pin and the parachute below, so the two markers show the
    // same face.
    Surf b = ballIcon(44, pal::red, f, false);
    Surf icon = draw(64, 86, [&](cairo_t* cr) {
      polyPath(cr, {{22, 50}, {42, 50}, {32, 82}});
      fillStroke(cr, pal::white, pal::ink, 3);
      // The offsets place the ball's centre at (32, 30), whatever its size. It is painted after
      // the pin and hides the pin's flat top.
      cairo_set_source_surface(cr, b.raw(), 32 - b.w() / 2.0, 30 - b.h() / 2.0);
      cairo_paint(cr);
    });
    r.frame(kSheet, "lv_map_icon.png", withShadow(icon, 0, 3, 3, 0.4), "player marker on the map (anchor bottom)");
    Surf para = draw(120, 150, [&](cairo_t* cr) {
      cairo_move_to(cr, 8, 56);
      // The control points lie above the image, but the curve itself peaks at (2 * 56 - 6 * 6) / 8
      // = 9.5, so the canopy is not cut off.
      cairo_curve_to(cr, 8, -6, 112, -6, 112, 56);
      for (int k = 4; k >= 0; --k) cairo_curve_to(cr, 8 + k * 26 + 13, 48, 8 + k * 26 + 13, 48, 8 + k * 26, 56);
      cairo_close_path(cr);
      fillVGrad(cr, 0, 56, hex(0xff8a7a), hex(0xe8402e));
      strokeOnly(cr, pal::ink, 3);
      // The ribs end at x = 34, 60 and 86, where the scallops of the lower edge meet. Changing the
      // 26 pixel spacing means changing both loops.
      for (int k = 1; k < 4; ++k) {
        cairo_move_to(cr, 60, 6);
        cairo_line_to(cr, 8 + k * 26, 56);
      }
      strokeOnly(cr, withAlpha(pal::white, 0.6), 3);
      // The cords meet at (60, 104); the ball is centred 14 pixels lower and painted over them.
      for (double x : {10.0, 60.0, 110.0}) {
        cairo_move_to(cr, x, 56);
        cairo_line_to(cr, 60, 104);
      }
      strokeOnly(cr, pal::ink, 1.8);
      cairo_set_source_surface(cr, b.raw(), 60 - b.w() / 2.0, 118 - b.h() / 2.0);
      cairo_paint(cr);
    });
    r.frame(kSheet, "lv_map_jiangluosan.png", withShadow(para, 0, 4, 3, 0.35), "red ball parachuting onto the map");
  }
  r.frame(kSheet, "m_level_islandcloud.png", cloudShape(260, 110, withAlpha(pal::white, 0.92), withAlpha(hex(0xb8d8f0), 0.9), 2, 4, 55),
          "cloud drifting across the map");
  r.frame(kSheet, "lv_cloud1.png", cloudShape(480, 150, withAlpha(pal::white, 0.95), withAlpha(hex(0xcfe6f8), 0.9), 2, 7, 56),
          "cloud bank in the map sky");
  std::vector<Surf> crabA, hermitA;
  for (int i = 0; i < 4; ++i) crabA.push_back(withShadow(crab(i, hex(0xff6a4a), false), 0, 3, 2, 0.35));
  for (int i = 0; i < 4; ++i) hermitA.push_back(withShadow(crab(i, hex(0xff8a5a), true), 0, 3, 2, 0.35));
  r.anim(kSheet, "lv_map_pangxie", crabA, "crab walking on page 1");
  r.anim(kSheet, "lv_map_jjxie", hermitA, "hermit crab waving on page 1");
  std::vector<Surf> land, glint;
  for (int i = 0; i < 5; ++i) {
    // Runs from 0 in the first frame to 1 in the last (4 / 4.0) and drives the spreading,
    // shrinking and fading.
    double t = i / 4.0;
    land.push_back(draw(120, 80, [&](cairo_t* cr) {
      // Reseeding inside each frame gives every puff the same random size factor throughout. A
      // generator shared by the frames would make the dust flicker.
      Rng rng(12);
      for (int k = 0; k < 8; ++k) {
        // The spacing of the puffs widens from 10 to 18 pixels, and the middle ones rise up to 10
        // pixels more as t grows.
        double x = 60 + (k - 3.5) * (10 + t * 8), y = 62 - sin((k + 0.5) / 8 * M_PI) * 10 * t;
        circlePath(cr, x, y, (9 - t * 5) * rng.range(0.8, 1.2));
        fillOnly(cr, withAlpha(hex(0xf4e4c0), 0.9 * (1 - t * 0.7)));
      }
      for (int k = 0; k < 5; ++k) {
        starPath(cr, 20 + k * 20, 30 - t * 20 + (k % 2) * 10, 6 * (1 - t) + 1, 2, 4, 0);
        fillOnly(cr, withAlpha(pal::gold, 1 - t * 0.8));
      }
    }));
  }
  for (int i = 0; i < 6; ++i) {
    glint.push_back(draw(80, 80, [&](cairo_t* cr) {
      // Strength over the six frames is 0, 0.5, 0.87, 1, 0.87, 0.5. The next value would be 0
      // again, so the animation loops without a jump.
      double a = sin(i / 6.0 * M_PI);
      starPath(cr, 52, 26, 4 + 10 * a, 2 + 2 * a, 4, i * 8);
      fillOnly(cr, withAlpha(pal::white, 0.3 + 0.7 * a));
      circlePath(cr, 40, 40, 30);
      cairo_pattern_t* g = cairo_pattern_create_radial(40, 40, 4, 40, 40, 32);
      cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.5, 0.35 * a);
      cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.95, 0.5, 0);
      cairo_set_source(cr, g);
      cairo_fill(cr);
      // The context holds its own reference to the pattern, so this only gives up ours; leaving it
      // out would leak one pattern per frame.
      cairo_pattern_destroy(g);
    }));
  }
  r.anim(kSheet, "box_act", land, "dust and sparks as a skill chest lands");
  r.anim(kSheet, "box_lv_act", glint, "glint on a skill chest not reached yet");

  // Transition clouds (four central ones, eight around the edges).
  r.frame("res/UI_zhuangshi2", "load_clould_0.png", cloudShape(320, 260, pal::white, hex(0xc8e0f4), 3, 4, 61),
          "transition cloud (centre)");
  r.frame("res/UI_zhuangshi2", "load_clould_1.png", cloudShape(300, 230, pal::white, hex(0xc8e0f4), 3, 3, 62),
          "transition cloud (edges)");
}

}  // namespace ag

namespace ag {

// The ten pages side by side over the map sky, with level buttons on their stops:
// docs/art/preview_map.png.
void previewMap() {
  // Returns the first frame with that name, or a 1 by 1 surface if there is none. A misspelt name
  // or a missing artMap() call therefore leaves a gap in the picture instead of stopping the tool.
  auto find = [](const std::string& n) {
    for (const auto& f : reg().frames)
      if (f.name == n) return f.img;
    return Surf(1, 1);
  };
  const double k = 0.42;
  // Each cell is a scaled page plus 10 pixels of spacing: 184 + 10 = 194 wide and 235 + 10 = 245
  // high.
  const int cw = int(kIW * k) + 10, ch = int(kIH * k) + 10;
  Surf out = draw(cw * 5, ch * 2, [&](cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, cw * 5, ch * 2);
    fillVGrad(cr, 0, ch * 2, hex(0x5cc2ff), hex(0x2f8fe0));
    Surf btn = find("UI_WorldMap_GK_Yse.png"), cur = find("UI_WorldMap_GK_No.png"), lock = find("UI_WorldMap_GK_Suo.png");
    for (int p = 1; p <= 10; ++p) {
      // Five pages to a row: page 7 goes to column 1, row 1, at (199, 250).
      double x0 = ((p - 1) % 5) * cw + 5, y0 = ((p - 1) / 5) * ch + 5;
      cairo_save(cr);
      cairo_translate(cr, x0, y0);
      // From here on coordinates are page pixels, so the values from mapStops() can be used as
      // they are.
      cairo_scale(cr, k, k);
      Surf page = find("UI_WorldMap_map" + std::to_string(p) + ".png");
      cairo_set_source_surface(cr, page.raw(), 0, 0);
      cairo_paint(cr);
      auto stops = mapStops(p);
      for (size_t i = 0; i < stops.size(); ++i) {
        // Page 1 shows a game in progress: four passed levels, the fifth open and the rest locked.
        // The other pages are fully locked.
        const Surf& b = p == 1 ? (i < 4 ? btn : (i == 4 ? cur : lock)) : lock;
        cairo_set_source_surface(cr, b.raw(), stops[i].first - b.w() / 2.0, stops[i].second - b.h() / 2.0 - 4);
        cairo_paint(cr);
      }
      cairo_restore(cr);
    }
  });
  reg().picture("../docs/art/preview_map.png", out, "the ten world map pages");
  // Relabels whatever entry is last in the list, so it must directly follow the picture() call.
  reg().files.back().kind = "doc";
}

}  // namespace ag
