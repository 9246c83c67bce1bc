// The player's hand on the field: pulling, the arrow, the afraid cone, the assist line and the
// scripted first shot of the tutorial.
#include "tests/level/LevelFixture.h"

#include "engine/scene/Sprite.h"

namespace qv::test {
namespace {

using Aiming = LevelTest;

float impulseOf(const Ball* ball) { return ball->getVelocity().length() * ball->getBody()->getMass(); }

TEST_F(Aiming, ShortPullCancelsWithoutUsingAStep) {
  ASSERT_TRUE(start("plain", 7));
  size_t from = events.size();
  // 19 points: never beyond the dead zone.
  drag(eng::Vec2(240, 400), eng::Vec2(240, 381));
  EXPECT_EQ(count(kEvtShowSkillBanner, from), 1u);
  EXPECT_EQ(count(kEvtUdpateSurplusSteps, from), 0u);
  EXPECT_EQ(count(kEvtHideSkillBanner, from), 0u);
  EXPECT_TRUE(field->getTouchEnable());
  EXPECT_FALSE(field->getArrow()->isVisible());
  frames(5);
  EXPECT_FALSE(cue->getMoving());
  EXPECT_EQ(cue->getPosition(), eng::Vec2(240, 150));
}

TEST_F(Aiming, LongPullIsClampedToFullPower) {
  ASSERT_TRUE(start("plain", 7));
  size_t from = events.size();
  touchDown(eng::Vec2(240, 500));
  touchMove(eng::Vec2(240, 200));  // 300 points down: clamped to 100
  EXPECT_TRUE(field->getArrow()->isVisible());
  EXPECT_FLOAT_EQ(field->getArrow()->getScaleX(), 1.9f);
  EXPECT_FLOAT_EQ(field->getArrow()->getRotation(), -90);
  float power = 0;
  ASSERT_TRUE(field->getArrow()->getUniforms().getFloat("power", power));
  EXPECT_FLOAT_EQ(power, 0.8f);
  EXPECT_EQ(count(kEvtHideSkillBanner, from), 1u);
  touchUp(eng::Vec2(240, 200));
  EXPECT_NEAR(impulseOf(cue), 2500, 1);
  EXPECT_GT(cue->getVelocity().y, 0);
  EXPECT_EQ(count(kEvtUdpateSurplusSteps, from), 1u);
  EXPECT_FALSE(field->getTouchEnable());
  EXPECT_FALSE(field->getArrow()->isVisible());
  EXPECT_FALSE(field->getTouchCircle()->isVisible());
}

// The pull is taken where the finger lets go: a release with no move before it shoots from the
// touch start to the release, not with the pull of an earlier touch.
TEST_F(Aiming, ReleaseWithoutMoveShootsWhereTheFingerLetGo) {
  ASSERT_TRUE(start("plain", 7));
  drag(eng::Vec2(240, 400), eng::Vec2(240, 390));  // a cancelled pull straight down
  touchDown(eng::Vec2(300, 400));
  touchUp(eng::Vec2(350, 400));  // 50 points to the right, no move in between
  EXPECT_NEAR(impulseOf(cue), 50 * 25, 1);
  EXPECT_LT(cue->getVelocity().x, 0);
  EXPECT_NEAR(cue->getVelocity().y, 0, 1e-3);
}

// The black ball straight to the left of the cue ball (180 degrees) is afraid when the shot aims
// at it from just below or just above the -x axis.
TEST_F(Aiming, BlackBallInTheLineOfFireIsAfraidOnBothSidesOfTheAxis) {
  ASSERT_TRUE(start("plain", 7));
  Ball* black = target(1);
  ASSERT_EQ(black->getBallColor(), BALL_BLACK);
  for (float dy : {-2.0f, 2.0f}) {
    SCOPED_TRACE(dy);
    touchDown(eng::Vec2(300, 400));
    touchMove(eng::Vec2(400, 400 - dy));  // pull points left, a hair off the axis
    EXPECT_TRUE(black->getIsPlayAfraidAct());
    touchMove(eng::Vec2(300, 300));  // pull points up: out of the cone
    EXPECT_FALSE(black->getIsPlayAfraidAct());
    touchUp(eng::Vec2(300, 390));  // released within 20: cancelled
  }
}

// The assist line: ten dots along a clear path (walls do not stop it), and a bounce off a ball.
TEST_F(Aiming, AssistLineShowsTheRayAndOneBounce) {
  ASSERT_TRUE(start("plain", 7));
  post(kEvtUsePropMushroom);
  EXPECT_TRUE(field->getAimingLine());
  auto visibleDots = [&] {
    std::vector<eng::Vec2> out;
    for (auto& dot : field->getAssistDots())
      if (dot->isVisible()) out.push_back(dot->getPosition());
    return out;
  };
  // Aiming right: nothing but the wall within 300.
  touchDown(eng::Vec2(300, 400));
  touchMove(eng::Vec2(200, 400));
  std::vector<eng::Vec2> dots = visibleDots();
  ASSERT_EQ(dots.size(), 10u);
  for (size_t i = 0; i < dots.size(); ++i) {
    EXPECT_NEAR(dots[i].x, kCueOnScreen.x + 29 * static_cast<float>(i + 1), 0.01) << i;
    EXPECT_NEAR(dots[i].y, kCueOnScreen.y, 0.01) << i;
  }
  // Aiming up: the target 250 above stops the ray 225 above the cue ball; the rest of the dots
  // come back down the same line.
  touchMove(eng::Vec2(300, 300));
  dots = visibleDots();
  ASSERT_GE(dots.size(), 8u);
  float contactY = kCueOnScreen.y + 225;
  size_t before = 0;
  for (const eng::Vec2& d : dots) {
    EXPECT_NEAR(d.x, kCueOnScreen.x, 0.2);
    if (d.y < contactY && &d - dots.data() < 7) ++before;
  }
  EXPECT_EQ(before, 7u);  // trunc(225 / 29) on the way up
  EXPECT_LT(dots.back().y, contactY - 20);  // the reflected part heads back down
  touchUp(eng::Vec2(300, 300));
  EXPECT_TRUE(visibleDots().empty());
  EXPECT_FALSE(field->getAimingLine());
}

// Level 1 while its tutorial runs: the arrow points up whatever the pull, the first release
// shoots straight up at full power, and the target stops at the water's edge ("show_red_line")
// until the tutorial's "hide_red_line" takes it out; the level is judged a second after that.
TEST_F(Aiming, TutorialFirstShotAndTheRedLine) {
  ASSERT_TRUE(start("tutorial", 1));
  ASSERT_TRUE(field->getGuideFlag());
  size_t from = events.size();
  touchDown(eng::Vec2(300, 400));
  touchMove(eng::Vec2(250, 420));  // a pull to the right and down
  EXPECT_FLOAT_EQ(field->getArrow()->getRotation(), -90);
  EXPECT_EQ(count(kEvtGuidePullDone, from), 1u);
  touchUp(eng::Vec2(250, 420));
  EXPECT_NEAR(cue->getVelocity().x, 0, 1e-3);
  EXPECT_NEAR(impulseOf(cue), 2500, 1);
  EXPECT_FALSE(field->getGuideFlag());
  EXPECT_EQ(field->getGuidedShots(), 1);
  EXPECT_EQ(field->getGuideArrowNode(), nullptr);

  ASSERT_TRUE(runUntilEvent(kEvtShowRedLine, 300));
  Ball* ball = target(0);
  EXPECT_EQ(last(kEvtShowRedLine)->object, ball);
  ASSERT_TRUE(runUntilTurn());
  EXPECT_TRUE(ball->getActivity());
  EXPECT_LT(ball->getPositionY(), 600);  // held at the edge of the water
  EXPECT_EQ(count(kEvtBallOutScreen), 0u);
  EXPECT_EQ(count(kEvtGameWin), 0u);  // the tutorial judges the shot

  post(kEvtHideRedLine);
  EXPECT_FALSE(ball->getActivity());
  EXPECT_EQ(count(kEvtKillBall), 1u);
  // The tutorial's ball is taken as by hand, but judged with the rest a second later.
  EXPECT_EQ(count(kEvtGameWin), 0u);
  frames(58);
  EXPECT_EQ(count(kEvtGameWin), 0u);
  frames(4);
  ASSERT_EQ(count(kEvtGameWin), 1u);
  EXPECT_EQ(last(kEvtGameWin)->value, 0);  // the only shot is spent
  EXPECT_EQ(count(kEvtShowWinLayer), 1u);
  EXPECT_TRUE(field->getPowerDown());
}

TEST_F(Aiming, TutorialShortPullBringsTheDemoBack) {
  ASSERT_TRUE(start("tutorial", 1));
  size_t from = events.size();
  drag(eng::Vec2(240, 400), eng::Vec2(240, 390));
  EXPECT_EQ(count(kEvtGuidePullCancel, from), 1u);
  EXPECT_TRUE(field->getGuideFlag());
}

TEST_F(Aiming, AfterTheTutorialTheTargetFallsIntoTheWater) {
  UserData::getInstance()->setGuideLvState(1);
  ASSERT_TRUE(start("tutorial", 1));
  shoot(90);
  ASSERT_TRUE(runUntilEvent(kEvtBallOutScreen, 300));
  EXPECT_EQ(count(kEvtShowRedLine), 0u);
}

}  // namespace
}  // namespace qv::test
