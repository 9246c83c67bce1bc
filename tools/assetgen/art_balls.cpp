// Balls: colour pictures, faces and face animations, lights, shadows and the ball effects.
#include <cmath>

#include "art.h"

namespace ag {

namespace {
const char* kSheet = "images/ball";

// One row of the ball table. The order of the rows matters as much as their content, because
// artBalls later picks rows by position: 0, 4 and 5 for the pull faces, 6 and 7 for the scanning
// ones.
struct Kind {
  const char* base;
  Color c;
  double faceD;  // the ball size the face picture is drawn for (scale 1 in the game)
  FaceSpec rest;
};

// Turns a list of face settings into pictures in the same order, so the vector order is the
// playing order. The specs come in by value and their lid is overwritten with the ball colour, so
// callers need not set it; a half-closed eye then looks covered by the ball's own skin.
std::vector<Surf> frames(double d, Color c, std::vector<FaceSpec> specs) {
  std::vector<Surf> out;
  for (auto f : specs) {
    f.lid = c;
    out.push_back(face(d, f));
  }
  return out;
}
}  // namespace

void artBalls() {
  // The shared registry. previewBalls looks pictures up here by file name, so it finds them only
  // if this function has run first, and a renamed file must be renamed in its table too.
  Registry& r = reg();
  const std::string use = "Ball pictures (ball kinds)";
  // Colour pictures.
  r.frame(kSheet, "ball_red.png", ballBody(50, pal::red), "cue ball colour picture");
  // ballBody adds a pixel on each side, so this ball of 50 becomes a 52 by 52 picture.
  r.frame(kSheet, "ball_green.png", ballBody(50, pal::green), "ordinary target ball; HUD target icon");
  r.frame(kSheet, "ball_green_small.png", ballBody(35, pal::green), "small target ball");
  r.frame(kSheet, "ball_green_big.png", ballBody(65, pal::green), "big target ball");
  r.frame(kSheet, "ball_purple.png", ballBody(50, pal::purple), "cue ball with the purple skill; after-images");
  r.frame(kSheet, "ball_black.png", ballBody(50, pal::black), "black ball");
  r.frame(kSheet, "ball_yellow.png", ballBody(65, pal::yellow), "cue ball with the yellow skill; after-images");
  r.frame(kSheet, "ball_blue.png", ballBody(35, pal::blue), "cue ball with the blue skill; after-images");
  r.frame(kSheet, "ball_brown.png", ballBody(50, pal::brown), "brown ball (circular scan range)");
  r.frame(kSheet, "ball_pink.png", ballBody(50, pal::pink), "pink ball (sector scan range)");
  // These three diameters are the ones used for the bodies above. Shadow and light carry no ball
  // colour, so balls of the same size share them. A body of a new diameter needs its own pair
  // here.
  for (int d : {35, 50, 65}) {
    r.frame(kSheet, "ball_shadow_" + std::to_string(d) + ".png", ballShadow(d), "ball shadow (touch area)");
    r.frame(kSheet, "ball_light_" + std::to_string(d) + ".png", ballLight(d), "ball light overlay");
  }

  // Static faces.
  FaceSpec red;
  red.brow = -0.6;
  red.mouth = Mouth::Smirk;
  FaceSpec green;
  green.mouth = Mouth::Smile;
  FaceSpec purple;
  purple.eyeL = Eye::Open;
  // With open at 0.7 the lid covers the top 30 % of the eye. At 0.999 or more eyeShape draws no
  // lid at all.
  purple.open = 0.7;
  purple.mouth = Mouth::Grin;
  purple.brow = -0.5;
  FaceSpec black;
  black.brow = -1;
  black.mouth = Mouth::Frown;
  black.blush = false;
  black.open = 0.75;
  // Brows, a frown and closed or crossed eyes are drawn in this line colour, and a near-white one
  // keeps them readable on the black body. Open eyes keep their ink outline because they have a
  // white ground.
  black.line = hex(0xeef2ff);
  FaceSpec yellow;
  yellow.mouth = Mouth::Grin;
  yellow.mouthSize = 1.2;
  FaceSpec blue;
  blue.mouth = Mouth::Smile;
  blue.brow = -0.3;
  blue.pdx = 0.5;
  FaceSpec brown;
  brown.mouth = Mouth::Flat;
  brown.brow = -0.7;
  FaceSpec pink;
  pink.mouth = Mouth::Tongue;
  pink.eyeR = Eye::Happy;
  // Green's face is drawn for 65 although the plain green body is 50: one large face serves the
  // three green sizes and is scaled down, as in previewBalls. New rows belong at the end, or the
  // indexes used below will point at other balls.
  std::vector<Kind> kinds = {{"ball_red", pal::red, 50, red},       {"ball_green", pal::green, 65, green},
                             {"ball_purple", pal::purple, 50, purple}, {"ball_black", pal::black, 50, black},
                             {"ball_yellow", pal::yellow, 65, yellow}, {"ball_blue", pal::blue, 35, blue},
                             {"ball_brown", pal::brown, 50, brown},    {"ball_pink", pal::pink, 50, pink}};
  for (auto& k : kinds) {
    // Works on a copy because the rest face in the table is the starting point for the pull and
    // scan animations below. This path calls face directly instead of going through frames, so the
    // lid has to be set here.
    FaceSpec f = k.rest;
    f.lid = k.c;
    r.frame(kSheet, std::string(k.base) + "_face.png", face(k.faceD, f), "static face of " + std::string(k.base));
  }

  // Pull: the cue ball strains while the player pulls (once, 0.1 s a frame).
  for (auto& k : {kinds[0], kinds[4], kinds[5]}) {
    // Frame a stays equal to the rest face, so the animation starts from the static picture
    // without a jump. The other frames change just the features named below and keep the rest.
    FaceSpec a = k.rest, b = k.rest, c = k.rest, d = k.rest;
    b.open = 0.6;
    b.brow = -0.8;
    b.mouth = Mouth::Flat;
    c.eyeL = c.eyeR = Eye::Squint;
    c.brow = -1;
    c.mouth = Mouth::Grit;
    // Copied after c is complete, so the last frame inherits the squint and the gritted teeth.
    // Moving this line up would lose them.
    d = c;
    d.sweat = true;
    // Offsets are fractions of the ball diameter, not pixels: 0.02 on a ball of 50 moves the face
    // down by 1 pixel.
    d.dy = 0.02;
    r.anim(kSheet, std::string(k.base) + "_face_pull", frames(k.faceD, k.c, {a, b, c, d}),
           "face animation while pulling (" + std::string(k.base) + ")");
  }

  // Green: sleep (endless, 0.2 s), open eye (twice), faint (once).
  {
    std::vector<FaceSpec> sleep;
    // The mouth grows and shrinks again, and 0.75 comes both before and after the peak, so the
    // endless loop closes without a jump. The face sinks and rises with it by very little: at 0.95
    // the offset is 0.006, about 0.4 pixel on a ball of 65.
    for (double m : {0.55, 0.75, 0.95, 0.75}) {
      FaceSpec f;
      f.eyeL = f.eyeR = Eye::Closed;
      f.mouth = Mouth::O;
      f.mouthSize = m;
      f.dy = (m - 0.75) * 0.03;
      sleep.push_back(f);
    }
    r.anim(kSheet, "ball_green_face_sleep", frames(65, pal::green, sleep), "sleeping target ball");
    std::vector<FaceSpec> open;
    for (int i = 0; i < 6; ++i) {
      FaceSpec f;
      f.mouth = i < 2 ? Mouth::O : Mouth::Smile;
      f.mouthSize = i < 2 ? 0.6 : 1;
      // Gives 0.15, 0.57 and 0.99 for the first three frames; from the fourth on the sum exceeds 1
      // and is capped. The eyes then glance left in frame 3 and right in frame 4.
      f.open = std::min(1.0, 0.15 + i * 0.42);
      f.pdx = i == 3 ? -0.9 : (i == 4 ? 0.9 : 0);
      // Must come after the general formula, since it replaces the capped value 1 with a
      // half-lowered lid for the last frame.
      if (i == 5) f.open = 0.45;
      open.push_back(f);
    }
    r.anim(kSheet, "ball_green_face_open", frames(65, pal::green, open), "target ball opening its eyes");
    std::vector<FaceSpec> faint;
    for (int i = 0; i < 6; ++i) {
      FaceSpec f;
      f.eyeL = f.eyeR = Eye::Spiral;
      // Six steps of 60 degrees make a full turn, so frame 5 would lead smoothly back into frame
      // 0. The sideways shake below is 1.3 pixels either way on a ball of 65.
      f.spin = i * 60;
      f.mouth = i % 2 ? Mouth::Wavy : Mouth::Tongue;
      f.dx = (i % 2 ? 0.02 : -0.02);
      faint.push_back(f);
    }
    r.anim(kSheet, "ball_green_face_faint", frames(65, pal::green, faint), "target ball hit: dizzy; HUD target icon");
  }

  // Black: afraid (once), faint (once), wait (once, looped with a pause).
  {
    std::vector<FaceSpec> afraid;
    for (int i = 0; i < 4; ++i) {
      FaceSpec f;
      f.eyeL = f.eyeR = Eye::Wide;
      f.brow = 1;
      f.mouth = Mouth::Wavy;
      f.blush = false;
      // These frames start from a fresh FaceSpec and not from the black rest face, so the light
      // line colour and the missing blush have to be repeated.
      f.line = hex(0xeef2ff);
      f.sweat = i >= 1;
      f.dx = (i % 2 ? 0.025 : -0.025);
      afraid.push_back(f);
    }
    r.anim(kSheet, "ball_black_face_afraid", frames(50, pal::black, afraid), "black ball in the line of fire");
    std::vector<FaceSpec> faint;
    for (int i = 0; i < 6; ++i) {
      FaceSpec f;
      // Crossed eyes for the moment of the hit, then spirals. The spin has no effect on crosses,
      // so the first spiral shown is already turned by 120 degrees.
      f.eyeL = f.eyeR = (i < 2 ? Eye::X : Eye::Spiral);
      f.spin = i * 60;
      f.mouth = Mouth::Wavy;
      f.blush = false;
      f.line = hex(0xeef2ff);
      faint.push_back(f);
    }
    r.anim(kSheet, "ball_black_face_faint", frames(50, pal::black, faint), "black ball hit");
    std::vector<FaceSpec> wait;
    // Pupil position for each frame: centre, two frames left, centre, two frames right. The blink
    // at index 3 falls on the centre position, between the two looks, so the change of side is
    // hidden behind the lid. This table and the loop count must stay the same length.
    double look[] = {0, -0.9, -0.9, 0, 0.9, 0.9};
    for (int i = 0; i < 6; ++i) {
      FaceSpec f = black;
      f.pdx = look[i];
      f.open = (i == 3) ? 0.1 : 0.75;
      wait.push_back(f);
    }
    r.anim(kSheet, "ball_black_face_wait", frames(50, pal::black, wait), "black ball waiting (looped with a pause)");
  }

  // Brown and pink: standing watch (endless), eyes scanning around.
  for (auto& k : {kinds[6], kinds[7]}) {
    std::vector<FaceSpec> stand;
    for (int i = 0; i < 8; ++i) {
      FaceSpec f = k.rest;
      // Eight steps of 45 degrees. As y grows downwards, the look goes right, down, left, up. The
      // ellipse is flatter than wide, 0.8 against 0.6. Frame 6 is the one looking up (sine is -1),
      // and there the lid is almost shut for a blink.
      double a = i * M_PI / 4;
      f.pdx = cos(a) * 0.8;
      f.pdy = sin(a) * 0.6;
      if (i == 6) f.open = 0.15;
      stand.push_back(f);
    }
    // The size 50 is written out here and not read from faceD. Both rows hold 50 today, so the
    // static and the moving face match; changing faceD in the table would alter just the static
    // one.
    r.anim(kSheet, std::string(k.base) + "_face", frames(50, k.c, stand),
           "scanning ball face (endless, " + std::string(k.base) + ")");
  }
  (void)use;

  // Sleep bubble: grows, wobbles and pops.
  {
    std::vector<Surf> b;
    for (int i = 0; i < 5; ++i) {
      b.push_back(draw(40, 40, [&](cairo_t* cr) {
        if (i < 4) {
          // Radii 10, 12.5, 15 and 17.5. Even frames are a little taller and odd ones a little
          // wider, which makes the wobble. The widest reaches 17.5 * 1.05 = 18.4 pixels plus half
          // the outline, still inside the half canvas of 20.
          double rr = 10 + i * 2.5;
          ellipsePath(cr, 20, 20, rr * (i % 2 ? 1.05 : 0.95), rr * (i % 2 ? 0.95 : 1.05));
          cairo_pattern_t* g = cairo_pattern_create_radial(16, 15, 1, 20, 20, rr);
          cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.9);
          cairo_pattern_add_color_stop_rgba(g, 0.7, 0.75, 0.93, 1, 0.45);
          cairo_pattern_add_color_stop_rgba(g, 1, 0.55, 0.85, 1, 0.8);
          cairo_set_source(cr, g);
          // The path is preserved because the outline below is stroked along the same ellipse. The
          // pattern can be destroyed straight after, since cairo_set_source holds its own
          // reference.
          cairo_fill_preserve(cr);
          cairo_pattern_destroy(g);
          strokeOnly(cr, withAlpha(hex(0x3f7fb8), 0.9), 1.6);
          ellipsePath(cr, 20 - rr * 0.4, 20 - rr * 0.45, rr * 0.25, rr * 0.15);
          fillOnly(cr, withAlpha(pal::white, 0.95));
        } else {
          // The pop: eight short spokes from radius 10 to 17. Each cairo_move_to starts a separate
          // piece of the path, so one stroke draws them all.
          for (int k = 0; k < 8; ++k) {
            double a = k * M_PI / 4;
            cairo_move_to(cr, 20 + cos(a) * 10, 20 + sin(a) * 10);
            cairo_line_to(cr, 20 + cos(a) * 17, 20 + sin(a) * 17);
          }
          strokeOnly(cr, withAlpha(hex(0x7fc8ff), 0.9), 2);
        }
      }));
    }
    r.anim(kSheet, "sleep_bubble", b, "sleep bubble of a sleeping target ball");
  }

