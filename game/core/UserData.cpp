/*
 * Reads and writes the player's progress as single keys in the settings store. Nothing is cached
 * in the object: each getter asks the store and supplies the value for a key not yet written, and
 * each setter writes straight through. Small helpers do the typed access and the overflow-proof
 * sums, so counters stop at the int limits instead of wrapping. Skill refill moments are computed
 * from the clock and the cool-down rules shared with GTimer.
 */
#include "game/core/UserData.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/storage/SettingsStore.h"
#include "game/core/GTimer.h"
#include "game/core/UserKeys.h"

namespace qv {

namespace {

eng::SettingsStore& store() { return eng::SettingsStore::getInstance(); }
int getInt(const std::string& key, int def) { return store().getIntegerForKey(key, def); }
void setInt(const std::string& key, int value) { store().setIntegerForKey(key, value); }
int64_t getMoment(const std::string& key, int64_t def) { return store().getInteger64ForKey(key, def); }
void setMoment(const std::string& key, int64_t value) { store().setInteger64ForKey(key, value); }
bool getFlag(const std::string& key, bool def) { return store().getBoolForKey(key, def); }
void setFlag(const std::string& key, bool value) { store().setBoolForKey(key, value); }

int clampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }
// The sum is formed in 64 bits and then clamped, so INT_MAX plus 1 stays INT_MAX instead of
// overflowing, which is undefined for int.
int addInt(int a, int b) { return clampToInt(int64_t{a} + b); }
// Read, add, write back; def is the starting value when the key has not been written yet.
void addToKey(const std::string& key, int def, int delta) { setInt(key, addInt(getInt(key, def), delta)); }
// Stored moments are 64-bit; the clock is read as a whole second.
int64_t now() { return eng::Clock::now(); }

// Stores the absolute second at which the next charge is due, not the time left, so the countdown
// can be worked out again after a restart. With a 10 percent cut the cool-down is 32400 s, so at
// second 1000000 it stores 1032400. The moment is also returned, which spares the caller a second
// read.
int64_t storeNextCharge(const char* key, SkillColor color, int grade) {
  const int64_t t = now() + skillCoolDown(color, grade);
  setMoment(key, t);
  return t;
}

}  // namespace

UserData* UserData::s_instance = nullptr;

UserData* UserData::getInstance() {
  if (!s_instance) s_instance = new UserData();
  return s_instance;
}

void UserData::purge() {
  delete s_instance;
  s_instance = nullptr;
}

int UserData::getCurLv() { return getInt(keys::kCurLv, 1); }
void UserData::setCurLv(int lv) { setInt(keys::kCurLv, lv); }
int UserData::getLvStars(int lv) { return getInt(keys::lvStar(lv), 0); }
// Overwrites whatever is stored, even with fewer stars; a caller that wants to keep the best
// result must compare first.
void UserData::setLvStars(int lv, int stars) { setInt(keys::lvStar(lv), stars); }

int UserData::getCoinNum() { return getInt(keys::kCoin, 0); }
void UserData::setCoinNum(int n) { setInt(keys::kCoin, n); }
int UserData::getSoulNum() { return getInt(keys::kSoul, 0); }
void UserData::setSoulNum(int n) { setInt(keys::kSoul, n); }

// A new player starts with 5 lives, the same number as GTimer::kMaxRefillLives; keep the two in
// step.
int UserData::getHp() { return getInt(keys::kHp, 5); }
void UserData::setHp(int n) { setInt(keys::kHp, n); }
// Takes a change, not a total. Only the int range bounds the result: it is not cut at the refill
// maximum, so 5 lives plus 3 gives 8.
void UserData::hpUpdate(int delta) { setHp(addInt(getHp(), delta)); }
int64_t UserData::getHpTime() { return getMoment(keys::kHpTime, 0); }
void UserData::setHpTime(int64_t t) { setMoment(keys::kHpTime, t); }

// The red ball's grade sets the cool-down of all three skills below; an unset grade reads 1.
int UserData::getBallRedGrade() { return getInt(keys::kBallRedGrade, 1); }

// True means unlocked, in spite of the name: an unset flag reads false, and the unlock methods
// below write true. Testing it the other way round would open the skill to players who have not
// earned it.
bool UserData::ballYellowLockState() { return getFlag(keys::kBallYellowLock, false); }
bool UserData::ballBlueLockState() { return getFlag(keys::kBallBlueLock, false); }
bool UserData::ballPurpleLockState() { return getFlag(keys::kBallPurpleLock, false); }
void UserData::ballYellowUnlock() { setFlag(keys::kBallYellowLock, true); }
void UserData::ballBlueUnlock() { setFlag(keys::kBallBlueLock, true); }
void UserData::ballPurpleUnlock() { setFlag(keys::kBallPurpleLock, true); }

