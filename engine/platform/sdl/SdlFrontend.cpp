#include "engine/platform/sdl/SdlFrontend.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/platform/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gles2/GLES2Renderer.h"
#include "engine/render/gles2/SdlCodecs.h"

namespace eng {
namespace {

SDL_Window* win(void* w) { return static_cast<SDL_Window*>(w); }

#if defined(__GLIBC__)
// Blocks from this size up get memory of their own, given back when they are freed.
constexpr int kBigBlockBytes = 256 * 1024;
#endif

KeyCode mapKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::KEY_BACK;
    case SDLK_BACKSPACE: return KeyCode::KEY_BACKSPACE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::KEY_RETURN;
    case SDLK_TAB: return KeyCode::KEY_TAB;
    case SDLK_MENU: return KeyCode::KEY_MENU;
    case SDLK_SPACE: return KeyCode::KEY_SPACE;
    case SDLK_LEFT: return KeyCode::KEY_LEFT_ARROW;
    case SDLK_RIGHT: return KeyCode::KEY_RIGHT_ARROW;
    case SDLK_UP: return KeyCode::KEY_UP_ARROW;
    case SDLK_DOWN: return KeyCode::KEY_DOWN_ARROW;
    case SDLK_PAUSE: return KeyCode::KEY_PAUSE;
    case SDLK_SCROLLLOCK: return KeyCode::KEY_SCROLL_LOCK;
    case SDLK_PRINTSCREEN: return KeyCode::KEY_PRINT;
    case SDLK_SYSREQ: return KeyCode::KEY_SYSREQ;
    default: return KeyCode::KEY_NONE;
  }
}

}  // namespace

SdlFrontend::SdlFrontend() = default;

SdlFrontend::~SdlFrontend() { shutdown(); }

void SdlFrontend::computeFrame(int dw, int dh, float designWidth, float designHeight, int& x, int& y, int& w,
                               int& h) {
  x = y = 0;
  w = dw;
  h = dh;
  if (dw <= 0 || dh <= 0 || designWidth <= 0 || designHeight <= 0) return;
  // Wider than the design: keep the whole design height visible, bars left and right.
  if (static_cast<double>(dw) * designHeight > static_cast<double>(dh) * designWidth) {
    w = static_cast<int>(std::lround(dh * designWidth / designHeight));
    if (w < 1) w = 1;
    x = (dw - w) / 2;
  }
}

bool SdlFrontend::init(const Options& options) {
  if (_window) return true;
  _options = options;
#if defined(__GLIBC__)
  // Decoded pictures, and under a software rasteriser the textures too, are blocks of hundreds of
  // kilobytes to megabytes. glibc's threshold for giving such blocks pages of their own rises to
  // the size of the largest one freed, after which every later picture lands in the heap, where
  // freeing it rarely gives the memory back: the resident size then keeps the high-water mark of
  // every loading phase. A fixed threshold keeps big blocks in mappings of their own.
  static const bool thresholdSet = mallopt(M_MMAP_THRESHOLD, kBigBlockBytes) == 1;
  (void)thresholdSet;
#endif
  installSdlCodecs();
  static bool weChoseOffscreen = false;
  if (options.offscreen) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    weChoseOffscreen = true;
  } else if (weChoseOffscreen) {
    // An earlier offscreen run in this process must not turn the window invisible.
    unsetenv("SDL_VIDEODRIVER");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
    weChoseOffscreen = false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log("display: cannot start video (%s)", SDL_GetError());
    return false;
  }
  _sdlStarted = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!options.offscreen && driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
    // SDL falls back to an invisible driver when there is no display; a window there is useless.
    log("display: no display to open a window on (SDL found only its \"%s\" driver)", driver);
    shutdown();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (!options.offscreen) flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  int w = options.width > 0 ? options.width : 480, h = options.height > 0 ? options.height : 800;
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        flags);
  if (!window) {
    log("display: cannot open a %s of %d x %d (%s)", options.offscreen ? "offscreen surface" : "window", w, h,
        SDL_GetError());
    shutdown();
    return false;
  }
  _window = window;
  SDL_GLContext ctx = SDL_GL_CreateContext(window);
  if (!ctx) {
    log("display: no OpenGL ES 2.0 context (%s)", SDL_GetError());
    shutdown();
    return false;
  }
  _context = ctx;
  SDL_GL_MakeCurrent(window, ctx);
  if (!options.offscreen) SDL_GL_SetSwapInterval(1);

  GLES2Renderer* renderer = GLES2Renderer::create();
  if (!renderer) {
    shutdown();
    return false;  // the renderer said why
  }
  _renderer = renderer;
  if (options.offscreen) {
    // Nothing shows an offscreen frame, so nothing ends it: a software rasteriser then keeps
    // queueing every frame's work and memory grows with play (a flush alone does not retire it,
    // and the offscreen surface's swap does nothing). Each frame is swapped and waited for; the
    // surface is a single buffer, so the frame just drawn stays readable for screenshots.
    renderer->setFramePresenter([this, window, renderer] {
      SDL_GL_SwapWindow(window);
      renderer->finish();
      afterFrame();
    });
  }
  Director::getInstance()->setRenderer(renderer);
  applyDrawableSize();
  _quit = false;
  _inBackground = _minimized = _mouseDown = false;
  _fingerId = -1;
  _lastScene = nullptr;
  _releasePending = false;
  return true;
}

