// The opening story (sheet res/CG), the new-skill cut-scene pictures and the skill announcements.
#include <cmath>

#include "art.h"

namespace ag {

namespace {
// Draws the pictures for the opening story, a cut-scene and three skill announcements. Pieces of
// the opening go as frames into the sheet named here, while the others are registered as files of
// their own; the skip button goes to both. Faces are described by small FaceSpec values that are
// filled in first and then passed to the ball drawing, so one description can serve several
// pictures. Composite pictures place finished surfaces by their centre or lower edge, measured
// from their real size.
const char* kSheet = "res/CG";

// The body spans from 6 to h - 18 and the tail's tip reaches h - 4, so the bottom strip of the
// given height belongs to the tail. The width must leave room for the tail between x 38 and 70.
Surf speechBox(int w, int h) {
  return withShadow(draw(w, h, [&](cairo_t* cr) {
                      roundRectPath(cr, 6, 6, w - 12, h - 24, 24);
                      // The gradient ends at the body's lower edge in the same colour that fills
                      // the tail, so the two join without a visible seam.
                      fillVGrad(cr, 6, h - 18, hex(0xffffff), hex(0xfff2d0));
                      strokeOnly(cr, pal::ink, 4);
                      // The casts are needed because a braced list does not allow an int variable
                      // to narrow to double.
                      polyPath(cr, {{40, double(h - 20)}, {70, double(h - 20)}, {38, double(h - 4)}});
                      fillStroke(cr, hex(0xfff2d0), pal::ink, 3.5);
                      // Paints over the ink line between the body and the tail, so that the tail
                      // opens into the box. It covers h - 24 to h - 18, which includes the tail's
                      // top outline around h - 20, and so must come after both strokes.
                      cairo_rectangle(cr, 38, h - 24, 34, 6);
                      fillOnly(cr, hex(0xfff2d0));
                    }),
                    0, 3, 3, 0.35);
}
}  // namespace

void artStory() {
  Registry& r = reg();
  // Opening story pieces (the "CG" layout arranges them).
  r.frame(kSheet, "CG_bg_1.png", draw(480, 420, [&](cairo_t* cr) {
            cairo_rectangle(cr, 0, 0, 480, 420);
            fillVGrad(cr, 0, 240, hex(0x8fdcff), hex(0xd8f4ff));
            // Clears the sky rectangle before the sea is added; otherwise the next fill could
            // cover the whole picture.
            cairo_new_path(cr);
            cairo_rectangle(cr, 0, 230, 480, 190);
            fillVGrad(cr, 230, 420, hex(0x5cc0ff), hex(0x2f8fe0));
            cairo_new_path(cr);
            circlePath(cr, 400, 70, 40);
            fillOnly(cr, hex(0xfff3a0));
            ellipsePath(cr, 240, 330, 210, 70);
            fillStroke(cr, pal::sand, darker(pal::sand, 0.3), 3);
            ellipsePath(cr, 240, 318, 160, 44);
            fillStroke(cr, pal::grass, pal::ink, 3);
            // Each mark is 60 wide with a gap of 40, and odd ones sit 12 lower: the second runs
            // from x 120 to 180 at y 262. They gather in one path that is stroked once after the
            // loop.
            for (int i = 0; i < 5; ++i) {
              cairo_move_to(cr, 20 + i * 100, 250 + (i % 2) * 12);
              cairo_curve_to(cr, 40 + i * 100, 242 + (i % 2) * 12, 60 + i * 100, 258 + (i % 2) * 12, 80 + i * 100,
                             250 + (i % 2) * 12);
            }
            strokeOnly(cr, withAlpha(pal::white, 0.8), 3);
          }),
          "story: the island on a sunny day");
  FaceSpec hero;
  hero.brow = -0.6;
  hero.mouth = Mouth::Grin;
  FaceSpec friendF;
  friendF.eyeL = friendF.eyeR = Eye::Happy;
  friendF.mouth = Mouth::Grin;
  FaceSpec shocked;
  shocked.eyeL = shocked.eyeR = Eye::Wide;
  shocked.mouth = Mouth::O;
  shocked.brow = 1;
  FaceSpec villain;
  villain.brow = -1;
  villain.mouth = Mouth::Smirk;
  villain.blush = false;
  villain.open = 0.7;
  // A light line colour, because dark features would be lost on the black ball.
  villain.line = hex(0xeef2ff);
  r.frame(kSheet, "CG_ball_red.png", ballIcon(110, pal::red, hero), "story: the red hero ball");
  r.frame(kSheet, "CG_ball_green_1.png", ballIcon(80, pal::green, friendF), "story: a happy green friend");
  // Same size and colour as the happy picture, so the two differ only in the face.
  r.frame(kSheet, "CG_ball_green_2.png", ballIcon(80, pal::green, shocked), "story: a startled green friend");
  r.frame(kSheet, "CG_ball_black.png", ballIcon(96, pal::black, villain), "story: the black ball");
  r.frame(kSheet, "CG_cloud_dark.png", cloudShape(300, 140, hex(0x6a7290), pal::ink, 3, 4, 81), "story: storm cloud");
  r.frame(kSheet, "CG_star.png", withGlow(starIcon(60, pal::gold), hex(0xfff0a0), 6, 1.2), "story: an island star");
  r.frame(kSheet, "CG_kuang.png", speechBox(440, 130), "story: caption box");
  struct T {
    const char* name;
    const char* text;
  };
  for (const T& t : {T{"CG_text_1.png", "A sunny day on the islands..."},
                     T{"CG_text_2.png", "Oh no! The black balls took our stars!"},
                     T{"CG_text_3.png", "Pull, aim and roll to win them back!"}}) {
    // The style is built afresh on each pass and then turned from the title look into dark text
    // with a thin white rim and no shadow.
    TextStyle st = titleStyle(24);
    st.fill = pal::ink;
    st.fill2 = hex(0x44507a);
    st.outline = pal::white;
    st.outlineWidth = 3;
    st.shadow = 0;
    r.frame(kSheet, t.name, caption(t.text, st), std::string("story caption: ") + t.text);
  }
  // Drawn once and registered twice below, so the sheet frame and the separate file show the same
  // button.
  Surf skip = draw(150, 62, [&](cairo_t* cr) {
    Surf b = button(150, 62, pal::orange, 0);
    cairo_set_source_surface(cr, b.raw(), 0, 0);
    cairo_paint(cr);
    textAt(cr, "Skip >>", 75, 28, titleStyle(26));
  });
  r.frame(kSheet, "story_pass.png", skip, "skip button of the opening story");
  r.picture("story_pass.png", skip, "skip button of the opening story (as a file)");

  // New-skill cut-scene (level 3), files under images/.
  r.picture("images/CG_KC_hbg.png", draw(480, 90, [&](cairo_t* cr) {
              cairo_rectangle(cr, 0, 0, 480, 90);
              fillOnly(cr, hex(0x121828));
              // The gold edge takes up only the bottom 6 of the 90 rows, so the bar has a definite
              // lower side.
              cairo_rectangle(cr, 0, 84, 480, 6);
              fillOnly(cr, pal::gold);
            }),
            "cut-scene letterbox bar");
  r.picture("images/CG_KC_qiubg.png", speechBox(300, 120), "cut-scene speech panel");
  r.picture("images/CG_KC_huangzhang.png", draw(80, 80, [&](cairo_t* cr) {
              for (int k = 0; k < 3; ++k) {
                // Negative angles point up, as y grows downwards. The three values -2.2, -1.65 and
                // -1.1 fan around a line close to vertical, and each dash runs from 14 to 34
                // pixels out from the point (40, 60).
                double a = -2.2 + k * 0.55;
                cairo_move_to(cr, 40 + cos(a) * 14, 60 + sin(a) * 14);
                cairo_line_to(cr, 40 + cos(a) * 34, 60 + sin(a) * 34);
              }
              strokeOnly(cr, pal::ink, 8);
              // The dashes are repeated with the same angles so that the red at width 4 lies on
              // the ink at width 8, leaving a rim of 2 pixels. Change both loops together.
              for (int k = 0; k < 3; ++k) {
                double a = -2.2 + k * 0.55;
                cairo_move_to(cr, 40 + cos(a) * 14, 60 + sin(a) * 14);
                cairo_line_to(cr, 40 + cos(a) * 34, 60 + sin(a) * 34);
              }
              strokeOnly(cr, hex(0xff5a3a), 4);
              cairo_move_to(cr, 62, 20);
              // The two curves mirror each other about x 62 and share their end points, which
              // closes the drop without a separate call.
              cairo_curve_to(cr, 70, 30, 70, 40, 62, 42);
              cairo_curve_to(cr, 54, 40, 54, 30, 62, 20);
              fillStroke(cr, hex(0xbfe9ff), pal::ink, 2.5);
            }),
            "cut-scene: panic marks");
  r.picture("images/CG_NewSkill_xiaomeita.png", withShadow(draw(90, 80, [&](cairo_t* cr) {
                                                  // A little mud critter blocking the way.
                                                  cairo_move_to(cr, 8, 70);
                                                  cairo_curve_to(cr, 6, 20, 84, 20, 82, 70);
                                                  cairo_close_path(cr);
                                                  fillVGrad(cr, 20, 70, hex(0xa07a50), hex(0x6a4a2a));
                                                  strokeOnly(cr, pal::ink, 3.5);
                                                  // Runs for -1 and 1 only, to place the eyes and
                                                  // brows on both sides of x 45.
                                                  for (int s = -1; s <= 1; s += 2) {
                                                    circlePath(cr, 45 + s * 14, 42, 7);
                                                    fillStroke(cr, pal::white, pal::ink, 2);
                                                    // The shift of 2 is not multiplied by the side, so
                                                    // both pupils move right and the critter looks in
                                                    // one direction.
                                                    circlePath(cr, 45 + s * 14 + 2, 43, 3);
                                                    fillOnly(cr, pal::ink);
                                                    // The outer end lies at y 30 and the inner end at
                                                    // 35, so the brows slope down towards the middle and
                                                    // look cross.
                                                    cairo_move_to(cr, 45 + s * 20, 30);
                                                    cairo_line_to(cr, 45 + s * 8, 35);
                                                    strokeOnly(cr, pal::ink, 3);
                                                  }
                                                  cairo_move_to(cr, 34, 60);
                                                  // The control points lie above the ends, which bends
                                                  // the mouth into a downturned curve.
                                                  cairo_curve_to(cr, 40, 54, 50, 54, 56, 60);
                                                  strokeOnly(cr, pal::ink, 3);
                                                }),
                                                0, 3, 3, 0.4),
            "cut-scene: a little mud critter");
  for (int i = 0; i < 4; ++i) {
    r.picture("images/CG_NewSkill_ni_" + std::to_string(i) + ".png", draw(170, 100, [&](cairo_t* cr) {
                // The scale goes 0.4, 0.6, 0.8, 1.0 over the four frames. At full size the
                // furthest lobe could reach x 161 of 170, so the puddle stays inside the canvas.
                double t = 0.4 + i * 0.2;
                // Seeding anew with the same number in each frame repeats the same random factors,
                // so the puddle keeps its shape and only grows. One generator shared by all frames
                // would make the outline jump.
                Rng rng(100);
                for (int k = 0; k < 7; ++k) {
                  double a = k * 2 * M_PI / 7;
                  ellipsePath(cr, 85 + cos(a) * 40 * t, 50 + sin(a) * 20 * t, 30 * t * rng.range(0.8, 1.2),
                              18 * t * rng.range(0.8, 1.2));
                }
                // The middle ellipse fills the hollow between the lobes, which sit on a ring
                // around the centre.
                ellipsePath(cr, 85, 50, 60 * t, 30 * t);
                fillOnly(cr, hex(0x8a6240));
                for (int k = 0; k < 3; ++k) {
                  // Only the size of the light patches follows the scale; their centres stay where
                  // they are from frame to frame.
                  ellipsePath(cr, 60 + k * 25, 45 + (k % 2) * 8, 8 * t, 4 * t);
                  fillOnly(cr, withAlpha(hex(0xc8a070), 0.8));
                }
              }),
              "cut-scene: mud spreading (frame " + std::to_string(i) + ")");
  }
  r.picture("images/CG_NewSkill_shankai.png", caption("Make way!", colourStyle(44, pal::yellow)),
            "cut-scene: the yellow ball's shout");
  r.picture("images/gantanhao.png", withShadow(draw(50, 96, [&](cairo_t* cr) {
                                      roundRectPath(cr, 14, 6, 22, 58, 11);
                                      fillStroke(cr, hex(0xff5a3a), pal::ink, 4);
                                      circlePath(cr, 25, 80, 10);
                                      fillStroke(cr, hex(0xff5a3a), pal::ink, 4);
                                    }),
                                    0, 3, 3, 0.4),
            "cut-scene: exclamation mark");
  // The body and the face are separate pictures drawn with the same size argument, so the face can
  // be laid over the body and changed on its own. The lid takes the body's yellow to blend in.
  r.picture("images/CG_NewSkill_huangqiu.png", ballBody(65, pal::yellow), "cut-scene: the yellow ball");
  FaceSpec yf;
  yf.mouth = Mouth::Grin;
  yf.brow = -0.6;
  yf.lid = pal::yellow;
  r.picture("images/CG_NewSkill_face_1.png", face(65, yf), "cut-scene: the yellow ball's face");
  {
    FaceSpec f = yf;
    Surf b = ballIcon(70, pal::yellow, f, false);
    r.picture("images/CG_NewSkill_jiangluosan.png", withShadow(draw(180, 220, [&](cairo_t* cr) {
                                                      cairo_move_to(cr, 12, 80);
                                                      // The control points lie above the canvas, but the
                                                      // curve climbs only three quarters of the way to
                                                      // them and tops out at y 12.5, so the canopy is not
                                                      // cut.
                                                      cairo_curve_to(cr, 12, -10, 168, -10, 168, 80);
                                                      // Runs from right to left because the top curve
                                                      // ended at x 168. Six scallops of 26 pixels cover
                                                      // the 156 back to x 12: the first ends at 142 and
                                                      // the last at 12, where the path closes.
                                                      for (int k = 5; k >= 0; --k)
                                                        cairo_curve_to(cr, 12 + k * 26 + 13, 70, 12 + k * 26 + 13, 70,
                                                                       12 + k * 26, 80);
                                                      cairo_close_path(cr);
                                                      fillVGrad(cr, 0, 80, hex(0xfff27a), hex(0xffb02e));
                                                      strokeOnly(cr, pal::ink, 3.5);
                                                      // The cords run from both rims and the middle of the
                                                      // canopy to one point at (90, 150).
                                                      for (double x : {14.0, 90.0, 166.0}) {
                                                        cairo_move_to(cr, x, 80);
                                                        cairo_line_to(cr, 90, 150);
                                                      }
                                                      strokeOnly(cr, pal::ink, 2);
                                                      // Painted after the cords and centred at y 172, so
                                                      // the ball covers the point where they meet.
                                                      cairo_set_source_surface(cr, b.raw(), 90 - b.w() / 2.0,
                                                                               172 - b.h() / 2.0);
                                                      cairo_paint(cr);
                                                    }),
                                                    0, 4, 3, 0.35),
              "cut-scene: the yellow ball arrives by parachute");
  }
  // Skill announcements (large pictures).
  struct S {
    const char* file;
    Color c;
    const char* text;
  };
  for (const S& s : {S{"images/skill_yellow_icon.png", pal::yellow, "Big Push!"},
                     S{"images/skill_blue_icon.png", pal::blue, "Bounce Back!"},
                     S{"images/skill_purple_icon.png", pal::purple, "Ground Smash!"}}) {
    // The same face is used for all three skills; only the ball's colour and the caption change,
    // and both take the colour from the entry.
    FaceSpec f;
    f.mouth = Mouth::Grin;
    f.brow = -0.7;
    Surf ball = ballIcon(110, s.c, f);
    Surf text = caption(s.text, colourStyle(36, s.c));
    r.picture(s.file, draw(320, 200, [&](cairo_t* cr) {
                cairo_set_source_surface(cr, ball.raw(), 160 - ball.w() / 2.0, 80 - ball.h() / 2.0);
                cairo_paint(cr);
                // Measuring from the bottom keeps the caption's surface 4 pixels above the lower
                // edge of the picture however tall the text turns out. It is painted after the
                // ball and lies in front where they overlap.
                cairo_set_source_surface(cr, text.raw(), 160 - text.w() / 2.0, 196 - text.h());
                cairo_paint(cr);
              }),
              std::string("skill announcement: ") + s.text);
  }
}

}  // namespace ag
