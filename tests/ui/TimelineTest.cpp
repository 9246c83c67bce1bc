/*
 * Plays the named animations of one fixture layout and checks the widgets at chosen frames. The
 * fixture builds the tree, runs the timeline on its root and keeps pointers to three images. Tests
 * then call play and step time with frames(n), where each main loop step of 1/60 s moves a playing
 * timeline by one frame, so expected values can be worked out from the key frames.
 */
#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "tests/ui/UiFixture.h"

using namespace eng;
using namespace eng::ui;

namespace {

// Timed.json: "jinru" (frames 0..30) brings Image_a down from y 1000 while it fades in and grows
// Image_c with a rate-2 ease-in; "tuichu" (40..70) sends Image_a back up; "guide_act" (80..100)
// spins Image_b, switches its picture at 90 and hides it at 95.
class TimelineTest : public UiFixture {
 protected:
  // load comes last: it needs the scene made by the base SetUp, the fixture search path and the
  // picture frames.
  void SetUp() override {
    UiFixture::SetUp();
    saved_ = FileUtils::getInstance().getSearchPaths();
    FileUtils::getInstance().setSearchPaths({QV_FIXTURES});
    addFrame("img40.png", 40, 40);
    addFrame("img20.png", 20, 20);
    load();
  }
  void TearDown() override {
    FileUtils::getInstance().setSearchPaths(saved_);
    UiFixture::TearDown();
  }
  // May be called again to rebuild everything, for example after a change of screen size. The old
  // root leaves the scene first, and all the pointers are fetched anew because the previous ones
  // belong to the old tree.
  void load() {
    if (root) root->removeFromParent();
    root = LayoutReader::createNode("Timed.csb");
    ASSERT_NE(root, nullptr);
    timeline = LayoutReader::createTimeline("Timed.csb");
    ASSERT_NE(timeline, nullptr);
    scene->addChild(root);
    root->runAction(timeline);
    a = seekWidgetByName(root, "Image_a");
    b = seekWidgetByName<ImageView>(root, "Image_b");
    c = seekWidgetByName(root, "Image_c");
  }

