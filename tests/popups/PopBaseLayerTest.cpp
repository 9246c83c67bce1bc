// Popups: enter and exit animations, the close button, modal touches, listeners that go with
// the popup, timeline-driven entry and exit, refused layouts.
#include "engine/base/Ref.h"
#include "engine/events/EventListener.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "game/ui/PopBaseLayer.h"
#include "tests/popups/PopupFixture.h"

namespace qv::test {
namespace {

// Sent by TestPopup::beforeRemove, so the fixture's event record also shows how often a popup
// finished closing.
constexpr const char* kClosedEvent = "popup_test_closed";

// The smallest concrete popup: it adds nothing to the base but a trace of beforeRemove, once as a
// counter and once as an event.
class TestPopup : public PopBaseLayer {
 public:
  // A popup whose init fails is deleted right here, as it has not been handed to autorelease yet.
  // One that succeeds is autoreleased, so a test that runs frames must add it to the scene or hold
  // it in a RefPtr.
  static TestPopup* create(const std::string& layout, int enter, int exit, bool startNow = true) {
    auto* p = new TestPopup();
    if (!p->init(layout, enter, exit, startNow)) {
      delete p;
      return nullptr;
    }
    p->autorelease();
    return p;
  }
  void beforeRemove() override {
    ++beforeRemoveCalls;
    MsgManager::getInstance()->sendMsg(kClosedEvent);
  }
  int beforeRemoveCalls = 0;
};

// A full-screen listener below everything else, counting the touches that reach it.
struct Floor {
  // The listener's lambda captures this, so a Floor must stay at the address where it was built
  // for as long as touches are dispatched.
  explicit Floor(eng::Scene* scene) {
    node = eng::Node::create();
    scene->addChild(node, -100);
    auto* l = eng::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](eng::Touch*, eng::Event*) {
      ++touches;
      return true;
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
  }
  eng::Node* node = nullptr;
  int touches = 0;
};

using PopBaseLayerTest = PopupTest;

// The start values describe the layout's root before the popup joins the scene. layerOpacity
// belongs to the popup itself, whose opacity goes from 0 to 150 during an entry and stays 0 for
// POP_ENTER_NONE.
struct EnterCase {
  int type;
  eng::Vec2 start;
  float startScale;
  uint8_t startOpacity;
  eng::Vec2 home;
  uint8_t layerOpacity;  // once the entry is over
};

TEST_F(PopBaseLayerTest, EveryEnterTypeStartsInItsPlaceAndEndsAtHome) {
  const EnterCase cases[] = {
      {POP_ENTER_NONE, {0, 0}, 1, 255, {0, 0}, 0},
      {POP_ENTER_DROP, {0, 1000}, 1, 255, {0, 0}, 150},
      {POP_ENTER_DROP_FADE, {0, 1000}, 1, 0, {0, 0}, 150},
      {POP_ENTER_SHRINK, {-360, -600}, 3, 255, {0, 0}, 150},
      {POP_ENTER_GROW, {240, 400}, 0, 255, {0, 0}, 150},
      {POP_ENTER_FROM_LEFT, {43, 497}, 0, 255, {240, 400}, 150},
      {POP_ENTER_FROM_RIGHT, {439.72f, 487.64f}, 0, 255, {240, 400}, 150},
  };
  for (const EnterCase& c : cases) {
    SCOPED_TRACE("enter type " + std::to_string(c.type));
    eng::RefPtr<TestPopup> popup(TestPopup::create("Pop_Test.csb", c.type, POP_EXIT_RISE));
    ASSERT_TRUE(popup);
    eng::Node* root = popup->getRoot();
    // Checked before addChild: create() already puts the root at its starting place, so the first
    // frame drawn cannot show it at home.
    EXPECT_EQ(root->getPosition(), c.start);
    EXPECT_FLOAT_EQ(root->getScale(), c.startScale);
    EXPECT_EQ(root->getOpacity(), c.startOpacity);
    EXPECT_EQ(popup->getOpacity(), 0);
    // The two side entries use a centred anchor, so their home is (240, 400), the middle of the
    // 480 x 800 scene, where the others end at (0, 0).
    const bool centred = c.type == POP_ENTER_FROM_LEFT || c.type == POP_ENTER_FROM_RIGHT;
    EXPECT_EQ(root->getAnchorPoint(), centred ? eng::Vec2(0.5f, 0.5f) : eng::Vec2(0, 0));

    scene->addChild(popup.get());
    frames(2);
    if (c.type != POP_ENTER_NONE) {
      EXPECT_NE(root->getPosition(), c.home) << "moving";
    }
    // 30 more frames after the first two; every entry in the table has to be over by then.
    frames(framesFor(0.5f));
    EXPECT_NEAR(root->getPositionX(), c.home.x, 0.01f);
    EXPECT_NEAR(root->getPositionY(), c.home.y, 0.01f);
    EXPECT_FLOAT_EQ(root->getScale(), 1.0f);
    EXPECT_EQ(root->getOpacity(), 255);
    EXPECT_EQ(popup->getOpacity(), c.layerOpacity);
    // Clears the scene for the next row, which adds a popup of its own.
    popup->removeFromParent();
  }
}

// With startNow false the root is placed at its start but does not move, however many frames pass,
// until startPop() is called.
TEST_F(PopBaseLayerTest, AnEntryNotStartedAtOnceWaitsForStartPop) {
  TestPopup* popup = TestPopup::create("Pop_Test.csb", POP_ENTER_DROP, POP_EXIT_RISE, false);
  ASSERT_TRUE(popup);
  scene->addChild(popup);
  frames(60);
  EXPECT_FALSE(popup->isPopStarted());
  EXPECT_EQ(popup->getRoot()->getPosition(), eng::Vec2(0, 1000));
  popup->startPop();
  frames(framesFor(0.5f));
  EXPECT_EQ(popup->getRoot()->getPosition(), eng::Vec2(0, 0));
  EXPECT_EQ(popup->getOpacity(), 150);
}

// endScale and endPosition are the root's state after the popup has left, read through the RefPtr
// that outlives the removal.
struct ExitCase {
  int type;
  float seconds;
  float endScale;
  eng::Vec2 endPosition;
};

// close() drops the popup's opacity to 0 at once and starts the exit, but leaves beforeRemove and
// the removal to a later frame. Code that calls close() can therefore go on using the popup until
// it returns.
TEST_F(PopBaseLayerTest, EveryExitTypeRunsItsTimeThenBeforeRemoveOnceAndGoes) {
  const ExitCase cases[] = {
      {POP_EXIT_NONE, 0, 1, {0, 0}},
      {POP_EXIT_RISE, 0.5f, 1, {0, 1000}},
      {POP_EXIT_RISE_FADE, 0.5f, 1, {0, 1000}},
      {POP_EXIT_SWELL, 0.3f, 3, {-360, -600}},
      {POP_EXIT_SHRINK, 0.1f, 0, {240, 400}},
      {POP_EXIT_TO_LEFT, 0.2f, 0, {43, 497}},
      {POP_EXIT_TO_RIGHT, 0.2f, 0, {439.72f, 487.64f}},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE("exit type " + std::to_string(c.type));
    events.clear();
    eng::RefPtr<TestPopup> popup(TestPopup::create("Pop_Test.csb", POP_ENTER_NONE, c.type));
    ASSERT_TRUE(popup);
    scene->addChild(popup.get());
    frames(1);
    popup->close();
    EXPECT_EQ(popup->getOpacity(), 0);
    EXPECT_EQ(popup->beforeRemoveCalls, 0) << "never inside close()";
    // Brackets the end of the exit: for 0.5 s the popup must still be there after 28 frames and
    // gone after 32. An exit without a duration has to finish on the very next frame.
    if (c.seconds > 0) {
      frames(framesFor(c.seconds) - 2);
      EXPECT_EQ(popup->getParent(), scene) << "still leaving";
      EXPECT_EQ(popup->beforeRemoveCalls, 0);
      frames(4);
    } else {
      frames(1);
    }
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(popup->beforeRemoveCalls, 1);
    EXPECT_EQ(count(kClosedEvent), 1u);
    EXPECT_FLOAT_EQ(popup->getRoot()->getScale(), c.endScale);
    EXPECT_NEAR(popup->getRoot()->getPositionX(), c.endPosition.x, 0.01f);
    EXPECT_NEAR(popup->getRoot()->getPositionY(), c.endPosition.y, 0.01f);
  }
}

// A tap, a second tap during the exit and a direct close() make three requests to close; the later
// two must neither restart the exit nor run beforeRemove again.
TEST_F(PopBaseLayerTest, TheCloseButtonClosesOnceHoweverOftenItIsTapped) {
  eng::RefPtr<TestPopup> popup(TestPopup::create("Pop_Test.csb", POP_ENTER_NONE, POP_EXIT_RISE));
  scene->addChild(popup.get());
  frames(1);
  auto* close = popup->widgetButton(PopBaseLayer::kCloseButton);
  ASSERT_TRUE(close);
  tap(close);
  EXPECT_TRUE(popup->isClosing());
  frames(5);
  tap(close);  // it is still on screen, flying up
  popup->close();
  // Twice the 30 frames that POP_EXIT_RISE takes, so a second run of the exit would also have had
  // time to end and be counted.
  frames(60);
  EXPECT_EQ(popup->getParent(), nullptr);
  EXPECT_EQ(popup->beforeRemoveCalls, 1);
  EXPECT_EQ(count(kClosedEvent), 1u);
}

// Closing is switched off in two places: the button is disabled, and the callback itself refuses.
// The direct call to menuCallbackClose checks the second, which a tap on a disabled button would
// not reach.
TEST_F(PopBaseLayerTest, CloseIsIgnoredUntilEnabled) {
  eng::RefPtr<TestPopup> popup(TestPopup::create("Pop_Test.csb", POP_ENTER_NONE, POP_EXIT_NONE));
  scene->addChild(popup.get());
  frames(1);
  auto* close = popup->widgetButton(PopBaseLayer::kCloseButton);
  popup->setCloseEnable(false);
  EXPECT_FALSE(close->isEnabled());
  tap(close);
  popup->menuCallbackClose(close, eng::ui::Widget::TouchEventType::ENDED);
  frames(30);
  EXPECT_EQ(popup->getParent(), scene);
  EXPECT_FALSE(popup->isClosing());

  popup->setCloseEnable(true);
  // A tap delivers BEGAN and then ENDED to the callback; reacting to both would ask for the close
  // twice.
  popup->menuCallbackClose(close, eng::ui::Widget::TouchEventType::BEGAN);  // only a release closes
  frames(2);
  EXPECT_EQ(popup->getParent(), scene);
  tap(close);
  frames(2);
  EXPECT_EQ(popup->getParent(), nullptr);
  EXPECT_EQ(popup->beforeRemoveCalls, 1);
}

TEST_F(PopBaseLayerTest, APopupSwallowsTouchesBelowButItsWidgetsGetTheirs) {
  // The first tap, before the popup exists, proves that the floor hears touches at all. Without it
  // the unchanged count further down would prove nothing.
  Floor floor(scene);
  tap(eng::Vec2(20, 20));
  ASSERT_EQ(floor.touches, 1);

  TestPopup* popup = TestPopup::create("Pop_Test.csb", POP_ENTER_NONE, POP_EXIT_NONE);
  int okTaps = 0;
  // The callback sees the whole course of a touch, so it counts ENDED alone to get one per tap.
  popup->registerButton("Button_ok", [&](eng::Ref*, eng::ui::Widget::TouchEventType t) {
    if (t == eng::ui::Widget::TouchEventType::ENDED) ++okTaps;
  });
  scene->addChild(popup);
  // The three taps that follow hit an empty spot, the panel and the button. None may reach the
  // floor, and the button must still get its own.
  frames(1);
  tap(eng::Vec2(20, 20));                        // outside every widget
  tap(popup->getWidgetByName("Image_bg"));       // on the panel
  tap(popup->getWidgetByName("Button_ok"));      // on a button
  EXPECT_EQ(floor.touches, 1);
  EXPECT_EQ(okTaps, 1);

  popup->close();
  frames(2);
  tap(eng::Vec2(20, 20));
  EXPECT_EQ(floor.touches, 2) << "the popup's listener went with it";
}

// A popup on its way out (its exit still playing) lets the touch through to the field.
TEST_F(PopBaseLayerTest, AClosingPopupNoLongerHoldsTheTouch) {
  Floor floor(scene);
  TestPopup* popup = TestPopup::create("Pop_Test.csb", POP_ENTER_NONE, POP_EXIT_RISE);
  scene->addChild(popup);
  frames(1);
  tap(eng::Vec2(20, 20));
  EXPECT_EQ(floor.touches, 0);
  // POP_EXIT_RISE lasts 30 frames, so one frame later the popup is still a child of the scene.
  // Hence the touch has to be released by close() itself and not by the removal.
  popup->close();
  frames(1);
  ASSERT_NE(popup->getParent(), nullptr) << "the exit is still playing";
  tap(eng::Vec2(20, 20));
  EXPECT_EQ(floor.touches, 1);
}

TEST_F(PopBaseLayerTest, AClosedAndRemovedPopupNoLongerReceivesEvents) {
  int heard = 0;
  eng::RefPtr<TestPopup> popup(TestPopup::create("Pop_Test.csb", POP_ENTER_NONE, POP_EXIT_RISE));
  // Registered before the popup is on screen: the listener stays silent until addChild, so a popup
  // may set up its events while it is being built.
  popup->registerCustomEvent(kEvtRefreshLayer, [&](eng::EventCustom*) { ++heard; });
  post(kEvtRefreshLayer);
  EXPECT_EQ(heard, 0) << "not on screen yet";
  scene->addChild(popup.get());
  frames(1);
  post(kEvtRefreshLayer);
  EXPECT_EQ(heard, 1);

  popup->close();
  frames(40);
  ASSERT_EQ(popup->getParent(), nullptr);
  // Two cases are tried: first the popup is out of the scene but still held by the RefPtr, then it
  // has been released. The handler must stay quiet in both.
  post(kEvtRefreshLayer);
  popup.reset();
  frames(2);  // the popup is gone for good
  post(kEvtRefreshLayer);
  EXPECT_EQ(heard, 1);
}

// When the layout brings its own timeline, the enter and exit types passed in are ignored.
// POP_ENTER_DROP would put the root at (0, 1000); here it stays at (0, 0) throughout, and the
// panel's scale shows the movement instead.
TEST_F(PopBaseLayerTest, TimelineAnimationsDriveEntryAndExit) {
  eng::RefPtr<TestPopup> popup(TestPopup::create("Pop_Timeline.csb", POP_ENTER_DROP, POP_EXIT_RISE));
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->isTimelineDriven());
  eng::Node* root = popup->getRoot();
  eng::Node* panel = popup->getWidgetByName("Image_bg");
  EXPECT_EQ(root->getPosition(), eng::Vec2(0, 0)) << "the enter type is not used";
  scene->addChild(popup.get());
  frames(framesFor(0.5f) + 1);
  EXPECT_EQ(popup->getOpacity(), 150);
  EXPECT_FLOAT_EQ(panel->getScale(), 1.0f);
  EXPECT_EQ(root->getPosition(), eng::Vec2(0, 0));

