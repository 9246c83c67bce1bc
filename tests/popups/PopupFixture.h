/*
 * Gives each test a freshly reset Director with an empty scene and leaves the clock to the test:
 * nothing moves until frames(), runUntil() or mainLoop() is called. Input goes in through tap()
 * and post(), and results are read back from the events, the recorded host calls and the logs.
 * SetUp hooks an event observer and a log sink into global objects and both write into this
 * fixture, so TearDown has to unhook them before the fixture dies. The records grow for the length
 * of a test; one that counts per step clears them itself.
 */
#pragma once
// Popups and screens on a running 480 x 800 scene, driven one 1/60 s frame at a time, with the
// settings store in memory, every custom event and host call recorded and the log captured.
// Layouts come from tests/popups/fixtures (then the game's assets).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Widget.h"
#include "game/core/Audio.h"
#include "game/core/GTimer.h"
#include "game/core/MsgManager.h"
#include "game/core/ResString.h"
#include "game/core/TaskData.h"
#include "game/core/UserData.h"
#include "game/platform/AdHelper.h"
#include "game/platform/HostBridge.h"
#include "game/platform/UMengHelper.h"
#include "game/ui/GuideData.h"
#include "tests/support/SceneSingletons.h"

namespace qv::test {

// Test files give it a local name, such as ShopTest, so their suites are reported apart while
// sharing this one fixture. Its helpers are public because free functions like openShop call them
// too.
class PopupTest : public ::testing::Test {
 public:
  void SetUp() override {
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setAnimationInterval(1.0f / 60.0f);
    d->setFrameSize(480, 800);
    eng::SettingsStore::getInstance().close();  // a fresh in-memory store
    useRecorderHostBackend();
    clearRecordedHostCalls();
    setRecordedBoolAnswer(true);
    // A fixed seed makes random choices repeat from run to run, which the exact frame counts and
    // positions in the tests rely on.
    eng::Random::global().seed(7);
    eng::FileUtils::getInstance().setSearchPaths(
        {std::string(QV_SOURCE_DIR) + "/tests/popups/fixtures", eng::FileUtils::findAssetsDir()});
    // The sink and the observer are in place before the scene is created, so start-up lines and
    // events are recorded as well.
    _oldSink = eng::setLogSink([this](const std::string& line) { logs.push_back(line); });
    d->getEventDispatcher()->setCustomEventObserver([this](const eng::EventCustom& e) {
      events.push_back({e.getEventName(), e.getPayloadKind(), e.getUserData(), eng::Director::getInstance()->getTotalFrames()});
    });
    scene = eng::Scene::create();
    d->runWithScene(scene);
    d->mainLoop();
  }

  // The order matters: the observer goes before the reset, so events sent while things are torn
  // down are not recorded. The old sink returns after it, so lines logged during the reset still
  // land in logs, which exists until the fixture is destroyed.
  void TearDown() override {
    eng::Director* d = eng::Director::getInstance();
    d->getEventDispatcher()->setCustomEventObserver(nullptr);
    d->reset();
    eng::setLogSink(_oldSink);
    useNullHostBackend();
    qvtest::purgeSceneSingletons();
    eng::SettingsStore::getInstance().close();
    eng::FileUtils::getInstance().setSearchPaths({eng::FileUtils::findAssetsDir()});
  }

  struct Recorded {
    std::string name;
    eng::EventCustom::PayloadKind kind;
    // A bare address, not owned: the object may be gone by the time a test reads the record, so
    // compare it but do not follow it.
    const void* object;
    uint64_t frame;
  };

  // Zero or a negative count runs nothing, which lets tests pass the difference between two times.
  static void frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop();
  }
  // Rounds to the nearest frame for times from zero up: 1.2 s gives 72, and 2.1 s gives 126.
  static int framesFor(float seconds) { return static_cast<int>(seconds * 60.0f + 0.5f); }
  // Runs frames until the condition holds (true) or `maxFrames` have run (false).
  static bool runUntil(const std::function<bool()>& done, int maxFrames) {
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame.
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      eng::Director::getInstance()->mainLoop();
    }
    return done();
  }

  static eng::EventDispatcher* dispatcher() { return eng::Director::getInstance()->getEventDispatcher(); }
  // Press and release come at the same point with no frame between them, so what the handlers do
  // directly can be checked as soon as this returns.
  static void tap(const eng::Vec2& p) {
    dispatcher()->dispatchTouch(eng::EventTouch::EventCode::BEGAN, p);
    dispatcher()->dispatchTouch(eng::EventTouch::EventCode::ENDED, p);
  }
  // Aims at where the widget is now, so a widget in flight is still hit.
  static void tap(const eng::ui::Widget* w) { tap(w->getWorldPosition()); }
  static void post(const std::string& name) { MsgManager::getInstance()->sendMsg(name); }

  size_t count(const std::string& name) const {
    return static_cast<size_t>(
        std::count_if(events.begin(), events.end(), [&](const Recorded& r) { return r.name == name; }));
  }
  // Null when there is no such event. The pointer leads into the events vector, so copy the record
  // before running frames or clearing.
  const Recorded* last(const std::string& name) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }
  // Compares arg with the first argument of the call and ignores the rest; without arg, calls to
  // the method count whatever they carried.
  size_t hostCalls(const std::string& method, const std::string& arg = "") const {
    size_t n = 0;
    for (const auto& c : recordedHostCalls()) {
      if (c["method"] != method) continue;
      if (!arg.empty() && (c["args"].empty() || c["args"][0] != arg)) continue;
      ++n;
    }
    return n;
  }
  size_t logsMentioning(const std::string& text) const {
    return static_cast<size_t>(
        std::count_if(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  // The first child of the running scene of type T.
  template <class T>
  static T* childOfScene() {
    // Looks at direct children of the running scene, so a T nested inside a popup is not found.
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    if (!s) return nullptr;
    for (eng::Node* n : s->getChildren())
      if (auto* t = dynamic_cast<T*>(n)) return t;
    return nullptr;
  }
  template <class T>
  static size_t countOfScene() {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    if (!s) return 0;
    return static_cast<size_t>(std::count_if(s->getChildren().begin(), s->getChildren().end(),
                                             [](eng::Node* n) { return dynamic_cast<T*>(n) != nullptr; }));
  }

  eng::Scene* scene = nullptr;
  std::vector<Recorded> events;
  std::vector<std::string> logs;

 private:
  // The sink that was active before the test, put back by TearDown.
  eng::LogSink _oldSink;
};

}  // namespace qv::test
