/*
 * Plays keyframed tracks on the nodes below a target. The play and goto calls set a frame range
 * and a position, step() moves the position by elapsed time, and applyFrame() passes the tracks
 * that reach into the range to applyTrack(), which blends two keys and writes the result to the
 * node. Tracks, resolved nodes and last image keys share one index. A range may be chosen before
 * the action starts; startWithTarget() then shows its current frame.
 */
#include "engine/ui/Timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"

namespace eng::ui {
namespace {
// Frame positions accumulate 1/60 s steps; a hair of slack keeps "frame 30 after 30 frames" exact.
constexpr double kFrameSlack = 1e-4;

float lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

Timeline* Timeline::create(std::shared_ptr<const TimelineData> data) {
  if (!data) return nullptr;
  auto* t = new Timeline();
  t->_data = std::move(data);
  // The animation list is copied, so adding or removing one here leaves the shared data and other
  // timelines alone.
  t->_animations = t->_data->animations;
  t->_end = t->_data->duration;
  t->autorelease();
  return t;
}

// The copy takes the animation list and speed, but starts unplayed at frame 0 and without
// callbacks.
Timeline* Timeline::clone() const {
  Timeline* t = create(_data);
  if (!t) return nullptr;
  t->_animations = _animations;
  t->_speed = _speed;
  return t;
}

// --- action --------------------------------------------------------------------------------

void Timeline::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  _targets.clear();
  // -1 matches no key index, so the first image key applied after a start is loaded.
  _lastImageKey.assign(_data->tracks.size(), -1);
  // A name that isn't found still takes a slot, which keeps _targets lined up with the tracks.
  for (const auto& track : _data->tracks) _targets.emplace_back(seekNodeByName(target, track.target));
  // A timeline that was never positioned or played leaves the nodes as they are.
  if (_playing || _position != 0) applyFrame(_position);
}

void Timeline::stop() {
  _targets.clear();
  Action::stop();
}

void Timeline::step(float dt) {
  if (!_playing || _paused || !_data) return;
  // At 60 frames a second and speed 1, a dt of 0.5 s adds 30 frames.
  _position += static_cast<double>(dt) * _data->fps * _speed;
  if (_position + kFrameSlack < _end) {
    applyFrame(_position);
    return;
  }
  if (_loop && _end > _start) {
    // The overshoot is carried into the next round: in the range 10 to 40, position 41.5 becomes
    // 11.5.
    double length = _end - _start;
    while (_position + kFrameSlack >= _end) _position -= length;
    applyFrame(_position);
    return;
  }
  // An empty looped range has length 0, which the subtraction above could never get past; it stays
  // on its one frame and keeps playing.
  if (_loop) {
    _position = _start;
    applyFrame(_position);
    return;
  }
  reachedEnd();
}

void Timeline::reachedEnd() {
  // Overshoot is dropped, so a long step still shows exactly the end frame.
  _position = _end;
  applyFrame(_position);
  // Cleared before the callbacks, so one of them can start another animation without having it
  // switched off here.
  _playing = false;
  // A callback may drop the last outside reference; this one keeps the timeline alive until the
  // function returns.
  RefPtr<Timeline> hold(this);
  // Copied because a callback that calls play() changes _playingName.
  std::string name = _playingName;
  if (!name.empty()) {
    auto it = _endCallbacks.find(name);
    if (it != _endCallbacks.end() && it->second) {
      auto cb = it->second;
      cb();
    }
  }
  // Read after the end callback has run, so it sees a last-frame callback set or cleared there,
  // and it runs even if a new play has begun.
  if (_lastFrameCallback) {
    auto cb = _lastFrameCallback;
    cb();
  }
}

// --- playing -------------------------------------------------------------------------------

bool Timeline::play(const std::string& name, bool loop) {
  for (const auto& info : _animations) {
    if (info.name != name) continue;
    gotoFrameAndPlay(info.startIndex, info.endIndex, info.startIndex, loop);
    // Set after gotoFrameAndPlay(), which clears the name; ranges started by number therefore run
    // no named end callback.
    _playingName = name;
    return true;
  }
  eng::log("timeline: no animation named \"%s\"", name.c_str());
  return false;
}

void Timeline::gotoFrameAndPlay(int startIndex, bool loop) {
  gotoFrameAndPlay(startIndex, std::max(startIndex, getDuration()), startIndex, loop);
}

void Timeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop) {
  gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

void Timeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentIndex, bool loop) {
  // The range is forced into order: -5 to 20 becomes 0 to 20, and 10 to 3 becomes 10 to 10.
  _start = std::max(0, startIndex);
  _end = std::max(_start, endIndex);
  _position = std::clamp(currentIndex, _start, _end);
  _loop = loop;
  _playing = true;
  _paused = false;
  _playingName.clear();
  // Before the action starts there are no nodes to write to; startWithTarget() applies the
  // position later.
  if (_target) applyFrame(_position);
}

void Timeline::gotoFrameAndPause(int frame) {
  // Both ends move to the frame, so applyFrame() only touches tracks whose keys span it: one with
  // keys from 0 to 20 is left alone at frame 30.
  _start = _end = std::max(0, frame);
  _position = _start;
  _playing = false;
  _playingName.clear();
  if (_target) applyFrame(_position);
}

void Timeline::pause() { _paused = true; }
void Timeline::resume() { _paused = false; }

// The slack counts 29.99995 as frame 30, in line with step().
int Timeline::getCurrentFrame() const { return static_cast<int>(std::floor(_position + kFrameSlack)); }

