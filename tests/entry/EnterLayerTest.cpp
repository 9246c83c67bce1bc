// The level entry popup: buying props, the free props of the tutorials, starting a level for a
// life behind the clouds, what happens without lives or with a level that cannot be built, the
// goal icon, and notices that must lie above the popup.
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextAtlas.h"
#include "game/core/UserKeys.h"
#include "game/level/GameScene.h"
#include "game/map/CloudyLayer.h"
#include "game/map/NotEnoughNotice.h"
#include "game/map/Shop.h"
#include "tests/entry/EntryFixture.h"

namespace qv::test {
namespace {

using EnterLayerTest = EntryTest;

// Widget names in the layout end in the slot number, so "Image_jinbiicon_daoju" with slot 2 gives
// "Image_jinbiicon_daoju2".
std::string slotName(const char* prefix, int slot) { return prefix + std::to_string(slot); }

// Reads the saved count rather than the one the popup shows, so a test can compare the two. Slots
// run from 1 to 3; any number other than 1 or 2 falls through to the hand count.
int storedCount(int slot) {
  UserData* ud = UserData::getInstance();
  return slot == 1 ? ud->getPropAddNum() : slot == 2 ? ud->getPropHammerNum() : ud->getPropHandNum();
}

// The flight of a bought prop, up to the count label's pop.
const int kFlightFrames = PopupTest::framesFor(0.3f + 0.3f + 0.3f) + 2;

TEST_F(EnterLayerTest, PropsCostTheirPriceAndTooFewCoinsChargeNothing) {
  struct Case {
    int slot;
    int coins;
    bool bought;
  };
  // Each price is tried exactly and one coin short: 2000, 1000 and 480 are enough and leave 0
  // coins, while 1999, 999 and 479 must stay untouched.
  const Case cases[] = {{1, 2000, true}, {1, 1999, false}, {2, 1000, true}, {2, 999, false}, {3, 480, true}, {3, 479, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " with " << c.coins);
    // The refresh events are counted per case. Without the clear, the purchase in the case before
    // would still be in the count.
    events.clear();
    UserData::getInstance()->setCoinNum(c.coins);
    EnterLayer* layer = openEntry(7);
    ASSERT_TRUE(layer);
    // Taken fresh in each case because the saved counts outlive the popup: the failing case of a
    // slot starts with the prop bought in the case before it.
    const int before = storedCount(c.slot);
    tap(layer->getPropButton(c.slot));
    EXPECT_EQ(UserData::getInstance()->getCoinNum(), c.bought ? 0 : c.coins);
    EXPECT_EQ(storedCount(c.slot), before + (c.bought ? 1 : 0));
    EXPECT_EQ(layer->getPropCount(c.slot), before + (c.bought ? 1 : 0));
    EXPECT_EQ(count(kEvtRefreshLayer), c.bought ? 1u : 0u);
    NotEnoughNotice* notice = childOfScene<NotEnoughNotice>();
    EXPECT_EQ(notice != nullptr, !c.bought);
    if (notice) {
      EXPECT_EQ(notice->getType(), NotEnoughNotice::COIN);
    }
    // Takes away the popup and any notice. A notice left on the scene would be found by the next
    // case, which expects none after a purchase.
    scene->removeAllChildren();
  }
}

TEST_F(EnterLayerTest, AnEmptySlotShowsItsPlusSignUntilItsFirstPurchase) {
  UserData* ud = UserData::getInstance();
  ud->setCoinNum(5000);
  // Slot 2 has props and slot 1 has none before the popup opens, so one popup shows both looks
  // side by side.
  ud->setPropHammerUpdate(2);
  EnterLayer* layer = openEntry(7);
  ASSERT_TRUE(layer);
  EXPECT_TRUE(layer->getWidgetByName("Image_jiahao_daoju1")->isVisible());
  EXPECT_FALSE(layer->getCountLabel(1)->isVisible());
  EXPECT_FALSE(layer->getWidgetByName("Image_jiahao_daoju2")->isVisible()) << "two hammers owned";
  EXPECT_TRUE(layer->getCountLabel(2)->isVisible());
  EXPECT_EQ(layer->getCountLabel(2)->getString(), "2");
  EXPECT_EQ(layer->widgetTextAtlas("AtlasLabel_daguankaihao")->getString(), "7");

  tap(layer->getPropButton(1));
  EXPECT_FALSE(layer->getWidgetByName("Image_jiahao_daoju1")->isVisible());
  EXPECT_TRUE(layer->getCountLabel(1)->isVisible());
  tap(layer->getPropButton(1));  // a second one while the first still flies
  // The flight takes three steps of 0.3 s, and the pop of the label gets another 0.3 s, so both
  // the final number and the resting scale can be read here.
  frames(kFlightFrames + framesFor(0.3f));
  EXPECT_EQ(layer->getCountLabel(1)->getString(), "2");
  EXPECT_EQ(ud->getPropAddNum(), 2);
  // Two purchases at 2000 each: 5000 - 2 × 2000 = 1000. The second tap was charged although the
  // first prop was still on its way.
  EXPECT_EQ(ud->getCoinNum(), 1000);
  EXPECT_FLOAT_EQ(layer->getCountLabel(1)->getScaleX(), 1.0f) << "the pop is over";
}

// The three free-prop tutorials, played as the player would: the free sign, start held back
// for 0.5 s, the guide on the prop, the free purchase, the price back.
TEST_F(EnterLayerTest, TheTutorialLevelsHandOutTheirPropFree) {
  struct Case {
    int level;
    int slot;
    int guide;
    const char* event;
  };
  // Level 6 frees slot 1 with guide 2, level 8 slot 2 with guide 3, level 13 slot 3 with guide 4.
  // Each case uses another slot, which is why the saved count can be expected to start at 0 and
  // end at 1.
  for (const Case c : {Case{6, 1, 2, kEvtGuideBuy1}, Case{8, 2, 3, kEvtGuideBuy2}, Case{13, 3, 4, kEvtGuideBuy3}}) {
    SCOPED_TRACE(c.level);
    events.clear();
    UserData* ud = UserData::getInstance();
    ud->setCoinNum(5000);
    // Built by hand instead of through openEntry, whose 0.35 s of settling would use up most of
    // the guide delay that the frame counts below depend on.
    EnterLayer* layer = EnterLayer::createWithLv(c.level);
    ASSERT_TRUE(layer);
    scene->addChild(layer, kPopupZ);
    frames(1);
    eng::ui::Widget* price = layer->getWidgetByName(slotName("AtlasLabel_jinbishuzi_daoju", c.slot));
    eng::ui::Widget* coin = layer->getWidgetByName(slotName("Image_jinbiicon_daoju", c.slot));
    // The free sign is a sibling of the price label, so their positions share one coordinate space
    // and can be compared directly.
    auto* freeSign = dynamic_cast<eng::Sprite*>(price->getParent()->getChildByName(EnterLayer::kFreeSpriteName));
    ASSERT_TRUE(freeSign);
    EXPECT_EQ(freeSign->getPosition(), price->getPosition());
    EXPECT_FALSE(price->isVisible());
    EXPECT_FALSE(coin->isVisible());
    EXPECT_EQ(layer->getFreeSlot(), c.slot);
    EXPECT_FALSE(layer->getStartButton()->isEnabled());
    tap(layer->getPropButton(c.slot));  // a slot marked free is not for sale
    EXPECT_EQ(storedCount(c.slot), 0);

    // With N frames for the delay, the frame after addChild and these make N - 2, just short of
    // it. The four frames further down make N + 2, just past it.
    frames(framesFor(EnterLayer::kGuideDelay) - 3);
    EXPECT_FALSE(layer->getStartButton()->isEnabled());
    EXPECT_EQ(findBelow<LevelGuide>(layer), nullptr);
    frames(4);
    EXPECT_TRUE(layer->getStartButton()->isEnabled());
    // The guide is marked as shown when it appears, before the player has touched it.
    EXPECT_TRUE(ud->getGuideState(c.guide));
    LevelGuide* guide = findBelow<LevelGuide>(layer);
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->getGuideTag(), c.guide);
    EXPECT_TRUE(layer->getPropButton(c.slot)->hitTest(guide->getFingerSpot())) << "the finger is on the prop";

    // The guide takes no touch until its arm delay has passed, so an earlier tap would buy
    // nothing.
    frames(framesFor(LevelGuide::kArmDelay) + 1);
    // The finger spot lies on the prop button too. If the tap also reached the button, it could
    // buy a second prop at full price; the unchanged 5000 coins and the count of 1 rule that out.
    tap(guide->getFingerSpot());
    EXPECT_EQ(count(c.event), 1u);
    EXPECT_EQ(ud->getCoinNum(), 5000) << "free, and the tap went to the guide only";
    EXPECT_EQ(storedCount(c.slot), 1);
    EXPECT_TRUE(price->isVisible());
    EXPECT_TRUE(coin->isVisible());
    EXPECT_EQ(price->getParent()->getChildByName(EnterLayer::kFreeSpriteName), nullptr);
    frames(framesFor(LevelGuide::kRemoveDelay) + 1);
    EXPECT_EQ(findBelow<LevelGuide>(layer), nullptr);
    layer->removeFromParent();

    // Once shown, the tutorial never comes back: the slot has its price again.
    EnterLayer* again = openEntry(c.level);
    // Slot 0 stands for no free slot.
    EXPECT_EQ(again->getFreeSlot(), 0);
    EXPECT_TRUE(again->getStartButton()->isEnabled());
    EXPECT_TRUE(again->getWidgetByName(slotName("AtlasLabel_jinbishuzi_daoju", c.slot))->isVisible());
    // Together with the 0.35 s inside openEntry this is well past the 0.5 s after which a guide
    // would have appeared.
    frames(framesFor(1.0f));
    EXPECT_EQ(findBelow<LevelGuide>(again), nullptr);
    again->removeFromParent();
  }
}

TEST_F(EnterLayerTest, StartSpendsOneLifeAndEndsInTheLevelBehindTheClouds) {
  UserData* ud = UserData::getInstance();
  // One life is the least that allows a start. It also sharpens the repeat checks below: with 0
  // lives left, a second start that got through would open the shop or the notice.
  ud->setHp(1);
  ud->setGuideState(6);  // the start guide of level 1 was shown before
  EnterLayer* layer = openEntry(1);
  ASSERT_TRUE(layer);
  // Holds the popup for the rest of the test, so its parent and children can still be read if it
  // were taken off the scene too early.
  eng::RefPtr<EnterLayer> keep(layer);
  frames(framesFor(EnterLayer::kGuideDelay));
  EXPECT_EQ(childOfScene<LevelGuide>(), nullptr) << "and so never comes again";
  tap(layer->getStartButton());
  EXPECT_EQ(ud->getHp(), 0);
  EXPECT_GT(ud->getHpTime(), 0) << "the refill runs";
  EXPECT_EQ(count(kEvtRefreshLayer), 1u);
  EXPECT_TRUE(layer->isStarting());
  EXPECT_FALSE(layer->getCloseEnable());
  EXPECT_FALSE(layer->getStartButton()->isEnabled());

  // A second start in any form is ignored.
  layer->getStartButton()->setEnabled(true);
  // Starting switched the button off, and the test has just switched it on again. The tap
  // therefore checks that the popup itself refuses a second start, not merely that a disabled
  // button ignores touches.
  tap(layer->getStartButton());
  post(kEvtGuideStartGame);
  layer->startGame();
  tap(layer->getWidgetByName(PopBaseLayer::kCloseButton));
  EXPECT_EQ(ud->getHp(), 0);
  EXPECT_EQ(count(kEvtRefreshLayer), 1u);
  EXPECT_EQ(countOfScene<Shop>() + countOfScene<NotEnoughNotice>(), 0u) << "no lives left, but the start is under way";

  // The heart needs 0.6 s to reach the button. At this moment the start effect is there but the
  // clouds are not; one second later it is the other way round.
  frames(framesFor(0.6f) + 2);
  EXPECT_TRUE(layer->getChildByName(EnterLayer::kStartEffectName)) << "the start effect where the heart landed";
  EXPECT_EQ(countOfScene<CloudyLayer>(), 0u);
  frames(framesFor(1.0f));
  EXPECT_FALSE(layer->getChildByName(EnterLayer::kStartEffectName));
  EXPECT_EQ(countOfScene<CloudyLayer>(), 1u);
  EXPECT_EQ(layer->getParent(), scene) << "the popup stays until the scene goes";
  // The scene changes once the clouds have had their outer time, so the running scene is looked up
  // anew instead of using the fixture's pointer.
  frames(framesFor(CloudyLayer::kOuterTime) + 2);
  auto* level = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
  ASSERT_TRUE(level);
  EXPECT_EQ(level->getLevel(), 1);
  // Still 0: entering the level takes no second life.
  EXPECT_EQ(ud->getHp(), 0);
}

// A failed start must leave no trace: lives, close button and start button are as before, no
// refresh is posted, and one log line names the level.
TEST_F(EnterLayerTest, ALevelThatCannotBeBuiltCostsNothing) {
  UserData* ud = UserData::getInstance();
  ud->setHp(5);
  EnterLayer* layer = openEntry(3);  // the fixture's map of level 3 is not a level
  ASSERT_TRUE(layer);
  tap(layer->getStartButton());
  EXPECT_EQ(ud->getHp(), 5);
  EXPECT_FALSE(layer->isStarting());
  EXPECT_TRUE(layer->getCloseEnable());
  EXPECT_TRUE(layer->getStartButton()->isEnabled());
  EXPECT_EQ(count(kEvtRefreshLayer), 0u);
  EXPECT_EQ(logsMentioning("level 3 cannot be started"), 1u);
  // A start that works has its clouds up within about 1.6 s, so after 2 s a delayed start would
  // have shown itself.
  frames(framesFor(2.0f));
  EXPECT_EQ(countOfScene<CloudyLayer>(), 0u);
  EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), scene);
}

