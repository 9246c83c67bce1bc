// The map screens' one-shot guides: the spot, touches far from it, the event and the analytics
// posted on it, and the guide going away.
#include <algorithm>

#include "engine/events/EventListener.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "tests/entry/EntryFixture.h"

namespace qv::test {
namespace {

// Adds a touch counter beneath the guide, so a test can tell a touch the guide swallowed from one
// that passed through it.
class LevelGuideTest : public EntryTest {
 public:
  // A listener under everything that counts the touches reaching it.
  void addFloor() {
    // Touches go to the listeners of nodes drawn on top first. At z -100 this node comes after the
    // guide at kPopupZ and hears only what the guide lets pass.
    eng::Node* node = eng::Node::create();
    scene->addChild(node, -100);
    auto* l = eng::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](eng::Touch*, eng::Event*) {
      ++touchesBelow;
      return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
  }
  // Returns null for a tag that has no guide, and adds nothing to the scene then.
  LevelGuide* openGuide(int tag) {
    LevelGuide* guide = LevelGuide::createWithTag(tag);
    if (guide) scene->addChild(guide, kPopupZ);
    return guide;
  }
  int touchesBelow = 0;
};

TEST_F(LevelGuideTest, TouchingTheSpotPostsItsEventAndTheGuideGoes) {
  struct Case {
    int tag;
    const char* event;
  };
  const Case cases[] = {{2, kEvtGuideBuy1},      {3, kEvtGuideBuy2},      {4, kEvtGuideBuy3},
                        {5, kEvtOpenEnterLayer}, {6, kEvtGuideStartGame}, {7, kEvtGuideGetDailyGitf}};
  addFloor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    events.clear();
    touchesBelow = 0;
    // The guide removes itself from the scene during the test. This reference keeps it alive so
    // that its parent can still be checked afterwards.
    eng::RefPtr<LevelGuide> guide(openGuide(c.tag));
    ASSERT_TRUE(guide);
    const eng::Vec2 spot = guide->getFingerSpot();
    EXPECT_TRUE(guide->getFinger()->isVisible());
    EXPECT_EQ(guide->getFinger()->getPosition(), spot);
    // Guides 5 and 6 have no circle in the stencil; the other tags have one.
    EXPECT_EQ(guide->getStencil()->getChildrenCount(), c.tag == 5 || c.tag == 6 ? 0u : 1u) << "the light circle";

    tap(spot);  // not armed yet
    frames(framesFor(LevelGuide::kArmDelay) + 1);
    EXPECT_EQ(guide->getDarkLayer()->getOpacity(), 100) << "the dark layer has faded in";
    // One unit outside the touch radius must fail, and the tap at one unit inside it further down
    // must work. A miss leaves the guide armed.
    tap(spot + eng::Vec2(0, LevelGuide::kTouchRadius + 1));  // too far
    EXPECT_EQ(count(c.event), 0u);
    EXPECT_EQ(touchesBelow, 0) << "every touch is swallowed";
    EXPECT_TRUE(guide->getTouchArmed());

    tap(spot + eng::Vec2(LevelGuide::kTouchRadius - 1, 0));
    EXPECT_EQ(count(c.event), 1u);
    // The light and the finger go at the touch itself, but the guide stays until its remove delay
    // has passed and goes on swallowing touches.
    EXPECT_EQ(guide->getStencil()->getChildrenCount(), 0u);
    EXPECT_FALSE(guide->getFinger()->isVisible());
    tap(spot);  // once only, and still nothing below
    EXPECT_EQ(count(c.event), 1u);
    EXPECT_EQ(touchesBelow, 0);
    EXPECT_EQ(hostCalls("costemEvent", um::kLevelMapClickLv1), c.tag == 5 ? 1u : 0u);

    // Two frames short of the delay the guide is still there; three more take it one frame past.
    frames(framesFor(LevelGuide::kRemoveDelay) - 2);
    EXPECT_EQ(guide->getParent(), scene);
    frames(3);
    EXPECT_EQ(guide->getParent(), nullptr);
    tap(spot);
    EXPECT_EQ(touchesBelow, 1) << "the screen is free again";
    // Guide 5 records an analytics call. Left in the record, it would break the count of 0
    // expected for guide 6, which comes next.
    clearRecordedHostCalls();
  }
}

TEST_F(LevelGuideTest, TheGuidesOnBigButtonsPulseBigger) {
  LevelGuide* big = openGuide(5);
  ASSERT_TRUE(big);
  float biggest = 0;
  // The scale is sampled before each frame is run, so the list of samples starts with the finger's
  // first scale and covers 0.6 s. The expected peak is 0.8 × 1.5 = 1.2.
  for (int i = 0; i < framesFor(0.6f); ++i, frames(1)) biggest = std::max(biggest, big->getFinger()->getScale());
  EXPECT_NEAR(biggest, 0.8f * 1.5f, 0.01f);
}

TEST_F(LevelGuideTest, AnUnknownTagMakesNoGuide) {
  // The valid tags run from 2 to 7, so 1 and 8 are the nearest ones outside. Each refused tag logs
  // one line, three in all.
  for (int tag : {0, 1, 8}) EXPECT_EQ(LevelGuide::createWithTag(tag), nullptr);
  EXPECT_EQ(logsMentioning("LevelGuide"), 3u);
}

}  // namespace
}  // namespace qv::test
