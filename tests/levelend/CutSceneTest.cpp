// The new-skill cut-scene over level 3: it keeps touches from the level and ends on its own.
#include "engine/events/EventListener.h"
#include "engine/tmx/TMXTiledMap.h"
#include "game/ui/CGNewSkill.h"
#include "tests/levelend/EndFixture.h"

namespace qv::test {
namespace {

using CutSceneTest = EndTest;

TEST_F(CutSceneTest, PlaysOverTheLevelKeepingItsTouchesAndClosesOnce) {
  // What lies below: a layer that counts the touches it gets.
  eng::Node* below = eng::Layer::create();
  scene->addChild(below);
  int touches = 0;
  auto* listener = eng::EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&](eng::Touch*, eng::Event*) {
    ++touches;
    return true;
  };
  dispatcher()->addEventListenerWithSceneGraphPriority(listener, below);

  CGNewSkill* cg = CGNewSkill::create();
  ASSERT_NE(cg, nullptr);
  eng::RefPtr<CGNewSkill> keep(cg);
  scene->addChild(cg);
  ASSERT_NE(cg->getMap(), nullptr);
  // The level's map, centred on the screen.
  const eng::Size tiles = cg->getMap()->getMapSize();
  EXPECT_EQ(cg->getMap()->getPosition(), eng::Vec2((480 - tiles.width * 40) / 2, (800 - tiles.height * 40) / 2));

  for (float t : {0.2f, 3.0f, 7.0f}) {
    frames(static_cast<int>(framesFor(t) - static_cast<int>(frameNow())));
    tap(eng::Vec2(240, 400));
  }
  EXPECT_EQ(touches, 0);
  EXPECT_EQ(count(kEvtCgNewSkillClose), 0u);

  ASSERT_TRUE(runUntil([&] { return count(kEvtCgNewSkillClose) > 0; }, framesFor(5)));
  EXPECT_NEAR(static_cast<double>(frameNow()), framesFor(CGNewSkill::kYellowTime + CGNewSkill::kYellowActLength), 3.0);
  EXPECT_TRUE(cg->isClosed());
  EXPECT_EQ(cg->getParent(), nullptr);
  cg->close();
  frames(framesFor(1));
  EXPECT_EQ(count(kEvtCgNewSkillClose), 1u);
  tap(eng::Vec2(240, 400));
  EXPECT_EQ(touches, 1) << "the level takes touches again";
}

}  // namespace
}  // namespace qv::test