// --- named animations ----------------------------------------------------------------------

bool Timeline::isAnimationInfoExists(const std::string& name) const {
  return std::any_of(_animations.begin(), _animations.end(), [&](const AnimationInfo& a) { return a.name == name; });
}

AnimationInfo Timeline::getAnimationInfo(const std::string& name) const {
  for (const auto& a : _animations)
    if (a.name == name) return a;
  return {};
}

void Timeline::addAnimationInfo(const AnimationInfo& info) {
  // Replacing an animation also drops its end callback, so the callback has to be set after this
  // call.
  removeAnimationInfo(info.name);
  _animations.push_back(info);
}

void Timeline::removeAnimationInfo(const std::string& name) {
  _animations.erase(std::remove_if(_animations.begin(), _animations.end(),
                                   [&](const AnimationInfo& a) { return a.name == name; }),
                    _animations.end());
  _endCallbacks.erase(name);
}

std::vector<std::string> Timeline::getAnimationNames() const {
  std::vector<std::string> out;
  for (const auto& a : _animations) out.push_back(a.name);
  return out;
}

void Timeline::setAnimationEndCallFunc(const std::string& name, std::function<void()> callback) {
  _endCallbacks[name] = std::move(callback);
}

// --- applying frames -----------------------------------------------------------------------

void Timeline::applyFrame(double frame) {
  if (!_data) return;
  // After stop() _targets is empty, and its size check turns this loop into a no-op.
  for (size_t i = 0; i < _data->tracks.size() && i < _targets.size(); ++i) {
    const auto& keys = _data->tracks[i].keys;
    if (keys.empty() || !_targets[i]) continue;
    // Only the tracks that reach into the range being played.
    if (keys.back().frame < _start || keys.front().frame > _end) continue;
    applyTrack(i, frame);
  }
}

void Timeline::applyTrack(size_t index, double frame) {
  using P = TimelineData::Property;
  const auto& track = _data->tracks[index];
  const auto& keys = track.keys;
  Node* node = _targets[index].get();

  // The segment the frame falls in: keys[a] .. keys[b], eased progress t.
  size_t a = 0, b = 0;
  float t = 0;
  // At or beyond either end, both keys are the same one and t stays 0, so the blends below give
  // that key's value.
  if (frame <= keys.front().frame) {
    a = b = 0;
  } else if (frame >= keys.back().frame) {
    a = b = keys.size() - 1;
  } else {
    // Finds the first key later than the frame. With keys at 0, 10 and 30, frame 15 gives b = 2, a
    // = 1 and raw 5 / 20 = 0.25. Strictly increasing key frames keep the divisor above zero.
    auto it = std::upper_bound(keys.begin(), keys.end(), frame,
                               [](double f, const TimelineData::Key& k) { return f < k.frame; });
    b = static_cast<size_t>(it - keys.begin());
    a = b - 1;
    float raw = static_cast<float>((frame - keys[a].frame) / (keys[b].frame - keys[a].frame));
    t = keys[a].ease.apply(raw);
  }
  const auto& ka = keys[a];
  const auto& kb = keys[b];

  switch (track.property) {
    case P::POSITION: {
      Size parent = node->getParent() ? node->getParent()->getContentSize() : Size::ZERO;
      // Each key is resolved to units before blending, so a fraction and a plain value can mix:
      // 0.5 of a 400 wide parent to 100 is 150 halfway. Without a parent, fractions give 0.
      auto axis = [&](const TimelineData::Key& k, int i) {
        float extent = i == 0 ? parent.width : parent.height;
        return k.percent[i] ? k.v[i] * extent : k.v[i];
      };
      node->setPosition(lerp(axis(ka, 0), axis(kb, 0), t), lerp(axis(ka, 1), axis(kb, 1), t));
      break;
    }
    case P::SCALE:
      node->setScale(lerp(ka.v[0], kb.v[0], t), lerp(ka.v[1], kb.v[1], t));
      break;
    case P::ROTATION:
      node->setRotation(lerp(ka.v[0], kb.v[0], t));
      break;
    case P::OPACITY:
      // Rounded and clamped before the cast, since converting an out-of-range float to uint8_t is
      // undefined; 127.5 becomes 128.
      node->setOpacity(static_cast<uint8_t>(clampf(std::round(lerp(ka.v[0], kb.v[0], t)), 0, 255)));
      break;
    case P::COLOR: {
      auto c = [&](int i) { return static_cast<uint8_t>(clampf(std::round(lerp(ka.v[i], kb.v[i], t)), 0, 255)); };
      node->setColor(Color3B(c(0), c(1), c(2)));
      break;
    }
    case P::VISIBLE:
      // Visibility isn't blended: the earlier key holds until the eased progress reaches 1.
      node->setVisible((t >= 1 ? kb : ka).v[0] != 0);
      break;
    case P::IMAGE: {
      int k = static_cast<int>(t >= 1 ? b : a);
      // Frames are applied on every step, so the texture is loaded only when the key changes.
      if (_lastImageKey[index] == k) break;
      _lastImageKey[index] = k;
      const auto& key = keys[static_cast<size_t>(k)];
      if (auto* image = dynamic_cast<ImageView*>(node)) {
        image->loadTexture(key.image, key.imageType);
      } else if (auto* button = dynamic_cast<Button*>(node)) {
        button->loadTextureNormal(key.image, key.imageType);
      }
      break;
    }
  }
}

}  // namespace eng::ui
