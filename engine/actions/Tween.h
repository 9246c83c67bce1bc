#pragma once

// Easing curves: each maps progress t in [0, 1] to eased progress, with f(0) = 0 and f(1) = 1
// exactly (back and elastic curves leave [0, 1] in between). The ease actions wrap these.
namespace eng::ease {

float linear(float t);

// Rate curves: in is t^rate, out is t^(1/rate), in-out joins the two halves.
float rateIn(float t, float rate);
float rateOut(float t, float rate);
float rateInOut(float t, float rate);

float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);

float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);

// Back curves overshoot by the classic amount (about 10 %).
constexpr float kBackOvershoot = 1.70158f;
float backIn(float t);
float backOut(float t);
float backInOut(float t);

constexpr float kElasticPeriod = 0.3f;
float elasticIn(float t, float period = kElasticPeriod);
float elasticOut(float t, float period = kElasticPeriod);

float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);

}  // namespace eng::ease
