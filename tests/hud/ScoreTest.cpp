// The score: the red ball's grade bonus, combos and their coins, the bar with its star marks,
// and what target balls drop.
#include "engine/scene/LabelAtlas.h"
#include "engine/ui/LoadingBar.h"
#include "game/field/DropItem.h"
#include "tests/hud/HudFixture.h"

namespace qv::hudtest {
namespace {

// Drives a HUD through posted events and direct calls, then reads back its score, level coins,
// star marks and child nodes. Each test calls make() before it touches hud, and a grade is stored
// before that. Some results change within the call and others only once seconds() or frames() has
// run, so where a check stands among those calls is part of what it proves. Children are counted
// by name rather than just looked up, so that a notice or glow added twice fails too.
size_t childrenNamed(const eng::Node* parent, const std::string& name) {
  size_t n = 0;
  for (const eng::Node* c : parent->getChildren())
    if (c->getName() == name) ++n;
  return n;
}

// The points are what is posted; score is the total expected from them, and keyScore what one key
// then adds. At grade 21 the bonus is 20 x 5 % = 100 %, so 100 points become 200 and a key's 500
// become 1000.
struct GradeCase {
  int grade, points, score, keyScore;
};
void PrintTo(const GradeCase& c, std::ostream* os) { *os << "grade " << c.grade << ", " << c.points << " points"; }
class GradeBonus : public HudTest, public ::testing::WithParamInterface<GradeCase> {};

TEST_P(GradeBonus, RaisesEveryScore) {
  const GradeCase& c = GetParam();
  eng::SettingsStore::getInstance().setIntegerForKey(keys::kBallRedGrade, c.grade);
  ASSERT_NE(make(16), nullptr);
  post(kEvtUdpateDistanceScore, c.points);
  EXPECT_EQ(hud->getScore(), c.score);
  post(kEvtGetAKey);  // a key is worth 500 before the bonus
  // The key is measured as a gain, apart from the distance points. At grade 2 it is a full 525
  // although 100 points gave 104: in single precision 500 x 1.05f rounds to exactly 525, while 100
  // x 1.05f stays just under 105 and is cut.
  EXPECT_EQ(hud->getScore() - c.score, c.keyScore);
}

// (g - 1) x 5 % up to grade 39, 10 g - 200 % from 40 on (the two meet at 200 %); fractions go,
// in single precision (1.05f lies just below 1.05: 100 points at grade 2 are 104).
INSTANTIATE_TEST_SUITE_P(HudScore, GradeBonus,
                         ::testing::Values(GradeCase{1, 100, 100, 500}, GradeCase{2, 100, 104, 525},
                                           GradeCase{21, 100, 200, 1000}, GradeCase{39, 100, 290, 1450},
                                           GradeCase{40, 100, 300, 1500}, GradeCase{41, 100, 310, 1550},
                                           GradeCase{50, 100, 400, 2000}));

TEST_F(HudTest, TheBonusDropsFractions) {
  eng::SettingsStore::getInstance().setIntegerForKey(keys::kBallRedGrade, 2);
  ASSERT_NE(make(7), nullptr);
  post(kEvtUdpateDistanceScore, 7);  // 7.35
  post(kEvtUdpateDistanceScore, 19);  // 19.95
  // Each event is cut on its own: 7.35 gives 7 and 19.95 gives 19, so 26. Cutting only the sum,
  // 27.3, would give 27.
  EXPECT_EQ(hud->getScore(), 7 + 19);
}

TEST_F(HudTest, ABallCountedDuringACombo) {
  ASSERT_NE(make(7, true), nullptr);
  // These steps run while the shot is still going on, so the combo can be seen before the stopping
  // balls clear it.
  shot([this] {
    knockOut(250);  // counted while the combo is still 1: plain points
    EXPECT_EQ(hud->getScore(), 250);
    post(kEvtBallOutScreen);
    post(kEvtBallOutScreen);
    EXPECT_EQ(text(hud->getComboLabel()), "1/2");
    EXPECT_TRUE(hud->getComboPanelShown());
    knockOut(250);  // counted with two out: x 1.2
    seconds(0.1f);
    // The second ball brings 250 x 1.2 = 300; the 250 already scored is not raised afterwards.
    EXPECT_EQ(hud->getScore(), 250 + 300);
  });
  // The coins come when the balls stop, with the notice.
  EXPECT_EQ(hud->getLevelCoins(), 5);
  // The combo starts again from nothing for the next shot. The 5 coins are the pay for two balls
  // out, so the two knockOut() calls did not lengthen the combo: four would have paid 30.
  EXPECT_EQ(hud->getComboCount(), 0);
  EXPECT_FALSE(hud->getComboPanelShown());
  EXPECT_EQ(childrenNamed(hud, "combo_wow.png"), 1u);
}

// A null notice means that none of the three pictures may appear. The coins grow up to 5 balls,
// and 7 balls pay the same 50.
struct ComboCase {
  int balls, coins;
  const char* notice;
  bool achievement;
};
void PrintTo(const ComboCase& c, std::ostream* os) { *os << c.balls << " balls out"; }
class Combo : public HudTest, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(Combo, PaysAndShowsWhenTheBallsStop) {
  const ComboCase& c = GetParam();
  ASSERT_NE(make(7), nullptr);
  shot([&] {
    for (int i = 0; i < c.balls; ++i) post(kEvtBallOutScreen);
  });
  EXPECT_EQ(hud->getLevelCoins(), c.coins);
  for (const char* n : {"combo_wow.png", "combo_oyeah.png", "combo_haolihai.png"}) {
    // All three names are checked, so a wrong notice beside the right one fails as well. The null
    // test must come first, because a std::string cannot be built from a null pointer.
    EXPECT_EQ(childrenNamed(hud, n), c.notice && std::string(c.notice) == n ? 1u : 0u) << n;
  }
  // Four balls show the same notice as five but do not earn the achievement, so the picture alone
  // would not tell the two cases apart.
  EXPECT_EQ(UserData::getInstance()->getAchievementFinishState(3), c.achievement);
  EXPECT_EQ(sceneChildren("achievement_3"), c.achievement ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(HudScore, Combo,
                         ::testing::Values(ComboCase{1, 0, nullptr, false}, ComboCase{2, 5, "combo_wow.png", false},
                                           ComboCase{3, 10, "combo_oyeah.png", false},
                                           ComboCase{4, 30, "combo_haolihai.png", false},
                                           ComboCase{5, 50, "combo_haolihai.png", true},
                                           ComboCase{7, 50, "combo_haolihai.png", true}));

TEST_F(HudTest, StarMarksSitAlongTheBarAndLightOnceEach) {
  ASSERT_NE(make(7, true), nullptr);  // stars at 800, 1400, 2000; the bar is full at 3000
  ASSERT_EQ(hud->getBarFullScore(), 3000);
  eng::ui::LoadingBar* bar = hud->getScoreBar();
  ASSERT_NE(bar, nullptr);
  // The bar is 300 wide around x 240: the marks at 800, 1400 and 2000 of 3000 along it.
  EXPECT_FLOAT_EQ(hud->getStarMark(0)->getPositionX(), 90 + 80);
  // 90 is the bar's left end, 240 - 300 / 2. A mark lies score x 300 / 3000 further on, which is
  // 140 for 1400.
  EXPECT_FLOAT_EQ(hud->getStarMark(1)->getPositionX(), 90 + 140);
  EXPECT_FLOAT_EQ(hud->getStarMark(2)->getPositionX(), 90 + 200);

  // A star counts as reached as soon as the score passes it, but its mark lights only when the
  // scrolling bar gets there. 1500 passes 800 and 1400, not 2000.
  hud->updateScore(1500);
  EXPECT_TRUE(hud->getStarReached(0));
  EXPECT_TRUE(hud->getStarReached(1));
  EXPECT_FALSE(hud->getStarReached(2));
  EXPECT_FALSE(hud->getStarLit(0)) << "the bar scrolls there";
  // 30 points a frame: the first mark at frame 27, the second at 47, the goal at 50.
  frames(30);
  // After 30 frames the bar stands at 900, past 800 and short of 1400.
  EXPECT_TRUE(hud->getStarLit(0));
  EXPECT_FALSE(hud->getStarLit(1));
  EXPECT_EQ(childrenNamed(bar->getParent(), "star_glow"), 1u) << "one glow, however long its flash lasts";
  // 55 frames in all, past the 50 that the bar needs to reach 1500, which is 50 % of 3000.
  frames(25);
  EXPECT_TRUE(hud->getStarLit(1));
  EXPECT_EQ(childrenNamed(bar->getParent(), "star_glow"), 2u);
  EXPECT_FALSE(hud->getBarScrolling());
  EXPECT_FLOAT_EQ(bar->getPercent(), 50);
  EXPECT_FALSE(hud->getStarMark(0)->isBright()) << "lit";
  EXPECT_TRUE(hud->getStarMark(2)->isBright());

}

TEST_F(HudTest, TappingAStarMarkShowsItsScore) {
  ASSERT_NE(make(7, true), nullptr);
  eng::ui::Button* mark = hud->getStarMark(1);
  // Touches are dispatched in world coordinates, while the mark's own position is relative to its
  // parent.
  const eng::Vec2 at = hud::worldOf(mark);
  eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
  d->dispatchTouch(eng::EventTouch::EventCode::BEGAN, at);
  d->dispatchTouch(eng::EventTouch::EventCode::ENDED, at);
  // The cast gives null both for a missing child and for one of another type, so the next line
  // catches either.
  auto* label = dynamic_cast<eng::LabelAtlas*>(mark->getChildByName("star_score"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "1400");
  seconds(0.7f);
  EXPECT_EQ(mark->getChildByName("star_score"), nullptr) << "it floats up and goes";
}

TEST_F(HudTest, AScoreBeyondTheFullBarLightsAllStarsAndStopsTheBar) {
  ASSERT_NE(make(7, true), nullptr);
  hud->updateScore(4500);
  seconds(3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(hud->getStarLit(i)) << i;
  // 4500 of 3000 would be 150 %; the bar is held at 100.
  EXPECT_FLOAT_EQ(hud->getScoreBar()->getPercent(), 100);
}

// --- drops ---------------------------------------------------------------------------------------

TEST_F(HudTest, DropsGoToTheLevelsCountersOrFlyToTheirButtons) {
  ASSERT_NE(make(7, true), nullptr);
  const eng::Vec2 p(240, 400);
  // The arguments are the place, the kind, the chance and the amount. The first call has a high
  // chance but nothing to drop, the second has coins but no chance.
  hud->dropFromBall(p, DROP_NONE, 99, 5);
  hud->dropFromBall(p, DROP_COIN, -1, 5);  // a chance below 0 never drops
  EXPECT_EQ(hud->getLevelCoins(), 0);
  // A chance of 99 has to act as certain here, or the exact totals below would depend on luck.
  hud->dropFromBall(p, DROP_COIN, 99, 7);
  hud->dropFromBall(p, DROP_SOUL, 99, 2);
  EXPECT_EQ(hud->getLevelCoins(), 7);
  EXPECT_EQ(hud->getLevelSouls(), 2);
  auto items = [this] {
    return std::count_if(hud->getChildren().begin(), hud->getChildren().end(),
                         [](eng::Node* c) { return dynamic_cast<DropItem*>(c) != nullptr; });
  };
  EXPECT_EQ(items(), 0) << "coins and souls show no item";

  // A hammer: in the stock at once, its count on the bar when it lands.
  hud->dropFromBall(p, DROP_HAMMER, 99, 1);
  // During the flight the stored stock is already 1 while the label still reads 0; the two agree
  // again after the landing.
  EXPECT_EQ(UserData::getInstance()->getPropHammerNum(), 1);
  EXPECT_EQ(items(), 1);
  DropItem* item = nullptr;
  for (eng::Node* c : hud->getChildren())
    if (auto* d = dynamic_cast<DropItem*>(c)) item = d;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->getDestination(), hud::worldOf(hud->getPropBox(1)));
  EXPECT_EQ(text(hud->getPropLabel(1)), "0");
  seconds(2.5f);
  EXPECT_EQ(hud->getPropHammerNum(), 1);
  EXPECT_EQ(text(hud->getPropLabel(1)), "1");
}

TEST_F(HudTest, ACountedBallDropsWhatTheMapGaveIt) {
  ASSERT_NE(make(7), nullptr);
  // What to drop travels on the ball itself, so it is set before the ball is reported.
  Ball* b = ball();
  b->setDropItemType(DROP_COIN);
  b->setDropProbability(99);
  b->setDropNum(12);
  post(kEvtKillBall, b);
  post(kEvtKillBall, b);  // reported twice, counted once
  EXPECT_EQ(hud->getLevelCoins(), 12);
  // Level 7 asks for 3 balls, so one counted ball leaves 2. Counting the repeat would leave 1 and
  // pay 24 coins.
  EXPECT_EQ(hud->getNeedCount(), 2);
  post(kEvtKillBall, ball(BALL_BLACK));  // not a target ball
  post(kEvtKillBall, ball(BALL_RED));
  // The wait gives a count that comes late the time to show.
  seconds(0.1f);
  EXPECT_EQ(hud->getNeedCount(), 2);
}

}  // namespace
}  // namespace qv::hudtest
