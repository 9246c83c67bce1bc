/*
 * Keeps the one shared audio engine, starting with a silent one that records what it is asked to
 * play.
 */
#include "engine/audio/AudioEngine.h"

namespace eng {
namespace {
// Built on first use, so getInstance() works even during static initialisation.
std::unique_ptr<AudioEngine>& instanceSlot() {
  static std::unique_ptr<AudioEngine> engine = std::make_unique<NullAudioEngine>();
  return engine;
}
}  // namespace

AudioEngine* AudioEngine::getInstance() { return instanceSlot().get(); }

void AudioEngine::setInstance(std::unique_ptr<AudioEngine> engine) {
  // The old engine is destroyed here, so pointers from getInstance() must not be kept across this
  // call.
  instanceSlot() = engine ? std::move(engine) : std::make_unique<NullAudioEngine>();
}

void NullAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
  _music = path;
  _musicPaused = false;
}

void NullAudioEngine::stopBackgroundMusic(bool releaseData) { _music.clear(); }

unsigned NullAudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
  _effects.push_back(path);
  return ++_nextId;
}

}  // namespace eng
