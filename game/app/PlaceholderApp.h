#pragma once
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"

namespace qv {

// Stands in for the game's start-up until its own scenes exist: opens an empty scene.
class PlaceholderScene : public eng::Scene {
 public:
  static PlaceholderScene* create();
};

class PlaceholderApp : public eng::Application {
 public:
  // With `showDemo` the window opens on the drawing demo instead of an empty scene.
  explicit PlaceholderApp(bool showDemo = false) : _showDemo(showDemo) {}
  bool applicationDidFinishLaunching() override;

 private:
  bool _showDemo;
};

}  // namespace qv
