// A mock level put together from the generated tiles, obstacles and balls, to judge how they
// read together on the 480-wide screen: docs/art/preview_field.png.
#include <cmath>
#include <stdexcept>

#include "art.h"

namespace ag {

namespace {
// Composes a mock playfield from pictures already in the registry and registers the result as one
// more picture. Names are looked up among the frames first, then among the file paths, and an
// unknown name throws. So previewField has to run after the art it draws is registered, and before
// the files are written.
Surf frameImg(const std::string& n) {
  for (const auto& f : reg().frames)
    if (f.name == n) return f.img;
  for (const auto& f : reg().files)
    if (f.path == n) return f.img;
  throw std::runtime_error("preview: no picture " + n);
}
// x and y give the centre: the picture is drawn from minus half its size, so turning and scaling
// leave its middle in place. Positive angles turn clockwise, since y points down.
void put(cairo_t* cr, const std::string& n, double x, double y, double rot = 0, double scale = 1) {
  Surf s = frameImg(n);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, rot * M_PI / 180);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, s.raw(), -s.w() / 2.0, -s.h() / 2.0);
  cairo_paint(cr);
  cairo_restore(cr);
}
void ball(cairo_t* cr, const std::string& base, int d, double x, double y, double faceScale,
          const std::string& face = "") {
  // Layers go from bottom to top: shadow, body, face, light. d picks the shadow and light by name,
  // so both must exist for that size.
  put(cr, "ball_shadow_" + std::to_string(d) + ".png", x, y + 5);
  std::string body = base + ".png";
  // Only the green ball changes its body picture with d.
  if (base == "ball_green" && d == 35) body = "ball_green_small.png";
  if (base == "ball_green" && d == 65) body = "ball_green_big.png";
  put(cr, body, x, y);
  // faceScale shrinks the face alone; an empty face means the ball's usual one.
  put(cr, face.empty() ? base + "_face.png" : face, x, y, 0, faceScale);
  put(cr, "ball_light_" + std::to_string(d) + ".png", x, y);
}
}  // namespace

void previewField() {
  Surf tiles = frameImg("../docs/art/preview_tiles.png");
  Surf out = draw(480, 480, [&](cairo_t* cr) {
    cairo_set_source_rgb(cr, 62 / 255.0, 170 / 255.0, 1.0);
    cairo_paint(cr);
    // The tiles start 40 pixels down, leaving a plain blue strip above.
    cairo_set_source_surface(cr, tiles.raw(), 0, 40);
    cairo_paint(cr);
    // Later calls cover earlier ones, so shadows are placed before the things that cast them.
    put(cr, "Game6_map_dong.png", 120, 330);
    put(cr, "hole_light.png", 120, 330);
    put(cr, "trap.png", 360, 150);
    put(cr, "trap_light_1.png", 320, 160);
    put(cr, "trap_light_1.png", 400, 160);
    put(cr, "trap_light_0.png", 320, 140);
    put(cr, "trap_light_0.png", 400, 140);
    put(cr, "Game6_map_mubanyingzi.png", 250, 135);
    put(cr, "Game6_map_muban.png", 250, 120);
    put(cr, "nail.png", 250, 120);
    put(cr, "stone_big.png", 360, 300);
    put(cr, "stone_small.png", 300, 360);
    put(cr, "Game6_map_haixingyinying.png", 150, 175, 15, 0.6);
    put(cr, "Game6_map_haixing.png", 150, 160, 15, 0.6);
    put(cr, "obs_ice.png", 420, 390, 0, 0.6);
    put(cr, "obs_box_shadow.png", 60, 215, 0, 0.6);
    put(cr, "obs_box.png", 60, 200, 0, 0.6);
    put(cr, "key_cloud.png", 410, 230);
    put(cr, "key_hole.png", 410, 215);
    put(cr, "key_cloud_face.png", 410, 232);
    put(cr, "cannon_shadow.png", 70, 400, 90);
    put(cr, "cannon.png", 70, 385, 90);
    put(cr, "blower.png", 440, 80);
    put(cr, "shadow_tree_1.png", 100, 90);
    ball(cr, "ball_red", 50, 240, 400, 1);
    put(cr, "maps/arrow_0.png", 295, 360, -60, 1);
    ball(cr, "ball_green", 50, 220, 250, 0.77, "ball_green_face_sleep_2.png");
    ball(cr, "ball_green", 35, 270, 220, 0.54);
    ball(cr, "ball_green", 65, 300, 270, 1, "ball_green_face_faint_1.png");
    ball(cr, "ball_black", 50, 180, 300, 1);
    ball(cr, "ball_pink", 50, 330, 200, 1);
    put(cr, "dis_bg.png", 350, 240, -45);
  });
  reg().picture("../docs/art/preview_field.png", out, "a mock level from the generated pieces");
  // Relabels the entry just added, which picture() marked as "picture".
  reg().files.back().kind = "doc";
}

}  // namespace ag
