#pragma once
#include <vector>

#include "engine/actions/Action.h"
#include "engine/scene/Animation.h"

namespace eng {

class Sprite;

// Plays a frame animation on a sprite: each frame shows for its delay units × the delay per
// unit, the whole sequence `loops` times; the action lasts that long and ends on the last frame
// (or on the sprite's original frame when the animation restores it). On a node that is not a
// sprite it does nothing but take its time.
class Animate : public ActionInterval {
 public:
  // Null (one log line) without an animation or frames.
  static Animate* create(Animation* animation);
  bool initWithAnimation(Animation* animation);
  Animation* getAnimation() const { return _animation.get(); }
  // Index of the frame last shown, −1 before the first.
  int getCurrentFrameIndex() const { return _currentFrame; }

  // Shares this action's animation (frames are read, never changed, while playing).
  Animate* clone() const override;
  Animate* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 protected:
  Animate() = default;
  void showFrame(size_t index);

  RefPtr<Animation> _animation;
  std::vector<float> _splits;  // start of each frame as a fraction of one loop
  RefPtr<SpriteFrame> _originalFrame;
  Sprite* _sprite = nullptr;
  size_t _nextFrame = 0;
  unsigned _executedLoops = 0;
  int _currentFrame = -1;
};

}  // namespace eng
