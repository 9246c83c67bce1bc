/*
 * Command-line viewer that turns option words into a ViewerArgs, opens a display and shows one
 * layout or one armature. Both display modes build the same scene through buildScene: the windowed
 * one from inside the application's launch callback, the offscreen one directly, followed by a
 * fixed number of frames and a screenshot. Parsing comes first, so unusable arguments end the run
 * before a display is opened. Once the display is up, success and failure leave by the same path,
 * which resets the director and then shuts the frontend down.
 */
#include "engine/ui/LayoutViewer.h"

#include <cstdio>
#include <cstdlib>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Director.h"
#include "engine/platform/sdl/SdlFrontend.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/LayoutReader.h"

namespace eng::ui {
namespace {

// After a successful parse exactly one of `layout` and `armatureFile` is non-empty, and that is
// how the rest of the code tells the two modes apart.
struct ViewerArgs {
  std::string layout;
  std::string armatureFile, armatureName;
  std::string animation;
  bool once = false;
  std::vector<std::string> atlases;
  int width = 480, height = 800;
  bool offscreen = false;
  std::string screenshot;
  int frames = 30;
};

// Walks the words once, each option consuming its own values by advancing `i`. On false, `error`
// holds the reason and `out` may be partly filled.
bool parseArgs(const std::vector<std::string>& args, ViewerArgs& out, std::string& error) {
  // True when `count` more words follow word `i`. With 3 words and i = 1, one value fits (2 < 3)
  // but two do not (3 < 3 fails).
  auto need = [&](size_t i, size_t count) {
    if (i + count < args.size()) return true;
    error = args[i] + " needs " + (count == 1 ? "a value" : std::to_string(count) + " values");
    return false;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--show-layout") {
      if (!need(i, 1)) return false;
      out.layout = args[++i];
    } else if (a == "--show-armature") {
      if (!need(i, 2)) return false;
      out.armatureFile = args[++i];
      out.armatureName = args[++i];
    } else if (a == "--animation") {
      if (!need(i, 1)) return false;
      out.animation = args[++i];
    } else if (a == "--once") {
      out.once = true;
    } else if (a == "--atlas") {
      if (!need(i, 1)) return false;
      out.atlases.push_back(args[++i]);
    } else if (a == "--size") {
      if (!need(i, 1)) return false;
      const std::string& v = args[++i];
      // Both numbers must be read and be positive: "480x800" gives 2 conversions, while "480"
      // gives 1 and is refused.
      if (std::sscanf(v.c_str(), "%dx%d", &out.width, &out.height) != 2 || out.width <= 0 || out.height <= 0) {
        error = "--size wants WIDTHxHEIGHT, got \"" + v + "\"";
        return false;
      }
    } else if (a == "--offscreen") {
      out.offscreen = true;
    } else if (a == "--screenshot") {
      if (!need(i, 1)) return false;
      out.screenshot = args[++i];
    } else if (a == "--frames") {
      if (!need(i, 1)) return false;
      out.frames = std::atoi(args[++i].c_str());
      // atoi yields 0 for text that is not a number, so this check refuses such words along with
      // zero and negative counts.
      if (out.frames < 1) {
        error = "--frames wants a count of 1 or more";
        return false;
      }
    } else {
      error = "unknown viewer option \"" + a + "\"";
      return false;
    }
  }
  // Equal emptiness means that neither or both were given; an empty name counts as not given.
  if (out.layout.empty() == out.armatureFile.empty()) {
    error = "give one of --show-layout NAME or --show-armature FILE NAME";
    return false;
  }
  // Refuses one without the other: a screenshot is written only in the offscreen branch, and an
  // offscreen run without one would leave nothing to look at.
  if (out.offscreen != !out.screenshot.empty()) {
    error = "--offscreen and --screenshot FILE go together";
    return false;
  }
  return true;
}

// Builds what is shown into a fresh scene; false (after one log line) when it cannot be had.
bool buildScene(const ViewerArgs& args) {
  // Sheets go in before anything is built, so that their frames are already registered when the
  // layout or armature is created.
  for (const std::string& atlas : args.atlases) SpriteFrameCache::getInstance().addSpriteFramesWithFile(atlas);
  Director* d = Director::getInstance();
  Scene* scene = Scene::create();
  if (!args.layout.empty()) {
    Node* root = LayoutReader::createNode(args.layout);
    // The timeline is made from the same file as the root because its animations refer to that
    // tree's nodes. It is not attempted when the tree failed.
    Timeline* timeline = root ? LayoutReader::createTimeline(args.layout) : nullptr;
    if (!root || !timeline) return false;
    scene->addChild(root);
    root->runAction(timeline);
    // The second argument is the loop flag, hence the negated `once`. An animation the timeline
    // cannot play fails the whole build, before the scene is run.
    if (!args.animation.empty() && !timeline->play(args.animation, !args.once)) return false;
  } else {
    // The armature file has to be registered first, since the armature is then created by name
    // alone.
    if (!ArmatureDataManager::getInstance()->addArmatureFileInfo(args.armatureFile)) return false;
    Armature* armature = Armature::create(args.armatureName);
    if (!armature) return false;
    Size visible = d->getVisibleSize();
    armature->setPosition(visible.width / 2, visible.height / 2);
    scene->addChild(armature);
    if (!args.animation.empty() && !armature->getAnimation()->play(args.animation)) return false;
  }
  d->setClearColor(Color4F(0.25f, 0.25f, 0.28f, 1));
  d->runWithScene(scene);
  return true;
}

// Lets the frontend build the scene as part of application launch. It keeps a reference to the
// arguments, so they must outlive it; in runLayoutViewer both are locals and `args` is declared
// first.
class ViewerApp : public Application {
 public:
  explicit ViewerApp(const ViewerArgs& args) : _args(args) {}
  bool applicationDidFinishLaunching() override { return buildScene(_args); }

