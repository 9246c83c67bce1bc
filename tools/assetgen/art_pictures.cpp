// Single pictures loaded by file name: cover and loading bar, aiming arrows, the map sky and sea,
// particle textures.
#include <cmath>
#include <vector>

#include "art.h"

namespace ag {

namespace {
// Draws standalone pictures with cairo and registers each under its path together with a note on
// its use. Two helpers supply shared motifs: a round dot that fades at its rim, used for particle
// and streak textures, and a band of sea, used for both the cover and the map. Within a drawing,
// later shapes cover earlier ones, so the order of the calls is the depth order. Particle textures
// have to keep the names that the emitters in artParticles refer to.
Surf softDot(int s, Color c, double hard = 0.0) {
  return draw(s, s, [&](cairo_t* cr) {
    cairo_pattern_t* g = cairo_pattern_create_radial(s / 2.0, s / 2.0, 0, s / 2.0, s / 2.0, s / 2.0);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 1);
    // hard is the share of the radius that stays fully opaque, from 0 to 1. A dot of size 32 with
    // 0.3 is solid out to 4.8 pixels and then fades until 16.
    cairo_pattern_add_color_stop_rgba(g, hard, c.r, c.g, c.b, 1);
    // The outer stop keeps the same colour and lowers only alpha, so the rim does not darken.
    // Beyond the last stop cairo extends it, which leaves the corners of the square transparent.
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    // The context holds its own reference to the source pattern; this call gives up the one from
    // the create call.
    cairo_pattern_destroy(g);
  });
}

// Paints nothing above y0, so the result can be laid over a finished sky. The generator is seeded
// by the caller, so a given seed places the wave marks the same way each time.
Surf seaWaves(int w, int h, double y0, uint64_t seed) {
  return draw(w, h, [&](cairo_t* cr) {
    cairo_rectangle(cr, 0, y0, w, h - y0);
    fillVGrad(cr, y0, h, hex(0x5cc2ff), hex(0x2f8fe0));
    // Drops the water rectangle so that its edge cannot be stroked along with the wave marks.
    cairo_new_path(cr);
    Rng rng(seed);
    for (int row = 0; row < 14; ++row) {
      // Rows share the water height evenly. With h 854 and y0 470 the step is about 27 pixels, so
      // the first row lies at 490 and the last near 847, still inside the picture.
      double y = y0 + 20 + row * (h - y0) / 14.0;
      for (int k = 0; k < 5; ++k) {
        double x = rng.range(0, w), len = rng.range(20, 44);
        cairo_move_to(cr, x, y);
        // One control point lies above the line and one below, which bends the mark into a flat S.
        // A mark that starts near the right edge is simply cut off there.
        cairo_curve_to(cr, x + len * 0.3, y - 5, x + len * 0.7, y + 5, x + len, y);
      }
    }
    // All the marks are stroked as one path, so crossing marks do not add up to brighter spots as
    // separate half-transparent strokes would.
    strokeOnly(cr, withAlpha(pal::white, 0.45), 2.5);
  });
}
}  // namespace

