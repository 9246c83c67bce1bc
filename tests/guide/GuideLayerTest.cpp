// The in-level tutorial on the game's own levels and layouts: when it opens, the touch rule
// around the finger, a pull demonstration that hands the touch on to the field, level 1's pull
// and red-line bubble, and the close after the last step.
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
#include "engine/scene/ClippingNode.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextAtlas.h"
#include "game/app/LoadRes.h"
#include "game/core/Audio.h"
#include "game/core/MsgManager.h"
#include "game/core/MsgNames.h"
#include "game/core/TaskData.h"
#include "game/core/UserData.h"
#include "game/field/GameMapLayer.h"
#include "game/level/GameMenuLayer.h"
#include "game/level/GameScene.h"
#include "game/map/NotEnoughNotice.h"
#include "game/platform/HostBridge.h"
#include "game/platform/UMengHelper.h"
#include "game/ui/GuideData.h"
#include "game/ui/GuideLayer.h"

namespace qv::test {
namespace {

class Guide : public ::testing::Test {
 public:
  void SetUp() override {
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setAnimationInterval(1.0f / 60.0f);
    eng::SettingsStore::getInstance().close();  // a fresh store: no tutorial done
    useNullHostBackend();
    eng::Random::global().seed(0);
    eng::ParticleSystem::setRandomSeed(0);
    eng::FileUtils::getInstance().setSearchPaths({eng::FileUtils::findAssetsDir()});
    _oldSink = eng::setLogSink([](const std::string&) {});
    d->getEventDispatcher()->setCustomEventObserver([this](const eng::EventCustom& e) {
      events.push_back(e.getEventName());
      eventFrames.push_back(eng::Director::getInstance()->getTotalFrames());
    });
    LoadRes::preloadAllNow();
  }

  void TearDown() override {
    eng::Director* d = eng::Director::getInstance();
    d->getEventDispatcher()->setCustomEventObserver(nullptr);
    d->reset();
    eng::setLogSink(_oldSink);
    GuideData::purge();
    MsgManager::purge();
    UserData::purge();
    TaskData::purge();
    UMengHelper::purge();
    Audio::purge();
    eng::SettingsStore::getInstance().close();
  }

  // The level scene, run until its goal popup has closed (the tutorial opens then).
  void start(int level) {
    scene = GameScene::createWithLv(level);
    ASSERT_NE(scene, nullptr);
    eng::Director::getInstance()->runWithScene(scene);
    ASSERT_TRUE(runUntil([this] { return count(kEvtGuideLayer) > 0; }, 600)) << "the goal popup never closed";
  }
  GuideLayer* guide() const { return dynamic_cast<GuideLayer*>(scene->getChildByName("GuideLayer")); }
  // Runs until the overlay waits for a touch (or a pull) on `step`.
  void untilArmed(int step) {
    ASSERT_TRUE(runUntil([&] { return guide() && guide()->getStep() == step && guide()->getTouchArmed(); }, 600))
        << "step " << step << " never armed";
  }
  void untilPanelIn() {
    ASSERT_TRUE(runUntil([&] { return guide() && guide()->touchStepReady(nullptr); }, 600)) << "no panel";
  }
  eng::Vec2 yesButton() const {
    auto* yes = dynamic_cast<eng::ui::Button*>(guide()->getWidgetByName(GuideLayer::kYesButton));
    return yes->getParent()->convertToWorldSpace(yes->getPosition());
  }

  static void frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop();
  }
  static bool runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      eng::Director::getInstance()->mainLoop();
    }
    return done();
  }
  static eng::EventDispatcher* dispatcher() { return eng::Director::getInstance()->getEventDispatcher(); }
  static void down(const eng::Vec2& p) { dispatcher()->dispatchTouch(eng::EventTouch::EventCode::BEGAN, p); }
  static void move(const eng::Vec2& p) { dispatcher()->dispatchTouch(eng::EventTouch::EventCode::MOVED, p); }
  static void up(const eng::Vec2& p) { dispatcher()->dispatchTouch(eng::EventTouch::EventCode::ENDED, p); }
  static void tap(const eng::Vec2& p) {
    down(p);
    frames(1);
    up(p);
    frames(1);
  }
  // A drag through `path`, one frame per point, released at its last point.
  static void drag(const std::vector<eng::Vec2>& path) {
    down(path.front());
    frames(1);
    for (size_t i = 1; i < path.size(); ++i) {
      move(path[i]);
      frames(1);
    }
    up(path.back());
    frames(1);
  }
  size_t count(const std::string& name) const { return static_cast<size_t>(std::count(events.begin(), events.end(), name)); }
  // The frame of the first `name` posted (0 when there was none).
  uint64_t frameOf(const std::string& name) const {
    auto it = std::find(events.begin(), events.end(), name);
    return it == events.end() ? 0 : eventFrames[static_cast<size_t>(it - events.begin())];
  }

  GameScene* scene = nullptr;
  std::vector<std::string> events;
  std::vector<uint64_t> eventFrames;  // the frame of each of `events`

 private:
  eng::LogSink _oldSink;
};

