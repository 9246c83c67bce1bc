/*
 * Builds sprite-frame sequences and keeps them by name. The filled factories start from the empty
 * create(), skip null frames and pass delay and loops through the setters, which turn a negative
 * delay into 0 and zero loops into 1. New objects come back autoreleased, so a caller that wants
 * to keep one must retain it or hand it to the cache.
 */
#include "engine/scene/Animation.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"

namespace eng {

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits, const ValueMap& userInfo) {
  auto* f = new AnimationFrame();
  f->_frame = frame;
  f->_delayUnits = delayUnits;
  f->_userInfo = userInfo;
  f->autorelease();
  return f;
}

Animation* Animation::create() {
  auto* a = new Animation();
  a->autorelease();
  return a;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
  Animation* a = create();
  for (SpriteFrame* f : frames)
    if (f) a->addSpriteFrame(f);
  a->setDelayPerUnit(delayPerUnit);
  a->setLoops(loops);
  return a;
}

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops) {
  Animation* a = create();
  for (AnimationFrame* f : frames)
    if (f) a->_frames.emplace_back(f);
  a->setDelayPerUnit(delayPerUnit);
  a->setLoops(loops);
  return a;
}

Animation* Animation::createWithFrameNames(const std::string& baseName, float delayPerUnit, unsigned loops) {
  std::vector<SpriteFrame*> frames;
  SpriteFrameCache& cache = SpriteFrameCache::getInstance();
  // One buffer for the names: "<base>_" stays, the number and ".png" are rewritten.
  std::string name = baseName + "_";
  // Length of "<base>_"; cutting back to it turns "walk_9.png" into "walk_" before "10.png" is
  // appended.
  const size_t stem = name.size();
  char digits[16];
  for (int i = 0;; ++i) {
    const int len = std::snprintf(digits, sizeof digits, "%d", i);
    name.resize(stem);
    name.append(digits, static_cast<size_t>(len)).append(".png");
    SpriteFrame* f = cache.getSpriteFrameByName(name);
    // A gap ends the sequence: with walk_0, walk_1 and walk_3 cached, the result has two frames.
    if (!f) break;
    frames.push_back(f);
  }
  if (frames.empty()) {
    log("animation %s: no sprite frame %s_0.png", baseName.c_str(), baseName.c_str());
    return nullptr;
  }
  return createWithSpriteFrames(frames, delayPerUnit, loops);
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
  if (frame) _frames.emplace_back(AnimationFrame::create(frame, 1));
}

void Animation::addSpriteFrameWithFile(const std::string& file) {
  Texture2D* tex = TextureCache::getInstance().addImage(file);
  addSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(Vec2::ZERO, tex->getContentSize())));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
  addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

// Summed afresh on every call, so later edits to a frame's units count. Units 1, 2 and 1 give 4,
// which at 0.1 s per unit is a 0.4 s loop.
float Animation::getTotalDelayUnits() const {
  float total = 0;
  for (const auto& f : _frames) total += f->getDelayUnits();
  return total;
}

// The AnimationFrame objects are copied, so changing delays in the clone leaves the source alone;
// the sprite frames themselves are shared.
Animation* Animation::clone() const {
  Animation* a = create();
  for (const auto& f : _frames) a->_frames.emplace_back(f->clone());
  a->_delayPerUnit = _delayPerUnit;
  a->_loops = _loops;
  a->_restoreOriginalFrame = _restoreOriginalFrame;
  return a;
}

AnimationCache& AnimationCache::getInstance() {
  static AnimationCache cache;
  return cache;
}

// Replaces the entry in place when the name is taken, so names stay unique and removeAnimation()
// may stop at its first match. A null animation leaves an existing entry as it was.
void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
  if (!animation) return;
  for (auto& [n, a] : _animations)
    if (n == name) {
      a = animation;
      return;
    }
  _animations.emplace_back(name, animation);
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
  for (const auto& [n, a] : _animations)
    if (n == name) return a.get();
  return nullptr;
}

void AnimationCache::removeAnimation(const std::string& name) {
  for (size_t i = 0; i < _animations.size(); ++i)
    if (_animations[i].first == name) {
      _animations.erase(_animations.begin() + static_cast<long>(i));
      return;
    }
}

void AnimationCache::removeAll() { _animations.clear(); }

}  // namespace eng
