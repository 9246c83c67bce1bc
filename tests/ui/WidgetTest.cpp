/*
 * Drives widgets with simulated touches and stepped frames and checks what they report, which
 * picture they show and where their contents stand, without reading pixels. A test builds its
 * widgets, mostly under the fixture's `scene`, and sends touches at screen positions; listeners
 * write what they hear into local vectors or counters, which are then compared. Picture frames
 * have to be registered before a widget is created from their names, so SetUp adds the button's
 * three first. Scrolling moves on only as frames are run, so those tests step a fixed number of
 * frames before looking.
 */
#include <gtest/gtest.h>

#include "engine/events/EventListener.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextAtlas.h"
#include "engine/scene/Scale9Sprite.h"
#include "tests/ui/UiFixture.h"

using namespace eng;
using namespace eng::ui;
using TE = Widget::TouchEventType;
using Code = EventTouch::EventCode;

namespace {

class WidgetTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // The three pictures are the same size, so the button's touch area does not depend on which
    // one is showing.
    addFrame("btn_n.png", 100, 40);
    addFrame("btn_p.png", 100, 40);
    addFrame("btn_d.png", 100, 40);
  }
  // A 100 × 40 button centred at `pos`: it covers x 190..290, y 380..420 at (240, 400).
  Button* addButton(Node* parent, Vec2 pos = Vec2(240, 400)) {
    Button* b = Button::create("btn_n.png", "btn_p.png", "btn_d.png", TextureResType::PLIST);
    b->setPosition(pos);
    parent->addChild(b);
    return b;
  }
  // The listener holds a reference to `out`, so the vector must outlive the last touch the widget
  // can report.
  void record(Widget* w, std::vector<TE>& out) {
    w->addTouchEventListener([&out](Ref*, TE t) { out.push_back(t); });
  }
};

struct Step {
  Code code;
  Vec2 at;
};

TEST_F(WidgetTest, ButtonReportsEndedOnlyWhenTheTouchEndsInside) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<TE> expected;
  };
  // `corner` is exactly the upper right corner of the button's area, 240 + 50 and 400 + 20: a
  // point on the edge counts as inside.
  const Vec2 in(240, 400), out(400, 400), corner(290, 420);
  const std::vector<Case> cases = {
      {"tap inside", {{Code::BEGAN, in}, {Code::ENDED, in}}, {TE::BEGAN, TE::ENDED}},
      {"tap on the corner", {{Code::BEGAN, corner}, {Code::ENDED, corner}}, {TE::BEGAN, TE::ENDED}},
      {"slide out, release", {{Code::BEGAN, in}, {Code::MOVED, out}, {Code::ENDED, out}},
       {TE::BEGAN, TE::MOVED, TE::CANCELED}},
      {"slide out and back", {{Code::BEGAN, in}, {Code::MOVED, out}, {Code::MOVED, in}, {Code::ENDED, in}},
       {TE::BEGAN, TE::MOVED, TE::MOVED, TE::ENDED}},
      {"begin outside, end inside", {{Code::BEGAN, out}, {Code::MOVED, in}, {Code::ENDED, in}}, {}},
      {"cancelled by the system", {{Code::BEGAN, in}, {Code::CANCELLED, in}}, {TE::BEGAN, TE::CANCELED}},
  };
  // Each case gets a new button and vector. The button is removed before its vector goes out of
  // scope, so no later touch can write to a dead one, and no leftover button can take the next
  // case's touches.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Button* b = addButton(scene);
    std::vector<TE> got;
    record(b, got);
    for (const Step& s : c.steps) touch(s.code, s.at);
    EXPECT_EQ(got, c.expected);
    // However the touch went, released inside, released outside, cancelled or never taken, the
    // button must not stay in its pressed look.
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_EQ(b->getCurrentPicture(), b->getNormalPicture());
    b->removeFromParent();
  }
}