  popup->close();
  EXPECT_EQ(popup->getOpacity(), 0);
  frames(15);
  EXPECT_LT(panel->getScale(), 1.0f) << "\"tuichu\" plays";
  EXPECT_EQ(root->getPosition(), eng::Vec2(0, 0)) << "the exit type is not used";
  // With the 15 frames already run this makes three frames less than kTimelineExitTime, and the
  // next five end two frames past it, so the removal is pinned to that time.
  frames(framesFor(PopBaseLayer::kTimelineExitTime) - 18);
  EXPECT_EQ(popup->getParent(), scene);
  frames(5);
  EXPECT_EQ(popup->getParent(), nullptr);
  EXPECT_EQ(popup->beforeRemoveCalls, 1);
  // The named enter and exit entries must be gone from the timeline once the popup has left.
  EXPECT_FALSE(popup->getTimeline()->isAnimationInfoExists(PopBaseLayer::kEnterAnimation));
  EXPECT_FALSE(popup->getTimeline()->isAnimationInfoExists(PopBaseLayer::kExitAnimation));
}

TEST_F(PopBaseLayerTest, AMissingLayoutRefusesThePopupInOneLogLine) {
  // Drops what was logged since SetUp, so that the next check sees the lines of this one failure.
  logs.clear();
  EXPECT_EQ(TestPopup::create("UI_NoSuchPopup.csb", POP_ENTER_DROP, POP_EXIT_RISE), nullptr);
  EXPECT_EQ(logs.size(), 1u);
  EXPECT_EQ(logsMentioning("UI_NoSuchPopup"), 1u);
}

// Asking for a widget that is absent or of another type gives null, and hiding or disabling one
// does nothing. Popup code can therefore run against a layout that lacks some of its widgets.
TEST_F(PopBaseLayerTest, LookupsOfMissingOrOtherWidgetsGiveNull) {
  TestPopup* popup = TestPopup::create("Pop_Test.csb", POP_ENTER_NONE, POP_EXIT_NONE);
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->getWidgetByName("Button_none"), nullptr);
  EXPECT_EQ(popup->registerButton("Button_none", [](eng::Ref*, eng::ui::Widget::TouchEventType) {}), nullptr);
  EXPECT_EQ(popup->widgetImage("Button_ok"), nullptr) << "a button is not an image";
  EXPECT_EQ(popup->widgetTextAtlas("Image_bg"), nullptr);
  EXPECT_NE(popup->widgetImage("Image_bg"), nullptr);
  popup->hideWidget("Button_none");
  popup->hideWidget("Button_ok");
  EXPECT_FALSE(popup->getWidgetByName("Button_ok")->isVisible());
  popup->buttonDisable(popup->getWidgetByName("Image_bg"));  // not a button: nothing
  popup->buttonDisable(popup->getWidgetByName("Button_ok"));
  EXPECT_FALSE(popup->widgetButton("Button_ok")->isEnabled());
}

}  // namespace
}  // namespace qv::test
