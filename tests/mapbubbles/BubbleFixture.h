#pragma once
// The map bubbles over a plain running scene: the popup fixture (store in memory, events
// recorded, 1/60 s frames) plus the sprite sheets the bubbles draw from, a game clock that
// stands still, and a way to make the next launch tick lucky or not.
#include <memory>

#include "engine/events/EventListener.h"
#include "engine/platform/Clock.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/map/Bubble.h"
#include "game/map/LevelOverstory.h"
#include "tests/popups/PopupFixture.h"

namespace qv::test {

class BubbleTest : public PopupTest {
 public:
  static constexpr int64_t kClock = 1767225600;

  void SetUp() override {
    PopupTest::SetUp();
    eng::Clock::set(std::make_shared<eng::ManualClock>(kClock));
    auto& frames = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : {"maps/mapres2.plist", "res/UI_zhuangshi.plist"})
      if (!frames.isSpriteFramesWithFileLoaded(sheet)) frames.addSpriteFramesWithFile(sheet);
  }
  void TearDown() override {
    eng::Clock::set(nullptr);
    PopupTest::TearDown();
  }

  // The bubble layer on the scene, above a full-screen layer that counts the touches it gets.
  LevelOverstory* addBubbles() {
    below = eng::Layer::create();
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch*, eng::Event*) {
      ++touchesBelow;
      return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    scene->addChild(below);
    overstory = LevelOverstory::create();
    scene->addChild(overstory);
    frames(1);
    return overstory;
  }

  // Seeds the shared generator so that its next draw is a lucky launch tick (below 2 %) or not.
  static void nextTickLucky(bool lucky) {
    for (uint64_t s = 1;; ++s) {
      eng::Random probe(s);
      const bool isLucky = static_cast<double>(probe.nextInt()) / 2147483648.0 * 100.0 < 2.0;
      if (isLucky == lucky) {
        eng::Random::global().seed(s);
        return;
      }
    }
  }
  void tick(bool lucky) {
    nextTickLucky(lucky);
    overstory->updateRunBubble(LevelOverstory::kLaunchInterval);
  }

  Bubble* bubble(size_t i) const { return overstory->getBubbles()[i].get(); }
  Bubble* firstOfType(Bubble_Type type) const {
    for (const auto& b : overstory->getBubbles())
      if (b->getType() == type) return b.get();
    return nullptr;
  }
  static eng::Vec2 shellOnScreen(const Bubble* b) {
    return b->convertToWorldSpace(b->getShell()->getPosition());
  }
  size_t rising(bool content) const {
    size_t n = 0;
    for (const auto& b : overstory->getBubbles())
      if (b->getCanTouch() && (b->getType() != BUBBLE_NONE) == content) ++n;
    return n;
  }

  eng::Layer* below = nullptr;
  LevelOverstory* overstory = nullptr;
  int touchesBelow = 0;
};

}  // namespace qv::test