TEST_F(WidgetTest, PressedLookFollowsTheFingerAndPressZoomReturnsToOne) {
  Button* b = addButton(scene);
  b->setPressedActionEnabled(true);
  b->setZoomScale(0.2f);
  // The press zoom is applied to this inner node and not to the button, so a scale the game sets
  // on the widget itself is not overwritten.
  Node* pictures = b->getVirtualRenderer();

  down(Vec2(240, 400));
  EXPECT_EQ(b->getCurrentPicture(), b->getPressedPicture());
  // The zoom scale is added to one: 1 + 0.2 = 1.2.
  EXPECT_FLOAT_EQ(pictures->getScale(), 1.2f);
  EXPECT_FLOAT_EQ(b->getScale(), 1.0f);  // the widget itself is left alone
  // Sliding off restores the normal look while the touch is still held, and sliding back on
  // presses it again without a new touch.
  move(Vec2(400, 400));
  EXPECT_EQ(b->getCurrentPicture(), b->getNormalPicture());
  EXPECT_FLOAT_EQ(pictures->getScale(), 1.0f);
  move(Vec2(250, 400));
  EXPECT_FLOAT_EQ(pictures->getScale(), 1.2f);
  up(Vec2(250, 400));
  EXPECT_FLOAT_EQ(pictures->getScale(), 1.0f);
  EXPECT_EQ(b->getCurrentPicture(), b->getNormalPicture());
}

TEST_F(WidgetTest, DisabledButtonIgnoresTouchesAndLetsThemThrough) {
  // Both buttons stand at the same place; the one added later lies on top and is offered the touch
  // first.
  Button* below = addButton(scene);
  Button* top = addButton(scene);
  std::vector<TE> belowGot, topGot;
  record(below, belowGot);
  record(top, topGot);

  top->setEnabled(false);
  EXPECT_FALSE(top->isBright());
  EXPECT_EQ(top->getCurrentPicture(), top->getDisabledPicture());
  // A disabled button neither reports the touch nor swallows it, so the one beneath gets the full
  // tap.
  tap(Vec2(240, 400));
  EXPECT_TRUE(topGot.empty());
  EXPECT_EQ(belowGot, (std::vector<TE>{TE::BEGAN, TE::ENDED}));

  // Enabled but not bright: takes touches and keeps its disabled look.
  top->setEnabled(true);
  // Comes after setEnabled, which changes the bright state as well, as seen above.
  top->setBright(false);
  // Only this vector needs clearing: the top button has reported nothing so far.
  belowGot.clear();
  down(Vec2(240, 400));
  EXPECT_EQ(top->getCurrentPicture(), top->getDisabledPicture());
  up(Vec2(240, 400));
  EXPECT_EQ(topGot, (std::vector<TE>{TE::BEGAN, TE::ENDED}));
  EXPECT_TRUE(belowGot.empty());  // swallowed by the top button
}

TEST_F(WidgetTest, HiddenOrDisabledAncestorsBlockTouches) {
  Layout* panel = Layout::create();
  panel->setContentSize(Size(480, 800));
  scene->addChild(panel);
  // A plain node stands between the button and the panel, so the check has to climb the whole
  // parent chain and cannot stop at the first parent that is not a widget.
  Node* holder = Node::create();
  panel->addChild(holder);
  Button* b = addButton(holder);
  std::vector<TE> got;
  record(b, got);

  holder->setVisible(false);
  tap(Vec2(240, 400));
  // Shown again before the panel is disabled, so the second tap can be blocked by the panel alone.
  holder->setVisible(true);
  panel->setEnabled(false);
  tap(Vec2(240, 400));
  EXPECT_TRUE(got.empty());
  panel->setEnabled(true);
  tap(Vec2(240, 400));
  EXPECT_EQ(got, (std::vector<TE>{TE::BEGAN, TE::ENDED}));
}

TEST_F(WidgetTest, HitTestFollowsTheTransformAndClippingParents) {
  Button* b = addButton(scene);
  b->setRotation(90);  // now 40 wide and 100 tall around (240, 400)
  std::vector<TE> got;
  record(b, got);
  // This point lies within the unrotated area, x 190..290, but outside the rotated one, x
  // 220..260. The next tap is the reverse: y 445 is beyond the unrotated 420 and inside the
  // rotated 350..450.
  tap(Vec2(280, 400));
  EXPECT_TRUE(got.empty());
  tap(Vec2(240, 445));
  EXPECT_EQ(got.size(), 2u);
  // Removed because it would otherwise stand under the next button and report into the same
  // vector.
  b->removeFromParent();

  Layout* clip = Layout::create();
  clip->setContentSize(Size(240, 800));  // the left half of the screen
  scene->addChild(clip);
  Button* half = addButton(clip);
  got.clear();
  record(half, got);
  tap(Vec2(260, 400));  // on the button, outside the clipping parent
  EXPECT_EQ(got.size(), 2u) << "without clipping the whole button counts";
  clip->setClippingEnabled(true);
  got.clear();
  tap(Vec2(260, 400));
  EXPECT_TRUE(got.empty());
  // Inside both the button, from x 190, and the clipping parent, up to x 240, so clipping leaves
  // this part working.
  tap(Vec2(220, 400));
  EXPECT_EQ(got, (std::vector<TE>{TE::BEGAN, TE::ENDED}));
}

