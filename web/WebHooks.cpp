// What the browser page (and its tests) may ask the running game: the scene, the custom events
// posted since it started watching, and values in the settings store.
#include <emscripten.h>

#include <string>

#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

namespace {
std::string gEvents;  // newline-separated event names, oldest first
std::string gScene;
}  // namespace

extern "C" {

// Starts recording every custom event's name; returns 0.
EMSCRIPTEN_KEEPALIVE int qv_watch_events() {
  gEvents.clear();
  eng::Director::getInstance()->getEventDispatcher()->setCustomEventObserver(
      [](const eng::EventCustom& ev) { gEvents += ev.getEventName() + "\n"; });
  return 0;
}

// The names recorded since qv_watch_events, one a line.
EMSCRIPTEN_KEEPALIVE const char* qv_events() { return gEvents.c_str(); }

// The running scene's name, or "" before the first scene.
EMSCRIPTEN_KEEPALIVE const char* qv_scene() {
  eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
  gScene = scene ? scene->getSceneName() : std::string();
  return gScene.c_str();
}

// Frames the director has run.
EMSCRIPTEN_KEEPALIVE double qv_frames() { return static_cast<double>(eng::Director::getInstance()->getTotalFrames()); }

// An integer from the settings store (the fallback when the key is missing).
EMSCRIPTEN_KEEPALIVE int qv_store_int(const char* key, int fallback) {
  return eng::SettingsStore::getInstance().getIntegerForKey(key ? key : "", fallback);
}
}
