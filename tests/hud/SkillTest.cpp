// The skill banner: choosing a colour for the next shot and paying for it with a potion or
// with souls, switching, the locks and the banner's slide.
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/MotionStreak.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "game/core/VisibleRect.h"
#include "tests/hud/HudFixture.h"

namespace qv::hudtest {
namespace {

using Touch = eng::ui::Widget::TouchEventType;

// Follows a skill from the tap to the payment. A choice changes the HUD's colour at once and takes
// a potion off the number shown; the event that changes the ball comes when the icon lands, and
// the stored potions or souls go down when kEvtUseSkillDone is posted. The tests therefore set
// their stocks before make(), tap, let time pass and then end the shot by hand. The fixture
// unlocks all three colours before the HUD exists, so the test of a locked skill uses HudTest
// directly.
class Skills : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    UserData* ud = UserData::getInstance();
    ud->ballYellowUnlock();
    ud->ballBlueUnlock();
    ud->ballPurpleUnlock();
  }
  // A slot without a label gives a text that matches no expected number, so the check fails
  // readably instead of following a null pointer.
  std::string label(BallColor c) const {
    const eng::LabelAtlas* l = hud->getSkillSlot(c).label;
    return l ? l->getString() : "<none>";
  }
  // Calls the button's handler directly, past the touch dispatch, so it works wherever the banner
  // stands in its slide. Real touches are sent in the test of the locked skill.
  void tap(BallColor c) {
    if (c == BALL_YELLOW) hud->buttonSkillYellow(nullptr, Touch::ENDED);
    if (c == BALL_BLUE) hud->buttonSkillBlue(nullptr, Touch::ENDED);
    if (c == BALL_PURPLE) hud->buttonSkillPurple(nullptr, Touch::ENDED);
  }
};

TEST_F(Skills, WithoutPotionsTheShotCostsTwentySouls) {
  // 25 souls pay for one shot at 20 and leave 5, too few for the second try below.
  UserData::getInstance()->setSoulNum(25);
  ASSERT_NE(make(7), nullptr);
  EXPECT_EQ(label(BALL_YELLOW), "20");
  EXPECT_TRUE(hud->getSkillSlot(BALL_YELLOW).soulMark->isVisible());

  const uint64_t tapped = frameNow();
  tap(BALL_YELLOW);
  EXPECT_EQ(hud->getSkillColor(), BALL_YELLOW);
  // The number is a price here, not a stock, so choosing the skill does not lower it.
  EXPECT_EQ(label(BALL_YELLOW), "20");
  EXPECT_EQ(count(kEvtSelectSkillYellow), 0u) << "the ball changes when the icon lands on it";
  seconds(0.8f);
  ASSERT_EQ(count(kEvtSelectSkillYellow), 1u);
  // 0.7 s at 60 frames a second is 42 frames, with one frame of slack.
  EXPECT_NEAR(static_cast<double>(last(kEvtSelectSkillYellow)->frame - tapped), 42, 1);  // 0.2 s + 0.5 s
  EXPECT_EQ(UserData::getInstance()->getSoulNum(), 25) << "nothing is paid before the shot";

  post(kEvtUseSkillDone);  // the shot with the skill is over
  EXPECT_EQ(UserData::getInstance()->getSoulNum(), 5);
  EXPECT_EQ(hud->getSkillColor(), BALL_RED);

  // 5 souls do not pay for another.
  tap(BALL_YELLOW);
  EXPECT_EQ(hud->getSkillColor(), BALL_RED);
  EXPECT_EQ(sceneChildren("NotEnoughNotice"), 1u);
  seconds(1);
  // Still the one event from the first choice: the refused tap sent nothing even after its icon
  // would have landed.
  EXPECT_EQ(count(kEvtSelectSkillYellow), 1u);
}

