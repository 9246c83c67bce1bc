// The field's side of the props (hammer, hand), the drops and the cue-ball skills at their first
// collision.
#include "tests/level/LevelFixture.h"

#include "engine/scene/Sprite.h"
#include "game/field/DropItem.h"
#include "game/field/KeyHole.h"

namespace qv::test {
namespace {

// Screen points of the plain fixture (map + (0, 40)).
const eng::Vec2 kTargetOnScreen{240, 440};
const eng::Vec2 kBlackOnScreen{80, 190};
const eng::Vec2 kKeyOnScreen{400, 340};

class Props : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    ASSERT_TRUE(start("plain", 7));
  }
  size_t mapChildren() const { return field->getMap()->getChildrenCount(); }
  eng::Vec2 buttonOnScreen(const eng::Node* b) const { return field->getMap()->convertToWorldSpace(b->getPosition()); }
};

TEST_F(Props, HammerSparesBlackBallsAndEmptyGround) {
  post(kEvtUsePropHammer);
  ASSERT_TRUE(field->getHammerMode());
  EXPECT_TRUE(field->getHammer()->isVisible());
  size_t before = mapChildren();
  tap(kBlackOnScreen);
  EXPECT_EQ(mapChildren(), before + 1);  // the refusal sign
  tap(eng::Vec2(240, 650));              // nothing there
  EXPECT_TRUE(field->getHammerMode());
  EXPECT_EQ(count(kEvtUsePropHammerDone), 0u);
  EXPECT_TRUE(target(1)->getActivity());
  frames(61);
  EXPECT_EQ(mapChildren(), before);  // the sign is gone after 1 s
  EXPECT_FALSE(cue->getMoving());    // no aiming followed the taps
}

TEST_F(Props, HammerOnATargetIsSpentAtOnceAndCrushesIt08sLater) {
  post(kEvtUsePropHammer);
  tap(kTargetOnScreen);
  ASSERT_EQ(count(kEvtUsePropHammerDone), 1u);
  EXPECT_FALSE(field->getHammerMode());
  EXPECT_TRUE(target(0)->getActivity());
  uint64_t spent = last(kEvtUsePropHammerDone)->frame;
  ASSERT_TRUE(runUntilEvent(kEvtKillBall, 120));
  EXPECT_NEAR(static_cast<double>(last(kEvtKillBall)->frame - spent), 48, 1);
  EXPECT_FALSE(target(0)->getActivity());
  EXPECT_TRUE(target(0)->getIsKilledByHand());
  EXPECT_EQ(hud->getNeedCount(), 2);
  // The field shakes and the flash sits on the ball.
  frames(3);
  EXPECT_LT(field->getMap()->getScale(), 1.0f);
  EXPECT_EQ(field->getHammerEffect()->getPosition(), eng::Vec2(240, 400));
  frames(20);
  EXPECT_FLOAT_EQ(field->getMap()->getScale(), 1.0f);
}

TEST_F(Props, HammerTakesTheKeyOfAKeyHoleOnce) {
  auto* hole = obstacleOf<KeyHole>(ObsType::KeyHole);
  post(kEvtUsePropHammer);
  tap(kKeyOnScreen);
  ASSERT_TRUE(runUntilEvent(kEvtGetAKey, 120));
  EXPECT_EQ(last(kEvtGetAKey)->object, hole);
  EXPECT_FALSE(hole->getKeyState());
  frames(60);
  // A second hammer on the empty key hole does nothing.
  post(kEvtUsePropHammer);
  tap(kKeyOnScreen);
  frames(60);
  EXPECT_EQ(count(kEvtGetAKey), 1u);
  EXPECT_EQ(count(kEvtUsePropHammerDone), 1u);
  EXPECT_TRUE(field->getHammerMode());
}

TEST_F(Props, HammerShowsOnTheHudCheckBox) {
  eng::Node* box = eng::Node::create();
  box->setPosition(100, 60);
  scene->addChild(box);
  MsgManager::getInstance()->sendMsg(kEvtUsePropHammer, box);
  eng::Size size = field->getHammer()->getContentSize();
  eng::Vec2 expected = field->getMap()->convertToNodeSpace(eng::Vec2(100 + size.width / 2, 60 - size.height / 2));
  EXPECT_EQ(field->getHammer()->getPosition(), expected);
}

