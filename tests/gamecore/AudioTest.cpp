/*
 * Drives the Audio singleton against an engine that keeps lists of preloaded files and played
 * effects, so the checks read those lists instead of listening. The engine is installed before the
 * first Audio::getInstance() call, because creating Audio is what triggers the preload. The on/off
 * settings live in the settings store, so they outlast a purge of the singleton.
 */
#include <string>
#include <vector>

#include "game/core/UserKeys.h"
#include "tests/gamecore/CoreFixture.h"

namespace qv::test {
namespace {

class AudioTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    auto engine = std::make_unique<eng::NullAudioEngine>();
    // Taken before the move, which leaves the unique_ptr empty. The pointer is good only until
    // CoreTest::TearDown sets the engine instance to nullptr.
    null = engine.get();
    eng::AudioEngine::setInstance(std::move(engine));
  }
  eng::NullAudioEngine* null = nullptr;
};

TEST_F(AudioTest, StartPreloadsTheTrackThenEveryEffectInOrder) {
  Audio::getInstance();
  const std::vector<std::string>& pre = null->getPreloaded();
  ASSERT_EQ(pre.size(), 30u);
  EXPECT_EQ(pre[0], "audio/main_bg.ogg");
  EXPECT_EQ(pre[1], "audio/can_score_500.ogg");
  // Index 0 is the music track, so effect number i sits at i + 1.
  EXPECT_EQ(pre[1 + EFF_HOLE], "audio/hole.ogg");
  EXPECT_EQ(pre[1 + EFF_ICE], "audio/ice.ogg");
  EXPECT_EQ(pre[1 + EFF_WIN_STAR_FALL], "audio/win_star_fall.ogg");
  for (int i = 0; i < EFF_COUNT; ++i) EXPECT_EQ(pre[1 + i], effectFile(i));
  EXPECT_EQ(effectFile(EFF_COUNT), nullptr);
  EXPECT_EQ(effectFile(-1), nullptr);
}

TEST_F(AudioTest, EffectsFollowTheirSetting) {
  Audio* a = Audio::getInstance();
  a->playEffect(EFF_HOLE);
  a->playEffect(7);
  a->playEffect(EFF_COUNT);  // no such effect: nothing
  a->playEffect(-3);
  EXPECT_EQ(null->getPlayedEffects(), (std::vector<std::string>{"audio/hole.ogg", "audio/defeat.ogg"}));

  a->setEffectOnOff(false);
  EXPECT_EQ(null->getStopAllCount(), 1);  // playing effects are cut
  // The default is the opposite of the expected value, so a key that was not written would fail
  // here.
  EXPECT_FALSE(store().getBoolForKey(keys::kEffectOnOff, true));
  a->playEffect(EFF_WIN);
  EXPECT_EQ(null->getPlayedEffects().size(), 2u);

  // The setting survives a restart.
  Audio::purge();
  // The new Audio reads the stored false, so the count stays at 2.
  Audio::getInstance()->playEffect(EFF_WIN);
  EXPECT_EQ(null->getPlayedEffects().size(), 2u);
  Audio::getInstance()->setEffectOnOff(true);
  Audio::getInstance()->playEffect(EFF_WIN);
  EXPECT_EQ(null->getPlayedEffects().back(), "audio/win.ogg");
}

TEST_F(AudioTest, MusicOffStaysSilentUntilSwitchedOn) {
  store().setBoolForKey(keys::kMusicOnOff, false);
  Audio* a = Audio::getInstance();
  a->playBgMusic();
  EXPECT_FALSE(a->playMainBgMuseic());
  EXPECT_FALSE(a->isMainMusicPlaying());
  EXPECT_EQ(null->getCurrentMusic(), "");

  a->setMusicOnOff(true);
  // Switching on is enough to start the track; no second play call is needed.
  EXPECT_EQ(null->getCurrentMusic(), "audio/main_bg.ogg");
  EXPECT_TRUE(store().getBoolForKey(keys::kMusicOnOff, false));
  EXPECT_TRUE(a->playMainBgMuseic());
  EXPECT_TRUE(a->isMainMusicPlaying());

  a->stopMainBgMusic();
  EXPECT_FALSE(a->isMainMusicPlaying());
  EXPECT_EQ(null->getCurrentMusic(), "");
  // Started again first, so that switching off has music to stop.
  a->playBgMusic();
  a->setMusicOnOff(false);
  EXPECT_EQ(null->getCurrentMusic(), "");
}

}  // namespace
}  // namespace qv::test
