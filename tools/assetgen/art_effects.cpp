// Field effects and small field props (sheet maps/mapres2): splashes, flashes, bubbles, cans.
#include <cmath>

#include "art.h"

namespace ag {

namespace {
const char* kSheet = "maps/mapres2";

// Draws one frame of a star burst at time t, where 0 is the start and 1 the end. Rays move outward
// while they thin and fade: at size 110 they run from 8.8 to 27.5 px from the centre at t = 0 and
// from 36.3 to 51.7 px at t = 1, still inside the 55 px half width. Pass the same seed for the
// frames of one burst, or the ray angles jump from frame to frame.
Surf sparkle(int size, Color c, double t, int rays, uint64_t seed) {
  return draw(size, size, [&](cairo_t* cr) {
    double cx = size / 2.0;
    double a = 1 - t * 0.9;
    Rng rng(seed);
    for (int k = 0; k < rays; ++k) {
      // The jitter must stay below half the ray spacing to keep the rays in order: 12 rays stand
      // 0.52 rad apart, and two neighbours can close in by at most 0.4.
      double ang = k * 2 * M_PI / rays + rng.range(-0.2, 0.2);
      double r0 = size * (0.08 + 0.25 * t), r1 = size * (0.25 + 0.22 * t);
      cairo_move_to(cr, cx + cos(ang) * r0, cx + sin(ang) * r0);
      cairo_line_to(cr, cx + cos(ang) * r1, cx + sin(ang) * r1);
    }
    strokeOnly(cr, withAlpha(c, a), std::max(1.5, size * 0.05 * (1 - t * 0.6)));
    circlePath(cr, cx, cx, size * (0.12 * (1 - t)) + 1);
    fillOnly(cr, withAlpha(pal::white, a));
  });
}
}  // namespace

// Draws and registers the pictures in turn. A still goes straight to r.frame; an animation gathers
// its surfaces in a vector, first frame first, and hands them to r.anim in one go. The drawing
// lambdas capture loop variables by reference, so a surface has to be finished within its own loop
// pass.
void artEffects() {
  Registry& r = reg();
  r.frame(kSheet, "hit_light.png", draw(64, 64, [&](cairo_t* cr) {
            cairo_pattern_t* g = cairo_pattern_create_radial(32, 32, 0, 32, 32, 30);
            cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
            cairo_pattern_add_color_stop_rgba(g, 0.4, 1, 0.95, 0.6, 0.7);
            cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.9, 0.4, 0);
            cairo_set_source(cr, g);
            cairo_paint(cr);
            cairo_pattern_destroy(g);
            starPath(cr, 32, 32, 30, 6, 4, 0);
            fillOnly(cr, withAlpha(pal::white, 0.9));
          }),
          "flash where two balls meet");
  // Splash when a ball falls into the water.
  std::vector<Surf> wave;
  for (int i = 0; i < 7; ++i) {
    wave.push_back(draw(110, 110, [&](cairo_t* cr) {
      double t = i / 6.0;
      double a = 1 - t * 0.85;
      for (int k = 0; k < 2; ++k) {
        // Two rings 12 px apart: the outer grows from 12 to 50 px, the inner from 0 to 38. In
        // frame 0 the inner radius is 0, which the next line skips.
        double rr = 12 + t * 38 - k * 12;
        if (rr <= 2) continue;
        ellipsePath(cr, 55, 55, rr, rr * 0.8);
        strokeOnly(cr, withAlpha(pal::foam, a), 5 - t * 3);
      }
      // Seeded anew in each frame with the same number, so droplet k gets the same extra distance
      // throughout the animation. An additional draw before or inside the loop would shift the
      // values.
      Rng rng(33);
      for (int k = 0; k < 8; ++k) {
        double ang = k * M_PI / 4 + 0.2;
        double dd = 10 + t * 30 + rng.range(0, 6), up = sin(t * M_PI) * 16;
        circlePath(cr, 55 + cos(ang) * dd, 55 + sin(ang) * dd * 0.8 - up, 4.5 * (1 - t) + 1);
        fillOnly(cr, withAlpha(hex(0xdff7ff), a));
      }
      // A disc at the centre shrinks through radii 10, 7 and 4 and is gone from frame 3; without
      // the limit the radius would reach 1 and then go negative.
      if (i < 3) {
        circlePath(cr, 55, 55, 10 - i * 3);
        fillOnly(cr, withAlpha(hex(0x2f7fd0), 0.6));
      }
    }));
  }
  r.anim(kSheet, "wave", wave, "splash of a ball falling into the water");
  // Hammer impact flash (two frames).
  for (int i = 0; i < 2; ++i) {
    r.frame(kSheet, "hammer_efct_act_" + std::to_string(i) + ".png", draw(130, 130, [&](cairo_t* cr) {
              double k = i ? 1.15 : 0.85;
              starPath(cr, 65, 65, 58 * k, 26 * k, 9, -90 + i * 20);
              fillVGrad(cr, 65 - 58 * k, 65 + 58 * k, hex(0xfffbd0), hex(0xffb43a));
              strokeOnly(cr, withAlpha(hex(0xd0651c), 0.9), 3);
              starPath(cr, 65, 65, 30 * k, 14 * k, 9, -70 + i * 20);
              fillOnly(cr, pal::white);
              if (i) {
                for (int j = 0; j < 6; ++j) {
                  double a = j * M_PI / 3;
                  cairo_move_to(cr, 65 + cos(a) * 20, 65 + sin(a) * 20);
                  cairo_line_to(cr, 65 + cos(a) * 40, 65 + sin(a) * 36);
                }
                strokeOnly(cr, withAlpha(hex(0x8a5a2a), 0.8), 2.5);
              }
            }),
            "hammer impact flash (two pictures)");
  }
  r.frame(kSheet, "backball_cant.png", withShadow(draw(60, 60, [&](cairo_t* cr) {
                                         circlePath(cr, 30, 30, 24);
                                         fillStroke(cr, pal::white, hex(0xe8323a), 7);
                                         cairo_move_to(cr, 14, 14);
                                         cairo_line_to(cr, 46, 46);
                                         strokeOnly(cr, hex(0xe8323a), 7);
                                         circlePath(cr, 30, 30, 28);
                                         strokeOnly(cr, pal::ink, 2);
                                       }),
                                       0, 2, 2, 0.4),
          "refusal sign: not here / not this ball");
  r.frame(kSheet, "guide_arrow.png", draw(34, 34, [&](cairo_t* cr) {
            // Chevron pointing up (the game turns it along the path).
            polyPath(cr, {{17, 4}, {31, 20}, {24, 20}, {17, 12}, {10, 20}, {3, 20}});
            fillStroke(cr, hex(0xfff36a), pal::ink, 2.5);
            polyPath(cr, {{17, 16}, {31, 30}, {24, 30}, {17, 23}, {10, 30}, {3, 30}});
            fillStroke(cr, hex(0xfff36a), pal::ink, 2.5);
          }),
          "guide arrows from the cue ball to the target");
  r.frame(kSheet, "particle.png", draw(16, 16, [&](cairo_t* cr) {
            circlePath(cr, 8, 8, 5.5);
            fillStroke(cr, pal::white, withAlpha(pal::ink, 0.8), 2);
          }),
          "dots of the aiming line");
  // Builds either button from the same disc, outline and shadow; the flag picks the colour and the
  // mark. Both branches only lay down a path, and the shared white stroke after them draws it.
  auto roundBtn = [&](bool yes) {
    return withShadow(draw(44, 44, [&](cairo_t* cr) {
                        circlePath(cr, 22, 21, 18);
                        fillBall(cr, 22, 21, 18, yes ? pal::green : pal::red);
                        strokeOnly(cr, pal::ink, 3);
                        if (yes) {
                          cairo_move_to(cr, 13, 21);
                          cairo_line_to(cr, 20, 28);
                          cairo_line_to(cr, 31, 14);
                        } else {
                          cairo_move_to(cr, 15, 14);
                          cairo_line_to(cr, 29, 28);
                          cairo_move_to(cr, 29, 14);
                          cairo_line_to(cr, 15, 28);
                        }
                        strokeOnly(cr, pal::white, 5);
                      }),
                      0, 2, 2, 0.4);
  };
  r.frame(kSheet, "prop_hand_yes.png", roundBtn(true), "hand prop: confirm button");
  r.frame(kSheet, "prop_hand_no.png", roundBtn(false), "hand prop: cancel button; invisible tree-shadow parent");

