// Notices: the not-enough notice and its rewarded video; the new-skill overlay.
#include "engine/events/EventListener.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"
#include "game/core/UserKeys.h"
#include "game/map/NewSkill.h"
#include "game/map/NotEnoughNotice.h"
#include "tests/popups/PopupFixture.h"

namespace qv::test {
namespace {

using NoticeTest = PopupTest;

// Kept at namespace scope so that the listener's lambda needs no capture. addFloor sets it back to
// 0, so a count covers what came after the last call.
int touchesBelow = 0;
// Order -100 puts the node behind the rest of the scene. The listener takes its priority from that
// node, so it hears a touch when nothing in front has swallowed it. Add the floor before tapping
// and read touchesBelow afterwards.
void addFloor(eng::Scene* scene) {
  touchesBelow = 0;
  eng::Node* node = eng::Node::create();
  scene->addChild(node, -100);
  auto* l = eng::EventListenerTouchOneByOne::create();
  l->onTouchBegan = [](eng::Touch*, eng::Event*) {
    ++touchesBelow;
    return true;
  };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
}

// The three balances are compared together, so a reward paid into the wrong one fails the test
// just like a missing reward.
struct Purse {
  int souls, coins, hp;
  bool operator==(const Purse&) const = default;
};
Purse purse() {
  UserData* ud = UserData::getInstance();
  return {ud->getSoulNum(), ud->getCoinNum(), ud->getHp()};
}
void setPurse(const Purse& p) {
  UserData* ud = UserData::getInstance();
  ud->setSoulNum(p.souls);
  ud->setCoinNum(p.coins);
  ud->setHp(p.hp);
}

// One row per notice type. With 10 souls, 100 coins and 0 lives beforehand, the souls row expects
// 10 + 5 = 15, the coins row 100 + 800 = 900 and the lives row 0 + 1 = 1, with the other two
// balances unchanged.
struct NoticeCase {
  NotEnoughNotice::NoticeType type;
  const char* analytics;
  bool ownPictures;  // the layout's icon and text stay
  Purse after;       // from {10 souls, 100 coins, 0 lives}
};

// The notice asks the host for the video by itself once kPanelTime has passed, then stays in the
// scene until kEvtRewardedVideo arrives. That event pays the reward, sends the refresh and removes
// the notice.
TEST_F(NoticeTest, AWatchedVideoGrantsTheRewardOfTheNoticeOnceAndRefreshes) {
  const NoticeCase cases[] = {
      {NotEnoughNotice::SOUL, "soul_not_enough", false, {15, 100, 0}},
      {NotEnoughNotice::COIN, "coin_not_enough", true, {10, 900, 0}},
      {NotEnoughNotice::HP, "hp_not_enough", false, {10, 100, 1}},
  };
  for (const NoticeCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    // Events and host calls pile up across rows, so both records are emptied to let the checks for
    // exactly one call count this row alone.
    events.clear();
    clearRecordedHostCalls();
    setPurse({10, 100, 0});
    // The RefPtr keeps the notice alive after it has left the scene, so getParent() can still be
    // read at the end of the row.
    eng::RefPtr<NotEnoughNotice> notice(NotEnoughNotice::createWithType(c.type));
    ASSERT_TRUE(notice);
    EXPECT_EQ(hostCalls("costemEvent", c.analytics), 1u);
    EXPECT_EQ(notice->getWidgetByName("Image_icon")->isVisible(), c.ownPictures);
    EXPECT_EQ(notice->getWidgetByName("Image_zi")->isVisible(), c.ownPictures);
    scene->addChild(notice.get());

    frames(framesFor(1.0f));
    post(kEvtRewardedVideo);  // a video this notice never offered
    EXPECT_EQ(purse(), Purse({10, 100, 0}));
    // Together with the 60 frames already run, this stops three frames short of kPanelTime. The
    // five frames that follow end two frames past it, so the request has to fall inside that small
    // window.
    frames(framesFor(NotEnoughNotice::kPanelTime) - framesFor(1.0f) - 3);
    EXPECT_EQ(hostCalls("showRewardedVideoAd"), 0u);
    frames(5);
    EXPECT_EQ(hostCalls("showRewardedVideoAd", kRewardRewardedVideo), 1u);
    EXPECT_TRUE(notice->isWaitingForVideo());
    EXPECT_EQ(notice->getParent(), scene) << "waits for the video";

    post(kEvtRewardedVideo);
    EXPECT_EQ(purse(), c.after);
    EXPECT_EQ(count(kEvtRefreshLayer), 1u);
    EXPECT_EQ(notice->getParent(), nullptr);
    // The event is repeated twice, once in the same frame as the removal and once a frame later,
    // to show that neither pays a second reward.
    post(kEvtRewardedVideo);
    frames(1);
    post(kEvtRewardedVideo);
    EXPECT_EQ(purse(), c.after);
    EXPECT_EQ(count(kEvtRefreshLayer), 1u);
  }
}

TEST_F(NoticeTest, WithoutAVideoTheNoticeGoesAndGrantsNothingAndNeverTakesTouches) {
  addFloor(scene);
  // SetUp makes the recorder answer true to yes/no host calls; false here plays a host that has no
  // video to show.
  setRecordedBoolAnswer(false);
  setPurse({10, 100, 0});
  eng::RefPtr<NotEnoughNotice> notice(NotEnoughNotice::createWithType(NotEnoughNotice::HP));
  scene->addChild(notice.get());
  frames(30);
  tap(eng::Vec2(240, 400));
  EXPECT_EQ(touchesBelow, 1) << "the screen below stays usable";
  frames(framesFor(NotEnoughNotice::kPanelTime));
  EXPECT_EQ(hostCalls("showRewardedVideoAd"), 1u);
  EXPECT_EQ(notice->getParent(), nullptr);
  // The notice has gone by now, so a late video event must find nobody to pay.
  post(kEvtRewardedVideo);
  EXPECT_EQ(purse(), Purse({10, 100, 0}));
  EXPECT_EQ(count(kEvtRefreshLayer), 0u);
}

// The stock is set to a fixed number, not topped up or raised to a minimum: yellow goes from 25
// down to 10, blue from 7 down to 3, purple from 0 up to 3.
TEST_F(NoticeTest, ANewSkillSetsItsStartingPotionsWhateverThereWere) {
  struct Case {
    int colour;
    const char* icon;
    std::function<int()> potions;
    int expected;
  };
  UserData* ud = UserData::getInstance();
  const Case cases[] = {
      {0, "Image_icon_huang", [ud] { return ud->getPotionYellowNum(); }, 10},
      {1, "Image_icon_lan", [ud] { return ud->getPotionBlueNum(); }, 3},
      {2, "Image_icon_zi", [ud] { return ud->getPotionPurpleNum(); }, 3},
  };
  ud->setPotionYellowNum(25);
  ud->setPotionBlueNum(7);
  ud->setPotionPurpleNum(0);
  for (const Case& c : cases) {
    // The skill is not added to the scene, so the potions and the icon must already be settled
    // when createWithPos returns.
    NewSkill* skill = NewSkill::createWithPos(c.colour, eng::Vec2(100, 100));
    ASSERT_TRUE(skill);
    EXPECT_EQ(c.potions(), c.expected);
    for (const char* icon : {"Image_icon_huang", "Image_icon_lan", "Image_icon_zi"}) {
      EXPECT_EQ(skill->getWidgetByName(icon)->isVisible(), std::string(icon) == c.icon) << icon;
    }
  }
  EXPECT_EQ(NewSkill::createWithPos(3, eng::Vec2(0, 0)), nullptr);
}

// A tap before two seconds is swallowed without effect, a later one hands the ball over, and at
// three seconds the timer does it. Whatever the mix of taps, one kEvtGetNewSkill goes out.
TEST_F(NoticeTest, TheNewSkillHandsOneBallOverOnATapAfterTwoSecondsOrAtThree) {
  struct Case {
    // Must be in ascending order, because the loop runs the difference in frames between one tap
    // and the next. Taps at 2.1, 2.1 and 2.15 s fall on frames 126, 126 and 129, the first two
    // with no frame between them.
    std::vector<float> taps;  // seconds after opening
    float handedAt;
  };
  const Case cases[] = {
      {{1.0f}, 3.0f},              // too early: swallowed, the timer hands over
      {{2.1f, 2.1f, 2.15f}, 2.1f},  // a double tap after 2 s, and one more before it goes
      {{2.95f, 3.02f}, 2.95f},      // just before the timer
      {{}, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handedAt);
    events.clear();
    addFloor(scene);
    const uint64_t start = eng::Director::getInstance()->getTotalFrames();
    eng::RefPtr<NewSkill> skill(NewSkill::createWithPos(1, eng::Vec2(100, 100)));
    scene->addChild(skill.get());
    int done = 0;
    for (float t : c.taps) {
      frames(framesFor(t) - done);
      done = framesFor(t);
      tap(eng::Vec2(240, 400));
    }
    // Runs on to frame 240, a second past the timer, so that a second handover would show up in
    // the count.
    frames(framesFor(4.0f) - done);
    // Covers the early taps and also the one at 3.02 s, which comes after the handover at 2.95 s
    // and still must not reach the floor.
    EXPECT_EQ(touchesBelow, 0);
    ASSERT_EQ(count(kEvtGetNewSkill), 1u);
    const Recorded handed = *last(kEvtGetNewSkill);
    // Two frames of slack on either side: for 2.95 s the event must come within 175 to 179 frames
    // of opening.
    EXPECT_NEAR(static_cast<double>(handed.frame - start), framesFor(c.handedAt), 2.0);
    EXPECT_EQ(handed.kind, eng::EventCustom::PayloadKind::OBJECT);
    EXPECT_EQ(skill->getParent(), nullptr);
    EXPECT_TRUE(skill->isHandedOver());
  }
}

}  // namespace
}  // namespace qv::test
