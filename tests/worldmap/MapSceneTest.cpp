// The world map as the player meets it: built from the store, a win's next level offered, the
// rewards flying to the counters, a finished page turned, chests opened, swipes queued, the first
// visit guided, and a broken layout still giving a map that can be played.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/events/EventDispatcher.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "game/app/LoadRes.h"
#include "game/level/GameScene.h"
#include "game/map/CloudyLayer.h"
#include "game/map/Dialogue.h"
#include "game/map/EnterLayer.h"
#include "game/map/LevelOverstory.h"
#include "game/map/LevelScene.h"
#include "game/map/MapLayer.h"
#include "game/map/MenuLayer.h"
#include "game/map/MissionRewards.h"
#include "game/map/NewSkill.h"
#include "game/ui/LevelGuide.h"
#include "tests/popups/PopupFixture.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class MapSceneTest : public PopupTest {
 public:
  void SetUp() override {
    PopupTest::SetUp();
    LoadRes::preloadAllNow();
    // Logged in today already: the daily track is not due on these maps.
    UserData::getInstance()->setLastLoginDay(eng::Clock::now());
  }

  // Builds the map for `tag` and puts it on screen; the clock of the test starts there.
  MapLayer* openMap(int tag) {
    map = LevelScene::createWithTag(tag);
    if (!map) return nullptr;
    eng::Director::getInstance()->replaceScene(map);
    frames(1);
    return map->getMapLayer();
  }
  // Past the opening clouds, which take every touch while they are up.
  void pastClouds() { frames(framesFor(CloudyLayer::kOpenLifetime) + 2); }

  static void swipe(float fromY, float toY) {
    dispatcher()->dispatchTouch(eng::EventTouch::EventCode::BEGAN, eng::Vec2(240, fromY));
    dispatcher()->dispatchTouch(eng::EventTouch::EventCode::MOVED, eng::Vec2(240, (fromY + toY) / 2));
    dispatcher()->dispatchTouch(eng::EventTouch::EventCode::ENDED, eng::Vec2(240, toY));
  }

  LevelScene* map = nullptr;
};

int starsShown(MapLayer* m, int level) {
  int n = 0;
  for (int s = 1; s <= 3; ++s) {
    eng::ui::Widget* star = m->getWidgetByName("Image_xing" + std::to_string(s) + "_LV_" + std::to_string(level));
    if (star && star->isVisible()) ++n;
  }
  return n;
}

TEST_F(MapSceneTest, TheMapShowsTheStoredProgress) {
  struct Case {
    int curLv;
    int shownPage;
    int current;  // the level with the current look (the icon's level)
  };
  UserData* ud = UserData::getInstance();
  ud->setLvStars(1, 3);
  ud->setLvStars(2, 1);
  for (const Case c : {Case{0, 1, 1}, Case{1, 1, 1}, Case{15, 2, 15}, Case{100, 10, 100}, Case{101, 10, 100}, Case{5000, 10, 100}}) {
    SCOPED_TRACE(c.curLv);
    ud->setCurLv(c.curLv);
    MapLayer* m = openMap(-1);
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->isFallback());
    EXPECT_EQ(m->getShownPage(), c.shownPage);
    EXPECT_TRUE(m->getInteractive());
    for (int level = 1; level <= MapLayer::kLevelCount; ++level) {
      eng::ui::Button* b = m->getLevelButton(level);
      ASSERT_TRUE(b) << level;
      const bool passed = level < c.current || (c.curLv > 100);
      const bool open = level <= c.current;
      ASSERT_EQ(b->isEnabled(), open) << level;
      ASSERT_EQ(m->getWidgetByName("Image_xingxingbg_LV_" + std::to_string(level))->isVisible(), passed) << level;
    }
    if (c.curLv > 2) {
      EXPECT_EQ(starsShown(m, 1), 3);
      EXPECT_EQ(starsShown(m, 2), 1);
      EXPECT_EQ(starsShown(m, 3), 0);
    }
    // Only the page in focus is unhazed.
    for (int p = 1; p <= MapLayer::kPageCount; ++p) {
      const uint8_t haze = m->getPage(p)->getChildByName("mask")->getOpacity();
      EXPECT_EQ(haze == 0, p <= c.shownPage) << "page " << p;
    }
    frames(framesFor(2.5f));  // a new player's icon comes down with the parachute
    EXPECT_EQ(m->getPlayerIcon()->getPosition(), m->convertToNodeSpace(m->buttonWorldPosition(c.current)));
  }
  // After the last level the map is there to look at: nothing opens by itself after a win.
  ud->setCurLv(101);
  MapLayer* m = openMap(100);
  frames(framesFor(5.0f));
  EXPECT_TRUE(m->getInteractive());
  EXPECT_FALSE(m->getPageTurnPending());
  EXPECT_EQ(childOfScene<EnterLayer>(), nullptr);
  tap(m->getLevelButton(95));
  ASSERT_TRUE(childOfScene<EnterLayer>());
  EXPECT_EQ(childOfScene<EnterLayer>()->getLevel(), 95);
}

