// Scene replacement frees everything, the fixed-width design resolution, the fade transition.
#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "tests/core/CoreFixture.h"

using namespace eng;

namespace {

class DirectorTest : public CoreFixture {
 protected:
  // Tests here change the frame size on the shared director, so both sizes go back to 480x800
  // before the base class resets it.
  void TearDown() override {
    Director::getInstance()->setDesignResolutionSize(480, 800);
    Director::getInstance()->setFrameSize(480, 800);
    CoreFixture::TearDown();
  }
  EventDispatcher* dispatcher() const { return Director::getInstance()->getEventDispatcher(); }
};

// A scene full of what a real screen holds: nested nodes with actions, timers, updates and
// listeners of every kind a node can own.
Scene* busyScene(int* events) {
  Scene* s = Scene::create();
  Layer* layer = Layer::create();
  s->addChild(layer);
  EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
  // Five branches, each a node, its user object and three leaves, make 25 nodes besides the scene
  // and the layer; their actions and listeners come on top.
  for (int i = 0; i < 5; ++i) {
    Node* n = Node::create();
    layer->addChild(n, i);
    n->setUserObject(Node::create());
    for (int j = 0; j < 3; ++j) {
      Node* leaf = Node::create();
      n->addChild(leaf);
      // One round takes about 0.2 s, so the 30 frames the test runs restart the sequence at least
      // once and the repeat is caught in mid-round when the scene goes.
      leaf->runAction(RepeatForever::create(Sequence::create(
          MoveBy::create(0.1f, {1, 0}), CallFuncN::create([](Node* self) { self->setRotation(self->getRotation() + 1); }),
          EaseBounceOut::create(ScaleTo::create(0.1f, 2)))));
      leaf->schedule([leaf](float) { leaf->setOpacity(leaf->getOpacity() - 1); }, 0.05f, "fade");
      leaf->scheduleUpdate();
    }
    // The jump lasts 1 s and the three rotations 0.6 s; the test replaces the scene after about 33
    // frames (0.55 s), so both are still unfinished when they are torn down.
    n->runAction(Spawn::create(JumpBy::create(1, {10, 0}, 5, 2), Repeat::create(RotateBy::create(0.2f, 9), 3)));
    auto* touch = EventListenerTouchOneByOne::create();
    // Returning true claims the touch, so a BEGAN without an ENDED leaves a claim open when the
    // scene is replaced.
    touch->onTouchBegan = [](Touch*, Event*) { return true; };
    dispatcher->addEventListenerWithSceneGraphPriority(touch, n);
    // Each branch adds one to the caller's counter, so one "busy" event counts 5. The counter is
    // held by pointer and must outlive the listeners.
    auto* custom = EventListenerCustom::create("busy", [events](EventCustom*) { ++*events; });
    dispatcher->addEventListenerWithSceneGraphPriority(custom, n);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](KeyCode, Event*) {};
    dispatcher->addEventListenerWithSceneGraphPriority(keys, n);
  }
  return s;
}

TEST_F(DirectorTest, ReplacingTheSceneLeavesNoLiveObjectsBehind) {
  dispatcher()->dispatchTouch(EventTouch::EventCode::CANCELLED, {0, 0});  // the dispatcher keeps one touch object
  // Lets objects waiting for release go before the baseline is taken; otherwise they would be
  // counted in it and the comparison at the end would be off.
  frames(2);
  const long before = Ref::liveObjects();
  const size_t listenersBefore = dispatcher()->getListenerCount();
  int events = 0;
  Director::getInstance()->replaceScene(busyScene(&events));
  // The listeners hang on nodes of the new scene, so it has to be running before the event is
  // sent.
  frames(3);
  dispatcher()->dispatchCustomEvent("busy");
  EXPECT_EQ(events, 5);
  dispatcher()->dispatchTouch(EventTouch::EventCode::BEGAN, {10, 10});
  frames(30);
  EXPECT_GT(Ref::liveObjects(), before + 50);

  Director::getInstance()->replaceScene(Scene::create());
  frames(3);
  // The fixture's first scene went as well, and the new one took its place.
  EXPECT_EQ(Ref::liveObjects(), before);
  EXPECT_EQ(dispatcher()->getListenerCount(), listenersBefore);
  // With the listeners gone the counter stays at 5, and the ENDED for the touch begun in the old
  // scene finds no claimant left to call.
  dispatcher()->dispatchCustomEvent("busy");
  dispatcher()->dispatchTouch(EventTouch::EventCode::ENDED, {10, 10});
  EXPECT_EQ(events, 5);
}

