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
  bool applicationDidFinishLaunching() override;
};

}  // namespace qv