TEST_F(WidgetTest, SwallowingDecidesWhetherTheLayerBelowSeesTheTouch) {
  int sceneBegan = 0;
  auto* l = EventListenerTouchOneByOne::create();
  // Returning true claims the touch; the count shows whether the touch got past the button to the
  // scene at all.
  l->onTouchBegan = [&](Touch*, Event*) {
    ++sceneBegan;
    return true;
  };
  scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
  Button* b = addButton(scene);
  tap(Vec2(240, 400));
  EXPECT_EQ(sceneBegan, 0);
  // The button still covers the point, but the touch now goes on to the listener behind it.
  b->setSwallowTouches(false);
  tap(Vec2(240, 400));
  EXPECT_EQ(sceneBegan, 1);
}

// The button is taken out of the scene while its own touch is still being handled, so the dispatch
// has to cope with a widget that goes away in the middle.
TEST_F(WidgetTest, ButtonMayRemoveItsParentFromItsCallback) {
  Node* popup = Node::create();
  scene->addChild(popup);
  Button* b = addButton(popup);
  int ended = 0;
  b->addTouchEventListener([&](Ref*, TE t) {
    if (t != TE::ENDED) return;
    // Counted before the removal, so the callback has nothing left to do once its button may be
    // gone.
    ++ended;
    popup->removeFromParent();
  });
  tap(Vec2(240, 400));
  // Further frames are run so that trouble left behind by the removal would show up here too.
  frames(2);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  // The same spot again: a removed button must no longer hear touches.
  tap(Vec2(240, 400));
  EXPECT_EQ(ended, 1);
}

TEST_F(WidgetTest, CheckBoxTogglesOnTapsAndReportsAfterTheTouch) {
  addFrame("box.png", 50, 50);
  addFrame("cross.png", 40, 40);
  CheckBox* box = CheckBox::create("box.png", "cross.png", TextureResType::PLIST);
  box->setPosition(100, 100);
  scene->addChild(box);
  // The widget takes its size from the box picture and not from the smaller cross, so it covers
  // 75..125 both ways and both taps below land on it.
  EXPECT_EQ(box->getContentSize(), Size(50, 50));
  std::vector<std::string> got;
  box->addTouchEventListener([&](Ref*, TE t) {
    if (t == TE::ENDED) got.push_back("ended");
  });
  box->addEventListener([&](Ref* sender, CheckBoxEventType e) {
    EXPECT_EQ(sender, box);
    got.push_back(e == CheckBoxEventType::SELECTED ? "selected" : "unselected");
  });

  tap(Vec2(100, 100));
  EXPECT_TRUE(box->isSelected());
  EXPECT_TRUE(box->isCrossShown());
  tap(Vec2(110, 90));
  EXPECT_FALSE(box->isSelected());
  // For each tap the touch listener hears "ended" first and the selection listener follows, so a
  // touch callback runs before the change is announced.
  EXPECT_EQ(got, (std::vector<std::string>{"ended", "selected", "ended", "unselected"}));

  got.clear();
  // The two taps above left the box unselected. A release outside ends as a cancel, which neither
  // toggles the box nor adds to `got`.
  down(Vec2(100, 100));
  up(Vec2(300, 300));  // released outside: no change
  box->setSelected(true);  // by code: no event
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(box->isCrossShown());
  // The box is selected at this point, so a tap that wrongly got through would show as a change to
  // unselected.
  box->setEnabled(false);
  tap(Vec2(100, 100));
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(box->isSelected());
}

