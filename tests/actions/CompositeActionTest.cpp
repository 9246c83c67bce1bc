// Sequence, Spawn, Repeat and RepeatForever timing; clone and reverse; refused creations.
#include <cmath>
#include <functional>

#include "tests/actions/ActionFixture.h"

using namespace eng;

namespace {

// Adds a frame counter and a log of fired calls to the action fixture. Both count only frames
// stepped with runFrames; tests that step with frames() leave the counter at 0 and check positions
// or their own call counts instead.
class CompositeActions : public ActionFixture {
 protected:
  // Records the frame (counted from when the action was run) at which a call fires.
  CallFunc* mark(const std::string& name) {
    // The name is copied into the call, but the frame is read through this when the call fires, so
    // the log holds the firing frame and not the frame of creation.
    return CallFunc::create([this, name] { fired.emplace_back(name, frame); });
  }
  // Raises the counter before the frame runs, so a call fired in the first frame is logged as 1.
  // It steps one frame at a time because a single frames(n) would give the same number to every
  // call fired in it.
  void runFrames(int n) {
    for (int i = 0; i < n; ++i) {
      ++frame;
      frames(1);
    }
  }
  std::vector<std::pair<std::string, int>> fired;
  int frame = 0;
};

using Fired = std::vector<std::pair<std::string, int>>;

TEST_F(CompositeActions, SequenceSplitsTimeAndFiresEachInstantOnceAtItsBoundary) {
  Node* n = addNode();
  // At 60 frames a second each half-second move takes 30 frames, so the inner boundary falls on
  // frame 30 and the end on frame 60. Both middle calls sit on the same boundary and must fire in
  // that one frame, in list order.
  n->runAction(Sequence::create(mark("start"), MoveBy::create(0.5f, {10, 0}), mark("middle-a"), mark("middle-b"),
                                MoveBy::create(0.5f, {0, 10}), mark("end")));
  runFrames(29);
  EXPECT_LT(n->getPositionX(), 10);
  runFrames(1);
  // The first move has ended on its exact end state, and the second has not begun.
  EXPECT_EQ(n->getPosition(), Vec2(10, 0));
  // Brings the count to 70, ten frames past the end, so that a call fired a second time after the
  // end would show up in the log.
  runFrames(40);
  EXPECT_EQ(n->getPosition(), Vec2(10, 10));
  EXPECT_EQ(fired, (Fired{{"start", 1}, {"middle-a", 30}, {"middle-b", 30}, {"end", 60}}));
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(CompositeActions, OneLongFrameRunsTheWholeSequenceInOrder) {
  Node* n = addNode();
  // The parts last 0.5 + 1 + 0.25 = 1.75 s, well within the 5 s frame set below, so a single step
  // passes every boundary. The final position shows that moves skipped over in one step still
  // reach their ends.
  n->runAction(Sequence::create(MoveBy::create(0.5f, {10, 0}), mark("a"), DelayTime::create(1), mark("b"),
                                MoveBy::create(0.25f, {0, 5}), mark("c")));
  Director::getInstance()->setAnimationInterval(5);
  runFrames(1);
  EXPECT_EQ(fired, (Fired{{"a", 1}, {"b", 1}, {"c", 1}}));
  EXPECT_EQ(n->getPosition(), Vec2(10, 5));
  // The sequence is over by now; two further long frames must add nothing to the three logged
  // calls.
  runFrames(2);
  EXPECT_EQ(fired.size(), 3u);
}

TEST_F(CompositeActions, SequenceStartsEachActionWhenItsTurnComes) {
  Node* n = addNode();
  // The second scale doubles what the first produced, the move-to goes from where the jump ended.
  n->runAction(Sequence::create(ScaleTo::create(0.25f, 2), ScaleBy::create(0.25f, 2), JumpBy::create(0.25f, {8, 0}, 5, 1),
                                MoveTo::create(0.25f, {8, 40})));
  // 45 frames are 0.75 s, the length of the first three parts. The scale goes 1, 2, 4; had ScaleBy
  // read its start when the sequence began, it would have ended at 2.
  frames(45);
  EXPECT_EQ(n->getScale(), 4.0f);
  EXPECT_EQ(n->getPositionX(), 8);  // the jump's exact end; the move up may have just begun
  // Rounding may let the move up begin within this frame, so y is compared with a tolerance while
  // x can be exact.
  EXPECT_NEAR(n->getPositionY(), 0, 1e-4);
  frames(8);
  EXPECT_FLOAT_EQ(n->getPositionX(), 8);  // straight up from the jump's end
  EXPECT_GT(n->getPositionY(), 0);
  // 45 + 8 + 7 = 60 frames, the full second, where the target must be hit exactly.
  frames(7);
  EXPECT_EQ(n->getPosition(), Vec2(8, 40));
}

TEST_F(CompositeActions, SequenceFollowsTimeThatSwingsBackButFiresInstantsOnce) {
  Node* n = addNode();
  int calls = 0;
  // Driven by hand instead of by a node, so the RefPtr keeps it alive and the test itself must
  // call startWithTarget before the first update and stop after the last.
  RefPtr<Sequence> seq(Sequence::create(MoveBy::create(1, {10, 0}), CallFunc::create([&] { ++calls; }),
                                        MoveBy::create(1, {0, 10})));
  seq->startWithTarget(n);
  // update takes a fraction of the whole 2 s: 0.75 is 1.5 s, which is the first move complete and
  // the second half done, hence (10, 5).
  seq->update(0.75f);
  EXPECT_FLOAT_EQ(n->getPositionX(), 10);
  EXPECT_FLOAT_EQ(n->getPositionY(), 5);
  seq->update(0.25f);  // back into the first move: the second is undone
  EXPECT_FLOAT_EQ(n->getPositionX(), 5);
  EXPECT_FLOAT_EQ(n->getPositionY(), 0);
  // 0.6 is 1.2 s, a fifth of the second move, so y is 2. The boundary at 0.5 is crossed forwards
  // for the second time here, yet the call count must remain 1.
  seq->update(0.6f);
  EXPECT_FLOAT_EQ(n->getPositionX(), 10);
  EXPECT_FLOAT_EQ(n->getPositionY(), 2);
  seq->update(1);
  EXPECT_EQ(n->getPosition(), Vec2(10, 10));
  EXPECT_EQ(calls, 1);
  seq->stop();
}

TEST_F(CompositeActions, BouncedSpawnFollowsTheBounceWithoutFinishingEarly) {
  Node* n = addNode();
  n->setScale(5);
  n->setOpacity(0);
  // The curve reaches 1 at about a third of the time and dips back to 0.75 after half of it.
  n->runAction(EaseBounceOut::create(Spawn::create(FadeIn::create(1), ScaleTo::create(1, 1))));
  // 22 frames are 0.367 s, just past the curve's first peak at 1/2.75 = 0.364 s, so the scale has
  // all but reached its target of 1.
  frames(22);
  EXPECT_NEAR(n->getScale(), 1.0f, 0.05f);
  // Frame 33 is 0.55 of the time, where the curve is back at about 0.75: the scale is 5 - 4 * 0.75
  // = 2 and the opacity about 191. Had the spawn finished its parts at the peak, they would have
  // stayed at 1 and 255.
  frames(11);
  EXPECT_NEAR(n->getScale(), 5 - 4 * ease::bounceOut(33 / 60.0f), 1e-3);
  EXPECT_GT(n->getScale(), 1.9f);
  EXPECT_LT(n->getOpacity(), 200);
  frames(27);
  EXPECT_EQ(n->getScale(), 1.0f);
  EXPECT_EQ(n->getOpacity(), 255);
}

TEST_F(CompositeActions, RepeatRestartsItsActionAndEndsExactly) {
  Node* n = addNode();
  int calls = 0;
  // Three runs of 0.25 s take 15 frames each. The move starts again from where the node stands, so
  // x goes 10, 20, 30 and does not return to 0 between runs.
  n->runAction(Repeat::create(Sequence::create(MoveBy::create(0.25f, {10, 0}), CallFunc::create([&] { ++calls; })), 3));
  frames(15);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(n->getPosition(), Vec2(10, 0));
  frames(30);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(n->getPosition(), Vec2(30, 0));
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(CompositeActions, RepeatCountsHoldAcrossLongFramesAndInstantActions) {
  Node* n = addNode();
  int slow = 0, instant = 0, never = 0;
  // Three repeats run side by side: one with a duration, one that takes no time, and one with a
  // count of zero, which must end without firing.
  n->runAction(Repeat::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++slow; })), 4));
  n->runAction(Repeat::create(CallFunc::create([&] { ++instant; }), 5));
  n->runAction(Repeat::create(CallFunc::create([&] { ++never; }), 0));
  Director::getInstance()->setAnimationInterval(1.25f);
  // The 1.25 s frame holds the run ends at 0.5 and 1.0 s, so two slow calls fire. The instant
  // action takes no time, so its five runs all fit into this frame.
  frames(1);
  EXPECT_EQ(slow, 2);
  EXPECT_EQ(instant, 5);
  // The next frame reaches 2.5 s, beyond the slow repeat's total of 2 s. Its last two calls fire
  // and the surplus time must not start a fifth run.
  frames(3);
  EXPECT_EQ(slow, 4);
  EXPECT_EQ(instant, 5);
  EXPECT_EQ(never, 0);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(CompositeActions, RepeatForeverKeepsAnEvenBeat) {
  Node* n = addNode();
  n->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.5f), mark("beat"))));
  // 150 frames are 2.5 s, or five runs of 30 frames. Rounding errors adding up from run to run
  // would move a later beat off its multiple of 30.
  runFrames(150);
  EXPECT_EQ(fired, (Fired{{"beat", 30}, {"beat", 60}, {"beat", 90}, {"beat", 120}, {"beat", 150}}));
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(CompositeActions, RepeatForeverCarriesLeftoverTimeIntoTheNextRun) {
  Node* n = addNode();
  n->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.5f), mark("beat"))));
  // Frame 3 ends at 0.6 s, 0.1 s past the first run. If that rest were dropped, the second beat
  // would need three more frames and come at frame 6 instead of 5.
  Director::getInstance()->setAnimationInterval(0.2f);
  // Runs end at 0.5, 1.0, 1.5, 2.0 s: frames 3 (0.6 s), 5, 8 (1.6 s), 10.
  runFrames(10);
  EXPECT_EQ(fired, (Fired{{"beat", 3}, {"beat", 5}, {"beat", 8}, {"beat", 10}}));
  fired.clear();
  Director::getInstance()->setAnimationInterval(1.25f);  // 2.5 runs in one frame
  // Two frames of 1.25 s cover 2.5 s, which is five runs. Dropping the half run left by the first
  // frame would give two beats in each and four in total.
  runFrames(2);
  EXPECT_EQ(fired.size(), 5u);
}