TEST_F(Guide, ADoneTutorialNeverOpens) {
  UserData::getInstance()->setGuideLvState(9);
  start(9);
  frames(120);
  EXPECT_EQ(scene->getChildByName("GuideLayer"), nullptr);
  EXPECT_EQ(count(kEvtGuideSkillBlue), 0u);
}

TEST_F(Guide, LevelsWithoutStepsHaveNoOverlay) {
  EXPECT_EQ(GuideLayer::createWithLv(7), nullptr);
  const std::pair<int, int> steps[] = {{1, 2}, {2, 2}, {4, 3}, {5, 1}, {6, 2}, {8, 3}, {9, 2}, {10, 2},
                                       {13, 4}, {15, 2}, {20, 2}, {21, 1}, {23, 1}, {34, 1}, {51, 2}, {3, 0}};
  for (auto [level, n] : steps) EXPECT_EQ(GuideLayer::initLv(level), n) << "level " << level;
}

// Level 9: the blue skill button is tapped through the hole; a touch beside it does nothing.
TEST_F(Guide, TapPulseCountsOnlyNearTheFinger) {
  start(9);
  GuideLayer* g = guide();
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->isPopStarted());  // the first step is not a panel: the panel waits above
  EXPECT_EQ(g->getDisplay(), GuideLayer::Display::TAP);
  EXPECT_FALSE(g->getTouchArmed());
  const eng::Vec2 spot = g->getFingerSpot();
  EXPECT_EQ(spot, eng::Vec2(480 - 33, 400));
  EXPECT_TRUE(g->getFinger()->isVisible());
  EXPECT_TRUE(g->getMask()->isInverted());
  EXPECT_EQ(g->getStencil()->getChildren().size(), 1u);  // the light circle

  tap(spot);  // too early: not armed yet
  EXPECT_EQ(count(kEvtGuideSkillBlue), 0u);
  untilArmed(1);
  frames(30);
  EXPECT_EQ(g->getDarkLayer()->getOpacity(), GuideLayer::kDarkAlpha);
  tap(spot + eng::Vec2(-100, 0));
  tap(spot + eng::Vec2(0, -100));
  EXPECT_EQ(count(kEvtGuideSkillBlue), 0u);
  EXPECT_EQ(g->getStep(), 1);
  EXPECT_TRUE(g->getTouchArmed());

  tap(spot + eng::Vec2(30, -30));  // within 80 of the finger
  EXPECT_EQ(count(kEvtGuideSkillBlue), 1u);
  EXPECT_FALSE(g->getTouchArmed());
  EXPECT_FALSE(g->getFinger()->isVisible());
  EXPECT_TRUE(g->getStencil()->getChildren().empty());
  EXPECT_EQ(g->getStep(), 1);  // the panel follows 1.2 s later
  frames(70);
  EXPECT_EQ(g->getStep(), 2);
  EXPECT_EQ(g->getDisplay(), GuideLayer::Display::PANEL);
  ASSERT_NE(g->getExplanation(), nullptr);
  untilPanelIn();
  EXPECT_EQ(g->getRoot()->getPosition(), eng::Vec2(0, 0));
}