TEST_F(EnterLayerTest, WithoutLivesTheShopOpensTheFirstTimeAndTheNoticeAfterwards) {
  UserData* ud = UserData::getInstance();
  ud->setHp(0);
  // With guide 6 marked as shown, no guide covers the popup and the tap reaches the start button.
  ud->setGuideState(6);
  EnterLayer* layer = openEntry(1);
  ASSERT_TRUE(layer);
  tap(layer->getStartButton());
  Shop* shop = findBelow<Shop>(layer);
  ASSERT_TRUE(shop) << "the shop opens inside the popup";
  EXPECT_EQ(shop->getPage(), Shop::kHpPage);
  // Compared with the popup's root, not the popup itself: the shop is a descendant of the popup,
  // and drawnAbove answers false when one node holds the other.
  EXPECT_TRUE(drawnAbove(shop, layer->getRoot()));
  // This key decides between shop and notice on the next try. The default is false, so the check
  // passes only if the key was stored.
  EXPECT_TRUE(eng::SettingsStore::getInstance().getBoolForKey(keys::kFirstHp, false));
  EXPECT_FALSE(layer->isStarting());
  EXPECT_TRUE(layer->getStartButton()->isEnabled());

  tap(shop->getWidgetByName(PopBaseLayer::kCloseButton));
  frames(2);
  ASSERT_EQ(findBelow<Shop>(layer), nullptr);
  tap(layer->getStartButton());
  // Looked for on the scene, unlike the shop, which was found below the popup.
  NotEnoughNotice* notice = childOfScene<NotEnoughNotice>();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->getType(), NotEnoughNotice::HP);
  EXPECT_EQ(findBelow<Shop>(layer), nullptr);
  EXPECT_EQ(ud->getHp(), 0);
  EXPECT_FALSE(layer->isStarting());
}

