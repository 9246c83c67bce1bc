// Listener order, touch claiming and swallowing, paused and dying listeners, changes made from
// inside callbacks.
#include <algorithm>

#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "tests/core/CoreFixture.h"

using namespace eng;

namespace {

using Code = EventTouch::EventCode;

class EventDispatchTest : public CoreFixture {
 protected:
  EventDispatcher* dispatcher() const { return Director::getInstance()->getEventDispatcher(); }

  // A custom listener on `node` (scene-graph priority) that logs `name` when "ping" arrives.
  EventListenerCustom* pingOn(Node* node, const std::string& name) {
    auto* l = EventListenerCustom::create("ping", [this, name](EventCustom*) { heard.push_back(name); });
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    return l;
  }
  EventListenerCustom* pingFixed(int priority, const std::string& name) {
    auto* l = EventListenerCustom::create("ping", [this, name](EventCustom*) { heard.push_back(name); });
    dispatcher()->addEventListenerWithFixedPriority(l, priority);
    return l;
  }
  std::vector<std::string> ping() {
    heard.clear();
    dispatcher()->dispatchCustomEvent("ping");
    return heard;
  }

  // A touch listener on `node` that logs its phases as "<name>:<phase>".
  EventListenerTouchOneByOne* touchOn(Node* node, const std::string& name, bool claims, bool swallows) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallows);
    l->onTouchBegan = [this, name, claims](Touch*, Event*) {
      heard.push_back(name + ":began");
      return claims;
    };
    l->onTouchMoved = [this, name](Touch*, Event*) { heard.push_back(name + ":moved"); };
    l->onTouchEnded = [this, name](Touch*, Event*) { heard.push_back(name + ":ended"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    return l;
  }
  std::vector<std::string> tap() {
    heard.clear();
    dispatcher()->dispatchTouch(Code::BEGAN, {100, 100});
    dispatcher()->dispatchTouch(Code::MOVED, {110, 100});
    dispatcher()->dispatchTouch(Code::ENDED, {120, 100});
    return heard;
  }

  std::vector<std::string> heard;
};

using Names = std::vector<std::string>;

TEST_F(EventDispatchTest, FixedNegativeThenFrontMostNodeFirstThenFixedPositive) {
  Node* a = addNode(nullptr, 0);
  Node* b = addNode(nullptr, 5);
  Node* c = addNode(nullptr, -2);
  Node* a1 = addNode(a, 0);
  Node* d = addNode(nullptr, -10);
  d->setGlobalZOrder(1);  // drawn after everything else, so in front
  Node* e = addNode(nullptr, 7);  // hears nothing until the end
  pingFixed(3, "fixed+3");
  pingOn(c, "c");
  pingFixed(-1, "fixed-1");
  pingOn(a, "a");
  pingFixed(1, "fixed+1");
  pingOn(b, "b");
  pingOn(a1, "a1");
  pingFixed(-5, "fixed-5");
  pingOn(d, "d");
  // Drawing order: c, a, a1, b, then d by its global z; front-most is drawn last.
  EXPECT_EQ(ping(), (Names{"fixed-5", "fixed-1", "d", "b", "a1", "a", "c", "fixed+1", "fixed+3"}));
  c->setLocalZOrder(10);  // now drawn after b
  EXPECT_EQ(ping(), (Names{"fixed-5", "fixed-1", "d", "c", "b", "a1", "a", "fixed+1", "fixed+3"}));
  Node* a2 = addNode(a, -1);  // behind its parent
  pingOn(a2, "a2");
  EXPECT_EQ(ping(), (Names{"fixed-5", "fixed-1", "d", "c", "b", "a1", "a", "a2", "fixed+1", "fixed+3"}));
  // A node that was in the scene all along gets its first listener: no node moved since the
  // last dispatch, and it still takes its place (between b at 5 and c at 10).
  pingOn(e, "e");
  EXPECT_EQ(ping(), (Names{"fixed-5", "fixed-1", "d", "c", "e", "b", "a1", "a", "a2", "fixed+1", "fixed+3"}));
}

// Nodes without listeners coming and going (after-images, particles) leave the ranking as it
// was, but any move of a node that listeners hang on, or of a subtree holding one, reorders.
TEST_F(EventDispatchTest, ListenerOrderFollowsMovesOfListenedNodesAmongPassingNodes) {
  Node* p = addNode(nullptr, 0);
  Node* x = addNode(p, 0);
  Node* q = addNode(nullptr, 1);
  Node* holder = addNode(nullptr, 3);
  Node* deep = addNode(addNode(holder, 0), 0);
  pingOn(x, "x");
  pingOn(q, "q");
  pingOn(deep, "deep");
  EXPECT_EQ(ping(), (Names{"deep", "q", "x"}));

  // Passing nodes under p, out of order: a dispatch still leaves p's children sorted, as the
  // walk over the whole tree did.
  Node* late = addNode(p, 5);
  Node* early = addNode(p, -3);
  early->setGlobalZOrder(2);
  EXPECT_EQ(ping(), (Names{"deep", "q", "x"}));
  EXPECT_EQ(p->getChildren(), (std::vector<Node*>{early, x, late}));
  late->removeFromParent();
  EXPECT_EQ(ping(), (Names{"deep", "q", "x"}));

  p->setLocalZOrder(2);  // the subtree holding x now draws after q
  EXPECT_EQ(ping(), (Names{"deep", "x", "q"}));
  x->retain();
  x->removeFromParentAndCleanup(false);
  q->addChild(x, -1);  // behind q
  x->release();
  EXPECT_EQ(ping(), (Names{"deep", "q", "x"}));
  x->setGlobalZOrder(1);
  EXPECT_EQ(ping(), (Names{"x", "deep", "q"}));
  // A whole subtree with a listener deep inside moves behind everything.
  holder->retain();
  holder->removeFromParentAndCleanup(false);
  scene->addChild(holder, -5);
  holder->release();
  EXPECT_EQ(ping(), (Names{"x", "q", "deep"}));
}

TEST_F(EventDispatchTest, ASwallowingClaimHidesTheTouchFromListenersBehind) {
  Node* back = addNode(nullptr, 0);
  Node* front = addNode(nullptr, 1);
  touchOn(back, "back", true, false);
  auto* frontListener = touchOn(front, "front", true, true);
  EXPECT_EQ(tap(), (Names{"front:began", "front:moved", "front:ended"}));

  // A claim without swallowing lets the one behind claim too.
  frontListener->setSwallowTouches(false);
  EXPECT_EQ(tap(), (Names{"front:began", "back:began", "front:moved", "back:moved", "front:ended", "back:ended"}));
}

TEST_F(EventDispatchTest, OnlyTheClaimingListenerFollowsTheTouch) {
  Node* back = addNode(nullptr, 0);
  Node* front = addNode(nullptr, 1);
  touchOn(back, "back", true, true);
  touchOn(front, "front", false, true);  // looks, does not claim
  EXPECT_EQ(tap(), (Names{"front:began", "back:began", "back:moved", "back:ended"}));
}

TEST_F(EventDispatchTest, ListenersOfNodesOutsideTheRunningSceneHearNothing) {
  RefPtr<Node> detached(Node::create());
  pingOn(detached.get(), "detached");
  RefPtr<Scene> other(Scene::create());
  Node* elsewhere = addNode(other.get());
  pingOn(elsewhere, "other scene");
  Node* paused = addNode();
  pingOn(paused, "paused");
  paused->pause();
  Node* live = addNode();
  pingOn(live, "live");
  EXPECT_EQ(ping(), (Names{"live"}));

  scene->addChild(detached.get());
  paused->resume();
  auto got = ping();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Names{"detached", "live", "paused"}));
  scene->removeChild(detached.get(), false);
  EXPECT_EQ(ping(), (Names{"live", "paused"}));  // the later arrival is in front
}

