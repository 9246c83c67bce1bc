// The story dialogue between two islands: which line it reads, and how a touch closes it.
#include "engine/scene/Label.h"
#include "game/map/Dialogue.h"
#include "tests/popups/PopupFixture.h"

namespace qv::test {
namespace {

using DialogueTest = PopupTest;

TEST_F(DialogueTest, ReadsTheLineOfTheIslandJustLeft) {
  struct Case {
    int level;
    const char* key;  // null: no such line, the box stays empty
  };
  // The cases fit (level - 1) / 10 in whole numbers: 11 gives 1 and 91 gives 9, 20 still gives 1
  // where level / 10 would give 2, and 1 gives 0. Level 500 would give 49, for which there is no
  // line.
  for (const Case c : {Case{11, "dialogue_let_me_denfence_1"}, Case{91, "dialogue_let_me_denfence_9"},
                       Case{20, "dialogue_let_me_denfence_1"}, Case{1, "dialogue_let_me_denfence_0"},
                       Case{500, nullptr}}) {
    SCOPED_TRACE(c.level);
    Dialogue* d = Dialogue::createWithTag(c.level);
    ASSERT_TRUE(d);
    eng::Label* text = d->getTextLabel();
    ASSERT_TRUE(text);
    if (c.key) {
      EXPECT_EQ(Dialogue::textKey(c.level), c.key);
      EXPECT_EQ(text->getString(), ResString::getInstance()->get(c.key));
      // If the key were absent from the strings, both sides of the check above could be kMissing
      // and still agree, so that value is ruled out here.
      EXPECT_NE(text->getString(), ResString::kMissing);
    } else {
      EXPECT_EQ(text->getString(), "");
    }
    EXPECT_EQ(text->getParent(), d->getWidgetByName("Image_bg"));
    EXPECT_EQ(text->getAnchorPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(text->getPosition(), eng::Vec2(16, 20));
    EXPECT_EQ(text->getDimensions(), eng::Size(320, 80));
    EXPECT_EQ(text->getFontSize(), 20.0f);
    EXPECT_EQ(d->getEnterType(), POP_ENTER_DROP_FADE);
    EXPECT_EQ(d->getExitType(), POP_EXIT_RISE_FADE);
    EXPECT_TRUE(d->isPopStarted());
  }
}

TEST_F(DialogueTest, ATouchClosesItWhenItEndsAndOpensTheEntryOnce) {
  Dialogue* d = Dialogue::createWithTag(11);
  ASSERT_TRUE(d);
  scene->addChild(d);
  frames(framesFor(0.5f));

  dispatcher()->dispatchTouch(eng::EventTouch::EventCode::BEGAN, eng::Vec2(40, 700));
  frames(framesFor(1.0f));
  EXPECT_EQ(countOfScene<Dialogue>(), 1u);  // a touch held down closes nothing
  dispatcher()->dispatchTouch(eng::EventTouch::EventCode::ENDED, eng::Vec2(40, 700));
  EXPECT_TRUE(d->isExiting());
  // The box is already on its way out, so this second touch must not add another event. The count
  // is 0 now and 1 once the box has gone, so the entry opens after the exit, not at the touch.
  tap(eng::Vec2(240, 210));  // while it leaves
  EXPECT_EQ(count(kEvtOpenEnterLayer), 0u);
  frames(framesFor(1.0f));
  EXPECT_EQ(countOfScene<Dialogue>(), 0u);
  EXPECT_EQ(count(kEvtOpenEnterLayer), 1u);
  EXPECT_EQ(last(kEvtOpenEnterLayer)->kind, eng::EventCustom::PayloadKind::NONE);
}

TEST_F(DialogueTest, WithoutItsLayoutTheMapStillGoesOn) {
  eng::FileUtils::getInstance().setSearchPaths({std::string(QV_SOURCE_DIR) + "/tests/mapbubbles"});
  EXPECT_EQ(Dialogue::createWithTag(11), nullptr);
  // Nothing was added to the scene and nobody touched it, so the failed creation itself posts the
  // event that a closing box would have posted.
  EXPECT_EQ(count(kEvtOpenEnterLayer), 1u);
  EXPECT_EQ(logsMentioning("Dialogue"), 1u);
}

}  // namespace
}  // namespace qv::test
