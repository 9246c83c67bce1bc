// The cloud transition: the closing clouds replace the scene once, at the end; the opening
// clouds go by themselves; no touch gets through either.
#include "engine/events/EventListener.h"
#include "game/map/CloudyLayer.h"
#include "tests/popups/PopupFixture.h"

namespace qv::test {
namespace {

using CloudyLayerTest = PopupTest;

int touchesBelow = 0;
// Puts a touch counter beneath the rest of the scene: the z-order of -100 places its node behind
// the clouds, so scene graph priority offers them a touch first. The counter rises only when
// nothing above swallows the touch. It is a global, hence the reset for each test.
void addFloor(eng::Scene* scene) {
  touchesBelow = 0;
  eng::Node* node = eng::Node::create();
  scene->addChild(node, -100);
  auto* l = eng::EventListenerTouchOneByOne::create();
  l->onTouchBegan = [](eng::Touch*, eng::Event*) {
    ++touchesBelow;
    return true;
  };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
}

TEST_F(CloudyLayerTest, ClosingCloudsReplaceTheSceneOnceWhenTheyHaveGathered) {
  addFloor(scene);
  int built = 0;
  // Holds its own reference, so the scene stays alive until the callback hands it over and can
  // still be compared afterwards.
  eng::RefPtr<eng::Scene> next(eng::Scene::create());
  CloudyLayer* clouds = CloudyLayer::closeToScene([&]() -> eng::Scene* {
    ++built;
    return next.get();
  });
  ASSERT_TRUE(clouds);
  EXPECT_EQ(clouds->getParent(), scene);
  EXPECT_EQ(clouds->getType(), CloudyLayer::CLOSE);
  EXPECT_EQ(clouds->getWhiteLayer()->getOpacity(), 0);
  for (int i = 0; i < CloudyLayer::kCloudCount; ++i) EXPECT_EQ(clouds->getClouds()[static_cast<size_t>(i)]->getPosition(), clouds->getOpenPosition(i));

  frames(5);
  tap(eng::Vec2(240, 400));
  // Together with the 5 frames above this stops 3 short of kOuterTime, leaving room for the taps.
  // The second tap therefore still falls before the scene change, and the 4 frames further down
  // carry the clock past it.
  frames(framesFor(CloudyLayer::kOuterTime) - 8);
  tap(eng::Vec2(20, 780));
  EXPECT_EQ(touchesBelow, 0);
  EXPECT_EQ(built, 0);
  EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), scene);

  frames(4);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), next.get());
  // Runs well beyond the end to show the callback is not called again.
  frames(120);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), next.get());
}

TEST_F(CloudyLayerTest, TheWhiteAndTheCloudsCoverTheScreenAtTheEndOfAClose) {
  eng::RefPtr<CloudyLayer> clouds(CloudyLayer::createWithType(CloudyLayer::CLOSE));
  int calls = 0;
  // With a plain callback that replaces nothing, the closed clouds can be examined at rest: the
  // white is opaque, each cloud is in its closed place, and the layer does not remove itself.
  clouds->setCallback([&] { ++calls; });
  scene->addChild(clouds.get());
  frames(framesFor(CloudyLayer::kCentreTime) + 2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(clouds->getWhiteLayer()->getOpacity(), 255);
  for (int i = 0; i < CloudyLayer::kCloudCount; ++i) EXPECT_EQ(clouds->getClouds()[static_cast<size_t>(i)]->getPosition(), clouds->getClosedPosition(i));
  frames(120);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(clouds->getParent(), scene) << "stays until the scene goes";
}

TEST_F(CloudyLayerTest, OpeningCloudsPartAndGoByThemselvesAndASecondStartsAgainClosed) {
  addFloor(scene);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The reference keeps the layer readable after it has left the scene, when getParent() must be
    // null.
    eng::RefPtr<CloudyLayer> clouds(CloudyLayer::createWithType(CloudyLayer::OPEN));
    for (int i = 0; i < CloudyLayer::kCloudCount; ++i) EXPECT_EQ(clouds->getClouds()[static_cast<size_t>(i)]->getPosition(), clouds->getClosedPosition(i));
    scene->addChild(clouds.get());
    frames(framesFor(1.0f));
    tap(eng::Vec2(240, 400));
    // The counter runs on through both rounds. The tap during the opening adds nothing, and the
    // one after the clouds are gone adds one: 0 then 1 in the first round, 1 then 2 in the second.
    EXPECT_EQ(touchesBelow, round);
    // Brings the total to 3 frames before kOpenLifetime, where the clouds have parted but are
    // still attached; the 6 frames below cross that limit.
    frames(framesFor(CloudyLayer::kOpenLifetime) - framesFor(1.0f) - 3);
    EXPECT_EQ(clouds->getParent(), scene);
    EXPECT_EQ(clouds->getWhiteLayer()->getOpacity(), 0);
    for (int i = 0; i < CloudyLayer::kCloudCount; ++i) EXPECT_EQ(clouds->getClouds()[static_cast<size_t>(i)]->getPosition(), clouds->getOpenPosition(i));
    frames(6);
    EXPECT_EQ(clouds->getParent(), nullptr);
    tap(eng::Vec2(240, 400));
    EXPECT_EQ(touchesBelow, round + 1);
  }
}

// When the callback returns null the running scene stays, and the closing layer must give way to
// exactly one opening layer. Otherwise the screen would remain covered and block touches.
TEST_F(CloudyLayerTest, WithNoSceneToGoToTheCloudsOpenAgain) {
  addFloor(scene);
  ASSERT_TRUE(CloudyLayer::closeToScene([]() -> eng::Scene* { return nullptr; }));
  frames(framesFor(CloudyLayer::kOuterTime) + 2);
  EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), scene);
  ASSERT_EQ(countOfScene<CloudyLayer>(), 1u);
  EXPECT_EQ(childOfScene<CloudyLayer>()->getType(), CloudyLayer::OPEN);
  frames(framesFor(CloudyLayer::kOpenLifetime) + 2);
  EXPECT_EQ(countOfScene<CloudyLayer>(), 0u);
  tap(eng::Vec2(240, 400));
  EXPECT_EQ(touchesBelow, 1) << "the screen is usable again";
}

}  // namespace
}  // namespace qv::test
