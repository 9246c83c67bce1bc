/*
 * Makes the autoreleased renderer that headless runs install; callers must retain it.
 */
#include "engine/render/null/NullRenderer.h"

namespace eng {

NullRenderer* NullRenderer::create() {
  auto* r = new NullRenderer();
  r->autorelease();
  return r;
}

}  // namespace eng
