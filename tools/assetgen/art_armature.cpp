// Body parts of the three skeletal animations: the sad ball of the defeat popup ("tanqiu"),
// the monkey of the revive offer ("houzi_fuhuo") and the win celebration ("tianmishiguang").
#include <cmath>

#include "art.h"

namespace ag {

namespace {
// Builds the separate pictures of three animated figures and registers them as named frames.
// artArmatures draws each part as its own Surf, from shapes here or from the shared ball, face,
// heart, star and ray helpers, and hands it to the registry under the sheet of its figure. Nothing
// here puts the parts together, so sizes and joints have to agree between the separate drawings.
// The two colours are shared by the monkey's head, body, limbs and tail, which keeps fur and skin
// alike across them.
const Color kFur = hex(0xb8743e), kFace = hex(0xffdcb0);

Surf monkeyHead() {
  return draw(130, 116, [&](cairo_t* cr) {
    // Ears at x 15 and 115 go first, so the head circle, which spans x 17 to 113, covers their
    // inner halves.
    for (int s = -1; s <= 1; s += 2) {
      circlePath(cr, 65 + s * 50, 58, 18);
      fillStroke(cr, kFur, pal::ink, 3.5);
      circlePath(cr, 65 + s * 50, 58, 9);
      fillOnly(cr, kFace);
    }
    circlePath(cr, 65, 58, 48);
    fillBall(cr, 65, 58, 48, kFur);
    strokeOnly(cr, pal::ink, 3.5);
    // The face patch begins and ends at (65, 40), which makes the dip between the brows. Its
    // control points mirror about x = 65: each pair of x values adds up to 130, such as 30 and
    // 100.
    cairo_move_to(cr, 65, 40);
    cairo_curve_to(cr, 30, 20, 22, 70, 40, 88);
    cairo_curve_to(cr, 52, 100, 78, 100, 90, 88);
    cairo_curve_to(cr, 108, 70, 100, 20, 65, 40);
    cairo_close_path(cr);
    fillStroke(cr, kFace, pal::ink, 3);
    for (int s = -1; s <= 1; s += 2) {
      ellipsePath(cr, 65 + s * 14, 58, 7, 9);
      fillOnly(cr, pal::ink);
      // The offset of -2 is not multiplied by s, so both eyes carry their highlight on the same
      // side, as if lit by one lamp.
      circlePath(cr, 65 + s * 14 - 2, 55, 2.5);
      fillOnly(cr, pal::white);
      ellipsePath(cr, 65 + s * 26, 74, 7, 4);
      fillOnly(cr, withAlpha(hex(0xff7a8a), 0.5));
    }
    cairo_move_to(cr, 54, 80);
    cairo_curve_to(cr, 60, 88, 70, 88, 76, 80);
    strokeOnly(cr, pal::ink, 3);
    // Three tufts fan out: their feet stand 8 apart and their tips 10 apart. They form one path,
    // stroked once after the loop.
    for (int k = -1; k <= 1; ++k) {
      cairo_move_to(cr, 65 + k * 8, 12);
      cairo_line_to(cr, 65 + k * 10, 4);
    }
    strokeOnly(cr, pal::ink, 3);
  });
}
}  // namespace

void artArmatures() {
  Registry& r = reg();
  // Defeat: the red ball, sad.
  {
    const char* sh = "animation/tanqiu0";
    // Body, light, face and shadow are all made for diameter 120; change them together, or the
    // layers no longer fit each other.
    r.frame(sh, "tanqiu_body.png", ballBody(120, pal::red), "defeat ball: body");
    r.frame(sh, "tanqiu_light.png", ballLight(120), "defeat ball: light");
    FaceSpec sad;
    sad.brow = 1;
    sad.mouth = Mouth::Frown;
    // The lids are partly lowered here, so they take the body's red instead of the default green.
    sad.lid = pal::red;
    sad.open = 0.6;
    r.frame(sh, "tanqiu_face.png", face(120, sad), "defeat ball: sad face");
    // Copying sad keeps its raised brow and red lid; only the eyes and mouth differ.
    FaceSpec cry = sad;
    cry.eyeL = cry.eyeR = Eye::Closed;
    cry.mouth = Mouth::Wavy;
    r.frame(sh, "tanqiu_face_cry.png", face(120, cry), "defeat ball: crying face");
    r.frame(sh, "tanqiu_tear.png", draw(24, 34, [&](cairo_t* cr) {
              cairo_move_to(cr, 12, 3);
              cairo_curve_to(cr, 22, 16, 22, 30, 12, 30);
              cairo_curve_to(cr, 2, 30, 2, 16, 12, 3);
              fillStroke(cr, hex(0x9fdcff), pal::ink, 2.5);
            }),
            "defeat ball: tear");
    r.frame(sh, "tanqiu_bandage.png", draw(70, 30, [&](cairo_t* cr) {
              cairo_save(cr);
              // With the origin moved to the canvas centre, the strip and its pad are laid out
              // around (0, 0) and tilt together by 0.3 radians, about 17 degrees.
              cairo_translate(cr, 35, 15);
              cairo_rotate(cr, -0.3);
              roundRectPath(cr, -30, -8, 60, 16, 6);
              fillStroke(cr, hex(0xffe0c0), pal::ink, 2.5);
              roundRectPath(cr, -9, -8, 18, 16, 3);
              fillOnly(cr, hex(0xffc8a0));
              cairo_restore(cr);
            }),
            "defeat ball: bandage");
    r.frame(sh, "tanqiu_shadow.png", ballShadow(120), "defeat ball: shadow");
    r.frame(sh, "tanqiu_star.png", starIcon(26, pal::gold), "defeat ball: dizzy star");
  }
  // Revive: the monkey holding out a heart.
  {
    const char* sh = "animation/houzi_fuhuo0";
    r.frame(sh, "houzi_head.png", monkeyHead(), "revive monkey: head");
    r.frame(sh, "houzi_body.png", draw(100, 110, [&](cairo_t* cr) {
              ellipsePath(cr, 50, 58, 40, 48);
              fillBall(cr, 50, 58, 46, kFur);
              strokeOnly(cr, pal::ink, 3.5);
              ellipsePath(cr, 50, 66, 26, 32);
              fillStroke(cr, kFace, pal::ink, 2.5);
            }),
            "revive monkey: body");
    // Both arms get the same drawing; s only picks the frame name and its description, 0 for left
    // and 1 for right.
    for (int s = 0; s < 2; ++s) {
      r.frame(sh, s ? "houzi_arm_r.png" : "houzi_arm_l.png", draw(40, 90, [&](cairo_t* cr) {
                roundRectPath(cr, 8, 4, 24, 72, 12);
                fillStroke(cr, kFur, pal::ink, 3);
                // The hand is drawn after the arm, to cover its lower end at y 76.
                circlePath(cr, 20, 76, 12);
                fillStroke(cr, kFace, pal::ink, 3);
              }),
              s ? "revive monkey: right arm" : "revive monkey: left arm");
    }
    r.frame(sh, "houzi_leg.png", draw(40, 60, [&](cairo_t* cr) {
              roundRectPath(cr, 8, 4, 24, 42, 12);
              fillStroke(cr, kFur, pal::ink, 3);
              ellipsePath(cr, 20, 48, 16, 9);
              fillStroke(cr, kFace, pal::ink, 3);
            }),
            "revive monkey: leg");
    r.frame(sh, "houzi_tail.png", draw(90, 90, [&](cairo_t* cr) {
              // The same curve is stroked twice, 13 wide in ink and then 7 wide in fur, which
              // leaves an outline of 3 on either side.
              cairo_move_to(cr, 10, 80);
              cairo_curve_to(cr, 60, 80, 80, 40, 60, 20);
              cairo_curve_to(cr, 45, 6, 30, 20, 40, 32);
              strokeOnly(cr, pal::ink, 13);
              cairo_move_to(cr, 10, 80);
              cairo_curve_to(cr, 60, 80, 80, 40, 60, 20);
              cairo_curve_to(cr, 45, 6, 30, 20, 40, 32);
              strokeOnly(cr, kFur, 7);
            }),
            "revive monkey: tail");
    r.frame(sh, "houzi_heart.png", heartIcon(64), "revive monkey: the heart it offers");
    r.frame(sh, "houzi_sparkle.png", withGlow(draw(40, 40, [&](cairo_t* cr) {
                                        starPath(cr, 20, 20, 16, 4, 4, 0);
                                        fillOnly(cr, pal::white);
                                      }),
                                      hex(0xfff0a0), 4, 1.2),
            "revive monkey: sparkle");
  }
  // Win celebration.
  {
    const char* sh = "animation/tianmishiguang/tianmishiguang0";
    r.frame(sh, "tmsg_banner.png", withShadow(draw(400, 120, [&](cairo_t* cr) {
                                          // The two ribbon tails come before the band, which spans
                                          // x 40 to 360 and so hides their inner ends at 60 and
                                          // 340.
                                          polyPath(cr, {{4, 44}, {60, 44}, {60, 104}, {4, 104}, {24, 74}});
                                          polyPath(cr, {{396, 44}, {340, 44}, {340, 104}, {396, 104}, {376, 74}});
                                          fillStroke(cr, hex(0xd8452e), pal::ink, 3.5);
                                          roundRectPath(cr, 40, 14, 320, 80, 20);
                                          fillVGrad(cr, 14, 94, hex(0xff8a5a), hex(0xe8502e));
                                          strokeOnly(cr, pal::ink, 4);
                                          textAt(cr, "You Win!", 200, 52, goldStyle(46));
                                        }),
                                        0, 4, 4, 0.4),
            "win celebration: banner");
    FaceSpec joy;
    joy.eyeL = joy.eyeR = Eye::Happy;
    joy.mouth = Mouth::Grin;
    joy.mouthSize = 1.3;
    r.frame(sh, "tmsg_ball.png", ballIcon(110, pal::red, joy), "win celebration: the cheering red ball");
    r.frame(sh, "tmsg_star.png", withGlow(starIcon(70, pal::gold), hex(0xfff0a0), 6, 1.2), "win celebration: star");
    // Fourteen rays of 0.2 radians cover 2.8 of the circle's 6.28, leaving gaps wider than the
    // rays. The edge colour has alpha 0, so they fade out before the canvas ends.
    r.frame(sh, "tmsg_light.png", lightRays(320, 14, 0.1, 10, {1, 0.98, 0.7, 0.9}, {1, 0.9, 0.4, 0}),
            "win celebration: light rays");
    Color conf[] = {pal::red, pal::blue, pal::yellow, pal::green};
    // The bound matches the four entries of conf, and i also numbers the frames from 0 to 3; a
    // further colour needs a higher bound to be drawn.
    for (int i = 0; i < 4; ++i) {
      r.frame(sh, "tmsg_confetti_" + std::to_string(i) + ".png", draw(24, 16, [&](cairo_t* cr) {
                roundRectPath(cr, 2, 2, 20, 12, 3);
                fillStroke(cr, conf[i], pal::ink, 1.5);
              }),
              "win celebration: confetti");
    }
  }
}

}  // namespace ag
