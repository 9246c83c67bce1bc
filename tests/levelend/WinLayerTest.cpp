// The win popup: rewards by stars, what it stores, the unlock, the star row, the ads, leaving.
#include "engine/ui/Button.h"
#include "engine/ui/TextAtlas.h"
#include "game/core/UserKeys.h"
#include "game/level/WinLayer.h"
#include "game/map/LevelScene.h"
#include "tests/levelend/EndFixture.h"

namespace qv::test {
namespace {

// Opens the win popup directly, with the stars and pick-ups a level would hand over, and checks
// what it writes to the player's store, what it asks of the host and what it shows. Opening is the
// first stage: it unlocks, reports the level and counts a skip. Rewards follow when the stars fly,
// the next button comes in last, and either button leaves for the map. The tests therefore step
// frames to just before and just after a stage. Cases within a test share one store and scene, so
// they reset the values they compare and remove their popup.
class WinLayerTest : public EndTest {
 public:
  // With `fast` the intro is left out and the stars fly 0.5 s in; without it they wait for more
  // than 2.2 s. The scene holds the popup, so callers must not use the pointer after
  // removeFromParent().
  WinLayer* open(int level, int stars, int coins, int souls, bool fast) {
    const eng::Vec2 marks[3] = {{300, 760}, {340, 760}, {380, 760}};
    WinLayer* win = WinLayer::createWithValues(level, 2, stars, marks[0], marks[1], marks[2], coins, souls, fast);
    // A failed creation reaches the caller as null instead of being added to the scene.
    if (win) scene->addChild(win);
    return win;
  }
  static int storedInt(const std::string& key) { return store().getIntegerForKey(key, 0); }
};

TEST_F(WinLayerTest, RewardsByStarsThisTimeAndTheBestBefore) {
  struct Case {
    int stars, previous, coins, souls;  // this win, the best before, picked up in the level
    int wantCoins, wantSouls, wantLives, wantStars;
  };
  // One, two and three stars are worth 20, 50 and 100 coins, and 0, 3 and 5 souls; pick-ups come
  // on top. Three stars pay only the difference to the earlier result: after one star 100 - 20 =
  // 80 coins and 5 souls, after two 50 coins and 5 - 3 = 2 souls. Two stars after one pay the full
  // 50, so 4 picked up makes 54.
  const Case cases[] = {
      {1, 0, 0, 0, 20, 0, 0, 1},
      {1, 2, 7, 1, 7, 1, 0, 2},      // no bonus; the better result stays
      {2, 0, 0, 0, 50, 3, 0, 2},
      {2, 1, 4, 0, 54, 3, 0, 2},
      {2, 2, 0, 0, 0, 0, 0, 2},      // two stars again: nothing more
      {3, 0, 10, 2, 110, 7, 2, 3},
      {3, 1, 0, 0, 80, 5, 2, 3},     // three stars on a level first won with one
      {3, 2, 0, 0, 50, 2, 2, 3},
      {3, 3, 0, 0, 0, 0, 0, 3},      // three stars again: no bonus, no lives
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stars " + std::to_string(c.stars) + " after " + std::to_string(c.previous));
    store().setIntegerForKey(keys::kCoin, 100);
    store().setIntegerForKey(keys::kSoul, 10);
    store().setIntegerForKey(keys::kHp, 4);
    store().setIntegerForKey(keys::lvStar(5), c.previous);
    // The rows share the store, so the 2 lives recorded by an earlier three-star row must not
    // reach the last row, which expects 0.
    store().setIntegerForKey(keys::kLastWinHp, 0);
    WinLayer* win = open(5, c.stars, c.coins, c.souls, true);
    ASSERT_NE(win, nullptr);
    // 0.4 s and then 0.2 s more put one check on each side of the 0.5 s mark.
    frames(framesFor(0.4f));
    EXPECT_FALSE(win->getRewardsPaid()) << "paid when the stars fly, 0.5 s in";
    frames(framesFor(0.2f));
    ASSERT_TRUE(win->getRewardsPaid());

    EXPECT_EQ(ud()->getCoinNum(), 100 + c.wantCoins);
    EXPECT_EQ(ud()->getSoulNum(), 10 + c.wantSouls);
    EXPECT_EQ(ud()->getHp(), 4 + c.wantLives);
    EXPECT_EQ(ud()->getLvStars(5), c.wantStars);
    EXPECT_EQ(ud()->getLastWinCoins(), c.wantCoins);
    EXPECT_EQ(ud()->getLastWinSoul(), c.wantSouls);
    EXPECT_EQ(ud()->getLastWinHp(), c.wantLives);
    // Only what was won is shown.
    EXPECT_EQ(win->getWidgetByName("Image_jingyuan")->isVisible(), c.wantSouls > 0);
    EXPECT_EQ(win->getWidgetByName("Image_shengming")->isVisible(), c.wantLives > 0);
    EXPECT_EQ(win->getWidgetByName("Image_jinbi")->isVisible(), c.wantCoins > 0);
    EXPECT_EQ(win->widgetTextAtlas("AtlasLabel_jinbishuzi")->getString(), std::to_string(c.wantCoins));
    // Nothing is paid twice, whatever comes later.
    frames(framesFor(3));
    win->starAction();
    EXPECT_EQ(ud()->getCoinNum(), 100 + c.wantCoins);
    win->removeFromParent();
  }
}

TEST_F(WinLayerTest, OpeningUnlocksOnlyTheCurrentLevelAndStoresTheLevelWon) {
  struct Case {
    int current, level, wantCurrent;
  };
  // The current level moves on only when it is the one won: 5 becomes 6, while replaying 5 with 9
  // current leaves 9. Winning level 100 still moves it to 101.
  const Case cases[] = {{5, 5, 6}, {9, 5, 9}, {100, 100, 101}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " with current " + std::to_string(c.current));
    store().setIntegerForKey(keys::kCurLv, c.current);
    // Drops the calls of the row before, so the single "finishLevel" expected below belongs to
    // this popup.
    clearRecordedHostCalls();
    WinLayer* win = open(c.level, 1, 0, 0, true);
    ASSERT_NE(win, nullptr);
    // No frame has run yet: the unlock comes with opening and does not wait for the rewards.
    EXPECT_EQ(ud()->getCurLv(), c.wantCurrent);
    EXPECT_EQ(ud()->getLastWinLv(), c.level);
    // The level won is reported and has had its tutorial; a later level keeps its own.
    auto finished = hostCalls("finishLevel");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]["args"][0], c.level);
    EXPECT_TRUE(ud()->getGuideLvState(c.level));
    // When both are the same level, its tutorial was just expected to be marked, so the opposite
    // check makes sense only for a replay.
    if (c.current != c.level) {
      EXPECT_FALSE(ud()->getGuideLvState(c.current));
    }
    win->removeFromParent();
  }
}