TEST_F(MapSceneTest, AWinFliesItsRewardsAndOffersTheNextLevel) {
  UserData* ud = UserData::getInstance();
  ud->setCurLv(6);
  ud->setCoinNum(1200);
  ud->setSoulNum(3);
  ud->setLastWinLv(5);
  ud->setLastWinCoins(1000);
  ud->setLastWinHp(1);
  ud->setLastWinSoul(0);
  ud->setHp(5);
  MapLayer* m = openMap(5);
  ASSERT_TRUE(m);
  MenuLayer* menu = map->getMenuLayer();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->getCoinText(), "200") << "the counter waits for the flying coins";
  EXPECT_EQ(menu->getLivesText(), "4");
  EXPECT_FALSE(m->getInteractive());

  frames(framesFor(MapLayer::kEnterDelay) - 3);
  EXPECT_EQ(childOfScene<EnterLayer>(), nullptr);
  frames(4);
  ASSERT_TRUE(childOfScene<EnterLayer>());
  EXPECT_EQ(childOfScene<EnterLayer>()->getLevel(), 6);
  EXPECT_TRUE(m->getInteractive());

  frames(framesFor(3.0f));
  EXPECT_EQ(count(kEvtWinAddCoins), 5u);
  EXPECT_EQ(count(kEvtWinAddHp), 2u);
  EXPECT_EQ(count(kEvtWinAddSoul), 0u);
  EXPECT_EQ(menu->getCoinText(), "1200");
  EXPECT_EQ(menu->getLivesText(), "5");
  // The icon has hopped to the new current level.
  EXPECT_EQ(m->getPlayerIcon()->getPosition(), m->convertToNodeSpace(m->buttonWorldPosition(6)));
  EXPECT_FLOAT_EQ(m->getPlayerIcon()->getScale(), 1.0f);
  // The popups lie above every decoration of the map.
  EXPECT_GT(childOfScene<EnterLayer>()->getLocalZOrder(), childOfScene<LevelOverstory>()->getLocalZOrder());
}

TEST_F(MapSceneTest, FinishingAPageTurnsItThenTellsTheStory) {
  UserData* ud = UserData::getInstance();
  ud->setCurLv(11);
  MapLayer* m = openMap(10);
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->getPageTurnPending());
  EXPECT_EQ(m->getShownPage(), 1);
  EXPECT_EQ(m->getLevelPage(), 2);
  pastClouds();
  tap(m->getLevelButton(3));
  EXPECT_EQ(childOfScene<EnterLayer>(), nullptr) << "no level opens during the ceremony";

  // Flag at 2 s, landed at 3.5 s: the page's mission rewards. Once they are taken the map flies
  // on for a second, and the story dialogue comes 1 s after.
  ASSERT_TRUE(runUntil([] { return childOfScene<MissionRewards>() != nullptr; }, framesFor(4.0f)));
  EXPECT_EQ(m->getShownPage(), 1);
  frames(framesFor(1.0f));
  tap(childOfScene<MissionRewards>()->getWidgetByName("Button_lingqu"));
  ASSERT_TRUE(runUntil([] { return childOfScene<Dialogue>() != nullptr; }, framesFor(6.0f)));
  EXPECT_EQ(m->getShownPage(), 2);
  EXPECT_EQ(childOfScene<EnterLayer>(), nullptr);
  eng::ui::Widget* flag = m->getWidgetByName("Image_qizi1");
  EXPECT_EQ(flag->getOpacity(), 0) << "the white flag has flown";
  frames(framesFor(1.0f));
  tap(eng::Vec2(240, 400));
  ASSERT_TRUE(runUntil([] { return childOfScene<EnterLayer>() != nullptr; }, framesFor(2.0f)));
  EXPECT_EQ(childOfScene<EnterLayer>()->getLevel(), 11);
  EXPECT_EQ(count(kEvtOpenEnterLayer), 1u);

  // Back with a plain return, page 2 shows at once with page 1's red flag planted.
  MapLayer* again = openMap(0);
  EXPECT_FALSE(again->getPageTurnPending());
  EXPECT_EQ(again->getShownPage(), 2);
  EXPECT_FALSE(again->getWidgetByName("Image_qizi1")->isVisible());
}

