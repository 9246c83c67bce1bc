#pragma once
#include <string>

namespace eng::ui {

// An easing curve named in a data file (layout timelines, armature keyframes). It shapes the
// move from one keyframe to the next. "hold" keeps the first key's value until the next key.
struct Easing {
  enum class Kind {
    LINEAR, HOLD, RATE_IN, RATE_OUT, RATE_IN_OUT, SINE_IN, SINE_OUT, SINE_IN_OUT,
    EXPONENTIAL_IN, EXPONENTIAL_OUT, EXPONENTIAL_IN_OUT, BACK_IN, BACK_OUT, BACK_IN_OUT,
    ELASTIC_IN, ELASTIC_OUT, BOUNCE_IN, BOUNCE_OUT, BOUNCE_IN_OUT
  };
  Kind kind = Kind::LINEAR;
  float rate = 2;  // for the rate curves

  // t in [0, 1] to eased progress (HOLD gives 0 below 1).
  float apply(float t) const;
  // "linear", "hold", "rateIn", "rateOut", "rateInOut", "sineIn", ..., "bounceInOut".
  static bool fromName(const std::string& name, Easing& out);
  // The list of accepted names, for messages.
  static const char* names();
};

}  // namespace eng::ui