  // Soap bubble and its bursting (drops and map bubbles).
  std::vector<Surf> bub;
  for (int i = 0; i < 6; ++i) {
    bub.push_back(draw(90, 90, [&](cairo_t* cr) {
      // Frame 0 is the whole bubble and frames 1 to 5 are the burst, so t in the other branch
      // starts at 0.2, not 0.
      if (i == 0) {
        circlePath(cr, 45, 45, 38);
        cairo_pattern_t* g = cairo_pattern_create_radial(36, 34, 2, 45, 45, 39);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.35);
        cairo_pattern_add_color_stop_rgba(g, 0.75, 0.7, 0.92, 1, 0.18);
        cairo_pattern_add_color_stop_rgba(g, 0.93, 0.6, 0.85, 1, 0.55);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.85, 0.7, 1, 0.8);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        strokeOnly(cr, withAlpha(hex(0x4f8fd0), 0.7), 2);
        // cairo angles grow clockwise on screen since y points down, so 1.1 to 1.45 pi is the
        // upper left. An arc also joins to a current point if there is one, so the path must be
        // empty here.
        cairo_arc(cr, 45, 45, 30, M_PI * 1.1, M_PI * 1.45);
        strokeOnly(cr, withAlpha(pal::white, 0.95), 5);
        circlePath(cr, 62, 64, 4);
        fillOnly(cr, withAlpha(pal::white, 0.8));
      } else {
        double t = i / 5.0;
        Rng rng(9);
        for (int k = 0; k < 10; ++k) {
          double a = k * 2 * M_PI / 10 + rng.range(-0.2, 0.2);
          double d0 = 30 + t * 10, d1 = d0 + 8;
          cairo_move_to(cr, 45 + cos(a) * d0, 45 + sin(a) * d0);
          cairo_line_to(cr, 45 + cos(a) * d1, 45 + sin(a) * d1);
          circlePath(cr, 45 + cos(a + 0.3) * (d1 + 2), 45 + sin(a + 0.3) * (d1 + 2), 2.5 * (1 - t) + 0.8);
        }
        strokeOnly(cr, withAlpha(hex(0x9fd4ff), 1 - t * 0.8), 3 * (1 - t) + 1);
      }
    }));
  }
  r.anim(kSheet, "lv_map_qipao", bub, "soap bubble of drops and map bubbles; its burst");

  // Burst over the steps counter during the settlement.
  std::vector<Surf> sur;
  for (int i = 0; i < 6; ++i) {
    Surf s = sparkle(110, pal::gold, i / 5.0, 12, 5);
    Surf ring = draw(110, 110, [&](cairo_t* cr) {
      circlePath(cr, 55, 55, 14 + i * 7);
      strokeOnly(cr, withAlpha(hex(0xfff2a0), 1 - i / 6.0), 6 - i * 0.8);
    });
    // The sparkle goes on top of the ring, and ring is the surface that is kept. Both use 110 px
    // canvases, so offset 0, 0 lines up their centres.
    blit(ring, s, 0, 0);
    sur.push_back(ring);
  }
  r.anim(kSheet, "surplus_act", sur, "burst over the steps counter as a leftover shot is spent");

  // Cloud puff (key hole cloud bursting; skill exchange).
  std::vector<Surf> puff;
  for (int i = 0; i < 6; ++i) {
    double t = i / 5.0;
    Surf p = draw(110, 110, [&](cairo_t* cr) {
      Rng rng(77);
      for (int k = 0; k < 7; ++k) {
        double a = k * 2 * M_PI / 7 + 0.3;
        // Puffs drift out from 8 to 42 px while their base radius halves from 16 to 8. With the
        // largest factor, 1.2, the last frame reaches 42 + 9.6 = 51.6 px, inside the 55 px half
        // canvas.
        double dd = 8 + t * 34, rr = (16 - t * 8) * rng.range(0.8, 1.2);
        circlePath(cr, 55 + cos(a) * dd, 55 + sin(a) * dd, rr);
        fillStroke(cr, withAlpha(pal::white, 1 - t * 0.7), withAlpha(pal::ink, 0.8 * (1 - t)), 2);
      }
      // In the first two frames the puffs still overlap, and this white disc hides their outlines
      // in the middle. Later frames leave the centre open.
      if (i < 2) {
        circlePath(cr, 55, 55, 20 - i * 6);
        fillOnly(cr, pal::white);
      }
    });
    puff.push_back(p);
  }
  r.anim(kSheet, "cloud_act", puff, "cloud puff: a key hole opening, a skill ball swapping");

  // Cannon blast (the sprite sits 70 px ahead of the cannon, firing to +x).
  std::vector<Surf> boom;
  for (int i = 0; i < 6; ++i) {
    double t = i / 5.0;
    boom.push_back(draw(100, 100, [&](cairo_t* cr) {
      double a = 1 - t * 0.85;
      Rng rng(4);
      for (int k = 0; k < 6; ++k) {
        // Six angles from -0.7 to 0.7 rad in steps of 0.28 form a fan symmetrical about +x, with
        // its origin at (30, 50).
        double ang = -0.7 + k * 0.28, dd = 10 + t * 30;
        circlePath(cr, 30 + cos(ang) * dd, 50 + sin(ang) * dd, (14 - t * 6) * rng.range(0.8, 1.2));
        fillOnly(cr, withAlpha(k % 2 ? hex(0xffe066) : hex(0xff8a3a), a));
      }
      starPath(cr, 30 + t * 20, 50, 30 * (1 - t * 0.5), 12, 8, 0);
      fillOnly(cr, withAlpha(pal::white, a));
      for (int k = 0; k < 4; ++k) {
        circlePath(cr, 10 + t * 40 + k * 12, 50 + (k - 1.5) * 14 * t, 6 * (0.5 + t));
        // Smoke alpha is 0 at t = 0 and t = 1 and about 0.5 in frames 2 and 3, so the smoke shows
        // only between the first and the last frame.
        fillOnly(cr, withAlpha(hex(0xd8dce8), 0.7 * t * (1 - t) * 3));
      }
    }));
  }
  r.anim(kSheet, "cannon_boom", boom, "cannon blast");

  // Settlement cans: back (inside) and front, with the score they give.
  struct Can {
    const char* name;
    Color c;
    const char* score;
  };
  for (const Can& can : {Can{"can_purple", pal::purple, "500"}, Can{"can_green", pal::green, "1000"},
                         Can{"can_yellow", pal::yellow, "2000"}}) {
    r.frame(kSheet, std::string(can.name) + "_1.png", draw(96, 170, [&](cairo_t* cr) {
              roundRectPath(cr, 4, 10, 88, 156, 10);
              fillVGrad(cr, 10, 166, darker(can.c, 0.6), darker(can.c, 0.35));
              strokeOnly(cr, pal::ink, 3);
              ellipsePath(cr, 48, 14, 44, 10);
              fillStroke(cr, darker(can.c, 0.7), pal::ink, 3);
            }),
            "settlement can, back");
    r.frame(kSheet, std::string(can.name) + "_0.png", draw(96, 170, [&](cairo_t* cr) {
              // The front begins at y 40 on a canvas the same size as the back's, so with both
              // placed alike the rim and inside of the can stay visible above it.
              cairo_move_to(cr, 4, 40);
              cairo_line_to(cr, 92, 40);
              cairo_line_to(cr, 92, 156);
              cairo_curve_to(cr, 92, 170, 4, 170, 4, 156);
              cairo_close_path(cr);
              fillVGrad(cr, 40, 166, lighter(can.c, 0.25), darker(can.c, 0.15));
              strokeOnly(cr, pal::ink, 3);
              cairo_rectangle(cr, 4, 40, 88, 12);
              fillOnly(cr, withAlpha(pal::white, 0.35));
              roundRectPath(cr, 12, 74, 72, 40, 12);
              fillStroke(cr, pal::white, pal::ink, 2.5);
              // Picks the smaller type for long scores: "500" has its terminator at index 3 and
              // gets 26, "1000" and "2000" get 22. Index 3 is read when the second character is 0,
              // so a score needs at least three characters.
              TextStyle st = colourStyle(can.score[1] == '0' && can.score[3] ? 22 : 26, darker(can.c, 0.2));
              st.outlineWidth = 2;
              st.shadow = 0;
              textAt(cr, can.score, 48, 94, st);
              roundRectPath(cr, 14, 128, 8, 26, 4);
              fillOnly(cr, withAlpha(pal::white, 0.4));
            }),
            "settlement can, front (shows its score)");
  }
}

}  // namespace ag
