// Timers and per-frame updates: when they fire, how often, and how they pause with their node.
#include <functional>

#include "tests/core/CoreFixture.h"

using namespace eng;

namespace {

constexpr unsigned kForever = Scheduler::REPEAT_FOREVER;

class SchedulerTest : public CoreFixture {
 protected:
  // Logs the fixture's frame number at every firing. The vector is held by reference, so no frame
  // may run once it is gone.
  std::function<void(float)> recordInto(std::vector<int>& out) {
    return [this, &out](float) { out.push_back(frame); };
  }
};

TEST_F(SchedulerTest, TimersFireOnTheirIntervalsRepeatCountsAndDelays) {
  struct Timing {
    const char* name;
    float interval;
    // Counts the runs after the first, so 2 means three firings and 0 means one.
    unsigned repeat;
    float delay;
    std::vector<int> expected;  // frames, within the first 200
  };
  // With a delay the first run comes when the delay ends, not one interval later: a delay of 1 s
  // and an interval of 0.5 s give frames 60 and 90. An interval of 0 fires on every frame.
  const std::vector<Timing> timings = {
      {"every half second", 0.5f, kForever, 0, {30, 60, 90, 120, 150, 180}},
      {"two seconds", 2, kForever, 0, {120}},
      {"three times", 0.25f, 2, 0, {15, 30, 45}},
      {"delayed, twice", 0.5f, 1, 1, {60, 90}},
      {"every frame, three times", 0, 2, 0, {1, 2, 3}},
      {"once after a delay", 0, 0, 0.3f, {18}},
      {"once at once", 0, 0, 0, {1}},
  };
  // Sized up front, because the timers keep references to the elements and a growing vector would
  // move them.
  std::vector<std::vector<int>> fired(timings.size());
  Node* n = addNode();
  for (size_t i = 0; i < timings.size(); ++i) {
    const Timing& t = timings[i];
    n->schedule(recordInto(fired[i]), t.interval, t.repeat, t.delay, t.name);
  }
  frames(200);
  for (size_t i = 0; i < timings.size(); ++i) {
    EXPECT_EQ(fired[i], timings[i].expected) << timings[i].name;
    // A timer with a finite count unschedules itself after its last run. The latest of those is at
    // frame 90, so by frame 200 only the endless ones remain.
    EXPECT_EQ(n->isScheduled(timings[i].name), timings[i].repeat == kForever) << timings[i].name;
  }
}

TEST_F(SchedulerTest, ScheduleOnceAndEveryFrameTimers) {
  std::vector<int> once, every;
  Node* n = addNode();
  n->scheduleOnce(recordInto(once), 0.5f, "once");
  n->schedule(recordInto(every), "every");
  frames(40);
  EXPECT_EQ(once, (std::vector<int>{30}));
  EXPECT_FALSE(n->isScheduled("once"));
  EXPECT_EQ(every.size(), 40u);
}

TEST_F(SchedulerTest, ALongFrameFiresEveryRunThatFellDue) {
  int forever = 0, twice = 0, delayed = 0;
  Node* n = addNode();
  n->schedule([&](float) { ++forever; }, 0.1f, "forever");
  n->schedule([&](float) { ++twice; }, 0.1f, 1, 0, "twice");
  // Due at 0.5, 0.6, ... 1.0 s: six runs inside one second-long frame.
  n->schedule([&](float) { ++delayed; }, 0.1f, kForever, 0.5f, "delayed");
  // Runs are due at 0.1, 0.2 and 0.3 s in the first frame. The 0.05 s left over carries into the
  // second, which ends at 0.7 s and brings the total to 7; losing it would give 6.
  Director::getInstance()->setAnimationInterval(0.35f);
  frames(1);
  EXPECT_EQ(forever, 3);
  EXPECT_EQ(twice, 2);
  frames(1);
  EXPECT_EQ(forever, 7);
  EXPECT_EQ(twice, 2);
  EXPECT_FALSE(n->isScheduled("twice"));
  // The old timer has already used up its delay, so it is scheduled anew to start from zero before
  // the one-second frame.
  n->unschedule("delayed");
  delayed = 0;
  n->schedule([&](float) { ++delayed; }, 0.1f, kForever, 0.5f, "delayed");
  Director::getInstance()->setAnimationInterval(1.0f);
  frames(1);
  EXPECT_EQ(delayed, 6);
}

TEST_F(SchedulerTest, TimersAndUpdatesPauseWithTheirNode) {
  struct Counter : Node {
    int updates = 0;
    void update(float) override { ++updates; }
  };
  // Held here because the node leaves the scene several times and must survive that.
  RefPtr<Counter> n(new Counter());
  n->release();  // the holder keeps the one reference
  int ticks = 0;
  n->schedule([&](float) { ++ticks; }, 0.1f, "tick");
  n->scheduleUpdate();
  frames(30);
  EXPECT_EQ(ticks, 0);  // not in the running scene yet
  EXPECT_EQ(n->updates, 0);
  scene->addChild(n.get());
  // Time spent outside the scene is not made up: 30 frames give 5 ticks of 6 frames each, not 10.
  frames(30);
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(n->updates, 30);
  n->pause();
  frames(30);
  EXPECT_EQ(ticks, 5);
  n->resume();
  // The paused half second does not count either, so the sixth tick needs 6 more frames.
  frames(6);
  EXPECT_EQ(ticks, 6);
  // Without cleanup the timer and the update stay registered but idle, and they carry on when the
  // node is added again.
  scene->removeChild(n.get(), false);
  frames(30);
  EXPECT_EQ(ticks, 6);
  EXPECT_EQ(n->updates, 36);
  scene->addChild(n.get());
  frames(6);
  EXPECT_EQ(ticks, 7);
  scene->removeChild(n.get());  // with cleanup: gone for good
  scene->addChild(n.get());
  frames(30);
  EXPECT_EQ(ticks, 7);
  // 30 + 6 + 6 updates. Nothing is added after the cleanup, even though the node is back in the
  // scene.
  EXPECT_EQ(n->updates, 42);
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleAndScheduleFromInside) {
  Node* n = addNode();
  int self = 0, victim = 0, added = 0, renewed = 0;
  n->schedule(
      [&](float) {
        if (++self == 2) n->unschedule("self");
      },
      0, "self");
  n->schedule(
      [&](float) {
        n->unschedule("victim");  // scheduled after this one: must not fire this frame
        n->schedule([&](float) { ++added; }, 0, "added");
      },
      0, 0, 0.05f, "killer");
  n->schedule([&](float) { ++victim; }, 0, "victim");
  // Replaces itself under its own key while its callback is still running. It fires on frame 6 and
  // the replacement on frame 36; a second run of the replacement would come at frame 66, past the
  // 40 frames run here, so the total is 1 + 100.
  n->schedule(
      [&](float) {
        ++renewed;
        n->unschedule("renew");
        n->schedule([&](float) { renewed += 100; }, 0.5f, "renew");
      },
      0, 0, 0.1f, "renew");
  frames(2);
  EXPECT_EQ(self, 2);
  frames(1);  // the killer fires on frame 3
  // The victim ran on frames 1 and 2. On frame 3 the killer comes first and removes it before its
  // turn.
  EXPECT_EQ(victim, 2);
  EXPECT_EQ(added, 0);  // new timers count from the next frame
  frames(1);
  EXPECT_EQ(added, 1);
  frames(36);
  EXPECT_EQ(self, 2);
  EXPECT_EQ(renewed, 101);  // fired at 0.1 s, then its replacement at 0.6 s
  EXPECT_FALSE(n->isScheduled("self"));
}

TEST_F(SchedulerTest, TimersOnAPlainObjectNeverPause) {
  struct Clock {
    int ticks = 0;
  } clock;
  // The target is just an address, with no node whose pausing or removal could affect the timer;
  // it ticks on through the scene change, at frames 30, 60 and 90.
  scheduler()->schedule([&](float) { ++clock.ticks; }, &clock, 0.5f, false, "tick");
  Node* n = addNode();
  n->pause();
  scheduler()->pauseTarget(n);
  frames(30);
  EXPECT_EQ(clock.ticks, 1);
  Director::getInstance()->replaceScene(Scene::create());
  frames(60);
  EXPECT_EQ(clock.ticks, 3);
  EXPECT_FALSE(scheduler()->isTargetPaused(&clock));
  // No node cleanup will remove this timer, so it must be unscheduled before the local clock goes
  // out of scope.
  scheduler()->unscheduleAllForTarget(&clock);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenByArrivalAndTimersByArrival) {
  std::vector<std::string> order;
  struct Named : Node {
    std::vector<std::string>* order = nullptr;
    std::string name;
    void update(float) override { order->push_back(name); }
  };
  // Autorelease gives up the creating reference, which leaves the scene as the owner of the node.
  auto make = [&](const std::string& name, int priority) {
    auto* n = new Named();
    n->order = &order;
    n->name = name;
    n->autorelease();
    scene->addChild(n);
    n->scheduleUpdateWithPriority(priority);
    return n;
  };
  make("late", 5);
  make("zero-a", 0);
  make("early", -3);
  make("zero-b", 0);
  Node* t = addNode();
  // Keeping the bare pointer in the callback is fine because the keys are string literals, which
  // live as long as the program.
  for (const char* key : {"t1", "t2", "t3"}) t->schedule([&order, key](float) { order.emplace_back(key); }, key);
  frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"early", "zero-a", "zero-b", "late", "t1", "t2", "t3"}));
}

