#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"

namespace eng {

struct MixerOptions {
  // SDL's "disk" driver writes the mix to a file instead of a sound card. Normally it counts as
  // no device; tests set this to check real playback end to end. "dummy" is never accepted.
  bool acceptDiskDriver = false;
};

// Opens the audio device and returns the mixer back end, or null with one log line when no
// real audio device opens (no sound card; only SDL's dummy or disk driver).
std::unique_ptr<AudioEngine> createMixerAudioEngine(const MixerOptions& options = {});

// Sound on SDL_mixer: one music stream for the background track, effects decoded whole into
// memory and mixed on a fixed set of channels. Files are OGG Vorbis, found through FileUtils.
//
// Pitch: SDL_mixer has no pitch control, so an effect played at pitch p != 1 is a resampled copy
// of the decoded sound (p times as fast, so shorter and higher), made on first use and cached
// for that (file, pitch) pair; pitches are rounded to hundredths and held to [0.25, 4].
// Pan −1 (left) .. 1 (right) scales the far side down; gain 0..1 is the channel volume, times
// the effects volume. A file that is missing or does not decode plays as silence and is
// reported once, in one log line, until it is unloaded.
class MixerAudioEngine : public AudioEngine {
 public:
  static constexpr int kChannels = 32;

  ~MixerAudioEngine() override;

  std::string getBackendName() const override { return "mixer"; }

  void preloadBackgroundMusic(const std::string& path) override;
  void playBackgroundMusic(const std::string& path, bool loop = true) override;
  void stopBackgroundMusic(bool releaseData = false) override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  bool isBackgroundMusicPlaying() const override;
  void setBackgroundMusicVolume(float volume) override;
  float getBackgroundMusicVolume() const override;

  void preloadEffect(const std::string& path) override;
  unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                      float gain = 1.0f) override;
  void stopEffect(unsigned id) override;
  void stopAllEffects() override;
  void unloadEffect(const std::string& path) override;
  void setEffectsVolume(float volume) override;
  float getEffectsVolume() const override;

  // How many effect channels are sounding now.
  int getPlayingEffectCount() const;
  // Decoded sounds held in memory (one per file and pitch).
  size_t getCachedEffectCount() const;
  // The SDL audio driver in use ("pulseaudio", "alsa", ...).
  std::string getDriverName() const;

  struct Impl;

 private:
  friend std::unique_ptr<AudioEngine> createMixerAudioEngine(const MixerOptions& options);
  MixerAudioEngine();
  std::unique_ptr<Impl> _impl;
};

// Installs the mixer back end as AudioEngine's instance when a device opens and returns true;
// otherwise keeps the null back end (after createMixerAudioEngine's one log line) and returns
// false.
bool installBestAudioEngine();

}  // namespace eng
