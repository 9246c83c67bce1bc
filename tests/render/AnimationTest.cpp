// Frame animations, Animate and progress actions stepped by the director without drawing;
// progress-timer outlines as fractions.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/actions/Animate.h"
#include "engine/actions/ProgressActions.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Animation.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace eng;

namespace {
// Steps the director by hand and reads back which picture a sprite shows or what percentage a
// timer holds. The fixture cuts its walk frames from one texture, 8 pixels apart, so that
// shownIndex can tell them apart by their position. The director and the frame and animation
// caches are shared, so TearDown clears them. The outline test at the end uses no fixture and
// compares a timer's shape with points worked out by hand.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::getInstance()->reset();
    FileUtils::getInstance().setSearchPaths({std::string(QV_FIXTURES) + "/render/"});
    Texture2D* tex = TextureCache::getInstance().addImage("digits.png");
    SpriteFrameCache& c = SpriteFrameCache::getInstance();
    // The cache outlives a test, so frames left by an earlier one are dropped first.
    c.removeSpriteFrames();
    // walk_0 … walk_3, then a gap, then walk_5 (which the rule must not reach).
    for (int i : {0, 1, 2, 3, 5})
      c.addSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(8.0f * i, 0, 8, 12)),
                       "walk_" + std::to_string(i) + ".png");
  }
  void TearDown() override {
    SpriteFrameCache::getInstance().removeSpriteFrames();
    AnimationCache::getInstance().removeAll();
    Director::getInstance()->reset();
  }
  // A texture rect that starts at x = 24 gives 24 / 8 = 3, which is walk_3.
  static int shownIndex(Sprite* s) { return static_cast<int>(s->getTextureRect().origin.x / 8); }
};
}  // namespace

TEST_F(AnimationTest, FrameNameRuleStopsAtTheFirstMissingIndex) {
  Animation* a = Animation::createWithFrameNames("walk", 0.1f, 2);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getFrames().size(), 4u);
  // Four frames of 0.1 s; the two loops are not part of the animation's own duration, but Animate
  // counts them below.
  EXPECT_FLOAT_EQ(a->getDuration(), 0.4f);
  // Capturing starts after the good animation is made, so the count covers only the failing name.
  qvtest::LogCapture logs;
  EXPECT_EQ(Animation::createWithFrameNames("run"), nullptr);
  EXPECT_EQ(logs.countContaining("run_0.png"), 1u);
  AnimationCache::getInstance().addAnimation(a, "walk");
  EXPECT_EQ(AnimationCache::getInstance().getAnimation("walk"), a);
  EXPECT_EQ(AnimationCache::getInstance().getAnimation("run"), nullptr);
  EXPECT_EQ(Animate::create(nullptr), nullptr);
}

TEST_F(AnimationTest, AnimateShowsEachFrameForItsDelayAndLoops) {
  // 4 frames of 0.1 s (6 frames of 1/60 s each), two loops: 48 director frames.
  RefPtr<Animation> a = Animation::createWithFrameNames("walk", 0.1f, 2);
  Scene* scene = Scene::create();
  // Starts on the last picture, so seeing walk_0 first proves that the action changed it.
  Sprite* s = Sprite::createWithSpriteFrameName("walk_3.png");
  scene->addChild(s);
  Director* d = Director::getInstance();
  d->runWithScene(scene);
  d->mainLoop();
  Animate* anim = Animate::create(a.get());
  EXPECT_FLOAT_EQ(anim->getDuration(), 0.8f);
  s->runAction(anim);
  std::vector<int> seen;
  for (int f = 0; f < 48; ++f) {
    d->mainLoop();
    seen.push_back(shownIndex(s));
  }
  // Frame k of the animation shows during director frames [6k, 6k + 6) of each loop (the first
  // step already counts one frame's time).
  std::vector<int> want;
  for (int loop = 0; loop < 2; ++loop)
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 6; ++i) want.push_back(k);
  // Shifted by one: the frame that shows at the end of director frame f is (f + 1) / 6.
  std::vector<int> shifted(want.begin() + 1, want.end());
  // Dropping the first entry left 47, and the last frame stays up when the action ends. For
  // example, f = 4 still shows walk_0, while f = 5 gives (5 + 1) / 6 = 1.
  shifted.push_back(3);
  EXPECT_EQ(seen, shifted);
  EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(shownIndex(s), 3);
}

