// The entry popup drawn offscreen, for level 1 and for level 6 with its free-prop guide: the
// pictures are saved for a look by eye, and the guide's mask is checked on the pixels (dark
// around the prop, clear on it).
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "game/core/UserData.h"
#include "game/map/EnterLayer.h"
#include "game/ui/LevelGuide.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/SceneSingletons.h"

namespace qv::test {
namespace {

class EnterLayerShotTest : public qvtest::RenderTest {
 protected:
  void SetUp() override {
    qvtest::RenderTest::SetUp();
    if (IsSkipped()) return;
    eng::Director::getInstance()->setFrameSize(480, 800);
    eng::SettingsStore::getInstance().close();  // a fresh in-memory store
    eng::FileUtils::getInstance().setSearchPaths({eng::FileUtils::findAssetsDir()});
  }
  void TearDown() override {
    qvtest::RenderTest::TearDown();
    qvtest::purgeSceneSingletons();
    eng::SettingsStore::getInstance().close();
  }
  // A bright floor under the popup, so the dimming shows.
  eng::Scene* sceneWith(EnterLayer* layer) {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(eng::LayerColor::create(eng::Color4B(200, 220, 240, 255), 480, 800));
    scene->addChild(layer, 500);
    return scene;
  }
  static int brightness(const qvtest::Rgb& c) { return c.r + c.g + c.b; }
};

TEST_F(EnterLayerShotTest, LevelOne) {
  UserData::getInstance()->setGuideState(6);
  EnterLayer* layer = EnterLayer::createWithLv(1);
  ASSERT_TRUE(layer);
  show(sceneWith(layer), 90);
  save("enter_level_1");
  // The popup has come down: its start button is where the layout puts it, drawn.
  const eng::Vec2 start = layer->getStartButton()->getWorldPosition();
  EXPECT_GT(start.y, 100);
  EXPECT_LT(start.y, 400);

  // Start: the screen dims, the heart lands on the button and the start effect plays there.
  UserData::getInstance()->setHp(3);
  layer->startGame();
  step(48);
  save("enter_level_1_start");
  ASSERT_TRUE(layer->isStarting());
  EXPECT_TRUE(layer->getChildByName(EnterLayer::kStartEffectName));
}

TEST_F(EnterLayerShotTest, LevelSixWithItsFreePropGuide) {
  EnterLayer* layer = EnterLayer::createWithLv(6);
  ASSERT_TRUE(layer);
  show(sceneWith(layer), 90);
  save("enter_level_6");
  eng::Node* guide = nullptr;
  for (eng::Node* n : layer->getChildren())
    if (dynamic_cast<LevelGuide*>(n)) guide = n;
  ASSERT_TRUE(guide);
  const eng::Vec2 spot = static_cast<LevelGuide*>(guide)->getFingerSpot();
  // Off the light circle the mask darkens more than in the circle's middle. The finger hangs
  // down to the right from the spot, so look just above-left of it.
  const qvtest::Rgb inHole = at(spot.x - 12, spot.y + 12);
  const qvtest::Rgb outside = at(spot.x, spot.y + 150);
  guide->setVisible(false);
  step();
  const qvtest::Rgb holeBare = at(spot.x - 12, spot.y + 12);
  const qvtest::Rgb outsideBare = at(spot.x, spot.y + 150);
  EXPECT_LT(brightness(outside), brightness(outsideBare) - 30) << "darkened";
  EXPECT_GT(brightness(inHole), brightness(holeBare) - 30) << "clear in the hole";
}

}  // namespace
}  // namespace qv::test
