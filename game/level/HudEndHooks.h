#pragma once
#include <functional>

#include "engine/base/Math.h"
#include "game/level/WinRecord.h"

namespace eng {
class Node;
}

namespace qv {

// What the HUD hands to the win popup when a level is won.
struct WinValues {
  int level = 0;
  int stepsLeft = 0;  // the shots left when the popup was asked for (the popup does not use it)
  int stars = 0;      // 0..3: star thresholds the final score reached
  eng::Vec2 starFrom[3];  // world positions of the HUD's three star marks
  int coins = 0;      // picked up during the level
  int souls = 0;
  bool fastCleared = false;  // the player skipped the settlement
  // Set by the level's end, which stores the win before any popup is asked for.
  bool recorded = false;
  WinRewards rewards;
};

// The popups that the HUD opens but that are made by the level's end: the win popup and the
// pause popup. Each hook makes the popup (auto-released) and the HUD adds it to the running
// scene. An empty hook, or one that gives null, leaves an empty node with the popup's
// name in the running scene and one log line, so that a level can be played to its end before
// the popup exists.
struct LevelEndHooks {
  std::function<eng::Node*(const WinValues&)> createWinLayer;
  std::function<eng::Node*(int level)> createPauseLayer;

  // The one set of hooks of the process.
  static LevelEndHooks& get();
};

}  // namespace qv