TEST_F(CompositeActions, RepeatForeverOfATimelessActionFiresOncePerFrame) {
  Node* n = addNode();
  int calls = 0;
  // The inner sequence has no duration, so there is no time to use up; one run per frame is what
  // keeps a single frame from looping without end.
  n->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++calls; }))));
  frames(5);
  EXPECT_EQ(calls, 5);
}

TEST_F(CompositeActions, ClonesRunOnTheirOwnAndReversesUndo) {
  Node* a = addNode();
  Node* b = addNode();
  a->setPosition(10, 10);
  b->setPosition(10, 10);
  a->setColor({100, 100, 100});
  b->setColor({100, 100, 100});
  // The parts last 0.25 + 0.25 + 0.25 + 0.5 + 0.25 + 0.5 = 2 s, which is 120 frames. The jump adds
  // 8 to y and the repeated move adds 4 twice, while the curve and the spline return to their own
  // starting height.
  RefPtr<Sequence> forth(Sequence::create(
      MoveBy::create(0.25f, {20, 0}), JumpBy::create(0.25f, {0, 8}, 30, 2),
      BezierBy::create(0.25f, {{0, 40}, {40, 40}, {40, 0}}), CardinalSplineBy::create(0.5f, {{0, 0}, {16, 16}, {32, 0}}, 0),
      Spawn::create(RotateBy::create(0.25f, 90), ScaleBy::create(0.25f, 2), TintBy::create(0.25f, 50, -50, 10)),
      Repeat::create(EaseSineIn::create(MoveBy::create(0.25f, {0, 4})), 2), Hide::create()));
  ASSERT_TRUE(forth);
  RefPtr<Sequence> back(forth->reverse());
  ASSERT_TRUE(back);
  a->runAction(forth.get());
  // The clone has its own progress, so both nodes can run the same steps in the same frames and
  // must end on the same position.
  b->runAction(forth->clone());
  frames(120);
  EXPECT_EQ(a->getPosition(), b->getPosition());
  EXPECT_FLOAT_EQ(a->getPositionX(), 10 + 20 + 40 + 32);
  EXPECT_FLOAT_EQ(a->getPositionY(), 10 + 8 + 8);
  EXPECT_FALSE(a->isVisible());
  a->runAction(back.get());
  frames(120);
  // Offsets were added and then taken away in floats, so the way back is compared with small
  // tolerances; the colour is whole numbers and must match exactly.
  EXPECT_NEAR(a->getPositionX(), 10, 1e-4);
  EXPECT_NEAR(a->getPositionY(), 10, 1e-4);
  EXPECT_NEAR(a->getRotation(), 0, 1e-4);
  EXPECT_NEAR(a->getScale(), 1, 1e-6);
  EXPECT_EQ(a->getColor(), Color3B(100, 100, 100));
  EXPECT_TRUE(a->isVisible());
}

