#pragma once
#include <cstdint>
#include <functional>

namespace qv {

// The player's saved progress. Every getter reads the settings store and every setter writes it
// at once; nothing is kept here, so every screen always sees the same values. The key names,
// types and defaults are in UserKeys.h. Sums that would leave the 32-bit range stop at its ends.
// Moments (when lives are full, when the next skill charge or free claim comes) are 64-bit
// seconds since the epoch; the 32-bit values older saves hold read the same.
class UserData {
 public:
  static UserData* getInstance();
  static void purge();

  int getCurLv();
  void setCurLv(int lv);
  int getLvStars(int lv);
  void setLvStars(int lv, int stars);

  int getCoinNum();
  void setCoinNum(int n);
  int getSoulNum();
  void setSoulNum(int n);

  int getHp();
  void setHp(int n);
  // Adds delta to the lives with no bound: the refill stops at 5, rewards may go above.
  void hpUpdate(int delta);
  int64_t getHpTime();
  void setHpTime(int64_t t);

  int getBallRedGrade();

  bool ballYellowLockState();
  bool ballBlueLockState();
  bool ballPurpleLockState();
  void ballYellowUnlock();
  void ballBlueUnlock();
  void ballPurpleUnlock();

  int getSkillYellowNum();
  int getSkillBlueNum();
  int getSkillPurpleNum();
  void skillYellowNumUpdate(int n);
  void skillBlueNumUpdate(int n);
  void skillPurpleNumUpdate(int n);
  int64_t getSkillYellowTime();
  int64_t getSkillBlueTime();
  int64_t getSkillPurpleTime();
  // Plain setters of the next-charge moments (the clock's reload moves them on).
  void setSkillYellowTime(int64_t t);
  void setSkillBlueTime(int64_t t);
  void setSkillPurpleTime(int64_t t);
  // Store and return now + the skill's cool-down at the current grade.
  int64_t skillYellowTimeUpdate();
  int64_t skillBlueTimeUpdate();
  int64_t skillPurpleTimeUpdate();

  int getPotionYellowNum();
  int getPotionBlueNum();
  int getPotionPurpleNum();
  // Potions never go below 0.
  void setPotionYellowNum(int n);
  void setPotionBlueNum(int n);
  void setPotionPurpleNum(int n);
  void updatePotionYellow(int d);
  void updatePotionBlueNum(int d);
  void updatePotionPurpleNum(int d);

  int getPropHammerNum();
  int getPropHandNum();
  int getPropAddNum();
  int getPropLineNum();
  // Add d, never going below 0.
  void setPropHammerUpdate(int d);
  void setPropHandUpdate(int d);
  void setPropAddUpdate(int d);
  void setPropLineUpdate(int d);

  bool getGuideLvState(int lv);
  void setGuideLvState(int lv);
  bool getGuideState(int id);
  void setGuideState(int id);
  bool getFirstEnterLevelMap();
  void setFirstEnterLevelMap();

  bool getAchievementFinishState(int i);
  void setAchievementFinishState(int i);
  bool getAchievementGetState(int i);
  void setAchievementGetState(int i);
  int getRedBallFallTimes();
  void redBallFallTimesUpdata();
  bool getStarsRewardState(int i);
  void setStarsRewardState(int i);
  // Whether the reward for finishing page `page` has been paid.
  bool getMissionRewardState(int page);
  void setMissionRewardState(int page);

  int getContinueDays();
  void setContinueDaysToOne();
  // One more login day; after day 7 the count starts again at 1.
  void continueDaysUpdate();
  int64_t getLastLoginDay();
  void setLastLoginDay(int64_t day);
  int getDaliyLingquNum();
  void setDaliyLingquUpdata();
  void resetDailiLingqu();
  int64_t getLingQuCD();
  void setLingQuCD(int64_t t);

  int getLastWinCoins();
  void setLastWinCoins(int n);
  int getLastWinSoul();
  void setLastWinSoul(int n);
  int getLastWinHp();
  void setLastWinHp(int n);
  int getLastWinLv();
  void setLastWinLv(int lv);
  // One more win popup shown; returns the new count.
  int skipWinActionTimesUpdata();

  // Runs the writes of one event (a win, a purchase, a claim, a daily reward) as one
  // transaction: all of them are stored, or none and one log line names `what`. Returns true
  // when they were stored.
  bool saveTogether(const char* what, const std::function<void()>& writes);

  // Coins or souls stored below zero (a damaged or edited save) become 0, with one log line.
  // True when something was repaired.
  bool repairCurrencies();

  bool getEffectOnOff();
  void setEffectOnOff(bool on);
  bool getMusicOnOff();
  void setMusicOnOff(bool on);

 private:
  UserData() = default;
  static UserData* s_instance;
};

}  // namespace qv
