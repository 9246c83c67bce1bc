// The SDL front end's input and lifecycle: SDL events pushed into the queue come out as the
// engine's touches, key codes and application hooks.
#include <SDL.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "RenderTestSupport.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/platform/Application.h"
#include "engine/render/TextureCache.h"
#include "engine/sched/Scheduler.h"

using namespace eng;

namespace {

// Drives the SDL front end with made-up events and compares what reaches the application with an
// exact list. `RecordingApp` writes each hook, touch and key into one `calls` vector, so the order
// across the different kinds is checked too. Its launch hook builds a scene with a touch and a
// keyboard listener, then hands `afterFirstFrame` to the scheduler; that function pushes the whole
// input in one go. A second test starts the demo program as a child process and reads its output
// and exit code.
class RecordingApp : public Application {
 public:
  std::vector<std::string> calls;
  std::function<void()> afterFirstFrame;
  bool applicationDidFinishLaunching() override {
    calls.push_back("launch");
    Scene* scene = Scene::create();
    auto* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [this](Touch* t, Event*) {
      record("began", t->getLocation());
      return true;
    };
    touch->onTouchMoved = [this](Touch* t, Event*) { record("moved", t->getLocation()); };
    touch->onTouchEnded = [this](Touch* t, Event*) { record("ended", t->getLocation()); };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, scene);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode k, Event*) { calls.push_back("key " + std::to_string(static_cast<int>(k))); };
    keys->onKeyReleased = [this](KeyCode k, Event*) { calls.push_back("up " + std::to_string(static_cast<int>(k))); };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    Director::getInstance()->runWithScene(scene);
    // The scene is running once the first frame is done; the input comes after that.
    Director::getInstance()->getScheduler()->performFunctionInMainThread(afterFirstFrame);
    return true;
  }
  void applicationDidEnterBackground() override { calls.push_back("background"); }
  void applicationWillEnterForeground() override { calls.push_back("foreground"); }
  void applicationWillTerminate() override { calls.push_back("terminate"); }

 private:
  // Rounds to the nearest whole unit, so a small floating-point error in the converted position
  // does not change the recorded text.
  void record(const char* what, const Vec2& p) {
    calls.push_back(std::string(what) + " " + std::to_string(static_cast<int>(std::lround(p.x))) + "," +
                    std::to_string(static_cast<int>(std::lround(p.y))));
  }
};

// `SDL_Event` is a union, so the type decides whether `motion` or `button` is filled in. Every
// motion carries the left-button mask, also one pushed after the button went up; such an event
// differs from a drag only by its place in the queue.
void pushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  }
  SDL_PushEvent(&e);
}

void pushKey(Uint32 type, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  SDL_PushEvent(&e);
}

void pushWindow(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  SDL_PushEvent(&e);
}

class Frontend : public qvtest::RenderTest {};

}  // namespace

TEST_F(Frontend, EventsBecomeTouchesKeysAndLifecycleHooks) {
  // Events left in SDL's queue from earlier would add entries to `calls` and break the exact
  // comparison.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  RecordingApp app;
  // Must be set before `run`, since the launch hook passes it to the scheduler.
  app.afterFirstFrame = [] {
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 700);  // window pixels, y down
    pushMouse(SDL_MOUSEMOTION, 150, 650);
    pushMouse(SDL_MOUSEBUTTONUP, 160, 640);
    pushMouse(SDL_MOUSEMOTION, 300, 300);  // no button held: no touch
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, true);  // auto-repeat is not a new press
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    pushKey(SDL_KEYDOWN, SDLK_AC_BACK);
    pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
    pushKey(SDL_KEYDOWN, SDLK_RETURN);
    pushKey(SDL_KEYDOWN, SDLK_F7);  // not mapped
    pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);  // already in the background: no second call
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    // The quit event goes in last, so the events queued ahead of it are handled before the run
    // ends.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  };
  EXPECT_EQ(frontend->run(app), 0);
  TextureCache::getInstance().setAsyncTiming(TextureCache::AsyncTiming::NEXT_FRAME);
  // Window y runs down and touch y runs up in a frame 800 high: 700 becomes 100, 650 becomes 150
  // and 640 becomes 160. Escape and the Back key both arrive as key 6. The four window events give
  // just one "background" and one "foreground".
  std::vector<std::string> want = {"launch",     "began 100,100", "moved 150,150", "ended 160,160",
                                   "key 6",      "up 6",          "key 6",         "key 7",
                                   "key 10",     "background",    "foreground",    "terminate"};
  EXPECT_EQ(app.calls, want);
}

// Without a display SDL would quietly fall back to an invisible driver; the window front end
// refuses instead, in one line, and the program says so.
TEST(FrontendWithoutDisplay, WindowInitFailsWithOneLine) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "a display is present";
  // The runtime directory does not exist, so no Wayland socket can be found through it. `2>&1`
  // brings stderr into the pipe, which is where the program prints its failure.
  std::string cmd = std::string("XDG_RUNTIME_DIR=/nonexistent ") + QV_RENDER_DEMO + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  int status = pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  size_t ours = 0;
  // The colon and space matter: the program's own "no display or no OpenGL ES 2.0" does not match
  // and is not counted here.
  for (size_t pos = 0; (pos = out.find("display: ", pos)) != std::string::npos; ++pos) ++ours;
  EXPECT_EQ(ours, 1u) << out;
  EXPECT_NE(out.find("no display or no OpenGL ES 2.0"), std::string::npos) << out;
}