TEST_F(WinLayerTest, StarRowsAndWhereTheStarsLand) {
  {
    WinLayer* win = open(4, 1, 0, 0, true);
    // A single star uses the middle slot, and the two outer ones are hidden.
    EXPECT_FALSE(win->getWidgetByName("Image_xing1bg")->isVisible());
    EXPECT_TRUE(win->getWidgetByName("Image_xing2bg")->isVisible());
    EXPECT_FALSE(win->getWidgetByName("Image_xing3bg")->isVisible());
    frames(framesFor(1.5f));
    // The middle star lands on the place the first one has in its own slot.
    eng::Vec2 at = win->getWidgetByName("Image_xing2")->getPosition();
    EXPECT_NEAR(at.x, 48.0f, 0.01f);
    EXPECT_NEAR(at.y, 48.0f, 0.01f);
    EXPECT_EQ(win->getWidgetByName("Image_xing2")->getOpacity(), 255);
    win->removeFromParent();
  }
  {
    WinLayer* win = open(4, 2, 0, 0, true);
    EXPECT_FALSE(win->getWidgetByName("Image_xing2bg")->isVisible());
    // With the middle slot hidden, the outer two move to 55 either side of x = 220.
    EXPECT_FLOAT_EQ(win->getWidgetByName("Image_xing1bg")->getPositionX(), 165.0f);
    EXPECT_FLOAT_EQ(win->getWidgetByName("Image_xing3bg")->getPositionX(), 275.0f);
    EXPECT_EQ(win->getWidgetByName("Image_xing1")->getOpacity(), 0);
    EXPECT_EQ(win->getWidgetByName("Image_xing2")->getOpacity(), 255) << "a star that does not fly stays";
    win->removeFromParent();
  }
  {
    // Three stars, first time: each star lands on its own place; souls, lives and coins side by
    // side in the reward row.
    WinLayer* win = open(4, 3, 0, 0, true);
    // 2.7 s in all, the first 0.5 s being the wait before the stars fly.
    frames(framesFor(0.5f + 1.4f + 0.8f));
    for (const char* name : {"Image_xing1", "Image_xing2", "Image_xing3"}) {
      eng::Vec2 at = win->getWidgetByName(name)->getPosition();
      EXPECT_NEAR(at.x, 48.0f, 0.01f) << name;
      EXPECT_NEAR(at.y, 48.0f, 0.01f) << name;
    }
    const char* icons[3] = {"Image_jingyuan", "Image_shengming", "Image_jinbi"};
    for (int i = 0; i < 3; ++i) {
      eng::Vec2 at = win->getWidgetByName(icons[i])->getPosition();
      // Souls, lives and coins stand at x = 100, 200 and 300. All three must have been won to fill
      // the row, which a first three-star result ensures even after a lower one.
      EXPECT_NEAR(at.x, 100.0f + 100.0f * static_cast<float>(i), 0.01f) << icons[i];
      EXPECT_NEAR(at.y, 50.0f, 0.01f) << icons[i];
    }
    win->removeFromParent();
  }
}

