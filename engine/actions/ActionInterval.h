#pragma once
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Math.h"

namespace eng {

// Timed actions. Composites hold their children; the action manager holds the action it is
// stepping, so a callback that stops or drops an action never frees one that is mid-step.
//
// Every class follows the same pattern: `create(...)` returns an autoreleased
// action or null when the arguments make no sense (each refusal logs one line); `clone()`
// copies the configuration (not the progress, not the tag); `reverse()` returns the action
// that undoes it, or null where none exists.
//
// "By" actions are relative to the node's state when the action starts; "To" actions end on
// the given absolute value, exactly. Relative moves stack: two moves running together on one
// node add up, and a move keeps its course if something else shifts the node meanwhile.

// --- movement ------------------------------------------------------------------------------

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  bool initWithDuration(float duration, const Vec2& delta);
  MoveBy* clone() const override;
  MoveBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  MoveBy() = default;
  Vec2 _delta, _start, _previous;
};

class MoveTo : public ActionInterval {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  bool initWithDuration(float duration, const Vec2& position);
  MoveTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  MoveTo() = default;
  Vec2 _end, _start;
};

// Jumps along parabolic arcs of the given height while travelling `delta`.
class JumpBy : public ActionInterval {
 public:
  static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
  bool initWithDuration(float duration, const Vec2& delta, float height, int jumps);
  JumpBy* clone() const override;
  JumpBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  JumpBy() = default;
  Vec2 _delta, _start, _previous;
  float _height = 0;
  int _jumps = 1;
};

class JumpTo : public ActionInterval {
 public:
  static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
  bool initWithDuration(float duration, const Vec2& position, float height, int jumps);
  JumpTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  JumpTo() = default;
  Vec2 _end, _start;
  float _height = 0;
  int _jumps = 1;
};

// A cubic Bezier curve from the node's position through two control points to the end.
struct BezierConfig {
  Vec2 controlPoint1;
  Vec2 controlPoint2;
  Vec2 endPosition;
};

// The points are offsets from the node's position at the start.
class BezierBy : public ActionInterval {
 public:
  static BezierBy* create(float duration, const BezierConfig& config);
  bool initWithDuration(float duration, const BezierConfig& config);
  BezierBy* clone() const override;
  BezierBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  BezierBy() = default;
  BezierConfig _config;
  Vec2 _start, _previous;
};

// The points are absolute (in the parent's space).
class BezierTo : public ActionInterval {
 public:
  static BezierTo* create(float duration, const BezierConfig& config);
  bool initWithDuration(float duration, const BezierConfig& config);
  BezierTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  BezierTo() = default;
  BezierConfig _config;
  Vec2 _start;
};

// A cardinal spline through every point, each segment taking the same time. Tension 0 is a
// Catmull-Rom curve; tension 1 straight lines. The node starts at the first point (absolute
// for the "To" kind, an offset from the starting position for the "By" kind) and ends exactly
// on the last one. At least two points.
class CardinalSplineTo : public ActionInterval {
 public:
  static CardinalSplineTo* create(float duration, const std::vector<Vec2>& points, float tension);
  bool initWithDuration(float duration, const std::vector<Vec2>& points, float tension);
  CardinalSplineTo* clone() const override;
  CardinalSplineTo* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const std::vector<Vec2>& getPoints() const { return _points; }
  float getTension() const { return _tension; }
  // The curve at progress t (0..1), in the points' own space.
  Vec2 pointAt(float t) const;

 protected:
  CardinalSplineTo() = default;
  virtual void placeOnCurve(const Vec2& curvePoint);
  std::vector<Vec2> _points;
  float _tension = 0;
};

class CardinalSplineBy : public CardinalSplineTo {
 public:
  static CardinalSplineBy* create(float duration, const std::vector<Vec2>& points, float tension);
  CardinalSplineBy* clone() const override;
  // Retraces the path back to where it started.
  CardinalSplineBy* reverse() const override;
  void startWithTarget(Node* target) override;

 protected:
  CardinalSplineBy() = default;
  void placeOnCurve(const Vec2& curvePoint) override;
  Vec2 _start, _previous;
};

// Cardinal splines of tension 0.
class CatmullRomTo : public CardinalSplineTo {
 public:
  static CatmullRomTo* create(float duration, const std::vector<Vec2>& points);
  CatmullRomTo* clone() const override;
  CatmullRomTo* reverse() const override;

 protected:
  CatmullRomTo() = default;
};

class CatmullRomBy : public CardinalSplineBy {
 public:
  static CatmullRomBy* create(float duration, const std::vector<Vec2>& points);
  CatmullRomBy* clone() const override;
  CatmullRomBy* reverse() const override;

 protected:
  CatmullRomBy() = default;
};

// --- scale and rotation --------------------------------------------------------------------

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float scale);
  static ScaleTo* create(float duration, float scaleX, float scaleY);
  bool initWithDuration(float duration, float scaleX, float scaleY);
  ScaleTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  ScaleTo() = default;
  float _startX = 1, _startY = 1, _endX = 1, _endY = 1;
};

// Multiplies the node's scale by the factors.
class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float scale);
  static ScaleBy* create(float duration, float scaleX, float scaleY);
  ScaleBy* clone() const override;
  // Null when a factor is 0.
  ScaleBy* reverse() const override;
  void startWithTarget(Node* target) override;

 protected:
  ScaleBy() = default;
  float _byX = 1, _byY = 1;
};

