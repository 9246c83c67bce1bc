#pragma once
#include "engine/actions/Action.h"

namespace eng {

// Moves a ProgressTimer's percentage to a value. Started at 100 %, it starts from 0 instead, so
// that a repeated ProgressTo(…, 100) fills again each time. On other nodes it only takes time.
class ProgressTo : public ActionInterval {
 public:
  static ProgressTo* create(float duration, float percent);
  bool initWithDuration(float duration, float percent);
  ProgressTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  ProgressTo() = default;
  float _to = 0, _from = 0;
};

// Moves a ProgressTimer's percentage from one value to another.
class ProgressFromTo : public ActionInterval {
 public:
  static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
  bool initWithDuration(float duration, float fromPercent, float toPercent);
  ProgressFromTo* clone() const override;
  ProgressFromTo* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  ProgressFromTo() = default;
  float _to = 0, _from = 0;
};

}  // namespace eng