  // Crush (hammer): the ball squashes and splats.
  {
    std::vector<Surf> c;
    for (int i = 0; i < 5; ++i) {
      c.push_back(draw(110, 110, [&](cairo_t* cr) {
        // The ball goes from round (1, 1) to a flat 1.88 by 0.32 in the last frame, while its
        // centre sinks 5 pixels a frame.
        double sx = 1 + i * 0.22, sy = 1 - i * 0.17;
        cairo_save(cr);
        cairo_translate(cr, 55, 55 + i * 5);
        cairo_scale(cr, sx, sy);
        circlePath(cr, 0, 0, 31);
        // The scale is dropped before the outline is stroked. The path keeps its squashed shape,
        // as its points were transformed when added, but the pen stays round; stroking under the
        // scale would make the line thick at the sides and thin on top.
        cairo_restore(cr);
        fillBall(cr, 55, 55, 36, pal::green);
        strokeOnly(cr, pal::ink, 3);
        if (i >= 2) {
          // A fixed seed for each frame keeps the splashes the same on every run. Their number
          // grows with the frame, from 8 in frame 2 to 10 in frame 4, and their distance from the
          // centre grows too.
          Rng rng(40 + i);
          for (int k = 0; k < 6 + i; ++k) {
            double a = rng.range(0, 2 * M_PI), dd = 30 + i * 6 + rng.range(0, 8);
            circlePath(cr, 55 + cos(a) * dd, 60 + sin(a) * dd * 0.6, 3 + rng.range(0, 3));
            fillStroke(cr, pal::green, pal::ink, 1.5);
          }
        }
        // Dizzy eyes on the squashed ball.
        for (int s = -1; s <= 1; s += 2) {
          // The 5 * i term follows the sinking body, so the eyes do not stay behind at their first
          // height.
          cairo_move_to(cr, 55 + s * 12 - 5, 50 + i * 5 - 5);
          cairo_line_to(cr, 55 + s * 12 + 5, 50 + i * 5 + 5);
          cairo_move_to(cr, 55 + s * 12 + 5, 50 + i * 5 - 5);
          cairo_line_to(cr, 55 + s * 12 - 5, 50 + i * 5 + 5);
        }
        strokeOnly(cr, pal::ink, 3);
      }));
    }
    r.anim(kSheet, "ball_green_crush", c, "target ball crushed by the hammer");
    for (int i = 0; i < 4; ++i) {
      Rng rng(70 + i);
      r.frame(kSheet, "ball_green_fragment_" + std::to_string(i) + ".png", draw(22, 22, [&](cairo_t* cr) {
                std::vector<std::pair<double, double>> p;
                int n = 5;
                for (int k = 0; k < n; ++k) {
                  // Five corners 72 degrees apart, about 1.26 radians. Two neighbours can come
                  // closer by at most 0.6 radians, so the corners keep their order and the outline
                  // never crosses itself. A radius up to 9 leaves 2 pixels for the line on a half
                  // canvas of 11.
                  double a = k * 2 * M_PI / n + rng.range(-0.3, 0.3), rr = rng.range(5, 9);
                  p.push_back({11 + cos(a) * rr, 11 + sin(a) * rr});
                }
                polyPath(cr, p);
                fillStroke(cr, i % 2 ? lighter(pal::green, 0.2) : pal::green, pal::ink, 1.6);
              }),
              "fragment of a crushed ball");
    }
  }

