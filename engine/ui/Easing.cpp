/*
 * Turns an easing kind into a curve value and a text name into a kind. The curves themselves come
 * from the ease functions of the tween code; apply merely selects one by kind, handing the rate on
 * to the three rate curves.
 */
#include "engine/ui/Easing.h"


#include "engine/actions/Tween.h"

namespace eng::ui {
namespace {
struct Named {
  const char* name;
  Easing::Kind kind;
};
// A new kind needs an entry here to be found by name, a case in apply, and a mention in the
// separately written list in names().
constexpr Named kNames[] = {
    {"linear", Easing::Kind::LINEAR},
    {"hold", Easing::Kind::HOLD},
    {"rateIn", Easing::Kind::RATE_IN},
    {"rateOut", Easing::Kind::RATE_OUT},
    {"rateInOut", Easing::Kind::RATE_IN_OUT},
    {"sineIn", Easing::Kind::SINE_IN},
    {"sineOut", Easing::Kind::SINE_OUT},
    {"sineInOut", Easing::Kind::SINE_IN_OUT},
    {"exponentialIn", Easing::Kind::EXPONENTIAL_IN},
    {"exponentialOut", Easing::Kind::EXPONENTIAL_OUT},
    {"exponentialInOut", Easing::Kind::EXPONENTIAL_IN_OUT},
    {"backIn", Easing::Kind::BACK_IN},
    {"backOut", Easing::Kind::BACK_OUT},
    {"backInOut", Easing::Kind::BACK_IN_OUT},
    {"elasticIn", Easing::Kind::ELASTIC_IN},
    {"elasticOut", Easing::Kind::ELASTIC_OUT},
    {"bounceIn", Easing::Kind::BOUNCE_IN},
    {"bounceOut", Easing::Kind::BOUNCE_OUT},
    {"bounceInOut", Easing::Kind::BOUNCE_IN_OUT},
};
}  // namespace

float Easing::apply(float t) const {
  switch (kind) {
    case Kind::LINEAR: return t;
    // Stays at the start value until the very end: 0.99 gives 0 and 1 gives 1.
    case Kind::HOLD: return t >= 1 ? 1.0f : 0.0f;
    case Kind::RATE_IN: return ease::rateIn(t, rate);
    case Kind::RATE_OUT: return ease::rateOut(t, rate);
    case Kind::RATE_IN_OUT: return ease::rateInOut(t, rate);
    case Kind::SINE_IN: return ease::sineIn(t);
    case Kind::SINE_OUT: return ease::sineOut(t);
    case Kind::SINE_IN_OUT: return ease::sineInOut(t);
    case Kind::EXPONENTIAL_IN: return ease::exponentialIn(t);
    case Kind::EXPONENTIAL_OUT: return ease::exponentialOut(t);
    case Kind::EXPONENTIAL_IN_OUT: return ease::exponentialInOut(t);
    case Kind::BACK_IN: return ease::backIn(t);
    case Kind::BACK_OUT: return ease::backOut(t);
    case Kind::BACK_IN_OUT: return ease::backInOut(t);
    case Kind::ELASTIC_IN: return ease::elasticIn(t);
    case Kind::ELASTIC_OUT: return ease::elasticOut(t);
    case Kind::BOUNCE_IN: return ease::bounceIn(t);
    case Kind::BOUNCE_OUT: return ease::bounceOut(t);
    case Kind::BOUNCE_IN_OUT: return ease::bounceInOut(t);
  }
  // Reached only if kind holds a value outside the cases above; progress is then linear.
  return t;
}

// Compares exactly, including case, so "sineIn" matches and "sinein" doesn't. On success only the
// kind is written and the rate in out is kept; on failure out is left untouched.
bool Easing::fromName(const std::string& name, Easing& out) {
  for (const Named& n : kNames) {
    if (name == n.name) {
      out.kind = n.kind;
      return true;
    }
  }
  return false;
}

const char* Easing::names() {
  // The adjacent literals join into one constant string, which callers must not free.
  return "linear, hold, rateIn, rateOut, rateInOut, sineIn, sineOut, sineInOut, exponentialIn, "
         "exponentialOut, exponentialInOut, backIn, backOut, backInOut, elasticIn, elasticOut, bounceIn, "
         "bounceOut, bounceInOut";
}

}  // namespace eng::ui