TEST_F(CompositeActions, ActionsWithoutAnUndoHaveNoReverse) {
  // Actions that end on an absolute value don't know where they began. ScaleBy with 0 would need a
  // division by zero to undo, and the sequence and the ease at the end each hold one part that has
  // no reverse.
  RefPtr<Action> noReverse[] = {
      MoveTo::create(1, {1, 1}),
      ScaleTo::create(1, 2),
      RotateTo::create(1, 30),
      FadeTo::create(1, 9),
      TintTo::create(1, 1, 2, 3),
      Place::create({1, 1}),
      ScaleBy::create(1, 0),
      Sequence::create(MoveBy::create(1, {1, 1}), MoveTo::create(1, {2, 2})),
      EaseOut::create(JumpTo::create(1, {1, 1}, 3, 1), 2),
  };
  for (auto& a : noReverse) {
    ASSERT_TRUE(a);
    EXPECT_EQ(a->reverse(), nullptr);
  }
  RefPtr<Action> fadeIn(FadeIn::create(1));
  EXPECT_NE(dynamic_cast<FadeOut*>(fadeIn->reverse()), nullptr);
  RefPtr<Action> easeIn(EaseIn::create(MoveBy::create(1, {1, 0}), 3));
  auto* easeOut = dynamic_cast<EaseOut*>(easeIn->reverse());
  ASSERT_NE(easeOut, nullptr);
  // Turning the curve round swaps EaseIn for EaseOut and must keep the rate, or the way back would
  // follow a different curve.
  EXPECT_EQ(easeOut->getRate(), 3);
}

