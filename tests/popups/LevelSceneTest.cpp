// The stand-in level select: its grid, starting a level for a life behind the clouds, and what
// happens without lives.
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextAtlas.h"
#include "game/core/UserKeys.h"
#include "game/level/GameScene.h"
#include "game/map/CloudyLayer.h"
#include "game/map/LevelScene.h"
#include "game/map/NotEnoughNotice.h"
#include "game/map/Shop.h"
#include "tests/popups/PopupFixture.h"

namespace qv::test {
namespace {

// Adds a running map to the popup fixture. openMap() makes it the running scene and returns null
// if it could not be created, so tests assert on the result before using map.
class LevelSceneTest : public PopupTest {
 public:
  // The map on screen, past its opening clouds.
  LevelScene* openMap(int tag = 0) {
    map = LevelScene::createWithTag(tag);
    if (!map) return nullptr;
    eng::Director::getInstance()->replaceScene(map);
    // Waits until the opening clouds have removed themselves, since they would swallow the taps
    // that follow.
    frames(framesFor(CloudyLayer::kOpenLifetime) + 3);
    return map;
  }
  LevelScene* map = nullptr;
};

// Counts the direct child sprites that currently show the lit star frame. If that frame is not in
// the cache the result is 0.
int litStars(eng::ui::Button* button) {
  eng::SpriteFrame* lit = eng::SpriteFrameCache::getInstance().getSpriteFrameByName("UI_Play_xing_liang.png");
  int n = 0;
  for (eng::Node* child : button->getChildren()) {
    auto* s = dynamic_cast<eng::Sprite*>(child);
    if (s && lit && s->isFrameDisplayed(lit)) ++n;
  }
  return n;
}

TEST_F(LevelSceneTest, TheGridListsTheUnlockedLevelsWithTheirStars) {
  struct Case {
    int curLv;
    int shown;
  };
  // The number shown is the current level kept within 1 and 100: 0 still shows level 1, and 101
  // stops at 100. The button after the last one shown must not exist.
  for (const Case c : {Case{0, 1}, Case{4, 4}, Case{101, 100}}) {
    SCOPED_TRACE(c.curLv);
    UserData::getInstance()->setCurLv(c.curLv);
    LevelScene* scene = LevelScene::createWithTag(-1);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->getShownLevels(), c.shown);
    EXPECT_EQ(scene->getLevelButton(c.shown)->getTag(), c.shown);
    EXPECT_EQ(scene->getLevelButton(c.shown + 1), nullptr);
  }
  UserData* ud = UserData::getInstance();
  ud->setCurLv(4);
  ud->setLvStars(1, 3);
  ud->setLvStars(2, 1);
  LevelScene* scene = LevelScene::createWithTag(0);
  EXPECT_EQ(litStars(scene->getLevelButton(1)), 3);
  EXPECT_EQ(litStars(scene->getLevelButton(2)), 1);
  EXPECT_EQ(litStars(scene->getLevelButton(3)), 0);
}

// The life is paid at the tap, 5 to 4, and not again when the level appears. From the tap until
// the scene change the map counts as starting and must refuse another start.
TEST_F(LevelSceneTest, TappingALevelSpendsALifeAndGoesIntoItBehindTheClouds) {
  UserData* ud = UserData::getInstance();
  ud->setCurLv(2);
  ud->setHp(5);
  ASSERT_TRUE(openMap());
  eng::ui::Button* two = map->getLevelButton(2);
  tap(two);
  EXPECT_EQ(ud->getHp(), 4);
  EXPECT_GT(ud->getHpTime(), 0) << "the refill runs";
  EXPECT_EQ(count(kEvtRefreshLayer), 1u);
  EXPECT_TRUE(map->isStarting());
  EXPECT_FALSE(two->isEnabled());
  tap(map->getLevelButton(1));  // under the clouds
  // Calls the map directly, past the clouds that stop touches, so here the map's own check has to
  // prevent a second payment.
  map->startLevel(1);
  EXPECT_EQ(ud->getHp(), 4);

  frames(framesFor(CloudyLayer::kOuterTime) + 2);
  // Also fails if the map is still the running scene, as the cast then gives null.
  auto* level = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
  ASSERT_TRUE(level);
  EXPECT_EQ(level->getLevel(), 2);
  EXPECT_EQ(ud->getHp(), 4);
}

// The stored kFirstHp flag decides: unset, the shop opens on its life page and the flag is set;
// set, the notice appears instead. Neither path starts the level or takes the lives below 0.
TEST_F(LevelSceneTest, WithoutLivesTheShopOpensTheFirstTimeAndTheNoticeAfterwards) {
  UserData* ud = UserData::getInstance();
  ud->setCurLv(2);
  ud->setHp(0);
  ASSERT_TRUE(openMap());
  tap(map->getLevelButton(1));
  Shop* shop = childOfScene<Shop>();
  ASSERT_TRUE(shop);
  EXPECT_EQ(shop->getPage(), Shop::kHpPage);
  EXPECT_TRUE(eng::SettingsStore::getInstance().getBoolForKey(keys::kFirstHp, false));
  EXPECT_FALSE(map->isStarting());

  tap(shop->getWidgetByName(PopBaseLayer::kCloseButton));
  // Lets the closed shop leave the scene, so the later null check means that no new one was
  // opened.
  frames(2);
  ASSERT_EQ(childOfScene<Shop>(), nullptr);
  tap(map->getLevelButton(1));
  ASSERT_TRUE(childOfScene<NotEnoughNotice>());
  EXPECT_EQ(childOfScene<NotEnoughNotice>()->getType(), NotEnoughNotice::HP);
  EXPECT_EQ(childOfScene<Shop>(), nullptr);
  // Gives a wrongly started transition time to show itself before the running scene is checked.
  frames(framesFor(1.0f));
  EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), map);
  EXPECT_EQ(ud->getHp(), 0);
}

// The level has to be built before anything is paid or covered. On failure the lives stay at 5, no
// clouds appear, one line is logged and the button can be used again.
TEST_F(LevelSceneTest, ALevelThatCannotBeBuiltCostsNothing) {
  UserData* ud = UserData::getInstance();
  ud->setCurLv(3);
  ud->setHp(5);
  ASSERT_TRUE(openMap());
  tap(map->getLevelButton(3));  // its map file is not a level
  EXPECT_EQ(ud->getHp(), 5);
  EXPECT_FALSE(map->isStarting());
  EXPECT_EQ(countOfScene<CloudyLayer>(), 0u);
  EXPECT_EQ(logsMentioning("level 3 cannot be started"), 1u);
  EXPECT_TRUE(map->getLevelButton(3)->isEnabled());
}

TEST_F(LevelSceneTest, TheCountersFollowRefreshLayer) {
  UserData* ud = UserData::getInstance();
  ud->setHp(3);
  ASSERT_TRUE(openMap());
  EXPECT_EQ(map->getHpLabel()->getString(), "3");
  ud->setCoinNum(1234);
  ud->setSoulNum(56);
  // The new amounts are stored before the event goes out, because the labels take their text from
  // the user data when it arrives.
  post(kEvtRefreshLayer);
  EXPECT_EQ(map->getCoinLabel()->getString(), "1234");
  EXPECT_EQ(map->getSoulLabel()->getString(), "56");
  tap(map->getShopButton());
  ASSERT_TRUE(childOfScene<Shop>());
  EXPECT_EQ(childOfScene<Shop>()->getPage(), Shop::kCoinPage);
  EXPECT_EQ(childOfScene<Shop>()->getCoinLabel()->getString(), "1234");
}

}  // namespace
}  // namespace qv::test