TEST_F(EventDispatchTest, ANodesListenersGoWithIt) {
  size_t baseline = dispatcher()->getListenerCount();
  Node* n = addNode();
  pingOn(n, "n");
  touchOn(n, "n", true, true);
  EXPECT_EQ(dispatcher()->getListenerCount(), baseline + 2);
  n->removeFromParent();
  frames(1);  // the pool lets go of the node: it is destroyed
  EXPECT_EQ(dispatcher()->getListenerCount(), baseline);
  EXPECT_TRUE(ping().empty());
  EXPECT_TRUE(tap().empty());
}

TEST_F(EventDispatchTest, ListenersMayBeAddedAndRemovedFromInsideACallback) {
  Node* n = addNode();
  EventListenerCustom* later = nullptr;
  EventListenerCustom* added = nullptr;
  auto* first = EventListenerCustom::create("ping", [&](EventCustom*) {
    heard.push_back("first");
    if (later) dispatcher()->removeEventListener(later);  // due after this one: must not hear this event
    later = nullptr;
    if (!added) added = pingFixed(2, "added");  // hears the next event, not this one
  });
  dispatcher()->addEventListenerWithFixedPriority(first, -1);
  later = pingOn(n, "later");
  EventListenerCustom* self = nullptr;
  self = EventListenerCustom::create("ping", [&](EventCustom*) {
    heard.push_back("self");
    dispatcher()->removeEventListener(self);
  });
  dispatcher()->addEventListenerWithFixedPriority(self, 1);
  EXPECT_EQ(ping(), (Names{"first", "self"}));
  EXPECT_EQ(ping(), (Names{"first", "added"}));

  // Dispatching from inside a callback delivers the inner event completely first.
  pingFixed(5, "outer");
  auto* relay = EventListenerCustom::create("relay", [&](EventCustom*) {
    heard.push_back("relay");
    dispatcher()->dispatchCustomEvent("ping");
    heard.push_back("relay done");
  });
  dispatcher()->addEventListenerWithFixedPriority(relay, 1);
  heard.clear();
  dispatcher()->dispatchCustomEvent("relay");
  EXPECT_EQ(heard, (Names{"relay", "first", "added", "outer", "relay done"}));
}

