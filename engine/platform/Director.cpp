/*
 * Drives the frame loop and applies scene changes at one fixed point in it. The stack calls edit
 * _sceneStack at once but only record the new top in _nextScene; mainLoop swaps scenes after the
 * scheduler has run, so a scene is not exited by the director in the middle of its own update. A
 * finished transition reports through _finishedTransitionIn, which is handled before _nextScene.
 * The scale and visible size are derived together and serve both drawing and input conversion.
 */
#include "engine/platform/Director.h"

#include <climits>

#include "engine/actions/ActionManager.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Scheduler.h"

namespace eng {

Director* Director::getInstance() {
  static Director* director = new Director();
  return director;
}

Director::Director() {
  _scheduler = Scheduler::create();
  _actionManager = ActionManager::create();
  _eventDispatcher = EventDispatcher::create();
  ActionManager* am = _actionManager.get();
  _scheduler->scheduleUpdate([am](float dt) { am->update(dt); }, am, INT_MIN, false);
  // The services sit in the release pool until the frame ends; the holders above keep them.
}

void Director::runWithScene(Scene* scene) {
  if (!scene || _runningScene) {
    replaceScene(scene);
    return;
  }
  pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
  if (!scene) return;
  if (_sceneStack.empty()) {
    pushScene(scene);
    return;
  }
  _sendCleanupToScene = true;
  // _runningScene holds its own reference, so a running scene that loses its stack slot here lives
  // on until setNextScene exits it.
  _sceneStack.back() = scene;
  _nextScene = scene;
}

void Director::pushScene(Scene* scene) {
  if (!scene) return;
  _sendCleanupToScene = false;
  _sceneStack.emplace_back(scene);
  _nextScene = scene;
}

void Director::popScene() {
  if (_sceneStack.size() <= 1) return;
  _sceneStack.pop_back();
  _sendCleanupToScene = true;
  _nextScene = _sceneStack.back();
}

void Director::finishTransition(TransitionFade* transition, Scene* inScene) {
  _finishedTransitionIn = inScene;
}

void Director::setNextScene() {
  RefPtr<Scene> next = _nextScene;
  // Cleared before the scene hooks run, so a change requested from onEnter or onExit stays queued
  // for the next frame.
  _nextScene = nullptr;
  bool nextIsTransition = dynamic_cast<TransitionFade*>(next.get()) != nullptr;
  // When a transition comes in, the outgoing scene gets neither exit nor cleanup here.
  if (_runningScene && !nextIsTransition) {
    _runningScene->onExitTransitionDidStart();
    _runningScene->onExit();
    if (_sendCleanupToScene) _runningScene->cleanup();
  }
  _runningScene = next;
  if (_runningScene) {
    _runningScene->onEnter();
    _runningScene->onEnterTransitionDidFinish();
  }
}

void Director::mainLoop() {
  // Pausing stops timers and virtual time only; scene changes, drawing and the frame count go on.
  if (!_paused) {
    _scheduler->update(_animationInterval);
    _totalTime += _animationInterval;
  }
  if (_finishedTransitionIn) {
    // The incoming scene already entered; the transition scene just steps aside.
    RefPtr<Scene> in = _finishedTransitionIn;
    _finishedTransitionIn = nullptr;
    RefPtr<Scene> transition = _runningScene;
    // The transition's stack slot passes to the incoming scene, so a later popScene returns to
    // that scene and not to the spent transition.
    for (auto& s : _sceneStack)
      if (s == transition) s = in;
    _runningScene = in;
    if (transition) {
      transition->onExit();
      transition->cleanup();
    }
  }
  if (_nextScene) setNextScene();
  if (_renderer && !_renderer->isNull() && _runningScene) {
    _renderer->beginFrame(static_cast<int>(_frameSize.width), static_cast<int>(_frameSize.height), _clearColor);
    AffineTransform designToFrame{_scale, 0, 0, _scale, -_visibleOrigin.x * _scale, -_visibleOrigin.y * _scale};
    _runningScene->visit(_renderer.get(), designToFrame, 0);
    _renderer->endFrame();
  }
  ++_totalFrames;
  AutoreleasePool::getInstance().clear();
  _eventDispatcher->purgeRemovedListeners();
}

void Director::setRenderer(Renderer* renderer) { _renderer = renderer; }

void Director::setFrameSize(float width, float height) {
  _frameSize = Size(width, height);
  updateVisibleArea();
}

void Director::setDesignResolutionSize(float width, float height) {
  _designSize = Size(width, height);
  updateVisibleArea();
}

void Director::updateVisibleArea() {
  if (_frameSize.width <= 0 || _frameSize.height <= 0 || _designSize.width <= 0) return;
  // For a 1080×1920 frame and a 480×800 design, the scale is 2.25 and the visible height 1920 /
  // 2.25, about 853.
  _scale = _frameSize.width / _designSize.width;
  _visibleSize = Size(_designSize.width, _frameSize.height / _scale);
  _visibleOrigin = Vec2(0, 0);
}

Vec2 Director::convertFramePointToDesign(const Vec2& p) const {
  // With that scale, frame point (540, 480) becomes (240, 640): y is flipped before it is divided.
  return Vec2(p.x / _scale + _visibleOrigin.x, (_frameSize.height - p.y) / _scale + _visibleOrigin.y);
}

void Director::reset() {
  RefPtr<Scene> running = _runningScene;
  // Cleared before the exit hooks, which therefore see no running scene; the local reference keeps
  // it alive through cleanup.
  _runningScene = nullptr;
  _nextScene = nullptr;
  _finishedTransitionIn = nullptr;
  if (running) {
    if (running->isRunning()) {
      running->onExitTransitionDidStart();
      running->onExit();
    }
    running->cleanup();
  }
  running = nullptr;
  for (auto& s : _sceneStack)
    if (s) s->cleanup();
  _sceneStack.clear();
  AutoreleasePool::getInstance().clear();
  _eventDispatcher->removeAllEventListeners();
  _eventDispatcher->purgeRemovedListeners();
  _actionManager->removeAllActions();
  _scheduler->unscheduleAll();
  ActionManager* am = _actionManager.get();
  // unscheduleAll also dropped the action manager's update, so it is registered again as in the
  // constructor; without it actions would stand still after a reset.
  _scheduler->scheduleUpdate([am](float dt) { am->update(dt); }, am, INT_MIN, false);
  _totalFrames = 0;
  _totalTime = 0;
  _paused = false;
  AutoreleasePool::getInstance().clear();
}

}  // namespace eng