  // The cue ball's touch light and yellow wave; scan ranges; red settlement ball.
  r.frame(kSheet, "touch_light.png", draw(240, 240, [&](cairo_t* cr) {
            // The ring exists only in the gradient, which runs from radius 60 to 118 and is
            // painted over the whole canvas. Both end stops are transparent and gradients extend
            // their end colours, so the middle and the corners stay empty. The brightest stop,
            // 0.35, lies at radius 60 + 0.35 * 58, about 80.
            cairo_pattern_t* g = cairo_pattern_create_radial(120, 120, 60, 120, 120, 118);
            cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.6, 0);
            cairo_pattern_add_color_stop_rgba(g, 0.35, 1, 0.95, 0.55, 0.85);
            cairo_pattern_add_color_stop_rgba(g, 0.55, 1, 1, 0.85, 0.6);
            cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.9, 0.4, 0);
            cairo_set_source(cr, g);
            cairo_paint(cr);
            cairo_pattern_destroy(g);
          }),
          "glow ring under the cue ball; tutorial ripple");
  r.frame(kSheet, "yellow_wave.png", draw(96, 48, [&](cairo_t* cr) {
            cairo_move_to(cr, 6, 42);
            // The outer curve rises to y 13.5 in the middle and the return curve to 28.5, which
            // leaves a crescent 15 pixels thick at the centre with pointed ends.
            cairo_curve_to(cr, 20, 4, 76, 4, 90, 42);
            cairo_curve_to(cr, 72, 24, 24, 24, 6, 42);
            cairo_close_path(cr);
            fillVGrad(cr, 8, 42, hex(0xfffbd0), withAlpha(pal::yellow, 0.6));
            strokeOnly(cr, withAlpha(pal::goldDark, 0.8), 2);
          }),
          "yellow skill shock wave");
  auto scan = [&](double frac, Color c) {
    return draw(164, 164, [&](cairo_t* cr) {
      (void)frac;
      circlePath(cr, 82, 82, 79);
      cairo_pattern_t* g = cairo_pattern_create_radial(82, 82, 10, 82, 82, 80);
      cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0.08);
      cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0.38);
      cairo_set_source(cr, g);
      cairo_fill_preserve(cr);
      cairo_pattern_destroy(g);
      cairo_set_dash(cr, nullptr, 0, 0);
      strokeOnly(cr, withAlpha(c, 0.85), 3);
    });
  };
  r.frame(kSheet, "scanrange.png", scan(1, hex(0xff5a3c)), "scan range of brown and pink balls (radial progress)");
  r.frame(kSheet, "scanrange_1.png", draw(164, 164, [&](cairo_t* cr) {
            // A sweeping beam from the centre to the right edge.
            cairo_move_to(cr, 82, 82);
            // Angle 0 points right, so the beam straddles the horizontal. cairo_arc joins the
            // current point, the centre, to the start of the arc, and closing the path completes
            // the wedge. At the rim it is about 19 pixels high, which the gradient from y 70 to 94
            // covers.
            cairo_arc(cr, 82, 82, 80, -0.12, 0.12);
            cairo_close_path(cr);
            fillVGrad(cr, 70, 94, withAlpha(hex(0xffe36a), 0.85), withAlpha(hex(0xff7a3c), 0.85));
            // fillVGrad leaves its path in place. Without clearing it, the wedge would be filled
            // and outlined again together with the hub.
            cairo_new_path(cr);
            circlePath(cr, 82, 82, 6);
            fillStroke(cr, hex(0xff7a3c), pal::ink, 2);
          }),
          "pink ball's swinging scan beam");
  r.frame(kSheet, "scanrange_2.png", draw(164, 164, [&](cairo_t* cr) {
            double dash[] = {14, 10};
            cairo_set_dash(cr, dash, 2, 0);
            circlePath(cr, 82, 82, 76);
            strokeOnly(cr, withAlpha(hex(0xffe36a), 0.95), 4);
            // Back to a solid line, otherwise the four marks across the ring would be dashed too.
            cairo_set_dash(cr, nullptr, 0, 0);
            for (int k = 0; k < 4; ++k) {
              double a = k * M_PI / 2;
              cairo_move_to(cr, 82 + cos(a) * 64, 82 + sin(a) * 64);
              cairo_line_to(cr, 82 + cos(a) * 80, 82 + sin(a) * 80);
            }
            strokeOnly(cr, withAlpha(hex(0xff7a3c), 0.95), 4);
          }),
          "brown ball's turning scan ring");
  FaceSpec happy;
  happy.mouth = Mouth::Grin;
  happy.eyeL = happy.eyeR = Eye::Happy;
  Surf redSkill = ballIcon(50, pal::red, happy, false);
  // Cuts the icon's margin away. For a ball of 50 the margin is 12 and the canvas 74, so the crop
  // starts at 11, just where ballIcon placed the 52 pixel body. The result has the same size and
  // position as ball_red.png.
  r.frame(kSheet, "red_skill.png", crop(redSkill, (redSkill.w() - 52) / 2, (redSkill.h() - 52) / 2, 52, 52),
          "bonus ball of the leftover-shots settlement");

  // Distance plate and its milestones.
  r.frame(kSheet, "dis_bg.png", withShadow(draw(84, 40, [&](cairo_t* cr) {
                                   roundRectPath(cr, 4, 4, 74, 28, 12);
                                   fillVGrad(cr, 4, 32, hex(0xffffff), hex(0xdff3ff));
                                   strokeOnly(cr, pal::ink, 3);
                                   polyPath(cr, {{14, 31}, {22, 31}, {12, 38}});
                                   fillStroke(cr, hex(0xdff3ff), pal::ink, 2.5);
                                   // Covers the outline between plate and tail in the colour of
                                   // the gradient's lower end, so the tail seems to grow out of
                                   // the plate.
                                   cairo_rectangle(cr, 13, 28, 10, 3);
                                   fillOnly(cr, hex(0xdff3ff));
                                 }),
                                 0, 2, 2, 0.35),
          "distance plate of a rolling ball");
  for (int m : {1000, 2000, 3000}) {
    TextStyle st = goldStyle(m == 3000 ? 30 : 26);
    r.frame(kSheet, "dis_" + std::to_string(m) + ".png", caption(std::to_string(m) + "!", st),
            "distance milestone badge");
  }
  auto burst = [&](int size, int i, int n, Color c, int rays) {
    return draw(size, size, [&](cairo_t* cr) {
      // Progress from 0 to 1 over n frames; n must be at least 2, and the cast prevents integer
      // division. For size 100 the star grows from 20 to 48 pixels. Opacity ends at 0.15, not 0,
      // so the last frame is still faintly visible.
      double t = double(i) / (n - 1);
      double cx = size / 2.0;
      double ro = size * 0.2 + size * 0.28 * t, ri = ro * 0.45;
      double a = 1 - t * 0.85;
      starPath(cr, cx, cx, ro, ri, rays, -90 + t * 30);
      fillOnly(cr, withAlpha(c, a));
      circlePath(cr, cx, cx, ro * 0.9);
      strokeOnly(cr, withAlpha(pal::white, a * 0.9), 3 * (1 - t) + 1);
      Rng rng(rays * 7 + i);
      for (int k = 0; k < 8; ++k) {
        double ang = k * M_PI / 4 + 0.3, dd = size * (0.15 + 0.33 * t);
        starPath(cr, cx + cos(ang) * dd, cx + sin(ang) * dd, 5 * (1 - t) + 2, 2, 4, 0);
        fillOnly(cr, withAlpha(pal::white, a));
      }
    });
  };
  std::vector<Surf> d0, d1;
  // The count passed as n has to equal the loop limit, or the burst would stop short of its final
  // state or run past it.
  for (int i = 0; i < 6; ++i) d0.push_back(burst(100, i, 6, pal::gold, 8));
  for (int i = 0; i < 7; ++i) d1.push_back(burst(130, i, 7, hex(0xffe066), 12));
  r.anim(kSheet, "dis_act_0", d0, "distance milestone burst (1000, 2000)");
  r.anim(kSheet, "dis_act_1", d1, "distance milestone burst (3000); cue ball changing colour");
}

}  // namespace ag

