#pragma once
#include <functional>

#include "engine/base/Math.h"

namespace eng {

class Renderer;

// Drawing entry points that core nodes use without knowing the back end. The GPU back end
// installs them; in a headless run they stay empty and nothing is drawn.
struct DrawHooks {
  static inline std::function<void(Renderer*, const AffineTransform&, const Rect&, const Color4B&, float globalZ)>
      solidRect;
};

}  // namespace eng