TEST_F(EnterLayerTest, NoticesOpenedFromThePopupLieAboveIt) {
  UserData* ud = UserData::getInstance();
  ud->setCoinNum(0);
  ud->setSoulNum(0);
  ud->setHp(0);
  ud->setGuideState(6);
  EnterLayer* layer = openEntry(1);
  ASSERT_TRUE(layer);

  tap(layer->getPropButton(3));  // coins short
  auto* coins = childOfScene<NotEnoughNotice>();
  ASSERT_TRUE(coins);
  // Both are children of the scene, so their z order decides, or the order of arrival if that is
  // equal.
  EXPECT_TRUE(drawnAbove(coins, layer));

  // The shop's own notice: souls short for a life.
  tap(layer->getStartButton());
  Shop* shop = findBelow<Shop>(layer);
  ASSERT_TRUE(shop);
  frames(1);
  tap(shop->getWidgetByName("Button_shengminganniu1"));
  NotEnoughNotice* souls = nullptr;
  // The coin notice is still open, so taking the first notice on the scene could return the wrong
  // one. The type picks out the soul notice.
  for (eng::Node* n : scene->getChildren())
    if (auto* notice = dynamic_cast<NotEnoughNotice*>(n); notice && notice->getType() == NotEnoughNotice::SOUL) souls = notice;
  ASSERT_TRUE(souls);
  // The shop sits inside the popup, so the comparison is really between the notice and the popup,
  // the first ancestors that differ below the scene.
  EXPECT_TRUE(drawnAbove(souls, shop));
  EXPECT_TRUE(drawnAbove(souls, coins));

  // And the lives notice, the second time.
  shop->removeFromParent();
  // The shop has already opened once in this test, so this tap leads to the notice instead.
  tap(layer->getStartButton());
  NotEnoughNotice* lives = nullptr;
  for (eng::Node* n : scene->getChildren())
    if (auto* notice = dynamic_cast<NotEnoughNotice*>(n); notice && notice->getType() == NotEnoughNotice::HP) lives = notice;
  ASSERT_TRUE(lives);
  EXPECT_TRUE(drawnAbove(lives, layer));
}

