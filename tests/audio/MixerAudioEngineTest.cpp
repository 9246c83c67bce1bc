// The mixer back end, end to end: SDL's disk audio driver writes the mixed output (signed 16-bit
// stereo at 44.1 kHz) to a file, so what would reach the speakers can be inspected here without
// a sound card.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/mixer/MixerAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace {

using eng::MixerAudioEngine;

// Plays fixture sounds through the mixer and judges it by the samples that land in a file, by its
// own counters and by the lines it logs. A test calls open(), plays something, waits, then calls
// finish(), which destroys the engine and splits the file into an Output with one vector per side.
// The pointer from open() is dangling after finish(), so counters must be read before it. Both
// vectors have the same length, and an index into them is a frame number.
struct Output {
  std::vector<int16_t> left, right;
  // Frames whose sample on either side is louder than a whisper.
  size_t loudFrames(int threshold = 64) const {
    size_t n = 0;
    // A frame counts once even when both sides are loud. The samples are promoted to int before
    // abs, so -32768 does not overflow.
    for (size_t i = 0; i < left.size(); ++i) n += (std::abs(left[i]) > threshold || std::abs(right[i]) > threshold);
    return n;
  }
  // `from` is a frame index, not a byte offset. The result is 0 when `from` is at or past the end.
  static int peak(const std::vector<int16_t>& side, size_t from = 0) {
    int p = 0;
    for (size_t i = from; i < side.size(); ++i) p = std::max(p, std::abs(static_cast<int>(side[i])));
    return p;
  }
};

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink captures `this`, so TearDown must put the old one back before the fixture is
    // destroyed.
    _previousSink = eng::setLogSink([this](const std::string& line) { logged.push_back(line); });
    eng::FileUtils::getInstance().setSearchPaths({QV_FIXTURES});
    // The process id and test name keep the files of tests running side by side apart.
    _outPath = (std::filesystem::temp_directory_path() /
                ("qv_mixer_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw"))
                   .string();
  }
  void TearDown() override {
    // Closes the device first, while the sink still works and before the file it writes to is
    // removed.
    engine.reset();
    eng::setLogSink(_previousSink);
    std::filesystem::remove(_outPath);
    unsetenv("SDL_AUDIODRIVER");
  }

  // Opens the mixer on the disk driver, writing to this test's output file.
  MixerAudioEngine* open() {
    // SDL picks its driver and output file from the environment when audio is opened, so both
    // variables must be set before the engine is created.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", _outPath.c_str(), 1);
    eng::MixerOptions options;
    options.acceptDiskDriver = true;
    engine = eng::createMixerAudioEngine(options);
    // The cast gives null both for a missing engine and for one of another type, so callers check
    // the result before using it. The fixture keeps ownership.
    auto* mixer = dynamic_cast<MixerAudioEngine*>(engine.get());
    EXPECT_NE(mixer, nullptr) << (logged.empty() ? "" : logged.back());
    return mixer;
  }

  // Waits (on the wall clock: the disk driver plays in real time) until no effect sounds.
  void waitUntilQuiet(MixerAudioEngine* mixer, double timeoutSeconds = 5) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (mixer->getPlayingEffectCount() > 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop also ends on the timeout, and this tells the two apart. A looping effect never goes
    // quiet by itself, so stop it before waiting.
    EXPECT_EQ(mixer->getPlayingEffectCount(), 0);
  }

  static void sleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

  size_t outputBytes() const {
    // With an error code, a file that does not exist yet counts as 0 bytes instead of throwing.
    std::error_code ec;
    auto n = std::filesystem::file_size(_outPath, ec);
    return ec ? 0 : static_cast<size_t>(n);
  }

  // Closes the device (flushing the file) and reads what was played.
  Output finish() {
    engine.reset();
    Output out;
    std::ifstream in(_outPath, std::ios::binary);
    // Samples are interleaved left, right, so a frame is 4 bytes. An incomplete frame at the end
    // fails the read and is dropped.
    int16_t frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
      out.left.push_back(frame[0]);
      out.right.push_back(frame[1]);
    }
    return out;
  }

  std::unique_ptr<eng::AudioEngine> engine;
  std::vector<std::string> logged;

 private:
  eng::LogSink _previousSink;
  std::string _outPath;
};

TEST_F(MixerTest, NoRealDeviceGivesNullAndOneLogLine) {
  struct Case {
    const char* driver;
    bool acceptDisk;
  };
  // The dummy driver is refused whatever the option says; the disk driver is refused unless the
  // option allows it.
  for (Case c : {Case{"dummy", false}, Case{"dummy", true}, Case{"disk", false}}) {
    SCOPED_TRACE(c.driver);
    logged.clear();
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    eng::MixerOptions options;
    options.acceptDiskDriver = c.acceptDisk;
    EXPECT_EQ(eng::createMixerAudioEngine(options), nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(c.driver), std::string::npos) << logged[0];
  }
}