// The tree is root > panel > holder > deep, then root > shallow, then root > scroll > inScroll. It
// is never put in a scene: the search needs only the parent and child links.
TEST_F(WidgetTest, SearchByNameIsDepthFirstThroughEveryKindOfNode) {
  Layout* root = Layout::create();
  Layout* panel = Layout::create();
  panel->setName("panel");
  root->addChild(panel);
  Node* plain = Node::create();
  plain->setName("holder");
  panel->addChild(plain);
  Button* deep = Button::create();
  deep->setName("dup");
  plain->addChild(deep);
  ImageView* shallow = ImageView::create();
  shallow->setName("dup");
  root->addChild(shallow);
  ScrollView* scroll = ScrollView::create();
  root->addChild(scroll);
  CheckBox* inScroll = CheckBox::create();
  inScroll->setName("CheckBox_in_scroll");
  scroll->addChild(inScroll);

  EXPECT_EQ(seekWidgetByName(root, "panel"), panel);
  // `deep` is three levels down but under the first child; a search level by level would have met
  // `shallow` first.
  EXPECT_EQ(seekWidgetByName(root, "dup"), deep) << "the first in depth-first order wins";
  EXPECT_EQ(seekWidgetByName<Button>(root, "dup"), deep);
  // The name decides first and the type is tested on that one match: the first "dup" is a Button,
  // so the result is null although an ImageView of that name comes later.
  EXPECT_EQ(seekWidgetByName<ImageView>(root, "dup"), nullptr);
  EXPECT_EQ(seekWidgetByName(root, "holder"), nullptr) << "plain nodes are not widgets";
  EXPECT_EQ(seekNodeByName(root, "holder"), plain);
  // A widget added to a scroll view is found from the root like any other descendant.
  EXPECT_EQ(seekWidgetByName<CheckBox>(root, "CheckBox_in_scroll"), inScroll);
  EXPECT_EQ(seekWidgetByName(root, "missing"), nullptr);
  EXPECT_EQ(seekWidgetByName(nullptr, "panel"), nullptr);
}

TEST_F(WidgetTest, LoadingBarClampsAndFillsFromItsSide) {
  addFrame("bar.png", 200, 20);
  LoadingBar* bar = LoadingBar::create("bar.png", TextureResType::PLIST, 25);
  EXPECT_EQ(bar->getContentSize(), Size(200, 20));
  // 25 percent of 200 is 50 wide. From the right the same width starts at 200 - 50 = 150, in the
  // bar's own coordinates.
  EXPECT_EQ(bar->getFilledRect(), Rect(0, 0, 50, 20));
  bar->setDirection(LoadingBar::Direction::RIGHT);
  EXPECT_EQ(bar->getFilledRect(), Rect(150, 0, 50, 20));
  // Values beyond either end are pulled back to 0..100 and not refused.
  bar->setPercent(140);
  EXPECT_FLOAT_EQ(bar->getPercent(), 100);
  bar->setPercent(-3);
  EXPECT_FLOAT_EQ(bar->getPercent(), 0);
}

TEST_F(WidgetTest, PicturesFollowTheWidgetSize) {
  // A plain picture is scaled to a given size, a nine-slice one stretched; the widget keeps it.
  ImageView* plain = ImageView::create("btn_n.png", TextureResType::PLIST);
  EXPECT_EQ(plain->getContentSize(), Size(100, 40));
  // Turned off first so that the size set next is kept instead of being taken from the picture.
  plain->ignoreContentAdaptWithSize(false);
  plain->setContentSize(Size(200, 20));
  // 200 / 100 = 2 across and 20 / 40 = 0.5 down: the two axes are scaled separately, without
  // keeping the proportions.
  EXPECT_FLOAT_EQ(plain->getPicture()->getScaleX(), 2);
  EXPECT_FLOAT_EQ(plain->getPicture()->getScaleY(), 0.5f);

  Button* nine = Button::create();
  nine->setScale9Enabled(true);
  // The stretchable middle is 80 × 20, which leaves a border of 10 on every side of the 100 × 40
  // picture.
  nine->setCapInsets(Rect(10, 10, 80, 20));
  nine->loadTextures("btn_n.png", "btn_p.png", "", TextureResType::PLIST);
  nine->ignoreContentAdaptWithSize(false);
  nine->setContentSize(Size(300, 60));
  auto* picture = dynamic_cast<Scale9Sprite*>(nine->getNormalPicture());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->getContentSize(), Size(300, 60));
  // A nine-slice picture takes the new size as its content size and stays at scale 1, so its
  // borders are not distorted. It sits at the widget's centre, half of 300 × 60.
  EXPECT_FLOAT_EQ(picture->getScale(), 1);
  EXPECT_EQ(picture->getPosition(), Vec2(150, 30));
  EXPECT_EQ(nine->getCurrentPicture(), picture);
  EXPECT_EQ(nine->getDisabledPicture(), nullptr);
  nine->setBright(false);
  EXPECT_EQ(nine->getCurrentPicture(), picture) << "no disabled picture: the normal one stands in";

  // With cascading off the widget's own picture still fades; its children do not.
  Node* child = Node::create();
  plain->addChild(child);
  plain->setCascadeOpacityEnabled(false);
  plain->setOpacity(0);
  EXPECT_EQ(plain->getPicture()->getDisplayedOpacity(), 0);
  EXPECT_EQ(child->getDisplayedOpacity(), 255);
  // Switching cascading back on applies the opacity set earlier to the children at once; it need
  // not be set again.
  plain->setCascadeOpacityEnabled(true);
  EXPECT_EQ(child->getDisplayedOpacity(), 0);

  // A number label is as wide as its glyphs.
  TextAtlas* digits = TextAtlas::create("1/20", "res/number_0.png", 19, 18, "/");
  // The slash counts as a glyph like the digits: 4 × 19 = 76. Changing the string measures the
  // label anew.
  EXPECT_EQ(digits->getContentSize(), Size(76, 18));
  digits->setString("7");
  EXPECT_EQ(digits->getContentSize(), Size(19, 18));
}

