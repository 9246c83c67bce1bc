#pragma once
#include "engine/base/Ref.h"

namespace qv {

// Sound effect ids, in the order of their files under "audio/".
enum MEffect : int {
  EFF_CAN_SCORE_500 = 0,
  EFF_CAN_SCORE_1000 = 1,
  EFF_CAN_SCORE_2000 = 2,
  EFF_COLLISION_0 = 3,
  EFF_COLLISION_1 = 4,
  EFF_COLLISION_2 = 5,
  EFF_COLLISION_3 = 6,
  EFF_DEFEAT = 7,
  EFF_FALL_WATER = 8,
  EFF_GAME_PULL = 9,
  EFF_GET_COINS = 10,
  EFF_GET_GIFT = 11,
  EFF_GET_STAR = 12,
  EFF_HAMMER_HIT = 13,
  EFF_HAOLIHAI = 14,
  EFF_HOLE = 15,
  EFF_ICE = 16,
  EFF_OYEAH = 17,
  EFF_PULL_DONE = 18,
  EFF_READY_TO_PULL = 19,
  EFF_RED_BLACK_OUT = 20,
  EFF_SCORE_1000 = 21,
  EFF_SELECT_SKILL = 22,
  EFF_TASK_DONE = 23,
  EFF_TASK_ONE = 24,
  EFF_UPGRADE_SUCCESS = 25,
  EFF_WAO = 26,
  EFF_WIN = 27,
  EFF_WIN_STAR_FALL = 28,
  EFF_COUNT = 29
};

// The file of an effect ("audio/hole.ogg" for EFF_HOLE); null outside 0..28.
const char* effectFile(int effect);
inline constexpr const char* kBgMusicFile = "audio/main_bg.ogg";

// All game sound: one looping background track and the short effects, honouring the player's
// music and effects settings ("music_on_off", "effect_on_off").
class Audio : public eng::Ref {
 public:
  static Audio* getInstance();
  static void purge();

  // Plays an effect once, when effects are on. An id outside 0..28 plays nothing.
  void playEffect(MEffect effect) { playEffect(static_cast<int>(effect)); }
  void playEffect(int effect);
  void stopAllEffect();

  // When the music setting is on: restart the background track, looping.
  void playBgMusic();
  void stopBgMusic();
  // As playBgMusic, and remembers that the main track plays; false when the music is off.
  bool playMainBgMuseic();
  void stopMainBgMusic();
  bool isMainMusicPlaying() const { return _mainMusicPlaying; }

  // Switching effects off cuts the effects that are playing.
  void setEffectOnOff(bool on);
  // Switching music on starts the track from the beginning; off stops it.
  void setMusicOnOff(bool on);
  bool getEffectOnOff() const { return _effectOn; }
  bool getMusicOnOff() const { return _musicOn; }

 private:
  Audio() = default;
  void initAudio();

  static Audio* s_instance;
  bool _effectOn = true;
  bool _musicOn = true;
  bool _mainMusicPlaying = false;
};

}  // namespace qv