// A new player's starting charges differ by colour: 10 yellow, 3 blue and 3 purple. The yellow 10
// lies above the 3 charges that refilling reaches.
int UserData::getSkillYellowNum() { return getInt(keys::kSkillYellow, 10); }
int UserData::getSkillBlueNum() { return getInt(keys::kSkillBlue, 3); }
int UserData::getSkillPurpleNum() { return getInt(keys::kSkillPurple, 3); }
// These three store n as the new total, although they are called updates; the potion updates
// further down add a change instead.
void UserData::skillYellowNumUpdate(int n) { setInt(keys::kSkillYellow, n); }
void UserData::skillBlueNumUpdate(int n) { setInt(keys::kSkillBlue, n); }
void UserData::skillPurpleNumUpdate(int n) { setInt(keys::kSkillPurple, n); }
int64_t UserData::getSkillYellowTime() { return getMoment(keys::kSkillYellowTime, 1); }
int64_t UserData::getSkillBlueTime() { return getMoment(keys::kSkillBlueTime, 0); }
int64_t UserData::getSkillPurpleTime() { return getMoment(keys::kSkillPurpleTime, 0); }
void UserData::setSkillYellowTime(int64_t t) { setMoment(keys::kSkillYellowTime, t); }
void UserData::setSkillBlueTime(int64_t t) { setMoment(keys::kSkillBlueTime, t); }
void UserData::setSkillPurpleTime(int64_t t) { setMoment(keys::kSkillPurpleTime, t); }
// Restarts the yellow cool-down from the present second, replacing any moment stored before. The
// blue and purple versions differ only in key and colour.
int64_t UserData::skillYellowTimeUpdate() {
  return storeNextCharge(keys::kSkillYellowTime, SkillColor::Yellow, getBallRedGrade());
}
int64_t UserData::skillBlueTimeUpdate() {
  return storeNextCharge(keys::kSkillBlueTime, SkillColor::Blue, getBallRedGrade());
}
int64_t UserData::skillPurpleTimeUpdate() {
  return storeNextCharge(keys::kSkillPurpleTime, SkillColor::Purple, getBallRedGrade());
}

int UserData::getPotionYellowNum() { return getInt(keys::kPotionYellow, 0); }
int UserData::getPotionBlueNum() { return getInt(keys::kPotionBlue, 0); }
int UserData::getPotionPurpleNum() { return getInt(keys::kPotionPurple, 0); }
// The floor sits in the setters, so the update methods below get it too: 2 potions with a change
// of -5 are stored as 0.
void UserData::setPotionYellowNum(int n) { setInt(keys::kPotionYellow, std::max(n, 0)); }
void UserData::setPotionBlueNum(int n) { setInt(keys::kPotionBlue, std::max(n, 0)); }
void UserData::setPotionPurpleNum(int n) { setInt(keys::kPotionPurple, std::max(n, 0)); }
void UserData::updatePotionYellow(int d) { setPotionYellowNum(addInt(getPotionYellowNum(), d)); }
void UserData::updatePotionBlueNum(int d) { setPotionBlueNum(addInt(getPotionBlueNum(), d)); }
void UserData::updatePotionPurpleNum(int d) { setPotionPurpleNum(addInt(getPotionPurpleNum(), d)); }

int UserData::getPropHammerNum() { return getInt(keys::kPropHammer, 0); }
int UserData::getPropHandNum() { return getInt(keys::kPropHand, 0); }
int UserData::getPropAddNum() { return getInt(keys::kPropAdd, 0); }
int UserData::getPropLineNum() { return getInt(keys::kPropLine, 0); }
// The prop setters take a change, not a total, and floor the result at 0: 1 hammer with -3 leaves
// 0. Asking for more than is there therefore spends what is left without any signal, so check the
// count first.
void UserData::setPropHammerUpdate(int d) { setInt(keys::kPropHammer, std::max(addInt(getPropHammerNum(), d), 0)); }
void UserData::setPropHandUpdate(int d) { setInt(keys::kPropHand, std::max(addInt(getPropHandNum(), d), 0)); }
void UserData::setPropAddUpdate(int d) { setInt(keys::kPropAdd, std::max(addInt(getPropAddNum(), d), 0)); }
void UserData::setPropLineUpdate(int d) { setInt(keys::kPropLine, std::max(addInt(getPropLineNum(), d), 0)); }

// Tutorial flags go one way: the setters take no value and write true, and repeating a call
// changes nothing.
bool UserData::getGuideLvState(int lv) { return getFlag(keys::guideLv(lv), false); }
void UserData::setGuideLvState(int lv) { setFlag(keys::guideLv(lv), true); }
bool UserData::getGuideState(int id) { return getFlag(keys::guide(id), false); }
void UserData::setGuideState(int id) { setFlag(keys::guide(id), true); }
// Reversed compared with the flags above: an unset key reads true, and the setter writes false to
// record that the first visit is over.
bool UserData::getFirstEnterLevelMap() { return getFlag(keys::kFirstEnterLvMap, true); }
void UserData::setFirstEnterLevelMap() { setFlag(keys::kFirstEnterLvMap, false); }