TEST_F(DirectorTest, DesignWidthAlwaysFillsTheFrame) {
  struct Screen {
    float frameW, frameH, visibleW, visibleH, scale;
  };
  // The scale is the frame width over 480 and the visible height is the frame height over that
  // scale: 1080x1920 gives 1080 / 480 = 2.25 and 1920 / 2.25 = 853.33. The design height of 800
  // does not limit the result.
  const Screen screens[] = {
      {960, 1600, 480, 800, 2},
      {480, 1000, 480, 1000, 1},
      {1080, 1920, 480, 853.3333f, 2.25f},
      {240, 320, 480, 640, 0.5f},
  };
  Director* d = Director::getInstance();
  d->setDesignResolutionSize(480, 800);
  for (const Screen& s : screens) {
    d->setFrameSize(s.frameW, s.frameH);
    EXPECT_FLOAT_EQ(d->getVisibleSize().width, s.visibleW) << s.frameW << "x" << s.frameH;
    EXPECT_FLOAT_EQ(d->getVisibleSize().height, s.visibleH) << s.frameW << "x" << s.frameH;
    EXPECT_FLOAT_EQ(d->getContentScale(), s.scale);
    EXPECT_EQ(d->getVisibleOrigin(), Vec2(0, 0));
    // Frame pixels run top-down from the top-left; design units bottom-up from the bottom-left.
    Vec2 topLeft = d->convertFramePointToDesign({0, 0});
    Vec2 bottomRight = d->convertFramePointToDesign({s.frameW, s.frameH});
    // A quarter of the way down the frame is three quarters of the way up in design units: for
    // 960x1600, the point (480, 400) becomes (240, 600).
    Vec2 middle = d->convertFramePointToDesign({s.frameW / 2, s.frameH / 4});
    EXPECT_FLOAT_EQ(topLeft.x, 0);
    EXPECT_FLOAT_EQ(topLeft.y, s.visibleH);
    EXPECT_FLOAT_EQ(bottomRight.x, 480);
    // An absolute tolerance, because EXPECT_FLOAT_EQ allows next to no rounding error around zero.
    EXPECT_NEAR(bottomRight.y, 0, 1e-3);
    EXPECT_FLOAT_EQ(middle.x, 240);
    EXPECT_FLOAT_EQ(middle.y, s.visibleH * 0.75f);
  }
  // The frame size is set before the scene is created, and the scene takes the full visible height
  // of 1000 rather than the design height of 800.
  d->setFrameSize(480, 1000);
  Scene* tall = Scene::create();
  EXPECT_EQ(tall->getContentSize(), Size(480, 1000));
}

// Counts the four enter and exit callbacks and passes each on to Scene, so the scene still behaves
// normally while the test checks that a transition calls them once.
struct CountingScene : Scene {
  int enters = 0, exits = 0, finishes = 0, exitStarts = 0;
  void onEnter() override {
    ++enters;
    Scene::onEnter();
  }
  void onEnterTransitionDidFinish() override {
    ++finishes;
    Scene::onEnterTransitionDidFinish();
  }
  void onExitTransitionDidStart() override {
    ++exitStarts;
    Scene::onExitTransitionDidStart();
  }
  void onExit() override {
    ++exits;
    Scene::onExit();
  }
};

TEST_F(DirectorTest, FadeTransitionSwapsTheScenesOnce) {
  // A zero duration covers a fade with no time to run; the checks made halfway through are skipped
  // for it, but the final state must be the same.
  for (float duration : {0.5f, 0.0f}) {
    SCOPED_TRACE(duration);
    frames(1);
    const long before = Ref::liveObjects();
    {
      // These references keep both scenes alive after the director drops them, so their counters
      // can still be read. They end with this block, before the live objects are counted.
      RefPtr<CountingScene> out(createAutoreleased<CountingScene>());
      RefPtr<CountingScene> in(createAutoreleased<CountingScene>());
      int outTicks = 0, inTicks = 0;
      out->schedule([&](float) { ++outTicks; }, "tick");
      in->schedule([&](float) { ++inTicks; }, "tick");
      Director::getInstance()->replaceScene(out.get());
      frames(1);
      ASSERT_EQ(Director::getInstance()->getRunningScene(), out.get());

      Director::getInstance()->replaceScene(TransitionFade::create(duration, in.get()));
      frames(1);
      if (duration > 0) {
        // Under way: the old scene still runs, the new one has not entered.
        frames(8);
        EXPECT_NE(Director::getInstance()->getRunningScene(), in.get());
        EXPECT_TRUE(out->isRunning());
        EXPECT_EQ(in->enters, 0);
        EXPECT_EQ(out->exitStarts, 1);
      }
      // Together with the frames above this is 49 frames, about 0.8 s, well past the end of the
      // longer fade.
      frames(40);
      EXPECT_EQ(Director::getInstance()->getRunningScene(), in.get());
      // A count of one shows that the transition did not stay behind on the scene stack.
      EXPECT_EQ(Director::getInstance()->getSceneCount(), 1u);
      EXPECT_EQ(out->enters, 1);
      EXPECT_EQ(out->exits, 1);
      EXPECT_FALSE(out->isRunning());
      EXPECT_EQ(in->enters, 1);
      EXPECT_EQ(in->finishes, 1);
      EXPECT_EQ(in->exits, 0);
      EXPECT_TRUE(in->isRunning());
      // The old scene's timers stopped with it; the new one's run.
      int outAtEnd = outTicks, inAtEnd = inTicks;
      frames(5);
      EXPECT_EQ(outTicks, outAtEnd);
      EXPECT_EQ(inTicks, inAtEnd + 5);
      // Takes `in` off the screen, which stops its timer before the tick counters it refers to go
      // out of scope.
      Director::getInstance()->replaceScene(Scene::create());
      frames(2);
      EXPECT_EQ(in->exits, 1);
    }
    frames(1);
    // The fixture's scene (or the previous round's) was replaced by one new scene.
    EXPECT_EQ(Ref::liveObjects(), before);
  }
}

}  // namespace