// Level 4: yellow skill, the panel, then a pull demonstration that any touch ends, the touch
// going on to aim the field's shot; after that last step the overlay closes.
TEST_F(Guide, LastDemonstrationHandsTheTouchToTheField) {
  start(4);
  untilArmed(1);
  tap(guide()->getFingerSpot());
  EXPECT_EQ(count(kEvtGuideSkillYellow), 1u);
  untilPanelIn();
  EXPECT_EQ(guide()->getStep(), 2);
  tap(guide()->getFingerSpot());  // a touch beside the button does not end a panel
  EXPECT_EQ(guide()->getStep(), 2);
  tap(yesButton());
  untilArmed(3);
  GuideLayer* g = guide();
  EXPECT_EQ(g->getDisplay(), GuideLayer::Display::DRAG);
  EXPECT_EQ(g->getFingerSpot(), eng::Vec2(240 + 23, 400 - 150));
  ASSERT_TRUE(scene->getMapLayer()->getTouchEnable());
  const size_t shots = count(kEvtUdpateSurplusSteps);
  g->retain();
  drag({{100, 700}, {100, 670}, {100, 640}, {100, 620}});  // far from the finger
  EXPECT_TRUE(g->isClosing());
  EXPECT_EQ(g->getExitType(), POP_EXIT_RISE);
  EXPECT_FALSE(g->getFinger()->isVisible());
  EXPECT_EQ(count(kEvtUdpateSurplusSteps), shots + 1);  // the field took the touch and shot
  EXPECT_FALSE(scene->getMapLayer()->getTouchEnable());
  frames(60);
  EXPECT_EQ(g->getParent(), nullptr);  // gone after its exit
  g->release();
}

// Level 4 for a new player, with no yellow potion and no souls: the tutorial's tap on the yellow
// skill opens no "not enough" notice over the panel that follows it; once the tutorial has gone,
// the same choice opens the notice.
TEST_F(Guide, NoNoticeCoversTheTutorial) {
  UserData::getInstance()->setPotionYellowNum(0);
  UserData::getInstance()->setSoulNum(0);
  auto notices = [this] {
    return std::count_if(scene->getChildren().begin(), scene->getChildren().end(),
                         [](eng::Node* n) { return dynamic_cast<NotEnoughNotice*>(n) != nullptr; });
  };
  start(4);
  untilArmed(1);
  tap(guide()->getFingerSpot());
  EXPECT_EQ(count(kEvtGuideSkillYellow), 1u);
  untilPanelIn();
  EXPECT_TRUE(GuideLayer::isOn(scene));
  EXPECT_EQ(notices(), 0);
  tap(yesButton());
  untilArmed(3);
  drag({{100, 700}, {100, 670}, {100, 640}, {100, 620}});  // the last step goes with the shot
  EXPECT_FALSE(GuideLayer::isOn(scene));
  ASSERT_TRUE(runUntil([&] { return guide() == nullptr; }, 120));
  MsgManager::getInstance()->sendMsg(kEvtGuideSkillYellow);
  EXPECT_EQ(notices(), 1);
}

