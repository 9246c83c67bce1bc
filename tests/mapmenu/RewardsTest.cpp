// Star rewards, paid once per block of 20 levels won with all 60 stars, and the page reward of the
// map's page turn, paid once per page; its closing lets the map fly on.
#include "engine/ui/Button.h"
#include "engine/ui/TextAtlas.h"
#include "game/map/Dialogue.h"
#include "game/map/MissionRewards.h"
#include "game/map/StarsRewards.h"
#include "tests/mapmenu/MenuFixture.h"

namespace qv::test {
namespace {

// Drives the two reward popups through button taps and checks what a payout touches: the balance
// in UserData, the popup's widgets and the recorded events. The first two tests build the popup by
// hand, while the last lets the map open it, so that the flight held up by the reward is covered
// too. UserData and the event list keep their contents within a test, so a second popup sees what
// the first one paid.
class RewardsTest : public MenuTest {
 public:
  // A null popup is handed back as it is, so that the caller's own ASSERT reports it. The second
  // of frames lets the popup settle before it is tapped.
  template <class T>
  T* show(T* popup) {
    if (popup) scene->addChild(popup);
    frames(framesFor(1.0f));
    return popup;
  }
  // Both ends count: stars(21, 40, 3) covers 20 levels and so gives 60 stars.
  static void stars(int first, int last, int each) {
    for (int lv = first; lv <= last; ++lv) UserData::getInstance()->setLvStars(lv, each);
  }
  // Null when the widget is of another type, since the cast then fails.
  static eng::ui::Button* button(BaseLayer* l, const std::string& name) { return dynamic_cast<eng::ui::Button*>(l->getWidgetByName(name)); }
};

TEST_F(RewardsTest, AStarRowIsClaimableOnlyWithAllSixtyStarsAndPaysOnce) {
  UserData* ud = UserData::getInstance();
  stars(1, 20, 3);
  ud->setLvStars(7, 2);  // 59 in row 1
  stars(21, 40, 3);
  stars(41, 60, 9);  // a damaged store: still 3 a level at most
  StarsRewards* s = show(StarsRewards::create());
  ASSERT_TRUE(s);
  EXPECT_FALSE(button(s, "Button_lingqu1")->isEnabled());
  // The label shows what the row still lacks: 60 - 59 = 1. Row 5, levels 81 to 100, has no stars
  // at all and shows 60.
  EXPECT_EQ(s->widgetTextAtlas("AtlasLabel_xingshuzi1")->getString(), "1");
  EXPECT_TRUE(button(s, "Button_lingqu2")->isEnabled());
  EXPECT_FALSE(s->getWidgetByName("AtlasLabel_xingshuzi2")->isVisible());
  EXPECT_TRUE(button(s, "Button_lingqu3")->isEnabled());
  EXPECT_EQ(s->widgetTextAtlas("AtlasLabel_xingshuzi5")->getString(), "60");

  tap(button(s, "Button_lingqu2"));
  // The second tap must add nothing: the balance is 10 souls, not 20.
  tap(button(s, "Button_lingqu2"));
  EXPECT_EQ(ud->getSoulNum(), 10);
  // Rows are counted from 0 here, so 1 is the row of Button_lingqu2.
  EXPECT_TRUE(ud->getStarsRewardState(1));
  ASSERT_TRUE(runUntil([&] { return count(kEvtWinAddSoul) > 0; }, framesFor(1.0f)));
  // One more second after the first event, in which a second one would show up.
  frames(framesFor(1.0f));
  EXPECT_EQ(count(kEvtWinAddSoul), 1u);
  s->close();
  frames(framesFor(1.5f));

  StarsRewards* again = show(StarsRewards::create());
  EXPECT_FALSE(again->getWidgetByName("Button_lingqu2")->isVisible()) << "paid rows show no claim button";
  EXPECT_FALSE(StarsRewards::isClaimable(1));
  EXPECT_TRUE(StarsRewards::isClaimable(2));
}

TEST_F(RewardsTest, APageRewardFollowsTheFinishedPageAndPaysItOnce) {
  struct Case {
    int currentLevel;
    int coins, souls;
    const char* page;
  };
  UserData* ud = UserData::getInstance();
  // The page shown is the one before the current level's: (11 - 1) / 10 = 1 and (101 - 1) / 10 =
  // 10.
  for (const Case c : {Case{11, 300, 10, "1"}, Case{21, 500, 20, "2"}, Case{91, 800, 30, "9"}, Case{101, 800, 30, "10"}}) {
    SCOPED_TRACE(c.currentLevel);
    // Balances and events carry over from the case before, so they are cleared for exact totals.
    ud->setCoinNum(0);
    ud->setSoulNum(0);
    events.clear();
    MissionRewards* m = show(MissionRewards::createWithLv(c.currentLevel));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->widgetTextAtlas("AtlasLabel_daoju1_shuzi")->getString(), std::to_string(c.coins));
    EXPECT_EQ(m->widgetTextAtlas("AtlasLabel_daoju2_shuzi")->getString(), std::to_string(c.souls));
    EXPECT_EQ(m->widgetTextAtlas("AtlasLabel_wanchengshuzi")->getString(), c.page);
    tap(button(m, "Button_lingqu"));
    tap(button(m, "Button_lingqu"));
    EXPECT_EQ(ud->getCoinNum(), c.coins);
    EXPECT_EQ(ud->getSoulNum(), c.souls);
    frames(framesFor(1.5f));
    EXPECT_EQ(count(kEvtWinAddCoins), 1u);
    EXPECT_EQ(count(kEvtWinAddSoul), 1u);
    EXPECT_EQ(count(kEvtMissionLayerClose), 1u);
    EXPECT_EQ(childOfScene<MissionRewards>(), nullptr);

    // The same page a second time pays nothing and still lets the map go on.
    MissionRewards* twice = show(MissionRewards::createWithLv(c.currentLevel));
    tap(button(twice, "Button_lingqu"));
    frames(framesFor(1.5f));
    EXPECT_EQ(ud->getCoinNum(), c.coins);
    // The events were not cleared after the first popup, so its one close and this one make 2.
    EXPECT_EQ(count(kEvtMissionLayerClose), 2u);
  }
}

TEST_F(RewardsTest, ThePageTurnOpensThePageRewardOnceAndFliesOnWhenItCloses) {
  UserData* ud = UserData::getInstance();
  // Level 11 is current while the map opens at 10, the last level of page 1, so that page has just
  // been finished.
  ud->setCurLv(11);
  ud->setCoinNum(50);
  greetedToday();
  openMap(10);
  MapLayer* m = map->getMapLayer();
  ASSERT_TRUE(runUntil([] { return childOfScene<MissionRewards>() != nullptr; }, framesFor(5.0f)));
  EXPECT_EQ(m->getShownPage(), 1) << "the map waits for the reward";
  frames(framesFor(2.0f));
  EXPECT_EQ(m->getShownPage(), 1);
  tap(childOfScene<MissionRewards>()->getWidgetByName("Button_lingqu"));
  // 50 held before and 300 for page 1.
  EXPECT_EQ(ud->getCoinNum(), 350);
  EXPECT_EQ(ud->getSoulNum(), 10);
  ASSERT_TRUE(runUntil([] { return childOfScene<Dialogue>() != nullptr; }, framesFor(4.0f)));
  EXPECT_EQ(m->getShownPage(), 2);
  EXPECT_EQ(menu()->getCoinText(), "350");
  EXPECT_EQ(menu()->getSoulText(), "10");

  // Level 10 won again: the page turns again, without a second reward.
  openMap(10);
  ASSERT_TRUE(runUntil([] { return childOfScene<Dialogue>() != nullptr; }, framesFor(6.0f)));
  EXPECT_EQ(childOfScene<MissionRewards>(), nullptr);
  EXPECT_EQ(map->getMapLayer()->getShownPage(), 2);
  EXPECT_EQ(ud->getCoinNum(), 350);
}

}  // namespace
}  // namespace qv::test
