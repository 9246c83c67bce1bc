// The story's sheet is held only while the story is on: it is let go of when the story ends
// (its picture can then be released) and found again by a later story.
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/StoryScene.h"
#include "tests/popups/PopupFixture.h"

namespace {

class StorySheet : public qv::test::PopupTest {};

TEST_F(StorySheet, IsLetGoOfWhenTheStoryEndsAndFoundAgainByTheNext) {
  eng::SpriteFrameCache& cache = eng::SpriteFrameCache::getInstance();
  ASSERT_TRUE(cache.addSpriteFramesWithFile("res/CG.plist"));
  eng::Director* d = eng::Director::getInstance();
  d->replaceScene(qv::StoryScene::create());
  frames(3);
  EXPECT_NE(cache.getSpriteFrameByName("story_pass.png"), nullptr);
  d->replaceScene(eng::Scene::create());
  frames(3);
  EXPECT_FALSE(cache.isSpriteFramesWithFileLoaded("res/CG.plist"));
  EXPECT_EQ(cache.getSpriteFrameByName("CG_bg_1.png"), nullptr);
  d->replaceScene(qv::StoryScene::create());
  frames(3);
  EXPECT_TRUE(cache.isSpriteFramesWithFileLoaded("res/CG.plist"));
  EXPECT_NE(cache.getSpriteFrameByName("story_pass.png"), nullptr);
}

}  // namespace