// Adds scrolling on top of the button helpers. The inner container's x runs from 0 at the left end
// to 200 - 600 = -400 at the right end, and percentages are taken of those 400.
class ScrollViewTest : public WidgetTest {
 protected:
  // A 200 × 100 horizontal view at (100, 100) over a 600 × 100 inner container.
  ScrollView* addHorizontal() {
    ScrollView* v = ScrollView::create();
    v->setDirection(ScrollView::Direction::HORIZONTAL);
    v->setContentSize(Size(200, 100));
    v->setInnerContainerSize(Size(600, 100));
    v->setPosition(100, 100);
    scene->addChild(v);
    return v;
  }
};

TEST_F(ScrollViewTest, ScrollToPercentTakesItsDurationAndEndsExactly) {
  ScrollView* v = addHorizontal();
  v->scrollToPercentHorizontal(50, 0.5f, false);
  // Half of the 0.5 seconds at 60 frames a second. The target is -200, 50 percent of 400, so an
  // even scroll is at -100 here.
  frames(15);
  EXPECT_NEAR(v->getInnerContainerPosition().x, -100, 0.01);
  EXPECT_TRUE(v->isAutoScrolling());
  frames(15);
  // The halfway checks allow a small error, but the end must be the target itself, with no
  // remainder from adding up frame steps.
  EXPECT_FLOAT_EQ(v->getInnerContainerPosition().x, -200);
  EXPECT_FLOAT_EQ(v->getScrolledPercentHorizontal(), 50);
  EXPECT_FALSE(v->isAutoScrolling());

  v->scrollToPercentHorizontal(100, 0.5f, true);  // from -200 towards -400, slowing down
  frames(15);
  // The slowing curve leaves the cube of the remaining time: at half time 0.5³ = 0.125 is still to
  // go, so 175 of the 200 are done and x is -375.
  EXPECT_NEAR(v->getInnerContainerPosition().x, -200 - 200 * (1 - 0.125f), 0.01);
  frames(15);
  EXPECT_FLOAT_EQ(v->getInnerContainerPosition().x, -400);

  // A jump takes effect at once, with no frame run in between.
  v->jumpToPercentHorizontal(0);
  EXPECT_FLOAT_EQ(v->getInnerContainerPosition().x, 0);
}

TEST_F(ScrollViewTest, VerticalPercentCountsFromTheTop) {
  ScrollView* v = ScrollView::create();
  v->setContentSize(Size(200, 100));
  v->setInnerContainerSize(Size(200, 300));
  // With y counted upwards, the top shows when the container hangs 300 - 100 = 200 below the
  // view's origin. So 0 percent is y -200, 100 percent is y 0, and 25 percent is -200 + 50 = -150.
  EXPECT_FLOAT_EQ(v->getInnerContainerPosition().y, -200) << "starts showing the top";
  EXPECT_FLOAT_EQ(v->getScrolledPercentVertical(), 0);
  v->jumpToPercentVertical(100);
  EXPECT_FLOAT_EQ(v->getInnerContainerPosition().y, 0);
  v->jumpToPercentVertical(25);
  EXPECT_FLOAT_EQ(v->getInnerContainerPosition().y, -150);
  v->setInnerContainerSize(Size(50, 50));
  EXPECT_EQ(v->getInnerContainerSize(), Size(200, 100)) << "never smaller than the view";
}