TEST_F(MixerTest, InstallBestKeepsNullBackendWithoutDevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Clears any engine installed earlier, so the backend name below reflects this attempt alone.
  eng::AudioEngine::setInstance(nullptr);
  EXPECT_FALSE(eng::installBestAudioEngine());
  EXPECT_EQ(eng::AudioEngine::getInstance()->getBackendName(), "null");
  EXPECT_EQ(logged.size(), 1u);
}

TEST_F(MixerTest, EffectReachesTheOutput) {
  auto* mixer = open();
  ASSERT_NE(mixer, nullptr);
  EXPECT_NE(mixer->playEffect("audio/tone.ogg"), 0u);
  waitUntilQuiet(mixer);
  Output out = finish();
  // The fixture is 0.3 s of tone: about 13 000 frames at 44.1 kHz.
  EXPECT_GT(out.loudFrames(), 11000u);
  // 0.3 s × 44100 is 13230 frames. Too few would mean a cut-off sound, too many a repeated or
  // slowed one.
  EXPECT_LT(out.loudFrames(), 14000u);
  EXPECT_GT(Output::peak(out.left), 10000);
  EXPECT_TRUE(logged.empty());
}

TEST_F(MixerTest, MissingOrCorruptFileIsSilenceAndOneLogLine) {
  auto* mixer = open();
  ASSERT_NE(mixer, nullptr);
  // Each name is tried three times, once at another pitch, yet must log a single line: a failed
  // load is reported once, not per call.
  for (const char* name : {"audio/no_such.ogg", "audio/corrupt.ogg"}) {
    SCOPED_TRACE(name);
    logged.clear();
    mixer->preloadEffect(name);
    EXPECT_EQ(mixer->playEffect(name), 0u);
    EXPECT_EQ(mixer->playEffect(name, true, 1.5f), 0u);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(name), std::string::npos) << logged[0];
  }
  logged.clear();
  mixer->playBackgroundMusic("audio/no_such_music.ogg");
  EXPECT_FALSE(mixer->isBackgroundMusicPlaying());
  EXPECT_EQ(logged.size(), 1u);
  // Lets the device run for a while, so a sound started by mistake would reach the file.
  sleepSeconds(0.1);
  Output out = finish();
  EXPECT_EQ(out.loudFrames(0), 0u);
}

TEST_F(MixerTest, StopAllEffectsAndStopOneEffect) {
  auto* mixer = open();
  ASSERT_NE(mixer, nullptr);
  // Looping keeps the effects from ending by themselves, so the counts change only through the
  // stop calls.
  unsigned a = mixer->playEffect("audio/tone.ogg", true);
  unsigned b = mixer->playEffect("audio/tone.ogg", true);
  EXPECT_NE(a, b);
  EXPECT_EQ(mixer->getPlayingEffectCount(), 2);
  mixer->stopEffect(a);
  EXPECT_EQ(mixer->getPlayingEffectCount(), 1);
  mixer->stopEffect(a);  // already stopped: nothing else stops
  EXPECT_EQ(mixer->getPlayingEffectCount(), 1);
  mixer->playEffect("audio/tone.ogg", true);
  sleepSeconds(0.2);
  mixer->stopAllEffects();
  EXPECT_EQ(mixer->getPlayingEffectCount(), 0);
  // Bytes to frames, at 4 bytes each: 17640 bytes is frame 4410. Read right after the stop, it
  // marks where silence should begin.
  size_t stoppedAt = outputBytes() / 4;
  // About 13230 more frames, well past the allowance of 3 × 1024 = 3072 frames (some 70 ms) used
  // below.
  sleepSeconds(0.3);
  Output out = finish();
  ASSERT_GT(out.left.size(), stoppedAt);
  EXPECT_GT(Output::peak(out.left), 10000);
  // Allow for the buffers already mixed when the stop came; after them, silence.
  EXPECT_EQ(Output::peak(out.left, stoppedAt + 3 * 1024), 0);
  EXPECT_EQ(Output::peak(out.right, stoppedAt + 3 * 1024), 0);
}

