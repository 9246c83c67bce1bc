#pragma once
#include <memory>
#include <string>
#include <vector>

namespace eng {

// One looping background track and one-shot effects. Paths are asset names resolved through
// FileUtils. The back end is chosen at start-up: SDL_mixer when an audio device opens, else
// the null back end (which plays nothing and remembers what it was asked, for tests).
class AudioEngine {
 public:
  static AudioEngine* getInstance();
  // Installs a back end (takes ownership); null puts the null back end back.
  static void setInstance(std::unique_ptr<AudioEngine> engine);
  virtual ~AudioEngine() = default;

  virtual std::string getBackendName() const = 0;

  virtual void preloadBackgroundMusic(const std::string& path) = 0;
  virtual void playBackgroundMusic(const std::string& path, bool loop = true) = 0;
  virtual void stopBackgroundMusic(bool releaseData = false) = 0;
  virtual void pauseBackgroundMusic() = 0;
  virtual void resumeBackgroundMusic() = 0;
  virtual bool isBackgroundMusicPlaying() const = 0;
  virtual void setBackgroundMusicVolume(float volume) = 0;
  virtual float getBackgroundMusicVolume() const = 0;

  virtual void preloadEffect(const std::string& path) = 0;
  // Returns an id for stopEffect, 0 when nothing plays. pitch 1 = as recorded, pan −1..1, gain 0..1.
  virtual unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                              float gain = 1.0f) = 0;
  virtual void stopEffect(unsigned id) = 0;
  virtual void stopAllEffects() = 0;
  virtual void unloadEffect(const std::string& path) = 0;
  virtual void setEffectsVolume(float volume) = 0;
  virtual float getEffectsVolume() const = 0;
};

class NullAudioEngine : public AudioEngine {
 public:
  std::string getBackendName() const override { return "null"; }
  void preloadBackgroundMusic(const std::string& path) override { _preloaded.push_back(path); }
  void playBackgroundMusic(const std::string& path, bool loop) override;
  void stopBackgroundMusic(bool releaseData) override;
  void pauseBackgroundMusic() override { _musicPaused = true; }
  void resumeBackgroundMusic() override { _musicPaused = false; }
  bool isBackgroundMusicPlaying() const override { return !_music.empty() && !_musicPaused; }
  void setBackgroundMusicVolume(float volume) override { _musicVolume = volume; }
  float getBackgroundMusicVolume() const override { return _musicVolume; }
  void preloadEffect(const std::string& path) override { _preloaded.push_back(path); }
  unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
  void stopEffect(unsigned id) override {}
  void stopAllEffects() override { ++_stopAllCount; }
  void unloadEffect(const std::string& path) override {}
  void setEffectsVolume(float volume) override { _effectsVolume = volume; }
  float getEffectsVolume() const override { return _effectsVolume; }

  // What was asked of it, for tests.
  const std::string& getCurrentMusic() const { return _music; }
  const std::vector<std::string>& getPlayedEffects() const { return _effects; }
  const std::vector<std::string>& getPreloaded() const { return _preloaded; }
  int getStopAllCount() const { return _stopAllCount; }
  void clearRecord() {
    _effects.clear();
    _preloaded.clear();
    _stopAllCount = 0;
  }

 private:
  std::string _music;
  bool _musicPaused = false;
  float _musicVolume = 1, _effectsVolume = 1;
  std::vector<std::string> _effects, _preloaded;
  int _stopAllCount = 0;
  unsigned _nextId = 0;
};

}  // namespace eng
