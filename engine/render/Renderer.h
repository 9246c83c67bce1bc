#pragma once
#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace eng {

// What the director draws a frame through. Back ends: null (headless) and GLES2.
class Renderer : public Ref {
 public:
  // Starts a frame of the given pixel size, cleared to the colour.
  virtual void beginFrame(int pixelWidth, int pixelHeight, const Color4F& clear) = 0;
  // Flushes what was submitted in the frame.
  virtual void endFrame() = 0;
  // True when draw calls do nothing (the headless runner skips visiting the scene then).
  virtual bool isNull() const { return false; }

 protected:
  Renderer() = default;
};

}  // namespace eng
