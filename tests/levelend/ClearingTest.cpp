// The settlement cans: bonus balls that fall under gravity into the cans, their scores, the win
// popup request, and the skip.
#include <set>

#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"
#include "game/level/GameClearing.h"
#include "tests/levelend/EndFixture.h"

namespace qv::test {
namespace {

class ClearingTest : public EndTest {
 public:
  void SetUp() override {
    EndTest::SetUp();
    clearing = GameClearing::create();
    ASSERT_NE(clearing, nullptr);
    scene->addChild(clearing);
    // Where the HUD's step counter stands during the count-down.
    counter = eng::Node::create();
    counter->setPosition(240, 533);
    scene->addChild(counter);
  }

  void popBall() { MsgManager::getInstance()->sendMsg(kEvtPopWinBall, counter); }
  bool clearingOnScene() const {
    for (eng::Node* n : scene->getChildren())
      if (n == clearing) return true;
    return false;
  }
  std::vector<int> scores() const {
    std::vector<int> out;
    for (const Recorded* r : all(kEvtUdpateDistanceScore)) out.push_back(static_cast<int>(r->value));
    return out;
  }
  static bool isCanScore(int s) { return s == 500 || s == 1000 || s == 2000; }

  GameClearing* clearing = nullptr;
  eng::Node* counter = nullptr;
};

TEST_F(ClearingTest, EveryBallLandsInACanAndTheWinPopupIsAskedForTwoSecondsLater) {
  eng::RefPtr<GameClearing> keep(clearing);
  frames(framesFor(1.1f));
  for (int i = 0; i < 3; ++i) {
    popBall();
    frames(30);
  }
  EXPECT_EQ(clearing->getPopped(), 3);
  ASSERT_TRUE(runUntil([&] { return count(kEvtShowWinLayer) > 0; }, framesFor(10))) << "no win popup asked for";

  std::vector<int> s = scores();
  ASSERT_EQ(s.size(), 3u);
  for (int v : s) EXPECT_TRUE(isCanScore(v)) << v;
  EXPECT_EQ(clearing->getScored(), 3);
  // Balls were launched from the counter, above the cans.
  for (const auto& ball : clearing->getBalls()) EXPECT_FALSE(ball->isVisible());
  const uint64_t lastLanding = all(kEvtUdpateDistanceScore).back()->frame;
  EXPECT_EQ(all(kEvtShowWinLayer).front()->frame - lastLanding, static_cast<uint64_t>(framesFor(2.0f)));
  EXPECT_EQ(count(kEvtShowWinLayer), 1u);
  EXPECT_EQ(count(kEvtFastClearing), 0u);

  // The cans sink and the layer goes 2.5 s after the last landing.
  frames(static_cast<int>(lastLanding + framesFor(2.4f) - frameNow()));
  EXPECT_TRUE(clearingOnScene());
  frames(framesFor(0.3f));
  EXPECT_FALSE(clearingOnScene());
  // Balls popped after the layer went find no listener.
  popBall();
  frames(framesFor(3));
  EXPECT_EQ(scores().size(), 3u);
  EXPECT_EQ(count(kEvtShowWinLayer), 1u);
}

TEST_F(ClearingTest, CanUnderAPoint) {
  const float d[6] = {clearing->getDividerX(0), clearing->getDividerX(1), clearing->getDividerX(2),
                      clearing->getDividerX(3), clearing->getDividerX(4), clearing->getDividerX(5)};
  EXPECT_FLOAT_EQ(d[0], 6.0f);
  EXPECT_FLOAT_EQ(d[5], 474.0f);
  struct Case {
    float x;
    int can;
  };
  const Case cases[] = {
      {52, 0},  {152, 1}, {240, 2}, {328, 3}, {428, 4},
      // On a divider: the leftmost can, except the fifth divider and beyond.
      {d[0], 0}, {d[1], 0}, {d[2], 0}, {d[3], 0}, {d[4], 4}, {d[5], 4},
      // Outside the dividers.
      {0, 0},   {479, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clearing->canIndexAt(c.x), c.can) << "x = " << c.x;
  }
}

TEST_F(ClearingTest, ABallFallingStraightScoresTheCanBelowIt) {
  struct Case {
    float x;
    int score;
  };
  const Case cases[] = {{52, 500}, {152, 1000}, {240, 2000}, {328, 1000}, {428, 500}};
  for (const Case& c : cases) {
    // A layer of its own each time: the first landing of a lone ball ends a settlement.
    clearing->removeFromParent();
    clearing = GameClearing::create();
    scene->addChild(clearing);
    const size_t before = scores().size();
    counter->setPosition(c.x, 400);
    popBall();
    eng::Sprite* ball = clearing->getBalls().back().get();
    auto* body = dynamic_cast<eng::PhysicsBody*>(ball->getComponent(eng::PhysicsBody::COMPONENT_NAME));
    ASSERT_NE(body, nullptr);
    body->setVelocity(eng::Vec2::ZERO);
    body->setAngularVelocity(0);
    ASSERT_TRUE(runUntil([&] { return scores().size() > before; }, framesFor(3))) << "x = " << c.x;
    EXPECT_EQ(scores().back(), c.score) << "x = " << c.x;
    // Landing on its can, between the dividers, well below the counter.
    EXPECT_LT(ball->getPositionY() - 500.0f, GameClearing::kLandingY);
    EXPECT_FALSE(ball->isVisible());
  }
}

TEST_F(ClearingTest, SkipScoresTheBallsInTheAirOnceAndHandsOverToTheHud) {
  eng::RefPtr<GameClearing> keep(clearing);
  for (int i = 0; i < 3; ++i) {
    popBall();
    frames(30);
  }
  ASSERT_TRUE(runUntil([&] { return clearing->getScored() > 0; }, framesFor(5)));
  ASSERT_EQ(clearing->getScored(), 1) << "the next balls are still in the air";
  tap(eng::Vec2(240, 400));

  EXPECT_TRUE(clearing->getSkipping());
  EXPECT_EQ(count(kEvtFastClearing), 1u);
  // The landed ball keeps its one score; the two in the air get one each from the can table.
  std::vector<int> s = scores();
  ASSERT_EQ(s.size(), 3u);
  for (int v : s) EXPECT_TRUE(isCanScore(v)) << v;
  for (const auto& ball : clearing->getBalls()) EXPECT_FALSE(ball->isVisible());
  EXPECT_FALSE(clearingOnScene());

  // Nothing more comes from it: no second skip, no late landing, no win request of its own.
  tap(eng::Vec2(240, 400));
  popBall();
  frames(framesFor(5));
  EXPECT_EQ(scores().size(), 3u);
  EXPECT_EQ(count(kEvtFastClearing), 1u);
  EXPECT_EQ(count(kEvtShowWinLayer), 0u);
}

TEST_F(ClearingTest, SkipBeforeAnyBallOnlyHandsOver) {
  frames(10);
  tap(eng::Vec2(100, 700));
  EXPECT_EQ(count(kEvtFastClearing), 1u);
  EXPECT_TRUE(scores().empty());
  EXPECT_FALSE(clearingOnScene());
}

TEST_F(ClearingTest, CansAndDividersAreBuiltAsLaidOut) {
  ASSERT_EQ(clearing->getCans().size(), 10u);
  ASSERT_EQ(clearing->getDividers().size(), 6u);
  for (eng::Node* divider : clearing->getDividers()) {
    auto* body = dynamic_cast<eng::PhysicsBody*>(divider->getComponent(eng::PhysicsBody::COMPONENT_NAME));
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isDynamic());
    EXPECT_EQ(body->getCategoryBitmask(), 1u);
    EXPECT_EQ(divider->getLocalZOrder(), GameClearing::kDividerZ);
  }
  // The cans rise by 120 from y = -40 (the purple ones last, 0.4 s late, 1 s each).
  frames(framesFor(1.6f));
  for (eng::Sprite* can : clearing->getCans()) EXPECT_NEAR(can->getPositionY(), 80.0f, 0.5f);
  const float xs[5] = {52, 152, 240, 328, 428};
  for (size_t i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(clearing->getCans()[i]->getPositionX(), xs[i / 2]);
}

}  // namespace
}  // namespace qv::test
