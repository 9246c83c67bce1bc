#include "engine/audio/mixer/MixerAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace eng {

namespace {

constexpr int kFrequency = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kBufferFrames = 1024;

// Only one mixer back end can own SDL_mixer's global device at a time.
bool g_engineAlive = false;

// Without a sound card, ALSA's library prints a screenful of its own complaints to stderr while
// SDL probes it. We report "no device" in one line of our own, so its printer is silenced while
// we probe. The library is looked up at run time: SDL loads it the same way, and when it is not
// installed there is nothing to silence.
extern "C" void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
#ifdef __EMSCRIPTEN__
  return;  // no ALSA in the browser (and no dlopen in a module linked without it)
#endif
  void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!lib) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&quietAlsaError);
  // The handle stays open: SDL will use the same library.
}

int toMixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

int pitchKey(float pitch) {
  if (!std::isfinite(pitch)) return 100;
  return static_cast<int>(std::lround(std::clamp(pitch, 0.25f, 4.0f) * 100.0f));
}

}  // namespace

struct MixerAudioEngine::Impl {
  struct Effect {
    Mix_Chunk* chunk = nullptr;
    std::vector<Uint8> samples;  // owns the buffer of a resampled chunk; empty for a decoded one
  };
  struct Channel {
    unsigned id = 0;
    float gain = 1;
    std::string path;  // full path of the sound on this channel
  };

  std::string driver;
  int deviceChannels = kDeviceChannels;
  Uint16 deviceFormat = AUDIO_S16SYS;

  Mix_Music* music = nullptr;
  std::string musicPath;  // full path of `music`
  bool musicPaused = false;
  float musicVolume = 1;

  std::map<std::pair<std::string, int>, Effect> effects;  // (full path, pitch key)
  std::set<std::string> reported;                         // names already logged as unplayable
  std::vector<Channel> channels = std::vector<Channel>(kChannels);
  unsigned nextId = 0;
  float effectsVolume = 1;

  // The full path of an asset name, or "" (logged once) when there is no such file.
  std::string resolve(const std::string& name, const char* what) {
    std::string full = FileUtils::getInstance().fullPathForFilename(name);
    if (full.empty() && reported.insert(name).second) log("audio: cannot load %s '%s': file not found", what, name.c_str());
    return full;
  }

  Mix_Chunk* loadEffect(const std::string& name, int pitch) {
    std::string full = resolve(name, "effect");
    if (full.empty()) return nullptr;
    auto found = effects.find({full, pitch});
    if (found != effects.end()) return found->second.chunk;
    if (reported.count(full)) return nullptr;

    Mix_Chunk* base = nullptr;
    auto baseIt = effects.find({full, 100});
    if (baseIt != effects.end()) {
      base = baseIt->second.chunk;
    } else {
      base = Mix_LoadWAV(full.c_str());
      if (!base) {
        reported.insert(full);
        log("audio: cannot load effect '%s': %s", full.c_str(), Mix_GetError());
        return nullptr;
      }
      effects[{full, 100}].chunk = base;
    }
    if (pitch == 100) return base;
    Effect pitched = resample(base, pitch / 100.0);
    if (!pitched.chunk) return base;  // cannot resample this format: play it unpitched
    Mix_Chunk* chunk = pitched.chunk;
    effects[{full, pitch}] = std::move(pitched);
    return chunk;
  }

  // A copy of the chunk played `pitch` times as fast, by linear interpolation between frames.
  Effect resample(const Mix_Chunk* base, double pitch) const {
    Effect out;
    if (deviceFormat != AUDIO_S16SYS || deviceChannels <= 0) return out;
    const size_t frameBytes = sizeof(Sint16) * static_cast<size_t>(deviceChannels);
    const size_t inFrames = base->alen / frameBytes;
    if (inFrames < 2) return out;
    const size_t outFrames = std::max<size_t>(1, static_cast<size_t>(static_cast<double>(inFrames) / pitch));
    out.samples.resize(outFrames * frameBytes);
    const auto* in = reinterpret_cast<const Sint16*>(base->abuf);
    auto* dst = reinterpret_cast<Sint16*>(out.samples.data());
    for (size_t f = 0; f < outFrames; ++f) {
      double pos = static_cast<double>(f) * pitch;
      size_t i0 = std::min(static_cast<size_t>(pos), inFrames - 1);
      size_t i1 = std::min(i0 + 1, inFrames - 1);
      double t = pos - static_cast<double>(i0);
      for (int c = 0; c < deviceChannels; ++c) {
        double a = in[i0 * deviceChannels + c], b = in[i1 * deviceChannels + c];
        dst[f * deviceChannels + c] = static_cast<Sint16>(std::lround(a + (b - a) * t));
      }
    }
    out.chunk = Mix_QuickLoad_RAW(out.samples.data(), static_cast<Uint32>(out.samples.size()));
    if (!out.chunk) out.samples.clear();
    return out;
  }

