#pragma once

namespace qv {

// The host's general services (Java class "AndroidHelper").
class AndroidHelper {
 public:
  static AndroidHelper* getInstance();
  static void purge();

  void aboutGame();                     // the about page
  void shareAchievement(int achievement);  // 0..5; the host answers with "shared_achievement"
  // Leaving the game is the host's business (its "exitApp" callback); this does nothing.
  void exitGame() {}

 private:
  AndroidHelper() = default;
  static AndroidHelper* s_instance;
};

}  // namespace qv