namespace ag {

// How the balls look in play (shadow, body, face, light as the game stacks them), twice the
// size, on sand and on grass: docs/art/preview_balls.png.
void previewBalls() {
  // One row is one column of the preview, as file names in the registry. faceScale fits a face
  // drawn for 65 to a smaller body: 50 / 65 = 0.77 and 35 / 65 = 0.54. The other faces are already
  // drawn at their ball's size.
  struct K {
    const char* body;
    const char* face;
    const char* shadow;
    const char* light;
    double faceScale;
  };
  const K kinds[] = {{"ball_red.png", "ball_red_face.png", "ball_shadow_50.png", "ball_light_50.png", 1},
                     {"ball_green.png", "ball_green_face.png", "ball_shadow_50.png", "ball_light_50.png", 0.77},
                     {"ball_green_small.png", "ball_green_face.png", "ball_shadow_35.png", "ball_light_35.png", 0.54},
                     {"ball_green_big.png", "ball_green_face.png", "ball_shadow_65.png", "ball_light_65.png", 1},
                     {"ball_purple.png", "ball_purple_face.png", "ball_shadow_50.png", "ball_light_50.png", 1},
                     {"ball_black.png", "ball_black_face.png", "ball_shadow_50.png", "ball_light_50.png", 1},
                     {"ball_yellow.png", "ball_yellow_face.png", "ball_shadow_65.png", "ball_light_65.png", 1},
                     {"ball_blue.png", "ball_blue_face.png", "ball_shadow_35.png", "ball_light_35.png", 1},
                     {"ball_brown.png", "ball_brown_face.png", "ball_shadow_50.png", "ball_light_50.png", 1},
                     {"ball_pink.png", "ball_pink_face.png", "ball_shadow_50.png", "ball_light_50.png", 1}};
  // Searches by exact file name. A name that is not registered yields a 1 by 1 surface, so a
  // misspelt row shows up as a missing layer instead of stopping the tool.
  auto find = [](const std::string& n) {
    for (const auto& f : reg().frames)
      if (f.name == n) return f.img;
    return Surf(1, 1);
  };
  const int cell = 90;
  // The 10 here and in the loop is the number of rows in kinds; a new row needs both changed.
  Surf out = draw(cell * 10, cell * 2, [&](cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, cell * 10, cell);
    fillOnly(cr, pal::sand);
    cairo_rectangle(cr, 0, cell, cell * 10, cell);
    fillOnly(cr, pal::grass);
    for (int row = 0; row < 2; ++row)
      for (int i = 0; i < 10; ++i) {
        cairo_save(cr);
        cairo_translate(cr, i * cell + cell / 2.0, row * cell + cell / 2.0);
        // At 1.3 the largest body, 67 pixels, takes about 87 and still fits the cell of 90.
        cairo_scale(cr, 1.3, 1.3);
        auto paint = [&](const Surf& s, double dy, double sc) {
          cairo_save(cr);
          cairo_scale(cr, sc, sc);
          // The offset is given after scaling, so dy is divided by sc to cancel the scale set
          // above. Half the width and height are subtracted to centre pictures of different sizes
          // on the same point.
          cairo_set_source_surface(cr, s.raw(), -s.w() / 2.0, -s.h() / 2.0 + dy / sc);
          cairo_paint(cr);
          cairo_restore(cr);
        };
        // The order is the stacking order: the shadow lies lowest and 5 units down, and the light
        // goes over the face so that the gloss covers it as well.
        paint(find(kinds[i].shadow), 5, 1);
        paint(find(kinds[i].body), 0, 1);
        paint(find(kinds[i].face), 0, kinds[i].faceScale);
        paint(find(kinds[i].light), 0, 1);
        cairo_restore(cr);
      }
  });
  reg().picture("../docs/art/preview_balls.png", out, "balls as stacked in play");
  // Relies on the picture just added being the last entry, so nothing else may be registered
  // between these two lines.
  reg().files.back().kind = "doc";
}

}  // namespace ag
