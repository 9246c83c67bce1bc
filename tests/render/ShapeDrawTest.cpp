// Draw nodes, progress timers, motion streaks and colour layers on pixels.
#include "RenderTestSupport.h"
#include "engine/actions/ProgressActions.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/MotionStreak.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace eng;
using qvtest::near;
using qvtest::Rgb;

namespace {
// Each test builds a scene, has show draw it, and compares single points of the frame with
// expected colours through near. Points are read in the same coordinates the nodes are placed in,
// with y growing upward. A node changed after show appears in the frame only once step has run, so
// the tests step before they read again. The expected points are worked out from each shape's
// size, and many sit just inside or just outside an edge.
const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kWhite{255, 255, 255};
class ShapeDraw : public qvtest::RenderTest {};
}  // namespace

TEST_F(ShapeDraw, DrawNodeShapesFillWhereTheyShould) {
  Scene* scene = Scene::create();
  DrawNode* d = DrawNode::create();
  d->drawDot(Vec2(60, 700), 30, Color4F(1, 0, 0, 1));
  // 10 is the distance from the middle line to each side, not the full thickness: the bar covers y
  // 690 to 710, so 708 is lit and 712 is not. The cap reaches back to x 140.
  d->drawSegment(Vec2(150, 700), Vec2(300, 700), 10, Color4F(0, 1, 0, 1));
  // An L: concave, its notch must stay empty.
  const Vec2 l[6] = {Vec2(50, 400), Vec2(250, 400), Vec2(250, 450), Vec2(100, 450), Vec2(100, 600), Vec2(50, 600)};
  d->drawPolygon(l, 6, Color4F(1, 1, 1, 1), 0, Color4F(0, 0, 0, 0));
  d->setLineWidth(4);
  d->drawRect(Vec2(300, 400), Vec2(400, 500), Color4F(0, 1, 0, 1));
  // The stretch factors 1.5 and 1 turn radius 50 into 75 across and 50 up. So 70 to the right is
  // still inside, while 60 up is outside.
  d->drawSolidCircle(Vec2(240, 200), 50, 0, 40, 1.5f, 1, Color4F(1, 0, 0, 0.5f));
  scene->addChild(d);
  show(scene);
  save("shapes");
  EXPECT_TRUE(near(at(60, 700), kRed));
  EXPECT_TRUE(near(at(60 + 25, 700), kRed));
  // 22 both ways is about 31.1 from the centre, just past the radius of 30. A square of the same
  // size would cover this point.
  EXPECT_TRUE(near(at(60 + 22, 700 + 22), kBlack));  // outside the round dot
  EXPECT_TRUE(near(at(145, 700), kGreen));           // round cap
  EXPECT_TRUE(near(at(225, 708), kGreen));
  EXPECT_TRUE(near(at(225, 712), kBlack));
  EXPECT_TRUE(near(at(75, 580), kWhite));
  EXPECT_TRUE(near(at(240, 420), kWhite));
  EXPECT_TRUE(near(at(200, 550), kBlack));  // the notch
  EXPECT_TRUE(near(at(300, 450), kGreen));  // outline
  EXPECT_TRUE(near(at(350, 450), kBlack));  // not filled
  EXPECT_TRUE(near(at(240 + 70, 200), {128, 0, 0}, 3));  // stretched circle, half alpha
  EXPECT_TRUE(near(at(240, 200 + 60), kBlack));
  d->clear();
  step();
  EXPECT_TRUE(near(at(60, 700), kBlack));
}

TEST_F(ShapeDraw, RadialProgressShowsTheSweptSectorClockwiseFromTop) {
  Scene* scene = Scene::create();
  Sprite* pic = Sprite::create("red.png");
  ProgressTimer* p = ProgressTimer::create(pic);
  p->setType(ProgressTimer::Type::RADIAL);
  // 25 % of the circle is 90 degrees, which is exactly the top-right quarter.
  p->setPercentage(25);
  p->setScale(10);  // 160 x 160 around (240, 400)
  p->setPosition(240, 400);
  scene->addChild(p);
  show(scene);
  save("progress_radial");
  EXPECT_TRUE(near(at(280, 440), kRed));   // top-right quarter
  EXPECT_TRUE(near(at(200, 440), kBlack));
  EXPECT_TRUE(near(at(280, 360), kBlack));
  // The same 90 degrees now run the other way from the top, so the lit quarter moves to the top
  // left.
  p->setReverseDirection(true);
  step();
  EXPECT_TRUE(near(at(200, 440), kRed));
  EXPECT_TRUE(near(at(280, 440), kBlack));
  p->setReverseDirection(false);
  // 270 degrees clockwise leave only the top-left quarter dark.
  p->setPercentage(75);
  step();
  EXPECT_TRUE(near(at(200, 360), kRed));
  EXPECT_TRUE(near(at(200, 440), kBlack));
}

TEST_F(ShapeDraw, BarProgressGrowsFromItsMidpoint) {
  Scene* scene = Scene::create();
  ProgressTimer* p = ProgressTimer::create(Sprite::create("red.png"));
  p->setType(ProgressTimer::Type::BAR);
  // The midpoint pins the bar to its left edge, and the change rate lets only its width vary. The
  // picture spans x 160 to 320, so 50 % ends at 240: 235 is lit, 245 is not.
  p->setMidpoint(Vec2(0, 0.5f));
  p->setBarChangeRate(Vec2(1, 0));
  p->setScale(10);
  p->setPosition(240, 400);
  scene->addChild(p);
  // Driven by the action to 50 % over 10 frames.
  p->runAction(ProgressTo::create(10 / 60.0f, 50));
  // One frame more than the action's ten, so that it has finished when the percentage is read.
  show(scene, 11);
  EXPECT_NEAR(p->getPercentage(), 50, 1e-3);
  EXPECT_TRUE(near(at(170, 400), kRed));
  EXPECT_TRUE(near(at(235, 470), kRed));
  EXPECT_TRUE(near(at(245, 400), kBlack));
}

TEST_F(ShapeDraw, MotionStreakLeavesAFadingTrail) {
  Scene* scene = Scene::create();
  MotionStreak* streak = MotionStreak::create(0.5f, 1, 20, Color3B::WHITE, "red.png");
  streak->setPosition(100, 400);
  scene->addChild(streak);
  show(scene);
  // Ten frames take about a sixth of a second, less than the fade time of 0.5, so the oldest part
  // is dimmer but still visible.
  for (int i = 1; i <= 10; ++i) {
    streak->setPosition(100 + 20.0f * i, 400);
    step();
  }
  save("streak");
  EXPECT_GT(streak->getPointCount(), 5u);
  Rgb head = at(290, 400), tail = at(120, 400);
  EXPECT_GT(head.r, 200);
  EXPECT_GT(tail.r, 20);
  EXPECT_LT(tail.r, head.r);  // older points have faded more
  EXPECT_TRUE(near(at(200, 420), kBlack));
  step(40);  // past the fade time without moving: the trail is gone
  EXPECT_LT(at(200, 400).r, 10);
}

TEST_F(ShapeDraw, ColourLayerDrawsThroughTheRenderer) {
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 100, 50));
  show(scene);
  EXPECT_TRUE(near(at(50, 25), kGreen));
  EXPECT_TRUE(near(at(150, 25), kBlack));
}
