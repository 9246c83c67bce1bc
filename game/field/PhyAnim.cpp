/*
 * Builds frame animations by base name and wraps callbacks as actions. ObsIce and KeyHole put the
 * callback that makes them inactive behind frameAnimateOrSkip, so its zero-length fallback lets
 * them finish without any frames.
 */
#include "game/field/PhyAnim.h"

#include "engine/scene/Animation.h"

namespace qv::phyanim {

eng::Animate* frameAnimate(const std::string& base, float delay, unsigned loops) {
  eng::Animation* animation = eng::Animation::createWithFrameNames(base, delay, loops);
  return animation ? eng::Animate::create(animation) : nullptr;
}

eng::FiniteTimeAction* frameAnimateOrSkip(const std::string& base, float delay, unsigned loops) {
  if (eng::Animate* a = frameAnimate(base, delay, loops)) return a;
  return eng::DelayTime::create(0);
}

eng::CallFunc* call(std::function<void()> fn) { return eng::CallFunc::create(std::move(fn)); }

}  // namespace qv::phyanim
