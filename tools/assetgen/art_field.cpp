// The play field: obstacles and mechanisms seen from above (sheet maps/MapRes).
#include <algorithm>
#include <cmath>

#include "art.h"

namespace ag {

namespace {
const char* kSheet = "maps/MapRes";

// Makes a drop shadow with the outline of s. cairo_mask_surface uses s only for its alpha, so its
// colours do not matter, and the dark blue is laid down at that alpha times the argument. The
// result keeps the size of s, so picture and shadow line up when placed at the same point plus an
// offset. s itself is not changed.
Surf shadowOf(const Surf& s, int blurR, double alpha) {
  Surf sh = draw(s.w(), s.h(), [&](cairo_t* cr) {
    cairo_set_source_rgba(cr, 0.06, 0.1, 0.25, alpha);
    cairo_mask_surface(cr, s.raw(), 0, 0);
  });
  blur(sh, blurR);
  return sh;
}

// Adds a closed, rounded nine-sided outline to the current path and paints nothing; the caller
// fills and strokes it. Corner distances lie between 0.86 and 1.0 of r, and the curves stay inside
// the polygon of the corners, so the shape does not reach beyond r from (cx, cy).
void rock(cairo_t* cr, double cx, double cy, double r, uint64_t seed) {
  Rng rng(seed);
  std::vector<std::pair<double, double>> p;
  int n = 9;
  for (int i = 0; i < n; ++i) {
    double a = i * 2 * M_PI / n, rr = r * rng.range(0.86, 1.0);
    p.push_back({cx + cos(a) * rr, cy + sin(a) * rr * 0.95});
  }
  cairo_new_sub_path(cr);
  for (int i = 0; i < n; ++i) {
    auto a = p[i], b = p[(i + 1) % n];
    double mx = (a.first + b.first) / 2, my = (a.second + b.second) / 2;
    if (i == 0) cairo_move_to(cr, mx, my);
    auto c = p[(i + 1) % n], d = p[(i + 2) % n];
    double nx = (c.first + d.first) / 2, ny = (c.second + d.second) / 2;
    // Runs from the midpoint of one side to the midpoint of the next, with the corner between them
    // as both control points. Neighbouring curves meet on a side in the same direction, so no kink
    // shows. In the last pass, i = 8, the corner is p[0] and the end is the midpoint of p[0] and
    // p[1], where the path began.
    cairo_curve_to(cr, c.first, c.second, c.first, c.second, nx, ny);
  }
  cairo_close_path(cr);
}

// Draws a boulder of radius r on a square canvas with about 5 px around it for the outline: r = 20
// gives 50 px, r = 35 gives 80. Shading, crack, moss and highlight are placed as fractions of r,
// so they scale with it.
Surf stone(double r, uint64_t seed) {
  int s = int(r * 2 + 10);
  return draw(s, s, [&](cairo_t* cr) {
    double c = s / 2.0;
    rock(cr, c, c, r, seed);
    cairo_pattern_t* g = cairo_pattern_create_radial(c - r * 0.35, c - r * 0.45, r * 0.1, c, c, r * 1.05);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.9, 0.93, 0.97);
    cairo_pattern_add_color_stop_rgb(g, 0.6, pal::stone.r, pal::stone.g, pal::stone.b);
    cairo_pattern_add_color_stop_rgb(g, 1, pal::stoneDark.r, pal::stoneDark.g, pal::stoneDark.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    strokeOnly(cr, pal::ink, std::max(2.5, r * 0.09));
    // Cracks and a patch of moss.
    Rng rng(seed + 5);
    cairo_move_to(cr, c + r * 0.1, c - r * 0.1);
    cairo_line_to(cr, c + r * 0.4, c + r * 0.15);
    cairo_line_to(cr, c + r * 0.35, c + r * 0.45);
    strokeOnly(cr, withAlpha(pal::stoneDark, 0.9), std::max(1.5, r * 0.06));
    ellipsePath(cr, c - r * 0.35, c + r * 0.45, r * 0.3, r * 0.14);
    fillOnly(cr, withAlpha(pal::grassDark, 0.75));
    ellipsePath(cr, c - r * 0.35, c - r * 0.45, r * 0.28, r * 0.12);
    fillOnly(cr, withAlpha(pal::white, 0.6));
  });
}
}  // namespace

// Draws and registers the field pictures. Some carry their shadow in the same picture through
// withShadow; plank, starfish, bottle, box and cannon register a separate one from shadowOf, which
// can be placed and turned on its own. Such a shadow is made from the finished surface, so that
// has to be drawn first.
void artField() {
  Registry& r = reg();
  r.frame(kSheet, "stone_small.png", withShadow(stone(20, 3), 0, 4, 3, 0.45), "small stone obstacle (r 20)");
  r.frame(kSheet, "stone_big.png", withShadow(stone(35, 8), 0, 5, 4, 0.45), "big stone obstacle (r 35)");
  r.frame(kSheet, "shell.png", withShadow(draw(90, 90, [&](cairo_t* cr) {
                                 // A scallop shell, hinge at the bottom.
                                 double cx = 45, cy = 48;
                                 cairo_move_to(cr, cx, cy + 34);
                                 for (int i = 0; i <= 8; ++i) {
                                   // With y pointing down, pi to 2 pi is the upper half, from the
                                   // left end over the top to the right. Odd points sit at 35 px
                                   // instead of 38, which gives the scalloped edge.
                                   double a = M_PI + i * M_PI / 8;
                                   double rr = 38 + ((i % 2) ? -3 : 0);
                                   cairo_line_to(cr, cx + cos(a) * rr, cy + 4 + sin(a) * rr);
                                 }
                                 cairo_close_path(cr);
                                 fillVGrad(cr, cy - 36, cy + 34, hex(0xfff0e4), hex(0xffa9a0));
                                 strokeOnly(cr, pal::ink, 3);
                                 // Ribs 1 to 7 skip the two end points, which lie on the outline.
                                 // At 33 px they stop short of the 35 px dips, and the hinge plate
                                 // drawn afterwards covers the spot where they meet.
                                 for (int i = 1; i < 8; ++i) {
                                   double a = M_PI + i * M_PI / 8;
                                   cairo_move_to(cr, cx, cy + 30);
                                   cairo_line_to(cr, cx + cos(a) * 33, cy + 4 + sin(a) * 33);
                                 }
                                 strokeOnly(cr, withAlpha(hex(0xd06a70), 0.8), 2);
                                 roundRectPath(cr, cx - 12, cy + 28, 24, 10, 4);
                                 fillStroke(cr, hex(0xffc3b8), pal::ink, 2.5);
                               }),
                               0, 4, 3, 0.4),
          "shell obstacle (r 40)");

  // Plank with its shadow and nail.
  Surf plank = draw(184, 59, [&](cairo_t* cr) {
    roundRectPath(cr, 2, 2, 180, 55, 10);
    fillVGrad(cr, 2, 57, lighter(pal::wood, 0.2), pal::wood);
    strokeOnly(cr, pal::ink, 3.5);
    Rng rng(11);
    for (int i = 0; i < 5; ++i) {
      double y = 10 + i * 10 + rng.range(-2, 2);
      cairo_move_to(cr, 10, y);
      cairo_curve_to(cr, 60, y + rng.range(-4, 4), 120, y + rng.range(-4, 4), 174, y);
    }
    strokeOnly(cr, withAlpha(pal::woodDark, 0.55), 1.6);
    ellipsePath(cr, 130, 30, 9, 5);
    strokeOnly(cr, withAlpha(pal::woodDark, 0.8), 1.8);
    for (int x : {16, 168}) {
      circlePath(cr, x, 29.5, 3.5);
      fillOnly(cr, withAlpha(pal::woodDark, 0.9));
    }
    roundRectPath(cr, 12, 6, 160, 5, 2.5);
    fillOnly(cr, withAlpha(pal::white, 0.35));
  });
  r.frame(kSheet, "Game6_map_muban.png", plank, "plank obstacle (180 x 55)");
  r.frame(kSheet, "Game6_map_mubanyingzi.png", shadowOf(plank, 4, 0.45), "plank shadow");
  r.frame(kSheet, "nail.png", draw(18, 18, [&](cairo_t* cr) {
            circlePath(cr, 9, 9, 6.5);
            cairo_pattern_t* g = cairo_pattern_create_radial(7, 7, 1, 9, 9, 7);
            cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.55, 0.6, 0.7);
            cairo_set_source(cr, g);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(g);
            strokeOnly(cr, pal::ink, 2);
            cairo_move_to(cr, 6, 9);
            cairo_line_to(cr, 12, 9);
            strokeOnly(cr, pal::ink, 1.5);
          }),
          "plank's pivot nail");

