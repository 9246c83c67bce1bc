// The level's intro hand-over, the pause button and the warning frame of the last shots.
#include "engine/scene/Sprite.h"
#include "tests/hud/HudFixture.h"

namespace qv::hudtest {
namespace {

TEST_F(HudTest, TheGoalPictureFliesInAndTheFirstTurnStarts) {
  ASSERT_NE(make(7, true), nullptr);
  eng::ui::TextAtlas* need = hud->getNeedLabel();
  ASSERT_NE(need, nullptr);
  EXPECT_FALSE(need->isVisible());
  EXPECT_EQ(text(need), "3");
  EXPECT_EQ(hud->getTargetIcon()->getOpacity(), 0);

  // The goal popup hands its picture over in the running scene.
  eng::Sprite* picture = eng::Sprite::create();
  picture->setPosition(240, 400);
  scene->addChild(picture);
  eng::RefPtr<eng::Sprite> keep(picture);
  post(kEvtTargetAction, picture);
  seconds(0.45f);
  EXPECT_EQ(count(kEvtTouchEnableTrue), 0u);
  seconds(0.1f);
  EXPECT_EQ(count(kEvtTouchEnableTrue), 1u);
  EXPECT_EQ(picture->getParent(), nullptr) << "the picture is gone once it has arrived";
  EXPECT_EQ(picture->getPosition(), hud::worldOf(hud->getWidget("Image_mubiaoqipao")));
  EXPECT_TRUE(need->isVisible());
  EXPECT_TRUE(hud->getTargetFace()->isVisible());
  EXPECT_EQ(hud->getTargetIcon()->getOpacity(), 255);
}

TEST_F(HudTest, AnIntroWithoutAPictureStillStartsTheTurn) {
  ASSERT_NE(make(16), nullptr);
  post(kEvtTargetAction);
  seconds(0.6f);
  EXPECT_EQ(count(kEvtTouchEnableTrue), 1u);
  EXPECT_EQ(hud->getTargetIcon()->getOpacity(), 0) << "a key goal shows its key hole, not the ball";
}

TEST_F(HudTest, ThePauseButtonWorksOnlyBetweenShots) {
  ASSERT_NE(make(7, true), nullptr);
  auto* pause = dynamic_cast<eng::ui::Button*>(hud->getWidget("Button_set"));
  ASSERT_NE(pause, nullptr);
  const eng::Vec2 at = hud::worldOf(pause);
  auto tap = [at] {
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    d->dispatchTouch(eng::EventTouch::EventCode::BEGAN, at);
    d->dispatchTouch(eng::EventTouch::EventCode::ENDED, at);
  };
  post(kEvtUdpateSurplusSteps);
  tap();
  EXPECT_EQ(sceneChildren("PauseLayer"), 0u) << "balls are moving";
  post(kEvtBallStartMoving);
  post(kEvtBallStopMoving);
  tap();
  EXPECT_EQ(sceneChildren("PauseLayer"), 1u);
  hud->gameDefeat();
  tap();
  EXPECT_EQ(sceneChildren("PauseLayer"), 1u) << "the level is decided";
}

TEST_F(HudTest, TheWarningFrameBlinksUntilTheWarningEnds) {
  ASSERT_NE(make(7, true), nullptr);
  eng::Node* frame = hud->getWidget("Image_siwang");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getOpacity(), 0);
  post(kEvtShowRedLine);
  seconds(1);  // out, then in
  EXPECT_EQ(frame->getOpacity(), 255);
  seconds(0.25f);
  EXPECT_LT(frame->getOpacity(), 255);
  post(kEvtHideRedLine);
  seconds(0.6f);
  EXPECT_EQ(frame->getOpacity(), 0);
  seconds(1);
  EXPECT_EQ(frame->getOpacity(), 0) << "and stays out";

  // A revive gives three shots: the warning goes with the blinking.
  post(kEvtShowRedLine);
  seconds(1);
  hud->gameRevive();
  seconds(1.5f);
  EXPECT_EQ(frame->getOpacity(), 0);
}

TEST_F(HudTest, ABallTakenByTheHandDecidesAtOnce) {
  ASSERT_NE(make(8), nullptr);  // 4 shots, 2 balls, first star 600
  post(kEvtUdpateDistanceScore, 100);
  knockOut(0);
  Ball* last = ball();
  last->setIsKilledByHand(true);
  roll(last, 0);
  post(kEvtKillBall, last);
  seconds(0.05f);
  EXPECT_EQ(count(kEvtGameWin), 1u) << "no ball stops after the hand: the decision does not wait for one";
}

// The "your turn" title comes up when the balls stop, except on level 1's tutorial shot, whose
// next step is a touch on the tutorial's bubble.
TEST_F(HudTest, TheYourTurnTitleComesWithATurnToPull) {
  const struct {
    int level;
    bool tutorialDone;
    bool title;
  } cases[] = {{7, false, true}, {1, false, false}, {1, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.tutorialDone ? ", tutorial done" : ""));
    TearDown();
    SetUp();
    if (c.tutorialDone) UserData::getInstance()->setGuideLvState(c.level);
    ASSERT_NE(make(c.level), nullptr);
    shot();
    frames(1);
    EXPECT_EQ(hud->getMoveEnableTitle()->getOpacity(), c.title ? 255 : 0);
  }
}

}  // namespace
}  // namespace qv::hudtest
