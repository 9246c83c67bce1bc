// Tags, removal and destruction in the middle of actions, pausing with the node.
#include "tests/actions/ActionFixture.h"

using namespace eng;

namespace {

using ActionLifetime = ActionFixture;

// Two actions share tag 1, so that stopping one by tag can be told from stopping all of that tag,
// while the scale action with tag 2 must run on undisturbed.
TEST_F(ActionLifetime, TagsFindAndStopActions) {
  Node* n = addNode();
  auto tagged = [](Action* a, int tag) {
    a->setTag(tag);
    return a;
  };
  Action* first = n->runAction(tagged(MoveBy::create(1, {60, 0}), 1));
  Action* second = n->runAction(tagged(RotateBy::create(1, 60), 1));
  n->runAction(tagged(ScaleTo::create(1, 3), 2));
  EXPECT_EQ(n->getActionByTag(1), first);
  EXPECT_EQ(n->getActionByTag(99), nullptr);
  frames(30);

  n->stopActionByTag(1);  // the first of that tag only
  EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
  EXPECT_EQ(n->getActionByTag(1), second);
  n->stopAllActionsByTag(1);
  EXPECT_EQ(n->getActionByTag(1), nullptr);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
  n->stopActionByTag(99);  // no such tag: nothing happens
  float x = n->getPositionX(), r = n->getRotation();
  frames(30);
  EXPECT_EQ(n->getPositionX(), x);  // stopped actions stay where they were
  EXPECT_EQ(n->getRotation(), r);
  EXPECT_EQ(n->getScale(), 3.0f);  // the other tag ran to its end
}

TEST_F(ActionLifetime, AnActionMayStopItselfAndItsSiblingsFromACallback) {
  Node* n = addNode();
  int after = 0;
  Action* walk = RepeatForever::create(MoveBy::create(0.1f, {1, 0}));
  walk->setTag(5);
  n->runAction(walk);
  // Runs at frame 15 of the 20. It first stops a sibling, then everything, including the very
  // sequence that is calling it, so both the list of actions and the running action change in the
  // middle of a step.
  n->runAction(Sequence::create(DelayTime::create(0.25f), CallFuncN::create([](Node* self) {
                                  self->stopActionByTag(5);
                                  self->stopAllActions();
                                }),
                                CallFunc::create([&] { ++after; })));
  frames(20);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(after, 0);  // the sequence went no further once stopped
}

TEST_F(ActionLifetime, ASequenceCanRerunItselfFromItsLastCallback) {
  Node* n = addNode();
  int runs = 0;
  // Holds the sequence across stopAllActions, which drops it from the node, so that the callback
  // can hand the same object back to runAction.
  RefPtr<Sequence> seq;
  seq = Sequence::create(MoveBy::create(0.5f, {10, 0}), CallFuncN::create([&](Node* self) {
                           if (++runs < 3) {
                             self->stopAllActions();
                             self->runAction(seq.get());
                           }
                         }));
  n->runAction(seq.get());
  // Each run takes 30 frames, so the callback fires at frames 30, 60 and 90. After 89 two runs are
  // complete and the third is on its last frame.
  frames(89);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
  frames(1);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(n->getPosition(), Vec2(30, 0));
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  seq = nullptr;
}

TEST_F(ActionLifetime, RemoveSelfInASequenceRemovesTheNodeAndGoesNoFurther) {
  // The count of live objects is taken before anything is created and compared at the end, so a
  // node or action that is kept alive by mistake fails the test.
  long before = Ref::liveObjects();
  int after = 0;
  {
    Node* parent = addNode();
    Node* child = Node::create();
    parent->addChild(child);
    child->addChild(Node::create());
    child->runAction(Sequence::create(MoveBy::create(0.1f, {5, 0}), RemoveSelf::create(),
                                      CallFunc::create([&] { ++after; }), MoveBy::create(1, {5, 0})));
    child->runAction(RotateBy::create(1, 90));
    // A sibling whose action removes its node in the very frame the node is stepped.
    Node* sibling = Node::create();
    parent->addChild(sibling);
    sibling->runAction(Spawn::create(RemoveSelf::create(), Sequence::create(RemoveSelf::create(), RemoveSelf::create())));
    frames(1);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    // Together with the frame above this makes 7, enough for the 6 frames of the move and the
    // removal that follows it.
    frames(6);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0);
    parent->removeFromParent();
  }
  frames(2);
  EXPECT_EQ(Ref::liveObjects(), before);
}

TEST_F(ActionLifetime, ANodeDestroyedWhileItsActionsRunTakesThemAlong) {
  long before = Ref::liveObjects();
  int calls = 0;
  Node* n = Node::create();
  // The test's own reference decides when the node goes: it outlives removeChild and is given up
  // by the release below.
  n->retain();
  scene->addChild(n);
  n->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.1f, {1, 0}), CallFunc::create([&] { ++calls; }))));
  frames(12);
  // One round is 0.1 s or 6 frames, so 12 frames give two calls.
  EXPECT_EQ(calls, 2);
  scene->removeChild(n, false);  // no cleanup: the actions stay registered, paused
  n->release();                  // and the node goes while they are still there
  frames(30);
  EXPECT_EQ(calls, 2);

  // A callback that destroys another node whose actions come later in the same frame.
  Node* victim = Node::create();
  victim->retain();
  Node* killer = addNode();
  scene->addChild(victim);
  // The killer's action is added before the victim's and fires at frame 3, when the victim's
  // action is still running.
  killer->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
                                       scene->removeChild(victim);
                                       victim->release();
                                     })));
  victim->runAction(RepeatForever::create(MoveBy::create(1, {1, 1})));
  frames(10);
  killer->removeFromParent();
  frames(2);
  EXPECT_EQ(Ref::liveObjects(), before);
}

// Only frames in which the node is in the running scene and not paused count towards the action's
// 60: 30 after the first addChild, then 29 and 1 after resume. The frames spent outside the scene
// or paused must add nothing.
TEST_F(ActionLifetime, ActionsWaitWhileTheirNodeIsNotRunning) {
  // Keeps the node alive while it has no parent, both before the first addChild and after
  // removeChild.
  RefPtr<Node> held(Node::create());
  Node* n = held.get();
  n->runAction(MoveBy::create(1, {60, 0}));
  frames(30);
  EXPECT_EQ(n->getPositionX(), 0);  // not in a running scene yet
  scene->addChild(n);
  frames(30);
  EXPECT_FLOAT_EQ(n->getPositionX(), 30);
  scene->removeChild(n, false);
  frames(30);
  EXPECT_FLOAT_EQ(n->getPositionX(), 30);
  scene->addChild(n);
  n->pause();
  frames(10);
  EXPECT_FLOAT_EQ(n->getPositionX(), 30);
  n->resume();
  frames(29);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
  frames(1);
  EXPECT_EQ(n->getPositionX(), 60);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionLifetime, ReplacingTheSceneDropsItsActions) {
  int calls = 0;
  Node* n = addNode();
  n->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }))));
  frames(6);
  EXPECT_EQ(calls, 1);
  Director::getInstance()->replaceScene(Scene::create());
  // Had the old scene's action survived, 60 frames would have brought ten more calls.
  frames(60);
  EXPECT_EQ(calls, 1);
}

}  // namespace
