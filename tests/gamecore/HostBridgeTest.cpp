/*
 * Checks the calls the game makes to its host platform and the callbacks that come back. A table
 * pairs wrapper calls with the class, method, signature and arguments they should produce; it runs
 * under the "none" back end, where nothing may happen, and under the recorder, where the recorded
 * list must match. The desktop back end is checked through its log lines and its delayed reward.
 * In the other direction, deliverHostCallback gets names and JSON arguments, and the outcome is
 * read from posted events and the exit request.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "tests/gamecore/CoreFixture.h"

namespace qv::test {
namespace {

// Every wrapper, its host call, and the arguments it passes.
struct WrapperCase {
  // Returns void, so the bool answer of showRewardedVideoAd is dropped here and tested separately.
  std::function<void()> call;
  const char* cls;
  const char* method;
  const char* sig;
  nlohmann::json args;
};

// The strings are compared exactly with what the wrappers send, spelling included. Calls without
// arguments spell out json::array(), because a bare {} would give a JSON null, which does not
// equal an empty array.
std::vector<WrapperCase> wrapperCases() {
  return {
      {[] { AdHelper::getInstance()->showAdMob(); }, "AdHelper", "showAd", "()V", nlohmann::json::array()},
      {[] { AdHelper::getInstance()->showInterstitialAd(); }, "AdHelper", "showInterstitalAd", "()V",
       nlohmann::json::array()},
      {[] { AdHelper::getInstance()->showRewardedVideoAd(kRewardVideo); }, "AdHelper", "showRewardedVideoAd",
       "(Ljava/lang/String;)Z", {"video"}},
      {[] { AndroidHelper::getInstance()->aboutGame(); }, "AndroidHelper", "aboutGame", "()V", nlohmann::json::array()},
      {[] { AndroidHelper::getInstance()->shareAchievement(4); }, "AndroidHelper", "shareAchievement", "(I)V", {4}},
      {[] { UMengHelper::getInstance()->starLv(12); }, "UMHelper", "startLevel", "(I)V", {12}},
      {[] { UMengHelper::getInstance()->finishLv(12); }, "UMHelper", "finishLevel", "(I)V", {12}},
      {[] { UMengHelper::getInstance()->failLv(13); }, "UMHelper", "failLevel", "(I)V", {13}},
      {[] { UMengHelper::getInstance()->costomEvent(um::kFirstApp); }, "UMHelper", "costemEvent",
       "(Ljava/lang/String;)V", {"first_app"}},
      {[] { UMengHelper::getInstance()->use(um::kUsePropLine); }, "UMHelper", "use", "(Ljava/lang/String;)V",
       {"prop_line"}},
      {[] { NoticeHelper::getInstance()->setHelperState(true); }, "NoticeHelper", "setState", "(Z)V", {true}},
      {[] { NoticeHelper::getInstance()->setHelperSecondToFull(900); }, "NoticeHelper", "setSecond", "(I)V", {900}},
  };
}

class HostBridgeTest : public CoreTest {
 protected:
  // Records every custom event posted, as name and integer payload.
  void watchEvents() {
    eng::Director::getInstance()->getEventDispatcher()->setCustomEventObserver([this](const eng::EventCustom& e) {
      posted.push_back(e.getEventName());
      kinds.push_back(e.getPayloadKind());
      ints.push_back(static_cast<int>(e.getIntegerData()));
    });
  }
  void TearDown() override {
    // The observer captures this and the dispatcher belongs to the director, which outlives the
    // fixture, so it must be removed before the fixture is destroyed.
    eng::Director::getInstance()->getEventDispatcher()->setCustomEventObserver(nullptr);
    CoreTest::TearDown();
  }
  // These three vectors grow together: index i in each describes the same event. Events without an
  // integer payload add an entry to ints too, so check kinds before relying on the number.
  std::vector<std::string> posted;
  std::vector<eng::EventCustom::PayloadKind> kinds;
  std::vector<int> ints;
};

TEST_F(HostBridgeTest, WithoutAHostEveryCallIsANoOpAndNoVideoIsShown) {
  EXPECT_STREQ(HostBridge::getBackend()->getName(), "none");
  watchEvents();
  for (const WrapperCase& c : wrapperCases()) c.call();
  AndroidHelper::getInstance()->exitGame();
  EXPECT_FALSE(AdHelper::getInstance()->showRewardedVideoAd(kRewardRewardedVideo));
  // One frame gives anything deferred the chance to show up before the lists are checked.
  eng::Director::getInstance()->mainLoop();
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(recordedHostCalls().empty());
}

TEST_F(HostBridgeTest, RecorderListsEveryCallWithItsFrame) {
  useRecorderHostBackend();
  std::vector<WrapperCase> cases = wrapperCases();
  eng::Director* d = eng::Director::getInstance();
  for (const WrapperCase& c : cases) {
    c.call();
    // One frame per call makes the recorded frame number equal the loop index, counting from 0
    // after the director reset in SetUp.
    d->mainLoop();
  }
  nlohmann::json calls = recordedHostCalls();
  ASSERT_EQ(calls.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    // For i = 4 this is frame 4, AndroidHelper, shareAchievement, "(I)V" and args [4].
    nlohmann::json expected = {{"frame", i},        {"class", cases[i].cls}, {"method", cases[i].method},
                               {"sig", cases[i].sig}, {"args", cases[i].args}};
    EXPECT_EQ(calls[i], expected) << i;
  }
  // A video "is shown"; whether it is watched is the caller's to deliver.
  EXPECT_TRUE(AdHelper::getInstance()->showRewardedVideoAd(kRewardRewardedVideo));
  // The recorder answers true until told otherwise; this changes what later bool calls return.
  setRecordedBoolAnswer(false);
  EXPECT_FALSE(AdHelper::getInstance()->showRewardedVideoAd(kRewardRewardedVideo));
  clearRecordedHostCalls();
  EXPECT_TRUE(recordedHostCalls().empty());
  useNullHostBackend();
  // With another back end in place the result is still an empty array, not null.
  EXPECT_EQ(recordedHostCalls(), nlohmann::json::array());
}

TEST_F(HostBridgeTest, HostCallbacksPostTheirEvents) {
  watchEvents();
  eng::Scene* scene = eng::Scene::create();
  // The two listeners below are registered on this scene, so it is made the running one before
  // callbacks arrive.
  eng::Director::getInstance()->runWithScene(scene);
  eng::Director::getInstance()->mainLoop();
  int rewards = 0, shared = -1;
  registerCustomEvent(scene, kEvtRewardedVideo, [&](eng::EventCustom*) { ++rewards; });
  registerCustomEvent(scene, kEvtSharedAchievement, [&](eng::EventCustom* e) { shared = msgInt(e); });
  int exits = 0;
  setExitHandler([&] { ++exits; });

  std::string error;
  EXPECT_TRUE(deliverHostCallback("getRewarded", kRewardRewardedVideo, error)) << error;
  EXPECT_EQ(rewards, 1);
  // The argument itself becomes the event name, so this posts "video", which the rewardedVideo
  // listener does not hear.
  EXPECT_TRUE(deliverHostCallback("getRewarded", "video", error)) << error;  // the name the game asked with
  EXPECT_TRUE(deliverHostCallback("shared", 3, error)) << error;
  EXPECT_EQ(shared, 3);
  EXPECT_FALSE(exitRequested());
  EXPECT_TRUE(deliverHostCallback("exitApp", nullptr, error)) << error;
  EXPECT_TRUE(exitRequested());
  EXPECT_EQ(exits, 1);

  using K = eng::EventCustom::PayloadKind;
  // Three names for four callbacks: exitApp posts no event, it only sets the exit request and runs
  // the handler.
  EXPECT_EQ(posted, (std::vector<std::string>{"rewardedVideo", "video", "shared_achievement"}));
  EXPECT_EQ(kinds, (std::vector<K>{K::NONE, K::NONE, K::INTEGER}));
  EXPECT_EQ(ints[2], 3);
}

TEST_F(HostBridgeTest, BadCallbacksAreRefusedWithAMessage) {
  watchEvents();
  struct Case {
    const char* method;
    nlohmann::json arg;
  };
  // Covers unknown and empty method names, arguments of the wrong type, an empty event name, a
  // fraction, and 2^40, which does not fit a 32-bit int. exitApp accepts null but not 1.
  const std::vector<Case> cases = {
      {"getReward", "rewardedVideo"}, {"getRewarded", 5},        {"getRewarded", nullptr},
      {"getRewarded", ""},            {"shared", "2"},           {"shared", 1.5},
      {"shared", int64_t{1} << 40},   {"shared", nullptr},       {"exitApp", 1},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message left by the previous one cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(deliverHostCallback(c.method, c.arg, error)) << c.method << " " << c.arg.dump();
    EXPECT_FALSE(error.empty()) << c.method << " " << c.arg.dump();
  }
  // A refused callback must have no side effect, neither an event nor an exit request.
  EXPECT_TRUE(posted.empty());
  EXPECT_FALSE(exitRequested());
}

TEST_F(HostBridgeTest, DesktopLogsCallsAndCanPlayTestRewardedVideos) {
  std::vector<std::string> logs;
  eng::LogSink saved = eng::setLogSink([&](const std::string& l) { logs.push_back(l); });
  useDesktopHostBackend();
  watchEvents();
  eng::Director* d = eng::Director::getInstance();

  UMengHelper::getInstance()->costomEvent(um::kFirstLoading);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("UMHelper.costemEvent(Ljava/lang/String;)V"), std::string::npos) << logs[0];
  EXPECT_NE(logs[0].find("first_loading"), std::string::npos) << logs[0];

  // No flag: no video.
  EXPECT_FALSE(AdHelper::getInstance()->showRewardedVideoAd(kRewardRewardedVideo));
  d->mainLoop();
  EXPECT_TRUE(posted.empty());

  // With the flag the video "is watched": the reward event follows on the next frame, once.
  store().setBoolForKey(kDebugRewardedVideoKey, true);
  EXPECT_TRUE(AdHelper::getInstance()->showRewardedVideoAd(kRewardRewardedVideo));
  // The call returns true before the reward is posted, so a caller must not expect the event
  // inside the call.
  EXPECT_TRUE(posted.empty());
  d->mainLoop();
  EXPECT_EQ(posted, std::vector<std::string>{"rewardedVideo"});
  // Two more frames show that the reward is not repeated.
  d->mainLoop();
  d->mainLoop();
  EXPECT_EQ(posted.size(), 1u);

  // Replaced before the next frame, the back end takes its pending reward with it.
  EXPECT_TRUE(AdHelper::getInstance()->showRewardedVideoAd(kRewardVideo));
  // A pending reward that survived the switch would post "video" on the next frame and raise the
  // count to 2.
  useNullHostBackend();
  d->mainLoop();
  EXPECT_EQ(posted.size(), 1u);
  eng::setLogSink(saved);
}

}  // namespace
}  // namespace qv::test