TEST_F(EnterLayerTest, TheGoalIconIsTheKeyHoleForKeyLevels) {
  for (int level : {7, 15}) {
    SCOPED_TRACE(level);
    const bool keys = TaskData::getInstance()->getLvTarget(level).goalKind == 1;
    // Pins the data the loop relies on: level 7 is no key level and level 15 is one, so both
    // branches below are run.
    EXPECT_EQ(keys, level == 15);
    EnterLayer* layer = openEntry(level);
    ASSERT_TRUE(layer);
    eng::ui::Widget* ball = layer->getWidgetByName("Image_qiuicon");
    EXPECT_EQ(ball->isVisible(), !keys);
    // The key hole is added next to the ball icon under the same parent, which makes the equal
    // positions below mean the same place on screen.
    auto* hole = dynamic_cast<eng::Sprite*>(ball->getParent()->getChildByName(EnterLayer::kKeyHoleName));
    EXPECT_EQ(hole != nullptr, keys);
    if (hole) {
      EXPECT_EQ(hole->getPosition(), ball->getPosition());
      EXPECT_TRUE(hole->isFrameDisplayed(eng::SpriteFrameCache::getInstance().getSpriteFrameByName("key_hole.png")));
    }
    layer->removeFromParent();
  }
}

TEST_F(EnterLayerTest, LevelOneGuidesToStartOnce) {
  UserData* ud = UserData::getInstance();
  ud->setHp(3);
  EnterLayer* layer = openEntry(1);
  ASSERT_TRUE(layer);
  frames(framesFor(EnterLayer::kGuideDelay));
  // This guide hangs on the scene, while the prop guides of the tutorial levels are found below
  // the popup.
  LevelGuide* guide = childOfScene<LevelGuide>();
  ASSERT_TRUE(guide) << "on the running scene";
  EXPECT_EQ(guide->getGuideTag(), 6);
  EXPECT_TRUE(drawnAbove(guide, layer));
  EXPECT_TRUE(ud->getGuideState(6));
  EXPECT_TRUE(layer->getStartButton()->hitTest(guide->getFingerSpot())) << "the finger is on start";

  frames(framesFor(LevelGuide::kArmDelay) + 1);
  // The tap does not press the button. The guide posts its event, and the popup starts the level
  // in answer to it, taking one of the 3 lives.
  tap(guide->getFingerSpot());
  EXPECT_EQ(count(kEvtGuideStartGame), 1u);
  EXPECT_TRUE(layer->isStarting());
  EXPECT_EQ(ud->getHp(), 2);
  // Covers the whole way from the start through the clouds to the scene change, with four frames
  // to spare.
  frames(framesFor(EnterLayer::kStartToClouds + CloudyLayer::kOuterTime) + 4);
  ASSERT_TRUE(dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene()));
  EXPECT_EQ(ud->getHp(), 2);
}

}  // namespace
}  // namespace qv::test