  // Starfish: the arm tips and inner corners of its collision pieces.
  Surf star = draw(176, 176, [&](cairo_t* cr) {
    double cx = 88, cy = 88;
    // Points are relative to the centre with y pointing up; the path and the dots subtract y to
    // turn it into cairo's downward y.
    std::vector<std::pair<double, double>> tips = {{-74, -37}, {17, -74}, {80, 2}, {24, 78}, {-66, 52}};
    std::vector<std::pair<double, double>> inner = {{-41, 4}, {-12, 34}, {28, 22}, {25, -14}, {-14, -33}};
    std::vector<std::pair<double, std::pair<double, double>>> all;
    // Each point is stored with its angle so that sorting puts tips and inner corners into one
    // ring. With these values they alternate, for example tip -153, corner -113, tip -77 degrees.
    // The factors 0.93 and 0.9 pull the outline in to make room for the thick strokes: 80 * 0.93 +
    // 9 = 83.4 px, inside the 88 px half canvas.
    for (auto p : tips) all.push_back({atan2(p.second, p.first), {p.first * 0.93, p.second * 0.93}});
    for (auto p : inner) all.push_back({atan2(p.second, p.first), {p.first * 0.9, p.second * 0.9}});
    std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.first < b.first; });
    auto path = [&]() {
      cairo_new_sub_path(cr);
      for (size_t i = 0; i < all.size(); ++i) {
        double x = cx + all[i].second.first, y = cy - all[i].second.second;
        if (i == 0)
          cairo_move_to(cr, x, y);
        else
          cairo_line_to(cr, x, y);
      }
      cairo_close_path(cr);
    };
    path();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Ink at 18 px and then orange at 12 px on the same path leave a 3 px ink rim. The preserve
    // calls keep the path for the next step, and the round joins give the arms their blunt tips.
    // The order matters, as each step covers part of the one before.
    cairo_set_line_width(cr, 18);
    setColor(cr, pal::ink);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 12);
    Color sf = hex(0xff8a4c);
    setColor(cr, sf);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - 10, cy - 10, 4, cx, cy, 80);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.78, 0.5);
    cairo_pattern_add_color_stop_rgb(g, 1, sf.r, sf.g, sf.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Dots along each arm.
    for (auto p : tips) {
      for (int k = 1; k <= 3; ++k) {
        double t = k / 4.2;
        circlePath(cr, cx + p.first * t * 0.9, cy - p.second * t * 0.9, 4.2 - k * 0.6);
        fillOnly(cr, hex(0xfff1c8));
      }
    }
    // A cheeky face in the middle.
    for (int s = -1; s <= 1; s += 2) {
      circlePath(cr, cx + s * 9, cy - 4, 4.2);
      fillOnly(cr, pal::ink);
      circlePath(cr, cx + s * 9 - 1.3, cy - 5.5, 1.4);
      fillOnly(cr, pal::white);
    }
    cairo_move_to(cr, cx - 6, cy + 6);
    cairo_curve_to(cr, cx - 2, cy + 11, cx + 2, cy + 11, cx + 6, cy + 6);
    strokeOnly(cr, pal::ink, 2.5);
  });
  r.frame(kSheet, "Game6_map_haixing.png", star, "starfish obstacle");
  r.frame(kSheet, "Game6_map_haixingyinying.png", shadowOf(star, 5, 0.45), "starfish shadow");

  // Bottle lying on its side, neck to the left (−x), with a message inside.
  Surf bottle = draw(186, 90, [&](cairo_t* cr) {
    double cx = 93, cy = 45;
    auto path = [&]() {
      cairo_new_sub_path(cr);
      // The outline is mirrored about cy: the shoulder curves use the same x values with +39, +16,
      // +14 below and -39, -16, -14 above. Change both sides together. The body is 78 px high, the
      // neck 28.
      cairo_move_to(cr, cx - 28, cy - 39);
      cairo_line_to(cr, cx + 80, cy - 39);
      cairo_curve_to(cr, cx + 92, cy - 39, cx + 92, cy + 39, cx + 80, cy + 39);
      cairo_line_to(cr, cx - 28, cy + 39);
      cairo_curve_to(cr, cx - 40, cy + 39, cx - 46, cy + 16, cx - 52, cy + 14);
      cairo_line_to(cr, cx - 80, cy + 14);
      cairo_line_to(cr, cx - 80, cy - 14);
      cairo_line_to(cr, cx - 52, cy - 14);
      cairo_curve_to(cr, cx - 46, cy - 16, cx - 40, cy - 39, cx - 28, cy - 39);
      cairo_close_path(cr);
    };
    path();
    fillVGrad(cr, cy - 39, cy + 39, withAlpha(hex(0x9ff0c8), 0.95), withAlpha(hex(0x3fbf8a), 0.95));
    strokeOnly(cr, pal::ink, 3.5);
    // Cork.
    roundRectPath(cr, cx - 90, cy - 12, 14, 24, 4);
    fillStroke(cr, pal::wood, pal::ink, 3);
    // Rolled letter with a ribbon.
    roundRectPath(cr, cx - 22, cy - 18, 84, 36, 14);
    fillVGrad(cr, cy - 18, cy + 18, hex(0xfff8e2), hex(0xf2dca8));
    strokeOnly(cr, withAlpha(pal::woodDark, 0.9), 2.5);
    for (int i = 0; i < 3; ++i) {
      cairo_move_to(cr, cx - 10, cy - 8 + i * 8);
      cairo_line_to(cr, cx + 50, cy - 8 + i * 8);
    }
    strokeOnly(cr, withAlpha(pal::woodDark, 0.5), 1.5);
    cairo_rectangle(cr, cx + 14, cy - 19, 8, 38);
    fillOnly(cr, pal::red);
    // Glass shine.
    roundRectPath(cr, cx - 24, cy - 33, 100, 7, 3.5);
    fillOnly(cr, withAlpha(pal::white, 0.55));
  });
  r.frame(kSheet, "Game6_map_pingzi.png", bottle, "bottle obstacle");
  r.frame(kSheet, "Game6_map_pingziyingzi.png", shadowOf(bottle, 5, 0.45), "bottle shadow");

  // Hole with its turning light.
  r.frame(kSheet, "Game6_map_dong.png", draw(92, 92, [&](cairo_t* cr) {
            circlePath(cr, 46, 46, 42);
            fillStroke(cr, pal::sandDark, darker(pal::sandDark, 0.45), 3);
            circlePath(cr, 46, 47, 35);
            cairo_pattern_t* g = cairo_pattern_create_radial(46, 52, 4, 46, 47, 35);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.02, 0.03, 0.1);
            cairo_pattern_add_color_stop_rgb(g, 0.7, 0.1, 0.12, 0.25);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.3, 0.24, 0.28);
            cairo_set_source(cr, g);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(g);
            strokeOnly(cr, pal::ink, 3);
            cairo_arc(cr, 46, 47, 33, M_PI * 1.1, M_PI * 1.9);
            strokeOnly(cr, withAlpha(pal::white, 0.25), 3);
          }),
          "hole obstacle (r 40); dark veil of the settlement");
  r.frame(kSheet, "hole_light.png", draw(72, 72, [&](cairo_t* cr) {
            for (int k = 0; k < 3; ++k) {
              cairo_save(cr);
              cairo_translate(cr, 36, 36);
              // Three arms 120 degrees apart. Save and restore wrap each pass so that the
              // translation and rotation do not add up. A turn by 120 degrees brings the picture
              // back onto itself.
              cairo_rotate(cr, k * 2 * M_PI / 3);
              cairo_move_to(cr, 4, 0);
              cairo_curve_to(cr, 20, -4, 28, 8, 30, 20);
              strokeOnly(cr, withAlpha(hex(0x9fd8ff), 0.7), 4);
              cairo_restore(cr);
            }
            // The glow fades to alpha 0 at 18 px and stays there further out, so cairo_paint over
            // the whole canvas leaves the outer parts of the arms as they are.
            cairo_pattern_t* g = cairo_pattern_create_radial(36, 36, 0, 36, 36, 18);
            cairo_pattern_add_color_stop_rgba(g, 0, 0.6, 0.9, 1, 0.5);
            cairo_pattern_add_color_stop_rgba(g, 1, 0.6, 0.9, 1, 0);
            cairo_set_source(cr, g);
            cairo_paint(cr);
            cairo_pattern_destroy(g);
          }),
          "swirl turning inside a hole");

  // Ice block and its breaking.
  auto ice = [&](int stage) {
    // Draws one step of the breaking: stage 0 is whole, 1 has one crack with a branch, 2 has more,
    // and 3 to 5 show seven flying shards at alpha 0.7, 0.4 and 0.1. Stage 6 would give an alpha
    // of -0.2, so the range ends at 5.
    return draw(104, 112, [&](cairo_t* cr) {
      double cx = 52, cy = 56;
      double a = stage >= 3 ? 1.0 - (stage - 2) * 0.3 : 1.0;
      if (stage < 3) {
        roundRectPath(cr, cx - 47, cy - 47, 94, 94, 12);
        fillVGrad(cr, cy - 47, cy + 47, withAlpha(hex(0xeafcff), 0.95), withAlpha(hex(0x8fdcff), 0.95));
        strokeOnly(cr, hex(0x2d6b9c), 3.5);
        roundRectPath(cr, cx - 36, cy - 36, 72, 72, 8);
        strokeOnly(cr, withAlpha(pal::white, 0.8), 3);
        polyPath(cr, {{cx - 40, cy - 30}, {cx - 20, cy - 40}, {cx - 30, cy - 18}});
        fillOnly(cr, withAlpha(pal::white, 0.85));
        // Cracks build on each other: stage 2 adds lines to the path of stage 1, and one stroke
        // draws them all. So the main crack does not move between the frames.
        if (stage >= 1) {
          cairo_move_to(cr, cx - 5, cy - 45);
          cairo_line_to(cr, cx + 4, cy - 10);
          cairo_line_to(cr, cx - 12, cy + 12);
          cairo_line_to(cr, cx + 2, cy + 45);
          cairo_move_to(cr, cx + 4, cy - 10);
          cairo_line_to(cr, cx + 45, cy + 6);
          if (stage >= 2) {
            cairo_move_to(cr, cx - 12, cy + 12);
            cairo_line_to(cr, cx - 45, cy + 2);
            cairo_move_to(cr, cx - 5, cy - 26);
            cairo_line_to(cr, cx - 40, cy - 45);
          }
          strokeOnly(cr, hex(0x2d6b9c), 2.5);
        }
      } else {
        // The seed depends on the stage, so shards get new offsets in each frame; the steady
        // outward motion comes from spread, 16, 32 and 48 px, and from the fixed angles.
        Rng rng(stage * 13);
        double spread = (stage - 2) * 16;
        for (int k = 0; k < 7; ++k) {
          double ang = k * 2 * M_PI / 7 + 0.4, dd = spread + rng.range(0, 8);
          double px = cx + cos(ang) * dd, py = cy + sin(ang) * dd;
          double sz = 16 - (stage - 3) * 4;
          polyPath(cr, {{px - sz, py - sz * 0.5}, {px + sz * 0.6, py - sz}, {px + sz, py + sz * 0.7}, {px - sz * 0.4, py + sz}});
          fillOnly(cr, withAlpha(hex(0xbdeeff), a));
          polyPath(cr, {{px - sz, py - sz * 0.5}, {px + sz * 0.6, py - sz}, {px + sz, py + sz * 0.7}, {px - sz * 0.4, py + sz}});
          strokeOnly(cr, withAlpha(hex(0x2d6b9c), a), 2);
        }
      }
    });
  };
  r.frame(kSheet, "obs_ice.png", withShadow(ice(0), 0, 5, 4, 0.35), "ice block (94 x 94)");
  std::vector<Surf> iceA;
  // Frame 0 is the same drawing as the still obs_ice.png, so the animation can start without a
  // jump. The shadow belongs to the unbroken block; the shards from frame 3 on have none.
  for (int i = 0; i < 6; ++i) iceA.push_back(i < 3 ? withShadow(ice(i), 0, 5, 4, 0.35) : ice(i));
  r.anim(kSheet, "obs_ice", iceA, "ice block breaking");

  // Box with shadow and dust.
  Surf box = draw(104, 104, [&](cairo_t* cr) {
    roundRectPath(cr, 2, 2, 100, 100, 8);
    fillVGrad(cr, 2, 102, lighter(pal::wood, 0.15), darker(pal::wood, 0.1));
    strokeOnly(cr, pal::ink, 4);
    roundRectPath(cr, 14, 14, 76, 76, 4);
    fillVGrad(cr, 14, 90, lighter(pal::wood, 0.3), pal::wood);
    strokeOnly(cr, pal::woodDark, 3);
    cairo_move_to(cr, 18, 18);
    cairo_line_to(cr, 86, 86);
    cairo_move_to(cr, 86, 18);
    cairo_line_to(cr, 18, 86);
    // The wide dark stroke goes first and the same cross is traced again at 5 px on top, which
    // leaves a 2 px dark edge on both sides of the boards.
    strokeOnly(cr, pal::woodDark, 9);
    cairo_move_to(cr, 18, 18);
    cairo_line_to(cr, 86, 86);
    cairo_move_to(cr, 86, 18);
    cairo_line_to(cr, 18, 86);
    strokeOnly(cr, lighter(pal::wood, 0.1), 5);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{8, 8}, {96, 8}, {8, 96}, {96, 96}}) {
      circlePath(cr, x, y, 3.5);
      fillStroke(cr, pal::stone, pal::ink, 1.5);
    }
  });
  r.frame(kSheet, "obs_box.png", box, "movable box (100 x 100)");
  r.frame(kSheet, "obs_box_shadow.png", shadowOf(box, 5, 0.45), "box shadow");
  std::vector<Surf> dust;
  for (int i = 0; i < 6; ++i) {
    dust.push_back(draw(110, 50, [&](cairo_t* cr) {
      double t = i / 5.0;
      Rng rng(90);
      for (int k = 0; k < 6; ++k) {
        // A fixed seed and an unchanged order of draws give puff k the same offsets in all six
        // frames. The row rises by 10 px while the base radius goes from 7 to 15 and the fill
        // alpha from 0.95 to 0.19.
        double x = 10 + k * 18 + rng.range(-3, 3), y = 28 - t * 10 + rng.range(-4, 4);
        double rr = 7 + t * 8 + rng.range(0, 3);
        circlePath(cr, x, y, rr);
        fillStroke(cr, withAlpha(hex(0xf6e6c4), 0.95 * (1 - t * 0.8)), withAlpha(hex(0xc8a878), 0.8 * (1 - t * 0.8)), 1.5);
      }
    }));
  }
  r.anim(kSheet, "obs_box_qi", dust, "dust behind a sliding box");

  // Blower: a fan seen from above.
  r.frame(kSheet, "blower.png", withShadow(draw(56, 56, [&](cairo_t* cr) {
                                   circlePath(cr, 28, 28, 23);
                                   fillVGrad(cr, 5, 51, hex(0xdfe8f5), hex(0x98a8c2));
                                   strokeOnly(cr, pal::ink, 3);
                                   for (int k = 0; k < 4; ++k) {
                                     cairo_save(cr);
                                     cairo_translate(cr, 28, 28);
                                     cairo_rotate(cr, k * M_PI / 2 + 0.3);
                                     ellipsePath(cr, 10, 0, 10, 5);
                                     // The path survives the restore, since cairo does not save it
                                     // with the state: the blade stays rotated, while the fill and
                                     // outline are painted in plain coordinates.
                                     cairo_restore(cr);
                                     fillStroke(cr, pal::blue, pal::ink, 2);
                                   }
                                   circlePath(cr, 28, 28, 5);
                                   fillStroke(cr, pal::yellow, pal::ink, 2);
                                   circlePath(cr, 28, 28, 19);
                                   strokeOnly(cr, withAlpha(pal::ink, 0.5), 1.5);
                                 }),
                                 0, 3, 3, 0.4),
          "blower (wind obstacle)");

  // Cannon, barrel up (the game turns it by 90°), and its shadow.
  Surf cannon = draw(70, 92, [&](cairo_t* cr) {
    double cx = 35;
    roundRectPath(cr, cx - 14, 4, 28, 50, 6);
    fillVGrad(cr, 4, 54, hex(0x6c7896), hex(0x3d4660));
    strokeOnly(cr, pal::ink, 3.5);
    roundRectPath(cr, cx - 17, 2, 34, 10, 4);
    fillStroke(cr, hex(0x59647f), pal::ink, 3);
    // Drawn after the barrel to cover its lower end: the circle starts at y 35 and the barrel runs
    // down to y 54.
    circlePath(cr, cx, 62, 27);
    fillBall(cr, cx, 62, 27, hex(0x5a6684));
    strokeOnly(cr, pal::ink, 3.5);
    circlePath(cr, cx, 62, 13);
    fillStroke(cr, pal::red, pal::ink, 3);
    gloss(cr, cx, 62, 27, 0.6);
    cairo_rectangle(cr, cx - 14, 22, 28, 5);
    fillOnly(cr, pal::gold);
  });
  r.frame(kSheet, "cannon.png", cannon, "cannon (drawn barrel up, turned 90° by the game)");
  r.frame(kSheet, "cannon_shadow.png", shadowOf(cannon, 4, 0.45), "cannon shadow");

  // Key hole: cloud, key and face.
  r.frame(kSheet, "key_cloud.png", withShadow(cloudShape(78, 58, pal::white, pal::ink, 2, 3, 21), 0, 4, 3, 0.35),
          "key hole cloud (main picture)");
  r.frame(kSheet, "key_hole.png", keyIcon(40), "the key above a key hole; key-goal icon");
  FaceSpec cf;
  cf.mouth = Mouth::Smile;
  cf.lid = pal::white;
  r.frame(kSheet, "key_cloud_face.png", face(46, cf), "face of a key hole cloud");

  // Floor crack that opens on the third shot, and its lights.
  auto trap = [&](double open) {
    // Draws the slab with a crack whose width is 3 + 14 * open: 3 px when closed, 17 px at open =
    // 1. The middle line stays fixed, and both edges move away from it by half the width, so the
    // frames line up.
    return draw(120, 64, [&](cairo_t* cr) {
      roundRectPath(cr, 4, 4, 112, 54, 12);
      fillVGrad(cr, 4, 58, hex(0xd8c6a0), hex(0xb39a70));
      strokeOnly(cr, pal::ink, 3);
      // The crack widens with `open`.
      double w = 3 + open * 14;
      std::vector<std::pair<double, double>> top = {{14, 30}, {32, 24}, {46, 34}, {62, 22}, {76, 33}, {92, 25}, {106, 31}};
      cairo_new_sub_path(cr);
      for (size_t i = 0; i < top.size(); ++i) {
        double x = top[i].first, y = top[i].second - w / 2;
        if (i == 0)
          cairo_move_to(cr, x, y);
        else
          cairo_line_to(cr, x, y);
      }
      // Walks the points backwards along the lower edge so that the closed path goes round the
      // crack. The test comes before the decrement, so i runs from 6 to 0 and the unsigned index
      // is never used below zero.
      for (size_t i = top.size(); i-- > 0;) cairo_line_to(cr, top[i].first, top[i].second + w / 2);
      cairo_close_path(cr);
      fillOnly(cr, hex(0x1d1a2e));
      if (open > 0.5) {
        for (auto [x, y] : std::vector<std::pair<double, double>>{{40, 12}, {80, 48}, {60, 10}}) {
          cairo_move_to(cr, x, y);
          cairo_line_to(cr, x + 6, y + 8);
        }
        strokeOnly(cr, withAlpha(hex(0x1d1a2e), 0.8), 2);
      }
    });
  };
  r.frame(kSheet, "trap.png", trap(0), "floor crack, closed");
  std::vector<Surf> tr;
  // open takes 0.15, 0.37, 0.59, 0.81 and 1.03; the chips beside the crack therefore appear from
  // the third frame. The closed state has its own picture and is not part of the animation.
  for (int i = 0; i < 5; ++i) tr.push_back(trap(0.15 + i * 0.22));
  r.anim(kSheet, "trap", tr, "floor crack opening");
  auto bulb = [&](bool on) {
    Surf b = draw(20, 20, [&](cairo_t* cr) {
      circlePath(cr, 10, 10, 6);
      if (on)
        fillBall(cr, 10, 10, 6, hex(0xff5a3a));
      else
        fillBall(cr, 10, 10, 6, hex(0x6b6f80));
      strokeOnly(cr, pal::ink, 2);
    });
    return on ? withGlow(b, hex(0xff8a3a), 3, 1.2) : b;
  };
  r.frame(kSheet, "trap_light_0.png", bulb(false), "floor crack light, off");
  r.frame(kSheet, "trap_light_1.png", bulb(true), "floor crack light, on");

  // Palm-leaf shadows on the ground (anchor middle-right: the stem end is on the right).
  for (int i = 0; i < 3; ++i) {
    Surf leaf = draw(170, 56, [&](cairo_t* cr) {
      double len = 150 - i * 14;
      // The stem end stays at x 166 for all three leaves while the length shrinks, 150, 136 and
      // 122 px, so the same anchor fits them all.
      cairo_move_to(cr, 166, 28);
      cairo_curve_to(cr, 166 - len * 0.4, 4, 166 - len * 0.8, 10, 166 - len, 28);
      cairo_curve_to(cr, 166 - len * 0.8, 46, 166 - len * 0.4, 52, 166, 28);
      cairo_close_path(cr);
      fillOnly(cr, hex(0x103020, 0.3));
      // From here on strokes erase instead of paint: DEST_OUT removes what lies under the source
      // according to its alpha. The opaque black below therefore cuts clear gaps, and its colour
      // plays no part. Anything to be painted has to come before this line.
      cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
      for (int k = 1; k < 8; ++k) {
        // Seven pairs of cuts at steps of len / 8.5 along the middle line, so they scale with the
        // leaf and stop before its tip. They lean 12 px towards the tip on both sides.
        double x = 166 - len * k / 8.5;
        cairo_move_to(cr, x, 28);
        cairo_line_to(cr, x - 12, 4);
        cairo_move_to(cr, x, 28);
        cairo_line_to(cr, x - 12, 52);
      }
      setColor(cr, {0, 0, 0, 1});
      cairo_set_line_width(cr, 2.5);
      cairo_stroke(cr);
    });
    // Comes after the cuts, so that the gaps get soft edges as well as the outline.
    blur(leaf, 2);
    r.frame(kSheet, "shadow_tree_" + std::to_string(i) + ".png", leaf, "swaying tree shadow on the field");
  }
}

}  // namespace ag
