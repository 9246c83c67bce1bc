// The level scene: its physics clock, the routing of the level's end events, the revive with
// its restore on key levels, and determinism.
#include "tests/level/LevelFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/UserKeys.h"
#include "game/field/KeyHole.h"
#include "game/map/TaskLayer.h"

namespace qv::test {
namespace {

using LevelScene = LevelTest;

// A free body far from the field moving at 60 points per second: it travels one point per frame
// under the automatic stepping of the first 2 s and under the scene's three sub-steps after.
TEST_F(LevelScene, PhysicsClockIsTiedToTheFrame) {
  ASSERT_TRUE(start("plain", 7, false));
  eng::PhysicsWorld* world = scene->getWorld();
  EXPECT_EQ(world->getGravity(), eng::Vec2(0, 0));
  EXPECT_TRUE(world->isAutoStep());
  eng::Node* probe = eng::Node::create();
  auto* body = eng::PhysicsBody::createCircle(5);
  body->setGravityEnable(false);
  body->setCategoryBitmask(0);
  body->setCollisionBitmask(0);
  probe->addComponent(body);
  probe->setPosition(-1000, -1000);
  scene->addChild(probe);
  frames(1);
  body->setVelocity(eng::Vec2(60, 0));
  float x0 = probe->getPositionX();
  frames(60);
  EXPECT_NEAR(probe->getPositionX() - x0, 60, 0.01);
  EXPECT_FALSE(scene->isManualStepping());

  ASSERT_TRUE(runUntil([&] { return scene->isManualStepping(); }, 62));
  EXPECT_NEAR(static_cast<double>(eng::Director::getInstance()->getTotalFrames()), 120, 2);
  EXPECT_FALSE(world->isAutoStep());
  float x1 = probe->getPositionX();
  frames(60);
  EXPECT_NEAR(probe->getPositionX() - x1, 60, 0.01);
}

TEST_F(LevelScene, CreationResetsTheLastWinRecords) {
  UserData::getInstance()->setLastWinCoins(50);
  UserData::getInstance()->setLastWinLv(6);
  ASSERT_TRUE(start("plain", 7, false));
  EXPECT_EQ(UserData::getInstance()->getLastWinCoins(), 0);
  EXPECT_EQ(UserData::getInstance()->getLastWinLv(), 0);
  // The goal popup stands over the field.
  EXPECT_EQ(std::count_if(scene->getChildren().begin(), scene->getChildren().end(),
                          [](eng::Node* n) { return dynamic_cast<TaskLayer*>(n) != nullptr; }),
            1);
}

// Damaged layouts of the level's popups: a goal popup's leaves one line from the scene, and the
// level starts as the popup's closing would have started it, at the time it would have closed;
// a tutorial's leaves one line, and level 1 is played without its overlay.
TEST_F(LevelScene, DamagedPopupLayoutsLeaveTheLevelPlayable) {
  namespace fs = std::filesystem;
  const struct {
    const char* layout;
    const char* folder;
    int level;
    const char* line;
  } cases[] = {{"UI_MuBiao.json", "plain", 7, "no goal popup"},
               {"UI_JiaoXue.json", "tutorial", 1, "no tutorial overlay"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    TearDown();
    SetUp();
    events.clear();
    logs.clear();
    const fs::path dir = fs::temp_directory_path() / ("qv-damaged-layout-" + std::to_string(::getpid()));
    fs::create_directories(dir / "ui");
    std::ofstream(dir / "ui" / c.layout) << "{\"root\": [";
    eng::FileUtils::getInstance().setSearchPaths(
        {std::string(QV_FIXTURES) + "/level/" + c.folder, dir.string(), eng::FileUtils::findAssetsDir()});
    scene = GameScene::createWithLv(c.level);
    ASSERT_NE(scene, nullptr);
    eng::Director::getInstance()->runWithScene(scene);
    field = scene->getMapLayer();
    const bool goalPopup = std::any_of(scene->getChildren().begin(), scene->getChildren().end(),
                                       [](eng::Node* n) { return dynamic_cast<TaskLayer*>(n) != nullptr; });
    EXPECT_EQ(goalPopup, c.level == 1);
    frames(static_cast<int>(TaskLayer::kShowTime * 60) - 2);
    EXPECT_EQ(count(kEvtTargetAction), 0u);
    ASSERT_TRUE(runUntil([this] { return field->getTouchEnable() && count(kEvtGuideLayer) > 0; }, 300))
        << "no first turn";
    EXPECT_EQ(names(0, {kEvtTargetAction, kEvtGuideLayer}),
              (std::vector<std::string>{kEvtTargetAction, kEvtGuideLayer}));
    EXPECT_EQ(logsMentioning(c.line), 1u);
    EXPECT_EQ(sceneChild("GuideLayer"), nullptr);
    fs::remove_all(dir);
  }
}

TEST_F(LevelScene, DefeatOpensOneOfferAndBlocksWinsUntilARevive) {
  ASSERT_TRUE(start("plain", 7));
  frames(40);  // manual stepping
  post(kEvtDefeat, 0);
  EXPECT_TRUE(scene->getEndPopupShown());
  EXPECT_NE(sceneChild("Revive"), nullptr);
  EXPECT_TRUE(field->getPowerDown());
  post(kEvtDefeat, 1);  // a second defeat while the offer is up
  EXPECT_EQ(sceneChild("DefeatLayer"), nullptr);
  post(kEvtGameWin, 2);  // ignored while the offer is up
  EXPECT_TRUE(scene->isManualStepping());
  EXPECT_TRUE(scene->getContactLogic()->isListening());

  post(kEvtGameRevive, 0);
  EXPECT_FALSE(scene->getEndPopupShown());
  EXPECT_FALSE(field->getPowerDown());
  EXPECT_TRUE(field->getTouchEnable());
  EXPECT_EQ(hud->getSurplusSteps(), 3);

  post(kEvtGameWin, 2);
  EXPECT_FALSE(scene->isManualStepping());
  EXPECT_TRUE(scene->getWorld()->isAutoStep());
  EXPECT_EQ(scene->getWorld()->getGravity(), eng::Vec2(0, -1000));
  EXPECT_FALSE(scene->getContactLogic()->isListening());
  EXPECT_FALSE(cue->getBody()->isEnabled());  // the field is frozen
  EXPECT_EQ(sceneChild("GameClearing"), nullptr);
  frames(25);
  EXPECT_NE(sceneChild("GameClearing"), nullptr);
}

TEST_F(LevelScene, FinalDefeatGoesStraightToTheDefeatPopup) {
  ASSERT_TRUE(start("plain", 7));
  post(kEvtDefeat, 1);
  EXPECT_NE(sceneChild("DefeatLayer"), nullptr);
  EXPECT_EQ(sceneChild("Revive"), nullptr);
}

TEST_F(LevelScene, WinWithNoShotsLeftLeavesTheSceneAlone) {
  ASSERT_TRUE(start("plain", 7));
  frames(40);
  post(kEvtGameWin, 0);
  EXPECT_TRUE(scene->isManualStepping());
  EXPECT_EQ(scene->getWorld()->getGravity(), eng::Vec2(0, 0));
  EXPECT_TRUE(scene->getContactLogic()->isListening());
  frames(30);
  EXPECT_EQ(sceneChild("GameClearing"), nullptr);
  EXPECT_TRUE(field->getPowerDown());  // the field still freezes
}

TEST_F(LevelScene, LevelThreeShowsTheNewSkillCutSceneOnce) {
  ASSERT_TRUE(start("plain", 3));
  post(kEvtGameWin, 2);
  EXPECT_NE(sceneChild("CGNewSkill"), nullptr);
  frames(30);
  EXPECT_EQ(sceneChild("GameClearing"), nullptr);
  post(kEvtCgNewSkillClose);
  EXPECT_TRUE(eng::SettingsStore::getInstance().getBoolForKey(keys::kFirstCgNewSkill, false));
  frames(25);
  EXPECT_NE(sceneChild("GameClearing"), nullptr);
}

TEST_F(LevelScene, LevelThreeAfterTheCutSceneSettlesDirectly) {
  eng::SettingsStore::getInstance().setBoolForKey(keys::kFirstCgNewSkill, true);
  ASSERT_TRUE(start("plain", 3));
  post(kEvtGameWin, 2);
  EXPECT_EQ(sceneChild("CGNewSkill"), nullptr);
  frames(25);
  EXPECT_NE(sceneChild("GameClearing"), nullptr);
}

// The goal popup's closing asks for the tutorial overlay; only an unfinished tutorial level
// gets one.
struct GuideCase {
  const char* folder;
  int level;
  bool done;
  bool overlay;
};

void PrintTo(const GuideCase& c, std::ostream* os) { *os << c.folder << " " << c.level << (c.done ? " done" : ""); }

class GuideOverlay : public LevelTest, public ::testing::WithParamInterface<GuideCase> {};

TEST_P(GuideOverlay, OpensOnlyForAnUnfinishedTutorial) {
  const GuideCase& c = GetParam();
  if (c.done) UserData::getInstance()->setGuideLvState(c.level);
  ASSERT_TRUE(start(c.folder, c.level));
  EXPECT_EQ(count(kEvtGuideLayer), 1u);
  EXPECT_EQ(sceneChild("GuideLayer") != nullptr, c.overlay);
}

INSTANTIATE_TEST_SUITE_P(Levels, GuideOverlay,
                         ::testing::Values(GuideCase{"tutorial", 1, false, true}, GuideCase{"tutorial", 1, true, false},
                                           GuideCase{"plain", 7, false, false}));

// A restart builds the new scene while the old one still runs; the old one going must not take
// the new one's tutorial bookkeeping with it.
TEST_F(LevelScene, RestartKeepsTheTutorialOfTheNewScene) {
  ASSERT_TRUE(start("tutorial", 1));
  GameScene* again = GameScene::createWithLv(1);
  ASSERT_NE(again, nullptr);
  eng::Director::getInstance()->replaceScene(again);
  frames(2);
  ASSERT_EQ(eng::Director::getInstance()->getRunningScene(), again);
  EXPECT_TRUE(GuideData::getInstance()->isGuideLv(1));
  scene = again;
  ASSERT_TRUE(runUntilEvent(kEvtGuideLayer, 240));
  EXPECT_NE(again->getChildByName("GuideLayer"), nullptr);
}

// On a key level every element records itself before each shot; a revive puts the field back.
TEST_F(LevelScene, ReviveOnAKeyLevelRestoresTheFieldBeforeTheShot) {
  ASSERT_TRUE(start("keyhole", 16));
  EXPECT_EQ(last(kEvtSurplusBallNum)->value, 3);
  Ball* ball = target(0);
  auto* hole = static_cast<KeyHole*>(field->getObstacles()[4].get());
  shoot(90);
  ASSERT_TRUE(runUntilEvent(kEvtGetAKey, 300));
  ASSERT_TRUE(runUntilTurn());
  frames(60);
  ASSERT_FALSE(ball->getActivity());
  ASSERT_FALSE(hole->getActivity());
  ASSERT_EQ(hud->getNeedCount(), 2);
  eng::Vec2 cueAfter = cue->getPosition();

  post(kEvtGameRevive, 0);
  frames(2);
  EXPECT_TRUE(ball->getActivity());
  EXPECT_EQ(ball->getPosition(), eng::Vec2(240, 400));
  EXPECT_TRUE(hole->getActivity());
  EXPECT_TRUE(hole->getKeyState());
  EXPECT_EQ(cue->getPosition(), eng::Vec2(240, 150));
  EXPECT_NE(cueAfter, cue->getPosition());
  EXPECT_EQ(hud->getNeedCount(), 3);
  // The restored ball plays again: the same shot takes the same key.
  ASSERT_TRUE(runUntilTurn());
  size_t from = events.size();
  shoot(90);
  EXPECT_TRUE(runUntilEvent(kEvtGetAKey, 300));
  EXPECT_EQ(count(kEvtGetAKey, from), 1u);
}

TEST_F(LevelScene, ReviveOnABallLevelKeepsTheField) {
  ASSERT_TRUE(start("water", 7));
  shoot(90);
  ASSERT_TRUE(runUntilEvent(kEvtKillBall, 600));
  ASSERT_TRUE(runUntilTurn());
  post(kEvtGameRevive, 0);
  frames(2);
  EXPECT_FALSE(target(0)->getActivity());
}

// The same shots on the same field give the same run, frame for frame.
std::string playBusyField(LevelTest& t) {
  eng::Random::global().seed(7);
  eng::ParticleSystem::setRandomSeed(7);
  t.events.clear();
  if (!t.start("busy", 7)) return "no scene";
  uint64_t first = eng::Director::getInstance()->getTotalFrames();
  for (float angle : {80.0f, 100.0f}) {
    t.shoot(angle);
    if (!t.runUntilTurn(3000)) return "no turn";
  }
  std::ostringstream out;
  for (const Recorded& r : t.events) {
    if (r.frame < first) continue;
    out << (r.frame - first) << " " << r.name;
    if (r.kind == eng::EventCustom::PayloadKind::INTEGER) out << " " << r.value;
    out << "\n";
  }
  for (auto& b : t.field->getBalls()) out << b->getPositionX() << "," << b->getPositionY() << " " << b->getActivity() << "\n";
  for (auto& o : t.field->getObstacles()) out << o->getPositionX() << "," << o->getPositionY() << "\n";
  out << t.cue->getPositionX() << "," << t.cue->getPositionY() << "\n";
  eng::Director::getInstance()->reset();
  GuideData::purge();
  return out.str();
}

TEST_F(LevelScene, SameShotsGiveTheSameRun) {
  std::string first = playBusyField(*this);
  std::string second = playBusyField(*this);
  // The two shots set a good part of the block moving.
  size_t starts = 0;
  for (size_t at = first.find(kEvtBallStartMoving); at != std::string::npos; at = first.find(kEvtBallStartMoving, at + 1))
    ++starts;
  EXPECT_GT(starts, 8u) << first;
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace qv::test
