// Shared pieces of the art: faces, balls, icons, panels and text styles.
#pragma once
#include <string>
#include <vector>

#include "gfx.h"
#include "registry.h"

namespace ag {

enum class Eye { Open, Closed, Happy, Squint, Spiral, X, Wide, Star };
enum class Mouth { Smile, Grin, O, Wavy, Flat, Grit, Frown, Tongue, Smirk };

struct FaceSpec {
  Eye eyeL = Eye::Open, eyeR = Eye::Open;
  double open = 1.0;         // eyelid: 1 open, 0 closed (for Eye::Open)
  double pdx = 0, pdy = 0;   // pupil direction (−1…1)
  Mouth mouth = Mouth::Smile;
  double mouthSize = 1.0;
  double brow = 0;           // >0 raised (worried), <0 angry, 0 none
  bool blush = true;
  bool sweat = false;
  double spin = 0;           // spiral rotation in degrees
  double dx = 0, dy = 0;     // whole-face shift in units of the ball size
  Color lid = pal::green;    // eyelid colour (the ball's colour)
  Color line = pal::ink;     // mouth, brows and closed eyes (light on dark balls)
};

// A face for a ball of diameter d (canvas ≈ 0.9d × 0.72d, face centre in the middle).
Surf face(double d, const FaceSpec& f);
// Ball body (colour picture), its light overlay and its shadow, for diameter d.
Surf ballBody(double d, Color c);
Surf ballLight(double d);
Surf ballShadow(double d);
// A complete ball with face and light, for icons and pictures (canvas d + margin).
Surf ballIcon(double d, Color c, const FaceSpec& f, bool shadow = true);

// Common icons.
Surf coinIcon(double d);
Surf heartIcon(double d);
Surf soulIcon(double d);
Surf hammerIcon(double d);
Surf mushroomIcon(double d);
Surf stepsIcon(double d);
Surf handIcon(double d);
Surf starIcon(double d, Color c, bool outline = true);
Surf keyIcon(double d);
Surf potionIcon(double d, Color c);
Surf cloudShape(int w, int h, Color fill, Color line, double lw, int bumps, uint64_t seed);
// A burst of `rays` light rays on a size x size canvas, each 2 x halfWidth radians wide, lit from
// `inner` (radius, and the colour there) out to the edge (rgba there).
struct RayColour {
  double r, g, b, a;
};
Surf lightRays(int size, int rays, double halfWidth, double inner, RayColour centre, RayColour edge);

// Text styles used across the game.
TextStyle titleStyle(double size);              // white with navy outline
TextStyle goldStyle(double size);               // gold gradient, brown outline
TextStyle colourStyle(double size, Color fill); // given fill, navy outline
Surf caption(const std::string& text, const TextStyle& st);

// Character maps: one cell per character from `first`, left to right.
// Glyphs centred in cw x ch cells, each shrunk to leave at least `gap` pixels of its cell free
// across, so that neighbouring glyphs of a number do not touch.
Surf charMap(const std::string& chars, int cw, int ch, const TextStyle& st, int gap = 1);

// Panels and buttons.
Surf panel(int w, int h, Color body, Color rim, double radius);
Surf button(int w, int h, Color c, int state /*0 normal, 1 pressed, 2 disabled*/, double radius = -1);

}  // namespace ag
