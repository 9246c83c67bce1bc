/*
 * Changes a node's position, scale, rotation, opacity and colour over time from a progress value
 * t, and combines such actions in order, side by side or repeated. Creation checks the arguments,
 * startWithTarget records the node's state, and update(t) works out the new value from that
 * record, so a start has to come before updates. Eased time can swing t back or carry it past
 * 0..1, which the formulas extrapolate or clamp. The composites share t, or the frame time, among
 * their children. Starting or stopping a composite changes its _run, and its loops return as soon
 * as the number they copied no longer matches.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionCreate.h"
#include "engine/scene/Node.h"

namespace eng {

using actiondetail::finishCreate;
using actiondetail::finite;
using actiondetail::require;

namespace {

// Slack when comparing a composite's clock with its children's boundaries: the progress t is
// a float, so t × duration lands a little off the sums of the children's durations.
float splitEpsilon(float duration) { return 1e-6f * std::max(1.0f, duration) * 8; }

// std::lerp returns exactly b at t == 1, which lets the absolute actions land on their end value
// without a special case. Outside 0..1 it extrapolates along the same line.
Vec2 lerp(const Vec2& a, const Vec2& b, float t) { return {std::lerp(a.x, b.x, t), std::lerp(a.y, b.y, t)}; }

// Clamps before the cast, since an overshooting t can give a value no byte holds: 300 becomes 255
// and -20 becomes 0. Halves round away from zero, so 127.5 becomes 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); }

// Moves the node to start + offset, where start follows whatever else moved the node since
// this action last placed it, so that relative moves add up.
void stackedMove(Node* node, Vec2& start, Vec2& previous, const Vec2& offset) {
  // Whatever the node gained since previous was set by others and is folded into start. With start
  // 10 and previous 14, a node found at 19 was shifted by 5, so start becomes 15 and this action's
  // own offset goes on top of that.
  start += node->getPosition() - previous;
  Vec2 p = start + offset;
  node->setPosition(p);
  previous = p;
}

// Weighted sum of the four values with Bernstein weights. At t = 0 only a is left and at t = 1
// only d, so the curve meets its end points exactly.
float cubicBezier(float a, float b, float c, float d, float t) {
  float u = 1 - t;
  return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

Vec2 cubicBezier(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, float t) {
  return {cubicBezier(a.x, b.x, c.x, d.x, t), cubicBezier(a.y, b.y, c.y, d.y, t)};
}

float jumpArc(float t, float height, int jumps) {
  // The fraction is the progress within the current jump: t = 0.25 with 2 jumps gives 0.5, the top
  // of the first one. Zero jumps keep it at 0, so there is no arc.
  float frac = std::fmod(t * static_cast<float>(jumps), 1.0f);
  // fmod keeps the sign of its argument, so a negative t from easing has to be shifted back into
  // 0..1 or the arc would dip below the path.
  if (frac < 0) frac += 1;
  // The parabola is 0 at both ends of a jump and reaches height at frac = 0.5, where 4 × 0.5 × 0.5
  // = 1. At t = 1 the fraction is 0 again, so the arc adds nothing to the end position.
  return height * 4 * frac * (1 - frac);
}

template <class T>
T* cloneAs(const Action* action) {
  // Null passes straight through, and a failed cast gives null as well. The composites hand such a
  // null to create, where the child check refuses it.
  return action ? dynamic_cast<T*>(action->clone()) : nullptr;
}

template <class T>
T* reverseAs(const Action* action) {
  // Null also stands for an action that has no reverse; the composites then give up their own
  // reverse.
  return action ? dynamic_cast<T*>(action->reverse()) : nullptr;
}

// An empty list passes, so a Sequence or Spawn without children is valid and has duration 0.
// Positions in the log count from 1.
bool checkChildren(const std::vector<FiniteTimeAction*>& actions, const char* kind) {
  for (size_t i = 0; i < actions.size(); ++i) {
    if (!actions[i]) {
      log("%s: action %zu of %zu is null", kind, i + 1, actions.size());
      return false;
    }
    // RepeatForever is set up with duration 0, so going by duration alone a composite would take
    // it for an instant action.
    if (actions[i]->repeatsForever()) {
      log("%s: action %zu of %zu repeats for ever and would never end", kind, i + 1, actions.size());
      return false;
    }
  }
  return true;
}

}  // namespace

// --- MoveBy / MoveTo -----------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
  auto* a = new MoveBy();
  // finishCreate receives the object together with the outcome of its init, so one call covers
  // both success and refusal. The other factories follow the same steps.
  return finishCreate(a, a->initWithDuration(duration, delta));
}

bool MoveBy::initWithDuration(float duration, const Vec2& delta) {
  // Checked before anything is stored: a NaN here would spread into the node's position at the
  // first update.
  if (!require(finite(delta), "MoveBy: the distance is not a finite number")) return false;
  _delta = delta;
  return ActionInterval::initWithDuration(duration);
}

MoveBy* MoveBy::clone() const { return create(_duration, _delta); }
// The negated distance applies from wherever the node stands when the reverse starts, not from
// where the forward move ended.
MoveBy* MoveBy::reverse() const { return create(_duration, -_delta); }

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Both begin at the same point, so the first stackedMove sees no outside shift unless something
  // really moved the node after the start.
  _start = _previous = target ? target->getPosition() : Vec2();
}

void MoveBy::update(float t) {
  if (_target) stackedMove(_target, _start, _previous, _delta * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  auto* a = new MoveTo();
  return finishCreate(a, a->initWithDuration(duration, position));
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
  if (!require(finite(position), "MoveTo: the position is not a finite number")) return false;
  _end = position;
  return ActionInterval::initWithDuration(duration);
}

MoveTo* MoveTo::clone() const { return create(_duration, _end); }

void MoveTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Read at each start rather than at creation, so the same action can run again from another
  // place.
  _start = target ? target->getPosition() : Vec2();
}

void MoveTo::update(float t) {
  // Sets an absolute position, so a shift made by something else during the move is overwritten,
  // unlike in MoveBy.
  if (_target) _target->setPosition(lerp(_start, _end, t));
}

// --- JumpBy / JumpTo -----------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
  auto* a = new JumpBy();
  return finishCreate(a, a->initWithDuration(duration, delta, height, jumps));
}

bool JumpBy::initWithDuration(float duration, const Vec2& delta, float height, int jumps) {
  // The || stops at the first failed check, so one refusal logs one line even when several
  // arguments are bad.
  if (!require(finite(delta) && finite(height), "JumpBy: the distance or height is not a finite number") ||
      !require(jumps >= 0, "JumpBy: the number of jumps is negative"))
    return false;
  _delta = delta;
  _height = height;
  _jumps = jumps;
  return ActionInterval::initWithDuration(duration);
}

JumpBy* JumpBy::clone() const { return create(_duration, _delta, _height, _jumps); }
// Only the travel is negated. The arc is symmetric in time, so the same height retraces it; a
// negated height would make the way back dip down.
JumpBy* JumpBy::reverse() const { return create(_duration, -_delta, _height, _jumps); }

void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _start = _previous = target ? target->getPosition() : Vec2();
}

void JumpBy::update(float t) {
  if (!_target) return;
  // The arc is added to the straight travel on y only. With a delta of (100, 0), height 50 and 2
  // jumps, t = 0.25 gives the offset (25, 50).
  Vec2 offset(_delta.x * t, _delta.y * t + jumpArc(t, _height, _jumps));
  stackedMove(_target, _start, _previous, offset);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
  auto* a = new JumpTo();
  return finishCreate(a, a->initWithDuration(duration, position, height, jumps));
}

bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
  if (!require(finite(position) && finite(height), "JumpTo: the position or height is not a finite number") ||
      !require(jumps >= 0, "JumpTo: the number of jumps is negative"))
    return false;
  _end = position;
  _height = height;
  _jumps = jumps;
  return ActionInterval::initWithDuration(duration);
}

JumpTo* JumpTo::clone() const { return create(_duration, _end, _height, _jumps); }

void JumpTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _start = target ? target->getPosition() : Vec2();
}

void JumpTo::update(float t) {
  if (!_target) return;
  // The straight path comes first and the arc is added on top; as the arc is 0 at t = 1, the node
  // lands exactly on _end.
  Vec2 p = lerp(_start, _end, t);
  p.y += jumpArc(t, _height, _jumps);
  _target->setPosition(p);
}

// --- Bezier --------------------------------------------------------------------------------

namespace {
bool finiteConfig(const BezierConfig& c) {
  return finite(c.controlPoint1) && finite(c.controlPoint2) && finite(c.endPosition);
}
}  // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
  auto* a = new BezierBy();
  return finishCreate(a, a->initWithDuration(duration, config));
}

bool BezierBy::initWithDuration(float duration, const BezierConfig& config) {
  if (!require(finiteConfig(config), "BezierBy: a point is not a finite number")) return false;
  _config = config;
  return ActionInterval::initWithDuration(duration);
}

BezierBy* BezierBy::clone() const { return create(_duration, _config); }

BezierBy* BezierBy::reverse() const {
  // The same curve walked backwards, seen from its end.
  const Vec2& end = _config.endPosition;
  // The old end becomes the origin, so it is subtracted from each point, and the control points
  // swap places. Points (0, 10), (20, 10), (20, 0) become (0, 10), (-20, 10), (-20, 0).
  return create(_duration, {_config.controlPoint2 - end, _config.controlPoint1 - end, -end});
}

void BezierBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _start = _previous = target ? target->getPosition() : Vec2();
}

void BezierBy::update(float t) {
  if (!_target) return;
  // The curve starts at the zero vector because the configured points are offsets; stackedMove
  // adds the starting position.
  Vec2 offset = cubicBezier(Vec2(), _config.controlPoint1, _config.controlPoint2, _config.endPosition, t);
  stackedMove(_target, _start, _previous, offset);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
  auto* a = new BezierTo();
  return finishCreate(a, a->initWithDuration(duration, config));
}

bool BezierTo::initWithDuration(float duration, const BezierConfig& config) {
  if (!require(finiteConfig(config), "BezierTo: a point is not a finite number")) return false;
  _config = config;
  return ActionInterval::initWithDuration(duration);
}

BezierTo* BezierTo::clone() const { return create(_duration, _config); }

void BezierTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Serves as the first point of the curve, the one BezierConfig leaves out.
  _start = target ? target->getPosition() : Vec2();
}

void BezierTo::update(float t) {
  if (_target)
    _target->setPosition(cubicBezier(_start, _config.controlPoint1, _config.controlPoint2, _config.endPosition, t));
}

// --- cardinal splines ----------------------------------------------------------------------

CardinalSplineTo* CardinalSplineTo::create(float duration, const std::vector<Vec2>& points, float tension) {
  auto* a = new CardinalSplineTo();
  return finishCreate(a, a->initWithDuration(duration, points, tension));
}

bool CardinalSplineTo::initWithDuration(float duration, const std::vector<Vec2>& points, float tension) {
  // pointAt relies on this minimum: with a single point its upper clamp bound, last - 1, would
  // fall below the lower bound 0, which std::clamp does not allow. The relative and Catmull-Rom
  // splines come through here too.
  if (!require(points.size() >= 2, "CardinalSpline: a path needs at least two points") ||
      !require(std::all_of(points.begin(), points.end(), [](const Vec2& p) { return finite(p); }) && finite(tension),
               "CardinalSpline: a point or the tension is not a finite number"))
    return false;
  _points = points;
  _tension = tension;
  return ActionInterval::initWithDuration(duration);
}

CardinalSplineTo* CardinalSplineTo::clone() const { return create(_duration, _points, _tension); }

CardinalSplineTo* CardinalSplineTo::reverse() const {
  // The points are absolute, so reversing their order is enough; the relative spline has to shift
  // them as well.
  return create(_duration, std::vector<Vec2>(_points.rbegin(), _points.rend()), _tension);
}

// No position is recorded, because the curve does not depend on where the node stands: the first
// update puts it on the path.
void CardinalSplineTo::startWithTarget(Node* target) { ActionInterval::startWithTarget(target); }

Vec2 CardinalSplineTo::pointAt(float t) const {
  // Returns the stored point itself, so that rounding in the polynomial cannot leave the node
  // slightly beside the end.
  if (t == 1.0f) return _points.back();
  const long last = static_cast<long>(_points.size()) - 1;
  float position = t * static_cast<float>(last);
  // With 5 points last is 4, so t = 0.6 gives position 2.4: segment 2, u = 0.4. The clamp keeps a
  // t outside 0..1 on the first or last segment, where u then leaves 0..1 and the curve is
  // extrapolated.
  long segment = std::clamp(static_cast<long>(std::floor(position)), 0L, last - 1);
  float u = position - static_cast<float>(segment);
  // An index beyond either end repeats the end point, which gives the first and last segments the
  // extra neighbour their tangents need.
  auto at = [&](long i) { return _points[static_cast<size_t>(std::clamp(i, 0L, last))]; };
  Vec2 p0 = at(segment - 1), p1 = at(segment), p2 = at(segment + 1), p3 = at(segment + 2);
  // Hermite segment from p1 to p2 with tangents s × (p2 − p0) and s × (p3 − p1).
  float s = (1 - _tension) / 2;
  float u2 = u * u, u3 = u2 * u;
  // Weights of the four points, which add up to 1 for any tension. At u = 0 only p1 counts and at
  // u = 1 only p2, so the curve passes through the points. With tension 0, u = 0.5 gives -0.0625,
  // 0.5625, 0.5625, -0.0625.
  float b0 = s * (-u3 + 2 * u2 - u);
  float b1 = s * (-u3 + u2) + (2 * u3 - 3 * u2 + 1);
  float b2 = s * (u3 - 2 * u2 + u) + (-2 * u3 + 3 * u2);
  float b3 = s * (u3 - u2);
  return p0 * b0 + p1 * b1 + p2 * b2 + p3 * b3;
}

void CardinalSplineTo::update(float t) {
  // placeOnCurve uses _target without a check of its own, so this test has to stay in front of it.
  if (_target) placeOnCurve(pointAt(t));
}

// The step that the relative spline overrides: the curve is computed in the same way, and only its
// meaning as a position or an offset differs.
void CardinalSplineTo::placeOnCurve(const Vec2& curvePoint) { _target->setPosition(curvePoint); }

CardinalSplineBy* CardinalSplineBy::create(float duration, const std::vector<Vec2>& points, float tension) {
  auto* a = new CardinalSplineBy();
  return finishCreate(a, a->initWithDuration(duration, points, tension));
}

CardinalSplineBy* CardinalSplineBy::clone() const { return create(_duration, _points, _tension); }

namespace {
std::vector<Vec2> retraced(const std::vector<Vec2>& points) {
  std::vector<Vec2> out;
  out.reserve(points.size());
  // Subtracting the last point makes the path begin at the zero offset, where the forward run
  // ended. (0, 0), (10, 0), (10, 5) becomes (0, 0), (0, -5), (-10, -5).
  for (auto it = points.rbegin(); it != points.rend(); ++it) out.push_back(*it - points.back());
  return out;
}
}  // namespace

CardinalSplineBy* CardinalSplineBy::reverse() const { return create(_duration, retraced(_points), _tension); }

void CardinalSplineBy::startWithTarget(Node* target) {
  CardinalSplineTo::startWithTarget(target);
  _start = _previous = target ? target->getPosition() : Vec2();
}

// The curve point counts as an offset from the start, so other moves on the node add up with the
// spline.
void CardinalSplineBy::placeOnCurve(const Vec2& curvePoint) { stackedMove(_target, _start, _previous, curvePoint); }

CatmullRomTo* CatmullRomTo::create(float duration, const std::vector<Vec2>& points) {
  auto* a = new CatmullRomTo();
  // Tension 0 makes the tangent factor s in pointAt equal to 0.5.
  return finishCreate(a, a->initWithDuration(duration, points, 0));
}

// Overridden although the inherited clone would draw the same curve, so that the copy keeps the
// type CatmullRomTo.
CatmullRomTo* CatmullRomTo::clone() const { return create(_duration, _points); }

CatmullRomTo* CatmullRomTo::reverse() const {
  return create(_duration, std::vector<Vec2>(_points.rbegin(), _points.rend()));
}

CatmullRomBy* CatmullRomBy::create(float duration, const std::vector<Vec2>& points) {
  auto* a = new CatmullRomBy();
  return finishCreate(a, a->initWithDuration(duration, points, 0));
}

CatmullRomBy* CatmullRomBy::clone() const { return create(_duration, _points); }
CatmullRomBy* CatmullRomBy::reverse() const { return create(_duration, retraced(_points)); }

// --- ScaleTo / ScaleBy ---------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
  auto* a = new ScaleTo();
  return finishCreate(a, a->initWithDuration(duration, scaleX, scaleY));
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
  if (!require(finite(scaleX) && finite(scaleY), "Scale action: a scale is not a finite number")) return false;
  _endX = scaleX;
  _endY = scaleY;
  return ActionInterval::initWithDuration(duration);
}

ScaleTo* ScaleTo::clone() const { return create(_duration, _endX, _endY); }

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Without a target the start values stay as they were; update does nothing in that case.
  if (!target) return;
  _startX = target->getScaleX();
  _startY = target->getScaleY();
}

void ScaleTo::update(float t) {
  if (_target) _target->setScale(std::lerp(_startX, _endX, t), std::lerp(_startY, _endY, t));
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
  auto* a = new ScaleBy();
  // The inherited init checks the factors and puts them in _endX and _endY, but only as
  // placeholders: startWithTarget replaces them with real end scales. The factors therefore need
  // fields of their own.
  bool ok = a->initWithDuration(duration, scaleX, scaleY);
  a->_byX = scaleX;
  a->_byY = scaleY;
  return finishCreate(a, ok);
}

// Copies the factors and not _endX and _endY, which hold absolute scales once the action has
// started.
ScaleBy* ScaleBy::clone() const { return create(_duration, _byX, _byY); }

ScaleBy* ScaleBy::reverse() const {
  // A factor of 0 wipes out the scale, and no factor brings it back. A factor so tiny that its
  // reciprocal overflows is refused by the finite check in create.
  if (_byX == 0 || _byY == 0) return nullptr;
  return create(_duration, 1 / _byX, 1 / _byY);
}

void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  // Must follow the base call, which reads the current scale: from 2 with factor 1.5 the end is 3.
  // From here ScaleTo::update does the rest.
  _endX = _startX * _byX;
  _endY = _startY * _byY;
}

// --- RotateTo / RotateBy -------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
  auto* a = new RotateTo();
  return finishCreate(a, a->initWithDuration(duration, degrees));
}

bool RotateTo::initWithDuration(float duration, float degrees) {
  if (!require(finite(degrees), "RotateTo: the angle is not a finite number")) return false;
  _end = degrees;
  return ActionInterval::initWithDuration(duration);
}

RotateTo* RotateTo::clone() const { return create(_duration, _end); }

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _start = target ? target->getRotation() : 0;
  // The turn between the two headings, taken the short way: (-180, 180].
  float diff = std::fmod(_end - _start, 360.0f);
  // fmod leaves a value strictly between -360 and 360, so one correction is enough. From 350 to 10
  // it gives -340, which becomes 20; from 0 to 270 it gives 270, which becomes -90. A half turn
  // either way ends up as 180.
  if (diff > 180) diff -= 360;
  if (diff <= -180) diff += 360;
  _diff = diff;
}

void RotateTo::update(float t) {
  // _start + _diff can be a full turn away from _end: from 350 to 10 it reaches 370. The last
  // update stores _end itself, which is the same heading.
  if (_target) _target->setRotation(t == 1.0f ? _end : _start + _diff * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
  auto* a = new RotateBy();
  return finishCreate(a, a->initWithDuration(duration, degrees));
}

bool RotateBy::initWithDuration(float duration, float degrees) {
  if (!require(finite(degrees), "RotateBy: the angle is not a finite number")) return false;
  _delta = degrees;
  return ActionInterval::initWithDuration(duration);
}

RotateBy* RotateBy::clone() const { return create(_duration, _delta); }
RotateBy* RotateBy::reverse() const { return create(_duration, -_delta); }

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _start = target ? target->getRotation() : 0;
}

void RotateBy::update(float t) {
  // Not reduced to one turn, so 720 really spins twice. The angle is worked out from the fixed
  // _start, so a rotation set by something else meanwhile is overwritten.
  if (_target) _target->setRotation(_start + _delta * t);
}

// --- fades and tints -----------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  auto* a = new FadeTo();
  return finishCreate(a, a->initWithDuration(duration, opacity));
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
  _end = opacity;
  return ActionInterval::initWithDuration(duration);
}

FadeTo* FadeTo::clone() const { return create(_duration, _end); }

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _start = target ? target->getOpacity() : 255;
}

void FadeTo::update(float t) {
  // Interpolated as floats and converted only here, so rounding does not build up from frame to
  // frame.
  if (_target) _target->setOpacity(toByte(std::lerp(_start, static_cast<float>(_end), t)));
}

FadeIn* FadeIn::create(float duration) {
  auto* a = new FadeIn();
  // Fades from whatever opacity the node has at the start up to 255; it does not set the node to 0
  // first.
  return finishCreate(a, a->initWithDuration(duration, 255));
}

FadeIn* FadeIn::clone() const { return create(_duration); }
// FadeIn and FadeOut are siblings, so the return type is their common base FadeTo. The reverse
// fades to 0, whatever the opacity was before the fade-in.
FadeTo* FadeIn::reverse() const { return FadeOut::create(_duration); }

FadeOut* FadeOut::create(float duration) {
  auto* a = new FadeOut();
  return finishCreate(a, a->initWithDuration(duration, 0));
}

FadeOut* FadeOut::clone() const { return create(_duration); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(_duration); }

TintTo* TintTo::create(float duration, const Color3B& color) {
  auto* a = new TintTo();
  return finishCreate(a, a->initWithDuration(duration, color));
}

bool TintTo::initWithDuration(float duration, const Color3B& color) {
  _end = color;
  return ActionInterval::initWithDuration(duration);
}

TintTo* TintTo::clone() const { return create(_duration, _end); }

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) _start = target->getColor();
}

void TintTo::update(float t) {
  if (!_target) return;
  auto channel = [t](uint8_t a, uint8_t b) { return toByte(std::lerp(float(a), float(b), t)); };
  // The channels are interpolated independently, each from the colour recorded at the start.
  _target->setColor({channel(_start.r, _end.r), channel(_start.g, _end.g), channel(_start.b, _end.b)});
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
  auto* a = new TintBy();
  return finishCreate(a, a->initWithDuration(duration, dr, dg, db));
}

bool TintBy::initWithDuration(float duration, int16_t dr, int16_t dg, int16_t db) {
  _dr = dr;
  _dg = dg;
  _db = db;
  return ActionInterval::initWithDuration(duration);
}

TintBy* TintBy::clone() const { return create(_duration, _dr, _dg, _db); }

TintBy* TintBy::reverse() const {
  // Negating an int16_t yields an int, hence the casts back to the parameter type.
  return create(_duration, static_cast<int16_t>(-_dr), static_cast<int16_t>(-_dg), static_cast<int16_t>(-_db));
}

void TintBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) _start = target->getColor();
}

void TintBy::update(float t) {
  if (!_target) return;
  // Only the result is clamped, not the running sum: from 200 with a delta of 100, t = 0.5 gives
  // 250 and t = 1 gives 255 in place of 300.
  auto channel = [t](uint8_t a, int16_t d) { return toByte(float(a) + float(d) * t); };
  _target->setColor({channel(_start.r, _dr), channel(_start.g, _dg), channel(_start.b, _db)});
}

// --- DelayTime -----------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
  auto* a = new DelayTime();
  return finishCreate(a, a->initWithDuration(duration));
}

DelayTime* DelayTime::clone() const { return create(_duration); }
// Waits just as long, so that a reversed sequence keeps its pauses.
DelayTime* DelayTime::reverse() const { return create(_duration); }

// --- Sequence ------------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* a = new Sequence();
  return finishCreate(a, a->initWithActions(actions));
}

bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
  if (!checkChildren(actions, "Sequence")) return false;
  _slots.clear();
  _slots.reserve(actions.size());
  float total = 0;
  for (FiniteTimeAction* a : actions) {
    // The start is the sum of the durations before it: children of 1, 0 and 2 seconds start at 0,
    // 1 and 1, with a total of 3. Keeping the duration in the slot lets update pick an action
    // without touching the children.
    _slots.push_back({a, total, a->getDuration(), false});
    total += a->getDuration();
  }
  return ActionInterval::initWithDuration(total);
}

Sequence* Sequence::clone() const {
  // The RefPtrs hold the copies until the new sequence has its own references; the raw list exists
  // only because create takes plain pointers.
  std::vector<RefPtr<FiniteTimeAction>> copies;
  for (const Slot& slot : _slots) copies.emplace_back(cloneAs<FiniteTimeAction>(slot.action.get()));
  std::vector<FiniteTimeAction*> raw;
  for (auto& c : copies) raw.push_back(c.get());
  return create(raw);
}

Sequence* Sequence::reverse() const {
  std::vector<RefPtr<FiniteTimeAction>> reversed;
  for (auto it = _slots.rbegin(); it != _slots.rend(); ++it) {
    FiniteTimeAction* r = reverseAs<FiniteTimeAction>(it->action.get());
    // One child without a reverse leaves the whole sequence without one, since skipping it would
    // not undo the run.
    if (!r) return nullptr;
    reversed.emplace_back(r);
  }
  std::vector<FiniteTimeAction*> raw;
  for (auto& r : reversed) raw.push_back(r.get());
  return create(raw);
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Makes an update or reach still on the call stack return, if a callback restarted the sequence
  // from inside it. Children are not started here but in reach, when their turn comes.
  ++_run;
  for (Slot& slot : _slots) slot.started = false;
  _current = 0;
}

void Sequence::stop() {
  // Changed before any child is stopped, so that a loop further up the stack sees its run has
  // ended. Only children that were started get a stop.
  ++_run;
  for (Slot& slot : _slots) {
    if (slot.started) {
      // Cleared before the call, so that a nested stop does not stop the same child twice.
      slot.started = false;
      slot.action->stop();
    }
  }
  ActionInterval::stop();
}

bool Sequence::reach(size_t i) {
  Slot& slot = _slots[i];
  if (slot.started) return true;
  // Marked before the child starts, because the start may call back into this sequence and must
  // not start the child again.
  slot.started = true;
  uint32_t run = _run;
  FiniteTimeAction* a = slot.action.get();
  a->startWithTarget(_target);
  // The start may have run foreign code. If that stopped or restarted the sequence, the caller has
  // to leave at once instead of working on the new run's slots.
  if (!runIsCurrent(run)) return false;
  if (slot.duration <= 0) {
    // An instant action does all its work in this one call; update never passes progress to it
    // afterwards.
    a->update(1);
    if (!runIsCurrent(run)) return false;
  }
  return true;
}

void Sequence::update(float t) {
  // Besides having nothing to run, an empty list would make n - 1 below wrap around.
  if (!_target || _slots.empty()) return;
  const uint32_t run = _run;
  const size_t n = _slots.size();
  const float now = t * _duration;
  const float eps = splitEpsilon(_duration);

  // The last action whose start time has come.
  size_t k = 0;
  if (t >= 1.0f) {
    // Chosen without comparing times, so rounding in the start times cannot keep the last action,
    // or an instant at the very end, from being reached.
    k = n - 1;
  } else {
    while (k + 1 < n && _slots[k + 1].start <= now + eps) ++k;
  }

  // Take children of 1, 0 and 2 seconds and a first update at t = 0.5. The clock reads 1.5, so k
  // is 2: the first child starts and ends, the instant fires, the third starts, and it then gets
  // (1.5 - 1) / 2 = 0.25.
  if (k >= _current) {
    // Forward: everything passed over ends on its exact end state; instants fire once.
    for (size_t j = _current; j <= k; ++j) {
      if (!_slots[j].started && !reach(j)) return;
      if (j < k && _slots[j].duration > 0) {
        // Finishes the child before the loop starts the next one, so a relative action begins from
        // the final state of the one before.
        _slots[j].action->update(1);
        if (!runIsCurrent(run)) return;
      }
    }
  } else {
    // Backward (eased time swinging back): undo the later actions, newest first.
    for (size_t j = _current; j > k; --j) {
      // Instants are skipped because they cannot be undone. The started flags stay set, so when
      // time moves forward again the actions resume without a new start and the instants do not
      // fire twice.
      if (_slots[j].started && _slots[j].duration > 0) {
        _slots[j].action->update(0);
        if (!runIsCurrent(run)) return;
      }
    }
  }
  _current = k;

  const Slot& slot = _slots[k];
  // An instant has already fired in reach, and dividing by its duration below would not work.
  if (slot.duration <= 0) return;
  float local;
  if (k == n - 1) {
    // Not capped, so an eased overshoot beyond 1 carries on into the last action. At t == 1 the
    // value is set outright, as the division may land just beside 1.
    local = t == 1.0f ? 1.0f : (now - slot.start) / slot.duration;
  } else {
    // Capped because rounding in the summed start times can push the quotient slightly over 1.
    local = std::min(1.0f, (now - slot.start) / slot.duration);
  }
  slot.action->update(local);
}

// --- Spawn ---------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* a = new Spawn();
  return finishCreate(a, a->initWithActions(actions));
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
  if (!checkChildren(actions, "Spawn")) return false;
  _actions.clear();
  float longest = 0;
  for (FiniteTimeAction* a : actions) {
    _actions.emplace_back(a);
    longest = std::max(longest, a->getDuration());
  }
  // Parallel to _actions, one flag per child, so both must keep the same size.
  _fired.assign(_actions.size(), false);
  return ActionInterval::initWithDuration(longest);
}

Spawn* Spawn::clone() const {
  std::vector<RefPtr<FiniteTimeAction>> copies;
  for (const auto& a : _actions) copies.emplace_back(cloneAs<FiniteTimeAction>(a.get()));
  std::vector<FiniteTimeAction*> raw;
  for (auto& c : copies) raw.push_back(c.get());
  return create(raw);
}

Spawn* Spawn::reverse() const {
  std::vector<RefPtr<FiniteTimeAction>> reversed;
  for (const auto& a : _actions) {
    FiniteTimeAction* r = reverseAs<FiniteTimeAction>(a.get());
    if (!r) return nullptr;
    reversed.emplace_back(r);
  }
  std::vector<FiniteTimeAction*> raw;
  for (auto& r : reversed) raw.push_back(r.get());
  return create(raw);
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Taken before the children start, as any of those starts may stop or restart the spawn; the
  // rest must then stay untouched.
  const uint32_t run = ++_run;
  _fired.assign(_actions.size(), false);
  // All children start together from the same node state, whereas a Sequence starts each in its
  // turn.
  for (auto& a : _actions) {
    a->startWithTarget(target);
    if (!runIsCurrent(run)) return;
  }
}

void Spawn::stop() {
  ++_run;
  for (auto& a : _actions) a->stop();
  ActionInterval::stop();
}

void Spawn::update(float t) {
  if (!_target) return;
  const uint32_t run = _run;
  for (size_t i = 0; i < _actions.size(); ++i) {
    FiniteTimeAction* a = _actions[i].get();
    float d = a->getDuration();
    if (d <= 0) {
      if (_fired[i]) continue;
      // Set before the call, so that an update nested in the instant's callback does not fire it
      // again.
      _fired[i] = true;
      a->update(1);
    } else if (d >= _duration) {
      // A child as long as the spawn gets t unchanged: an exact 1 stays exact and an overshoot
      // passes through.
      a->update(t);
    } else {
      // Rescales to the child's own duration: in a 3 second spawn a 2 second child is at 0.75 when
      // t = 0.5. At t = 0.8 it would be at 1.2, and the cap holds it on its end state.
      a->update(std::min(1.0f, t * _duration / d));
    }
    if (!runIsCurrent(run)) return;
  }
}

// --- Repeat --------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  auto* a = new Repeat();
  return finishCreate(a, a->initWithAction(action, times));
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned times) {
  // Has to come first, since the lines below call getDuration on the action.
  if (!checkChildren({action}, "Repeat")) return false;
  _inner = action;
  _times = times;
  _innerInstant = action->getDuration() <= 0;
  // With times = 0 the duration is 0 and the inner action is never started or updated.
  return ActionInterval::initWithDuration(action->getDuration() * static_cast<float>(times));
}

Repeat* Repeat::clone() const {
  RefPtr<FiniteTimeAction> inner(cloneAs<FiniteTimeAction>(_inner.get()));
  return create(inner.get(), _times);
}

Repeat* Repeat::reverse() const {
  RefPtr<FiniteTimeAction> inner(reverseAs<FiniteTimeAction>(_inner.get()));
  return inner ? create(inner.get(), _times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  ++_run;
  _completed = 0;
  // Begins the first run only; update begins each later one after ending the run before it.
  if (_times > 0) _inner->startWithTarget(target);
}

void Repeat::stop() {
  ++_run;
  _inner->stop();
  ActionInterval::stop();
}

void Repeat::update(float t) {
  if (!_target || _times == 0) return;
  const uint32_t run = _run;
  FiniteTimeAction* inner = _inner.get();

  if (_innerInstant) {
    // Every run takes no time: they all happen now, once each.
    while (_completed < _times) {
      // The first run was already started by startWithTarget, so only later ones need a stop and a
      // new start.
      if (_completed > 0) {
        inner->stop();
        inner->startWithTarget(_target);
        if (!runIsCurrent(run)) return;
      }
      // Counted before it fires, so a nested update does not fire the same run again.
      ++_completed;
      inner->update(1);
      if (!runIsCurrent(run)) return;
    }
    return;
  }

  const float runs = t * static_cast<float>(_times);  // progress counted in runs
  // The slack is in seconds and is divided by the inner duration to match runs, which counts in
  // runs.
  const float eps = splitEpsilon(_duration) / inner->getDuration();
  // Completes the runs that time has passed, except the last. With a 2 second action, 3 times and
  // t = 0.75, runs is 2.25: two runs are ended here and the third gets 0.25.
  while (_completed + 1 < _times && runs + eps >= static_cast<float>(_completed + 1)) {
    inner->update(1);
    if (!runIsCurrent(run)) return;
    // Stop, count, start: the next run records the node's state after the previous one has reached
    // its end, which is what lets relative actions build up.
    inner->stop();
    ++_completed;
    inner->startWithTarget(_target);
    if (!runIsCurrent(run)) return;
  }
  float local = runs - static_cast<float>(_completed);
  if (_completed + 1 < _times) {
    local = std::min(1.0f, local);
  } else if (t == 1.0f) {
    // Gives the last run exactly 1, whatever rounding the subtraction left. Otherwise its progress
    // is not capped, so an overshoot reaches the inner action.
    local = 1.0f;
  }
  inner->update(local);
}

// --- RepeatForever -------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
  auto* a = new RepeatForever();
  return finishCreate(a, a->initWithAction(action));
}

bool RepeatForever::initWithAction(ActionInterval* action) {
  if (!require(action != nullptr, "RepeatForever: the action is null")) return false;
  _inner = action;
  // There is no overall length. Duration 0 does not end the action, because isDone is overridden
  // to return false.
  return ActionInterval::initWithDuration(0);
}

RepeatForever* RepeatForever::clone() const {
  RefPtr<ActionInterval> inner(cloneAs<ActionInterval>(_inner.get()));
  return create(inner.get());
}

RepeatForever* RepeatForever::reverse() const {
  RefPtr<ActionInterval> inner(reverseAs<ActionInterval>(_inner.get()));
  return inner ? create(inner.get()) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  ++_run;
  _inner->startWithTarget(target);
}

void RepeatForever::stop() {
  ++_run;
  _inner->stop();
  ActionInterval::stop();
}

// Overrides step and not update, as an endless action has no overall progress: the inner action
// keeps its own clock and gets the frame time directly.
void RepeatForever::step(float dt) {
  if (!_target) return;
  const uint32_t run = _run;
  ActionInterval* inner = _inner.get();
  inner->step(dt);
  if (!runIsCurrent(run)) return;
  while (inner->isDone()) {
    // Start the next run with whatever time this frame had left after the run ended.
    float over = inner->getElapsed() - inner->getDuration();
    // The time left over is read before the restart, because the new run begins with a fresh
    // clock. A 0.5 second action standing at 1.6 seconds leaves 1.1 for the next run.
    inner->stop();
    inner->startWithTarget(_target);
    if (!runIsCurrent(run)) return;
    // A run that takes no time happens once a frame; rounding noise is not time left over.
    if (inner->getDuration() <= 0 || over <= 1e-6f) break;
    // May finish the new run too, in which case the loop goes round again with a smaller
    // remainder.
    inner->step(over);
    if (!runIsCurrent(run)) return;
  }
}

}  // namespace eng
