/*
 * Answers from one shared list whether a level opens with a tutorial; until init() has filled it,
 * the answer is false.
 */
#include "game/ui/GuideData.h"

#include <algorithm>

namespace qv {

GuideData* GuideData::s_instance = nullptr;

GuideData* GuideData::getInstance() {
  if (!s_instance) s_instance = new GuideData();
  return s_instance;
}

void GuideData::purge() {
  // Pointers from getInstance() dangle after this.
  delete s_instance;
  s_instance = nullptr;
}

bool GuideData::init() {
  _levels = {1, 2, 4, 5, 6, 8, 9, 10, 13, 15, 20, 21, 23};
  return true;
}

bool GuideData::isGuideLv(int level) const {
  if (level <= 0 || level >= 100) return false;
  return std::find(_levels.begin(), _levels.end(), level) != _levels.end();
}

}  // namespace qv
