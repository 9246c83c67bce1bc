#include "engine/actions/Tween.h"

#include <cmath>

#include "engine/base/Math.h"

namespace eng::ease {
namespace {
// The closed forms below do not all land exactly on 0 and 1 in floating point; the ends are
// pinned so that an eased action ends exactly where its inner action would.
bool atEnd(float t) { return t <= 0.0f || t >= 1.0f; }
float pinned(float t) { return t <= 0.0f ? 0.0f : 1.0f; }
// Back curves are meaningful outside [0, 1] too (an outer ease may overshoot), so only the
// exact ends are pinned.
bool exactEnd(float t) { return t == 0.0f || t == 1.0f; }
}  // namespace

float linear(float t) { return t; }

float rateIn(float t, float rate) {
  if (atEnd(t)) return pinned(t);
  return std::pow(t, rate);
}

float rateOut(float t, float rate) {
  if (atEnd(t)) return pinned(t);
  return rate == 0.0f ? 1.0f : std::pow(t, 1.0f / rate);
}

float rateInOut(float t, float rate) {
  if (atEnd(t)) return pinned(t);
  t *= 2;
  if (t < 1) return 0.5f * std::pow(t, rate);
  return 1.0f - 0.5f * std::pow(2.0f - t, rate);
}

float sineIn(float t) {
  if (atEnd(t)) return pinned(t);
  return 1.0f - std::cos(t * kPi / 2);
}

float sineOut(float t) {
  if (atEnd(t)) return pinned(t);
  return std::sin(t * kPi / 2);
}

float sineInOut(float t) {
  if (atEnd(t)) return pinned(t);
  return 0.5f * (1.0f - std::cos(t * kPi));
}

float exponentialIn(float t) {
  if (atEnd(t)) return pinned(t);
  return std::pow(2.0f, 10.0f * (t - 1.0f));
}

float exponentialOut(float t) {
  if (atEnd(t)) return pinned(t);
  return 1.0f - std::pow(2.0f, -10.0f * t);
}

float exponentialInOut(float t) {
  if (atEnd(t)) return pinned(t);
  if (t < 0.5f) return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
  return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
}

float backIn(float t) {
  if (exactEnd(t)) return t;
  const float s = kBackOvershoot;
  return t * t * ((s + 1) * t - s);
}

float backOut(float t) {
  if (exactEnd(t)) return t;
  const float s = kBackOvershoot;
  float u = t - 1.0f;
  return u * u * ((s + 1) * u + s) + 1.0f;
}

float backInOut(float t) {
  if (exactEnd(t)) return t;
  const float s = kBackOvershoot * 1.525f;
  t *= 2;
  if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
  t -= 2;
  return 0.5f * (t * t * ((s + 1) * t + s) + 2.0f);
}

float elasticIn(float t, float period) {
  if (atEnd(t) || period <= 0.0f) return pinned(t);
  float u = t - 1.0f;
  return -std::pow(2.0f, 10.0f * u) * std::sin((u - period / 4) * 2 * kPi / period);
}

float elasticOut(float t, float period) {
  if (atEnd(t) || period <= 0.0f) return pinned(t);
  return std::pow(2.0f, -10.0f * t) * std::sin((t - period / 4) * 2 * kPi / period) + 1.0f;
}

float bounceOut(float t) {
  if (atEnd(t)) return pinned(t);
  // Four parabolic arcs, each touching 1, the later ones lower.
  constexpr float k = 7.5625f, w = 2.75f;
  if (t < 1.0f / w) return k * t * t;
  if (t < 2.0f / w) {
    t -= 1.5f / w;
    return k * t * t + 0.75f;
  }
  if (t < 2.5f / w) {
    t -= 2.25f / w;
    return k * t * t + 0.9375f;
  }
  t -= 2.625f / w;
  return k * t * t + 0.984375f;
}

float bounceIn(float t) {
  if (atEnd(t)) return pinned(t);
  return 1.0f - bounceOut(1.0f - t);
}

float bounceInOut(float t) {
  if (atEnd(t)) return pinned(t);
  if (t < 0.5f) return 0.5f * bounceIn(t * 2);
  return 0.5f * bounceOut(t * 2 - 1) + 0.5f;
}

}  // namespace eng::ease