 private:
  const ViewerArgs& _args;
};

}  // namespace

bool isLayoutViewerCommand(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--show-layout" || a == "--show-armature") return true;
  return false;
}

const char* layoutViewerUsage() {
  return "  --show-layout NAME [--animation A] [--once]   show a layout file (\"UI_Play.csb\")\n"
         "  --show-armature FILE NAME [--animation A]     show a skeletal animation\n"
         "      --atlas PLIST        load a sprite sheet first (repeatable)\n"
         "      --size WxH           window size (480x800)\n"
         "      --offscreen --screenshot FILE.png [--frames N]\n"
         "                           draw N frames (30) without a window, write the last one\n";
}

int runLayoutViewer(const std::vector<std::string>& words) {
  ViewerArgs args;
  std::string error;
  if (!parseArgs(words, args, error)) {
    log("viewer: %s", error.c_str());
    return 2;
  }
  SdlFrontend frontend;
  SdlFrontend::Options options;
  options.offscreen = args.offscreen;
  options.width = args.width;
  options.height = args.height;
  options.title = args.layout.empty() ? "Quorvelle: " + args.armatureName : "Quorvelle: " + args.layout;
  if (!frontend.init(options)) return 1;

  int status = 0;
  if (args.offscreen) {
    if (!buildScene(args)) {
      status = 1;
    } else {
      // Parsing guarantees at least one frame, so something has been drawn before the screenshot
      // is saved.
      for (int i = 0; i < args.frames; ++i) frontend.renderFrame();
      if (!frontend.saveScreenshot(args.screenshot)) status = 1;
    }
  } else {
    ViewerApp app(args);
    status = frontend.run(app);
  }
  // Also reached when the build failed. The director is reset while the frontend is still up, and
  // the frontend goes last.
  Director::getInstance()->reset();
  frontend.shutdown();
  return status;
}

}  // namespace eng::ui
