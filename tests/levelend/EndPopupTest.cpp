// The revive offer, the defeat popup and the pause popup: where each leads, what a restart costs.
#include "engine/ui/Button.h"
#include "game/core/UserKeys.h"
#include "game/level/DefeatLayer.h"
#include "game/level/GameScene.h"
#include "game/level/PauseLayer.h"
#include "game/level/Revive.h"
#include "game/map/LevelScene.h"
#include "game/map/NotEnoughNotice.h"
#include "game/map/Shop.h"
#include "tests/levelend/EndFixture.h"

namespace qv::test {
namespace {

// The level of the "plain" fixture map that a restart builds.
constexpr int kLevel = 7;

// Opens the popups on the fixture's bare scene, with no GameScene beneath, so a test can tell a
// restart or an exit by the type of the scene that runs afterwards.
class EndPopupTest : public EndTest {
 public:
  // A null from createWithLv() is passed on for the caller to assert on. The 24 frames let the
  // popup settle before its buttons are tapped.
  template <class T>
  T* open() {
    T* popup = T::createWithLv(kLevel);
    if (popup) scene->addChild(popup);
    frames(framesFor(0.4f));  // dropped in
    return popup;
  }
  // Compares addresses without touching node, so it can be asked about a popup that has left the
  // scene.
  bool onScene(eng::Node* node) const {
    for (eng::Node* n : scene->getChildren())
      if (n == node) return true;
    return false;
  }
  static bool inLevel() {
    auto* level = dynamic_cast<GameScene*>(running());
    return level && level->getLevel() == kLevel;
  }
  static bool onMap() { return dynamic_cast<LevelScene*>(running()) != nullptr; }
};

// A tap takes effect within the call: the flags flip before a frame has run, while the revive
// event waits until the popup is gone.
TEST_F(EndPopupTest, ReviveClosesAndThenResumesTheLevel) {
  Revive* revive = open<Revive>();
  ASSERT_NE(revive, nullptr);
  EXPECT_TRUE(revive->getLeadsToDefeat());
  tap(revive->getWidgetByName(Revive::kReviveButton));
  EXPECT_FALSE(revive->getLeadsToDefeat());
  EXPECT_FALSE(revive->getCloseEnable());
  EXPECT_EQ(count(kEvtGameRevive), 0u) << "only once the popup has gone";
  // Neither the revive button nor the disabled close button does anything more.
  tap(revive->getWidgetByName(Revive::kReviveButton));
  tap(revive->getWidgetByName(PopBaseLayer::kCloseButton));

  // Holds the popup's memory after the scene lets go of it, so no new node can take the same
  // address and confuse onScene().
  eng::RefPtr<Revive> keep(revive);
  ASSERT_TRUE(runUntil([&] { return count(kEvtGameRevive) > 0; }, framesFor(1.5f)));
  EXPECT_EQ(all(kEvtGameRevive).front()->kind, eng::EventCustom::PayloadKind::NONE);
  EXPECT_FALSE(onScene(revive));
  frames(framesFor(1));
  EXPECT_EQ(count(kEvtGameRevive), 1u);
  EXPECT_EQ(childOfScene<DefeatLayer>(), nullptr);
}

// The outcome is fixed by the first tap: with getLeadsToDefeat() still true, the end of the exit
// puts a DefeatLayer on the scene in the offer's place.
TEST_F(EndPopupTest, ClosingTheReviveOfferOpensTheDefeatPopup) {
  Revive* revive = open<Revive>();
  ASSERT_NE(revive, nullptr);
  tap(revive->getWidgetByName(PopBaseLayer::kCloseButton));
  // Reviving during the exit is too late.
  tap(revive->getWidgetByName(Revive::kReviveButton));
  EXPECT_TRUE(revive->getLeadsToDefeat());
  ASSERT_TRUE(runUntil([] { return childOfScene<DefeatLayer>() != nullptr; }, framesFor(1.5f)));
  EXPECT_EQ(childOfScene<Revive>(), nullptr);
  EXPECT_EQ(count(kEvtGameRevive), 0u);
  EXPECT_EQ(count(kEvtDefeat), 0u);
  EXPECT_EQ(childOfScene<DefeatLayer>()->getLevel(), kLevel);
}

// Adds the popup by hand instead of through open(), whose 24 frames would hide the button's
// starting scale. The guide flag and the failLevel call are checked before a frame runs; the ad
// comes about 78 frames after opening.
TEST_F(EndPopupTest, DefeatMarksTheTutorialReportsAndShowsAnAdAfterTheButtonPopsIn) {
  EXPECT_FALSE(ud()->getGuideLvState(kLevel));
  const uint64_t opened = frameNow();
  DefeatLayer* defeat = DefeatLayer::createWithLv(kLevel);
  ASSERT_NE(defeat, nullptr);
  scene->addChild(defeat);
  EXPECT_TRUE(ud()->getGuideLvState(kLevel));
  auto failed = hostCalls("failLevel");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0]["args"][0], kLevel);
  EXPECT_FLOAT_EQ(defeat->getWidgetByName(DefeatLayer::kRestartButton)->getScale(), 0.2f);
  ASSERT_TRUE(runUntil([&] { return !hostCalls("showInterstitalAd").empty(); }, framesFor(3)));
  EXPECT_NEAR(static_cast<double>(frameNow() - opened), framesFor(1.3f), 2.0);
  EXPECT_FLOAT_EQ(defeat->getWidgetByName(DefeatLayer::kRestartButton)->getScale(), 1.0f);
}

