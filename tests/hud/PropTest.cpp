// The prop bar, tapped as the player taps it: the aiming line, the hammer, the hand and extra
// steps, their counts, the tutorial's props and the bar's place.
#include "tests/hud/HudFixture.h"

namespace qv::hudtest {
namespace {

// The values double as the indices given to getPropBox and getPropLabel, so their order has to
// follow the HUD's.
enum Prop { kLine = 0, kHammer = 1, kHand = 2, kAdd = 3 };

// Taps go through the event dispatcher and the results are read back from the HUD, the stored
// stock, the recorded events and the analytics calls, so a prop that is used but not paid for
// shows up as a mismatch between them.
class Props : public HudTest {
 protected:
  // The stock is written before the HUD is created, so its labels start from these counts. The
  // setters add to what is stored: after a start of 1, another setPropHammerUpdate(1) gives 2. The
  // arguments are exact counts only because SetUp leaves an empty store.
  GameMenuLayer* makeWith(int line, int hammer, int hand, int add, int level = 7) {
    UserData* ud = UserData::getInstance();
    ud->setPropLineUpdate(line);
    ud->setPropHammerUpdate(hammer);
    ud->setPropHandUpdate(hand);
    ud->setPropAddUpdate(add);
    return make(level, true);
  }
  // Both halves of the touch land on the box's world position with no frame between them, so
  // whatever the tap triggers directly can be checked on the next line.
  void tapBox(Prop p) {
    const eng::Vec2 at = hud::worldOf(hud->getPropBox(p));
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    d->dispatchTouch(eng::EventTouch::EventCode::BEGAN, at);
    d->dispatchTouch(eng::EventTouch::EventCode::ENDED, at);
  }
  bool selected(Prop p) const { return hud->getPropBox(p)->isSelected(); }
  std::string label(Prop p) const { return text(hud->getPropLabel(p)); }
};

TEST_F(Props, TheAimingLineIsSpentAtOnce) {
  ASSERT_NE(makeWith(1, 1, 0, 0), nullptr);
  tapBox(kHammer);  // the hammer does not stand in the aiming line's way
  ASSERT_TRUE(hud->getPropInUse());
  tapBox(kLine);
  EXPECT_EQ(count(kEvtUsePropMushroom), 1u);
  EXPECT_FALSE(selected(kLine));
  EXPECT_EQ(label(kLine), "0");
  EXPECT_EQ(UserData::getInstance()->getPropLineNum(), 0);
  EXPECT_EQ(analytics("use"), std::vector<std::string>{"prop_line"});

  tapBox(kLine);  // none left: the box clears, nothing else
  EXPECT_FALSE(selected(kLine));
  EXPECT_EQ(count(kEvtUsePropMushroom), 1u);
}

TEST_F(Props, TheHammerIsPaidWhenItStrikes) {
  ASSERT_NE(makeWith(0, 2, 1, 0), nullptr);
  tapBox(kHammer);
  ASSERT_EQ(count(kEvtUsePropHammer), 1u);
  EXPECT_EQ(last(kEvtUsePropHammer)->object, hud->getPropBox(kHammer)) << "the field shows its hammer at the box";
  EXPECT_TRUE(selected(kHammer));

  // With the hammer out, the hand waits.
  tapBox(kHand);
  EXPECT_FALSE(selected(kHand));
  EXPECT_EQ(count(kEvtUsePropHand), 0u);

  // A second tap puts the hammer away, unpaid.
  tapBox(kHammer);
  // The count runs from the start of the test: one event for taking the hammer out and one for
  // putting it away, both under the same name.
  EXPECT_EQ(count(kEvtUsePropHammer), 2u);
  EXPECT_FALSE(hud->getPropInUse());
  EXPECT_EQ(UserData::getInstance()->getPropHammerNum(), 2);

  tapBox(kHammer);
  // The field's report of the strike is what takes the payment, bringing the stock from 2 to 1;
  // the tap before it changed no count.
  post(kEvtUsePropHammerDone);
  EXPECT_FALSE(hud->getPropInUse());
  EXPECT_FALSE(selected(kHammer));
  EXPECT_EQ(label(kHammer), "1");
  EXPECT_EQ(UserData::getInstance()->getPropHammerNum(), 1);
  EXPECT_EQ(analytics("use"), std::vector<std::string>{"prop_hammer"});
}

TEST_F(Props, TheHandIsPaidOnlyWhenTheBallIsPlaced) {
  ASSERT_NE(makeWith(0, 1, 1, 0), nullptr);
  tapBox(kHand);
  ASSERT_EQ(count(kEvtUsePropHand), 1u);
  // A tapped hand carries no object, unlike the hammer, and unlike the hand that the tutorial
  // starts.
  EXPECT_EQ(last(kEvtUsePropHand)->kind, eng::EventCustom::PayloadKind::NONE);
  tapBox(kHammer);  // the hand is out: the hammer box clears, the hand stays
  EXPECT_FALSE(selected(kHammer));
  EXPECT_TRUE(hud->getPropInUse());
  EXPECT_EQ(count(kEvtUsePropHammer), 0u);

  post(kEvtUsePropHandFailed);  // the player gave up placing it
  EXPECT_FALSE(hud->getPropInUse());
  EXPECT_FALSE(selected(kHand));
  EXPECT_EQ(label(kHand), "1");

  tapBox(kHand);
  post(kEvtUsePropHandDone);
  EXPECT_EQ(label(kHand), "0");
  EXPECT_EQ(UserData::getInstance()->getPropHandNum(), 0);
  EXPECT_EQ(analytics("use"), std::vector<std::string>{"prop_hand"});
}

TEST_F(Props, ExtraStepsLandTwoShotsOnTheCounter) {
  ASSERT_NE(makeWith(0, 0, 0, 2), nullptr);
  // Level 7 starts with 6 shots, so five spent without a win leave 1.
  for (int i = 0; i < 5; ++i) shot();
  ASSERT_EQ(hud->getSurplusSteps(), 1);
  size_t from = events.size();
  tapBox(kAdd);
  EXPECT_FALSE(selected(kAdd));
  EXPECT_EQ(label(kAdd), "1");
  EXPECT_EQ(UserData::getInstance()->getPropAddNum(), 1);
  EXPECT_EQ(count(kEvtHideRedLine, from), 0u) << "one shot left when the prop was used";
  // The steps arrive late: after 96 frames the counter still shows 1, and 12 frames later it shows
  // 1 + 2 = 3.
  seconds(1.6f);
  EXPECT_EQ(hud->getSurplusSteps(), 1);
  seconds(0.2f);
  EXPECT_EQ(hud->getSurplusSteps(), 3);

  from = events.size();
  tapBox(kAdd);
  // This time 3 shots were left at the tap, so the warning is called off at once, before the new
  // steps land.
  EXPECT_EQ(count(kEvtHideRedLine, from), 1u);
  seconds(2);
  EXPECT_EQ(hud->getSurplusSteps(), 5);
  EXPECT_EQ(analytics("use"), (std::vector<std::string>{"prop_add", "prop_add"}));
}

TEST_F(Props, TheBarIsShutWhileBallsMoveOrTheLevelIsDecided) {
  ASSERT_NE(makeWith(1, 1, 1, 1), nullptr);
  post(kEvtUdpateSurplusSteps);
  for (Prop p : {kLine, kHammer, kHand, kAdd}) {
    tapBox(p);
    EXPECT_FALSE(selected(p)) << p;
  }
  // Finishes the shot opened above, so that in the second round only the defeat can be what keeps
  // the bar shut.
  post(kEvtBallStartMoving);
  post(kEvtBallStopMoving);
  hud->gameDefeat();
  for (Prop p : {kLine, kHammer, kHand, kAdd}) {
    tapBox(p);
    EXPECT_FALSE(selected(p)) << p;
  }
  // Covers both rounds from the first event on. Extra steps have no event in this list, so their
  // unchanged label is checked instead.
  EXPECT_EQ(names(0, {kEvtUsePropMushroom, kEvtUsePropHammer, kEvtUsePropHand}), std::vector<std::string>{});
  EXPECT_EQ(label(kAdd), "1");
}

TEST_F(Props, ADropArrivingPulsesItsOwnCount) {
  ASSERT_NE(makeWith(1, 1, 1, 1), nullptr);
  UserData* ud = UserData::getInstance();
  ud->setPropHammerUpdate(1);
  // The line's stock grows too, but the refresh names only the hammer, so the line's label must
  // stay behind at 1.
  ud->setPropLineUpdate(1);
  post(kEvtRefreshLayer, DROP_HAMMER);
  EXPECT_EQ(hud->getPropHammerNum(), 2);
  EXPECT_EQ(label(kHammer), "1") << "the label changes halfway through its pulse";
  seconds(0.35f);
  EXPECT_EQ(label(kHammer), "2");
  EXPECT_EQ(label(kLine), "1") << "only the hammer's label";
  post(kEvtRefreshLayer, 0);  // any other screen: all four at once
  EXPECT_EQ(label(kLine), "2");
  // Potions leave the bar alone and go to the skill badges.
  ud->setPropAddUpdate(3);
  // The add stock is now 1 + 3 = 4, yet its label has to stay at 1 after a potion refresh.
  ud->setPotionBlueNum(4);
  post(kEvtRefreshLayer, DROP_POTION_BLUE);
  EXPECT_EQ(label(kAdd), "1");
  EXPECT_EQ(hud->getPotionCount(BALL_BLUE), 4);
}

TEST_F(Props, TheTutorialsPropsNeedNoStock) {
  ASSERT_NE(makeWith(0, 0, 0, 0), nullptr);
  post(kEvtGuideUseHammer);
  ASSERT_EQ(count(kEvtUsePropHammer), 1u);
  EXPECT_EQ(last(kEvtUsePropHammer)->object, hud->getPropBox(kHammer));
  EXPECT_TRUE(hud->getPropInUse());
  // Ends the hammer's use first, so the hand does not start with another prop still out.
  post(kEvtUsePropHammerDone);
  post(kEvtGuideUseHand);
  ASSERT_EQ(count(kEvtUsePropHand), 1u);
  EXPECT_EQ(last(kEvtUsePropHand)->object, hud->getPropBox(kHand));
  post(kEvtGuideUseAdd);
  seconds(2);
  EXPECT_EQ(hud->getSurplusSteps(), 6 + 2);
  // With a stock of 0 the free steps must not push the count below zero.
  EXPECT_EQ(label(kAdd), "0");
}

TEST_F(Props, EarlyTutorialLevelsStartWithTheBarDown) {
  ASSERT_NE(makeWith(0, 0, 0, 0, 3), nullptr);
  eng::Node* bar = hud->getWidget("Image_xiabg");
  // The bar rests at 40 and starts 150 lower, at -110.
  EXPECT_FLOAT_EQ(bar->getPositionY(), 40 - 150);
  EXPECT_FALSE(hud->getPropBannerShown());
  post(kEvtGuidePopPropBar);
  // If the second event lifted the bar again, it would end at 190 instead of 40.
  post(kEvtGuidePopPropBar);  // raised once
  seconds(1.1f);
  EXPECT_FLOAT_EQ(bar->getPositionY(), 40);
}

TEST_F(Props, TheBarStaysUpOnceTheTutorialIsDone) {
  // Has to come before makeWith, since the bar's place is checked right after creation with no
  // time given for a lift.
  UserData::getInstance()->setGuideLvState(3);
  ASSERT_NE(makeWith(0, 0, 0, 0, 3), nullptr);
  EXPECT_FLOAT_EQ(hud->getWidget("Image_xiabg")->getPositionY(), 40);
  EXPECT_TRUE(hud->getPropBannerShown());
}

}  // namespace
}  // namespace qv::hudtest