  Node* root = nullptr;
  Timeline* timeline = nullptr;
  Widget* a = nullptr;
  ImageView* b = nullptr;
  Widget* c = nullptr;
  std::vector<std::string> saved_;
};

TEST_F(TimelineTest, PlayedOnceItEndsOnItsLastFrameAndCallsBack) {
  int lastFrame = 0, ended = 0;
  timeline->setLastFrameCallFunc([&] { ++lastFrame; });
  // When an animation ends, its own callback runs before the general last-frame one, so lastFrame
  // must still be 0 here.
  timeline->setAnimationEndCallFunc("jinru", [&] {
    EXPECT_EQ(lastFrame, 0) << "the animation's own callback comes first";
    ++ended;
  });
  ASSERT_TRUE(timeline->play("jinru", false));
  EXPECT_EQ(a->getPosition(), Vec2(0, 1000)) << "the first frame shows at once";
  EXPECT_EQ(a->getOpacity(), 0);

  // Frame 15 of 30 is half time: y is halfway from 1000 to 0, opacity is 127.5 rounded to 128, and
  // the eased scale is 0.5 squared, 0.25.
  frames(15);
  EXPECT_EQ(timeline->getCurrentFrame(), 15);
  EXPECT_NEAR(a->getPositionY(), 500, 0.01);
  EXPECT_EQ(a->getOpacity(), 128);
  EXPECT_NEAR(c->getScale(), 0.25, 1e-4) << "rate-2 ease-in at half time";
  EXPECT_TRUE(timeline->isPlaying());

  frames(15);
  EXPECT_EQ(timeline->getCurrentFrame(), 30);
  EXPECT_EQ(a->getPosition(), Vec2(0, 0));
  EXPECT_EQ(a->getOpacity(), 255);
  EXPECT_FLOAT_EQ(c->getScale(), 1);
  EXPECT_FALSE(timeline->isPlaying());
  EXPECT_EQ(lastFrame, 1);
  EXPECT_EQ(ended, 1);

  // Time goes on after the end, but the frame stays at 30 and the callback does not fire again.
  frames(30);
  EXPECT_EQ(timeline->getCurrentFrame(), 30);
  EXPECT_EQ(lastFrame, 1);
  EXPECT_EQ(timeline->getTarget(), root) << "the timeline stays on the root for the next play";

  // The second play needs no new runAction, and the last-frame callback set earlier still applies,
  // which brings its count to 2.
  ASSERT_TRUE(timeline->play("tuichu", false));
  frames(15);
  EXPECT_NEAR(a->getPositionY(), 500, 0.01);
  frames(15);
  EXPECT_EQ(a->getPosition(), Vec2(0, 1000));
  EXPECT_EQ(lastFrame, 2);
}

TEST_F(TimelineTest, LoopedPlayWrapsToItsFirstFrame) {
  int lastFrame = 0;
  timeline->setLastFrameCallFunc([&] { ++lastFrame; });
  ASSERT_TRUE(timeline->play("guide_act", true));
  frames(10);
  EXPECT_EQ(timeline->getCurrentFrame(), 90);
  EXPECT_NEAR(b->getRotation(), 180, 1e-3);
  EXPECT_EQ(b->getContentSize(), Size(20, 20)) << "switched to the second picture at frame 90";
  EXPECT_TRUE(b->isVisible());
  // This reaches frame 96, one past the key at 95 that hides the image.
  frames(6);
  EXPECT_FALSE(b->isVisible());

  frames(4);  // 20 frames: back on frame 80
  EXPECT_EQ(timeline->getCurrentFrame(), 80);
  EXPECT_NEAR(b->getRotation(), 0, 1e-3);
  EXPECT_TRUE(b->isVisible());
  EXPECT_EQ(b->getContentSize(), Size(40, 40));
  // From 80, 25 steps would give 105. The loop is 20 frames long, so it lands on 85. The wrap
  // counts as no end, and the last-frame callback stays silent.
  frames(25);
  EXPECT_EQ(timeline->getCurrentFrame(), 85);
  EXPECT_TRUE(timeline->isPlaying());
  EXPECT_EQ(lastFrame, 0);
}

TEST_F(TimelineTest, OnlyTracksReachingIntoThePlayedRangeApply) {
  a->setPosition(5, 5);
  timeline->play("guide_act", false);
  // Five steps more than the 20-frame range, so the rotation must stop at its final 360.
  frames(25);
  EXPECT_EQ(a->getPosition(), Vec2(5, 5)) << "Image_a has no keys in 80..100";
  EXPECT_EQ(b->getRotation(), 360);
}

TEST_F(TimelineTest, NamedAnimationsCanBeAskedForAndRemoved) {
  EXPECT_TRUE(timeline->isAnimationInfoExists("jinru"));
  EXPECT_EQ(timeline->getAnimationInfo("tuichu").startIndex, 40);
  EXPECT_EQ(timeline->getDuration(), 100);
  // Removing an animation drops only its name and range. Its keys stay in the tracks, which is why
  // going to frame 15 further down still puts Image_a at 500.
  timeline->removeAnimationInfo("jinru");
  timeline->removeAnimationInfo("tuichu");
  EXPECT_FALSE(timeline->isAnimationInfoExists("jinru"));
  EXPECT_FALSE(timeline->isAnimationInfoExists("tuichu"));
  EXPECT_TRUE(timeline->isAnimationInfoExists("guide_act"));

  logs.clear();
  // An unknown name is refused with false and one log line, and nothing starts playing.
  EXPECT_FALSE(timeline->play("jinru", false));
  EXPECT_EQ(logs.size(), 1u);
  EXPECT_FALSE(timeline->isPlaying());

  // The frames themselves are still there.
  timeline->gotoFrameAndPause(15);
  EXPECT_NEAR(a->getPositionY(), 500, 0.01);
  frames(5);
  EXPECT_EQ(timeline->getCurrentFrame(), 15);
  EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(TimelineTest, PauseHoldsTheFrameAndPlayBeforeRunningShowsOnStart) {
  timeline->play("jinru", false);
  frames(10);
  timeline->pause();
  frames(10);
  EXPECT_EQ(timeline->getCurrentFrame(), 10);
  timeline->resume();
  // The 10 paused steps do not count: 10 frames before the pause and 20 after it reach frame 30.
  frames(20);
  EXPECT_EQ(timeline->getCurrentFrame(), 30);

  // Played before it is run on the root: the first frame applies when it starts.
  Node* other = LayoutReader::createNode("Timed.csb");
  Timeline* t = LayoutReader::createTimeline("Timed.csb");
  // play succeeds with no target yet, and the widget keeps its layout position (0, 0) until
  // runAction. From there 30 steps cover frames 40 to 70.
  ASSERT_TRUE(t->play("tuichu", false));
  Widget* otherA = seekWidgetByName(other, "Image_a");
  EXPECT_EQ(otherA->getPosition(), Vec2(0, 0));
  scene->addChild(other);
  other->runAction(t);
  frames(30);
  EXPECT_EQ(otherA->getPosition(), Vec2(0, 1000));
}

TEST_F(TimelineTest, PercentageKeysFollowTheParentAtTwoAspects) {
  for (float height : {800.0f, 960.0f}) {
    SCOPED_TRACE(height);
    // Must precede load, so that the tree and timeline are built for the new height. Image_c then
    // ends at half the width and the full height.
    Director::getInstance()->setFrameSize(480, height);
    load();
    timeline->play("jinru", false);
    frames(30);
    EXPECT_EQ(c->getPosition(), Vec2(240, height));
  }
}

}  // namespace