// Work queued from a callback runs as soon as that callback returns, before the next one;
// outside a callback nothing is queued.
TEST_F(SchedulerTest, WorkQueuedInACallbackRunsWhenItReturns) {
  Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
  // The queued functions capture nothing, so they reach the test's list through this static
  // pointer.
  static std::vector<std::string>* log = nullptr;
  std::vector<std::string> order;
  log = &order;
  RefPtr<Node> token(Node::create());
  EXPECT_FALSE(scheduler->isInCallback());
  // A false result means the work was refused, and "outside" must not turn up in the list later
  // on.
  EXPECT_FALSE(scheduler->callWhenCallbackReturns([](Ref*) { log->push_back("outside"); }, token.get()));
  Node* first = addNode();
  Node* second = addNode();
  first->schedule(
      [&](float) {
        EXPECT_TRUE(scheduler->isInCallback());
        order.push_back("first");
        EXPECT_TRUE(scheduler->callWhenCallbackReturns([](Ref*) { log->push_back("queued"); }, token.get()));
        order.push_back("first ends");
      },
      0, 0, 0, "first");
  // On another node and due in the same frame, so "queued" landing before it shows that the work
  // does not wait for the end of the frame.
  second->schedule([&](float) { order.push_back("second"); }, 0, 0, 0, "second");
  frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "first ends", "queued", "second"}));
  // The list is a local, so the static pointer must not outlast it.
  log = nullptr;
}

}  // namespace
