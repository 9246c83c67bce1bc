// The drawing demo on its own: `render_demo` opens a window; `render_demo --offscreen
// --frames N --screenshot out.png` draws N frames without a display and saves the last one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/mixer/MixerAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/sdl/SdlFrontend.h"
#include "engine/render/gles2/GLES2Renderer.h"
#include "game/demo/DemoScene.h"

namespace {
// Reads the command line, starts an SDL front end and runs the demo scene through the application
// hooks. With a window, `frontend.run` takes the app and its result becomes the exit code.
// Offscreen, `main` does that work by hand: it calls the launch hook, renders a fixed number of
// frames, sends one tap, and then saves and reports. The asset search path is set before either
// route, because the launch hook creates the scene.
class DemoApp : public eng::Application {
 public:
  bool applicationDidFinishLaunching() override {
    eng::Director::getInstance()->runWithScene(qv::DemoScene::create());
    return true;
  }
  void applicationDidEnterBackground() override { eng::Director::getInstance()->pause(); }
  void applicationWillEnterForeground() override { eng::Director::getInstance()->resume(); }
};
}  // namespace

int main(int argc, char** argv) {
  bool offscreen = false;
  int frames = 60;
  std::string shot;
  // An option with a value takes the next argument through `++i`. If `--frames` or `--screenshot`
  // comes last, its `i + 1 < argc` test fails and it ends in the usage message with exit code 2.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--offscreen")) offscreen = true;
    else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) shot = argv[++i];
    else {
      std::fprintf(stderr, "usage: render_demo [--offscreen] [--frames N] [--screenshot FILE.png]\n");
      return 2;
    }
  }
  eng::FileUtils::getInstance().setSearchPaths({eng::FileUtils::findAssetsDir()});
  eng::SdlFrontend frontend;
  eng::SdlFrontend::Options options;
  options.offscreen = offscreen;
  options.title = "Quorvelle drawing demo";
  if (!frontend.init(options)) {
    std::fprintf(stderr, "render_demo: no display or no OpenGL ES 2.0 here\n");
    return 1;
  }
  DemoApp app;
  if (!offscreen) {
    if (auto mixer = eng::createMixerAudioEngine()) eng::AudioEngine::setInstance(std::move(mixer));
    return frontend.run(app);
  }
  app.applicationDidFinishLaunching();
  eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
  for (int f = 0; f < frames; ++f) {
    // With the default 60 frames the tap comes just before the frame with index 30, which leaves
    // 30 frames to show its effect. Both halves of the tap are sent with no frame between them.
    if (f == frames / 2) {  // one tap half-way, so the ripple and the counter show
      events->dispatchTouch(eng::EventTouch::EventCode::BEGAN, eng::Vec2(360, 500));
      events->dispatchTouch(eng::EventTouch::EventCode::ENDED, eng::Vec2(360, 500));
    }
    frontend.renderFrame();
  }
  if (!shot.empty() && !frontend.saveScreenshot(shot)) return 1;
  const eng::FrameStats& s = frontend.getRenderer()->getLastFrameStats();
  std::printf("%d frames, last one %u draw calls, %u vertices\n", frames, s.drawCalls, s.vertices);
  eng::Director::getInstance()->reset();
  frontend.shutdown();
  return 0;
}
