// Interface pictures: icons, HUD pieces, buttons and panels (sheets res/UI_zhuangshi,
// res/UI_zhuangshi2, res/UI_anniu, res/UI_bg).
#include <cmath>

#include "art.h"

namespace ag {

namespace {
// The four sheet names are the first argument of each r.frame call below and decide which sheet a
// picture goes to. A name mistyped in a call would not compile, while one mistyped here would move
// a whole group of pictures.
const char* kDeco = "res/UI_zhuangshi";
const char* kDeco2 = "res/UI_zhuangshi2";
const char* kBtn = "res/UI_anniu";
const char* kBg = "res/UI_bg";

// Draws a short text on a pill-shaped body and then adds the shadow. The body leaves 3 px above
// and 5 px below, so with h = 50 it spans y 3 to 45 and the text sits at y 22, slightly above the
// body's middle at 24.
Surf badge(const std::string& text, Color c, int w, int h) {
  return withShadow(draw(w, h, [&](cairo_t* cr) {
                      // The corner radius is half the body height, which turns both ends into half
                      // circles. At 72 by 50 the body is 66 by 42 with radius 21; a width below
                      // the height would leave no room for the two ends.
                      roundRectPath(cr, 3, 3, w - 6, h - 8, (h - 8) / 2.0);
                      fillVGrad(cr, 3, h - 5, lighter(c, 0.3), c);
                      strokeOnly(cr, pal::ink, 3);
                      TextStyle st = titleStyle(h * 0.5);
                      textAt(cr, text, w / 2.0, h / 2.0 - 3, st);
                    }),
                    0, 2, 2, 0.4);
}

// Builds one medal in three layers: a notched rim, a shaded disc, and an emblem picked by k. The
// value k must be 0 to 6, because it indexes cols without a check. Values 1 to 5 have their own
// case and 6 falls to default.
Surf achievementIcon(int k) {
  // Six round medals, each with its own emblem.
  Color cols[] = {pal::gold, pal::red, pal::orange, pal::purple, pal::blue, pal::green, pal::gold};
  // Entry 0 is a filler that keeps the colours in step with achievement numbers starting at 1;
  // artUi calls this with 1 to 6. A new achievement needs a colour here, a case below and a file
  // name in fx.
  Color c = cols[k];
  Surf medal = draw(96, 96, [&](cairo_t* cr) {
    // The radii 44 and 38 are close together, so 16 points read as a toothed edge and not as a
    // star. The disc of radius 32 drawn next covers the middle and leaves the teeth showing.
    starPath(cr, 48, 48, 44, 38, 16, 0);
    fillStroke(cr, lighter(c, 0.3), pal::ink, 3);
    circlePath(cr, 48, 48, 32);
    // The gradient limits are the disc's own top and bottom, 48 - 32 = 16 and 48 + 32 = 80. Move
    // them together with the radius, or the shading no longer spans the disc.
    fillVGrad(cr, 16, 80, lighter(c, 0.45), c);
    strokeOnly(cr, darker(c, 0.4), 3);
    TextStyle st = titleStyle(26);
    switch (k) {
      case 1: {  // one shot
        FaceSpec f;
        f.mouth = Mouth::Grin;
        Surf b = ballIcon(34, pal::red, f, false);
        // Centres the ball by the size of the returned surface, not by the 34 asked for, then
        // shifts it 6 px left and 4 px down to make room for the digit at the upper right.
        cairo_set_source_surface(cr, b.raw(), 48 - b.w() / 2.0 - 6, 48 - b.h() / 2.0 + 4);
        cairo_paint(cr);
        // Painted after the ball so that the digit stays on top where the two overlap.
        textAt(cr, "1", 64, 32, st);
        break;
      }
      case 2: {  // last shot
        // Uses a larger style than the shared st, since the digit is the main part of this emblem
        // and the star is a small accent at its upper right.
        textAt(cr, "0", 48, 50, titleStyle(34));
        starPath(cr, 68, 28, 10, 4, 5);
        fillStroke(cr, pal::gold, pal::ink, 2);
        break;
      }
      case 3: {  // combo
        // Ball centres are (32,52), (48,42) and (64,52). Neighbours are about 18.9 px apart with
        // radius 10 each, so they just overlap and the later ball covers the edge of the earlier
        // one.
        for (int i = 0; i < 3; ++i) {
          circlePath(cr, 32 + i * 16, 52 - (i % 2) * 10, 10);
          fillBall(cr, 32 + i * 16, 52 - (i % 2) * 10, 10, pal::green);
          strokeOnly(cr, pal::ink, 2);
        }
        break;
      }
      case 4: {  // splash
        // The rings grow from 10 by 4.5 to 17 by 7.65 and 24 by 10.8 around one centre. The factor
        // 0.45 flattens them so that they look like ripples seen at an angle.
        for (int i = 0; i < 3; ++i) {
          ellipsePath(cr, 48, 58, 10 + i * 7, (10 + i * 7) * 0.45);
          strokeOnly(cr, pal::white, 3);
        }
        // The ball ends at y 47, above the top of the smallest ring at 53.5, so it appears to hang
        // over the ripples.
        circlePath(cr, 48, 36, 11);
        fillBall(cr, 48, 36, 11, pal::red);
        strokeOnly(cr, pal::ink, 2);
        break;
      }
      case 5: {  // long roll
        // Collects three separate lines at y 40, 48 and 56 into one path, which the strokeOnly
        // after the loop draws in one go. They end at x 44, 2 px short of the ball's left edge at
        // 46, and so trail behind it.
        for (int i = 0; i < 3; ++i) {
          cairo_move_to(cr, 22, 40 + i * 8);
          cairo_line_to(cr, 44, 40 + i * 8);
        }
        strokeOnly(cr, pal::white, 3);
        circlePath(cr, 60, 48, 14);
        fillBall(cr, 60, 48, 14, pal::green);
        strokeOnly(cr, pal::ink, 2.5);
        break;
      }
      // Reached by k = 6. The star centres are x 30, 48 and 66, and the middle one is raised from
      // y 50 to 42 to form an arch.
      default: {  // three stars
        for (int i = 0; i < 3; ++i) {
          starPath(cr, 30 + i * 18, 50 - (i == 1 ? 8 : 0), 11, 5, 5);
          fillStroke(cr, pal::gold, pal::ink, 2);
        }
        break;
      }
    }
  });
  // The shadow is added to the finished medal, so it follows the toothed outline and the emblem
  // casts none of its own.
  return withShadow(medal, 0, 3, 3, 0.4);
}
}  // namespace

// Draws the interface pictures and hands each to the registry from reg() with its sheet, file name
// and a description. Nothing is returned, so the registry holds the whole result. File names and
// descriptions are plain strings that the compiler can't check against their users.
void artUi() {
  Registry& r = reg();
  // Props.
  r.frame(kDeco, "UI_daoju_xingxing.png", hammerIcon(76), "hammer prop (HUD, drops, entry popup, bag); the hammer on the field");
  r.frame(kDeco, "UI_daoju_mogu.png", mushroomIcon(76), "aiming-line prop (mushroom)");
  r.frame(kDeco, "UI_daoju_jiabushu.png", stepsIcon(76), "extra-steps prop");
  r.frame(kDeco, "UI_daoju_shouqiu.png", handIcon(76), "hand prop");
  // Skills.
  r.frame(kDeco, "UI_Skill_yellow.png", potionIcon(56, pal::yellow), "yellow skill icon; yellow potion drop");
  r.frame(kDeco, "UI_Skill_blue.png", potionIcon(56, pal::blue), "blue skill icon; blue potion drop");
  r.frame(kDeco, "UI_Skill_purple.png", potionIcon(56, pal::purple), "purple skill icon; purple potion drop");
  r.frame(kDeco, "UI_Skill_red.png", potionIcon(56, pal::red), "plain (red) icon returned to a skill button");
  // One picture serves three button states, so a change here shows in all of them. The pale strip
  // near the top is a highlight, painted after the outline and kept 6 px inside the body on both
  // sides.
  r.frame(kDeco, "UI_Skill_bg.png", withShadow(draw(76, 76, [&](cairo_t* cr) {
                                         roundRectPath(cr, 6, 6, 64, 62, 20);
                                         fillVGrad(cr, 6, 68, hex(0xfff6dc), hex(0xf3cf8a));
                                         strokeOnly(cr, pal::ink, 3.5);
                                         roundRectPath(cr, 12, 10, 52, 10, 5);
                                         fillOnly(cr, withAlpha(pal::white, 0.6));
                                       }),
                                       0, 3, 3, 0.4),
          "skill banner button (normal, pressed, disabled)");
  // Makes one badge per colour, and the first item of each pair becomes part of the file name, as
  // in UI_Skill_dot_yellow.png. Yellow uses pal::gold here, while the yellow potion uses
  // pal::yellow.
  for (const auto& dot : std::vector<std::pair<std::string, Color>>{{"yellow", pal::gold}, {"blue", pal::blue}, {"purple", pal::purple}}) {
    // Named copies: not every compiler lets a lambda capture a structured binding.
    const std::string& n = dot.first;
    const Color c = dot.second;
    r.frame(kDeco, "UI_Skill_dot_" + n + ".png", draw(30, 30, [&](cairo_t* cr) {
              // A 26 px square with radius 13 is a full circle. The insets in the description add
              // up to the picture size, 13 + 4 + 13 = 30, so a new size or radius needs new insets
              // too.
              roundRectPath(cr, 2, 2, 26, 26, 13);
              fillVGrad(cr, 2, 28, lighter(c, 0.3), darker(c, 0.1));
              strokeOnly(cr, pal::ink, 2.5);
            }),
            "skill counter badge (stretchable, insets 13,13,4,4)");
  }
  // Each skill colour has one face, used for both the 62 px character and the 120 px ball, so the
  // two show the same expression. Fields not set here keep the FaceSpec defaults; the red face is
  // used for the character picture alone.
  FaceSpec redF;
  redF.brow = -0.6;
  redF.mouth = Mouth::Smirk;
  FaceSpec yelF;
  yelF.mouth = Mouth::Grin;
  FaceSpec bluF;
  bluF.brow = -0.3;
  bluF.pdx = 0.5;
  FaceSpec purF;
  purF.open = 0.7;
  purF.mouth = Mouth::Grin;
  purF.brow = -0.5;
  r.frame(kDeco, "UI_WorldMap_juese.png", ballIcon(62, pal::red, redF), "red cue ball character picture");
  r.frame(kDeco, "UI_WorldMap_juese1.png", ballIcon(62, pal::yellow, yelF), "yellow ball character; yellow potion in the bag");
  r.frame(kDeco, "UI_WorldMap_juese2.png", ballIcon(62, pal::blue, bluF), "blue ball character; blue potion in the bag");
  r.frame(kDeco, "UI_WorldMap_juese3.png", ballIcon(62, pal::purple, purF), "purple ball character; purple potion in the bag");
  r.frame(kDeco, "UI_huangqiu.png", ballIcon(120, pal::yellow, yelF), "new yellow skill ball");
  r.frame(kDeco, "UI_lanqiu.png", ballIcon(120, pal::blue, bluF), "new blue skill ball");
  r.frame(kDeco, "UI_ziqiu.png", ballIcon(120, pal::purple, purF), "new purple skill ball");
  // Left entirely at the FaceSpec defaults, so a change to those defaults also changes this icon.
  FaceSpec gF;
  r.frame(kDeco, "UI_ball_green.png", ballIcon(58, pal::green, gF), "goal icon of the ball goal");
  // Currencies.
  r.frame(kDeco, "UI_UP_jingyuan.png", soulIcon(44), "soul (currency icon)");
  r.frame(kDeco, "UI_WorldMap_jinbi.png", coinIcon(44), "coin (currency icon)");
  r.frame(kDeco, "UI_WIN_xin.png", heartIcon(44), "life (heart icon)");
  r.frame(kDeco, "UI_jian1.png", badge("-1", hex(0xf2364a), 72, 50), "one-step penalty");
  r.frame(kDeco, "UI_jian2.png", badge("-2", hex(0xf2364a), 72, 50), "two-step penalty");
  // Tutorial finger (fingertip at the top-left corner) and light circle.
  r.frame(kDeco, "UI_finger.png", withShadow(draw(92, 104, [&](cairo_t* cr) {
                                      // Moves the origin 6 px in from both edges to leave room for
                                      // the outline, half of which lies outside the path. The
                                      // finger's corner at local (0,0) therefore lands at (6,6),
                                      // and moving it would shift the point the finger appears to
                                      // touch.
                                      cairo_translate(cr, 6, 6);
                                      Color skin = hex(0xfff3e6);
                                      roundRectPath(cr, 0, 0, 22, 62, 11);
                                      fillStroke(cr, skin, pal::ink, 3.5);
                                      cairo_save(cr);
                                      cairo_rotate(cr, -0.55);
                                      cairo_restore(cr);
                                      // The palm is drawn over the lower part of the finger, and
                                      // its outline cuts across the finger from y 38 on. The
                                      // second finger fill further down hides that line.
                                      roundRectPath(cr, 8, 38, 66, 52, 20);
                                      fillStroke(cr, skin, pal::ink, 3.5);
                                      // The curled fingers start at x 22, 38 and 54 and are 16 px
                                      // wide, so they touch side by side. Each sits 2 px lower
                                      // than the one before, which gives the hand a slope.
                                      for (int i = 0; i < 3; ++i) {
                                        roundRectPath(cr, 22 + i * 16, 30 + i * 2, 16, 26, 8);
                                        fillStroke(cr, skin, pal::ink, 3);
                                      }
                                      // Repeats the finger without an outline and 10 px shorter,
                                      // to cover the palm and knuckle lines that run into it. It
                                      // has to come after them, or the finger would look cut off
                                      // from the hand.
                                      roundRectPath(cr, 0, 0, 22, 52, 11);
                                      fillOnly(cr, skin);
                                      ellipsePath(cr, 11, 8, 5, 4);
                                      fillOnly(cr, hex(0xffd6d6));
                                      // The cuff is drawn last so that it covers the bottom of the
                                      // palm. With the 6 px shift it ends at y 98 of 104.
                                      roundRectPath(cr, 14, 78, 56, 14, 6);
                                      fillStroke(cr, pal::blue, pal::ink, 3);
                                    }),
                                    2, 4, 3, 0.4),
          "tutorial finger (anchor top-left)");
  r.frame(kDeco, "CG2_huangqiu.png", draw(96, 96, [&](cairo_t* cr) {
            // A solid disc with a 4 px clear margin all round. It gets no shadow or glow, since
            // soft pixels outside the circle would blur the shape that the stencil takes from it.
            circlePath(cr, 48, 48, 44);
            fillOnly(cr, pal::white);
          }),
          "light circle of the tutorial mask (stencil)");
  r.frame(kDeco, "UI_hongqi.png", withShadow(draw(70, 90, [&](cairo_t* cr) {
                                      roundRectPath(cr, 10, 6, 7, 80, 3);
                                      fillStroke(cr, pal::wood, pal::ink, 2.5);
                                      // The cloth begins at x 16, 1 px inside the pole that ends
                                      // at x 17, so no gap shows between them. Its top and bottom
                                      // edges use similar S-curves, which makes it look as if it
                                      // waves.
                                      cairo_move_to(cr, 16, 10);
                                      cairo_curve_to(cr, 34, 4, 46, 20, 64, 14);
                                      cairo_line_to(cr, 60, 44);
                                      cairo_curve_to(cr, 44, 50, 32, 36, 16, 42);
                                      cairo_close_path(cr);
                                      fillVGrad(cr, 6, 50, hex(0xff7a6a), hex(0xe2302e));
                                      strokeOnly(cr, pal::ink, 3);
                                      // A white ball emblem with a little smile.
                                      circlePath(cr, 39, 27, 8);
                                      fillStroke(cr, pal::white, pal::ink, 2);
                                      cairo_move_to(cr, 35, 28);
                                      cairo_curve_to(cr, 37, 31, 41, 31, 43, 28);
                                      strokeOnly(cr, pal::ink, 1.6);
                                      // The knob is centred on the pole, 10 + 7 / 2 = 13.5. Its
                                      // top edge with half the outline is at 6 - 5 - 1 = 0,
                                      // exactly the edge of the picture, so a bigger knob would be
                                      // cut off.
                                      circlePath(cr, 13.5, 6, 5);
                                      fillStroke(cr, pal::gold, pal::ink, 2);
                                    }),
                                    0, 3, 3, 0.4),
          "red flag of a finished map page");
  r.frame(kDeco, "ui_score_star_b.png", withGlow(starIcon(46, hex(0xfffbe0)), pal::white, 5, 1.2),
          "flash on a star mark as it lights");
  // The last colour has alpha 0, so the rays fade to nothing and the square border of the picture
  // doesn't show.
  r.frame(kDeco, "ui_score_star_light.png", lightRays(140, 12, 0.12, 6, {1, 0.97, 0.6, 0.95}, {1, 0.85, 0.3, 0}),
          "glow behind a star mark as it lights");
  r.frame(kDeco, "UI_CJ_midbg.png", withShadow(draw(380, 136, [&](cairo_t* cr) {
                                        roundRectPath(cr, 8, 10, 364, 112, 30);
                                        fillVGrad(cr, 10, 122, hex(0xfff6d6), hex(0xffd98a));
                                        strokeOnly(cr, pal::ink, 4);
                                        // The inner line runs 8 px inside the body on all four
                                        // sides, with the radius reduced from 30 to 24 so that the
                                        // two curves stay roughly parallel.
                                        roundRectPath(cr, 16, 18, 348, 96, 24);
                                        strokeOnly(cr, withAlpha(pal::goldDark, 0.7), 2.5);
                                        // Round field at the left with radius 44, the same as the
                                        // outer radius of the medals from achievementIcon. It
                                        // spans y 20 to 108 and so stays inside the inner line at
                                        // 18 and 114.
                                        circlePath(cr, 60, 64, 44);
                                        fillStroke(cr, hex(0xfff0c0), withAlpha(pal::goldDark, 0.8), 3);
                                        for (int i = 0; i < 3; ++i) {
                                          starPath(cr, 330 - i * 18, 30 + (i % 2) * 8, 7, 3, 5);
                                          fillOnly(cr, withAlpha(pal::gold, 0.9));
                                        }
                                      }),
                                      0, 4, 4, 0.4),
          "achievement banner background");
  // Indexed by achievement number, with entry 0 as a filler that the loop skips. The order must
  // match the cases in achievementIcon: entry 1 gets the ball with the digit, entry 6 the three
  // stars.
  const char* fx[] = {"", "UI_FX_yibudengtian.png", "UI_FX_zuihouyibu.png", "UI_FX_lianjiwang.png",
                      "UI_FX_tiaoshuiwangzi.png", "UI_FX_qianliqiu.png", "UI_FX_sanxingdaren.png"};
  for (int k = 1; k <= 6; ++k) r.frame(kDeco, fx[k], achievementIcon(k), "achievement " + std::to_string(k) + " icon");
  r.frame(kDeco, "UI_JRTH_bg.png", withShadow(draw(136, 70, [&](cairo_t* cr) {
                                       roundRectPath(cr, 4, 12, 128, 52, 14);
                                       fillStroke(cr, hex(0xfffbea), pal::ink, 3);
                                       // The pointer's base at y 13 lies just below the body's top
                                       // edge at 12, so its fill covers part of the body outline.
                                       polyPath(cr, {{60, 13}, {68, 2}, {76, 13}});
                                       fillStroke(cr, hex(0xfffbea), pal::ink, 3);
                                       // Paints over the line left between pointer and body so
                                       // that they look like one shape. It must follow both
                                       // outlines, and it needs the same fill colour as they have.
                                       cairo_rectangle(cr, 58, 12, 20, 4);
                                       fillOnly(cr, hex(0xfffbea));
                                     }),
                                     0, 2, 2, 0.35),
          "bag tooltip background");

  // HUD kit (the layouts use these).
  r.frame(kDeco, "UI_Play_xiabg.png", withShadow(draw(480, 118, [&](cairo_t* cr) {
                                          // The body reaches y 134 on a picture 118 high, so the
                                          // lower corners and the bottom outline are cut off and
                                          // the bar seems to run on below. The gradient stops at
                                          // 118 so that its full range stays visible.
                                          roundRectPath(cr, 6, 14, 468, 120, 36);
                                          fillVGrad(cr, 14, 118, hex(0xfff4d8), hex(0xf1c983));
                                          strokeOnly(cr, pal::ink, 4);
                                          roundRectPath(cr, 20, 20, 440, 8, 4);
                                          fillOnly(cr, withAlpha(pal::white, 0.6));
                                        }),
                                        0, -3, 4, 0.35),
          "HUD: bottom prop bar");
  r.frame(kDeco, "UI_Play_daojukuang.png", withShadow(draw(88, 88, [&](cairo_t* cr) {
                                               roundRectPath(cr, 6, 6, 76, 74, 22);
                                               fillVGrad(cr, 6, 80, hex(0xffffff), hex(0xdaf0ff));
                                               strokeOnly(cr, pal::ink, 3.5);
                                             }),
                                             0, 3, 3, 0.35),
          "HUD: prop slot (check box, normal)");
  // Uses the same canvas and path as the normal slot, with warmer colours and a glow in place of
  // the shadow. Change both shapes together, or the slot will seem to change form when selected.
  r.frame(kDeco, "UI_Play_daojukuang_xuan.png", withGlow(draw(88, 88, [&](cairo_t* cr) {
                                                    roundRectPath(cr, 6, 6, 76, 74, 22);
                                                    fillVGrad(cr, 6, 80, hex(0xfffbd0), hex(0xffd84a));
                                                    strokeOnly(cr, pal::ink, 3.5);
                                                  }),
                                                  pal::gold, 4, 1.2),
          "HUD: prop slot (check box, selected)");
  r.frame(kDeco, "UI_Play_shangbg.png", withShadow(draw(480, 120, [&](cairo_t* cr) {
                                           // The box runs from x -30 to 510 and y -40 to 110, so
                                           // its top and side outlines lie off the 480 px canvas
                                           // and only the lower edge shows. At the picture's sides
                                           // the rounded corner has risen by little more than 1
                                           // px, so that edge looks straight.
                                           roundRectPath(cr, -30, -40, 540, 150, 40);
                                           fillVGrad(cr, 0, 110, hex(0x7fd3ff), hex(0x3b9ce8));
                                           strokeOnly(cr, pal::ink, 4);
                                           roundRectPath(cr, 10, 96, 460, 6, 3);
                                           fillOnly(cr, withAlpha(pal::white, 0.35));
                                         }),
                                         0, 3, 4, 0.4),
          "HUD: top bar");
  // This picture is 10 px larger than the bar fill in both directions, 260 by 30 against 250 by
  // 20, so a centred fill leaves a 5 px dark rim.
  r.frame(kDeco, "UI_Play_jindubg.png", draw(260, 30, [&](cairo_t* cr) {
            roundRectPath(cr, 2, 2, 256, 26, 13);
            fillVGrad(cr, 2, 28, hex(0x27406e), hex(0x3c5a8f));
            strokeOnly(cr, pal::ink, 3);
          }),
          "HUD: score bar background");
  r.frame(kDeco, "UI_Play_jindutiao.png", draw(250, 20, [&](cairo_t* cr) {
            roundRectPath(cr, 1, 1, 248, 18, 9);
            fillVGrad(cr, 1, 19, hex(0xfff48a), hex(0xff9f1c));
            roundRectPath(cr, 8, 3, 234, 5, 2.5);
            fillOnly(cr, withAlpha(pal::white, 0.55));
          }),
          "HUD: score bar fill");
  // Has the same size as the reached mark, so one can replace the other without a jump.
  r.frame(kDeco, "UI_Play_xing_an.png", starIcon(34, hex(0x8a94ad)), "HUD: star mark not yet reached");
  r.frame(kDeco, "UI_Play_xing_liang.png", starIcon(34, pal::gold), "HUD: star mark reached");
  r.frame(kDeco, "UI_WIN_xing.png", withGlow(starIcon(86, pal::gold), hex(0xfff0a0), 5, 1.0), "win popup: a star earned");
  // Asked for at 92 against 86 for the earned star, so the slot still shows as a dark edge around
  // a star placed on it.
  r.frame(kDeco, "UI_WIN_xingbg.png", starIcon(92, hex(0x5a6a8e)), "win popup: star slot");
  r.frame(kDeco, "UI_Play_mubiaobg.png", withShadow(draw(110, 64, [&](cairo_t* cr) {
                                             roundRectPath(cr, 4, 4, 102, 52, 26);
                                             fillVGrad(cr, 4, 56, hex(0xffffff), hex(0xd6eeff));
                                             strokeOnly(cr, pal::ink, 3.5);
                                           }),
                                           0, 3, 3, 0.35),
          "HUD: target count background");
  r.frame(kDeco, "UI_Play_X.png", withShadow(draw(150, 64, [&](cairo_t* cr) {
                                      // Starts 30 px left of the canvas, which cuts off the
                                      // rounded left end and makes the panel seem to slide in from
                                      // the side. The right end stays whole, with its edge at x
                                      // 146 of 150.
                                      roundRectPath(cr, -30, 4, 176, 52, 26);
                                      fillVGrad(cr, 4, 56, hex(0xffb14a), hex(0xff6d2e));
                                      strokeOnly(cr, pal::ink, 3.5);
                                      // The sign stands near the left edge, at x 26, and leaves
                                      // the rest of the panel free.
                                      TextStyle st = titleStyle(26);
                                      textAt(cr, "x", 26, 28, st);
                                    }),
                                    0, 3, 3, 0.35),
          "HUD: combo panel");
  r.frame(kDeco, "UI_Play_siwang.png", draw(96, 96, [&](cairo_t* cr) {
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 40, 0);
            // Draws one edge of the frame and turns it by 90 degrees for each further side. Save
            // and restore bring the transform back each time, so the turns don't add up.
            for (int side = 0; side < 4; ++side) {
              cairo_save(cr);
              // The two translate calls around the rotate make the turn happen about the centre
              // (48,48) and not about the top-left corner.
              cairo_translate(cr, 48, 48);
              cairo_rotate(cr, side * M_PI / 2);
              cairo_translate(cr, -48, -48);
              // A strip 34 px deep with ends cut at 45 degrees, so the four strips meet along the
              // diagonals without overlapping and doubling the red. The middle 28 by 28 px stays
              // clear, and 34 fits within the 36 px inset of the description (36 + 24 + 36 = 96).
              cairo_move_to(cr, 0, 0);
              cairo_line_to(cr, 96, 0);
              cairo_line_to(cr, 62, 34);
              cairo_line_to(cr, 34, 34);
              cairo_close_path(cr);
              // Fades from alpha 0.85 at the edge to 0 at the inner side. Its coordinates are in
              // the turned space when it is set as source, so the same numbers serve all four
              // sides.
              cairo_pattern_t* lg = cairo_pattern_create_linear(0, 0, 0, 34);
              cairo_pattern_add_color_stop_rgba(lg, 0, 1, 0.1, 0.15, 0.85);
              cairo_pattern_add_color_stop_rgba(lg, 1, 1, 0.1, 0.15, 0);
              cairo_set_source(cr, lg);
              cairo_fill(cr);
              // Cairo keeps its own reference to a pattern set as source, so this drops just the
              // one held here. Without it each turn of the loop would leak a pattern.
              cairo_pattern_destroy(lg);
              cairo_restore(cr);
            }
            cairo_pattern_destroy(g);
          }),
          "HUD: red warning frame (stretchable, insets 36,36,24,24)");

