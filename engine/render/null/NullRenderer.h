#pragma once
#include "engine/render/Renderer.h"

namespace eng {

// The renderer of headless runs: draws nothing, and says so, so the director does not even
// visit the scene. Textures made while it is installed keep their size but not their pixels.
class NullRenderer : public Renderer {
 public:
  static NullRenderer* create();
  bool isNull() const override { return true; }

 protected:
  NullRenderer() = default;
};

}  // namespace eng
