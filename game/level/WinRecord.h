#pragma once

namespace qv {

// What a win earned, as stored.
struct WinRewards {
  int previousStars = 0;  // the level's best before this win
  int coins = 0;          // picked up plus the bonus by stars
  int souls = 0;
  int lives = 0;          // two for a first three-star win
  bool saved = false;     // false: the store refused the win and nothing of it was kept
};

// The level's end logic for a win, whether or not a popup can show it: in one transaction it
// stores the stars (when better than before), the coins and souls (picked up plus the bonus by
// stars), the lives for a first three-star win, the next level unlocked, the level's tutorial
// as done and the last-win values. All of it is stored or none (with one log line); the popup
// only shows what this returns.
WinRewards recordWin(int level, int stars, int levelCoins, int levelSouls);

}  // namespace qv