TEST_F(EndPopupTest, DefeatCloseGoesToTheMapWithTheLivesAsTheyWere) {
  store().setIntegerForKey(keys::kHp, 3);
  DefeatLayer* defeat = open<DefeatLayer>();
  tap(defeat->getWidgetByName(PopBaseLayer::kCloseButton));
  EXPECT_TRUE(defeat->isLeaving());
  EXPECT_FALSE(defeat->isClosing()) << "no exit animation: the clouds cover it";
  ASSERT_TRUE(runUntil(onMap, framesFor(1.5f)));
  EXPECT_EQ(static_cast<LevelScene*>(running())->getFromTag(), 0);
  EXPECT_EQ(ud()->getHp(), 3);
}

// Restarting from either popup.
enum class From { Defeat, Pause };

// Runs each TEST_P once per popup. openPopup() and restartButton() both branch on GetParam(), so
// the button name fits the popup that was opened.
class RestartTest : public EndPopupTest, public ::testing::WithParamInterface<From> {
 public:
  PopBaseLayer* openPopup() {
    if (GetParam() == From::Defeat) return open<DefeatLayer>();
    return open<PauseLayer>();
  }
  static const char* restartButton() {
    return GetParam() == From::Defeat ? DefeatLayer::kRestartButton : PauseLayer::kRestartButton;
  }
};

// The life goes from 1 to 0 at the tap, and is read again once the new level runs to show that
// loading it takes no second one.
TEST_P(RestartTest, WithALifeSpendsItAtTheTapAndLoadsTheLevelAgain) {
  store().setIntegerForKey(keys::kHp, 1);
  PopBaseLayer* popup = openPopup();
  ASSERT_NE(popup, nullptr);
  // Drops the calls made up to here, so the single startLevel found below belongs to the tap.
  clearRecordedHostCalls();
  auto* button = dynamic_cast<eng::ui::Button*>(popup->getWidgetByName(restartButton()));
  ASSERT_NE(button, nullptr);
  tap(button);
  EXPECT_EQ(ud()->getHp(), 0);
  EXPECT_GT(store().getIntegerForKey(keys::kHpTime, 0), 0) << "the refill has started";
  EXPECT_FALSE(button->isEnabled());
  auto started = hostCalls("startLevel");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]["args"][0], kLevel);
  EXPECT_FALSE(inLevel()) << "the clouds gather first";
  ASSERT_TRUE(runUntil(inLevel, framesFor(1.5f)));
  EXPECT_EQ(ud()->getHp(), 0);
}