TEST_F(CompositeActions, BadArgumentsRefuseCreationWithOneLogLine) {
  captureLog();
  const float nan = std::nanf("");
  // Creation is put off in a function so that it runs inside the loop, after the log has been
  // cleared, and its one line can be counted alone.
  struct Refusal {
    const char* what;
    std::function<Action*()> make;
  };
  const Refusal refusals[] = {
      {"null in a sequence", [] { return Sequence::create(DelayTime::create(1), nullptr); }},
      {"endless in a sequence", [] { return Sequence::create(RepeatForever::create(DelayTime::create(1))); }},
      {"null in a spawn", [] { return Spawn::create(std::vector<FiniteTimeAction*>{nullptr}); }},
      {"null repeat", [] { return Repeat::create(nullptr, 2); }},
      {"null repeat forever", [] { return RepeatForever::create(nullptr); }},
      {"NaN move", [nan] { return MoveBy::create(1, {nan, 0}); }},
      {"infinite scale", [] { return ScaleTo::create(1, INFINITY); }},
      {"negative jumps", [] { return JumpBy::create(1, {1, 1}, 10, -1); }},
      {"one-point spline", [] { return CardinalSplineTo::create(1, {{1, 1}}, 0); }},
      {"NaN tension", [nan] { return CardinalSplineBy::create(1, {{0, 0}, {1, 1}}, nan); }},
      {"null ease", [] { return EaseBackOut::create(nullptr); }},
      {"endless ease", [] { return EaseSineOut::create(RepeatForever::create(DelayTime::create(1))); }},
      {"zero rate", [] { return EaseIn::create(DelayTime::create(1), 0); }},
      {"zero period", [] { return EaseElasticOut::create(DelayTime::create(1), 0); }},
  };
  for (const Refusal& r : refusals) {
    // Without this, lines from earlier refusals would be counted against the present case.
    logLines.clear();
    EXPECT_EQ(r.make(), nullptr) << r.what;
    EXPECT_EQ(logLines.size(), 1u) << r.what;
  }
  // A node never crashes on a refused action.
  Node* n = addNode();
  EXPECT_EQ(n->runAction(nullptr), nullptr);
}

}  // namespace