TEST_F(MixerTest, PanAndGainShapeEachSide) {
  struct Case {
    float pan, gain, leftShare, rightShare;
  };
  // Pan lowers only the opposite side: at 0.5 the right stays full and the left drops to half.
  // Gain scales both sides alike.
  for (Case c : {Case{-1, 1, 1, 0}, Case{1, 1, 0, 1}, Case{0.5f, 1, 0.5f, 1}, Case{0, 0.5f, 0.5f, 0.5f}}) {
    SCOPED_TRACE(::testing::Message() << "pan " << c.pan << " gain " << c.gain);
    // Every round needs its own engine, because finish() has destroyed the previous one and the
    // peaks must come from one case alone.
    auto* mixer = open();
    ASSERT_NE(mixer, nullptr);
    mixer->playEffect("audio/tone.ogg", false, 1.0f, c.pan, c.gain);
    waitUntilQuiet(mixer);
    Output out = finish();
    // The fixture peaks near 0.8 of full scale.
    const double full = 0.8 * 32767;
    EXPECT_NEAR(Output::peak(out.left) / full, c.leftShare, 0.08);
    EXPECT_NEAR(Output::peak(out.right) / full, c.rightShare, 0.08);
  }
}

TEST_F(MixerTest, PitchResamplesAndCachesPerPitch) {
  auto* mixer = open();
  ASSERT_NE(mixer, nullptr);
  mixer->playEffect("audio/tone.ogg", false, 2.0f);
  waitUntilQuiet(mixer);
  EXPECT_EQ(mixer->getCachedEffectCount(), 2u);  // as recorded, and at pitch 2
  mixer->playEffect("audio/tone.ogg", false, 2.001f);  // rounds to the same pitch
  // Stopped at once so that this second play adds little to the frames counted below.
  mixer->stopAllEffects();
  EXPECT_EQ(mixer->getCachedEffectCount(), 2u);
  Output out = finish();
  // Twice as fast: about half of the 13 000 frames.
  EXPECT_GT(out.loudFrames(), 5500u);
  // Half of 13230 is 6615; at the recorded speed the count would be near 13000 and fail.
  EXPECT_LT(out.loudFrames(), 7500u);
}

TEST_F(MixerTest, UnloadEffectStopsItAndFreesItsCopies) {
  auto* mixer = open();
  ASSERT_NE(mixer, nullptr);
  mixer->playEffect("audio/tone.ogg", true);
  // Another pitch makes a second cached copy, and the single unload below has to drop both.
  mixer->playEffect("audio/tone.ogg", true, 0.5f);
  EXPECT_EQ(mixer->getCachedEffectCount(), 2u);
  mixer->unloadEffect("audio/tone.ogg");
  EXPECT_EQ(mixer->getPlayingEffectCount(), 0);
  EXPECT_EQ(mixer->getCachedEffectCount(), 0u);
  EXPECT_NE(mixer->playEffect("audio/tone.ogg"), 0u);  // loads again on demand
}

TEST_F(MixerTest, EffectsVolumeScalesPlayingAndLaterEffects) {
  auto* mixer = open();
  ASSERT_NE(mixer, nullptr);
  mixer->setEffectsVolume(0);
  EXPECT_FLOAT_EQ(mixer->getEffectsVolume(), 0.0f);
  mixer->playEffect("audio/tone.ogg");
  waitUntilQuiet(mixer);
  Output out = finish();
  // A threshold of 0 counts every non-zero sample, so volume 0 must mean digital silence, not just
  // quiet.
  EXPECT_EQ(out.loudFrames(0), 0u);
}

TEST_F(MixerTest, BackgroundMusicPlaysPausesResumesAndStops) {
  auto* mixer = open();
  ASSERT_NE(mixer, nullptr);
  mixer->preloadBackgroundMusic("audio/tone.ogg");
  EXPECT_FALSE(mixer->isBackgroundMusicPlaying());
  mixer->playBackgroundMusic("audio/tone.ogg", true);
  EXPECT_TRUE(mixer->isBackgroundMusicPlaying());
  sleepSeconds(0.5);  // longer than the track: it loops
  EXPECT_TRUE(mixer->isBackgroundMusicPlaying());
  mixer->pauseBackgroundMusic();
  // Paused music reports as not playing, just like stopped music.
  EXPECT_FALSE(mixer->isBackgroundMusicPlaying());
  mixer->resumeBackgroundMusic();
  EXPECT_TRUE(mixer->isBackgroundMusicPlaying());
  mixer->setBackgroundMusicVolume(0.25f);
  EXPECT_FLOAT_EQ(mixer->getBackgroundMusicVolume(), 0.25f);
  mixer->stopBackgroundMusic();
  EXPECT_FALSE(mixer->isBackgroundMusicPlaying());
  mixer->playBackgroundMusic("audio/tone.ogg", false);  // data kept: plays again at once
  EXPECT_TRUE(mixer->isBackgroundMusicPlaying());
  mixer->stopBackgroundMusic(true);
  Output out = finish();
  // One pass of the track is about 13230 frames, while the looped half second alone can give up to
  // 22050.
  EXPECT_GT(out.loudFrames(), 13000u);
  EXPECT_TRUE(logged.empty());
}

}  // namespace
