// The cue ball's colour skills: choosing, the first collision, spending.
#include "tests/field/FieldFixture.h"

namespace qv::fieldtest {
namespace {

using eng::Vec2;

class SkillTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    cue = addBall(BALL_RED, {240, 200});
    cue->setPlayerBall();
    cue->setRecordPosition({240, 200});
    frames(1);
    posted.clear();
  }
  float circleRadius() const {
    return static_cast<eng::PhysicsShapeCircle*>(cue->getBody()->getShapes()[0].get())->getRadius();
  }
  Ball* cue = nullptr;
};

TEST_F(SkillTest, ChoosingAColourChangesTheBallOnce) {
  struct Row {
    const char* event;
    BallColor kind;
    float radius;
    int arrow;
  } rows[] = {{kEvtSelectSkillYellow, BALL_YELLOW, 32.5f, 1},
              {kEvtSelectSkillBlue, BALL_BLUE, 17.5f, 2},
              {kEvtSelectSkillPurple, BALL_PURPLE, 25, 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.event);
    posted.clear();
    MsgManager::getInstance()->sendMsg(r.event);
    MsgManager::getInstance()->sendMsg(r.event);  // the same colour again changes nothing
    EXPECT_EQ(cue->getBallColor(), r.kind);
    EXPECT_TRUE(cue->getSkillArmed());
    EXPECT_EQ(values(kEvtTransArrow), std::vector<intptr_t>{r.arrow});
    ASSERT_EQ(cue->getBody()->getShapes().size(), 1u);
    EXPECT_FLOAT_EQ(circleRadius(), r.radius);
    EXPECT_EQ(cue->getBody()->getCategoryBitmask(), 3u);
    EXPECT_EQ(cue->getBody()->getContactTestBitmask(), 6u);
    EXPECT_EQ(cue->getBody()->getCollisionBitmask(), 7u);
    EXPECT_NEAR(cue->getBody()->getMass(), 1 + eng::kPi * r.radius * r.radius * 0.0005f, 1e-4);
    // Red takes it back before the shot.
    MsgManager::getInstance()->sendMsg(kEvtSelectSkillRed);
    EXPECT_EQ(cue->getBallColor(), BALL_RED);
    EXPECT_FALSE(cue->getSkillArmed());
    EXPECT_EQ(values(kEvtTransArrow), (std::vector<intptr_t>{r.arrow, 0}));
    EXPECT_FLOAT_EQ(circleRadius(), 25);
  }
  EXPECT_EQ(count(kEvtUseSkillDone), 0);
}