TEST_F(Props, HandPlacesTheCueBallAndNoPutsItBack) {
  size_t from = events.size();
  post(kEvtUsePropHand);
  ASSERT_TRUE(field->getHandMode());
  EXPECT_FALSE(cue->getBody()->isEnabled());
  // Closer than 25 + 25 + 5 to the target: refused.
  tap(kTargetOnScreen + eng::Vec2(0, 50));
  EXPECT_EQ(cue->getPosition(), eng::Vec2(240, 150));
  // Free places: the cue ball and the buttons follow each tap.
  tap(eng::Vec2(360, 600));
  EXPECT_EQ(cue->getPosition(), eng::Vec2(360, 560));
  EXPECT_EQ(field->getHandYesButton()->getPosition(), eng::Vec2(430, 560));
  EXPECT_EQ(field->getHandNoButton()->getPosition(), eng::Vec2(290, 560));
  tap(eng::Vec2(150, 650));
  EXPECT_EQ(cue->getPosition(), eng::Vec2(150, 610));
  // "No": back where it stood when the hand began, body on, buttons parked.
  tap(buttonOnScreen(field->getHandNoButton()));
  EXPECT_EQ(count(kEvtUsePropHandFailed, from), 1u);
  EXPECT_FALSE(field->getHandMode());
  EXPECT_EQ(cue->getPosition(), eng::Vec2(240, 150));
  EXPECT_TRUE(cue->getBody()->isEnabled());
  EXPECT_EQ(field->getHandNoButton()->getPosition(), eng::Vec2(-100, 0));
}

TEST_F(Props, HandYesKeepsThePlaceAndTheBallCanBeShotFromIt) {
  post(kEvtUsePropHand);
  tap(eng::Vec2(360, 600));
  tap(buttonOnScreen(field->getHandYesButton()));
  EXPECT_EQ(count(kEvtUsePropHandDone), 1u);
  EXPECT_FALSE(field->getHandMode());
  EXPECT_TRUE(cue->getBody()->isEnabled());
  EXPECT_EQ(cue->getPosition(), eng::Vec2(360, 560));
  frames(2);
  drag(eng::Vec2(300, 400), eng::Vec2(300, 300));
  frames(2);
  EXPECT_GT(cue->getPositionY(), 560);
  EXPECT_EQ(cue->getRecordPosition(), eng::Vec2(360, 560));
}

// The HUD can take the hand back (a second "use_prop_hand"): the cue ball goes back and stays
// shootable, and the buttons are parked.
TEST_F(Props, SecondHandEventGivesTheHandUp) {
  post(kEvtUsePropHand);
  tap(eng::Vec2(360, 600));
  post(kEvtUsePropHand);
  EXPECT_FALSE(field->getHandMode());
  EXPECT_EQ(cue->getPosition(), eng::Vec2(240, 150));
  EXPECT_TRUE(cue->getBody()->isEnabled());
  EXPECT_EQ(field->getHandYesButton()->getPosition(), eng::Vec2(-100, 0));
  EXPECT_EQ(count(kEvtUsePropHandFailed), 0u);
  // The hammer switched on in the middle of a hand gives it up the same way.
  post(kEvtUsePropHand);
  tap(eng::Vec2(360, 600));
  post(kEvtUsePropHammer);
  EXPECT_TRUE(field->getHammerMode());
  EXPECT_FALSE(field->getHandMode());
  EXPECT_EQ(cue->getPosition(), eng::Vec2(240, 150));
  EXPECT_TRUE(cue->getBody()->isEnabled());
}

TEST_F(Props, TutorialHandSteps) {
  post(kEvtUsePropHand);
  post(kEvtGuideHandPutdown);
  // Visible centre (240, 400) + (0, -200), in map space.
  EXPECT_EQ(cue->getPosition(), eng::Vec2(240, 160));
  post(kEvtGuideHandYes);
  EXPECT_EQ(count(kEvtUsePropHandDone), 1u);
  EXPECT_TRUE(cue->getBody()->isEnabled());
}