  void applyVolume(int ch) { Mix_Volume(ch, toMixVolume(channels[ch].gain * effectsVolume)); }

  void freeEffects(const std::string& full) {
    for (int ch = 0; ch < kChannels; ++ch) {
      if (channels[ch].path == full && Mix_Playing(ch)) Mix_HaltChannel(ch);
    }
    for (auto it = effects.begin(); it != effects.end();) {
      if (it->first.first == full) {
        Mix_FreeChunk(it->second.chunk);
        it = effects.erase(it);
      } else {
        ++it;
      }
    }
  }

  void freeMusic() {
    if (music) {
      Mix_HaltMusic();
      Mix_FreeMusic(music);
    }
    music = nullptr;
    musicPath.clear();
    musicPaused = false;
  }

  // Loads the track (replacing any other); false when it cannot be played.
  bool loadMusic(const std::string& name) {
    std::string full = resolve(name, "music");
    if (full.empty()) return false;
    if (music && musicPath == full) return true;
    if (reported.count(full)) return false;
    freeMusic();
    music = Mix_LoadMUS(full.c_str());
    if (!music) {
      reported.insert(full);
      log("audio: cannot load music '%s': %s", full.c_str(), Mix_GetError());
      return false;
    }
    musicPath = full;
    return true;
  }
};

MixerAudioEngine::MixerAudioEngine() : _impl(std::make_unique<Impl>()) { g_engineAlive = true; }

MixerAudioEngine::~MixerAudioEngine() {
  Mix_HaltChannel(-1);
  _impl->freeMusic();
  for (auto& [key, effect] : _impl->effects) Mix_FreeChunk(effect.chunk);
  _impl->effects.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_engineAlive = false;
}

std::unique_ptr<AudioEngine> createMixerAudioEngine(const MixerOptions& options) {
  if (g_engineAlive) {
    log("audio: the mixer is already open; no second device");
    return nullptr;
  }
  silenceAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log("audio: no audio device (%s); sound is off", SDL_GetError());
    return nullptr;
  }
  const char* current = SDL_GetCurrentAudioDriver();
  std::string driver = current ? current : "";
  if (driver == "dummy" || (driver == "disk" && !options.acceptDiskDriver)) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    log("audio: no audio device (only SDL's '%s' driver); sound is off", driver.c_str());
    return nullptr;
  }
  if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kDeviceChannels, kBufferFrames) != 0) {
    log("audio: no audio device (%s); sound is off", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
    log("audio: no OGG decoder (%s); sound is off", Mix_GetError());
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(MixerAudioEngine::kChannels);

  std::unique_ptr<MixerAudioEngine> engine(new MixerAudioEngine());
  engine->_impl->driver = driver;
  int freq = 0, chans = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&freq, &format, &chans) != 0) {
    engine->_impl->deviceFormat = format;
    engine->_impl->deviceChannels = chans;
  }
  Mix_VolumeMusic(MIX_MAX_VOLUME);
  for (int ch = 0; ch < MixerAudioEngine::kChannels; ++ch) Mix_Volume(ch, MIX_MAX_VOLUME);
  return engine;
}

bool installBestAudioEngine() {
  if (AudioEngine::getInstance()->getBackendName() == "mixer") return true;
  auto engine = createMixerAudioEngine();
  if (!engine) return false;
  AudioEngine::setInstance(std::move(engine));
  return true;
}