void SdlFrontend::afterFrame() {
  // The frame after the running scene changed, the old scene is gone (a transition has let go
  // of it too): textures only it used are released, and so are the heap pages freed with it.
  // A texture asked for again later is loaded again.
  const void* scene = Director::getInstance()->getRunningScene();
  if (scene != _lastScene) {
    _lastScene = scene;
    _releasePending = true;
    return;
  }
  if (!_releasePending) return;
  _releasePending = false;
  TextureCache::getInstance().removeUnusedTextures();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void SdlFrontend::applyDrawableSize() {
  if (!_window) return;
  SDL_GL_GetDrawableSize(win(_window), &_drawableWidth, &_drawableHeight);
  Director* d = Director::getInstance();
  Size design = d->getDesignResolutionSize();
  computeFrame(_drawableWidth, _drawableHeight, design.width, design.height, _frameX, _frameY, _frameWidth,
               _frameHeight);
  if (_frameWidth <= 0 || _frameHeight <= 0) return;  // minimised to nothing
  d->setFrameSize(static_cast<float>(_frameWidth), static_cast<float>(_frameHeight));
  if (_renderer) _renderer->setViewport(_drawableWidth, _drawableHeight, _frameX, _frameY);
}

Vec2 SdlFrontend::windowToDesign(float wx, float wy) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(win(_window), &ww, &wh);
  float px = ww > 0 ? wx * static_cast<float>(_drawableWidth) / static_cast<float>(ww) : wx;
  float py = wh > 0 ? wy * static_cast<float>(_drawableHeight) / static_cast<float>(wh) : wy;
  // Pixel coordinates inside the frame, origin top-left.
  float frameTop = static_cast<float>(_drawableHeight - _frameY - _frameHeight);
  return Director::getInstance()->convertFramePointToDesign(Vec2(px - static_cast<float>(_frameX), py - frameTop));
}

void SdlFrontend::handleEvent(const void* ev, Application* app) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
  EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
  auto enterBackground = [&] {
    if (_inBackground) return;
    _inBackground = true;
    if (app) app->applicationDidEnterBackground();
  };
  auto enterForeground = [&] {
    if (!_inBackground) return;
    _inBackground = false;
    if (app) app->applicationWillEnterForeground();
  };
  switch (e.type) {
    case SDL_QUIT:
      _quit = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      enterBackground();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      enterForeground();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          enterBackground();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          _minimized = true;
          enterBackground();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          enterForeground();
          break;
#ifdef __EMSCRIPTEN__
        case SDL_WINDOWEVENT_HIDDEN:  // the page is hidden (another tab, the phone's home screen)
          enterBackground();
          break;
        case SDL_WINDOWEVENT_SHOWN:
          enterForeground();
          break;
#endif
        case SDL_WINDOWEVENT_RESTORED:
          _minimized = false;
          enterForeground();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          applyDrawableSize();
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || _fingerId >= 0) break;
      _mouseDown = true;
      dispatcher->dispatchTouch(EventTouch::EventCode::BEGAN,
                                windowToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
      dispatcher->dispatchTouch(EventTouch::EventCode::MOVED,
                                windowToDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !_mouseDown) break;
      _mouseDown = false;
      dispatcher->dispatchTouch(EventTouch::EventCode::ENDED,
                                windowToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int ww = 1, wh = 1;
      SDL_GetWindowSize(win(_window), &ww, &wh);
      Vec2 p = windowToDesign(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
      if (e.type == SDL_FINGERDOWN) {
        if (_fingerId >= 0 || _mouseDown) break;  // one touch at a time
        _fingerId = static_cast<int64_t>(e.tfinger.fingerId);
        dispatcher->dispatchTouch(EventTouch::EventCode::BEGAN, p);
      } else if (static_cast<int64_t>(e.tfinger.fingerId) == _fingerId) {
        if (e.type == SDL_FINGERMOTION) {
          dispatcher->dispatchTouch(EventTouch::EventCode::MOVED, p);
        } else {
          _fingerId = -1;
          dispatcher->dispatchTouch(EventTouch::EventCode::ENDED, p);
        }
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) break;
      KeyCode code = mapKey(e.key.keysym.sym);
      if (code != KeyCode::KEY_NONE) dispatcher->dispatchKey(code, e.type == SDL_KEYDOWN);
      break;
    }
    default:
      break;
  }
}

