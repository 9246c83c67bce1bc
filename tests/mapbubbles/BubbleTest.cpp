// The map bubbles: which bubble rises when, the rising path, popping and what a pop grants,
// and which touches the bubbles take.
#include <climits>
#include <set>

#include "engine/scene/Sprite.h"
#include "game/core/VisibleRect.h"
#include "game/ui/PopBaseLayer.h"
#include "tests/mapbubbles/BubbleFixture.h"

namespace qv::test {
namespace {

TEST_F(BubbleTest, TwelveParkedBubblesOneOfEachKindThenFourEmpty) {
  addBubbles();
  ASSERT_EQ(overstory->getBubbles().size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    Bubble* b = bubble(i);
    const int want = i < 8 ? static_cast<int>(i) : 0;
    EXPECT_EQ(b->getType(), want);
    EXPECT_EQ(b->getContentImage(), BubbleTypeName[want]);
    EXPECT_EQ(b->getContentSprite() != nullptr, want != 0);
    if (b->getContentSprite()) {
      EXPECT_EQ(b->getContentSprite()->getParent(), b->getShell());
    }
    EXPECT_FALSE(b->getShell()->isVisible());
    EXPECT_FALSE(b->getCanTouch());
    ASSERT_EQ(b->getPath().size(), 10u);
    EXPECT_EQ(b->getPath()[3], eng::Vec2(40, 300));
  }
  // Seeded from the game clock, so a scripted run sees the same bubbles every time.
  EXPECT_EQ(eng::Random::global().getState(), eng::Random(static_cast<uint64_t>(kClock)).getState());
}

TEST_F(BubbleTest, OrdinaryTicksRaiseTheEmptyBubblesInOrderAndNeverMoreThanFive) {
  addBubbles();
  const size_t emptyOrder[] = {0, 8, 9, 10, 11};
  for (size_t n = 0; n < 5; ++n) {
    tick(false);
    EXPECT_TRUE(bubble(emptyOrder[n])->getCanTouch()) << n;
    EXPECT_EQ(rising(false), n + 1);
  }
  tick(false);
  EXPECT_EQ(rising(false), 5u);
  EXPECT_EQ(rising(true), 0u);
  EXPECT_FALSE(overstory->isCreateNone());
}

TEST_F(BubbleTest, LuckyTicksRaiseEachContentBubbleOnceAndThenNothing) {
  addBubbles();
  std::set<int> kinds;
  for (int n = 0; n < 7; ++n) {
    tick(true);
    EXPECT_EQ(rising(true), static_cast<size_t>(n + 1));
  }
  for (const auto& b : overstory->getBubbles())
    if (b->getCanTouch()) kinds.insert(b->getType());
  EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
  // With every content bubble up a lucky tick launches nothing, not even an empty bubble.
  tick(true);
  EXPECT_EQ(rising(true), 7u);
  EXPECT_EQ(rising(false), 0u);
}

TEST_F(BubbleTest, EverySixSecondsOneRisesAlongTheZigZagAndIsParkedAtTheTop) {
  addBubbles();
  nextTickLucky(false);
  frames(framesFor(6.0f) - 2);
  EXPECT_EQ(rising(false) + rising(true), 0u);
  frames(2);
  ASSERT_EQ(rising(false), 1u);
  Bubble* b = bubble(0);
  eng::Sprite* shell = b->getShell();
  EXPECT_TRUE(shell->isVisible());
  const eng::Vec2 start = shell->getPosition();
  EXPECT_GE(start.x, 40.0f);
  EXPECT_LT(start.x, 440.0f + 1.0f);
  EXPECT_LT(start.y, 10.0f);
  EXPECT_GE(shell->getScale(), 0.5f);
  EXPECT_LT(shell->getScale(), 1.5f);

  // Nine segments of the path in 10 s: (40, 100) from the start after the first, (-40, 200) after
  // the second (the shell set off at y = 0, and the first frame of the rise has already run).
  const int segment = framesFor(10.0f / 9.0f);
  frames(segment - 1);
  EXPECT_NEAR(shell->getPositionX() - start.x, 40.0f, 3.0f);
  EXPECT_NEAR(shell->getPositionY(), 100.0f, 3.0f);
  frames(segment);
  EXPECT_NEAR(shell->getPositionX() - start.x, -40.0f, 3.0f);
  EXPECT_NEAR(shell->getPositionY(), 200.0f, 3.0f);

  // A launch 6 s in takes the next empty bubble; the first is still on its way.
  nextTickLucky(false);
  frames(framesFor(6.0f) - 2 * segment + 2);
  EXPECT_TRUE(bubble(8)->getCanTouch());
  frames(framesFor(4.0f));
  EXPECT_FALSE(b->getCanTouch());
  EXPECT_FALSE(shell->isVisible());
  EXPECT_NEAR(shell->getPositionY(), 900.0f, 0.01f);
  EXPECT_EQ(shell->getNumberOfRunningActions(), 0u);
}

TEST_F(BubbleTest, APopGrantsExactlyItsContentAndTheIconPostsOnArrival) {
  struct Case {
    Bubble_Type type;
    const char* arrival;  // null: nothing flies
    int coins, hp, souls, hammer, hand, line, add;
  };
  const Case cases[] = {
      {BUBBLE_NONE, nullptr, 0, 0, 0, 0, 0, 0, 0},
      {BUBBLE_COIN, kEvtWinAddCoins, 1, 0, 0, 0, 0, 0, 0},
      {BUBBLE_HP, kEvtWinAddHp, 0, 1, 0, 0, 0, 0, 0},
      {BUBBLE_SOUL, kEvtWinAddSoul, 0, 0, 1, 0, 0, 0, 0},
      {BUBBLE_HAMMER, kEvtMsgNone, 0, 0, 0, 1, 0, 0, 0},
      {BUBBLE_HAND, kEvtMsgNone, 0, 0, 0, 0, 1, 0, 0},
      {BUBBLE_LINE, kEvtMsgNone, 0, 0, 0, 0, 0, 1, 0},
      {BUBBLE_ADD, kEvtMsgNone, 0, 0, 0, 0, 0, 0, 1},
  };
  addBubbles();
  UserData* ud = UserData::getInstance();
  ud->setCoinNum(10);
  ud->setSoulNum(20);
  const char* allArrivals[] = {kEvtWinAddCoins, kEvtWinAddHp, kEvtWinAddSoul, kEvtMsgNone};

  // Where the flying icon is when its arrival event goes out.
  eng::Vec2 iconAt(-1, -1);
  auto watch = [this, &iconAt](eng::EventCustom*) {
    for (eng::Node* child : overstory->getChildren())
      if (!dynamic_cast<Bubble*>(child)) iconAt = overstory->convertToWorldSpace(child->getPosition());
  };
  for (const char* name : allArrivals) registerCustomEvent(below, name, watch);

  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    events.clear();
    iconAt = eng::Vec2(-1, -1);
    const int coins = ud->getCoinNum(), hp = ud->getHp(), souls = ud->getSoulNum();
    const int hammer = ud->getPropHammerNum(), hand = ud->getPropHandNum();
    const int line = ud->getPropLineNum(), add = ud->getPropAddNum();

    Bubble* b = firstOfType(c.type);
    b->runBubble();
    frames(30);
    const int below0 = touchesBelow;
    tap(shellOnScreen(b));
    EXPECT_EQ(touchesBelow, below0);  // swallowed
    EXPECT_FALSE(b->isActive());
    EXPECT_TRUE(b->getCanTouch());  // still counted as up while it bursts
    frames(framesFor(1.5f));

    EXPECT_FALSE(b->getCanTouch());
    EXPECT_FALSE(b->getShell()->isVisible());
    EXPECT_EQ(ud->getCoinNum() - coins, c.coins);
    EXPECT_EQ(ud->getHp() - hp, c.hp);
    EXPECT_EQ(ud->getSoulNum() - souls, c.souls);
    EXPECT_EQ(ud->getPropHammerNum() - hammer, c.hammer);
    EXPECT_EQ(ud->getPropHandNum() - hand, c.hand);
    EXPECT_EQ(ud->getPropLineNum() - line, c.line);
    EXPECT_EQ(ud->getPropAddNum() - add, c.add);

    if (!c.arrival) {
      EXPECT_EQ(count(kEvtCellBubble), 0u);
      for (const char* name : allArrivals) EXPECT_EQ(count(name), 0u) << name;
      continue;
    }
    ASSERT_EQ(count(kEvtCellBubble), 1u);
    EXPECT_EQ(last(kEvtCellBubble)->object, static_cast<const void*>(static_cast<eng::Ref*>(b)));
    for (const char* name : allArrivals) EXPECT_EQ(count(name), name == c.arrival ? 1u : 0u) << name;
    const eng::Vec2 target = LevelOverstory::flightTarget(c.type);
    EXPECT_NEAR(iconAt.x, target.x, 1.0f);
    EXPECT_NEAR(iconAt.y, target.y, 1.0f);
    // The icon goes once it has arrived.
    EXPECT_EQ(overstory->getChildrenCount(), 12u);
  }
  EXPECT_EQ(LevelOverstory::flightTarget(BUBBLE_HAND), VisibleRect::leftBottom() + eng::Vec2(190, 55));
  EXPECT_EQ(LevelOverstory::flightTarget(BUBBLE_COIN), VisibleRect::rightTop() + eng::Vec2(-55, -85));
}

TEST_F(BubbleTest, CurrenciesAtTheTopOfTheRangeStayThere) {
  addBubbles();
  UserData* ud = UserData::getInstance();
  ud->setCoinNum(INT_MAX);
  ud->setSoulNum(INT_MAX);
  for (Bubble_Type type : {BUBBLE_COIN, BUBBLE_SOUL}) {
    Bubble* b = firstOfType(type);
    b->runBubble();
    frames(5);
    tap(shellOnScreen(b));
    frames(framesFor(1.5f));
  }
  EXPECT_EQ(ud->getCoinNum(), INT_MAX);
  EXPECT_EQ(ud->getSoulNum(), INT_MAX);
  EXPECT_EQ(count(kEvtWinAddCoins), 1u);
  EXPECT_EQ(count(kEvtWinAddSoul), 1u);
}

TEST_F(BubbleTest, OnlyATouchOnARisingShellIsTaken) {
  addBubbles();
  Bubble* coin = firstOfType(BUBBLE_COIN);
  Bubble* parked = firstOfType(BUBBLE_SOUL);
  coin->runBubble();
  frames(20);

  // Beside the shell, and on a parked (hidden) bubble: the map below gets both.
  const eng::Rect box = coin->getShell()->getBoundingBox();
  tap(shellOnScreen(coin) + eng::Vec2(box.size.width, 0));
  tap(shellOnScreen(parked));
  EXPECT_EQ(touchesBelow, 2);
  EXPECT_TRUE(coin->isActive());

  // On the shell: taken, and the burst starts; touched again while bursting it lets the touch by.
  eng::SpriteFrame* resting = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(Bubble::kShellFrame);
  tap(shellOnScreen(coin));
  EXPECT_EQ(touchesBelow, 2);
  frames(4);
  EXPECT_FALSE(coin->getShell()->isFrameDisplayed(resting));
  tap(shellOnScreen(coin));
  EXPECT_EQ(touchesBelow, 3);
  frames(framesFor(1.5f));
  EXPECT_TRUE(coin->getShell()->isFrameDisplayed(resting));
  EXPECT_EQ(count(kEvtCellBubble), 1u);
  EXPECT_EQ(count(kEvtWinAddCoins), 1u);
  EXPECT_EQ(UserData::getInstance()->getCoinNum(), 1);
}

// A popup over the map takes the touch that falls where a bubble rises behind it (the bubbles
// listen before any popup does).
TEST_F(BubbleTest, ABubbleBehindAPopupIsNotPopped) {
  addBubbles();
  Bubble* coin = firstOfType(BUBBLE_COIN);
  coin->runBubble();
  frames(20);
  auto* popup = new PopBaseLayer();
  ASSERT_TRUE(popup->init("Pop_Test.csb", POP_ENTER_NONE, POP_EXIT_NONE, true));
  popup->autorelease();
  scene->addChild(popup, 10);
  frames(2);
  tap(shellOnScreen(coin));
  EXPECT_TRUE(coin->isActive());
  EXPECT_EQ(UserData::getInstance()->getCoinNum(), 0);
  popup->removeFromParent();
  frames(1);
  tap(shellOnScreen(coin));
  EXPECT_FALSE(coin->isActive());
}

TEST_F(BubbleTest, ALayerTakenOffTheSceneLeavesNoListenerOrRisingBubble) {
  addBubbles();
  Bubble* coin = firstOfType(BUBBLE_COIN);
  coin->runBubble();
  frames(10);
  const eng::Vec2 at = shellOnScreen(coin);
  eng::RefPtr<LevelOverstory> keep(overstory);
  overstory->removeFromParentAndCleanup(true);
  EXPECT_FALSE(coin->getCanTouch());
  EXPECT_EQ(coin->getTouchListener(), nullptr);
  tap(at);
  EXPECT_EQ(touchesBelow, 1);
  // Added again, its bubbles launch and take touches as before.
  scene->addChild(overstory);
  coin->runBubble();
  frames(5);
  tap(shellOnScreen(coin));
  EXPECT_EQ(touchesBelow, 1);
}

}  // namespace
}  // namespace qv::test
