#pragma once

// Every custom event name the game posts or listens to. The strings are part of the game's
// vocabulary and stay exactly as written here, misspellings included; code names an event only
// through these constants. The comment after each gives its payload: none, an integer, or the
// object it points at (borrowed for the duration of the call).

namespace qv {

// --- play field and ball physics ---------------------------------------------------------
inline constexpr const char* kEvtBackBallDlt = "back_ball_dlt";                // Ball
inline constexpr const char* kEvtBallFallWaves = "ball_fall_waves";            // Ball
inline constexpr const char* kEvtBallOutScreen = "ball_out_screen";            // Ball
inline constexpr const char* kEvtBallStartMoving = "ball_start_moving";        // Ball
inline constexpr const char* kEvtBallStopMoving = "ball_stop_moving";          // Ball
inline constexpr const char* kEvtGetAKey = "get_a_key";                        // KeyHole
inline constexpr const char* kEvtKillBall = "kill_ball";                       // Ball
inline constexpr const char* kEvtPlayerOut = "player_out";                     // Ball
inline constexpr const char* kEvtRedBallInCannon = "red_ball_in_cannon";       // Cannon
inline constexpr const char* kEvtSurplusBallNum = "surplus_ball_num";          // int: balls left
inline constexpr const char* kEvtTouchEnableTrue = "touchenable_true";         // none
inline constexpr const char* kEvtTransArrow = "trans_arrow";                   // int: colour 0..3
inline constexpr const char* kEvtUdpateDistanceScore = "udpate_distance_score";  // int: points
inline constexpr const char* kEvtUdpateSurplusSteps = "udpate_surplus_steps";    // none

// --- aiming line and skills in play ------------------------------------------------------
inline constexpr const char* kEvtHideRedLine = "hide_red_line";                // none
inline constexpr const char* kEvtHideSkillBanner = "hide_skill_banner";        // none
inline constexpr const char* kEvtSelectSkillBlue = "select_skill_blue";        // none
inline constexpr const char* kEvtSelectSkillPurple = "select_skill_purple";    // none
inline constexpr const char* kEvtSelectSkillRed = "select_skill_red";          // none
inline constexpr const char* kEvtSelectSkillYellow = "select_skill_yellow";    // none
inline constexpr const char* kEvtShowRedLine = "show_red_line";                // Ball or none
inline constexpr const char* kEvtShowSkillBanner = "show_skill_banner";        // none
inline constexpr const char* kEvtSkillBlueEffect = "skill_blue_effect";        // Ball
inline constexpr const char* kEvtSkillPurpleEffect = "skill_purple_effect";    // Ball
inline constexpr const char* kEvtSkillYellowWave = "skill_yellow_wave";        // effect node
inline constexpr const char* kEvtUseSkillDone = "use_skill_done";              // none

// --- props in play -----------------------------------------------------------------------
inline constexpr const char* kEvtUsePropHammer = "use_prop_hammer";            // hammer check box
inline constexpr const char* kEvtUsePropHammerDone = "use_prop_hammer_done";   // none
inline constexpr const char* kEvtUsePropHand = "use_prop_hand";                // int 0 or check box
inline constexpr const char* kEvtUsePropHandDone = "use_prop_hand_done";       // none
inline constexpr const char* kEvtUsePropHandFailed = "use_prop_hand_failed";   // none
inline constexpr const char* kEvtUsePropMushroom = "use_prop_mushroom";        // none

// --- level flow --------------------------------------------------------------------------
inline constexpr const char* kEvtCgNewSkillClose = "cg_new_skill_close";       // none
inline constexpr const char* kEvtDefeat = "defeat";                            // int: 0 revive offer, 1 final
inline constexpr const char* kEvtFastClearing = "fast_clearing";               // none
inline constexpr const char* kEvtGameRevive = "game_revive";                   // int 0
inline constexpr const char* kEvtGameWin = "game_win";                         // int: shots left
inline constexpr const char* kEvtGuideLayer = "guide_layer";                   // none
inline constexpr const char* kEvtPopWinBall = "pop_win_ball";                  // HUD node
inline constexpr const char* kEvtShowWinLayer = "show_win_layer";              // int 0
inline constexpr const char* kEvtTargetAction = "target_action";               // goal icon sprite

// --- tutorial steps ----------------------------------------------------------------------
inline constexpr const char* kEvtGuideBuy1 = "guide_buy_1";
inline constexpr const char* kEvtGuideBuy2 = "guide_buy_2";
inline constexpr const char* kEvtGuideBuy3 = "guide_buy_3";
inline constexpr const char* kEvtGuideClickCannon = "guide_click_cannon";
inline constexpr const char* kEvtGuideGetDailyGitf = "guide_get_daily_gitf";
inline constexpr const char* kEvtGuideHammerHit = "guide_hammer_hit";
inline constexpr const char* kEvtGuideHandPutdown = "guide_hand_putdown";
inline constexpr const char* kEvtGuideHandYes = "guide_hand_yes";
inline constexpr const char* kEvtGuidePopPropBar = "guide_pop_prop_bar";
inline constexpr const char* kEvtGuidePullCancel = "guide_pull_cancel";
inline constexpr const char* kEvtGuidePullDone = "guide_pull_done";
inline constexpr const char* kEvtGuideSkillBlue = "guide_skill_blue";
inline constexpr const char* kEvtGuideSkillPurple = "guide_skill_purple";
inline constexpr const char* kEvtGuideSkillYellow = "guide_skill_yellow";
inline constexpr const char* kEvtGuideStartGame = "guide_start_game";
inline constexpr const char* kEvtGuideUseAdd = "guide_use_add";
inline constexpr const char* kEvtGuideUseHammer = "guide_use_hammer";
inline constexpr const char* kEvtGuideUseHand = "guide_use_hand";

// --- world map, rewards and currencies ---------------------------------------------------
inline constexpr const char* kEvtAppEnterBackground = "app_enter_background";  // none
inline constexpr const char* kEvtDailyClose = "daily_close";                   // none
inline constexpr const char* kEvtGetNewSkill = "get_new_skill";                // flying skill sprite
inline constexpr const char* kEvtGetPropCoinSoul = "get_prop_coin_soul";       // int: 1 coins, 2 souls, 3 prop
inline constexpr const char* kEvtCellBubble = "m_evevnt_cell_bubble";          // Bubble
inline constexpr const char* kEvtMissionLayerClose = "mission_layer_close";    // none
inline constexpr const char* kEvtMsgNone = "msg_none";                         // none, nobody listens
inline constexpr const char* kEvtOpenEnterLayer = "open_enter_layer";          // none
inline constexpr const char* kEvtRefreshLayer = "refresh_layer";               // none, or int: drop kind
inline constexpr const char* kEvtRewardedVideo = "rewardedVideo";              // none (from the host)
inline constexpr const char* kEvtSharedAchievement = "shared_achievement";     // int: achievement 0..5
inline constexpr const char* kEvtWinAddCoins = "win_add_coins";                // none
inline constexpr const char* kEvtWinAddHp = "win_add_hp";                      // none
inline constexpr const char* kEvtWinAddSoul = "win_add_soul";                  // none

}  // namespace qv
