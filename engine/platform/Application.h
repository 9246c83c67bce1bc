#pragma once

namespace eng {

// The game's entry object. The front end calls these hooks: launch once, background and
// foreground as the window loses or regains focus (the phone app leaving and returning), and
// shutdown before the process ends.
class Application {
 public:
  virtual ~Application() = default;
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
  virtual void applicationWillTerminate() {}
};

}  // namespace eng
