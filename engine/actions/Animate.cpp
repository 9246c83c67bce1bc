/*
 * Plays a frame animation on a sprite by turning the action's progress into a frame index.
 * Initialisation precomputes where each frame starts within one loop and needs an animation with
 * at least one frame. Starting resets the playback cursor, and each update then moves that cursor
 * forward and swaps the sprite's picture only when a new frame is due. Stopping puts the original
 * picture back if the animation asks for it.
 */
#include "engine/actions/Animate.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace eng {

Animate* Animate::create(Animation* animation) {
  auto* a = new Animate();
  if (!a->initWithAnimation(animation)) {
    delete a;
    return nullptr;
  }
  a->autorelease();
  return a;
}

bool Animate::initWithAnimation(Animation* animation) {
  if (!animation || animation->getFrames().empty()) {
    log("Animate: %s", animation ? "the animation has no frames" : "no animation");
    return false;
  }
  _animation = animation;
  float total = animation->getTotalDelayUnits();
  _splits.clear();
  float acc = 0;
  for (const auto& f : animation->getFrames()) {
    // Delay units 1, 2, 1 add up to 4 and give the starts 0, 0.25 and 0.75. A zero total would
    // divide by zero, so every start becomes 0 then.
    _splits.push_back(total > 0 ? acc / total : 0);
    acc += f->getDelayUnits();
  }
  return ActionInterval::initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
}

// The clone plays the same animation object: the animation is read, never changed, by the
// actions that play it, and copying every frame made each idle face (re)started cost a
// thousand instructions.
Animate* Animate::clone() const { return create(_animation.get()); }

Animate* Animate::reverse() const {
  std::vector<AnimationFrame*> frames;
  const auto& src = _animation->getFrames();
  for (auto it = src.rbegin(); it != src.rend(); ++it) frames.push_back((*it)->clone());
  Animation* a = Animation::create(frames, _animation->getDelayPerUnit(), _animation->getLoops());
  a->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
  return create(a);
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _sprite = dynamic_cast<Sprite*>(target);
  _originalFrame = nullptr;
  if (_sprite && _animation->getRestoreOriginalFrame()) _originalFrame = _sprite->getSpriteFrame();
  _nextFrame = 0;
  _executedLoops = 0;
  _currentFrame = -1;
}

void Animate::stop() {
  // Must run before _sprite is cleared; a second stop finds no sprite and restores nothing.
  if (_sprite && _originalFrame && _animation->getRestoreOriginalFrame()) _sprite->setSpriteFrame(_originalFrame.get());
  _sprite = nullptr;
  ActionInterval::stop();
}

void Animate::showFrame(size_t index) {
  _currentFrame = static_cast<int>(index);
  if (_sprite) _sprite->setSpriteFrame(_animation->getFrames()[index]->getSpriteFrame());
}

void Animate::update(float t) {
  const size_t n = _splits.size();
  if (n == 0) return;
  // Handled apart because at t = 1 the loop arithmetic below would yield local 0 of one loop too
  // many, which is the first frame.
  if (t >= 1.0f) {
    // The end: the last frame of the last loop.
    if (_currentFrame != static_cast<int>(n - 1)) showFrame(n - 1);
    return;
  }
  unsigned loops = _animation->getLoops();
  double scaled = static_cast<double>(t) * loops;
  unsigned loop = static_cast<unsigned>(std::floor(scaled));
  if (loop > _executedLoops) {
    _nextFrame = 0;
    _executedLoops = loop;
  }
  float local = static_cast<float>(scaled - loop);
  // Passes over frames whose time is already gone, so a long step shows only the latest. With
  // starts 0, 0.25, 0.75, two loops and t = 0.7, scaled is 1.4 and local 0.4: frame 0 is skipped
  // and frame 1 shown.
  for (size_t i = _nextFrame; i < n; ++i) {
    if (_splits[i] <= local) {
      _nextFrame = i + 1;
      if (i + 1 >= n || _splits[i + 1] > local) {
        showFrame(i);
        break;
      }
    } else {
      break;
    }
  }
}

}  // namespace eng
