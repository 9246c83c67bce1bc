/*
 * Draws the building blocks of the pictures with cairo: ball layers and faces, icons, clouds, text
 * styles, character strips, panels and buttons. A drawing function works out its canvas from the
 * size it is given and paints back to front inside a draw callback, so the order of the steps
 * decides what covers what. Shapes are mostly fractions of the diameter, with lower limits on line
 * widths so that small pictures stay readable. The ball layers share one geometry, which lets
 * ballIcon stack them or a caller register them one by one. Most icons finish by passing their
 * surface through a shadow or a glow.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "art.h"

namespace ag {

namespace {
// Draws one eye centred on x, y for a ball of diameter d. Eyes with a white ground are outlined in
// ink, while those made of bare lines use f.line, so a dark ball can have light ones. The left
// flag mirrors the squint and turns the spiral; the other shapes ignore it.
void eyeShape(cairo_t* cr, Eye e, double x, double y, double d, const FaceSpec& f, bool left) {
  // Below a diameter of about 44 the lower limit applies: a ball of 35 would get 1.12 pixels and
  // gets 1.4.
  double lw = std::max(1.4, d * 0.032);
  double rx = d * 0.095, ry = d * 0.12;
  Color ink = pal::ink;
  switch (e) {
    case Eye::Open:
    case Eye::Wide: {
      double k = e == Eye::Wide ? 1.25 : 1.0;
      ellipsePath(cr, x, y, rx * k, ry * k);
      fillStroke(cr, pal::white, ink, lw);
      // A wide eye is 1.25 times larger but has a smaller pupil, and the contrast gives the
      // startled look.
      double pr = e == Eye::Wide ? d * 0.035 : d * 0.058;
      // pdx and pdy are meant as -1 to 1 and move the pupil by a part of the eye's radius: on a
      // ball of 50, pdx 1 is about 2.1 pixels. A normal eye also rests slightly below the centre.
      double px = x + f.pdx * rx * 0.45, py = y + f.pdy * ry * 0.4 + (e == Eye::Wide ? 0 : ry * 0.12);
      circlePath(cr, px, py, pr);
      fillOnly(cr, ink);
      circlePath(cr, px - pr * 0.35, py - pr * 0.4, pr * 0.38);
      fillOnly(cr, pal::white);
      if (e == Eye::Open && f.open < 0.999) {
        // Eyelid coming down from the top.
        cairo_save(cr);
        // The clip is half a line larger than the eye, so the lid also covers the outer half of
        // the outline. That is why the outline is drawn again after the clip is gone.
        ellipsePath(cr, x, y, rx + lw * 0.5, ry + lw * 0.5);
        cairo_clip(cr);
        // Lower edge of the lid. With d 50 the eye's half height is 6, and open 0.7 puts the edge
        // at y - 6 + 12 * 0.3 = y - 2.4. At 0 it would reach the bottom of the eye.
        double lidY = y - ry + 2 * ry * (1 - f.open);
        cairo_rectangle(cr, x - rx * 2, y - ry * 2, rx * 4, lidY - (y - ry * 2));
        fillOnly(cr, darker(f.lid, 0.12));
        cairo_move_to(cr, x - rx * 1.2, lidY);
        cairo_line_to(cr, x + rx * 1.2, lidY);
        strokeOnly(cr, ink, lw);
        cairo_restore(cr);
        ellipsePath(cr, x, y, rx, ry);
        strokeOnly(cr, ink, lw);
      }
      break;
    }
    case Eye::Closed:
      cairo_move_to(cr, x - rx, y);
      cairo_curve_to(cr, x - rx * 0.5, y + ry * 0.7, x + rx * 0.5, y + ry * 0.7, x + rx, y);
      strokeOnly(cr, f.line, lw * 1.2);
      break;
    case Eye::Happy:
      cairo_move_to(cr, x - rx, y + ry * 0.3);
      cairo_curve_to(cr, x - rx * 0.5, y - ry * 0.7, x + rx * 0.5, y - ry * 0.7, x + rx, y + ry * 0.3);
      strokeOnly(cr, f.line, lw * 1.3);
      break;
    case Eye::Squint: {
      // The sign turns the tip of the angle towards the middle of the face for both eyes.
      double s = left ? 1 : -1;
      cairo_move_to(cr, x - s * rx, y - ry * 0.7);
      cairo_line_to(cr, x + s * rx * 0.8, y);
      cairo_line_to(cr, x - s * rx, y + ry * 0.7);
      strokeOnly(cr, f.line, lw * 1.3);
      break;
    }
    case Eye::X:
      cairo_move_to(cr, x - rx * 0.8, y - ry * 0.7);
      cairo_line_to(cr, x + rx * 0.8, y + ry * 0.7);
      cairo_move_to(cr, x + rx * 0.8, y - ry * 0.7);
      cairo_line_to(cr, x - rx * 0.8, y + ry * 0.7);
      strokeOnly(cr, f.line, lw * 1.3);
      break;
    case Eye::Spiral: {
      ellipsePath(cr, x, y, rx * 1.05, ry * 1.05);
      fillStroke(cr, pal::white, ink, lw);
      cairo_save(cr);
      cairo_translate(cr, x, y);
      // The right spiral is a quarter turn ahead of the left, so the two eyes never look like
      // copies of each other.
      cairo_rotate(cr, (f.spin + (left ? 0 : 90)) * M_PI / 180);
      for (int i = 0; i <= 60; ++i) {
        // The 61 points make 1.3 turns while the radius grows evenly from 0 to 0.9 of the eye's
        // half width.
        double t = i / 60.0 * 2.6 * M_PI;
        double r = rx * 0.9 * i / 60.0;
        if (i == 0)
          cairo_move_to(cr, r * cos(t), r * sin(t));
        else
          cairo_line_to(cr, r * cos(t), r * sin(t));
      }
      // Restoring takes back the rotation but not the path, whose points were already transformed
      // when added.
      cairo_restore(cr);
      strokeOnly(cr, ink, lw * 0.9);
      break;
    }
    case Eye::Star:
      starPath(cr, x, y, rx * 1.2, rx * 0.55, 5);
      fillStroke(cr, pal::gold, ink, lw * 0.8);
      break;
  }
}
}  // namespace

// The canvas is smaller than the ball, 0.9 by 0.72 of the diameter: a ball of 65 gives 59 by 47
// pixels. Whoever places the face has to centre it on the body, as ballIcon does.
Surf face(double d, const FaceSpec& f) {
  int W = int(std::ceil(d * 0.9)), H = int(std::ceil(d * 0.72));
  return draw(W, H, [&](cairo_t* cr) {
    // The shift moves the features inside a canvas of fixed size, so a large dx or dy would push
    // them over the edge.
    double cx = W / 2.0 + f.dx * d, cy = H / 2.0 + f.dy * d;
    double lw = std::max(1.4, d * 0.032);
    // Mind the difference: ex is a distance from cx, used with both signs, whereas ey is a
    // finished height on the canvas.
    double ex = d * 0.19, ey = cy - d * 0.07;
    // Painted first so that the eyes lie over the cheeks.
    if (f.blush) {
      for (int s = -1; s <= 1; s += 2) {
        ellipsePath(cr, cx + s * d * 0.29, ey + d * 0.14, d * 0.075, d * 0.045);
        fillOnly(cr, withAlpha(hex(0xff6f8f), 0.45));
      }
    }
    eyeShape(cr, f.eyeL, cx - ex, ey, d, f, true);
    eyeShape(cr, f.eyeR, cx + ex, ey, d, f, false);
    if (f.brow != 0) {
      // Zero means no brows. The sign chooses which way they tilt and the size how steeply, so 0.3
      // tilts less than a third as much as 1.
      double b = f.brow;
      for (int s = -1; s <= 1; s += 2) {
        double bx = cx + s * ex, by = ey - d * 0.17;
        // Angry brows slope down towards the middle; worried ones up.
        cairo_move_to(cr, bx - s * d * 0.09, by + (b < 0 ? -d * 0.03 : d * 0.03) * std::fabs(b));
        cairo_line_to(cr, bx + s * d * 0.08, by + (b < 0 ? d * 0.04 : -d * 0.03) * std::fabs(b));
        strokeOnly(cr, f.line, lw * 1.3);
      }
    }
    // Half the width of the mouth, to which the shapes below are scaled. On a ball of 50 with
    // mouthSize 1 it is 7 pixels.
    double my = cy + d * 0.17, mw = d * 0.14 * f.mouthSize;
    switch (f.mouth) {
      case Mouth::Smile:
        cairo_move_to(cr, cx - mw, my - mw * 0.2);
        cairo_curve_to(cr, cx - mw * 0.5, my + mw * 0.6, cx + mw * 0.5, my + mw * 0.6, cx + mw, my - mw * 0.2);
        strokeOnly(cr, f.line, lw * 1.2);
        break;
      case Mouth::Grin:
      // Both share the open mouth; Tongue only adds the part hanging out.
      case Mouth::Tongue: {
        cairo_move_to(cr, cx - mw * 1.1, my - mw * 0.35);
        cairo_line_to(cr, cx + mw * 1.1, my - mw * 0.35);
        cairo_curve_to(cr, cx + mw * 1.0, my + mw * 1.0, cx - mw * 1.0, my + mw * 1.0, cx - mw * 1.1, my - mw * 0.35);
        cairo_close_path(cr);
        fillStroke(cr, hex(0x7a2a3a), pal::ink, lw);
        cairo_save(cr);
        // The same outline is built a second time, now as a clip, so the tongue lying inside
        // cannot spill over the lip. The hanging tongue is drawn after the restore because it has
        // to cross that edge.
        cairo_move_to(cr, cx - mw * 1.1, my - mw * 0.35);
        cairo_line_to(cr, cx + mw * 1.1, my - mw * 0.35);
        cairo_curve_to(cr, cx + mw * 1.0, my + mw * 1.0, cx - mw * 1.0, my + mw * 1.0, cx - mw * 1.1, my - mw * 0.35);
        cairo_clip(cr);
        ellipsePath(cr, cx, my + mw * 0.75, mw * 0.6, mw * 0.4);
        fillOnly(cr, hex(0xff7d8e));
        cairo_restore(cr);
        if (f.mouth == Mouth::Tongue) {
          ellipsePath(cr, cx + mw * 0.3, my + mw * 0.7, mw * 0.35, mw * 0.45);
          fillStroke(cr, hex(0xff7d8e), pal::ink, lw * 0.8);
        }
        break;
      }
      case Mouth::O:
        ellipsePath(cr, cx, my, mw * 0.45, mw * 0.5);
        fillStroke(cr, hex(0x7a2a3a), pal::ink, lw);
        break;
      case Mouth::Wavy:
        cairo_move_to(cr, cx - mw, my);
        // Four steps of half the half width lead from the left corner to the right one,
        // alternately above and below the middle.
        for (int i = 1; i <= 4; ++i) cairo_line_to(cr, cx - mw + i * mw / 2, my + ((i % 2) ? -mw * 0.25 : mw * 0.25));
        strokeOnly(cr, f.line, lw * 1.1);
        break;
      case Mouth::Flat:
        cairo_move_to(cr, cx - mw * 0.7, my);
        cairo_line_to(cr, cx + mw * 0.7, my);
        strokeOnly(cr, f.line, lw * 1.2);
        break;
      case Mouth::Grit:
        roundRectPath(cr, cx - mw, my - mw * 0.35, mw * 2, mw * 0.7, mw * 0.2);
        fillStroke(cr, pal::white, pal::ink, lw);
        cairo_move_to(cr, cx - mw, my);
        cairo_line_to(cr, cx + mw, my);
        // Three uprights at a quarter, half and three quarters of the width split the two rows
        // into eight teeth.
        for (int i = 1; i < 4; ++i) {
          cairo_move_to(cr, cx - mw + i * mw / 2, my - mw * 0.35);
          cairo_line_to(cr, cx - mw + i * mw / 2, my + mw * 0.35);
        }
        strokeOnly(cr, f.line, lw * 0.6);
        break;
      case Mouth::Frown:
        cairo_move_to(cr, cx - mw, my + mw * 0.3);
        cairo_curve_to(cr, cx - mw * 0.5, my - mw * 0.4, cx + mw * 0.5, my - mw * 0.4, cx + mw, my + mw * 0.3);
        strokeOnly(cr, f.line, lw * 1.2);
        break;
      case Mouth::Smirk:
        cairo_move_to(cr, cx - mw, my);
        cairo_curve_to(cr, cx - mw * 0.2, my + mw * 0.4, cx + mw * 0.6, my + mw * 0.2, cx + mw * 1.1, my - mw * 0.4);
        strokeOnly(cr, f.line, lw * 1.2);
        break;
    }
    if (f.sweat) {
      // The drop sits to the right of the brow, near the edge: the canvas ends 0.45 d from its
      // middle, and the drop is centred at 0.36 d.
      double sx = cx + d * 0.36, sy = ey - d * 0.1;
      cairo_move_to(cr, sx, sy - d * 0.08);
      cairo_curve_to(cr, sx + d * 0.06, sy, sx + d * 0.04, sy + d * 0.06, sx, sy + d * 0.06);
      cairo_curve_to(cr, sx - d * 0.04, sy + d * 0.06, sx - d * 0.06, sy, sx, sy - d * 0.08);
      fillStroke(cr, hex(0xbfe9ff), pal::ink, lw * 0.7);
    }
  });
}

Surf ballBody(double d, Color c) {
  int s = int(std::ceil(d)) + 2;
  return draw(s, s, [&](cairo_t* cr) {
    // The radius is reduced by half the outline width, so the outer edge of the ink falls exactly
    // on the nominal diameter. For 50 that is 23.75 plus half of 2.5, which makes 25. The limits 1
    // and 2 keep this true for small balls. Change both together.
    double r = d / 2 - std::max(1.0, d * 0.025);
    circlePath(cr, s / 2.0, s / 2.0, r);
    fillBall(cr, s / 2.0, s / 2.0, r, c);
    cairo_set_line_width(cr, std::max(2.0, d * 0.05));
    setColor(cr, pal::ink);
    cairo_stroke(cr);
  });
}

Surf ballLight(double d) {
  int s = int(std::ceil(d)) + 2;
  return draw(s, s, [&](cairo_t* cr) {
    // Canvas and radius repeat those in ballBody, so the light fits when both are placed at the
    // same corner. A change in one has to be made in the other.
    double r = d / 2 - std::max(1.0, d * 0.025);
    gloss(cr, s / 2.0, s / 2.0, r, 0.9);
    // A small sharp spark, and a faint reflected light along the bottom edge.
    circlePath(cr, s / 2.0 + r * 0.05, s / 2.0 - r * 0.74, r * 0.075);
    fillOnly(cr, withAlpha(pal::white, 0.85));
    // Angles run clockwise on the screen from the right, so 0.2 to 0.8 of pi is the arc along the
    // bottom.
    cairo_arc(cr, s / 2.0, s / 2.0, r * 0.8, M_PI * 0.2, M_PI * 0.8);
    strokeOnly(cr, withAlpha(pal::white, 0.22), std::max(1.0, r * 0.12));
  });
}

Surf ballShadow(double d) {
  // Twelve extra pixels leave at least 7 between the ellipse and the edge, while the blur stays at
  // 2 for a ball of 35 and 3 for 65. The shadow therefore fades out before the canvas ends. For
  // much larger balls the blur grows and this margin does not.
  int s = int(std::ceil(d)) + 12;
  Surf sh = draw(s, s, [&](cairo_t* cr) {
    ellipsePath(cr, s / 2.0, s / 2.0, d / 2 - 1, d / 2 - 2);
    fillOnly(cr, withAlpha(hex(0x102040), 0.42));
  });
  blur(sh, std::max(2, int(d * 0.06)));
  return sh;
}

Surf ballIcon(double d, Color c, const FaceSpec& f0, bool shadow) {
  FaceSpec f = f0;
  f.lid = c;
  // The margin gives the optional shadow some room. red_skill.png in artBalls crops it off again,
  // so that crop depends on this formula.
  int m = int(d * 0.16) + 4;
  int s = int(std::ceil(d)) + 2 * m;
  Surf out(s, s);
  Surf b = ballBody(d, c);
  // Body and light have a border of 1 pixel of their own, hence m - 1: the ball's edge then lies
  // exactly m from the edge of the canvas. The face has another shape and is centred by its own
  // size.
  blit(out, b, m - 1, m - 1);
  Surf fc = face(d, f);
  blit(out, fc, s / 2.0 - fc.w() / 2.0, s / 2.0 - fc.h() / 2.0);
  blit(out, ballLight(d), m - 1, m - 1);
  if (shadow) return withShadow(out, 0, d * 0.06, std::max(2, int(d * 0.05)), 0.45);
  return out;
}

Surf lightRays(int size, int rays, double halfWidth, double inner, RayColour centre, RayColour edge) {
  return draw(size, size, [&](cairo_t* cr) {
    const double c = size / 2.0, outer = c - 2;
    // The wedges are gathered in one path and filled once, so rays that overlap do not become
    // brighter where they meet. halfWidth is in radians and counts to either side of the ray's
    // middle.
    for (int k = 0; k < rays; ++k) {
      double a = k * 2 * M_PI / rays;
      cairo_move_to(cr, c, c);
      cairo_arc(cr, c, c, outer, a - halfWidth, a + halfWidth);
      cairo_close_path(cr);
    }
    // Inside the inner radius the centre colour stays constant, because the gradient extends its
    // first stop inwards.
    cairo_pattern_t* g = cairo_pattern_create_radial(c, c, inner, c, c, outer);
    cairo_pattern_add_color_stop_rgba(g, 0, centre.r, centre.g, centre.b, centre.a);
    cairo_pattern_add_color_stop_rgba(g, 1, edge.r, edge.g, edge.b, edge.a);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  });
}

Surf starIcon(double d, Color c, bool outline) {
  int s = int(std::ceil(d)) + 8;
  Surf st = draw(s, s, [&](cairo_t* cr) {
    starPath(cr, s / 2.0, s / 2.0 + d * 0.04, d / 2, d * 0.23, 5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    double y0 = s / 2.0 - d / 2, y1 = s / 2.0 + d / 2;
    fillVGrad(cr, y0, y1, lighter(c, 0.4), c);
    // fillVGrad keeps the big star as the current path. Either the stroke follows or the path is
    // cleared; otherwise the small highlight star would be filled together with the large one.
    if (outline) strokeOnly(cr, darker(c, 0.55), std::max(1.5, d * 0.06));
    else cairo_new_path(cr);
    starPath(cr, s / 2.0 - d * 0.05, s / 2.0 - d * 0.02, d * 0.22, d * 0.1, 5);
    fillOnly(cr, withAlpha(pal::white, 0.45));
  });
  return st;
}

Surf coinIcon(double d) {
  int s = int(std::ceil(d)) + 8;
  Surf c = draw(s, s, [&](cairo_t* cr) {
    double r = d / 2;
    circlePath(cr, s / 2.0, s / 2.0, r);
    fillStroke(cr, pal::goldDark, darker(pal::goldDark, 0.5), std::max(1.5, d * 0.06));
    // Shifted up and left by 0.03 d, so more of the dark rim shows at the lower right and the coin
    // looks thick. The ring and the emblem share this centre and have to move with it.
    circlePath(cr, s / 2.0 - d * 0.03, s / 2.0 - d * 0.03, r * 0.86);
    fillVGrad(cr, s / 2.0 - r, s / 2.0 + r, hex(0xfff08a), pal::gold);
    cairo_new_path(cr);
    circlePath(cr, s / 2.0 - d * 0.03, s / 2.0 - d * 0.03, r * 0.62);
    strokeOnly(cr, withAlpha(pal::goldDark, 0.8), std::max(1.0, d * 0.045));
    // A little ball emblem in the middle.
    circlePath(cr, s / 2.0 - d * 0.03, s / 2.0 - d * 0.03, r * 0.3);
    fillOnly(cr, withAlpha(pal::goldDark, 0.9));
    gloss(cr, s / 2.0, s / 2.0, r, 0.8);
  });
  return withShadow(c, 0, d * 0.05, std::max(1, int(d * 0.05)), 0.4);
}

Surf heartIcon(double d) {
  int s = int(std::ceil(d)) + 8;
  Surf h = draw(s, s, [&](cairo_t* cr) {
    double cx = s / 2.0, cy = s / 2.0, r = d / 2;
    cairo_move_to(cr, cx, cy + r * 0.85);
    // Two mirrored curves, from the bottom tip up the left side to the notch and down the right
    // side back to the tip.
    cairo_curve_to(cr, cx - r * 1.25, cy + r * 0.05, cx - r * 0.95, cy - r * 1.05, cx, cy - r * 0.45);
    cairo_curve_to(cr, cx + r * 0.95, cy - r * 1.05, cx + r * 1.25, cy + r * 0.05, cx, cy + r * 0.85);
    cairo_close_path(cr);
    fillVGrad(cr, cy - r, cy + r, hex(0xff8a8a), hex(0xf2364a));
    strokeOnly(cr, hex(0x8e1830), std::max(1.5, d * 0.06));
    ellipsePath(cr, cx - r * 0.45, cy - r * 0.35, r * 0.2, r * 0.13);
    fillOnly(cr, withAlpha(pal::white, 0.75));
  });
  return withShadow(h, 0, d * 0.05, std::max(1, int(d * 0.05)), 0.4);
}

Surf soulIcon(double d) {
  // Two pixels more than the other icons, as this one ends in a glow spreading to all sides.
  int s = int(std::ceil(d)) + 10;
  Surf h = draw(s, s, [&](cairo_t* cr) {
    double cx = s / 2.0, cy = s / 2.0, r = d / 2;
    // A glowing blue gem drop with a tiny spark.
    cairo_move_to(cr, cx, cy - r);
    cairo_curve_to(cr, cx + r * 0.5, cy - r * 0.35, cx + r * 0.85, cy + r * 0.05, cx + r * 0.8, cy + r * 0.4);
    cairo_curve_to(cr, cx + r * 0.7, cy + r * 0.95, cx - r * 0.7, cy + r * 0.95, cx - r * 0.8, cy + r * 0.4);
    cairo_curve_to(cr, cx - r * 0.85, cy + r * 0.05, cx - r * 0.5, cy - r * 0.35, cx, cy - r);
    cairo_close_path(cr);
    // The inner circle of the gradient sits left of and above the outer one, which places the
    // bright core off centre.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.2, cy + r * 0.1, r * 0.1, cx, cy + r * 0.2, r);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.85, 0.98, 1);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.35, 0.75, 1);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.45, 0.35, 0.95);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    strokeOnly(cr, hex(0x2a3a8a), std::max(1.5, d * 0.06));
    starPath(cr, cx - r * 0.25, cy + r * 0.15, r * 0.25, r * 0.08, 4, 0);
    fillOnly(cr, withAlpha(pal::white, 0.95));
  });
  return withGlow(h, hex(0x7fd0ff), std::max(2, int(d * 0.08)), 0.8);
}

Surf hammerIcon(double d) {
  int s = int(std::ceil(d)) + 8;
  Surf h = draw(s, s, [&](cairo_t* cr) {
    // One unit is a hundredth of the diameter, so the shapes are laid out on a grid of 100 with
    // the origin in the middle. The icons below use the same grid.
    double u = d / 100.0;
    cairo_translate(cr, s / 2.0, s / 2.0);
    // About 34 degrees against the clock, which swings the handle's end to the lower right and
    // tips the head to the left.
    cairo_rotate(cr, -0.6);
    // Handle.
    roundRectPath(cr, -7 * u, -10 * u, 14 * u, 62 * u, 6 * u);
    fillVGrad(cr, -10 * u, 52 * u, pal::wood, pal::woodDark);
    strokeOnly(cr, pal::ink, 3.5 * u);
    // Head: a big red mallet with gold bands.
    roundRectPath(cr, -40 * u, -44 * u, 80 * u, 40 * u, 12 * u);
    fillVGrad(cr, -44 * u, -4 * u, hex(0xff8a6a), hex(0xe4442f));
    strokeOnly(cr, pal::ink, 4 * u);
    for (int sgn = -1; sgn <= 1; sgn += 2) {
      cairo_rectangle(cr, sgn * 28 * u - 4 * u, -44 * u, 8 * u, 40 * u);
      fillOnly(cr, pal::gold);
    }
    // The gold bands have covered the inner half of the head's outline at the top and bottom, so
    // it is drawn once more.
    roundRectPath(cr, -40 * u, -44 * u, 80 * u, 40 * u, 12 * u);
    strokeOnly(cr, pal::ink, 4 * u);
    ellipsePath(cr, -18 * u, -34 * u, 12 * u, 4 * u);
    fillOnly(cr, withAlpha(pal::white, 0.6));
  });
  return withShadow(h, 0, d * 0.04, std::max(1, int(d * 0.04)), 0.4);
}

Surf mushroomIcon(double d) {
  int s = int(std::ceil(d)) + 8;
  Surf h = draw(s, s, [&](cairo_t* cr) {
    double u = d / 100.0;
    cairo_translate(cr, s / 2.0, s / 2.0);
    roundRectPath(cr, -16 * u, -5 * u, 32 * u, 48 * u, 14 * u);
    fillVGrad(cr, -5 * u, 43 * u, pal::cream, hex(0xf3d9b0));
    strokeOnly(cr, pal::ink, 4 * u);
    // The cap comes after the stem and hides its upper end, so the stem needs no exact joint.
    cairo_move_to(cr, -46 * u, 6 * u);
    cairo_curve_to(cr, -50 * u, -50 * u, 50 * u, -50 * u, 46 * u, 6 * u);
    cairo_curve_to(cr, 20 * u, 14 * u, -20 * u, 14 * u, -46 * u, 6 * u);
    cairo_close_path(cr);
    fillVGrad(cr, -40 * u, 10 * u, hex(0xff7a6a), hex(0xe0383a));
    strokeOnly(cr, pal::ink, 4 * u);
    circlePath(cr, -22 * u, -14 * u, 8 * u);
    circlePath(cr, 6 * u, -26 * u, 9 * u);
    circlePath(cr, 26 * u, -6 * u, 7 * u);
    fillOnly(cr, pal::white);
    // Dotted aiming line coming out.
    for (int i = 0; i < 3; ++i) {
      circlePath(cr, 30 * u + i * 0, 30 * u + i * 0, 0);
    }
    ellipsePath(cr, 6 * u, 22 * u, 3.5 * u, 4.5 * u);
    ellipsePath(cr, -6 * u, 22 * u, 3.5 * u, 4.5 * u);
    fillOnly(cr, pal::ink);
  });
  return withShadow(h, 0, d * 0.04, std::max(1, int(d * 0.04)), 0.4);
}

Surf stepsIcon(double d) {
  int s = int(std::ceil(d)) + 8;
  Surf h = draw(s, s, [&](cairo_t* cr) {
    double u = d / 100.0;
    cairo_translate(cr, s / 2.0, s / 2.0);
    // A red ball with speed lines and a big "+".
    circlePath(cr, -8 * u, 6 * u, 30 * u);
    fillBall(cr, -8 * u, 6 * u, 30 * u, pal::red);
    strokeOnly(cr, pal::ink, 4 * u);
    gloss(cr, -8 * u, 6 * u, 30 * u);
    for (int i = 0; i < 3; ++i) {
      cairo_move_to(cr, -48 * u, (-6 + i * 12) * u);
      cairo_line_to(cr, -62 * u + i * 3 * u, (-6 + i * 12) * u);
    }
    strokeOnly(cr, withAlpha(pal::ink, 0.7), 4 * u);
    // The badge is drawn last and overlaps the ball. The strokes of the plus reach 11 units from
    // its centre, well inside the radius of 20.
    circlePath(cr, 28 * u, -24 * u, 20 * u);
    fillStroke(cr, pal::green, pal::ink, 4 * u);
    cairo_move_to(cr, 28 * u, -35 * u);
    cairo_line_to(cr, 28 * u, -13 * u);
    cairo_move_to(cr, 17 * u, -24 * u);
    cairo_line_to(cr, 39 * u, -24 * u);
    strokeOnly(cr, pal::white, 6 * u);
  });
  return withShadow(h, 0, d * 0.04, std::max(1, int(d * 0.04)), 0.4);
}

Surf handIcon(double d) {
  int s = int(std::ceil(d)) + 8;
  Surf h = draw(s, s, [&](cairo_t* cr) {
    double u = d / 100.0;
    cairo_translate(cr, s / 2.0, s / 2.0);
    // A white glove holding a red ball from above.
    circlePath(cr, 0, 14 * u, 26 * u);
    fillBall(cr, 0, 14 * u, 26 * u, pal::red);
    strokeOnly(cr, pal::ink, 4 * u);
    gloss(cr, 0, 14 * u, 26 * u);
    Color glove = hex(0xfffaf0);
    // Four fingers, 14 units wide and 16 apart, leave small gaps through which the ball shows. The
    // palm follows because it has to cover their upper ends, and the cuff covers the palm's upper
    // edge in turn.
    for (int i = 0; i < 4; ++i) {
      double fx = (-24 + i * 16) * u;
      roundRectPath(cr, fx - 7 * u, -20 * u, 14 * u, 36 * u, 7 * u);
      fillStroke(cr, glove, pal::ink, 3.5 * u);
    }
    roundRectPath(cr, -32 * u, -44 * u, 64 * u, 32 * u, 14 * u);
    fillStroke(cr, glove, pal::ink, 4 * u);
    roundRectPath(cr, -20 * u, -50 * u, 40 * u, 12 * u, 5 * u);
    fillStroke(cr, pal::blue, pal::ink, 3.5 * u);
  });
  return withShadow(h, 0, d * 0.04, std::max(1, int(d * 0.04)), 0.4);
}

Surf keyIcon(double d) {
  int s = int(std::ceil(d)) + 8;
  Surf h = draw(s, s, [&](cairo_t* cr) {
    double u = d / 100.0;
    cairo_translate(cr, s / 2.0, s / 2.0);
    cairo_rotate(cr, -0.5);
    // With the even-odd rule the inner circle becomes a hole in the bow. The rule is set back
    // before the shaft, which is meant to be filled whole.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    circlePath(cr, -22 * u, 0, 24 * u);
    circlePath(cr, -22 * u, 0, 10 * u);
    fillVGrad(cr, -24 * u, 24 * u, hex(0xfff08a), pal::goldDark);
    strokeOnly(cr, darker(pal::goldDark, 0.5), 4 * u);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The shaft starts at 0 and the bow ends at 2, so they overlap without a gap. The two teeth
    // reach down to 18 and 22.
    polyPath(cr, {{0, -8 * u}, {44 * u, -8 * u}, {44 * u, 22 * u}, {34 * u, 22 * u}, {34 * u, 8 * u}, {26 * u, 8 * u},
                  {26 * u, 18 * u}, {16 * u, 18 * u}, {16 * u, 8 * u}, {0, 8 * u}});
    fillVGrad(cr, -8 * u, 22 * u, hex(0xfff08a), pal::goldDark);
    strokeOnly(cr, darker(pal::goldDark, 0.5), 4 * u);
    ellipsePath(cr, -30 * u, -12 * u, 7 * u, 4 * u);
    fillOnly(cr, withAlpha(pal::white, 0.8));
  });
  return withShadow(h, 0, d * 0.04, std::max(1, int(d * 0.04)), 0.4);
}

Surf potionIcon(double d, Color c) {
  int s = int(std::ceil(d)) + 8;
  Surf h = draw(s, s, [&](cairo_t* cr) {
    double u = d / 100.0;
    cairo_translate(cr, s / 2.0, s / 2.0);
    // A round flask with the skill colour and a tiny ball face inside.
    roundRectPath(cr, -12 * u, -46 * u, 24 * u, 22 * u, 5 * u);
    fillStroke(cr, hex(0xe8f6ff), pal::ink, 4 * u);
    roundRectPath(cr, -15 * u, -52 * u, 30 * u, 10 * u, 4 * u);
    fillStroke(cr, pal::wood, pal::ink, 3.5 * u);
    circlePath(cr, 0, 10 * u, 38 * u);
    fillStroke(cr, withAlpha(hex(0xe8f6ff), 0.9), pal::ink, 4 * u);
    cairo_save(cr);
    // The clip is 2 units smaller than the flask, which keeps the glass outline free of liquid.
    // The rectangle can then be larger than needed, and its top edge at -2 is the liquid's level;
    // the lighter ellipse there is its surface.
    circlePath(cr, 0, 10 * u, 36 * u);
    cairo_clip(cr);
    cairo_rectangle(cr, -40 * u, -2 * u, 80 * u, 60 * u);
    fillOnly(cr, c);
    ellipsePath(cr, 0, -2 * u, 36 * u, 6 * u);
    fillOnly(cr, lighter(c, 0.35));
    cairo_restore(cr);
    for (int sgn = -1; sgn <= 1; sgn += 2) {
      circlePath(cr, sgn * 10 * u, 18 * u, 4.5 * u);
      fillOnly(cr, pal::ink);
    }
    cairo_move_to(cr, -8 * u, 28 * u);
    cairo_curve_to(cr, -4 * u, 34 * u, 4 * u, 34 * u, 8 * u, 28 * u);
    strokeOnly(cr, pal::ink, 3 * u);
    ellipsePath(cr, -18 * u, -6 * u, 8 * u, 12 * u);
    fillOnly(cr, withAlpha(pal::white, 0.6));
  });
  return withShadow(h, 0, d * 0.04, std::max(1, int(d * 0.04)), 0.4);
}

Surf cloudShape(int w, int h, Color fill, Color line, double lw, int bumps, uint64_t seed) {
  // The puffs depend on the seed and the sizes alone, so the same arguments give the same cloud.
  Rng rng(seed);
  return draw(w, h, [&](cairo_t* cr) {
    double m = lw + 2;
    double bw = (w - 2 * m), bh = (h - 2 * m);
    std::vector<std::array<double, 3>> c;
    // Bottom row of puffs, then a top row.
    for (int i = 0; i < bumps; ++i) {
      double t = (i + 0.5) / bumps;
      double r = bh * 0.32 * rng.range(0.85, 1.1);
      // The centre is placed one radius above the bottom line, so puffs of different sizes all
      // stand on the same base. With 3 bumps they lie at about 25, 50 and 75 % of the width.
      c.push_back({m + bw * (0.12 + 0.76 * t), m + bh - r, r});
    }
    for (int i = 0; i < bumps - 1; ++i) {
      double t = (i + 1.0) / bumps;
      // The last factor makes the middle puffs largest: it is 1 at the centre and 0.87 a sixth of
      // the way to either side.
      double r = bh * 0.4 * rng.range(0.8, 1.15) * (1 - std::fabs(t - 0.5) * 0.8);
      c.push_back({m + bw * (0.12 + 0.76 * t), m + bh * 0.55 - r * 0.3, r});
    }
    auto path = [&]() {
      for (auto& p : c) circlePath(cr, p[0], p[1], p[2]);
      roundRectPath(cr, m + bw * 0.1, m + bh * 0.45, bw * 0.8, bh * 0.5, bh * 0.25);
    };
    path();
    setColor(cr, line);
    // The line is drawn first and at double width. The fill then covers its inner half and all
    // lines between the puffs, leaving one outline of width lw around the whole cloud. Filling
    // first would show every circle.
    cairo_set_line_width(cr, lw * 2);
    cairo_stroke(cr);
    path();
    fillVGrad(cr, m, m + bh, fill, darker(fill, 0.12));
    cairo_new_path(cr);
    // Soft highlight on the top puffs.
    for (size_t i = bumps; i < c.size(); ++i) {
      ellipsePath(cr, c[i][0] - c[i][2] * 0.2, c[i][1] - c[i][2] * 0.35, c[i][2] * 0.45, c[i][2] * 0.22);
      fillOnly(cr, withAlpha(pal::white, 0.6));
    }
  });
}

TextStyle titleStyle(double size) {
  TextStyle t;
  t.size = size;
  t.fill = pal::white;
  t.fill2 = hex(0xe4f2ff);
  t.outline = pal::ink;
  // The lower limits take over for small text: the outline below a size of about 19, the shadow
  // below about 17.
  t.outlineWidth = std::max(1.5, size * 0.08);
  t.shadow = std::max(1.0, size * 0.06);
  return t;
}
TextStyle goldStyle(double size) {
  TextStyle t;
  t.size = size;
  t.fill = hex(0xfff6a0);
  t.fill2 = hex(0xffa81e);
  t.outline = hex(0x7a3b12);
  t.outlineWidth = std::max(1.5, size * 0.08);
  t.shadow = std::max(1.0, size * 0.06);
  return t;
}
TextStyle colourStyle(double size, Color fill) {
  // Takes outline and shadow from the title style and replaces both fill colours, so changes to
  // titleStyle reach coloured text as well.
  TextStyle t = titleStyle(size);
  t.fill = lighter(fill, 0.25);
  t.fill2 = fill;
  return t;
}
Surf caption(const std::string& text, const TextStyle& st) { return textPic(text, st); }

// Lays the characters out in one row of equal cells, so a character's position in the string is
// its cell number. The string is read byte by byte, which fits single-byte characters only.
Surf charMap(const std::string& chars, int cw, int ch, const TextStyle& st0, int gap) {
  return draw(cw * int(chars.size()), ch, [&](cairo_t* cr) {
    for (size_t i = 0; i < chars.size(); ++i) {
      // A fresh copy for each character, so that a wide one which has to shrink does not make the
      // following ones smaller.
      TextStyle st = st0;
      std::string c(1, chars[i]);
      // Shrink to fit the cell.
      double tw = textWidth(c, st) + 2 * st.outlineWidth;
      // The outline counts towards the width. With cw 20, gap 2 and a measured 24, the size is
      // multiplied by 18 / 24 = 0.75. The outline itself keeps its width.
      if (tw > cw - gap) st.size *= (cw - gap) / tw;
      cairo_save(cr);
      cairo_rectangle(cr, i * cw, 0, cw, ch);
      // Keeps a glyph or its shadow from reaching into the neighbouring cell.
      cairo_clip(cr);
      textAt(cr, c, i * cw + cw / 2.0, ch / 2.0 - st.shadow / 2, st);
      cairo_restore(cr);
    }
  });
}

Surf panel(int w, int h, Color body, Color rim, double radius) {
  Surf p = draw(w, h, [&](cairo_t* cr) {
    double m = 8;
    roundRectPath(cr, m, m, w - 2 * m, h - 2 * m - 4, radius);
    fillVGrad(cr, m, h - m, lighter(rim, 0.15), rim);
    strokeOnly(cr, pal::ink, 4);
    // The body is inset by 10 pixels from the rim on all sides. For a height of 200 the rim runs
    // from 8 to 188 and the body from 18 to 178. The 24 is twice that inset plus the 4 already
    // taken off the rim.
    roundRectPath(cr, m + 10, m + 10, w - 2 * m - 20, h - 2 * m - 24, radius * 0.7);
    fillVGrad(cr, m + 10, h - m - 14, lighter(body, 0.25), body);
    strokeOnly(cr, darker(rim, 0.25), 3);
    // Shine along the top of the rim.
    roundRectPath(cr, m + 18, m + 4, w - 2 * m - 36, 3, 1.5);
    fillOnly(cr, withAlpha(pal::white, 0.5));
  });
  return withShadow(p, 0, 4, 4, 0.45);
}

// State 1 is pressed, 2 is greyed out, and other values give the normal look. A negative radius
// asks for one that follows the height, 0.42 of it.
Surf button(int w, int h, Color c, int state, double radius) {
  if (radius < 0) radius = h * 0.42;
  if (state == 2) {
    // Brightness weighted as the eye sees it, so the grey keeps a trace of how light the colour
    // was before it is blended with a slate tone.
    double g = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
    c = mix(hex(0x9aa3b5), Color{g, g, g, 1}, 0.3);
  }
  double press = state == 1 ? 3 : 0;
  Surf b = draw(w, h, [&](cairo_t* cr) {
    double m = 3;
    double depth = state == 1 ? 3 : 6;
    // The darker base ends at the same height in all states while the face moves down by 3 when
    // pressed. For a height of 60 the face runs from 3 to 51 and the base to 57; pressed, the face
    // runs from 6 to 54. The visible edge halves, and the button stays in place when the pictures
    // are swapped.
    roundRectPath(cr, m, m + depth, w - 2 * m, h - 2 * m - depth, radius);
    fillOnly(cr, darker(c, 0.45));
    double top = m + press;
    roundRectPath(cr, m, top, w - 2 * m, h - 2 * m - 6, radius);
    Color top1 = state == 1 ? darker(c, 0.1) : lighter(c, 0.3);
    fillVGrad(cr, top, top + h - 2 * m - 6, top1, state == 1 ? darker(c, 0.2) : c);
    strokeOnly(cr, pal::ink, 3.5);
    roundRectPath(cr, m + radius * 0.5, top + 4, w - 2 * m - radius, (h - 2 * m - 6) * 0.3, radius * 0.3);
    fillOnly(cr, withAlpha(pal::white, state == 1 ? 0.2 : 0.4));
    roundRectPath(cr, m, m + depth, w - 2 * m, h - 2 * m - depth, radius);
    strokeOnly(cr, pal::ink, 3.5);
  });
  return b;
}

}  // namespace ag