// The first tap without lives opens the shop and sets kFirstHp; with that flag stored, the next
// tap gives the notice instead. The shop hangs under the popup and the notice under the scene,
// hence the two different lookups.
TEST_P(RestartTest, WithoutLivesTheShopOpensOnceThenTheNotice) {
  store().setIntegerForKey(keys::kHp, 0);
  PopBaseLayer* popup = openPopup();
  ASSERT_NE(popup, nullptr);
  eng::ui::Widget* button = popup->getWidgetByName(restartButton());
  tap(button);
  Shop* shop = childOf<Shop>(popup);
  ASSERT_NE(shop, nullptr) << "the shop opens inside the popup";
  EXPECT_EQ(shop->getPage(), Shop::kHpPage);
  EXPECT_TRUE(store().getBoolForKey(keys::kFirstHp, false));
  EXPECT_EQ(childOfScene<NotEnoughNotice>(), nullptr);
  // Taken away by hand so the next tap can reach the button and a Shop found later would be a new
  // one.
  shop->removeFromParent();

  tap(button);
  ASSERT_NE(childOfScene<NotEnoughNotice>(), nullptr);
  EXPECT_EQ(childOfScene<NotEnoughNotice>()->getType(), NotEnoughNotice::HP);
  EXPECT_EQ(childOf<Shop>(popup), nullptr);
  // The popup stays, nothing is spent and the level is not left.
  frames(framesFor(1.5f));
  EXPECT_EQ(running(), scene);
  EXPECT_TRUE(onScene(popup));
  EXPECT_EQ(ud()->getHp(), 0);
  EXPECT_TRUE(static_cast<eng::ui::Button*>(button)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Popups, RestartTest, ::testing::Values(From::Defeat, From::Pause),
                         [](const ::testing::TestParamInfo<From>& info) {
                           return info.param == From::Defeat ? std::string("Defeat") : std::string("Pause");
                         });

TEST_F(EndPopupTest, PauseSwitchesMusicAndSound) {
  PauseLayer* pause = open<PauseLayer>();
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(pause->getMusicOn());
  EXPECT_TRUE(pause->getEffectOn());
  tap(pause->getWidgetByName(PauseLayer::kMusicButton));
  EXPECT_FALSE(Audio::getInstance()->getMusicOnOff());
  // The default passed in is the opposite of the value expected, so a key that was not written
  // fails the check.
  EXPECT_FALSE(store().getBoolForKey(keys::kMusicOnOff, true));
  EXPECT_TRUE(Audio::getInstance()->getEffectOnOff());
  // Three taps take the sound from on to off, on and off again, which tests the switch both ways.
  tap(pause->getWidgetByName(PauseLayer::kSoundButton));
  tap(pause->getWidgetByName(PauseLayer::kSoundButton));
  tap(pause->getWidgetByName(PauseLayer::kSoundButton));
  EXPECT_FALSE(store().getBoolForKey(keys::kEffectOnOff, true));
  tap(pause->getWidgetByName(PauseLayer::kMusicButton));
  EXPECT_TRUE(store().getBoolForKey(keys::kMusicOnOff, false));

  // A new popup takes the flags as they are now.
  pause->removeFromParent();
  PauseLayer* again = open<PauseLayer>();
  EXPECT_TRUE(again->getMusicOn());
  EXPECT_FALSE(again->getEffectOn());
}

// Exit disables its button and the later restart tap must be ignored: the lives stay at 2 and no
// startLevel is reported.
TEST_F(EndPopupTest, PauseExitLeavesForTheMapSpendingNothing) {
  store().setIntegerForKey(keys::kHp, 2);
  PauseLayer* pause = open<PauseLayer>();
  auto* exit = dynamic_cast<eng::ui::Button*>(pause->getWidgetByName(PauseLayer::kExitButton));
  tap(exit);
  EXPECT_FALSE(exit->isEnabled());
  // Restart after exit does nothing.
  tap(pause->getWidgetByName(PauseLayer::kRestartButton));
  ASSERT_TRUE(runUntil(onMap, framesFor(1.5f)));
  EXPECT_EQ(static_cast<LevelScene*>(running())->getFromTag(), 0);
  EXPECT_EQ(ud()->getHp(), 2);
  EXPECT_EQ(ud()->getLvStars(kLevel), 0);
  EXPECT_TRUE(hostCalls("startLevel").empty());
}

// At first the key just marks the popup as closing; it leaves the scene within 90 frames, and the
// running scene stays the same.
TEST_F(EndPopupTest, PauseClosesWithTheBackKeyAndTheLevelGoesOn) {
  PauseLayer* pause = open<PauseLayer>();
  eng::RefPtr<PauseLayer> keep(pause);
  backKey();
  EXPECT_TRUE(pause->isClosing());
  ASSERT_TRUE(runUntil([&] { return !onScene(pause); }, framesFor(1.5f)));
  EXPECT_EQ(running(), scene);
}

}  // namespace
}  // namespace qv::test