TEST_F(MapSceneTest, AChestOpensItsSkillBallOnce) {
  UserData* ud = UserData::getInstance();
  ud->setCurLv(4);
  ud->setLastWinLv(3);
  ASSERT_FALSE(ud->ballYellowLockState());
  MapLayer* m = openMap(3);
  ASSERT_TRUE(m);
  EXPECT_TRUE(ud->ballYellowLockState());
  EXPECT_TRUE(m->getChestDropped());
  ASSERT_TRUE(runUntil([] { return childOfScene<NewSkill>() != nullptr; }, framesFor(1.5f)));
  EXPECT_EQ(ud->getPotionYellowNum(), 10);
  frames(framesFor(MapLayer::kEnterDelay));
  EXPECT_EQ(childOfScene<EnterLayer>(), nullptr) << "the chest, not the timer, opens the level";
  // The overlay hands the ball over at 3 s; it lands on the bag and the level is offered.
  ASSERT_TRUE(runUntil([] { return childOfScene<EnterLayer>() != nullptr; }, framesFor(4.0f)));
  EXPECT_EQ(childOfScene<EnterLayer>()->getLevel(), 4);
  EXPECT_EQ(count(kEvtGetNewSkill), 1u);
  EXPECT_EQ(countOfScene<EnterLayer>(), 1u);

  // The next visit finds the chest as it was laid out and opens nothing more.
  ud->setPotionYellowNum(2);
  MapLayer* again = openMap(3);
  EXPECT_FALSE(again->getChestDropped());
  frames(framesFor(4.0f));
  EXPECT_EQ(childOfScene<NewSkill>(), nullptr);
  EXPECT_EQ(ud->getPotionYellowNum(), 2);
  ASSERT_TRUE(childOfScene<EnterLayer>());
}

TEST_F(MapSceneTest, SwipesMoveOnePageASecond) {
  UserData* ud = UserData::getInstance();
  ud->setCurLv(75);
  MapLayer* m = openMap(-1);
  ASSERT_TRUE(m);
  pastClouds();
  ASSERT_EQ(m->getShownPage(), 8);
  swipe(500, 470);  // exactly 30: not a swipe
  swipe(500, 530);
  frames(framesFor(1.5f));
  EXPECT_EQ(m->getShownPage(), 8);

  // Three quick swipes down: one page a second, and the map stops at the last page.
  for (int i = 0; i < 3; ++i) swipe(500, 300);
  EXPECT_EQ(m->getShownPage(), 9);
  EXPECT_FLOAT_EQ(m->getPlayerIcon()->getScale(), 0.01f) << "the icon waits on its own page";
  frames(framesFor(1.0f) + 1);
  EXPECT_EQ(m->getShownPage(), 10);
  frames(framesFor(1.0f));
  EXPECT_EQ(m->getShownPage(), 10);
  EXPECT_EQ(m->getQueuedScrolls(), 1u) << "the move past the last page still takes its second";
  // Back up to the player's page: the icon shows again there.
  swipe(300, 500);
  frames(framesFor(1.2f));
  swipe(300, 500);
  frames(framesFor(3.0f));
  EXPECT_EQ(m->getShownPage(), 8);
  EXPECT_EQ(m->getQueuedScrolls(), 0u);
  EXPECT_FLOAT_EQ(m->getPlayerIcon()->getScale(), 1.0f);
  EXPECT_FLOAT_EQ(m->getPage(8)->getScale(), 1.0f);
  EXPECT_EQ(m->getPage(8)->getPosition(), m->getFocusPoint());
}

