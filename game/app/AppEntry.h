#pragma once
#include "engine/platform/Application.h"

namespace qv {

// The game's application object: sets up the view, reports the first start and runs the
// loading screen; reacts to going to the background and coming back; releases the shared
// services at the end.
class AppEntry : public eng::Application {
 public:
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void applicationWillTerminate() override;

  // The shared services, in the order they are released.
  static void purgeSingletons();
};

}  // namespace qv
