// The map menu as the player uses it: counters that follow the store and the life clock, the free
// claim panel, every button opening its popup on top and closing again, the settings fan with
// its sound switch kept in the store, and the back key.
#include "engine/events/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextAtlas.h"
#include "game/map/Achievement.h"
#include "game/map/Bag.h"
#include "game/map/HelpLayer.h"
#include "game/map/LevelOverstory.h"
#include "game/map/NotEnoughNotice.h"
#include "game/map/Shop.h"
#include "game/map/StarsRewards.h"
#include "game/platform/HostBridge.h"
#include "tests/mapmenu/MenuFixture.h"

namespace qv::test {
namespace {

// The child of the running scene drawn last (highest z, then latest).
eng::Node* topOfScene() {
  eng::Scene* s = eng::Director::getInstance()->getRunningScene();
  eng::Node* top = nullptr;
  // With >= a later child wins over an earlier one of equal z. The clouds are passed over, so they
  // never count as the top; with no other child the result is null, which the callers'
  // dynamic_cast turns into a failed check.
  for (eng::Node* n : s->getChildren())
    if (!dynamic_cast<CloudyLayer*>(n) && (!top || n->getLocalZOrder() >= top->getLocalZOrder())) top = n;
  return top;
}

TEST_F(MenuTest, TheLifeCounterAndItsCountdownFollowTheStore) {
  struct Case {
    int lives;
    bool warning;
    bool countdown;
  };
  UserData* ud = UserData::getInstance();
  // The warning covers 0 and 1 lives, the countdown anything below 5. Twelve lives are more than
  // the refill limit and must be shown as they are, not cut to 5.
  for (const Case c : {Case{0, true, true}, Case{1, true, true}, Case{2, false, true}, Case{4, false, true}, Case{5, false, false},
                       Case{12, false, false}}) {
    SCOPED_TRACE(c.lives);
    ud->setHp(c.lives);
    // The stored time is the moment lives are full, at 300 seconds a life: 2 lives give now + 900.
    // Twelve lives give a moment 2100 seconds in the past, which the reload must not take as a
    // reason to change the count.
    ud->setHpTime(kNoon + (5 - c.lives) * 300);
    GTimer::getInstance()->reloadHp();
    ASSERT_TRUE(openMap(-1));
    EXPECT_EQ(menu()->getLivesText(), std::to_string(c.lives));
    EXPECT_EQ(menu()->isLivesWarning(), c.warning);
    EXPECT_EQ(menu()->isCountdownShown(), c.countdown);
  }
  // A refill while the map is up hides the countdown after the next redraw.
  ud->setHp(4);
  openMap(-1);
  ud->setHp(5);
  post(kEvtRefreshLayer);
  EXPECT_FALSE(menu()->isCountdownShown());
}

TEST_F(MenuTest, TheNextLifeArrivesOnTheMapAfterItsWaitAlsoOnTheNextMap) {
  UserData* ud = UserData::getInstance();
  ud->setHp(4);
  ud->setHpTime(kNoon + 300);
  GTimer::getInstance()->reloadHp();
  openMap(-1);
  // The next map is built before the last one goes: its countdown must keep running.
  openMap(0);
  live(2);
  // One life is missing and 2 of its 300 seconds have passed, so 298 remain: 4 minutes 58, with a
  // slash between them.
  EXPECT_EQ(menu()->getCountdownText(), "4/58");
  EXPECT_TRUE(menu()->isCountdownShown());
  // Together with the 2 seconds above this makes 303, just past the 300 the life needs.
  live(301);
  EXPECT_EQ(ud->getHp(), 5);
  EXPECT_EQ(menu()->getLivesText(), "5");
  EXPECT_FALSE(menu()->isCountdownShown()) << "full: no countdown";
}

TEST_F(MenuTest, AClockThatJumpsNeitherPaysLivesTwiceNorFreezesTheirCountdown) {
  struct Case {
    const char* what;
    int64_t fullIn;  // stored moment lives are full - now
    int lives;       // after the reload
    int waitAtMost;  // seconds to the next life
  };
  // Each case starts from 3 stored lives. A full moment 172920 seconds away would mean hundreds of
  // waits for two missing lives, so the count stays 3 and the wait is cut to one life's 300
  // seconds. A moment 60 seconds past fills up to 5. With 300 seconds left one life is missing,
  // which makes 4.
  const Case cases[] = {
      {"set back two days", 2 * 86400 + 120, 3, 300},
      {"set forward past the refill", -60, 5, 0},
      {"set forward by one life", 300, 4, 300},
  };
  UserData* ud = UserData::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ud->setHp(3);
    // Taken from the clock and not from kNoon, because live() in an earlier case has already moved
    // the time on.
    ud->setHpTime(clock->now() + c.fullIn);
    GTimer::getInstance()->reloadHp();
    EXPECT_EQ(ud->getHp(), c.lives);
    openMap(0);
    // At full lives there is no next life to wait for.
    if (c.lives >= 5) continue;
    live(c.waitAtMost + 1);
    EXPECT_EQ(ud->getHp(), c.lives + 1) << "the next life came in time";
    EXPECT_EQ(menu()->getLivesText(), std::to_string(c.lives + 1));
    // The life just paid by the running countdown must not be worked out a second time from the
    // stored time.
    GTimer::getInstance()->reloadHp();
    EXPECT_EQ(ud->getHp(), c.lives + 1) << "a reload pays nothing twice";
  }
}

TEST_F(MenuTest, NegativeCurrenciesAreRepairedOnLoadWithOneLine) {
  UserData* ud = UserData::getInstance();
  ud->setCoinNum(-50);
  ud->setSoulNum(-3);
  openMap(-1);
  EXPECT_EQ(ud->getCoinNum(), 0);
  EXPECT_EQ(ud->getSoulNum(), 0);
  EXPECT_EQ(menu()->getCoinText(), "0");
  EXPECT_EQ(menu()->getSoulText(), "0");
  // Two currencies were negative, yet one line reports both. The count below is still 1 after a
  // second map, which shows that the repaired values went back to the store.
  EXPECT_EQ(logsMentioning("negative currency"), 1u);
  openMap(0);
  EXPECT_EQ(logsMentioning("negative currency"), 1u) << "nothing left to repair";
}

TEST_F(MenuTest, TheClaimPanelPaysFiveTimesADayFiveMinutesApart) {
  UserData* ud = UserData::getInstance();
  ud->setCurLv(6);
  // From level 5 on, the first map of a day brings up the daily popup, which would lie over the
  // panel and take the taps.
  greetedToday();
  openMap(-1);
  pastClouds();
  struct Expect {
    int coins;
    int souls;
  };
  // Running totals, not single rewards: the claims pay 100, 200 and 500 coins, then 2 and 5 souls.
  const Expect after[5] = {{100, 0}, {300, 0}, {800, 0}, {800, 2}, {800, 7}};
  for (int claim = 0; claim < 5; ++claim) {
    SCOPED_TRACE(claim + 1);
    eng::ui::Button* button = menu()->getClaimButton();
    ASSERT_TRUE(button->isEnabled());
    EXPECT_EQ(menu()->widgetTextAtlas("AtlasLabel_shengshuzi")->getString(), std::to_string(5 - claim));
    EXPECT_EQ(menu()->getWidgetByName("Image_icon")->isVisible(), claim < 3) << "claims 4 and 5 are souls";
    tap(button);
    // The store is paid at the tap itself, while the counter on the menu is checked after the
    // icon's flight, a second later.
    EXPECT_EQ(ud->getCoinNum(), after[claim].coins);
    EXPECT_EQ(ud->getSoulNum(), after[claim].souls);
    tap(button);  // a second tap at once pays nothing
    EXPECT_EQ(ud->getCoinNum(), after[claim].coins);
    live(1);
    EXPECT_EQ(menu()->getCoinText(), std::to_string(after[claim].coins)) << "the icon has landed";
    // After the fifth claim there is no further wait to check; the panel is expected to be gone
    // instead.
    if (claim == 4) break;
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(menu()->isClaimCountdownShown());
    EXPECT_EQ(menu()->getClaimCountdownText(), "Gift in 4:59");
    // One second has passed since the tap, so this reaches 299 of the 300 seconds and the button
    // must still be off. The next second completes the wait.
    live(298);
    EXPECT_FALSE(button->isEnabled()) << "not before five minutes";
    live(1);
  }
  EXPECT_FALSE(menu()->getWidgetByName("Image_newshengzi")->isVisible());
  EXPECT_FALSE(menu()->getClaimButton()->isEnabled());
  // The cooldown runs out first, so that the daily limit alone can be what refuses the claim
  // posted below, which does not go through the button.
  live(301);
  post(kEvtGuideGetDailyGitf);  // not even the guide's claim pays a sixth time
  EXPECT_EQ(ud->getSoulNum(), 7);
  EXPECT_EQ(ud->getDaliyLingquNum(), 5);
}

TEST_F(MenuTest, TheClaimCountdownReadsRightAfterARestartAndNeverGrowsWithTheClock) {
  struct Case {
    int64_t storedWait;  // next claim moment - now, as stored
    bool waiting;
    const char* text;
    int64_t storedAfter;  // what is stored after the menu is built
  };
  UserData* ud = UserData::getInstance();
  ud->setCurLv(6);
  greetedToday();
  // Each call counts one claim for today. With two made, the panel offers the third, hence the 500
  // expected below.
  ud->setDaliyLingquUpdata();
  ud->setDaliyLingquUpdata();
  // A wait of 125 seconds reads 2:05. A moment already past is left in the store as it is, but one
  // a day ahead is cut to 300 seconds and the shorter wait is written back, so the next map does
  // not meet the long one again.
  for (const Case c : {Case{125, true, "Gift in 2:05", 125}, Case{300, true, "Gift in 5:00", 300}, Case{0, false, "", 0},
                       Case{-5000, false, "", -5000},
                       // The clock was set back a day: one cooldown at most.
                       Case{86400, true, "Gift in 5:00", 300}}) {
    SCOPED_TRACE(c.storedWait);
    ud->setLingQuCD(clock->now() + c.storedWait);
    openMap(0);
    EXPECT_EQ(menu()->getClaimsToday(), 2);
    EXPECT_EQ(menu()->getClaimButton()->isEnabled(), !c.waiting);
    EXPECT_EQ(menu()->isClaimCountdownShown(), c.waiting);
    if (c.waiting) {
      EXPECT_EQ(menu()->getClaimCountdownText(), c.text);
    }
    EXPECT_EQ(ud->getLingQuCD() - clock->now(), c.storedAfter);
    EXPECT_EQ(menu()->widgetTextAtlas("AtlasLabel_daojushuzi")->getString(), "500");
  }
  // The last case left a wait of 300 seconds, and the button must come back on the open map
  // without a new one being built.
  live(301);
  EXPECT_TRUE(menu()->getClaimButton()->isEnabled());
  // The text around the time comes from the format, so a translation may place it freely. The
  // seconds are padded: 61 gives 1 and 01.
  EXPECT_EQ(MenuLayer::claimText("%d:%02d后领取", 61), "1:01后领取");
}

TEST_F(MenuTest, TheClaimPanelIsOutOfSightBelowLevelThree) {
  UserData* ud = UserData::getInstance();
  ud->setCurLv(6);
  greetedToday();
  openMap(-1);
  // Measured at level 6, where the panel is in its normal place. Levels 1 and 2 are then expected
  // 200 higher, and 3 is the first level back at this height.
  const float inPlace = menu()->getWidgetByName("Image_newshengzi")->getPositionY();
  for (const auto& [level, raised] : {std::pair{1, 200.0f}, {2, 200.0f}, {3, 0.0f}, {4, 0.0f}}) {
    SCOPED_TRACE(level);
    ud->setCurLv(level);
    openMap(-1);
    frames(2);
    EXPECT_FLOAT_EQ(menu()->getWidgetByName("Image_newshengzi")->getPositionY(), inPlace + raised);
  }
}

TEST_F(MenuTest, EveryButtonOpensItsPopupOnTopAndItClosesByItsCross) {
  UserData* ud = UserData::getInstance();
  ud->setCurLv(6);
  ud->setCoinNum(120);
  greetedToday();
  openMap(-1);
  pastClouds();
  struct Case {
    const char* button;
    std::function<bool(eng::Node*)> is;
  };
  // The page is captured by value, since the returned check is stored in the table and runs after
  // this call has ended.
  auto shopPage = [](int page) { return [page](eng::Node* n) { auto* s = dynamic_cast<Shop*>(n); return s && s->getPage() == page; }; };
  const Case cases[] = {
      {"Button_paopao2", [](eng::Node* n) { return dynamic_cast<Bag*>(n) != nullptr; }},
      {"Button_paopao3", [](eng::Node* n) { return dynamic_cast<Achievement*>(n) != nullptr; }},
      {"Button_XXJL", [](eng::Node* n) { return dynamic_cast<StarsRewards*>(n) != nullptr; }},
      {"Button_paopao4", shopPage(Shop::kCoinPage)},
      {"Button_jinbibg", shopPage(Shop::kCoinPage)},
      {"Button_jingyuan", shopPage(Shop::kCoinPage)},
      {"Button_shengming", shopPage(Shop::kHpPage)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    tap(menu()->getWidgetByName(c.button));
    frames(1);
    eng::Node* popup = topOfScene();
    ASSERT_TRUE(c.is(popup));
    EXPECT_GT(popup->getLocalZOrder(), childOfScene<LevelOverstory>()->getLocalZOrder()) << "above the bubbles";
    // The popup gets a second to arrive before its cross is tapped, and more time after that to
    // leave, as the next case looks at the top of the scene again.
    frames(framesFor(1.0f));
    auto* pop = dynamic_cast<PopBaseLayer*>(popup);
    ASSERT_TRUE(pop);
    tap(pop->getWidgetByName(PopBaseLayer::kCloseButton));
    frames(framesFor(1.5f));
    EXPECT_FALSE(c.is(topOfScene())) << "closed";
  }
  // Counted before the shop is opened once more below. Four of the seven buttons lead to it, three
  // to the coin page and one to the lives page.
  EXPECT_EQ(hostCalls("costemEvent", "open_shop_page"), 4u);
  EXPECT_EQ(hostCalls("costemEvent", "open_upgrade_page"), 1u);

  // The shop's souls notice lies above the shop.
  tap(menu()->getWidgetByName("Button_paopao4"));
  frames(framesFor(1.0f));
  auto* shop = dynamic_cast<Shop*>(topOfScene());
  ASSERT_TRUE(shop);
  // No souls were given in this test, so the purchase must end in the notice and leave the 120
  // coins alone.
  tap(shop->getWidgetByName("Button_jinbianniu1"));
  frames(1);
  ASSERT_TRUE(dynamic_cast<NotEnoughNotice*>(topOfScene()));
  EXPECT_GT(topOfScene()->getLocalZOrder(), shop->getLocalZOrder());
  EXPECT_EQ(ud->getCoinNum(), 120);
}

TEST_F(MenuTest, TheSettingsFanOpensFoldsAndKeepsTheSoundSwitch) {
  UserData* ud = UserData::getInstance();
  ud->setCurLv(6);
  greetedToday();
  openMap(-1);
  pastClouds();
  eng::ui::Widget* setting = menu()->getWidgetByName("Button_paopao1");
  // The folded height of item 1 serves as the base for all four items, so they have to start from
  // the same height. Opened, they stand 90 apart: item 1 at 90, item 4 at 360.
  const eng::Vec2 home = menu()->getSettingItem(1)->getPosition();
  EXPECT_FALSE(menu()->getSettingItem(1)->isVisible());
  tap(setting);
  frames(framesFor(0.2f));
  // If this tap counted, it would start folding the fan again and the check for an open fan 0.3
  // seconds later would fail.
  tap(setting);  // during the motion: ignored
  frames(framesFor(0.3f));
  ASSERT_TRUE(menu()->isSettingsOpen());
  for (int tag = 1; tag <= 4; ++tag) {
    EXPECT_TRUE(menu()->getSettingItem(tag)->isVisible());
    EXPECT_NEAR(menu()->getSettingItem(tag)->getPositionY() - home.y, 90.0f * static_cast<float>(tag), 0.01f) << tag;
  }

  // Sound off: music and effects stored off, the fan folds away.
  tap(menu()->getSettingItem(MenuLayer::ITEM_SOUND));
  frames(framesFor(0.5f));
  EXPECT_FALSE(ud->getMusicOnOff());
  EXPECT_FALSE(ud->getEffectOnOff());
  EXPECT_FALSE(menu()->isSettingsOpen());
  EXPECT_FALSE(menu()->getSettingItem(MenuLayer::ITEM_SOUND)->isVisible());

  // A new map (as after a restart) shows it off; one tap turns it back on.
  Audio::purge();
  openMap(0);
  pastClouds();
  EXPECT_FALSE(menu()->getSoundOn());
  EXPECT_FALSE(Audio::getInstance()->getEffectOnOff());
  tap(menu()->getWidgetByName("Button_paopao1"));
  frames(framesFor(0.5f));
  tap(menu()->getSettingItem(MenuLayer::ITEM_SOUND));
  EXPECT_TRUE(ud->getMusicOnOff());
  EXPECT_TRUE(ud->getEffectOnOff());
  // The fan has to finish folding, because a tap on the settings button during the motion is
  // ignored.
  frames(framesFor(0.5f));

  // About: the host's page, and the fan folds.
  tap(menu()->getWidgetByName("Button_paopao1"));
  frames(framesFor(0.5f));
  tap(menu()->getSettingItem(MenuLayer::ITEM_ABOUT));
  frames(framesFor(0.5f));
  EXPECT_EQ(hostCalls("aboutGame"), 1u);
  EXPECT_FALSE(menu()->isSettingsOpen());

  // Exit ends the game at once.
  tap(menu()->getWidgetByName("Button_paopao1"));
  frames(framesFor(0.5f));
  tap(menu()->getSettingItem(MenuLayer::ITEM_EXIT));
  EXPECT_TRUE(exitRequested());
  // Taken back so that a later test does not find the exit still requested.
  clearExitRequest();
}

TEST_F(MenuTest, HelpOpensFromTheFanLoopsItsExplanationAndClosesOnce) {
  UserData::getInstance()->setCurLv(6);
  greetedToday();
  openMap(-1);
  pastClouds();
  tap(menu()->getWidgetByName("Button_paopao1"));
  frames(framesFor(0.5f));
  tap(menu()->getSettingItem(MenuLayer::ITEM_HELP));
  frames(1);
  auto* help = dynamic_cast<HelpLayer*>(topOfScene());
  ASSERT_TRUE(help);
  ASSERT_TRUE(help->getExplanation());
  EXPECT_EQ(help->getExplanation()->getParent(), help->getWidgetByName(HelpLayer::kFrame));
  // Long enough that an explanation played a single time could have ended; an action still running
  // afterwards speaks for a loop.
  frames(framesFor(6.0f));
  EXPECT_GT(help->getExplanation()->getNumberOfRunningActions(), 0u) << "the explanation loops";
  // The second tap falls on a page that is already closing. Comparing the number of events before
  // and after shows that neither tap nor the removal posts anything.
  const size_t before = events.size();
  eng::ui::Widget* yes = help->getWidgetByName(HelpLayer::kYesButton);
  tap(yes);
  tap(yes);
  EXPECT_TRUE(help->isClosing());
  frames(framesFor(1.5f));
  EXPECT_EQ(childOfScene<HelpLayer>(), nullptr);
  EXPECT_EQ(events.size(), before) << "the help page posts nothing as it closes";
}

TEST_F(MenuTest, TheBackKeyOnTheMapAsksTheHostForAVideo) {
  greetedToday();
  openMap(-1);
  for (eng::KeyCode k : {eng::KeyCode::KEY_BACK, eng::KeyCode::KEY_BACKSPACE, eng::KeyCode::KEY_RETURN, eng::KeyCode::KEY_SPACE}) {
    dispatcher()->dispatchKey(k, true);
    dispatcher()->dispatchKey(k, false);
  }
  // Four keys are pressed and released, yet three requests are expected, so one of the keys is not
  // a back key and the releases add nothing. The same count without the argument shows that no
  // request names another video.
  EXPECT_EQ(hostCalls("showRewardedVideoAd", kRewardVideo), 3u);
  EXPECT_EQ(hostCalls("showRewardedVideoAd"), 3u);
  EXPECT_FALSE(exitRequested()) << "leaving is the phone's business";
}

}  // namespace
}  // namespace qv::test
