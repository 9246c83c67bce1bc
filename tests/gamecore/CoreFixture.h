/*
 * Gives the core tests a common starting point by resetting process-wide state: the director,
 * settings store, clock, host back end, exit request and game singletons. SetUp prepares that
 * state and TearDown clears it again, so a derived fixture that overrides either one must also
 * call the base version.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Director.h"
#include "engine/storage/SettingsStore.h"
#include "game/core/Audio.h"
#include "game/core/GTimer.h"
#include "game/core/ParticleHelper.h"
#include "game/core/MsgManager.h"
#include "game/core/ResString.h"
#include "game/core/TaskData.h"
#include "game/core/UserData.h"
#include "game/platform/AdHelper.h"
#include "game/platform/AndroidHelper.h"
#include "game/platform/HostBridge.h"
#include "game/platform/NoticeHelper.h"
#include "game/platform/UMengHelper.h"

namespace qv::test {

// 2026-01-01 00:00:00 UTC.
inline constexpr int64_t kStartTime = 1767225600;

// Leaves the settings store alone, so a test can call this halfway through to act out a restart in
// which saved values survive.
inline void purgeCoreSingletons() {
  MsgManager::purge();
  UserData::purge();
  TaskData::purge();
  ResString::purge();
  GTimer::purge();
  Audio::purge();
  NoticeHelper::purge();
  AndroidHelper::purge();
  UMengHelper::purge();
  AdHelper::purge();
  ParticleHelper::purge();
}

// A fresh in-memory store, a manual wall clock at kStartTime, a clean director and the "none"
// host back end for every case.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Director::getInstance()->reset();
    eng::SettingsStore::getInstance().close();
    // Time moves only when a test advances this clock; the fixture shares ownership with
    // eng::Clock to be able to do so.
    clock = std::make_shared<eng::ManualClock>(kStartTime);
    eng::Clock::set(clock);
    useNullHostBackend();
    clearExitRequest();
  }
  void TearDown() override {
    // Singletons go first, while the director, store and clock they work with are still in place.
    purgeCoreSingletons();
    eng::Director::getInstance()->reset();
    eng::SettingsStore::getInstance().close();
    eng::Clock::set(nullptr);
    useNullHostBackend();
    setExitHandler(nullptr);
    clearExitRequest();
    eng::AudioEngine::setInstance(nullptr);
  }

  eng::SettingsStore& store() { return eng::SettingsStore::getInstance(); }
  UserData* ud() { return UserData::getInstance(); }

  std::shared_ptr<eng::ManualClock> clock;
};

}  // namespace qv::test
