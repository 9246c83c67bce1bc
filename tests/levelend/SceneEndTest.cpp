// A lost level in the level scene, through the real revive and defeat popups: a revive on a key
// level puts the field back as it was before the failed shot, on a ball level it leaves the
// balls where they came to rest; a final defeat skips the offer.
#include "game/field/KeyHole.h"
#include "game/level/DefeatLayer.h"
#include "game/level/Revive.h"
#include "game/map/LevelScene.h"
#include "tests/level/LevelFixture.h"

namespace qv::test {
namespace {

class SceneEnd : public LevelTest {
 public:
  // The level scene on a level fixture, with the end popups' layouts at hand and the game's
  // assets behind both.
  GameScene* open(const std::string& folder, int level) {
    eng::FileUtils::getInstance().setSearchPaths({std::string(QV_SOURCE_DIR) + "/tests/levelend/fixtures/end",
                                                  std::string(QV_FIXTURES) + "/level/" + folder,
                                                  eng::FileUtils::findAssetsDir()});
    scene = GameScene::createWithLv(level);
    if (!scene) return nullptr;
    eng::Director::getInstance()->runWithScene(scene);
    field = scene->getMapLayer();
    hud = scene->getMenuLayer();
    cue = field->getCueBall();
    EXPECT_TRUE(runUntil([this] { return field->getTouchEnable() && !cloudsShowing(); }, 600)) << "no first turn";
    return scene;
  }
  template <class T>
  T* popup() const {
    for (eng::Node* n : scene->getChildren())
      if (auto* t = dynamic_cast<T*>(n)) return t;
    return nullptr;
  }
  // The offer drops in; its revive button is tapped; the popup goes and the level resumes.
  void reviveThroughTheOffer() {
    Revive* revive = popup<Revive>();
    ASSERT_NE(revive, nullptr);
    frames(30);
    eng::ui::Widget* button = revive->getWidgetByName(Revive::kReviveButton);
    tap(button->getWorldPosition());
    ASSERT_TRUE(runUntilEvent(kEvtGameRevive, 90));
    EXPECT_EQ(popup<Revive>(), nullptr);
    EXPECT_EQ(popup<DefeatLayer>(), nullptr);
  }
};

TEST_F(SceneEnd, ReviveOnAKeyLevelRestoresTheFieldBeforeTheFailedShot) {
  ASSERT_TRUE(open("keyhole", 16));
  Ball* ball = target(0);
  auto* hole = static_cast<KeyHole*>(field->getObstacles()[4].get());
  shoot(90);
  ASSERT_TRUE(runUntilEvent(kEvtGetAKey, 300));
  ASSERT_TRUE(runUntilTurn());
  frames(60);
  ASSERT_EQ(hud->getNeedCount(), 2);
  ASSERT_FALSE(ball->getActivity());

  post(kEvtDefeat, 0);
  reviveThroughTheOffer();
  frames(2);
  EXPECT_FALSE(scene->getEndPopupShown());
  EXPECT_TRUE(ball->getActivity());
  EXPECT_EQ(ball->getPosition(), eng::Vec2(240, 400));
  EXPECT_TRUE(hole->getKeyState()) << "the key delivered in the failed shot counts as not delivered";
  EXPECT_EQ(cue->getPosition(), eng::Vec2(240, 150));
  EXPECT_EQ(hud->getNeedCount(), 3);
  EXPECT_EQ(hud->getSurplusSteps(), 3);
  EXPECT_TRUE(field->getTouchEnable());
}

TEST_F(SceneEnd, ReviveOnABallLevelLeavesTheBallsWhereTheyRest) {
  ASSERT_TRUE(open("plain", 7));
  shoot(90);
  ASSERT_TRUE(runUntilTurn());
  frames(30);
  std::vector<eng::Vec2> before;
  for (auto& b : field->getBalls()) before.push_back(b->getPosition());
  const eng::Vec2 cueBefore = cue->getPosition();
  const int score = hud->getScore();

  post(kEvtDefeat, 0);
  reviveThroughTheOffer();
  frames(2);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(field->getBalls()[i]->getPosition(), before[i]) << i;
  EXPECT_EQ(cue->getPosition(), cueBefore);
  EXPECT_EQ(hud->getSurplusSteps(), 3);
  EXPECT_EQ(hud->getScore(), score) << "the score stays";
  // The level can be lost and revived again.
  post(kEvtDefeat, 0);
  reviveThroughTheOffer();
  EXPECT_EQ(count(kEvtGameRevive), 2u);
}

TEST_F(SceneEnd, ClosingTheOfferLeadsToOneDefeatPopupAndWinsStayIgnored) {
  ASSERT_TRUE(open("plain", 7));
  post(kEvtDefeat, 0);
  Revive* revive = popup<Revive>();
  ASSERT_NE(revive, nullptr);
  frames(30);
  tap(revive->getWidgetByName(PopBaseLayer::kCloseButton)->getWorldPosition());
  ASSERT_TRUE(runUntil([this] { return popup<DefeatLayer>() != nullptr; }, 90));
  EXPECT_EQ(popup<Revive>(), nullptr);
  EXPECT_EQ(count(kEvtDefeat), 1u);
  EXPECT_EQ(count(kEvtGameRevive), 0u);
  post(kEvtGameWin, 2);
  post(kEvtDefeat, 1);
  frames(30);
  EXPECT_TRUE(scene->isManualStepping()) << "no settlement under the defeat popup";
  size_t defeats = 0;
  for (eng::Node* n : scene->getChildren()) defeats += dynamic_cast<DefeatLayer*>(n) != nullptr;
  EXPECT_EQ(defeats, 1u);
}

TEST_F(SceneEnd, AFinalDefeatSkipsTheOfferAndTheMapIsOneTapAway) {
  ASSERT_TRUE(open("plain", 7));
  post(kEvtDefeat, 1);
  DefeatLayer* defeat = popup<DefeatLayer>();
  ASSERT_NE(defeat, nullptr);
  EXPECT_EQ(popup<Revive>(), nullptr);
  EXPECT_EQ(defeat->getLevel(), 7);
  frames(30);
  tap(defeat->getWidgetByName(PopBaseLayer::kCloseButton)->getWorldPosition());
  ASSERT_TRUE(runUntil([] { return dynamic_cast<qv::LevelScene*>(eng::Director::getInstance()->getRunningScene()); },
                       90));
}

}  // namespace
}  // namespace qv::test