int SdlFrontend::run(Application& app) {
  if (!_window) {
    log("display: run() called before a successful init()");
    return 1;
  }
  // In a window, a texture that is still decoding must not hold a frame.
  TextureCache::getInstance().setAsyncTiming(TextureCache::AsyncTiming::WHEN_READY);
  if (!app.applicationDidFinishLaunching()) {
    log("application: launch failed");
    return 1;
  }
#ifdef __EMSCRIPTEN__
  // The browser calls each frame (at the display's rate); this never returns, and main's stack
  // and everything on it stay alive.
  struct Loop {
    SdlFrontend* self;
    Application* app;
  };
  static Loop loop;
  loop = {this, &app};
  emscripten_set_main_loop_arg(
      [](void* arg) {
        Loop* l = static_cast<Loop*>(arg);
        SDL_Event e;
        while (SDL_PollEvent(&e)) l->self->handleEvent(&e, l->app);
        if (!l->self->_minimized) l->self->renderFrame();
      },
      &loop, 0, 1);
  return 0;
#endif
  const Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  _quit = false;
  while (!_quit) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(&e, &app);
    if (_quit) break;
    if (_minimized) {
      SDL_Delay(50);
      last = SDL_GetPerformanceCounter();
      continue;
    }
    renderFrame();
    // Keep to the frame interval even where the swap does not wait for the display.
    double interval = Director::getInstance()->getAnimationInterval();
    double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - last) / static_cast<double>(freq);
    if (elapsed < interval) SDL_Delay(static_cast<Uint32>((interval - elapsed) * 1000.0));
    last = SDL_GetPerformanceCounter();
  }
  app.applicationWillTerminate();
  return 0;
}

void SdlFrontend::renderFrame() {
  if (!_window) return;
  Director::getInstance()->mainLoop();
  // Offscreen frames are swapped by the renderer's presenter as each one ends.
  if (!_options.offscreen) {
    SDL_GL_SwapWindow(win(_window));
    afterFrame();
  }
}

bool SdlFrontend::saveScreenshot(const std::string& pngPath) {
  if (!_renderer) {
    log("screenshot %s: no renderer", pngPath.c_str());
    return false;
  }
  Image image;
  if (!_renderer->readPixels(image)) {
    log("screenshot %s: cannot read the frame back", pngPath.c_str());
    return false;
  }
  std::string error;
  if (!ImageCodec::savePng(image, pngPath, error)) {
    log("screenshot %s: %s", pngPath.c_str(), error.c_str());
    return false;
  }
  return true;
}

void SdlFrontend::makeCurrent() {
  if (_window && _context) SDL_GL_MakeCurrent(win(_window), static_cast<SDL_GLContext>(_context));
}

void SdlFrontend::shutdown() {
  Director* d = Director::getInstance();
  if (_renderer) {
    if (d->getRenderer() == _renderer.get()) d->setRenderer(nullptr);
    _renderer->releaseGpuObjects();  // while the context is current
    _renderer = nullptr;
  }
  if (_context) {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    _context = nullptr;
  }
  if (_window) {
    SDL_DestroyWindow(win(_window));
    _window = nullptr;
  }
  if (_sdlStarted) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    _sdlStarted = false;
  }
}

}  // namespace eng