TEST_F(ScrollViewTest, DraggingMovesWithinBoundsAndCancelsTheButtonUnderTheFinger) {
  ScrollView* v = addHorizontal();
  down(Vec2(250, 150));
  move(Vec2(200, 150));
  EXPECT_FLOAT_EQ(v->getInnerContainerPosition().x, -50);
  move(Vec2(-500, 150));
  EXPECT_FLOAT_EQ(v->getInnerContainerPosition().x, -400) << "clamped at the right end";
  // The finger turns back by 20 and the container follows at once from -400 to -380: the distance
  // dragged beyond the end is not stored up. The touch also keeps scrolling although the finger
  // has left the view.
  move(Vec2(-480, 180));
  EXPECT_FLOAT_EQ(v->getInnerContainerPosition().x, -380);
  EXPECT_FLOAT_EQ(v->getInnerContainerPosition().y, 0) << "horizontal only";
  up(Vec2(-480, 180));

  // A button inside the view (inner coordinates (500, 50), shown at (220, 150) now).
  Button* b = addButton(v, Vec2(500, 50));
  std::vector<TE> got;
  record(b, got);
  // The view stands at 100 and the container at -380, so the button's 500 shows at 100 - 380 + 500
  // = 220.
  tap(Vec2(220, 150));
  EXPECT_EQ(got, (std::vector<TE>{TE::BEGAN, TE::ENDED}));
  EXPECT_FLOAT_EQ(v->getInnerContainerPosition().x, -380) << "a tap does not scroll";

  got.clear();
  down(Vec2(220, 150));
  move(Vec2(225, 150));  // within the drag threshold: still a press
  EXPECT_TRUE(b->isHighlighted());
  // The finger is still on the button here, which covers x 170..270 before the move, so the press
  // ends because of the drag and not because the finger left.
  move(Vec2(260, 150));
  EXPECT_FALSE(b->isHighlighted());
  // Once the threshold is passed the whole way from the touch's start counts: 40 from x 220, so
  // -380 + 40 = -340.
  EXPECT_FLOAT_EQ(v->getInnerContainerPosition().x, -340);
  up(Vec2(260, 150));
  // Only the first and last events are checked; the number of moves reported between them is left
  // open.
  EXPECT_EQ(got.front(), TE::BEGAN);
  EXPECT_EQ(got.back(), TE::CANCELED) << "the drag took the touch over";

  // The part of the inner container outside the view cannot be touched.
  got.clear();
  b->setPosition(Vec2(40, 50));  // shown at (-200, 150), outside the view
  // 100 - 340 + 40 = -200. The button does lie under this point, but a scroll view limits touches
  // on its children to its own area.
  tap(Vec2(-200, 150));
  EXPECT_TRUE(got.empty());
}

TEST_F(ScrollViewTest, PageViewSettlesOnTheNearestPageAndReportsTurns) {
  PageView* pv = PageView::create();
  pv->setContentSize(Size(200, 100));
  pv->setPosition(100, 100);
  scene->addChild(pv);
  for (int i = 0; i < 3; ++i) pv->addPage(Layout::create());
  // Pages are laid side by side at the view's width: 3 × 200 = 600, with page 2 starting at 400.
  EXPECT_EQ(pv->getInnerContainerSize(), Size(600, 100));
  EXPECT_EQ(pv->getPage(2)->getPosition(), Vec2(400, 0));
  int turns = 0;
  pv->addEventListener([&](Ref*, PageView::EventType) { ++turns; });

  down(Vec2(250, 150));
  // 20 of 200 is short of the sixth needed, about 33, so the page springs back and no turn is
  // reported.
  move(Vec2(230, 150));  // a tenth of a page: back to page 0
  up(Vec2(230, 150));
  frames(30);
  EXPECT_EQ(pv->getCurrentPageIndex(), 0);
  EXPECT_FLOAT_EQ(pv->getInnerContainerPosition().x, 0);
  EXPECT_EQ(turns, 0);

  down(Vec2(250, 150));
  // 60 of 200 is past that sixth though less than half a page, so the release goes on to page 1.
  move(Vec2(190, 150));  // beyond a sixth of a page towards the next
  up(Vec2(190, 150));
  frames(30);
  EXPECT_EQ(pv->getCurrentPageIndex(), 1);
  EXPECT_FLOAT_EQ(pv->getInnerContainerPosition().x, -200);
  EXPECT_EQ(turns, 1);

  // 0.25 seconds are the 15 frames run next. A turn started by code is reported just like a swipe.
  pv->scrollToPage(2, 0.25f);
  frames(15);
  EXPECT_EQ(pv->getCurrentPageIndex(), 2);
  EXPECT_EQ(turns, 2);
  // The last index is 2, so 7 ends there.
  pv->setCurrentPageIndex(7);  // clamped
  EXPECT_EQ(pv->getCurrentPageIndex(), 2);
}

}  // namespace