// Each skill at the first collision after the shot, and once only.
TEST_F(SkillTest, FirstCollisionFiresTheSkillOnce) {
  const Vec2 shot{0, 1000};
  struct Row {
    const char* select;
    const char* effect;  // posted at the collision (or at the shot for blue)
    float speedFactor;   // velocity after the skill, as a share of the launch impulse / mass
    bool spentAtOnce;
  } rows[] = {{kEvtSelectSkillYellow, kEvtSkillYellowWave, 1.3f, false},
              {kEvtSelectSkillBlue, kEvtSkillBlueEffect, -0.3f, false},
              {kEvtSelectSkillPurple, kEvtSkillPurpleEffect, 0.0f, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.select);
    MsgManager::getInstance()->sendMsg(r.select);
    posted.clear();
    cue->applyImpulse(shot);
    EXPECT_TRUE(cue->getPullFlag());
    const float mass = cue->getBody()->getMass();
    EXPECT_EQ(count(kEvtSkillBlueEffect, cue), r.effect == kEvtSkillBlueEffect ? 1 : 0);
    if (r.effect == kEvtSkillYellowWave) {
      EXPECT_TRUE(cue->getYellowWave()->isVisible());
    }

    // The collision: the velocity at that moment is the launch velocity (no damping yet).
    cue->setVelocity(shot / mass);
    cue->setCollided();
    cue->setCollided();  // a second contact before the skill has run
    EXPECT_EQ(count(r.effect), 1);
    if (r.effect == kEvtSkillYellowWave) {
      EXPECT_EQ(posted.back().object, cue->getYellowWave());
      EXPECT_FALSE(cue->getYellowWave()->isVisible());
    }
    if (r.effect == kEvtSkillPurpleEffect) {
      EXPECT_EQ(posted.back().object, cue);
    }
    eng::Director::getInstance()->mainLoop();  // 0.01 s later: the skill runs
    EXPECT_FALSE(cue->getSkillArmed());
    EXPECT_NEAR(cue->getVelocity().y, shot.y / mass * r.speedFactor, 0.5f);
    EXPECT_NEAR(cue->getVelocity().x, 0, 1e-3);
    EXPECT_EQ(count(kEvtUseSkillDone), r.spentAtOnce ? 1 : 0);
    if (r.spentAtOnce) {
      EXPECT_EQ(cue->getBallColor(), BALL_RED);
    }

    // Later contacts of the same shot are plain.
    const size_t before = posted.size();
    cue->setCollided();
    frames(2);
    EXPECT_EQ(count(r.effect), 1);
    (void)before;

    // The run ends (a ball stopped dead by its purple hit, too) and the skill is spent once.
    framesUntil([&] { return !cue->getMoving(); }, 3000);
    EXPECT_FALSE(cue->getMoving());
    EXPECT_EQ(count(kEvtBallStopMoving, cue), 1);
    EXPECT_EQ(count(kEvtUseSkillDone), 1);
    EXPECT_EQ(cue->getBallColor(), BALL_RED);
    EXPECT_FALSE(cue->getPullFlag());
  }
}

TEST_F(SkillTest, SkilledShotThatHitsNothingIsSpentWhenTheBallStops) {
  MsgManager::getInstance()->sendMsg(kEvtSelectSkillYellow);
  posted.clear();
  cue->applyImpulse({0, 800});
  frames(60);
  EXPECT_EQ(cue->getBallColor(), BALL_YELLOW);
  EXPECT_EQ(count(kEvtUseSkillDone), 0);
  framesUntil([&] { return !cue->getMoving(); });
  EXPECT_EQ(cue->getBallColor(), BALL_RED);
  EXPECT_EQ(count(kEvtUseSkillDone), 1);
  EXPECT_EQ(values(kEvtTransArrow), std::vector<intptr_t>{0});
  EXPECT_FALSE(cue->getYellowWave()->isVisible());
}

TEST_F(SkillTest, YellowWavePointsAlongTheShot) {
  MsgManager::getInstance()->sendMsg(kEvtSelectSkillYellow);
  struct Row {
    Vec2 impulse;
    float rotation;
  } rows[] = {{{0, 100}, 0}, {{100, 0}, 90}, {{0, -100}, -180}, {{-100, 0}, -90}};
  for (const Row& r : rows) {
    cue->showSkillYellowWave(r.impulse);
    EXPECT_NEAR(cue->getYellowWave()->getRotation(), r.rotation, 1e-3) << r.impulse.x << "," << r.impulse.y;
  }
}

TEST_F(SkillTest, PushesOnTheWayAreNotShots) {
  MsgManager::getInstance()->sendMsg(kEvtSelectSkillBlue);
  cue->applyImpulse({0, 1000});
  posted.clear();
  cue->applyImpulse({1000, 0}, false);  // wind
  EXPECT_EQ(cue->getLastImpulse(), Vec2(0, 1000));
  EXPECT_EQ(count(kEvtSkillBlueEffect), 0);
}

TEST_F(SkillTest, PlainShotSpendsNothing) {
  cue->applyImpulse({0, 800});
  cue->setCollided();
  frames(1);
  framesUntil([&] { return !cue->getMoving(); });
  EXPECT_EQ(count(kEvtUseSkillDone), 0);
  EXPECT_EQ(count(kEvtSkillYellowWave) + count(kEvtSkillPurpleEffect) + count(kEvtSkillBlueEffect), 0);
}

}  // namespace
}  // namespace qv::fieldtest