TEST_F(Props, DropRaisesTheStockAtOnceAndReportsItsFlight) {
  int hammers = UserData::getInstance()->getPropHammerNum();
  eng::Node* button = eng::Node::create();
  button->setPosition(400, 60);
  scene->addChild(button);
  eng::RefPtr<DropItem> item(DropItem::createWithType(DROP_HAMMER, 1, button));
  ASSERT_NE(item, nullptr);
  item->setPosition(240, 400);
  scene->addChild(item.get());
  EXPECT_EQ(UserData::getInstance()->getPropHammerNum(), hammers + 1);
  EXPECT_EQ(item->getDestination(), eng::Vec2(400, 60));
  size_t from = events.size();
  frames(85);
  EXPECT_EQ(count(kEvtRefreshLayer, from), 0u);
  ASSERT_TRUE(runUntilEvent(kEvtRefreshLayer, 10));
  EXPECT_EQ(last(kEvtRefreshLayer)->value, DROP_HAMMER);
  frames(1);
  EXPECT_EQ(item->getParent(), nullptr);

  DropItem* empty = DropItem::createWithType(DROP_NONE, 0, button);
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->getIcon()->isVisible());
  EXPECT_TRUE(empty->getBubble()->isVisible());
}

// Each skill does its thing at the cue ball's first collision (or at the shot, for blue).
struct SkillCase {
  const char* select;
  BallColor kind;
  const char* effect;  // the event of the skill
  bool atShot;         // posted at the shot rather than at the first hit
};

void PrintTo(const SkillCase& c, std::ostream* os) { *os << c.select; }

class Skill : public LevelTest, public ::testing::WithParamInterface<SkillCase> {};

TEST_P(Skill, FirstCollisionEffect) {
  const SkillCase& c = GetParam();
  ASSERT_TRUE(start("plain", 7));
  post(c.select);
  ASSERT_EQ(cue->getBallColor(), c.kind);
  size_t from = events.size();
  shoot(90);
  if (c.atShot) {
    EXPECT_EQ(count(c.effect, from), 1u);
  } else {
    EXPECT_EQ(count(c.effect, from), 0u);
    ASSERT_TRUE(runUntilEvent(c.effect, 60));
  }
  ASSERT_TRUE(runUntilTurn());
  EXPECT_EQ(count(c.effect, from), 1u);  // once per shot
  EXPECT_EQ(count(kEvtUseSkillDone, from), 1u);
  EXPECT_EQ(cue->getBallColor(), BALL_RED);
  EXPECT_EQ(last(kEvtTransArrow)->value, 0);
}

INSTANTIATE_TEST_SUITE_P(Skills, Skill,
                         ::testing::Values(SkillCase{kEvtSelectSkillYellow, BALL_YELLOW, kEvtSkillYellowWave, false},
                                           SkillCase{kEvtSelectSkillPurple, BALL_PURPLE, kEvtSkillPurpleEffect, false},
                                           SkillCase{kEvtSelectSkillBlue, BALL_BLUE, kEvtSkillBlueEffect, true}),
                         [](const auto& info) { return std::string(info.param.select).substr(13); });

TEST_F(LevelTest, YellowWaveAndPurpleShakeAreDrawnOnTheField) {
  ASSERT_TRUE(start("plain", 7));
  auto waves = [&] {
    return std::count_if(field->getMap()->getChildren().begin(), field->getMap()->getChildren().end(),
                         [](eng::Node* n) { return n->getAnchorPoint() == eng::Vec2(0.5f, 0.2f); });
  };
  post(kEvtSelectSkillYellow);
  shoot(90);
  ASSERT_TRUE(runUntilEvent(kEvtSkillYellowWave, 60));
  EXPECT_EQ(waves(), 1);  // the wave, gone after 0.2 s
  frames(15);
  EXPECT_EQ(waves(), 0);
  ASSERT_TRUE(runUntilTurn());

  post(kEvtSelectSkillPurple);
  shoot(90);
  ASSERT_TRUE(runUntilEvent(kEvtSkillPurpleEffect, 60));
  frames(3);
  EXPECT_LT(field->getMap()->getScale(), 1.0f);
  EXPECT_EQ(field->getHammerEffect()->getOpacity(), 255);
}

}  // namespace
}  // namespace qv::test
