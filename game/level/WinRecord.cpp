/*
 * Works out what a win pays and stores it with the level's progress in one saveTogether call, then
 * hands back the amounts for the popup to show.
 */
#include "game/level/WinRecord.h"

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "game/core/Currency.h"
#include "game/core/GTimer.h"
#include "game/core/UserData.h"
#include "game/level/WinLayer.h"

namespace qv {

WinRewards recordWin(int level, int stars, int levelCoins, int levelSouls) {
  stars = std::clamp(stars, 0, 3);
  UserData* ud = UserData::getInstance();
  WinRewards r;
  const std::string what = "the win of level " + std::to_string(level);
  r.saved = ud->saveTogether(what.c_str(), [&] {
    // Read before setLvStars raises it, since the bonus and the lives depend on the earlier best.
    r.previousStars = ud->getLvStars(level);
    const WinLayer::Bonus bonus = WinLayer::bonusFor(stars, r.previousStars);
    r.coins = addCurrency(std::max(levelCoins, 0), bonus.coins);
    r.souls = addCurrency(std::max(levelSouls, 0), bonus.souls);
    r.lives = stars == 3 && r.previousStars != 3 ? WinLayer::kFirstThreeStarLives : 0;
    ud->setCoinNum(addCurrency(ud->getCoinNum(), r.coins));
    ud->setSoulNum(addCurrency(ud->getSoulNum(), r.souls));
    if (r.previousStars < stars) ud->setLvStars(level, stars);
    if (r.lives > 0) ud->hpUpdate(r.lives);
    // Winning an earlier level again leaves the current one alone.
    if (ud->getCurLv() == level) ud->setCurLv(level + 1);
    if (!ud->getGuideLvState(level)) ud->setGuideLvState(level);
    ud->setLastWinLv(level);
    ud->setLastWinCoins(r.coins);
    ud->setLastWinSoul(r.souls);
    ud->setLastWinHp(r.lives);
  });
  // When the save fails the amounts worked out above are dropped; only the earlier stars are kept,
  // and reloadHp is not reached.
  if (!r.saved) {
    const int previous = r.previousStars;
    r = WinRewards{};
    r.previousStars = previous;
    return r;
  }
  if (r.lives > 0) GTimer::getInstance()->reloadHp();
  return r;
}

}  // namespace qv
