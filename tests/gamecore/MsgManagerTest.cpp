#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "tests/gamecore/CoreFixture.h"

namespace qv::test {
namespace {

class MsgManagerTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    eng::Director::getInstance()->mainLoop();  // the scene enters
    ASSERT_TRUE(scene->isRunning());
  }
  eng::Node* addNode() {
    eng::Node* n = eng::Node::create();
    scene->addChild(n);
    return n;
  }
  eng::Scene* scene = nullptr;
};

// A payload object of a class of its own, as a ball or a key hole would be.
class Marker : public eng::Ref {
 public:
  int id = 7;
};

TEST_F(MsgManagerTest, EveryListenerOfANameRunsBeforeSendReturns) {
  std::vector<std::string> calls;
  registerCustomEvent(addNode(), kEvtGameWin, [&](eng::EventCustom* e) { calls.push_back("field " + std::to_string(msgInt(e))); });
  registerCustomEvent(addNode(), kEvtGameWin, [&](eng::EventCustom* e) { calls.push_back("scene " + std::to_string(msgInt(e))); });
  registerCustomEvent(addNode(), kEvtDefeat, [&](eng::EventCustom*) { calls.push_back("defeat"); });

  MsgManager::getInstance()->sendMsg(kEvtGameWin, 3);
  ASSERT_EQ(calls.size(), 2u);
  // Scene-graph order: the node added last is in front and hears it first.
  EXPECT_EQ(calls[0], "scene 3");
  EXPECT_EQ(calls[1], "field 3");

  MsgManager::getInstance()->sendMsg(kEvtMsgNone);  // nobody listens: simply lost
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(MsgManagerTest, PayloadKindsReachListenersAndTheObserver) {
  std::vector<eng::EventCustom::PayloadKind> seen;
  eng::Director::getInstance()->getEventDispatcher()->setCustomEventObserver(
      [&](const eng::EventCustom& e) { seen.push_back(e.getPayloadKind()); });

  Marker* marker = new Marker();
  Marker* received = nullptr;
  eng::Node* wrongKind = reinterpret_cast<eng::Node*>(1);
  registerCustomEvent(addNode(), kEvtBallStopMoving, [&](eng::EventCustom* e) {
    received = msgObject<Marker>(e);
    wrongKind = msgObject<eng::Node>(e);  // a payload of another class reads as null
  });

  MsgManager* bus = MsgManager::getInstance();
  bus->sendMsg(kEvtBallStopMoving, marker);
  EXPECT_EQ(received, marker);
  EXPECT_EQ(received->id, 7);
  EXPECT_EQ(wrongKind, nullptr);

  bus->sendMsg(kEvtBallStopMoving, 0);
  EXPECT_EQ(received, nullptr);  // an integer is not an object
  bus->sendMsg(kEvtBallStopMoving);
  bus->sendMsg(kEvtBallStopMoving, static_cast<eng::Ref*>(nullptr));

  using K = eng::EventCustom::PayloadKind;
  EXPECT_EQ(seen, (std::vector<K>{K::OBJECT, K::INTEGER, K::NONE, K::NONE}));
  eng::Director::getInstance()->getEventDispatcher()->setCustomEventObserver(nullptr);
  marker->release();
}

TEST_F(MsgManagerTest, ListenersGoWithTheirNodeAndSleepWhileItIsOffStage) {
  int heard = 0;
  eng::Node* popup = addNode();
  registerCustomEvent(popup, kEvtRefreshLayer, [&](eng::EventCustom*) { ++heard; });
  MsgManager::getInstance()->sendMsg(kEvtRefreshLayer);
  EXPECT_EQ(heard, 1);

  // Off stage but alive: kept, not called.
  popup->retain();
  popup->removeFromParentAndCleanup(false);
  MsgManager::getInstance()->sendMsg(kEvtRefreshLayer);
  EXPECT_EQ(heard, 1);

  // Closed for good: the node is destroyed and its listener with it.
  size_t before = eng::Director::getInstance()->getEventDispatcher()->getListenerCount();
  popup->release();
  eng::Director::getInstance()->mainLoop();
  MsgManager::getInstance()->sendMsg(kEvtRefreshLayer);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(eng::Director::getInstance()->getEventDispatcher()->getListenerCount(), before - 1);

  // A node that never ran hears nothing either; null nodes and empty callbacks are refused.
  eng::Node* loose = eng::Node::create();
  registerCustomEvent(loose, kEvtRefreshLayer, [&](eng::EventCustom*) { ++heard; });
  MsgManager::getInstance()->sendMsg(kEvtRefreshLayer);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(registerCustomEvent(nullptr, kEvtRefreshLayer, [](eng::EventCustom*) {}), nullptr);
  EXPECT_EQ(registerCustomEvent(addNode(), kEvtRefreshLayer, nullptr), nullptr);
}

}  // namespace
}  // namespace qv::test
