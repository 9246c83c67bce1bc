// The map bubbles drawn offscreen over a plain sea-blue scene: launched bubbles show, with their
// content inside, where their shells are.
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/map/LevelOverstory.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using qvtest::near;
using qvtest::Rgb;

class BubbleDraw : public qvtest::RenderTest {};

TEST_F(BubbleDraw, RisingBubblesShowOverTheScene) {
  auto& frames = eng::SpriteFrameCache::getInstance();
  for (const char* sheet : {"maps/mapres2.plist", "res/UI_zhuangshi.plist"})
    if (!frames.isSpriteFramesWithFileLoaded(sheet)) {
      ASSERT_TRUE(frames.addSpriteFramesWithFile(sheet));
    }
  const Rgb sea{40, 110, 170};
  eng::Scene* scene = eng::Scene::create();
  scene->addChild(eng::LayerColor::create(eng::Color4B(40, 110, 170, 255)));
  qv::LevelOverstory* bubbles = qv::LevelOverstory::create();
  scene->addChild(bubbles);
  eng::Random::global().seed(3);
  for (size_t i : {1u, 0u, 3u, 6u}) bubbles->getBubbles()[i]->runBubble();

  show(scene, 150);
  save("map_bubbles");
  for (size_t i : {1u, 3u}) {
    qv::Bubble* b = bubbles->getBubbles()[i].get();
    const eng::Vec2 at = b->convertToWorldSpace(b->getShell()->getPosition());
    SCOPED_TRACE(i);
    EXPECT_FALSE(near(this->at(at.x, at.y), sea, 20));
  }
  // Far from every shell the sea shows.
  EXPECT_TRUE(near(at(5, 795), sea));
}

}  // namespace