TEST_F(Skills, APotionIsShownSpentAtOnceAndStoredAfterTheShot) {
  UserData::getInstance()->setPotionBlueNum(2);
  ASSERT_NE(make(7), nullptr);
  EXPECT_EQ(label(BALL_BLUE), "2");
  EXPECT_FALSE(hud->getSkillSlot(BALL_BLUE).soulMark->isVisible());
  tap(BALL_BLUE);
  // Only the number shown goes down. The stock is still 2, which is why the second tap can undo
  // the choice without storing anything.
  EXPECT_EQ(label(BALL_BLUE), "1");
  seconds(1);
  tap(BALL_BLUE);  // again: the plain ball
  EXPECT_EQ(hud->getSkillColor(), BALL_RED);
  EXPECT_EQ(label(BALL_BLUE), "2");
  seconds(1);
  EXPECT_EQ(count(kEvtSelectSkillRed), 1u);
  EXPECT_EQ(UserData::getInstance()->getPotionBlueNum(), 2);

  tap(BALL_BLUE);
  seconds(1);
  // Ending the shot makes the payment real: the stock drops to the 1 that the label already
  // showed.
  post(kEvtUseSkillDone);
  EXPECT_EQ(UserData::getInstance()->getPotionBlueNum(), 1);
  EXPECT_EQ(label(BALL_BLUE), "1");
  const GameMenuLayer::SkillSlot& blue = hud->getSkillSlot(BALL_BLUE);
  EXPECT_TRUE(blue.icon->isVisible());
  EXPECT_EQ(blue.icon->getPosition(), blue.button->getPosition()) << "the icon is back on its button";
}

TEST_F(Skills, TheLastPotionLeavesTheSoulPriceShown) {
  UserData::getInstance()->setPotionPurpleNum(1);
  ASSERT_NE(make(7), nullptr);
  tap(BALL_PURPLE);
  // While the last potion is chosen the label shows what is left, 0. It turns into the price only
  // after the shot, when the stock itself is empty.
  EXPECT_EQ(label(BALL_PURPLE), "0");
  seconds(1);
  post(kEvtUseSkillDone);
  EXPECT_EQ(UserData::getInstance()->getPotionPurpleNum(), 0);
  EXPECT_EQ(label(BALL_PURPLE), "20");
  EXPECT_TRUE(hud->getSkillSlot(BALL_PURPLE).soulMark->isVisible());
}

TEST_F(Skills, SwitchingGivesThePreviousPotionBack) {
  UserData* ud = UserData::getInstance();
  ud->setPotionYellowNum(3);
  ud->setPotionBlueNum(2);
  // Enough souls for two shots, so the 20 left at the end show that only one was charged.
  ud->setSoulNum(40);
  ASSERT_NE(make(7), nullptr);
  tap(BALL_YELLOW);
  EXPECT_EQ(label(BALL_YELLOW), "2");
  seconds(1);
  // One tap does both halves of the switch: yellow goes from 2 back to 3 and blue from 2 to 1.
  tap(BALL_BLUE);
  EXPECT_EQ(hud->getSkillColor(), BALL_BLUE);
  EXPECT_EQ(label(BALL_YELLOW), "3");
  EXPECT_EQ(label(BALL_BLUE), "1");
  seconds(1);
  tap(BALL_PURPLE);  // no purple potion: paid with souls
  EXPECT_EQ(hud->getSkillColor(), BALL_PURPLE);
  EXPECT_EQ(label(BALL_BLUE), "2");
  EXPECT_EQ(label(BALL_PURPLE), "20");
  seconds(1);
  // The red event is in the filter so that a detour through the plain ball between two skills
  // would show up as an extra entry.
  EXPECT_EQ(names(0, {kEvtSelectSkillYellow, kEvtSelectSkillBlue, kEvtSelectSkillPurple, kEvtSelectSkillRed}),
            (std::vector<std::string>{kEvtSelectSkillYellow, kEvtSelectSkillBlue, kEvtSelectSkillPurple}));
  post(kEvtUseSkillDone);
  EXPECT_EQ(ud->getSoulNum(), 20);
  // Only the colour chosen last is paid for; the yellow and blue stocks are as they were set.
  EXPECT_EQ(ud->getPotionYellowNum(), 3);
  EXPECT_EQ(ud->getPotionBlueNum(), 2);
}

TEST_F(Skills, ChoosingWaitsForTheBallsToRest) {
  UserData::getInstance()->setPotionYellowNum(1);
  ASSERT_NE(make(7), nullptr);
  // Taking a shot closes the choice, and the tap that follows is ignored although a potion is
  // there.
  post(kEvtUdpateSurplusSteps);  // a shot is on its way
  tap(BALL_YELLOW);
  EXPECT_EQ(hud->getSkillColor(), BALL_RED);
  // One start matched by one stop ends the turn, and the same tap is now accepted.
  post(kEvtBallStartMoving);
  post(kEvtBallStopMoving);
  tap(BALL_YELLOW);
  EXPECT_EQ(hud->getSkillColor(), BALL_YELLOW);
}