// Turns the shorter way round to the given angle (degrees, clockwise) and ends on exactly
// that value, whatever multiple of 360 the node's rotation held before.
class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float duration, float degrees);
  bool initWithDuration(float duration, float degrees);
  RotateTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  RotateTo() = default;
  float _end = 0, _start = 0, _diff = 0;
};

class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float degrees);
  bool initWithDuration(float duration, float degrees);
  RotateBy* clone() const override;
  RotateBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  RotateBy() = default;
  float _delta = 0, _start = 0;
};

// --- opacity and colour --------------------------------------------------------------------

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  bool initWithDuration(float duration, uint8_t opacity);
  FadeTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  FadeTo() = default;
  float _start = 255;
  uint8_t _end = 255;
};

class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  FadeIn* clone() const override;
  FadeTo* reverse() const override;

 protected:
  FadeIn() = default;
};

class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  FadeOut* clone() const override;
  FadeTo* reverse() const override;

 protected:
  FadeOut() = default;
};

class TintTo : public ActionInterval {
 public:
  static TintTo* create(float duration, const Color3B& color);
  static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) { return create(duration, Color3B(r, g, b)); }
  bool initWithDuration(float duration, const Color3B& color);
  TintTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  TintTo() = default;
  Color3B _start, _end;
};

// Adds the deltas to the colour channels (clamped to 0..255 on the way).
class TintBy : public ActionInterval {
 public:
  static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
  bool initWithDuration(float duration, int16_t dr, int16_t dg, int16_t db);
  TintBy* clone() const override;
  TintBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  TintBy() = default;
  int16_t _dr = 0, _dg = 0, _db = 0;
  Color3B _start;
};

// --- timing and composition ----------------------------------------------------------------

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  DelayTime* clone() const override;
  DelayTime* reverse() const override;
  void update(float t) override {}

 protected:
  DelayTime() = default;
};

// Runs its actions one after the other; its duration is the sum of theirs. Each action starts
// when its turn comes (so a relative one starts from where the previous one ended), ends on
// exactly its own end state, and an instant action fires exactly once per run of the
// sequence, even when one frame jumps over several of them. Eased time that swings back and
// forth (back, elastic, bounce) is followed by the interval actions; instants still fire once.
class Sequence : public ActionInterval {
 public:
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  // Sequence::create(a, b, c): no terminating null; any null argument makes creation fail.
  template <class... Actions>
    requires(sizeof...(Actions) > 0 && (std::is_convertible_v<Actions, FiniteTimeAction*> && ...))
  static Sequence* create(Actions... actions) {
    return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
  }
  bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
  Sequence* clone() const override;
  Sequence* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  size_t getActionCount() const { return _slots.size(); }

 protected:
  Sequence() = default;
  // Starts action i if it has not started in this run; fires it when it takes no time.
  // False when the run was ended or restarted meanwhile (by a callback).
  bool reach(size_t i);
  bool runIsCurrent(uint32_t run) const { return _target && _run == run; }

  struct Slot {
    RefPtr<FiniteTimeAction> action;
    float start;     // when it begins, from the start of the sequence
    float duration;  // its own duration
    bool started;    // in this run
  };
  std::vector<Slot> _slots;  // one array, so that a frame touches little memory
  size_t _current = 0;       // the action the last update was in
  uint32_t _run = 0;
};

// Runs its actions together; its duration is the longest of theirs. Shorter actions end on
// their exact end state and hold it.
class Spawn : public ActionInterval {
 public:
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  template <class... Actions>
    requires(sizeof...(Actions) > 0 && (std::is_convertible_v<Actions, FiniteTimeAction*> && ...))
  static Spawn* create(Actions... actions) {
    return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
  }
  bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
  Spawn* clone() const override;
  Spawn* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 protected:
  Spawn() = default;
  bool runIsCurrent(uint32_t run) const { return _target && _run == run; }
  std::vector<RefPtr<FiniteTimeAction>> _actions;
  std::vector<bool> _fired;                 // instant actions that already fired this run
  uint32_t _run = 0;
};

// Runs an action `times` times in a row, restarting it each time (a relative action continues
// from where the previous run ended). Ends on the exact end state of the last run; a frame
// that spans several runs completes each of them.
class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  bool initWithAction(FiniteTimeAction* action, unsigned times);
  Repeat* clone() const override;
  Repeat* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  FiniteTimeAction* getInnerAction() const { return _inner.get(); }
  unsigned getTimes() const { return _times; }

 protected:
  Repeat() = default;
  bool runIsCurrent(uint32_t run) const { return _target && _run == run; }
  RefPtr<FiniteTimeAction> _inner;
  unsigned _times = 1;
  unsigned _completed = 0;
  bool _innerInstant = false;
  uint32_t _run = 0;
};

// Restarts its action whenever it ends, carrying the time left over from the frame into the
// next run, for ever. A frame longer than several runs completes each of them.
class RepeatForever : public ActionInterval {
 public:
  static RepeatForever* create(ActionInterval* action);
  bool initWithAction(ActionInterval* action);
  RepeatForever* clone() const override;
  RepeatForever* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override { return false; }
  bool repeatsForever() const override { return true; }
  ActionInterval* getInnerAction() const { return _inner.get(); }

 protected:
  RepeatForever() = default;
  bool runIsCurrent(uint32_t run) const { return _target && _run == run; }
  RefPtr<ActionInterval> _inner;
  uint32_t _run = 0;
};

}  // namespace eng
