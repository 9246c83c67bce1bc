/*
 * Plays the game's music and effects through the audio engine. The two on/off settings are read
 * from UserData when the instance is first made, kept here for quick tests before playing, and
 * written back when they change.
 */
#include "game/core/Audio.h"

#include "engine/audio/AudioEngine.h"
#include "game/core/UserData.h"

namespace qv {

namespace {

// The effect id is the index, so the order must match MEffect. A list shorter than EFF_COUNT would
// still compile and leave null entries at the end.
constexpr const char* kEffectFiles[EFF_COUNT] = {
    "audio/can_score_500.ogg",  "audio/can_score_1000.ogg", "audio/can_score_2000.ogg",
    "audio/collision_0.ogg",    "audio/collision_1.ogg",    "audio/collision_2.ogg",
    "audio/collision_3.ogg",    "audio/defeat.ogg",         "audio/fall_water.ogg",
    "audio/game_pull.ogg",      "audio/get_coins.ogg",      "audio/get_gift.ogg",
    "audio/get_star.ogg",       "audio/hammer_hit.ogg",     "audio/haolihai.ogg",
    "audio/hole.ogg",           "audio/ice.ogg",            "audio/oyeah.ogg",
    "audio/pull_done.ogg",      "audio/ready_to_pull.ogg",  "audio/red_black_out.ogg",
    "audio/score_1000.ogg",     "audio/select_skill.ogg",   "audio/task_done.ogg",
    "audio/task_one.ogg",       "audio/upgrade_success.ogg", "audio/wao.ogg",
    "audio/win.ogg",            "audio/win_star_fall.ogg",
};

eng::AudioEngine* engine() { return eng::AudioEngine::getInstance(); }

}  // namespace

const char* effectFile(int effect) {
  if (effect < 0 || effect >= EFF_COUNT) return nullptr;
  return kEffectFiles[effect];
}

Audio* Audio::s_instance = nullptr;

Audio* Audio::getInstance() {
  if (!s_instance) {
    s_instance = new Audio();
    s_instance->initAudio();
  }
  return s_instance;
}

// The pointer is cleared before the release, so a later getInstance builds a new object instead of
// returning the old one.
void Audio::purge() {
  if (!s_instance) return;
  Audio* a = s_instance;
  s_instance = nullptr;
  a->release();
}

void Audio::initAudio() {
  UserData* ud = UserData::getInstance();
  _effectOn = ud->getEffectOnOff();
  _musicOn = ud->getMusicOnOff();
  engine()->preloadBackgroundMusic(kBgMusicFile);
  // Effects are preloaded even when switched off, so they are ready if the player turns them on.
  for (const char* file : kEffectFiles) engine()->preloadEffect(file);
}

void Audio::playEffect(int effect) {
  const char* file = effectFile(effect);
  if (!_effectOn || !file) return;
  engine()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void Audio::stopAllEffect() { engine()->stopAllEffects(); }

void Audio::playBgMusic() {
  if (!_musicOn) return;
  // Stopping first makes a track that is already playing start over.
  engine()->stopBackgroundMusic(false);
  engine()->playBackgroundMusic(kBgMusicFile, true);
}

void Audio::stopBgMusic() { engine()->stopBackgroundMusic(false); }

bool Audio::playMainBgMuseic() {
  if (!_musicOn) return false;
  engine()->stopBackgroundMusic(false);
  engine()->playBackgroundMusic(kBgMusicFile, true);
  // Just this call and stopMainBgMusic change the flag; playBgMusic and stopBgMusic leave it
  // alone.
  _mainMusicPlaying = true;
  return true;
}

void Audio::stopMainBgMusic() {
  stopBgMusic();
  _mainMusicPlaying = false;
}

void Audio::setEffectOnOff(bool on) {
  if (!on) stopAllEffect();
  _effectOn = on;
  UserData::getInstance()->setEffectOnOff(on);
}

void Audio::setMusicOnOff(bool on) {
  // Must be set before playBgMusic, which returns at once while the setting is off.
  _musicOn = on;
  UserData::getInstance()->setMusicOnOff(on);
  if (on) playBgMusic();
  else stopBgMusic();
}

}  // namespace qv
