#pragma once
// Small helpers shared by the field elements: frame animations by base name and one-shot
// sequences that still reach their end when the animation's frames are missing.
#include <functional>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"

namespace qv::phyanim {

// The frames "<base>_0.png", "<base>_1.png", … up to the first missing one, or null.
eng::Animate* frameAnimate(const std::string& base, float delay = 0.1f, unsigned loops = 1);
// As frameAnimate, or a zero-length pause when the frames are missing, so that a sequence built
// on it still runs its later steps.
eng::FiniteTimeAction* frameAnimateOrSkip(const std::string& base, float delay = 0.1f, unsigned loops = 1);
eng::CallFunc* call(std::function<void()> fn);

}  // namespace qv::phyanim