// Level 1: a pull that goes back under 20 before the release brings the demonstration back;
// a real pull goes on to step 2, whose bubble comes up when the ball stops at the red line and
// whose touch sends "hide_red_line"; the overlay closes, the ball drops into the sea at once,
// and the level is judged (and won) one second later, not in the frame of the touch.
TEST_F(Guide, LevelOnePullAndRedLineBubble) {
  start(1);
  GuideLayer* g = guide();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->getDisplay(), GuideLayer::Display::DRAG);
  EXPECT_EQ(g->getFingerSpot(), eng::Vec2(240 + 23, 400));
  untilArmed(1);
  ASSERT_TRUE(runUntil([&] { return scene->getMapLayer()->getTouchEnable(); }, 300));

  drag({{240, 400}, {240, 370}, {240, 395}});  // past 20, then let go within 20
  EXPECT_EQ(count(kEvtGuidePullDone), 1u);
  EXPECT_EQ(count(kEvtGuidePullCancel), 1u);
  EXPECT_EQ(g->getStep(), 1);
  EXPECT_TRUE(g->getFinger()->isVisible());
  EXPECT_EQ(count(kEvtUdpateSurplusSteps), 0u);
  untilArmed(1);

  drag({{240, 400}, {240, 360}, {240, 320}});
  EXPECT_EQ(count(kEvtUdpateSurplusSteps), 1u);
  EXPECT_EQ(g->getStep(), 2);
  EXPECT_FALSE(g->getNoticeShown());
  tap({240, 600});  // nothing to answer yet
  EXPECT_EQ(count(kEvtHideRedLine), 0u);
  ASSERT_TRUE(runUntil([&] { return count(kEvtShowRedLine) > 0; }, 600)) << "no red line";
  EXPECT_TRUE(g->getNoticeShown());
  // The balls stop with the level's only shot spent: the counter reads 0, and no "your turn"
  // title tells the player to pull while the bubble waits for a touch.
  GameMenuLayer* hud = scene->getMenuLayer();
  ASSERT_TRUE(runUntil([&] { return hud->getReadyForShot(); }, 600));
  frames(20);
  EXPECT_EQ(hud->getSurplusSteps(), 0);
  EXPECT_EQ(hud->getStepsLabel()->getString(), "0");
  EXPECT_EQ(hud->getMoveEnableTitle()->getOpacity(), 0);
  ASSERT_TRUE(runUntil([&] { return g->touchStepReady(nullptr); }, 120));
  g->retain();
  tap({60, 700});  // anywhere
  EXPECT_EQ(count(kEvtHideRedLine), 1u);
  EXPECT_EQ(count(kEvtKillBall), 1u);
  EXPECT_TRUE(g->isClosing());
  EXPECT_EQ(count(kEvtGameWin), 0u);
  ASSERT_TRUE(runUntil([&] { return count(kEvtGameWin) > 0; }, 600));
  const uint64_t judged = frameOf(kEvtGameWin) - frameOf(kEvtHideRedLine);
  EXPECT_GE(judged, 59u);
  EXPECT_LE(judged, 61u);
  frames(60);
  EXPECT_EQ(g->getParent(), nullptr);
  g->release();
}

// Every tap and panel tutorial played through to its close, touching where the overlay asks:
// the events it posts, in order, and where its finger spots were.
TEST_F(Guide, EachTouchTutorialPostsItsEventsInOrder) {
  struct Case {
    int level;
    std::vector<std::string> events;
    std::vector<eng::Vec2> spots;  // of the tap steps
  };
  const Case cases[] = {
      {5, {kEvtGuideSkillYellow}, {{447, 310}}},
      {6, {kEvtGuidePopPropBar, kEvtGuideUseAdd}, {{395, 42}}},
      {8, {kEvtGuideUseHammer, kEvtGuideHammerHit}, {{185, 42}, {240, 250}}},
      {9, {kEvtGuideSkillBlue}, {{447, 400}}},
      {10, {kEvtGuideSkillBlue}, {{447, 400}}},
      {13, {kEvtGuideUseHand, kEvtGuideHandPutdown, kEvtGuideHandYes}, {{295, 42}, {240, 200}, {310, 200}}},
      {20, {kEvtGuideSkillPurple}, {{447, 490}}},
  };
  const std::vector<std::string> watched = {kEvtGuideSkillYellow, kEvtGuideSkillBlue, kEvtGuideSkillPurple,
                                            kEvtGuidePopPropBar,  kEvtGuideUseAdd,    kEvtGuideUseHammer,
                                            kEvtGuideHammerHit,   kEvtGuideUseHand,   kEvtGuideHandPutdown,
                                            kEvtGuideHandYes};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    TearDown();
    SetUp();
    events.clear();
    start(c.level);
    GuideLayer* g = guide();
    ASSERT_NE(g, nullptr);
    g->retain();
    std::vector<eng::Vec2> spots;
    for (int touches = 0; touches < 8 && !g->isClosing(); ++touches) {
      eng::Vec2 at;
      ASSERT_TRUE(runUntil([&] { return g->isClosing() || g->touchStepReady(&at); }, 600)) << "stuck on step " << g->getStep();
      if (g->isClosing()) break;
      if (g->getDisplay() == GuideLayer::Display::TAP) spots.push_back(at);
      tap(at);
    }
    EXPECT_TRUE(g->isClosing());
    std::vector<std::string> posted;
    for (const std::string& e : events)
      if (std::find(watched.begin(), watched.end(), e) != watched.end()) posted.push_back(e);
    EXPECT_EQ(posted, c.events);
    EXPECT_EQ(spots, c.spots);
    frames(60);
    EXPECT_EQ(g->getParent(), nullptr);
    g->release();
  }
}

}  // namespace
}  // namespace qv::test