// --- music -----------------------------------------------------------------------------------

void MixerAudioEngine::preloadBackgroundMusic(const std::string& path) { _impl->loadMusic(path); }

void MixerAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
  if (!_impl->loadMusic(path)) return;
  _impl->musicPaused = false;
  Mix_VolumeMusic(toMixVolume(_impl->musicVolume));
  if (Mix_PlayMusic(_impl->music, loop ? -1 : 0) != 0) log("audio: cannot play music '%s': %s", path.c_str(), Mix_GetError());
}

void MixerAudioEngine::stopBackgroundMusic(bool releaseData) {
  Mix_HaltMusic();
  _impl->musicPaused = false;
  if (releaseData) _impl->freeMusic();
}

void MixerAudioEngine::pauseBackgroundMusic() {
  if (!Mix_PlayingMusic()) return;
  Mix_PauseMusic();
  _impl->musicPaused = true;
}

void MixerAudioEngine::resumeBackgroundMusic() {
  if (!_impl->musicPaused) return;
  Mix_ResumeMusic();
  _impl->musicPaused = false;
}

bool MixerAudioEngine::isBackgroundMusicPlaying() const { return Mix_PlayingMusic() && !Mix_PausedMusic(); }

void MixerAudioEngine::setBackgroundMusicVolume(float volume) {
  _impl->musicVolume = std::clamp(volume, 0.0f, 1.0f);
  Mix_VolumeMusic(toMixVolume(_impl->musicVolume));
}

float MixerAudioEngine::getBackgroundMusicVolume() const { return _impl->musicVolume; }

// --- effects ---------------------------------------------------------------------------------

void MixerAudioEngine::preloadEffect(const std::string& path) { _impl->loadEffect(path, 100); }

unsigned MixerAudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
  Mix_Chunk* chunk = _impl->loadEffect(path, pitchKey(pitch));
  if (!chunk) return 0;
  // The mixing thread starts on a channel the moment it plays, so its volume and panning are set
  // while it is still idle: pick the idle channel here rather than letting SDL_mixer choose.
  int ch = 0;
  while (ch < kChannels && Mix_Playing(ch)) ++ch;
  if (ch == kChannels) return 0;  // every channel busy: this one is dropped
  Impl::Channel& slot = _impl->channels[ch];
  slot.gain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f;
  _impl->applyVolume(ch);
  float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
  auto left = static_cast<Uint8>(std::lround(255 * (p > 0 ? 1 - p : 1.0f)));
  auto right = static_cast<Uint8>(std::lround(255 * (p < 0 ? 1 + p : 1.0f)));
  Mix_SetPanning(ch, left, right);  // 255/255 clears the panning an earlier sound left
  if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) != ch) return 0;
  slot.id = ++_impl->nextId;
  if (slot.id == 0) slot.id = ++_impl->nextId;
  slot.path = FileUtils::getInstance().fullPathForFilename(path);
  return slot.id;
}

void MixerAudioEngine::stopEffect(unsigned id) {
  if (id == 0) return;
  for (int ch = 0; ch < kChannels; ++ch) {
    if (_impl->channels[ch].id == id) {
      if (Mix_Playing(ch)) Mix_HaltChannel(ch);
      return;
    }
  }
}

void MixerAudioEngine::stopAllEffects() { Mix_HaltChannel(-1); }

void MixerAudioEngine::unloadEffect(const std::string& path) {
  std::string full = FileUtils::getInstance().fullPathForFilename(path);
  _impl->reported.erase(path);
  if (full.empty()) return;
  _impl->reported.erase(full);
  _impl->freeEffects(full);
}

void MixerAudioEngine::setEffectsVolume(float volume) {
  _impl->effectsVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
  for (int ch = 0; ch < kChannels; ++ch) _impl->applyVolume(ch);
}

float MixerAudioEngine::getEffectsVolume() const { return _impl->effectsVolume; }

int MixerAudioEngine::getPlayingEffectCount() const { return Mix_Playing(-1); }

size_t MixerAudioEngine::getCachedEffectCount() const { return _impl->effects.size(); }

std::string MixerAudioEngine::getDriverName() const { return _impl->driver; }

}  // namespace eng