TEST_F(WinLayerTest, TheIntroHoldsTheStarsBackAndSkipsAreCounted) {
  WinLayer* win = open(4, 2, 0, 0, false);
  EXPECT_FALSE(win->getWidgetByName("Image_biaoti")->isVisible());
  EXPECT_EQ(win->getWidgetByName("Image_bg")->getOpacity(), 0);
  // The stars start between 2.2 s and 2.4 s when the intro plays.
  frames(framesFor(2.2f));
  EXPECT_FALSE(win->getRewardsPaid());
  frames(framesFor(0.2f));
  EXPECT_TRUE(win->getRewardsPaid());
  EXPECT_EQ(win->getWidgetByName("Image_bg")->getOpacity(), 255);
  EXPECT_EQ(storedInt(keys::kSkipWinTimes), 0) << "only skipped settlements are counted";
  EXPECT_TRUE(hostCalls("showInterstitalAd").empty());
}

TEST_F(WinLayerTest, EverySixthSkippedWinAfterTheEighteenthShowsAnInterstitial) {
  for (int n = 1; n <= 40; ++n) {
    // 18 is a multiple of six too but shows nothing; the first ad comes at 24.
    const bool want = n == 24 || n == 30 || n == 36;
    EXPECT_EQ(WinLayer::skipShowsAd(n), want) << n;
  }
  // The counter goes up before it is tested: 23 stored becomes 24 and shows the ad, while 24
  // becomes 25 and does not.
  const struct {
    int before;
    size_t ads;
  } cases[] = {{22, 0}, {23, 1}, {24, 0}};
  for (const auto& c : cases) {
    store().setIntegerForKey(keys::kSkipWinTimes, c.before);
    clearRecordedHostCalls();
    WinLayer* win = open(4, 1, 0, 0, true);
    EXPECT_EQ(storedInt(keys::kSkipWinTimes), c.before + 1);
    EXPECT_EQ(hostCalls("showInterstitalAd").size(), c.ads) << "after " << c.before;
    win->removeFromParent();
  }
}

TEST_F(WinLayerTest, EveryThirdLevelOffersAVideoWhenTheNextButtonIsIn) {
  // 6 is divisible by three and 7 is not, so the pair covers both outcomes.
  for (int level : {6, 7}) {
    clearRecordedHostCalls();
    WinLayer* win = open(level, 1, 0, 0, true);
    auto* next = win->getWidgetByName("Button_xiayiguan");
    EXPECT_FALSE(next->isVisible());
    // At 2.0 s the button is visible but the video has not been asked for; 0.4 s later the button
    // is at full scale and the request is out.
    frames(framesFor(0.5f + 1.5f));
    EXPECT_TRUE(next->isVisible());
    EXPECT_TRUE(hostCalls("showRewardedVideoAd").empty());
    frames(framesFor(0.4f));
    EXPECT_FLOAT_EQ(next->getScale(), 1.0f);
    auto videos = hostCalls("showRewardedVideoAd");
    if (level % 3 == 0) {
      ASSERT_EQ(videos.size(), 1u);
      EXPECT_EQ(videos[0]["args"][0], "video");
    } else {
      EXPECT_TRUE(videos.empty());
    }
    win->removeFromParent();
  }
}

TEST_F(WinLayerTest, NextGoesToTheMapForThisLevel) {
  WinLayer* win = open(4, 1, 3, 0, true);
  frames(framesFor(2.5f));
  auto* next = dynamic_cast<eng::ui::Button*>(win->getWidgetByName("Button_xiayiguan"));
  tap(next);
  EXPECT_FALSE(next->isEnabled());
  EXPECT_TRUE(win->isLeaving());
  ASSERT_TRUE(runUntil([] { return dynamic_cast<LevelScene*>(running()) != nullptr; }, framesFor(1.5f)));
  // The next button hands the map the level just won; the close button, tested below, hands it 0.
  EXPECT_EQ(static_cast<LevelScene*>(running())->getFromTag(), 4);
  // 3 picked up and 20 for the first star.
  EXPECT_EQ(ud()->getCoinNum(), 23);
}

TEST_F(WinLayerTest, ClosingDuringTheIntroStillPaysAndGoesToThePlainMap) {
  store().setIntegerForKey(keys::kCurLv, 4);
  WinLayer* win = open(4, 3, 12, 1, false);
  // Well before the stars would fly, so the payment checked next can only come from the close
  // button.
  frames(framesFor(0.5f));
  tap(win->getWidgetByName("Button_guanbi"));
  EXPECT_TRUE(win->getRewardsPaid());
  // 12 picked up and 100 for three stars; the souls are 1 and 5.
  EXPECT_EQ(ud()->getCoinNum(), 112);
  EXPECT_EQ(ud()->getSoulNum(), 6);
  EXPECT_EQ(ud()->getLvStars(4), 3);
  EXPECT_EQ(ud()->getCurLv(), 5);
  // A second tap while the clouds gather changes nothing.
  tap(win->getWidgetByName("Button_guanbi"));
  ASSERT_TRUE(runUntil([] { return dynamic_cast<LevelScene*>(running()) != nullptr; }, framesFor(1.5f)));
  EXPECT_EQ(static_cast<LevelScene*>(running())->getFromTag(), 0);
  // Checked again on the map, so a second payment from the repeated tap or from leaving would show
  // here.
  EXPECT_EQ(ud()->getCoinNum(), 112);
  EXPECT_EQ(ud()->getHp(), 5 + 2);
}

}  // namespace
}  // namespace qv::test
