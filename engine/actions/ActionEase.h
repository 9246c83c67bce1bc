#pragma once
#include "engine/actions/Action.h"
#include "engine/actions/Tween.h"

namespace eng {

// Wraps a timed action and bends its time through one of the curves of eng::ease. The wrapper
// takes the inner action's duration; an endless action cannot be eased. `reverse()` reverses
// the inner action and mirrors the curve (in <-> out).
class ActionEase : public ActionInterval {
 public:
  bool initWithAction(ActionInterval* action);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  ActionInterval* getInnerAction() const { return _inner.get(); }
  // The curve: progress in, eased progress out.
  virtual float curve(float t) const = 0;

 protected:
  ActionEase() = default;
  // The inner action's reverse as a timed action, or null.
  ActionInterval* reversedInner() const;
  RefPtr<ActionInterval> _inner;
};

// Curves with a rate: in is t^rate, out t^(1/rate).
class EaseRateAction : public ActionEase {
 public:
  bool initWithAction(ActionInterval* action, float rate);
  float getRate() const { return _rate; }

 protected:
  EaseRateAction() = default;
  float _rate = 2;
};

class EaseIn : public EaseRateAction {
 public:
  static EaseIn* create(ActionInterval* action, float rate);
  EaseIn* clone() const override;
  ActionEase* reverse() const override;
  float curve(float t) const override { return ease::rateIn(t, _rate); }

 protected:
  EaseIn() = default;
};

class EaseOut : public EaseRateAction {
 public:
  static EaseOut* create(ActionInterval* action, float rate);
  EaseOut* clone() const override;
  ActionEase* reverse() const override;
  float curve(float t) const override { return ease::rateOut(t, _rate); }

 protected:
  EaseOut() = default;
};

class EaseInOut : public EaseRateAction {
 public:
  static EaseInOut* create(ActionInterval* action, float rate);
  EaseInOut* clone() const override;
  ActionEase* reverse() const override;
  float curve(float t) const override { return ease::rateInOut(t, _rate); }

 protected:
  EaseInOut() = default;
};

// Eases whose curve takes no parameter.
#define ENG_DECLARE_PLAIN_EASE(Name, fn)                    \
  class Name : public ActionEase {                          \
   public:                                                  \
    static Name* create(ActionInterval* action);            \
    Name* clone() const override;                           \
    ActionEase* reverse() const override;                   \
    float curve(float t) const override { return fn(t); }   \
                                                            \
   protected:                                               \
    Name() = default;                                       \
  };

ENG_DECLARE_PLAIN_EASE(EaseSineIn, ease::sineIn)
ENG_DECLARE_PLAIN_EASE(EaseSineOut, ease::sineOut)
ENG_DECLARE_PLAIN_EASE(EaseSineInOut, ease::sineInOut)
ENG_DECLARE_PLAIN_EASE(EaseExponentialIn, ease::exponentialIn)
ENG_DECLARE_PLAIN_EASE(EaseExponentialOut, ease::exponentialOut)
ENG_DECLARE_PLAIN_EASE(EaseExponentialInOut, ease::exponentialInOut)
ENG_DECLARE_PLAIN_EASE(EaseBackIn, ease::backIn)
ENG_DECLARE_PLAIN_EASE(EaseBackOut, ease::backOut)
ENG_DECLARE_PLAIN_EASE(EaseBackInOut, ease::backInOut)
ENG_DECLARE_PLAIN_EASE(EaseBounceIn, ease::bounceIn)
ENG_DECLARE_PLAIN_EASE(EaseBounceOut, ease::bounceOut)
ENG_DECLARE_PLAIN_EASE(EaseBounceInOut, ease::bounceInOut)

#undef ENG_DECLARE_PLAIN_EASE

// Elastic curves with a period (0.3 by default).
class EaseElastic : public ActionEase {
 public:
  bool initWithAction(ActionInterval* action, float period);
  float getPeriod() const { return _period; }

 protected:
  EaseElastic() = default;
  float _period = ease::kElasticPeriod;
};

class EaseElasticIn : public EaseElastic {
 public:
  static EaseElasticIn* create(ActionInterval* action, float period = ease::kElasticPeriod);
  EaseElasticIn* clone() const override;
  ActionEase* reverse() const override;
  float curve(float t) const override { return ease::elasticIn(t, _period); }

 protected:
  EaseElasticIn() = default;
};

class EaseElasticOut : public EaseElastic {
 public:
  static EaseElasticOut* create(ActionInterval* action, float period = ease::kElasticPeriod);
  EaseElasticOut* clone() const override;
  ActionEase* reverse() const override;
  float curve(float t) const override { return ease::elasticOut(t, _period); }

 protected:
  EaseElasticOut() = default;
};

}  // namespace eng