TEST_F(AnimationTest, RestoreOriginalFrameAtTheEnd) {
  RefPtr<Animation> a = Animation::createWithFrameNames("walk", 0.05f);
  a->setRestoreOriginalFrame(true);
  Scene* scene = Scene::create();
  Sprite* s = Sprite::createWithSpriteFrameName("walk_5.png");
  scene->addChild(s);
  Director* d = Director::getInstance();
  d->runWithScene(scene);
  d->mainLoop();
  s->runAction(Animate::create(a.get()));
  d->mainLoop();
  EXPECT_NE(shownIndex(s), 5);
  // One pass takes 4 × 0.05 s = 0.2 s, or 12 director frames, so these 20 run past its end.
  for (int f = 0; f < 20; ++f) d->mainLoop();
  EXPECT_EQ(shownIndex(s), 5);
}

TEST_F(AnimationTest, ProgressActionsDriveTheTimer) {
  Scene* scene = Scene::create();
  ProgressTimer* p = ProgressTimer::create(Sprite::createWithSpriteFrameName("walk_0.png"));
  scene->addChild(p);
  Director* d = Director::getInstance();
  d->runWithScene(scene);
  d->mainLoop();
  p->runAction(ProgressFromTo::create(0.5f, 20, 80));
  for (int f = 0; f < 15; ++f) d->mainLoop();
  // 15 frames are 0.25 s, half the duration: 20 + 60 × 0.5 = 50.
  EXPECT_NEAR(p->getPercentage(), 50, 0.5);
  for (int f = 0; f < 15; ++f) d->mainLoop();
  EXPECT_FLOAT_EQ(p->getPercentage(), 80);
  // From 100 a ProgressTo starts again at 0.
  p->setPercentage(100);
  p->runAction(ProgressTo::create(1, 100));
  d->mainLoop();
  // One frame of 1/60 s out of 1 s gives about 1.7 percent.
  EXPECT_LT(p->getPercentage(), 5);
  qvtest::LogCapture logs;
  EXPECT_EQ(ProgressTo::create(1, NAN), nullptr);
  EXPECT_EQ(logs.lines.size(), 1u);
}

TEST(ProgressOutline, RadialAndBarShapes) {
  Director::getInstance()->reset();
  RefPtr<ProgressTimer> p = ProgressTimer::create(Sprite::createWithTexture(Texture2D::getWhite()));
  // Points are compared in order, so the starting point and the direction of travel count too.
  auto eq = [](const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i].distance(want[i]) > 1e-4f) return false;
    return true;
  };
  p->setPercentage(0);
  EXPECT_TRUE(p->shownOutline().empty());
  p->setPercentage(25);
  // The outline starts at the centre, goes to the top middle and follows the edge clockwise. A
  // quarter turn passes the corner (1, 1) and ends halfway down the right side.
  EXPECT_TRUE(eq(p->shownOutline(), {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0.5f}}));
  p->setPercentage(12.5f);
  // 12.5 percent is 45 degrees, which ends exactly on the corner; the corner must not be listed
  // twice.
  EXPECT_TRUE(eq(p->shownOutline(), {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}}));
  p->setReverseDirection(true);
  p->setPercentage(25);
  EXPECT_TRUE(eq(p->shownOutline(), {{0.5f, 0.5f}, {0.5f, 1}, {0, 1}, {0, 0.5f}}));
  p->setReverseDirection(false);
  p->setPercentage(150);  // clamped to 100: the whole square
  EXPECT_EQ(p->getPercentage(), 100);
  // The centre, the top middle, four corners and the top middle again make seven points.
  EXPECT_EQ(p->shownOutline().size(), 7u);

  p->setType(ProgressTimer::Type::BAR);
  p->setMidpoint(Vec2(0, 0));
  p->setBarChangeRate(Vec2(1, 0));
  p->setPercentage(30);
  // The bar grows from the midpoint's x = 0 along x only, so 30 percent is 0.3 wide at full
  // height.
  EXPECT_TRUE(eq(p->shownOutline(), {{0, 0}, {0.3f, 0}, {0.3f, 1}, {0, 1}}));
  p->setMidpoint(Vec2(0.5f, 1));
  p->setBarChangeRate(Vec2(1, 1));
  p->setPercentage(50);
  // Both sides shrink to half: the width is centred on x = 0.5, from 0.25 to 0.75, and the height
  // hangs from y = 1 down to 0.5.
  EXPECT_TRUE(eq(p->shownOutline(), {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 1}, {0.25f, 1}}));
}