TEST_F(MapSceneTest, ANewPlayerIsGuidedToLevelOne) {
  MapLayer* m = openMap(0);
  ASSERT_TRUE(m);
  EXPECT_FLOAT_EQ(m->getScale(), 0.5f) << "a plain return zooms in";
  ASSERT_TRUE(m->getParachute());
  frames(framesFor(1.0f));
  EXPECT_FLOAT_EQ(m->getScale(), 1.0f);
  ASSERT_TRUE(runUntil([] { return childOfScene<LevelGuide>() != nullptr; }, framesFor(3.5f)));
  LevelGuide* guide = childOfScene<LevelGuide>();
  EXPECT_EQ(guide->getGuideTag(), 5);
  EXPECT_TRUE(UserData::getInstance()->getGuideState(5));
  EXPECT_FLOAT_EQ(m->getPlayerIcon()->getScale(), 1.0f);
  // The finger points at level 1's button.
  EXPECT_LT(guide->getFingerSpot().distance(m->buttonWorldPosition(1)), 30.0f);
  ASSERT_TRUE(runUntil([guide] { return guide->getTouchArmed(); }, framesFor(1.0f)));
  tap(guide->getFingerSpot());
  ASSERT_TRUE(childOfScene<EnterLayer>());
  EXPECT_EQ(childOfScene<EnterLayer>()->getLevel(), 1);

  // Not a second time.
  MapLayer* again = openMap(0);
  frames(framesFor(5.0f));
  EXPECT_EQ(childOfScene<LevelGuide>(), nullptr);
  EXPECT_TRUE(again->getInteractive());
}

TEST_F(MapSceneTest, FortyThreeStarLevelsShowTheBannerOnce) {
  UserData* ud = UserData::getInstance();
  for (int level = 1; level <= 40; ++level) ud->setLvStars(level, 3);
  ud->setCurLv(41);
  openMap(-1);
  frames(1);
  EXPECT_TRUE(ud->getAchievementGetState(6));
  auto banners = [] {
    size_t n = 0;
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName("UI_CJ_midbg.png");
    for (eng::Node* c : eng::Director::getInstance()->getRunningScene()->getChildren()) {
      auto* s = dynamic_cast<eng::Sprite*>(c);
      if (s && frame && s->isFrameDisplayed(frame)) ++n;
    }
    return n;
  };
  EXPECT_EQ(banners(), 1u);
  openMap(-1);
  frames(1);
  EXPECT_EQ(banners(), 0u);
}

// A damaged map layout gives a plain map of the same levels; a damaged entry popup layout starts
// the level straight away. One log line each, no crash, and the player gets into the level.
TEST_F(MapSceneTest, BrokenLayoutsStillLeadIntoTheLevel) {
  const fs::path dir = fs::temp_directory_path() / ("qv-broken-map-" + std::to_string(::getpid()));
  fs::create_directories(dir / "ui");
  std::ofstream(dir / "ui" / "UI_WorldMap.json") << "{\"root\": [1, 2";
  std::ofstream(dir / "ui" / "UI_SetOut.json") << "not json";
  eng::FileUtils::getInstance().setSearchPaths({dir.string(), eng::FileUtils::findAssetsDir()});

  UserData* ud = UserData::getInstance();
  ud->setCurLv(2);
  ud->setHp(3);
  logs.clear();
  MapLayer* m = openMap(0);
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->isFallback());
  EXPECT_EQ(logsMentioning("UI_WorldMap"), 1u);
  EXPECT_EQ(m->getShownPage(), 1);
  pastClouds();
  eng::ui::Button* two = m->getLevelButton(2);
  ASSERT_TRUE(two);
  EXPECT_TRUE(two->isEnabled());
  EXPECT_FALSE(m->getLevelButton(3)->isEnabled());
  tap(two);
  EXPECT_EQ(logsMentioning("UI_SetOut"), 1u);
  EXPECT_EQ(ud->getHp(), 2);
  ASSERT_TRUE(runUntil([] { return dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene()) != nullptr; },
                       framesFor(2.0f)));
  EXPECT_EQ(static_cast<GameScene*>(eng::Director::getInstance()->getRunningScene())->getLevel(), 2);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv::test
