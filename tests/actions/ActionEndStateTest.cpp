// Every kind of action ends on its exact end state after exactly its duration in frames, and
// the in-between states that designers rely on (half-way points, the short way round).
#include <cmath>
#include <functional>
#include <ostream>

#include "tests/actions/ActionFixture.h"

using namespace eng;

namespace {

// One row of the table test. The rows are built before the fixture has a scene running, so a row
// holds functions and the test body calls them in the order setup, make, check, creating the
// action only then.
struct EndCase {
  const char* name;
  // Must equal the length of the action that make builds, because the test works out its frame
  // count from this number and does not ask the action. Zero stands for an action that is over in
  // its first frame.
  float seconds;
  std::function<void(Node*)> setup;
  std::function<Action*()> make;
  std::function<void(Node*)> check;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing row is reported by its
// name and not as a dump of the object's bytes.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

void pos(Node* n, float x, float y) { n->setPosition(x, y); }

// Compares floats with no tolerance: an action passes only if it leaves exactly the expected
// value, so a rounding error in its last step fails the row.
void expectPos(Node* n, float x, float y) {
  EXPECT_EQ(n->getPositionX(), x);
  EXPECT_EQ(n->getPositionY(), y);
}

// The x values swing from side to side while y climbs by 100. Only the last point decides the end
// state: the CardinalSplineBy row starts at (100, 50), adds (40, 900) and expects (140, 950).
const std::vector<Vec2> kRisingPath = {{0, 0},   {40, 100},  {-40, 200}, {40, 300}, {-40, 400},
                                       {40, 500}, {-40, 600}, {40, 700},  {-40, 800}, {40, 900}};

// Expected values are absolute even for the relative actions, so they must be changed together
// with the row's setup. RotateBy, for instance, goes from 15 by 720 to 735 and is not folded back
// into one turn, and TintByClamps reaches 0 + 300 in blue, which stops at 255.
std::vector<EndCase> endCases() {
  return {
      {"MoveBy", 1, [](Node* n) { pos(n, 10, 20); }, [] { return MoveBy::create(1, {30, -60}); },
       [](Node* n) { expectPos(n, 40, -40); }},
      // Values that do not survive start + (end - start) in floating point.
      {"MoveTo", 2, [](Node* n) { pos(n, 0.1f, 0.7f); }, [] { return MoveTo::create(2, {0.3f, 123.45f}); },
       [](Node* n) { expectPos(n, 0.3f, 123.45f); }},
      {"JumpBy", 0.5f, [](Node* n) { pos(n, 5, 5); }, [] { return JumpBy::create(0.5f, {100, 0}, 50, 3); },
       [](Node* n) { expectPos(n, 105, 5); }},
      {"JumpTo", 1, [](Node* n) { pos(n, 0.1f, 0.2f); }, [] { return JumpTo::create(1, {33.3f, 44.4f}, 80, 2); },
       [](Node* n) { expectPos(n, 33.3f, 44.4f); }},
      {"BezierBy", 1, [](Node* n) { pos(n, 1, 2); },
       [] { return BezierBy::create(1, {{0, 100}, {100, 100}, {100, 0}}); }, [](Node* n) { expectPos(n, 101, 2); }},
      {"BezierTo", 1.5f, [](Node* n) { pos(n, 0.3f, 0.9f); },
       [] { return BezierTo::create(1.5f, {{240, 400}, {240, 400}, {7.7f, 8.8f}}); },
       [](Node* n) { expectPos(n, 7.7f, 8.8f); }},
      {"CardinalSplineBy", 10, [](Node* n) { pos(n, 100, 50); },
       [] { return CardinalSplineBy::create(10, kRisingPath, 0); }, [](Node* n) { expectPos(n, 140, 950); }},
      {"CardinalSplineTo", 1, [](Node* n) { pos(n, 0, 0); },
       [] { return CardinalSplineTo::create(1, {{0, 0}, {50.5f, 80}, {120.1f, 30.3f}}, 0.5f); },
       [](Node* n) { expectPos(n, 120.1f, 30.3f); }},
      {"CatmullRomBy", 0.75f, [](Node* n) { pos(n, 3, 4); },
       [] { return CatmullRomBy::create(0.75f, {{0, 0}, {10, 10}, {20, 0}, {30, -10}}); },
       [](Node* n) { expectPos(n, 33, -6); }},
      {"ScaleTo", 0.5f, [](Node* n) { n->setScale(0.3f); }, [] { return ScaleTo::create(0.5f, 2.5f); },
       [](Node* n) {
         EXPECT_EQ(n->getScaleX(), 2.5f);
         EXPECT_EQ(n->getScaleY(), 2.5f);
       }},
      {"ScaleToXY", 1, [](Node* n) { n->setScale(0.1f, 0.2f); }, [] { return ScaleTo::create(1, 0.3f, 1.7f); },
       [](Node* n) {
         EXPECT_EQ(n->getScaleX(), 0.3f);
         EXPECT_EQ(n->getScaleY(), 1.7f);
       }},
      {"ScaleBy", 1, [](Node* n) { n->setScale(1.5f); }, [] { return ScaleBy::create(1, 2); },
       [](Node* n) {
         EXPECT_EQ(n->getScaleX(), 3.0f);
         EXPECT_EQ(n->getScaleY(), 3.0f);
       }},
      {"ScaleByXY", 1, [](Node* n) { n->setScale(1, 4); }, [] { return ScaleBy::create(1, 2, 0.5f); },
       [](Node* n) {
         // 1 × 2 and 4 × 0.5 both give 2. Were the two factors swapped, the result would be 0.5
         // and 8, so the uneven start scale tells the axes apart.
         EXPECT_EQ(n->getScaleX(), 2.0f);
         EXPECT_EQ(n->getScaleY(), 2.0f);
       }},
      {"RotateToThroughZero", 1, [](Node* n) { n->setRotation(10); }, [] { return RotateTo::create(1, 350); },
       [](Node* n) { EXPECT_EQ(n->getRotation(), 350.0f); }},
      {"RotateToFromManyTurns", 1, [](Node* n) { n->setRotation(730); }, [] { return RotateTo::create(1, 20); },
       [](Node* n) { EXPECT_EQ(n->getRotation(), 20.0f); }},
      {"RotateBy", 2, [](Node* n) { n->setRotation(15); }, [] { return RotateBy::create(2, 720); },
       [](Node* n) { EXPECT_EQ(n->getRotation(), 735.0f); }},
      {"FadeIn", 0.3f, [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.3f); },
       [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
      {"FadeOut", 0.2f, [](Node* n) {}, [] { return FadeOut::create(0.2f); },
       [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
      {"FadeTo", 1, [](Node* n) { n->setOpacity(7); }, [] { return FadeTo::create(1, 128); },
       [](Node* n) { EXPECT_EQ(n->getOpacity(), 128); }},
      {"TintTo", 0.6f, [](Node* n) {}, [] { return TintTo::create(0.6f, 10, 200, 30); },
       [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(10, 200, 30)); }},
      {"TintByClamps", 1, [](Node* n) { n->setColor({200, 100, 0}); }, [] { return TintBy::create(1, -100, 50, 300); },
       [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(100, 150, 255)); }},
      {"DelayTime", 1, [](Node* n) { pos(n, 9, 9); }, [] { return DelayTime::create(1); },
       [](Node* n) { expectPos(n, 9, 9); }},
      {"ZeroLengthJumpTo", 0, [](Node* n) { pos(n, 1, 1); }, [] { return JumpTo::create(0, {70, 80}, 30, 1); },
       [](Node* n) { expectPos(n, 70, 80); }},
      {"Place", 0, [](Node* n) {}, [] { return Place::create({12.5f, -3}); }, [](Node* n) { expectPos(n, 12.5f, -3); }},
      {"Hide", 0, [](Node* n) {}, [] { return Hide::create(); }, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
      {"Show", 0, [](Node* n) { n->setVisible(false); }, [] { return Show::create(); },
       [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
      {"ToggleVisibility", 0, [](Node* n) {}, [] { return ToggleVisibility::create(); },
       [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
      // Eased and composed actions end exactly where their inner actions would.
      {"EaseElasticOutMoveTo", 0.5f, [](Node* n) { pos(n, 0.1f, 0.1f); },
       [] { return EaseElasticOut::create(MoveTo::create(0.5f, {0.7f, 99.9f})); },
       [](Node* n) { expectPos(n, 0.7f, 99.9f); }},
      {"EaseBackInMoveTo", 1, [](Node* n) { pos(n, 0.1f, 0.1f); },
       [] { return EaseBackIn::create(MoveTo::create(1, {-0.7f, 9.9f})); }, [](Node* n) { expectPos(n, -0.7f, 9.9f); }},
      {"EaseBounceOutScaleTo", 0.5f, [](Node* n) { n->setScale(5); },
       [] { return EaseBounceOut::create(ScaleTo::create(0.5f, 1.1f)); },
       [](Node* n) { EXPECT_EQ(n->getScaleX(), 1.1f); }},
      {"SpawnUnequal", 1, [](Node* n) { pos(n, 0.1f, 0.1f); },
       [] { return Spawn::create(MoveTo::create(1, {0.3f, 0.7f}), FadeTo::create(0.5f, 3), RotateTo::create(0.3f, 45)); },
       [](Node* n) {
         // The spawn lasts as long as its longest child, 1 s or 60 frames. The fade is over after
         // 30 frames and the rotation after 18, so both must hold their end values until the move
         // is done.
         expectPos(n, 0.3f, 0.7f);
         EXPECT_EQ(n->getOpacity(), 3);
         EXPECT_EQ(n->getRotation(), 45.0f);
       }},
      {"EasedSequence", 2, [](Node* n) { pos(n, 0.1f, 0.1f); },
       [] {
         // The two moves last 1.3 + 0.7 = 2 s together, which is the row's duration. The easing
         // wraps the whole sequence, so its curve runs across the change from the first move to
         // the second, and the end must still be the second target.
         return EaseSineInOut::create(
             Sequence::create(MoveTo::create(1.3f, {0.3f, 0.3f}), MoveTo::create(0.7f, {0.9f, -0.2f})));
       },
       [](Node* n) { expectPos(n, 0.9f, -0.2f); }},
  };
}

// Joining the fixture with the parameter interface gives each row its own SetUp and TearDown, so
// no node or action carries over from one row to the next.
class ActionEndState : public ActionFixture, public ::testing::WithParamInterface<EndCase> {};

// Pins the duration from both sides: the action must still be registered one frame before its end
// and gone one frame later, and only then is the end state compared.
TEST_P(ActionEndState, EndsExactlyAfterItsDurationInFrames) {
  const EndCase& c = GetParam();
  Node* n = addNode();
  // Has to come before runAction, so that the action starts from the row's state.
  c.setup(n);
  Action* a = c.make();
  // A fatal check, so that a failed create ends the test here and a null action never reaches
  // runAction.
  ASSERT_NE(a, nullptr);
  n->runAction(a);
  // A duration of d seconds takes round(d × 60) frames; an instant one frame.
  int expected = std::max(1, static_cast<int>(std::lround(c.seconds * 60)));
  // A row of 0.75 s expects 45 frames, so 44 run here and the last one below. For an instant
  // action expected is 1 and no frame runs here, which is why the early-finish check is skipped
  // for it.
  frames(expected - 1);
  if (expected > 1) {
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "finished early";
  }
  frames(1);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << "still running after its duration";
  c.check(n);
}

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits and underscores only, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Kinds, ActionEndState, ::testing::ValuesIn(endCases()),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

using ActionMidway = ActionFixture;

TEST_F(ActionMidway, LinearActionsAreHalfWayAtHalfTime) {
  Node* move = addNode();
  move->setPosition(10, 10);
  move->runAction(MoveBy::create(1, {30, -20}));
  Node* jump = addNode();
  jump->runAction(JumpBy::create(1, {100, 40}, 50, 1));
  Node* fade = addNode();
  fade->runAction(FadeTo::create(1, 55));
  Node* tint = addNode();
  tint->setColor({0, 0, 0});
  tint->runAction(TintTo::create(1, 200, 100, 50));
  frames(30);
  // 10 + 30 / 2 = 25 and 10 - 20 / 2 = 0.
  EXPECT_FLOAT_EQ(move->getPositionX(), 25);
  EXPECT_FLOAT_EQ(move->getPositionY(), 0);
  // The top of a single jump: the full height plus half the rise.
  EXPECT_FLOAT_EQ(jump->getPositionX(), 50);
  EXPECT_FLOAT_EQ(jump->getPositionY(), 70);
  // The fade starts from the new node's full opacity: (255 + 55) / 2 = 155.
  EXPECT_EQ(fade->getOpacity(), 155);
  EXPECT_EQ(tint->getColor(), Color3B(100, 50, 25));
}

TEST_F(ActionMidway, RotateToTurnsTheShortWay) {
  struct Turn {
    float from, to, halfWay;
  };
  // Half way is the start plus half of the shortest turn. From 730 to 20 the start counts as 10,
  // the turn is +10 and half way is 735; from -170 to 170 the turn is -20 and half way is -180.
  const Turn turns[] = {
      {10, 350, 0},     // through 0, not the long way round
      {350, 10, 360},   // and the other way
      {730, 20, 735},   // the start's extra turns do not count
      {0, 270, -45},    // 270 clockwise is 90 counter-clockwise
      {-170, 170, -180},
      {90, 90, 90},
  };
  for (const Turn& turn : turns) {
    Node* n = addNode();
    n->setRotation(turn.from);
    n->runAction(RotateTo::create(1, turn.to));
    frames(30);
    EXPECT_NEAR(n->getRotation(), turn.halfWay, 1e-3) << turn.from << " -> " << turn.to;
    frames(30);
    // The end is the target as it was given, not start plus turn: 350 to 10 passes 360 half way,
    // yet must read 10 and not 370.
    EXPECT_EQ(n->getRotation(), turn.to);
  }
}

TEST_F(ActionMidway, RelativeMovesStackAndKeepTheirCourse) {
  Node* both = addNode();
  both->runAction(MoveBy::create(1, {10, 0}));
  // With no height and no jumps only the displacement is left, so this action adds to y while the
  // MoveBy adds to x.
  both->runAction(JumpBy::create(0.5f, {0, 10}, 0, 0));
  Node* pushed = addNode();
  pushed->runAction(MoveBy::create(1, {60, 0}));
  frames(30);
  // The node is at 30 here and goes to 130; the remaining half adds 30 more, giving 160. An action
  // that set start plus progress in each frame would undo the push and end at 60.
  pushed->setPositionX(pushed->getPositionX() + 100);  // something else moves it meanwhile
  frames(30);
  EXPECT_FLOAT_EQ(both->getPositionX(), 10);
  EXPECT_FLOAT_EQ(both->getPositionY(), 10);
  EXPECT_FLOAT_EQ(pushed->getPositionX(), 160);
}

TEST(CardinalSpline, PassesThroughEveryPointAndTensionOneGoesStraight) {
  const std::vector<Vec2> points = {{0, 0}, {50, 80}, {120, 30}, {60, -40}};
  for (float tension : {0.0f, 0.5f, 1.0f}) {
    RefPtr<CardinalSplineTo> spline(CardinalSplineTo::create(1, points, tension));
    ASSERT_TRUE(spline);
    for (size_t i = 0; i < points.size(); ++i) {
      // Four points make three segments, so point i lies at i / 3 of the way.
      Vec2 p = spline->pointAt(static_cast<float>(i) / 3);
      EXPECT_NEAR(p.x, points[i].x, 1e-3) << "tension " << tension << " point " << i;
      EXPECT_NEAR(p.y, points[i].y, 1e-3) << "tension " << tension << " point " << i;
    }
  }
  RefPtr<CardinalSplineTo> straight(CardinalSplineTo::create(1, points, 1));
  Vec2 mid = straight->pointAt(0.5f);  // the middle of the middle segment
  // The middle segment runs from (50, 80) to (120, 30), so its middle is (85, 55).
  EXPECT_NEAR(mid.x, 85, 1e-3);
  EXPECT_NEAR(mid.y, 55, 1e-3);
  // Tension 0 rounds the corner: the curve overshoots the straight chord near a sharp point.
  RefPtr<CatmullRomTo> round(CatmullRomTo::create(1, points));
  // The usual Catmull-Rom weights give y = (9 × (80 + 30) - 0 + 40) / 16, about 64.4, well beyond
  // the margin of 1.
  EXPECT_GT(std::abs(round->pointAt(0.5f).y - 55), 1.0f);
}

}  // namespace
