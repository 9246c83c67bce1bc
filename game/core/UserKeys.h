#pragma once
#include <string>

// The settings-store keys of the save format: every key the game writes, with its type and
// default beside it. UserData goes through these; the few flags that screens read and write
// themselves ("first_app" and friends) are here too, so no screen spells a key on its own.
// Keys ending in a number are families formatted with the helpers below (decimal, no padding).

namespace qv::keys {

// --- progress ----------------------------------------------------------------------------
inline constexpr const char* kCurLv = "cur_lv";                // int, 1: highest unlocked level
inline constexpr const char* kLvStarPrefix = "lv_star_";       // int, 0: stars of level %d
inline constexpr const char* kCoin = "coin";                   // int, 0
inline constexpr const char* kSoul = "soul";                   // int, 0
inline constexpr const char* kHp = "hp";                       // int, 5: lives
inline constexpr const char* kHpTime = "hpt";                  // int, 0: moment lives are full again
inline constexpr const char* kBallRedGrade = "ball_red_grade";  // int, 1: character grade

// --- skills ------------------------------------------------------------------------------
inline constexpr const char* kBallYellowLock = "ball_yellow_lock_state";  // flag, false: unlocked
inline constexpr const char* kBallBlueLock = "ball_blue_lock_state";      // flag, false
inline constexpr const char* kBallPurpleLock = "ball_purple_lock_state";  // flag, false
inline constexpr const char* kSkillYellow = "skill_y";                    // int, 10: charges
inline constexpr const char* kSkillBlue = "skill_b";                      // int, 3
inline constexpr const char* kSkillPurple = "skill_p";                    // int, 3
inline constexpr const char* kSkillYellowTime = "skill_y_t";              // int, 1: next charge
inline constexpr const char* kSkillBlueTime = "skill_b_t";                // int, 0
inline constexpr const char* kSkillPurpleTime = "skill_p_t";              // int, 0
inline constexpr const char* kPotionYellow = "PotionYellow";              // int, 0
inline constexpr const char* kPotionBlue = "PotionBlue";                  // int, 0
inline constexpr const char* kPotionPurple = "PotionPurple";              // int, 0

// --- props -------------------------------------------------------------------------------
inline constexpr const char* kPropHammer = "prop_hammer";  // int, 0
inline constexpr const char* kPropHand = "prop_hand";      // int, 0
inline constexpr const char* kPropAdd = "prop_add";        // int, 0: extra shots
inline constexpr const char* kPropLine = "prop_mush";      // int, 0: the aiming line (mushroom)

// --- tutorials, achievements, rewards ----------------------------------------------------
inline constexpr const char* kGuideLvPrefix = "guide_lv_";                // flag, false: level %d
inline constexpr const char* kGuidePrefix = "guide_";                     // flag, false: step %d
inline constexpr const char* kFirstEnterLvMap = "first_enter_lv_map";     // flag, true
inline constexpr const char* kAchiFinishPrefix = "achi_fis";              // flag, false: 0..5
inline constexpr const char* kAchiGetPrefix = "achi_get";                 // flag, false: 0..5
inline constexpr const char* kRedBallFall = "red_ball_fall";              // int, 0
inline constexpr const char* kStarsRewardPrefix = "stars_reward_";        // flag, false
inline constexpr const char* kMissionRewardPrefix = "mission_reward_";    // flag, false (page 1..10 paid)
inline constexpr const char* kContinueDay = "continue_day";               // int, 1: 1..7
inline constexpr const char* kLastLoginDay = "last_login_day";            // int, 0: local midnight
inline constexpr const char* kDailyLingquNum = "daily_lingqu_num";        // int, 0
inline constexpr const char* kNewPlayerGift = "new_player_gift";          // int, 0: next free claim
inline constexpr const char* kLastWinCoins = "LastWinCoins";              // int, 0
inline constexpr const char* kLastWinSoul = "LastWinSoul";                // int, 0
inline constexpr const char* kLastWinHp = "LastWinHp";                    // int, 0
inline constexpr const char* kLastWinLv = "LastWinLv";                    // int, 0
inline constexpr const char* kSkipWinTimes = "skip_win_times";            // int, 0

// --- settings ----------------------------------------------------------------------------
inline constexpr const char* kMusicOnOff = "music_on_off";    // flag, true
inline constexpr const char* kEffectOnOff = "effect_on_off";  // flag, true

// --- read and written by their screens directly (all flags, default false) ---------------
inline constexpr const char* kFirstCgNewSkill = "first_cg_newskill";
inline constexpr const char* kFirstApp = "first_app";
inline constexpr const char* kFirstLoading = "first_loading";
inline constexpr const char* kFirstLvMap = "first_lvmap";
inline constexpr const char* kFirstHp = "first_hp";

// --- key families ------------------------------------------------------------------------
inline std::string lvStar(int lv) { return kLvStarPrefix + std::to_string(lv); }
inline std::string guideLv(int lv) { return kGuideLvPrefix + std::to_string(lv); }
inline std::string guide(int id) { return kGuidePrefix + std::to_string(id); }
inline std::string achiFinish(int i) { return kAchiFinishPrefix + std::to_string(i); }
inline std::string achiGet(int i) { return kAchiGetPrefix + std::to_string(i); }
inline std::string starsReward(int i) { return kStarsRewardPrefix + std::to_string(i); }
inline std::string missionReward(int page) { return kMissionRewardPrefix + std::to_string(page); }

}  // namespace qv::keys