TEST_F(HudTest, ALockedSkillCannotBeTappedButItsTutorialChoosesIt) {
  UserData::getInstance()->ballYellowUnlock();
  // With a potion in stock, the lock is the only thing that can turn the purple tap down.
  UserData::getInstance()->setPotionPurpleNum(1);
  ASSERT_NE(make(20), nullptr);  // the purple skill's tutorial level
  seconds(1);                   // the banner is in
  const GameMenuLayer::SkillSlot& purple = hud->getSkillSlot(BALL_PURPLE);
  const GameMenuLayer::SkillSlot& yellow = hud->getSkillSlot(BALL_YELLOW);
  EXPECT_FALSE(purple.button->isVisible());
  EXPECT_FALSE(purple.icon->isVisible());
  EXPECT_FALSE(purple.badge->isVisible());
  EXPECT_TRUE(yellow.button->isVisible());

  // Goes through the dispatcher, unlike tap(), so a hidden button really misses the touch.
  auto touchAt = [](const eng::Vec2& p) {
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    d->dispatchTouch(eng::EventTouch::EventCode::BEGAN, p);
    d->dispatchTouch(eng::EventTouch::EventCode::ENDED, p);
  };
  touchAt(hud::worldOf(purple.button));
  EXPECT_EQ(hud->getSkillColor(), BALL_RED);
  // The tutorial's event chooses the colour although its button is still locked and hidden.
  post(kEvtGuideSkillPurple);
  EXPECT_EQ(hud->getSkillColor(), BALL_PURPLE);
  EXPECT_EQ(hud->getPotionCount(BALL_PURPLE), 1);
  // An unlocked button takes the tap.
  seconds(1);
  // Exactly the price of one shot, so having just enough must be accepted.
  UserData::getInstance()->setSoulNum(20);
  touchAt(hud::worldOf(yellow.button));
  EXPECT_EQ(hud->getSkillColor(), BALL_YELLOW);
}

TEST_F(Skills, TheBannerRestsInsideTheRightEdgeAndMakesWayForAPull) {
  ASSERT_NE(make(7), nullptr);
  const float right = VisibleRect::right().x;
  seconds(1);
  EXPECT_TRUE(hud->getBannerShown());
  for (BallColor c : {BALL_YELLOW, BALL_BLUE, BALL_PURPLE}) {
    EXPECT_NEAR(hud->getSkillSlot(c).button->getPositionX(), right - 33, 0.01) << c;
  }
  post(kEvtHideSkillBanner);  // a pull starts
  // A repeated hide must not move the banner again. One slide of 100 takes the buttons from right
  // - 33 to right + 67; a second would end at right + 167.
  post(kEvtHideSkillBanner);
  seconds(1);
  EXPECT_NEAR(hud->getSkillSlot(BALL_PURPLE).button->getPositionX(), right + 67, 0.01);
  post(kEvtShowSkillBanner);  // the pull was cancelled
  seconds(1);
  EXPECT_NEAR(hud->getSkillSlot(BALL_BLUE).button->getPositionX(), right - 33, 0.01);
}

TEST_F(Skills, ABlueShotLeavesATrailBehindTheCueBall) {
  ASSERT_NE(make(7), nullptr);
  Ball* cue = ball(BALL_RED, eng::Vec2(100, 100));
  // The HUD has to know the cue ball, since the trail is expected to follow it after the event.
  hud->setCueBall(cue);
  post(kEvtSkillBlueEffect, cue);
  ASSERT_NE(hud->getBlueStreak(), nullptr);
  EXPECT_TRUE(hud->getBlueStreak()->isVisible());
  EXPECT_EQ(hud->getSkillDimmer()->getOpacity(), 200);
  cue->setPosition(300, 500);
  frames(2);
  // The ball is placed in world coordinates and the trail in the HUD's own, so the expected point
  // is converted first.
  EXPECT_EQ(hud->getBlueStreak()->getPosition(), hud->convertToNodeSpace(eng::Vec2(300, 500))) << "it follows";
  seconds(2.1f);
  // The trail is hidden at the end, not removed, so the pointer can still be asked.
  EXPECT_FALSE(hud->getBlueStreak()->isVisible());
  EXPECT_EQ(hud->getSkillDimmer()->getOpacity(), 0);
}

}  // namespace
}  // namespace qv::hudtest