void artPictures() {
  Registry& r = reg();
  // Cover and loading bar.
  r.picture("images/cover_page_bg.png", draw(480, 854, [&](cairo_t* cr) {
              cairo_rectangle(cr, 0, 0, 480, 854);
              // The sky gradient runs to 500 although the water begins at 470, so its last part is
              // hidden behind the sea.
              fillVGrad(cr, 0, 500, hex(0x7fd3ff), hex(0xd6f3ff));
              cairo_new_path(cr);
              Surf sea = seaWaves(480, 854, 470, 5);
              cairo_set_source_surface(cr, sea.raw(), 0, 0);
              cairo_paint(cr);
              Surf c1 = cloudShape(220, 90, withAlpha(pal::white, 0.95), hex(0xc8e6fa), 2, 4, 91);
              Surf c2 = cloudShape(180, 80, withAlpha(pal::white, 0.9), hex(0xc8e6fa), 2, 3, 92);
              cairo_set_source_surface(cr, c1.raw(), -30, 90);
              cairo_paint(cr);
              cairo_set_source_surface(cr, c2.raw(), 320, 170);
              cairo_paint(cr);
              // Sun, distant islands, then an island with palms and a few balls on the beach.
              circlePath(cr, 90, 300, 46);
              fillOnly(cr, withAlpha(hex(0xfff6b0), 0.9));
              // The wider, fainter circle is a halo; it also passes over the disc already drawn.
              circlePath(cr, 90, 300, 60);
              fillOnly(cr, withAlpha(hex(0xfff6b0), 0.3));
              for (auto [x, w] : std::vector<std::pair<double, double>>{{70, 90}, {400, 120}}) {
                // The base sits at 472, two pixels below the waterline at 470, so no gap shows.
                // Control points at 440 lift the curve to three quarters of that height, so the
                // hill tops out at 448.
                cairo_move_to(cr, x - w / 2, 472);
                cairo_curve_to(cr, x - w / 3, 440, x + w / 3, 440, x + w / 2, 472);
                cairo_close_path(cr);
                fillOnly(cr, hex(0x7fc8a8));
              }
              for (int k = 0; k < 3; ++k) {
                double bx = 300 + k * 34, by = 250 + (k % 2) * 14;
                cairo_move_to(cr, bx - 9, by);
                cairo_curve_to(cr, bx - 5, by - 6, bx - 2, by - 6, bx, by);
                cairo_curve_to(cr, bx + 2, by - 6, bx + 5, by - 6, bx + 9, by);
                strokeOnly(cr, pal::ink, 2);
              }
              ellipsePath(cr, 240, 640, 230, 90);
              fillStroke(cr, pal::sand, darker(pal::sand, 0.3), 3);
              ellipsePath(cr, 240, 628, 170, 56);
              fillStroke(cr, pal::grass, pal::ink, 3);
              // The second number of each pair is the direction of the lean: -1 tips the left palm
              // outwards to the left, 1 tips the right one to the right.
              for (auto [x, lean] : std::vector<std::pair<double, double>>{{150, -1}, {330, 1}}) {
                double bx = x, by = 620;
                cairo_move_to(cr, bx, by);
                cairo_curve_to(cr, bx + lean * 10, by - 50, bx + lean * 6, by - 100, bx + lean * 22, by - 140);
                // The trunk is laid twice along the same curve, ink at 14 and wood at 9, which
                // leaves an outline of 2.5 pixels on either side. Both curves must stay identical.
                strokeOnly(cr, pal::ink, 14);
                cairo_move_to(cr, bx, by);
                cairo_curve_to(cr, bx + lean * 10, by - 50, bx + lean * 6, by - 100, bx + lean * 22, by - 140);
                strokeOnly(cr, pal::wood, 9);
                double tx = bx + lean * 22, ty = by - 140;
                for (int k = 0; k < 6; ++k) {
                  // Six fronds fan out around straight up, which is minus a quarter turn since y
                  // grows downwards. The steps of 0.62 radians make the first point almost exactly
                  // left and the last almost exactly right.
                  double a = -M_PI / 2 + (k - 2.5) * 0.62;
                  // The added 26 makes the fronds droop: the outermost tips end about 25 pixels
                  // below the crown, while the middle ones stay about 8 above it.
                  double ex = tx + cos(a) * 62, ey = ty + sin(a) * 36 + 26;
                  cairo_move_to(cr, tx, ty);
                  cairo_curve_to(cr, tx + cos(a) * 30, ty - 22, ex, ey - 14, ex, ey);
                  strokeOnly(cr, pal::ink, 15);
                  cairo_move_to(cr, tx, ty);
                  cairo_curve_to(cr, tx + cos(a) * 30, ty - 22, ex, ey - 14, ex, ey);
                  strokeOnly(cr, hex(0x46b84a), 9);
                }
              }
              FaceSpec a;
              a.mouth = Mouth::Grin;
              FaceSpec b;
              b.eyeL = b.eyeR = Eye::Happy;
              b.mouth = Mouth::Grin;
              Surf red = ballIcon(90, pal::red, a), gr = ballIcon(70, pal::green, b), ye = ballIcon(60, pal::yellow, b);
              // The position is given for the ball's centre, so half of the surface's real size is
              // taken off. This holds whatever margin ballIcon adds around the ball. The red ball
              // is painted last and so stands in front.
              cairo_set_source_surface(cr, gr.raw(), 110 - gr.w() / 2.0, 640 - gr.h() / 2.0);
              cairo_paint(cr);
              cairo_set_source_surface(cr, ye.raw(), 370 - ye.w() / 2.0, 650 - ye.h() / 2.0);
              cairo_paint(cr);
              cairo_set_source_surface(cr, red.raw(), 240 - red.w() / 2.0, 640 - red.h() / 2.0);
              cairo_paint(cr);
            }),
            "loading screen background");
  {
    TextStyle st = goldStyle(78);
    st.outlineWidth = 9;
    st.shadow = 6;
    Surf title = caption("Quorvelle", st);
    // The canvas adds 10 pixels on each side of the title, 40 above it and 20 below. The space
    // above takes the small ball, which overlaps the end of the word.
    r.picture("images/logo.png", draw(title.w() + 20, title.h() + 60, [&](cairo_t* cr) {
                FaceSpec f;
                f.mouth = Mouth::Grin;
                Surf ball = ballIcon(54, pal::red, f, false);
                cairo_set_source_surface(cr, title.raw(), 10, 40);
                cairo_paint(cr);
                cairo_set_source_surface(cr, ball.raw(), title.w() - 40, 0);
                cairo_paint(cr);
              }),
              "game logo (bobbing on the cover)");
  }
  r.picture("images/logo1.png", caption("Pull - Aim - Roll!", titleStyle(30)), "cover subtitle");
  r.picture("images/light_0.png", draw(400, 400, [&](cairo_t* cr) {
              cairo_pattern_t* g = cairo_pattern_create_radial(200, 200, 0, 200, 200, 200);
              cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.9, 0.7);
              cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 0.9, 0);
              cairo_set_source(cr, g);
              cairo_paint(cr);
              cairo_pattern_destroy(g);
            }),
            "blinking glow on the cover and the map");
  r.picture("images/light_1.png", draw(420, 420, [&](cairo_t* cr) {
              // Sun rays fanning from the top-right corner.
              for (int k = 0; k < 7; ++k) {
                // With y pointing down, a quarter turn is straight down and a half turn is left.
                // The rays start just past vertical; each is 0.09 wide with a gap of 0.11, and the
                // last ends at about 2.96, short of the top edge.
                double a = M_PI / 2 + 0.1 + k * 0.2;
                cairo_move_to(cr, 420, 0);
                // A length of 600 exceeds the diagonal of the 420 square, about 594, so the outer
                // ends of the wedges fall outside the picture.
                cairo_line_to(cr, 420 + cos(a) * 600, sin(a) * 600);
                cairo_line_to(cr, 420 + cos(a + 0.09) * 600, sin(a + 0.09) * 600);
                cairo_close_path(cr);
              }
              // The light fades out at radius 420, so the rays are already invisible before the
              // far corner. The seven wedges are one path and take this gradient in a single fill.
              cairo_pattern_t* g = cairo_pattern_create_radial(420, 0, 10, 420, 0, 420);
              cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.85, 0.6);
              cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 0.85, 0);
              cairo_set_source(cr, g);
              cairo_fill(cr);
              cairo_pattern_destroy(g);
            }),
            "sun rays (anchor top-right)");
  r.picture("images/load_jidubg.png", draw(372, 38, [&](cairo_t* cr) {
              roundRectPath(cr, 3, 3, 366, 30, 15);
              fillVGrad(cr, 3, 33, hex(0x27406e), hex(0x3c5a8f));
              strokeOnly(cr, pal::white, 3);
            }),
            "loading bar background");
  r.picture("images/load_jindutiao.png", draw(360, 22, [&](cairo_t* cr) {
              roundRectPath(cr, 1, 1, 358, 20, 10);
              fillVGrad(cr, 1, 21, hex(0xb8ff8a), hex(0x4fc03a));
              roundRectPath(cr, 10, 3, 340, 5, 2.5);
              fillOnly(cr, withAlpha(pal::white, 0.5));
            }),
            "loading bar fill");
  {
    FaceSpec f;
    f.mouth = Mouth::Grin;
    Surf b = ballIcon(34, pal::red, f, false);
    // Cutting equal amounts from opposite sides keeps the ball's centre in the middle of the 38
    // pixel square, give or take a rounding, so that it does not wobble when turned about that
    // point.
    r.picture("images/loading_flag.png", crop(b, (b.w() - 38) / 2, (b.h() - 38) / 2, 38, 38), "spinning ball on the loading bar");
  }
  r.picture("images/circle.png", draw(70, 70, [&](cairo_t* cr) {
              circlePath(cr, 35, 35, 28);
              fillOnly(cr, withAlpha(pal::white, 0.25));
              circlePath(cr, 35, 35, 28);
              strokeOnly(cr, withAlpha(pal::white, 0.9), 4);
              // The white ring covers radii 26 to 30; this thin dark one covers about 30.3 to
              // 31.8, just outside it, and keeps the circle visible on light ground.
              circlePath(cr, 35, 35, 31);
              strokeOnly(cr, withAlpha(pal::ink, 0.4), 1.5);
            }),
            "touch circle where a pull starts");

  // Aiming arrows: anchor at the middle of the left edge, pointing right.
  Color arrows[] = {pal::red, pal::yellow, pal::blue, pal::purple};
  // The count must match the number of colours above; the index becomes both the file suffix and
  // the skin number.
  for (int i = 0; i < 4; ++i) {
    Color c = arrows[i];
    r.picture("maps/arrow_" + std::to_string(i) + ".png", draw(110, 44, [&](cairo_t* cr) {
                // The outline mirrors about y 22, half of the height of 44, so an anchor at the
                // middle of the left edge lies on the arrow's axis.
                polyPath(cr, {{4, 16}, {72, 14}, {72, 4}, {106, 22}, {72, 40}, {72, 30}, {4, 28}});
                cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 110, 0);
                cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0.15);
                cairo_pattern_add_color_stop_rgba(g, 0.6, c.r, c.g, c.b, 0.9);
                cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 1);
                cairo_set_source(cr, g);
                // The path has to survive the fill because the white outline below strokes the
                // same shape.
                cairo_fill_preserve(cr);
                cairo_pattern_destroy(g);
                setColor(cr, withAlpha(pal::white, 0.95));
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
              }),
              "aiming arrow (skin " + std::to_string(i) + ")");
  }
  r.picture("maps/title_move_enable.png", caption("Your turn!", colourStyle(44, pal::green)), "title shown when the balls have stopped");
  r.picture("maps/guide_lv_1.png", draw(110, 110, [&](cairo_t* cr) {
              ellipsePath(cr, 55, 55, 50, 50);
              fillOnly(cr, pal::white);
            }),
            "hole of the drag demonstration (stencil)");
  r.picture("maps/task_streak.png", softDot(32, pal::white, 0.3), "texture of the motion streaks");
  r.picture("maps/can_star.png", withGlow(starIcon(20, hex(0xfff080), false), pal::white, 2, 1.0), "task particle; can sparkle");
  r.picture("maps/tuowei.png", softDot(32, pal::white, 0.15), "spark particles of ball hits");
  r.picture("maps/blowe_wind.png", softDot(24, hex(0xf2fbff), 0.2), "puff of wind (particle)");
  r.picture("maps/drop_streak.png", softDot(24, hex(0xfff4a0), 0.25), "trail particle of drops");
  r.picture("maps/blue_ptc.png", softDot(24, hex(0x8fd8ff), 0.25), "blue spark particle");
  r.picture("maps/shenglijiamian_xingji_01_1.png", withGlow(starIcon(18, hex(0xfff6a0), false), pal::white, 2, 1.0),
            "sparkle of a landing win star");
  // Map background: sky and sea.
  r.picture("Levels/lv_sky.jpg", draw(480, 1000, [&](cairo_t* cr) {
              cairo_rectangle(cr, 0, 0, 480, 1000);
              fillVGrad(cr, 0, 1000, hex(0x5cc2ff), hex(0xbfeaff));
              cairo_new_path(cr);
              Rng rng(7);
              for (int k = 0; k < 10; ++k) {
                ellipsePath(cr, rng.range(0, 480), rng.range(0, 560), rng.range(30, 70), rng.range(10, 20));
                fillOnly(cr, withAlpha(pal::white, 0.35));
              }
            }),
            "map sky", true);
  r.picture("Levels/lv_sea.png", draw(480, 1000, [&](cairo_t* cr) {
              Surf sea = seaWaves(480, 1000, 380, 9);
              cairo_set_source_surface(cr, sea.raw(), 0, 0);
              cairo_paint(cr);
              // The foam strip straddles the waterline at 380: it starts fully clear 10 pixels
              // above and reaches an alpha of 0.7 at 392, softening the hard edge.
              cairo_rectangle(cr, 0, 370, 480, 22);
              fillVGrad(cr, 370, 392, withAlpha(pal::white, 0), withAlpha(pal::white, 0.7));
            }),
            "map sea (over the sky)");
  r.picture("Levels/leaf.png", draw(28, 20, [&](cairo_t* cr) {
              cairo_move_to(cr, 2, 10);
              // The control points touch the picture's edges, but the curves reach only 2.5 and
              // 17.5, so the outline is not cut off.
              cairo_curve_to(cr, 8, 0, 20, 0, 26, 10);
              cairo_curve_to(cr, 20, 20, 8, 20, 2, 10);
              fillStroke(cr, hex(0x6fd04a), pal::ink, 1.8);
              cairo_move_to(cr, 4, 10);
              cairo_line_to(cr, 24, 10);
              strokeOnly(cr, withAlpha(hex(0x2f8a2a), 0.9), 1.2);
            }),
            "falling leaves of the entry popup");
  // Plain white, so that a tint multiplied into it, such as the varied start colours of
  // lihua.plist, comes out unchanged.
  r.picture("Levels/lihua.png", softDot(20, pal::white, 0.35), "fireworks particle");
  r.picture("star/beibaoqipao.png", draw(28, 28, [&](cairo_t* cr) {
              circlePath(cr, 14, 14, 11);
              fillOnly(cr, withAlpha(hex(0xd8f2ff), 0.35));
              circlePath(cr, 14, 14, 11);
              strokeOnly(cr, withAlpha(pal::white, 0.95), 2);
              circlePath(cr, 10, 10, 3);
              fillOnly(cr, pal::white);
            }),
            "bubbles rising behind a popup");
}

}  // namespace ag