TEST_F(EventDispatchTest, CustomPayloadsAndKeyCodes) {
  EXPECT_EQ(static_cast<int>(KeyCode::KEY_BACK), 6);
  EXPECT_EQ(static_cast<int>(KeyCode::KEY_ESCAPE), 6);
  EXPECT_EQ(static_cast<int>(KeyCode::KEY_BACKSPACE), 7);
  EXPECT_EQ(static_cast<int>(KeyCode::KEY_RETURN), 10);

  std::vector<std::pair<int, bool>> keys;
  auto* kl = EventListenerKeyboard::create();
  kl->onKeyPressed = [&](KeyCode k, Event*) { keys.emplace_back(static_cast<int>(k), true); };
  kl->onKeyReleased = [&](KeyCode k, Event*) { keys.emplace_back(static_cast<int>(k), false); };
  dispatcher()->addEventListenerWithSceneGraphPriority(kl, addNode());
  dispatcher()->dispatchKey(KeyCode::KEY_BACK, true);
  dispatcher()->dispatchKey(KeyCode::KEY_BACK, false);
  dispatcher()->dispatchKey(KeyCode::KEY_RETURN, false);
  EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{{6, true}, {6, false}, {10, false}}));

  intptr_t number = 0;
  Ref* object = nullptr;
  dispatcher()->addCustomEventListener("payload", [&](EventCustom* e) {
    if (e->getPayloadKind() == EventCustom::PayloadKind::INTEGER) number = e->getIntegerData();
    if (e->getPayloadKind() == EventCustom::PayloadKind::OBJECT) object = e->getObjectData();
  });
  EventCustom withNumber("payload");
  withNumber.setIntegerData(42);
  dispatcher()->dispatchEvent(&withNumber);
  EventCustom withObject("payload");
  withObject.setObjectData(scene);
  dispatcher()->dispatchEvent(&withObject);
  EXPECT_EQ(number, 42);
  EXPECT_EQ(object, scene);
}

}  // namespace
