// Building the field from a level file: what each object group becomes, and the levels that
// are refused.
#include "tests/level/LevelFixture.h"

#include "engine/physics/PhysicsJoint.h"
#include "engine/tmx/TMXTiledMap.h"
#include "game/field/Plank.h"

namespace qv::test {
namespace {

using LevelLoad = LevelTest;

TEST_F(LevelLoad, PlainFieldIsBuiltFromItsGroups) {
  ASSERT_TRUE(start("plain", 7, false));
  // 480 x 720 field centred on the 480 x 800 screen.
  EXPECT_EQ(field->getFieldSize(), eng::Size(480, 720));
  EXPECT_EQ(field->getMap()->getPosition(), eng::Vec2(0, 40));
  ASSERT_NE(cue, nullptr);
  EXPECT_EQ(cue->getBallIdx(), 999);
  EXPECT_TRUE(cue->getIsPlayer());
  EXPECT_EQ(cue->getLocalZOrder(), 99);
  EXPECT_EQ(cue->getPosition(), eng::Vec2(240, 150));
  EXPECT_EQ(cue->getRecordPosition(), eng::Vec2(240, 150));

  ASSERT_EQ(field->getBalls().size(), 2u);
  EXPECT_EQ(target(0)->getBallColor(), BALL_GREEN);
  EXPECT_EQ(target(0)->getBallIdx(), 0);
  EXPECT_EQ(target(1)->getBallColor(), BALL_BLACK);
  EXPECT_EQ(target(1)->getBallIdx(), 1);
  EXPECT_EQ(target(1)->getLocalZOrder(), 98);
  // An absent "dropID" reads 0: the random drop.
  EXPECT_EQ(target(0)->getDropItemType(), DROP_RANDOM);

  // Four walls, then the key hole.
  ASSERT_EQ(field->getObstacles().size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(field->getObstacles()[i]->getObsType(), ObsType::Wall);
  EXPECT_EQ(field->getObstacles()[4]->getObsType(), ObsType::KeyHole);
  EXPECT_EQ(field->getObstacles()[4]->getLocalZOrder(), 100);

  // The sea layer is hidden and the ground drawn first.
  eng::TMXTiledMap* map = field->getMap();
  EXPECT_FALSE(map->getLayer("haimian")->isVisible());
  EXPECT_EQ(map->getLayer("dimian")->getLocalZOrder(), 0);
  // No "lead" group, no guide arrow; no tutorial on level 7.
  EXPECT_EQ(field->getGuideArrowNode(), nullptr);
  EXPECT_FALSE(field->getGuideFlag());
  // Props parked off the field.
  EXPECT_EQ(field->getHandYesButton()->getPosition(), eng::Vec2(-100, 0));
  EXPECT_EQ(field->getHammer()->getPosition(), eng::Vec2(-100, 0));
}

TEST_F(LevelLoad, TreeShadowsMirrorOnTheLeftHalf) {
  ASSERT_TRUE(start("plain", 7, false));
  // Tree shadows are the map children holding three swaying parts.
  std::vector<eng::Node*> shadows;
  for (eng::Node* child : field->getMap()->getChildren()) {
    if (child->getChildrenCount() == 3 && !dynamic_cast<BasePhyElement*>(child)) shadows.push_back(child);
  }
  ASSERT_EQ(shadows.size(), 2u);
  std::sort(shadows.begin(), shadows.end(), [](auto* a, auto* b) { return a->getPositionX() < b->getPositionX(); });
  // The object at x 100 (left of the middle): turned over, 100 to the left.
  EXPECT_EQ(shadows[0]->getPosition(), eng::Vec2(0, 600));
  EXPECT_EQ(shadows[0]->getRotation(), 180);
  // The object at x 380: as drawn, 100 to the right.
  EXPECT_EQ(shadows[1]->getPosition(), eng::Vec2(480, 600));
  EXPECT_EQ(shadows[1]->getRotation(), 0);
}

TEST_F(LevelLoad, WithoutSeaLayerTheTileLayersStayAsLoaded) {
  ASSERT_TRUE(start("water", 7, false));
  EXPECT_EQ(field->getMap()->getLayer("haimian"), nullptr);
  EXPECT_TRUE(field->getMap()->getLayer("dimian")->isVisible());
  // The water polygon is an out zone.
  EXPECT_EQ(field->getObstacles().back()->getObsType(), ObsType::Coll);
  EXPECT_EQ(field->getObstacles().back()->getCollisionType(), CollisionType::Fall);
}

TEST_F(LevelLoad, LeadGroupDrawsTheGuideArrowOnTheTutorial) {
  ASSERT_TRUE(start("tutorial", 1, false));
  EXPECT_TRUE(field->getGuideFlag());
  ASSERT_NE(field->getGuideArrowNode(), nullptr);
  // 250 points from the cue ball to the target: 8 arrows, 30 apart.
  EXPECT_EQ(field->getGuideArrowNode()->getChildrenCount(), 8u);
}

TEST_F(LevelLoad, TutorialFlagFollowsTheStore) {
  UserData::getInstance()->setGuideLvState(1);
  ASSERT_TRUE(start("tutorial", 1, false));
  EXPECT_FALSE(field->getGuideFlag());
}

TEST_F(LevelLoad, OddBallsAndActors) {
  ASSERT_TRUE(start("odd", 18, false));
  ASSERT_EQ(field->getBalls().size(), 4u);
  EXPECT_EQ(target(0)->getDropItemType(), DROP_RANDOM);  // no "dropID"
  EXPECT_EQ(target(1)->getDropItemType(), DROP_NONE);    // -1
  EXPECT_EQ(target(2)->getDropItemType(), DROP_HAMMER);  // 3
  EXPECT_EQ(target(2)->getDropProbability(), 40);
  EXPECT_EQ(target(2)->getDropNum(), 2);
  EXPECT_EQ(target(3)->getBallColor(), BALL_GREEN);  // an unknown name is an ordinary target

  // The unknown actor "lamp" is skipped with one log line; the rest is built in order.
  EXPECT_EQ(logsMentioning("unknown actor \"lamp\""), 1u);
  const auto& obs = field->getObstacles();
  ASSERT_EQ(obs.size(), 8u);  // 4 walls, 2 planks, stone, starfish
  auto* pinned = static_cast<Plank*>(obs[4].get());
  auto* fixed = static_cast<Plank*>(obs[5].get());
  EXPECT_EQ(pinned->getObsType(), ObsType::Plank);
  EXPECT_TRUE(pinned->getNail()->isVisible());
  EXPECT_FALSE(fixed->getNail()->isVisible());
  EXPECT_EQ(obs[7]->getRotation(), 45);

  // The pinned plank swings on an anchor of its own once the field is in the world.
  frames(2);
  ASSERT_EQ(field->getJoints().size(), 1u);
  EXPECT_TRUE(pinned->getBody()->isDynamic());
  EXPECT_FALSE(fixed->getBody()->isDynamic());
  // The stone keeps turning, the starfish moves out and back.
  frames(60);
  EXPECT_NE(obs[6]->getRotation(), 0);
  EXPECT_GT(obs[7]->getPositionX(), 380);
}

TEST_F(LevelLoad, PinnedPlankTurnsWhenHitAndStaysOnItsNail) {
  ASSERT_TRUE(start("odd", 18));
  auto* plank = static_cast<Plank*>(field->getObstacles()[4].get());
  eng::Vec2 nail = plank->getPosition();
  // The plank lies at (240, 500) across the cue ball's path; a shot to its right half.
  drag(eng::Vec2(300, 400), eng::Vec2(300 - 15, 400 - 100));
  frames(90);
  EXPECT_GT(std::fabs(plank->getRotation()), 1.0f);
  EXPECT_LT(plank->getPosition().distance(nail), 1.0f);
}

// Levels that cannot be played are refused with one log line naming the file: a level whose
// file is not there (neither in the fixture nor in the game's assets behind it) and the broken
// maps of the fixture.
struct Refused {
  int level;
  const char* why;
};

class RefusedLevel : public LevelTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedLevel, GivesNoSceneAndOneLogLine) {
  useFixture("refused");
  const Refused& c = GetParam();
  EXPECT_EQ(GameScene::createWithLv(c.level), nullptr);
  std::string file = "Game6_newmaps1_" + std::to_string(c.level) + ".tmx";
  EXPECT_EQ(logs.size(), 1u) << (logs.empty() ? "" : logs.front());
  EXPECT_EQ(logsMentioning(file), 1u);
  EXPECT_EQ(logsMentioning(c.why), 1u) << (logs.empty() ? "" : logs.front());
}

INSTANTIATE_TEST_SUITE_P(, RefusedLevel,
                         ::testing::Values(Refused{150, "no such level file"}, Refused{11, "\"Role\""},
                                           Refused{12, "0 cue balls"}, Refused{13, "2 cue balls"},
                                           Refused{14, "malformed"}));

// The game's own levels (when they are in the assets): each builds without a word from the
// loader, hands the first turn over, and a full shot straight up ends with the turn back or the
// level decided.
class GameLevel : public LevelTest, public ::testing::WithParamInterface<int> {};

TEST_P(GameLevel, BuildsAndPlaysAShot) {
  int level = GetParam();
  eng::FileUtils::getInstance().setSearchPaths({eng::FileUtils::findAssetsDir()});
  if (!eng::FileUtils::getInstance().isFileExist(GameMapLayer::mapFileOfLevel(level))) GTEST_SKIP() << "not in the assets";
  // With its tutorial done: the tutorial overlay would take the touches of this plain shot.
  UserData::getInstance()->setGuideLvState(level);
  scene = GameScene::createWithLv(level);
  ASSERT_NE(scene, nullptr) << (logs.empty() ? "" : logs.back());
  eng::Director::getInstance()->runWithScene(scene);
  field = scene->getMapLayer();
  cue = field->getCueBall();
  EXPECT_EQ(logsMentioning("GameMapLayer"), 0u);
  ASSERT_TRUE(runUntil([this] { return (field->getTouchEnable() && !cloudsShowing()) || field->getPowerDown(); }, 900));
  if (field->getPowerDown()) return;  // decided at the first turn start
  shoot(90);
  EXPECT_TRUE(runUntilTurn(60 * 30));
  EXPECT_EQ(count(kEvtUdpateSurplusSteps), 1u);
}

INSTANTIATE_TEST_SUITE_P(Assets, GameLevel, ::testing::Range(1, 101));

}  // namespace
}  // namespace qv::test
