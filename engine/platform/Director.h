#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class TransitionFade;

// Runs the scene stack frame by frame. The frame is fixed (1/60 s by default). The design
// resolution is mapped onto the frame with a fixed width: the design width always fills the
// frame, and the design height becomes frame height × design width / frame width.
class Director {
 public:
  static Director* getInstance();

  void runWithScene(Scene* scene);
  // The change takes effect at the end of the current frame.
  void replaceScene(Scene* scene);
  void pushScene(Scene* scene);
  void popScene();
  Scene* getRunningScene() const { return _runningScene.get(); }
  size_t getSceneCount() const { return _sceneStack.size(); }

  // One frame: timers, updates and actions; scene change; drawing (when a renderer is set);
  // the auto-release pool is drained last.
  void mainLoop();
  uint64_t getTotalFrames() const { return _totalFrames; }
  // Virtual time since start: frames × frame interval.
  double getTotalTime() const { return _totalTime; }
  void setAnimationInterval(float seconds) { _animationInterval = seconds; }
  float getAnimationInterval() const { return _animationInterval; }
  void pause() { _paused = true; }
  void resume() { _paused = false; }
  bool isPaused() const { return _paused; }

  // Frame size in pixels; design resolution in design units.
  void setFrameSize(float width, float height);
  Size getFrameSize() const { return _frameSize; }
  void setDesignResolutionSize(float width, float height);
  Size getDesignResolutionSize() const { return _designSize; }
  Size getVisibleSize() const { return _visibleSize; }
  Vec2 getVisibleOrigin() const { return _visibleOrigin; }
  Size getWinSize() const { return _visibleSize; }
  // Pixels per design unit.
  float getContentScale() const { return _scale; }
  // Frame pixel coordinates (origin top-left, y down) to design units (origin bottom-left).
  Vec2 convertFramePointToDesign(const Vec2& framePoint) const;

  Scheduler* getScheduler() const { return _scheduler.get(); }
  ActionManager* getActionManager() const { return _actionManager.get(); }
  EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }
  Renderer* getRenderer() const { return _renderer.get(); }
  void setRenderer(Renderer* renderer);
  void setClearColor(const Color4F& color) { _clearColor = color; }

  // Ends every scene and drops every timer, action and listener; the director can be used
  // again afterwards (tests call this between cases).
  void reset();

  // Called by a finished transition.
  void finishTransition(TransitionFade* transition, Scene* inScene);

 private:
  Director();
  void setNextScene();
  void updateVisibleArea();

  RefPtr<Scheduler> _scheduler;
  RefPtr<ActionManager> _actionManager;
  RefPtr<EventDispatcher> _eventDispatcher;
  RefPtr<Renderer> _renderer;
  RefPtr<Scene> _runningScene;
  RefPtr<Scene> _nextScene;
  RefPtr<Scene> _finishedTransitionIn;
  std::vector<RefPtr<Scene>> _sceneStack;
  bool _sendCleanupToScene = false;
  uint64_t _totalFrames = 0;
  double _totalTime = 0;
  float _animationInterval = 1.0f / 60.0f;
  bool _paused = false;
  Size _frameSize{480, 800};
  Size _designSize{480, 800};
  Size _visibleSize{480, 800};
  Vec2 _visibleOrigin;
  float _scale = 1;
  Color4F _clearColor{0, 0, 0, 1};
};

}  // namespace eng
