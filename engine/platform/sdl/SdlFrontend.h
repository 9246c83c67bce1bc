#pragma once
#include <cstdint>
#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace eng {

class Application;
class GLES2Renderer;

// The desktop front end: an SDL window (or SDL's offscreen surface) with an OpenGL ES 2.0
// context, the GLES2 renderer installed on the director, and input turned into the engine's
// single touch and key codes.
//
// The window keeps the 480-unit design width across the frame (fixed width); when the window is
// wider than the design's 480:800 aspect, the frame is narrowed to that aspect and centred
// with black bars beside it.
class SdlFrontend {
 public:
  struct Options {
    bool offscreen = false;
    int width = 480;
    int height = 800;
    std::string title = "Quorvelle";
  };

  SdlFrontend();
  ~SdlFrontend();
  SdlFrontend(const SdlFrontend&) = delete;
  SdlFrontend& operator=(const SdlFrontend&) = delete;

  // Creates the window and context and installs the renderer and frame size. False with one log
  // line when there is no display or no usable GL.
  bool init(const Options& options);
  bool isInitialized() const { return _window != nullptr; }
  // Window mode: launches the application and runs frames at 60 per second until the window
  // closes. Returns the exit status.
  int run(Application& app);
  // Asks run() to end after the current frame.
  void requestQuit() { _quit = true; }
  // One director frame; in window mode also shows it.
  void renderFrame();
  // Writes the last drawn frame as a PNG. False with one log line on failure.
  bool saveScreenshot(const std::string& pngPath);
  // Makes this front end's GL context current again (after another context was used).
  void makeCurrent();
  // Releases the renderer, context and window; the director is left without a renderer.
  void shutdown();

  GLES2Renderer* getRenderer() const { return _renderer.get(); }
  // Size in pixels of the drawable and of the frame inside it.
  int getDrawableWidth() const { return _drawableWidth; }
  int getDrawableHeight() const { return _drawableHeight; }

  // The frame rectangle (x, y from the drawable's bottom-left, width, height) that the
  // fixed-width policy and the letterbox give for a drawable (pure, for tests).
  static void computeFrame(int drawableWidth, int drawableHeight, float designWidth, float designHeight, int& x,
                           int& y, int& width, int& height);

 private:
  void applyDrawableSize();
  // Runs after each shown frame: releases what an old scene alone used.
  void afterFrame();
  void handleEvent(const void* sdlEvent, Application* app);
  Vec2 windowToDesign(float windowX, float windowY) const;

  void* _window = nullptr;    // SDL_Window*
  void* _context = nullptr;   // SDL_GLContext
  RefPtr<GLES2Renderer> _renderer;
  Options _options;
  bool _quit = false;
  bool _sdlStarted = false;
  bool _inBackground = false;
  bool _minimized = false;
  bool _mouseDown = false;
  int64_t _fingerId = -1;
  int _drawableWidth = 0, _drawableHeight = 0;
  int _frameX = 0, _frameY = 0, _frameWidth = 0, _frameHeight = 0;
  const void* _lastScene = nullptr;  // compared only, never used: the scene may be gone
  bool _releasePending = false;
};

}  // namespace eng