// Finish and get are two separate flags for each index; setting one leaves the other as it was, so
// the caller keeps them consistent.
bool UserData::getAchievementFinishState(int i) { return getFlag(keys::achiFinish(i), false); }
void UserData::setAchievementFinishState(int i) { setFlag(keys::achiFinish(i), true); }
bool UserData::getAchievementGetState(int i) { return getFlag(keys::achiGet(i), false); }
void UserData::setAchievementGetState(int i) { setFlag(keys::achiGet(i), true); }
int UserData::getRedBallFallTimes() { return getInt(keys::kRedBallFall, 0); }
void UserData::redBallFallTimesUpdata() { addToKey(keys::kRedBallFall, 0, 1); }
bool UserData::getStarsRewardState(int i) { return getFlag(keys::starsReward(i), false); }
void UserData::setStarsRewardState(int i) { setFlag(keys::starsReward(i), true); }
bool UserData::getMissionRewardState(int page) { return getFlag(keys::missionReward(page), false); }
void UserData::setMissionRewardState(int page) { setFlag(keys::missionReward(page), true); }

// Lifts negative balances to 0 and returns true only if something was written. Coins -5 with souls
// 7 stores coins 0, leaves souls alone and returns true.
bool UserData::repairCurrencies() {
  // Both balances are read before any write, so the log line can show the old values beside the
  // repaired ones.
  const int coins = getCoinNum();
  const int souls = getSoulNum();
  if (coins >= 0 && souls >= 0) return false;
  if (coins < 0) setCoinNum(0);
  if (souls < 0) setSoulNum(0);
  eng::log("store: negative currency repaired (coins %d, souls %d, now %d and %d)", coins, souls, std::max(0, coins),
           std::max(0, souls));
  return true;
}

int UserData::getContinueDays() { return getInt(keys::kContinueDay, 1); }
void UserData::setContinueDaysToOne() { setInt(keys::kContinueDay, 1); }
// Runs through 1 to 7 and starts over: 6 becomes 7, and 7 becomes 8, which wraps to 1. An unset
// key reads 1, so the first call on a new store writes 2.
void UserData::continueDaysUpdate() {
  int next = addInt(getContinueDays(), 1);
  setInt(keys::kContinueDay, next > 7 ? 1 : next);
}
int64_t UserData::getLastLoginDay() { return getMoment(keys::kLastLoginDay, 0); }
void UserData::setLastLoginDay(int64_t day) { setMoment(keys::kLastLoginDay, day); }
int UserData::getDaliyLingquNum() { return getInt(keys::kDailyLingquNum, 0); }
void UserData::setDaliyLingquUpdata() { addToKey(keys::kDailyLingquNum, 0, 1); }
void UserData::resetDailiLingqu() { setInt(keys::kDailyLingquNum, 0); }
int64_t UserData::getLingQuCD() { return getMoment(keys::kNewPlayerGift, 0); }
void UserData::setLingQuCD(int64_t t) { setMoment(keys::kNewPlayerGift, t); }

// The last-win values are plain records: each setter replaces the earlier number and does not
// touch the coin, soul or life balances.
int UserData::getLastWinCoins() { return getInt(keys::kLastWinCoins, 0); }
void UserData::setLastWinCoins(int n) { setInt(keys::kLastWinCoins, n); }
int UserData::getLastWinSoul() { return getInt(keys::kLastWinSoul, 0); }
void UserData::setLastWinSoul(int n) { setInt(keys::kLastWinSoul, n); }
int UserData::getLastWinHp() { return getInt(keys::kLastWinHp, 0); }
void UserData::setLastWinHp(int n) { setInt(keys::kLastWinHp, n); }
int UserData::getLastWinLv() { return getInt(keys::kLastWinLv, 0); }
void UserData::setLastWinLv(int lv) { setInt(keys::kLastWinLv, lv); }
// Counts the call and returns the new total, so the first call returns 1.
int UserData::skipWinActionTimesUpdata() {
  int n = addInt(getInt(keys::kSkipWinTimes, 0), 1);
  setInt(keys::kSkipWinTimes, n);
  return n;
}

// Runs the writes through the store's transaction and passes on its result. The setters in this
// class go to the same store, so they can be called inside the block.
bool UserData::saveTogether(const char* what, const std::function<void()>& writes) {
  return store().transaction(what, writes);
}

// Effects and music are on until the player switches them off, because unset keys read true.
bool UserData::getEffectOnOff() { return getFlag(keys::kEffectOnOff, true); }
void UserData::setEffectOnOff(bool on) { setFlag(keys::kEffectOnOff, on); }
bool UserData::getMusicOnOff() { return getFlag(keys::kMusicOnOff, true); }
void UserData::setMusicOnOff(bool on) { setFlag(keys::kMusicOnOff, on); }

}  // namespace qv
