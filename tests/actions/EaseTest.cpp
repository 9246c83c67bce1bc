// Easing curves at sample points against their closed forms, and the ease actions over them.
#include <cmath>
#include <functional>

#include "tests/actions/ActionFixture.h"

using namespace eng;

namespace {

// Gives the curves one shape, a function of time alone, so that one loop can check them; the name
// identifies the failing curve.
struct Curve {
  const char* name;
  std::function<float(float)> f;
};

// The rate curves need a rate bound to them. The elastic ones are wrapped as well, because a
// std::function of one argument can't make use of a default value for the period.
const Curve kCurves[] = {
    {"linear", ease::linear},
    {"rateIn2", [](float t) { return ease::rateIn(t, 2); }},
    {"rateOut3", [](float t) { return ease::rateOut(t, 3); }},
    {"rateInOut2", [](float t) { return ease::rateInOut(t, 2); }},
    {"sineIn", ease::sineIn},
    {"sineOut", ease::sineOut},
    {"sineInOut", ease::sineInOut},
    {"exponentialIn", ease::exponentialIn},
    {"exponentialOut", ease::exponentialOut},
    {"exponentialInOut", ease::exponentialInOut},
    {"backIn", ease::backIn},
    {"backOut", ease::backOut},
    {"backInOut", ease::backInOut},
    {"elasticIn", [](float t) { return ease::elasticIn(t); }},
    {"elasticOut", [](float t) { return ease::elasticOut(t); }},
    {"bounceIn", ease::bounceIn},
    {"bounceOut", ease::bounceOut},
    {"bounceInOut", ease::bounceInOut},
};

TEST(EaseCurves, StartAtExactlyZeroAndEndAtExactlyOne) {
  // The ends are compared exactly, with no tolerance. The plain form 2^(10(t - 1)), which gives
  // the 1/32 sampled for exponentialIn at 0.5, would give 1/1024 at 0, so an end needs more than
  // the bare formula.
  for (const Curve& c : kCurves) {
    EXPECT_EQ(c.f(0), 0.0f) << c.name;
    EXPECT_EQ(c.f(1), 1.0f) << c.name;
  }
}

TEST(EaseCurves, MatchTheirClosedFormsAtSamplePoints) {
  // Half the root of 2 is both the sine and the cosine of 45 degrees, the angle the sine curves
  // reach at t = 0.5.
  const float r2 = std::sqrt(2.0f) / 2;
  // Taken from the header so that the back samples follow the constant; the expected values use t²
  // * ((s + 1) * t - s) at t = 0.5.
  const float s = ease::kBackOvershoot;
  struct Sample {
    const char* name;
    float value, expected;
  };
  // In-out curves squeeze the in curve into the first half at half height: rateInOut(.25, 2) is
  // 0.5² / 2 = 0.125. bounceOut(.5) lies on the second arc, 7.5625 * (0.5 - 1.5/2.75)² + 0.75 =
  // 0.765625.
  const Sample samples[] = {
      {"rateIn(.5, 2)", ease::rateIn(0.5f, 2), 0.25f},
      {"rateIn(.5, 3)", ease::rateIn(0.5f, 3), 0.125f},
      {"rateOut(.25, 2)", ease::rateOut(0.25f, 2), 0.5f},
      {"rateOut(.125, 3)", ease::rateOut(0.125f, 3), 0.5f},
      {"rateInOut(.25, 2)", ease::rateInOut(0.25f, 2), 0.125f},
      {"rateInOut(.5, 3)", ease::rateInOut(0.5f, 3), 0.5f},
      {"rateInOut(.75, 2)", ease::rateInOut(0.75f, 2), 0.875f},
      {"sineIn(.5)", ease::sineIn(0.5f), 1 - r2},
      {"sineOut(.5)", ease::sineOut(0.5f), r2},
      {"sineOut(.25)", ease::sineOut(0.25f), std::sin(3.14159265f / 8)},
      {"sineInOut(.25)", ease::sineInOut(0.25f), (1 - r2) / 2},
      {"sineInOut(.5)", ease::sineInOut(0.5f), 0.5f},
      {"exponentialIn(.5)", ease::exponentialIn(0.5f), 1.0f / 32},
      {"exponentialOut(.5)", ease::exponentialOut(0.5f), 1 - 1.0f / 32},
      {"exponentialInOut(.25)", ease::exponentialInOut(0.25f), 1.0f / 64},
      {"backIn(.5)", ease::backIn(0.5f), 0.25f * ((s + 1) * 0.5f - s)},
      {"backOut(.5)", ease::backOut(0.5f), 1 - 0.25f * ((s + 1) * 0.5f - s)},
      {"backInOut(.5)", ease::backInOut(0.5f), 0.5f},
      // (t − p/4) × 2π/p lands on 7π/6, 5π/6 and 2.25 turns at the quarter points.
      {"elasticOut(.25)", ease::elasticOut(0.25f), 1 - 0.5f * std::pow(2.0f, -2.5f)},
      {"elasticOut(.5)", ease::elasticOut(0.5f), 1 + 0.5f / 32},
      {"elasticOut(.75)", ease::elasticOut(0.75f), 1 + std::pow(2.0f, -7.5f)},
      {"elasticOut(.5, period .4)", ease::elasticOut(0.5f, 0.4f), 1.0f},
      {"elasticIn(.5)", ease::elasticIn(0.5f), -0.5f / 32},
      {"bounceOut(.25)", ease::bounceOut(0.25f), 7.5625f / 16},
      {"bounceOut(1/2.75)", ease::bounceOut(1 / 2.75f), 1.0f},
      {"bounceOut(.5)", ease::bounceOut(0.5f), 0.765625f},
      {"bounceOut(.75)", ease::bounceOut(0.75f), 0.97265625f},
      {"bounceIn(.5)", ease::bounceIn(0.5f), 1 - 0.765625f},
      {"bounceInOut(.25)", ease::bounceInOut(0.25f), (1 - 0.765625f) / 2},
  };
  // The samples go through float powers and sines, so they can differ from the closed form in the
  // last digits.
  for (const Sample& sample : samples) EXPECT_NEAR(sample.value, sample.expected, 2e-6) << sample.name;
}

TEST(EaseCurves, OutCurvesMirrorTheirInCurves) {
  // Plain function pointers suffice here, since the curves compared take the time and nothing
  // else.
  struct Pair {
    const char* name;
    float (*in)(float);
    float (*out)(float);
  };
  const Pair pairs[] = {{"sine", ease::sineIn, ease::sineOut},
                        {"exponential", ease::exponentialIn, ease::exponentialOut},
                        {"back", ease::backIn, ease::backOut},
                        {"bounce", ease::bounceIn, ease::bounceOut}};
  // Each out curve is its in curve turned by half a turn: out(t) = 1 - in(1 - t). For the
  // exponential pair at 0.5 that gives 1 - 1/32.
  for (const Pair& p : pairs)
    for (float t : {0.1f, 0.25f, 0.5f, 0.75f, 0.9f}) EXPECT_NEAR(p.out(t), 1 - p.in(1 - t), 2e-6) << p.name << " " << t;
}

TEST(EaseCurves, OvershootWhereTheyShould) {
  float backInLow = 0, backOutHigh = 0, elasticHigh = 0;
  // Samples the inside in steps of 0.01; the ends are left out because they are fixed at 0 and 1
  // and say nothing about overshoot.
  for (int i = 1; i < 100; ++i) {
    float t = i / 100.0f;
    backInLow = std::min(backInLow, ease::backIn(t));
    backOutHigh = std::max(backOutHigh, ease::backOut(t));
    elasticHigh = std::max(elasticHigh, ease::elasticOut(t));
    // The bounce must stay within 0 and 1, unlike back and elastic, so an action under it is not
    // pushed past its target.
    EXPECT_LE(ease::bounceOut(t), 1.0f);
    EXPECT_GE(ease::bounceOut(t), 0.0f);
  }
  EXPECT_NEAR(backInLow, -0.1f, 0.005f);  // the classic 10 % pull-back
  EXPECT_NEAR(backOutHigh, 1.1f, 0.005f);
  EXPECT_GT(elasticHigh, 1.3f);
}

using EaseActions = ActionFixture;

TEST_F(EaseActions, BendTheInnerActionsTime) {
  Node* in = addNode();
  in->runAction(EaseIn::create(MoveBy::create(1, {100, 0}), 2));
  Node* out = addNode();
  out->runAction(EaseOut::create(MoveBy::create(1, {100, 0}), 2));
  Node* back = addNode();
  back->runAction(EaseBackIn::create(MoveBy::create(1, {100, 0})));
  Node* elastic = addNode();
  elastic->runAction(EaseElasticOut::create(MoveBy::create(1, {100, 0}), 0.4f));
  // A quarter of the time: 0.25² = 0.0625 puts the ease-in at 6.25, and the square root of 0.25
  // puts the ease-out at 50.
  frames(15);
  EXPECT_NEAR(in->getPositionX(), 100 * 0.0625f, 1e-3);
  EXPECT_NEAR(out->getPositionX(), 50, 1e-3);
  EXPECT_LT(back->getPositionX(), 0);  // pulls back before it goes
  frames(15);
  EXPECT_NEAR(in->getPositionX(), 25, 1e-3);
  // With a period of 0.4 the elastic curve passes through 1 at half time, so the node is at 100
  // for a moment, long before the action is over.
  EXPECT_NEAR(elastic->getPositionX(), 100 * ease::elasticOut(0.5f, 0.4f), 1e-3);
  // Completes the 60 frames; whatever the curve did on the way, the end must be exactly 100, with
  // no rounding left over.
  frames(30);
  EXPECT_EQ(in->getPositionX(), 100);
  EXPECT_EQ(out->getPositionX(), 100);
  EXPECT_EQ(back->getPositionX(), 100);
  EXPECT_EQ(elastic->getPositionX(), 100);
}

}  // namespace