  // Settings bubble items.
  r.frame(kDeco2, "UI_WorldMap_paopao.png", draw(88, 88, [&](cairo_t* cr) {
            circlePath(cr, 44, 44, 38);
            // The inner circle lies up and left of the centre, which puts the bright spot there.
            // The outer radius 39 is 1 px more than the disc, so the last colour falls at its rim.
            cairo_pattern_t* g = cairo_pattern_create_radial(34, 32, 3, 44, 44, 39);
            cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.95);
            cairo_pattern_add_color_stop_rgba(g, 0.7, 0.75, 0.92, 1, 0.8);
            cairo_pattern_add_color_stop_rgba(g, 1, 0.45, 0.75, 1, 0.95);
            cairo_set_source(cr, g);
            // Keeps the circle path after filling, because the outline two steps later needs it. A
            // plain cairo_fill would clear it and the bubble would have no outline.
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(g);
            strokeOnly(cr, pal::ink, 3);
            // Cairo angles grow clockwise on screen, so 1.1 pi to 1.45 pi, about 198 to 261
            // degrees, is a short arc at the upper left: the gleam on the bubble.
            cairo_arc(cr, 44, 44, 30, M_PI * 1.1, M_PI * 1.45);
            strokeOnly(cr, withAlpha(pal::white, 0.95), 5);
          }),
          "bubble button of the map menu and the settings fan; life bubble of the shop");
  // Gives the small menu icons one canvas size and one shadow. Drawing code passed to it works in
  // a 52 by 52 space with its centre at (26,26).
  auto icon = [&](const DrawFn& fn) { return withShadow(draw(52, 52, fn), 0, 2, 2, 0.35); };
  r.frame(kDeco2, "enter_exit_btn.png", icon([&](cairo_t* cr) {
            roundRectPath(cr, 8, 8, 24, 36, 4);
            fillStroke(cr, pal::wood, pal::ink, 3);
            polyPath(cr, {{28, 18}, {44, 26}, {28, 34}});
            fillStroke(cr, pal::red, pal::ink, 3);
          }),
          "settings: quit");
  // Kept as a named function because the music-off icon draws the same note under its strike. Any
  // change here shows in both icons.
  auto note = [&](cairo_t* cr) {
    circlePath(cr, 18, 38, 7);
    circlePath(cr, 36, 34, 7);
    fillStroke(cr, pal::blue, pal::ink, 2.5);
    // One open line makes both stems and the bar. The stems at x 24 and 42 stand 6 px right of the
    // head centres, within the head radius of 7, so they join the heads without a gap.
    cairo_move_to(cr, 24, 38);
    cairo_line_to(cr, 24, 12);
    cairo_line_to(cr, 42, 8);
    cairo_line_to(cr, 42, 34);
    strokeOnly(cr, pal::ink, 3.5);
  };
  r.frame(kDeco2, "enter_sound_on.png", icon(note), "settings: music on");
  r.frame(kDeco2, "enter_sound_off.png", icon([&](cairo_t* cr) {
            note(cr);
            // The strike is drawn twice along the same line, white 8 px wide and then red 5 px
            // wide, which leaves a 1.5 px white rim on both sides. The rim keeps the red apart
            // from the note behind it.
            cairo_move_to(cr, 8, 8);
            cairo_line_to(cr, 44, 44);
            strokeOnly(cr, pal::white, 8);
            cairo_move_to(cr, 8, 8);
            cairo_line_to(cr, 44, 44);
            strokeOnly(cr, hex(0xe8323a), 5);
          }),
          "settings: music off");
  r.frame(kDeco2, "enter_help.png", icon([&](cairo_t* cr) {
            circlePath(cr, 26, 26, 19);
            fillStroke(cr, pal::green, pal::ink, 3);
            textAt(cr, "?", 26, 26, titleStyle(26));
          }),
          "settings: help");
  r.frame(kDeco2, "enter_about.png", icon([&](cairo_t* cr) {
            circlePath(cr, 26, 26, 19);
            fillStroke(cr, pal::orange, pal::ink, 3);
            textAt(cr, "i", 26, 27, titleStyle(26));
          }),
          "settings: about");
  r.frame(kDeco2, "UI_anniu_shezhi.png", icon([&](cairo_t* cr) {
            // Eight points with radii 19 and 14 make blunt teeth like those of a gear, and the
            // white circle drawn next stands for the hole in the middle.
            starPath(cr, 26, 26, 19, 14, 8, 0);
            fillStroke(cr, pal::stone, pal::ink, 3);
            circlePath(cr, 26, 26, 6);
            fillStroke(cr, pal::white, pal::ink, 2.5);
          }),
          "map menu: settings icon");
  r.frame(kDeco2, "UI_anniu_beibao.png", icon([&](cairo_t* cr) {
            roundRectPath(cr, 10, 14, 32, 30, 8);
            fillStroke(cr, pal::wood, pal::ink, 3);
            // The handle is an outline without a fill. It spans y 8 to 18 and the bag starts at
            // 14, so the two overlap and look attached.
            roundRectPath(cr, 18, 8, 16, 10, 4);
            strokeOnly(cr, pal::ink, 3);
            roundRectPath(cr, 14, 24, 24, 8, 3);
            fillStroke(cr, pal::gold, pal::ink, 2);
          }),
          "map menu: bag icon");
  r.frame(kDeco2, "UI_anniu_chengjiu.png", icon([&](cairo_t* cr) {
            polyPath(cr, {{14, 8}, {38, 8}, {36, 26}, {16, 26}});
            fillStroke(cr, pal::gold, pal::ink, 3);
            // Two overlapping blocks form a stepped foot. The line drawn after them fills the gap
            // from the bowl's lower edge at y 26 to the foot's top at 34.
            roundRectPath(cr, 20, 34, 12, 8, 2);
            roundRectPath(cr, 14, 40, 24, 6, 2);
            fillStroke(cr, pal::goldDark, pal::ink, 2.5);
            cairo_move_to(cr, 26, 26);
            cairo_line_to(cr, 26, 34);
            strokeOnly(cr, pal::ink, 3);
          }),
          "map menu: achievements icon");
  r.frame(kDeco2, "UI_anniu_shangdian.png", icon([&](cairo_t* cr) {
            polyPath(cr, {{8, 20}, {44, 20}, {40, 44}, {12, 44}});
            fillStroke(cr, pal::red, pal::ink, 3);
            // From pi to 2 pi the arc passes over the top, giving a half ring whose ends rest on
            // the bag's upper edge at y 20.
            cairo_arc(cr, 26, 20, 9, M_PI, 2 * M_PI);
            strokeOnly(cr, pal::ink, 3);
            circlePath(cr, 26, 32, 5);
            fillStroke(cr, pal::gold, pal::ink, 2);
          }),
          "map menu: shop icon");
  r.frame(kDeco2, "UI_anniu_xxjl.png", icon([&](cairo_t* cr) {
            starPath(cr, 26, 27, 21, 9, 5);
            fillStroke(cr, pal::gold, pal::ink, 3);
          }),
          "map menu: star rewards icon");
  r.frame(kDeco2, "UI_anniu_lingqu_icon.png", icon([&](cairo_t* cr) {
            roundRectPath(cr, 8, 20, 36, 24, 4);
            fillStroke(cr, pal::red, pal::ink, 3);
            roundRectPath(cr, 6, 14, 40, 10, 3);
            fillStroke(cr, lighter(pal::red, 0.2), pal::ink, 3);
            // The ribbon covers the full height from the top of the lid at y 14 to the bottom of
            // the box at 44. It is drawn last so that it crosses the outlines of both.
            cairo_rectangle(cr, 23, 14, 6, 30);
            fillOnly(cr, pal::gold);
          }),
          "map menu: free gift icon");
  r.frame(kDeco2, "UI_WorldMap_countbg.png", withShadow(draw(150, 46, [&](cairo_t* cr) {
                                               roundRectPath(cr, 3, 3, 144, 36, 18);
                                               fillVGrad(cr, 3, 39, hex(0x29477a), hex(0x1c325a));
                                               strokeOnly(cr, pal::white, 3);
                                             }),
                                             0, 2, 2, 0.4),
          "map menu: counter background (coins, souls, lives)");
  r.frame(kDeco2, "UI_WorldMap_jia.png", draw(36, 36, [&](cairo_t* cr) {
            circlePath(cr, 18, 18, 15);
            fillStroke(cr, pal::green, pal::ink, 2.5);
            // Two separate lines of 16 px cross at the centre (18,18) and are stroked together as
            // one path.
            cairo_move_to(cr, 18, 10);
            cairo_line_to(cr, 18, 26);
            cairo_move_to(cr, 10, 18);
            cairo_line_to(cr, 26, 18);
            strokeOnly(cr, pal::white, 4.5);
          }),
          "plus sign (buy more)");
  r.frame(kDeco2, "UI_duigou.png", withShadow(draw(56, 50, [&](cairo_t* cr) {
                                       // The tick is stroked twice over the same points, 14 px in
                                       // ink and 8 px in green, which leaves a 3 px dark edge. The
                                       // two point lists must stay equal.
                                       cairo_move_to(cr, 8, 26);
                                       cairo_line_to(cr, 22, 40);
                                       cairo_line_to(cr, 48, 10);
                                       strokeOnly(cr, pal::ink, 14);
                                       cairo_move_to(cr, 8, 26);
                                       cairo_line_to(cr, 22, 40);
                                       cairo_line_to(cr, 48, 10);
                                       strokeOnly(cr, pal::green, 8);
                                     }),
                                     0, 2, 2, 0.35),
          "check mark (daily rewards)");
  r.frame(kDeco2, "UI_xuanzhong.png", withGlow(draw(110, 130, [&](cairo_t* cr) {
                                         // Stroked and not filled, so the inside stays clear and
                                         // whatever lies behind the highlight remains visible.
                                         roundRectPath(cr, 6, 6, 98, 118, 20);
                                         strokeOnly(cr, pal::gold, 6);
                                       }),
                                       hex(0xfff0a0), 5, 1.4),
          "highlight of today's daily reward");
  r.frame(kDeco2, "UI_suo.png", withShadow(draw(44, 52, [&](cairo_t* cr) {
                                    // The shackle is an arc over the top, stroked 8 px dark and
                                    // then 4 px grey for a 2 px edge on each side. The body starts
                                    // at the same y 22 and is drawn afterwards, so it closes the
                                    // open ends.
                                    cairo_arc(cr, 22, 22, 11, M_PI, 2 * M_PI);
                                    strokeOnly(cr, pal::ink, 8);
                                    cairo_arc(cr, 22, 22, 11, M_PI, 2 * M_PI);
                                    strokeOnly(cr, pal::stone, 4);
                                    roundRectPath(cr, 6, 22, 32, 24, 6);
                                    fillStroke(cr, pal::gold, pal::ink, 3);
                                    circlePath(cr, 22, 32, 4);
                                    fillOnly(cr, pal::ink);
                                  }),
                                  0, 2, 2, 0.35),
          "lock (locked items)");

  // Buttons: normal, pressed and disabled looks.
  struct B {
    // Goes into both the file name and the description; the "_s" ending marks the smaller 150 by
    // 64 buttons.
    const char* name;
    Color c;
    int w, h;
  };
  // Seven looks with three states each give 21 pictures, for example UI_anniu_green_s_p.png for
  // the small green button when pressed.
  for (const B& b : {B{"green", pal::green, 220, 84}, B{"orange", pal::orange, 220, 84}, B{"blue", pal::blue, 220, 84},
                     B{"red", hex(0xff5a5a), 220, 84}, B{"green_s", pal::green, 150, 64},
                     B{"orange_s", pal::orange, 150, 64}, B{"blue_s", pal::blue, 150, 64}}) {
    // The position in this list is also the state number passed to button(): 0 normal, 1 pressed,
    // 2 disabled. Reordering the letters would put the wrong look under a file name.
    const char* st[] = {"n", "p", "d"};
    for (int s = 0; s < 3; ++s)
      r.frame(kBtn, std::string("UI_anniu_") + b.name + "_" + st[s] + ".png", button(b.w, b.h, b.c, s),
              std::string("button ") + b.name + (s == 0 ? " (normal)" : s == 1 ? " (pressed)" : " (disabled)"));
  }
  // Draws a round button in its three states and registers each one. The caller supplies just the
  // sign, which receives the button size and draws it in the normal position; colour and pressed
  // offset are handled here.
  auto roundButton = [&](const std::string& base, Color c, const std::function<void(cairo_t*, double)>& glyph, int size) {
    const char* st[] = {"n", "p", "d"};
    for (int s = 0; s < 3; ++s) {
      // Works on a copy so that the grey of the disabled state replaces the colour for that turn
      // alone. The captured glyph is not told the state, so its own colours stay the same when
      // disabled.
      Color cc = c;
      if (s == 2) cc = hex(0x9aa3b5);
      double off = s == 1 ? 2 : 0;
      Surf b = draw(size, size, [&](cairo_t* cr) {
        // The 4 px margin has to hold the lowered base and the outline. At size 64 the radius is
        // 28: the base ends at 32 + 3 + 28 = 63, and the pressed face with half its outline at
        // 63.75, both just inside the picture.
        double R = size / 2.0 - 4;
        // A dark disc 3 px lower than the normal face shows as a lip beneath it. When pressed the
        // face drops by 2 px, so 1 px of lip remains and the button looks pushed in.
        circlePath(cr, size / 2.0, size / 2.0 + 3, R);
        fillOnly(cr, darker(cc, 0.45));
        circlePath(cr, size / 2.0, size / 2.0 + off, R);
        fillBall(cr, size / 2.0, size / 2.0 + off, R, s == 1 ? darker(cc, 0.12) : cc);
        strokeOnly(cr, pal::ink, 3.5);
        cairo_save(cr);
        // Moves the sign by the same amount as the face. Without this it would stay in place while
        // the button sinks.
        cairo_translate(cr, 0, off);
        glyph(cr, size);
        cairo_restore(cr);
      });
      // Cuts the 9 characters of "UI_anniu_" from the name, so "UI_anniu_guanbi" is described as
      // "guanbi button". A base shorter than 9 characters would make substr throw. The three
      // states share one description.
      r.frame(kBtn, base + "_" + st[s] + ".png", b, base.substr(9) + " button");
    }
  };
  roundButton("UI_anniu_guanbi", hex(0xff5a5a), [&](cairo_t* cr, double s) {
    // All measures are fractions of the size. At 64 the centre is 32 and k is 10.88, so the cross
    // runs from 21.12 to 42.88; the dark stroke is 10.24 px wide and the white one 5.76.
    double c = s / 2, k = s * 0.17;
    cairo_move_to(cr, c - k, c - k);
    cairo_line_to(cr, c + k, c + k);
    cairo_move_to(cr, c + k, c - k);
    cairo_line_to(cr, c - k, c + k);
    strokeOnly(cr, pal::ink, s * 0.16);
    cairo_move_to(cr, c - k, c - k);
    cairo_line_to(cr, c + k, c + k);
    cairo_move_to(cr, c + k, c - k);
    cairo_line_to(cr, c - k, c + k);
    strokeOnly(cr, pal::white, s * 0.09);
  }, 64);
  roundButton("UI_anniu_zanting", pal::blue, [&](cairo_t* cr, double s) {
    double c = s / 2;
    // The bars lie between 0.05 and 0.16 of the size on either side of the centre. At 64 each is
    // about 7 px wide with a gap of 6.4 px, and the pair stays centred at other sizes.
    roundRectPath(cr, c - s * 0.16, c - s * 0.18, s * 0.11, s * 0.36, 2);
    roundRectPath(cr, c + s * 0.05, c - s * 0.18, s * 0.11, s * 0.36, 2);
    fillStroke(cr, pal::white, pal::ink, 2.5);
  }, 64);
  roundButton("UI_anniu_yinyue", pal::green, [&](cairo_t* cr, double s) {
    cairo_save(cr);
    // The note uses coordinates of a 52 px space, and this shift puts their centre (26,26) on the
    // button's centre; at size 84 it is 16 px. The note is moved but not scaled, so a different
    // button size would need new numbers.
    cairo_translate(cr, s * 0.5 - 26, s * 0.5 - 26);
    circlePath(cr, 18, 38, 6);
    circlePath(cr, 36, 34, 6);
    fillStroke(cr, pal::white, pal::ink, 2.5);
    cairo_move_to(cr, 24, 38);
    cairo_line_to(cr, 24, 12);
    cairo_line_to(cr, 42, 8);
    cairo_line_to(cr, 42, 34);
    strokeOnly(cr, pal::ink, 3.5);
    cairo_restore(cr);
  }, 84);
  roundButton("UI_anniu_yinxiao", pal::orange, [&](cairo_t* cr, double s) {
    double c = s / 2;
    // The speaker's offsets are fixed pixels around the centre and, unlike the cross and the pause
    // bars, don't grow with the button.
    polyPath(cr, {{c - 16, c - 7}, {c - 7, c - 7}, {c + 3, c - 16}, {c + 3, c + 16}, {c - 7, c + 7}, {c - 16, c + 7}});
    fillStroke(cr, pal::white, pal::ink, 3);
    for (int i = 0; i < 2; ++i) {
      // Two arcs of radius 9 and 16 open to the right, about 46 degrees up and down, and are
      // centred on the speaker's front edge at c + 3.
      cairo_arc(cr, c + 3, c, 9 + i * 7, -0.8, 0.8);
      strokeOnly(cr, pal::ink, 3);
    }
  }, 84);
  // Tabs of the shop.
  for (int s = 0; s < 3; ++s) {
    const char* st[] = {"n", "p", "d"};
    // The selected tab is shown through the disabled state, so "d" gets the bright colour here and
    // not a grey one. Normal and pressed share one colour and differ in the lower shade of the
    // gradient.
    Color c = s == 2 ? hex(0xfff2cf) : hex(0xf2b55a);
    r.frame(kBtn, std::string("UI_anniu_tab_") + st[s] + ".png", draw(150, 64, [&](cairo_t* cr) {
              // The shape extends to y 84 on a picture 64 high, so the lower corners and outline
              // are cut off and the tab is open towards whatever lies below it.
              roundRectPath(cr, 4, 4, 142, 80, 20);
              fillVGrad(cr, 4, 64, lighter(c, 0.2), s == 1 ? darker(c, 0.15) : c);
              strokeOnly(cr, pal::ink, 3.5);
            }),
            s == 2 ? "shop tab (selected page: disabled look)" : "shop tab");
  }

  // Panels.
  r.frame(kBg, "UI_bg_tanchuang.png", panel(440, 560, hex(0xfff7e4), hex(0x5fb8ff), 40), "popup panel, large");
  // Uses the same two colours as the large panel, so a new popup colour has to be set in both
  // calls.
  r.frame(kBg, "UI_bg_tanchuang_xiao.png", panel(420, 320, hex(0xfff7e4), hex(0x5fb8ff), 36), "popup panel, small");
  r.frame(kBg, "UI_bg_biaoti.png", withShadow(draw(340, 86, [&](cairo_t* cr) {
                                       // The two notched tails mirror each other about the middle,
                                       // with x and 340 - x as partners: 40 and 300, 18 and 322.
                                       // They come first so that the band from x 28 to 312 covers
                                       // their inner ends.
                                       polyPath(cr, {{4, 30}, {40, 30}, {40, 74}, {4, 74}, {18, 52}});
                                       polyPath(cr, {{336, 30}, {300, 30}, {300, 74}, {336, 74}, {322, 52}});
                                       fillStroke(cr, hex(0xd8452e), pal::ink, 3);
                                       roundRectPath(cr, 28, 10, 284, 58, 16);
                                       fillVGrad(cr, 10, 68, hex(0xff8a5a), hex(0xe8502e));
                                       strokeOnly(cr, pal::ink, 3.5);
                                       roundRectPath(cr, 40, 15, 260, 8, 4);
                                       fillOnly(cr, withAlpha(pal::white, 0.45));
                                     }),
                                     0, 3, 3, 0.4),
          "popup title ribbon");
  r.frame(kBg, "UI_bg_neikuang.png", draw(120, 120, [&](cairo_t* cr) {
            // The corner curves end 3 + 22 = 25 px in, inside the 30 px inset of the description,
            // so stretching leaves them in shape. The insets add up as 30 + 60 + 30 = 120.
            roundRectPath(cr, 3, 3, 114, 114, 22);
            fillVGrad(cr, 3, 117, hex(0xfde9c2), hex(0xf6d9a2));
            strokeOnly(cr, withAlpha(pal::woodDark, 0.8), 3);
          }),
          "inner box of a popup (stretchable, insets 30,30,60,60)");
  r.frame(kBg, "UI_bg_gezi.png", withShadow(draw(100, 100, [&](cairo_t* cr) {
                                     roundRectPath(cr, 5, 5, 90, 88, 22);
                                     fillVGrad(cr, 5, 93, hex(0xffffff), hex(0xe0f1ff));
                                     strokeOnly(cr, pal::ink, 3.5);
                                   }),
                                   0, 3, 3, 0.35),
          "item slot (bag, rewards)");
  r.frame(kBg, "UI_bg_tiao.png", withShadow(draw(390, 100, [&](cairo_t* cr) {
                                     roundRectPath(cr, 5, 5, 380, 86, 24);
                                     fillVGrad(cr, 5, 91, hex(0xffffff), hex(0xe6f4ff));
                                     strokeOnly(cr, pal::ink, 3.5);
                                   }),
                                   0, 3, 3, 0.35),
          "row strip (star rewards, achievements, shop offers)");
  r.frame(kBg, "UI_bg_duihua.png", withShadow(draw(372, 132, [&](cairo_t* cr) {
                                       roundRectPath(cr, 6, 6, 360, 116, 22);
                                       // Both shades have alpha 0.95, so a little of the scene
                                       // shows through, while the dark colour keeps white text
                                       // readable.
                                       fillVGrad(cr, 6, 122, withAlpha(hex(0x2b4a7e), 0.95), withAlpha(hex(0x1c325a), 0.95));
                                       strokeOnly(cr, pal::white, 4);
                                     }),
                                     0, 3, 3, 0.4),
          "story dialogue box (white text inside)");
  // The second colour has alpha 0, so no square edge can be seen while the picture turns.
  r.frame(kBg, "UI_bg_guang.png", lightRays(300, 16, 0.09, 10, {1, 0.98, 0.7, 0.9}, {1, 0.9, 0.4, 0}),
          "rotating glow behind rewards and the new-skill ball");
}

}  // namespace ag
