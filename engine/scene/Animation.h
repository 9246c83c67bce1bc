#pragma once
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/scene/SpriteFrame.h"

namespace eng {

// One frame of a frame animation: a sprite frame shown for some delay units.
class AnimationFrame : public Ref {
 public:
  static AnimationFrame* create(SpriteFrame* frame, float delayUnits = 1, const ValueMap& userInfo = {});
  SpriteFrame* getSpriteFrame() const { return _frame.get(); }
  void setSpriteFrame(SpriteFrame* frame) { _frame = frame; }
  float getDelayUnits() const { return _delayUnits; }
  void setDelayUnits(float units) { _delayUnits = units; }
  const ValueMap& getUserInfo() const { return _userInfo; }
  AnimationFrame* clone() const { return create(_frame.get(), _delayUnits, _userInfo); }

 protected:
  AnimationFrame() = default;
  RefPtr<SpriteFrame> _frame;
  float _delayUnits = 1;
  ValueMap _userInfo;
};

// A sequence of sprite frames with a delay per unit and a loop count (at least 1). One loop
// lasts total delay units × delay per unit.
class Animation : public Ref {
 public:
  static Animation* create();
  static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0,
                                           unsigned loops = 1);
  static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops = 1);
  // The frames "<baseName>_0.png", "<baseName>_1.png", … from the sprite-frame cache, up to the
  // first missing index. Null (and one log line) when not even "<baseName>_0.png" exists.
  static Animation* createWithFrameNames(const std::string& baseName, float delayPerUnit = 0.1f, unsigned loops = 1);

  void addSpriteFrame(SpriteFrame* frame);
  void addSpriteFrameWithFile(const std::string& file);
  void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);
  const std::vector<RefPtr<AnimationFrame>>& getFrames() const { return _frames; }
  void setDelayPerUnit(float delay) { _delayPerUnit = delay < 0 ? 0 : delay; }
  float getDelayPerUnit() const { return _delayPerUnit; }
  float getTotalDelayUnits() const;
  // One loop, in seconds.
  float getDuration() const { return getTotalDelayUnits() * _delayPerUnit; }
  void setLoops(unsigned loops) { _loops = loops == 0 ? 1 : loops; }
  unsigned getLoops() const { return _loops; }
  // When set, the sprite gets back the frame it showed before the animation once it ends.
  void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
  bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
  Animation* clone() const;

 protected:
  Animation() = default;
  std::vector<RefPtr<AnimationFrame>> _frames;
  float _delayPerUnit = 0;
  unsigned _loops = 1;
  bool _restoreOriginalFrame = false;
};

// Animations by name.
class AnimationCache {
 public:
  static AnimationCache& getInstance();
  void addAnimation(Animation* animation, const std::string& name);
  // Null (silently) when there is none by that name.
  Animation* getAnimation(const std::string& name) const;
  void removeAnimation(const std::string& name);
  void removeAll();

 private:
  AnimationCache() = default;
  std::vector<std::pair<std::string, RefPtr<Animation>>> _animations;
};

}  // namespace eng
