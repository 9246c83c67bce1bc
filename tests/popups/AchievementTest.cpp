// The achievements popup: which share buttons are offered, and paying a shared achievement.
#include "game/map/Achievement.h"
#include "tests/popups/PopupFixture.h"

namespace qv::test {
namespace {

using AchievementTest = PopupTest;

// Achievements count from 0 but the button names from 1, so achievement 1 belongs to
// Button_fenxiang2. Of the finished ones, 1, 3 and 5, number 3 is already collected, which leaves
// 1 and 5 on offer.
TEST_F(AchievementTest, OnlyFinishedUncollectedAchievementsOfferTheirShareButton) {
  UserData* ud = UserData::getInstance();
  ud->setAchievementFinishState(1);
  ud->setAchievementFinishState(3);
  ud->setAchievementGetState(3);
  ud->setAchievementFinishState(5);
  Achievement* popup = Achievement::create();
  ASSERT_TRUE(popup);
  const bool offered[] = {false, true, false, false, false, true};
  for (int n = 0; n < Achievement::kCount; ++n) {
    eng::ui::Widget* button = popup->getWidgetByName("Button_fenxiang" + std::to_string(n + 1));
    EXPECT_EQ(button->isVisible(), offered[n]) << n;
    EXPECT_EQ(button->isEnabled(), offered[n]) << n;
    EXPECT_EQ(button->getTag(), n);
  }
}

// Tapping only asks the host; the reward of 1000 coins and 50 souls comes with the host's "shared"
// answer, and until then the popup refuses to close.
TEST_F(AchievementTest, ASharedAchievementIsPaidOnceAndItsButtonStaysGone) {
  UserData* ud = UserData::getInstance();
  ud->setAchievementFinishState(1);
  Achievement* popup = Achievement::create();
  scene->addChild(popup);
  frames(30);
  eng::ui::Widget* share = popup->getWidgetByName("Button_fenxiang2");
  tap(share);
  EXPECT_EQ(hostCalls("shareAchievement"), 1u);
  EXPECT_FALSE(popup->getCloseEnable()) << "waiting for the host";

  std::string error;
  ASSERT_TRUE(deliverHostCallback("shared", 1, error)) << error;
  EXPECT_TRUE(popup->getCloseEnable());
  EXPECT_EQ(ud->getCoinNum(), 1000);
  EXPECT_EQ(ud->getSoulNum(), 50);
  EXPECT_TRUE(ud->getAchievementGetState(1));
  EXPECT_FALSE(share->isVisible());
  EXPECT_EQ(count(kEvtRefreshLayer), 1u);

  // Both answers are delivered successfully yet must change nothing: achievement 1 is already
  // collected, and 9 is no valid index. The unchanged refresh count shows that no second payment
  // was announced.
  ASSERT_TRUE(deliverHostCallback("shared", 1, error));  // a second answer
  ASSERT_TRUE(deliverHostCallback("shared", 9, error));  // out of range
  EXPECT_EQ(ud->getCoinNum(), 1000);
  EXPECT_EQ(ud->getSoulNum(), 50);
  EXPECT_EQ(count(kEvtRefreshLayer), 1u);

  // A newly created popup has to hide the button from the stored state, not from what the first
  // popup remembered.
  Achievement* again = Achievement::create();
  EXPECT_FALSE(again->getWidgetByName("Button_fenxiang2")->isVisible());
}

}  // namespace
}  // namespace qv::test
