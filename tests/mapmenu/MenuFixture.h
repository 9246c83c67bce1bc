#pragma once
// The world map with its menu on a 480 x 800 scene, on a clock of the test's own that moves one
// second per 60 frames when asked, with the store in memory and events and host calls recorded.
#include <memory>

#include "engine/platform/Clock.h"
#include "game/app/LoadRes.h"
#include "game/map/CloudyLayer.h"
#include "game/map/LevelScene.h"
#include "game/map/MapLayer.h"
#include "game/map/MenuLayer.h"
#include "tests/popups/PopupFixture.h"

namespace qv::test {

class MenuTest : public PopupTest {
 public:
  // 2026-01-01 12:00:00 UTC: noon, far from any midnight in the zones the tests use.
  static constexpr int64_t kNoon = 1767268800;

  void SetUp() override {
    PopupTest::SetUp();
    clock = std::make_shared<eng::ManualClock>(kNoon);
    eng::Clock::set(clock);
    LoadRes::preloadAllNow();
  }
  void TearDown() override {
    eng::Clock::set(nullptr);
    PopupTest::TearDown();
  }

  // Builds the map for `tag` and puts it on screen.
  LevelScene* openMap(int tag) {
    map = LevelScene::createWithTag(tag);
    if (!map) return nullptr;
    eng::Director::getInstance()->replaceScene(map);
    frames(1);
    return map;
  }
  MenuLayer* menu() const { return map ? map->getMenuLayer() : nullptr; }
  // Past the opening clouds, which take every touch while they are up.
  static void pastClouds() { frames(framesFor(CloudyLayer::kOpenLifetime) + 2); }
  // `seconds` whole seconds of frames, the wall clock moving with them.
  void live(int seconds) {
    for (int s = 0; s < seconds; ++s) {
      frames(60);
      clock->set(clock->now() + 1);
    }
  }
  // No daily popup today: the last login was this morning.
  static void greetedToday() { UserData::getInstance()->setLastLoginDay(kNoon - 3600); }

  std::shared_ptr<eng::ManualClock> clock;
  LevelScene* map = nullptr;
};

}  // namespace qv::test
