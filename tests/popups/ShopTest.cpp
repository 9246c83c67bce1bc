// The shop: exchanges with enough and too few souls, the flights after them, the page tabs;
// the bag's slots and tooltip.
#include "engine/scene/Label.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextAtlas.h"
#include "game/map/Bag.h"
#include "game/map/NotEnoughNotice.h"
#include "game/map/Shop.h"
#include "tests/popups/PopupFixture.h"

namespace qv::test {
namespace {

using ShopTest = PopupTest;

// Compared as a whole, so an exchange that also disturbs the balance it should leave alone is
// caught.
struct Store {
  int souls, coins, hp;
  bool operator==(const Store&) const = default;
};
Store store() {
  UserData* ud = UserData::getInstance();
  return {ud->getSoulNum(), ud->getCoinNum(), ud->getHp()};
}
void setStore(const Store& s) {
  UserData* ud = UserData::getInstance();
  ud->setSoulNum(s.souls);
  ud->setCoinNum(s.coins);
  ud->setHp(s.hp);
}

// Adds the shop and runs one frame, so its widgets can be tapped on return. If the shop was
// refused the result is null, and the caller has to check it.
Shop* openShop(eng::Scene* scene, int page) {
  Shop* shop = Shop::createWithPage(page);
  if (shop) scene->addChild(shop);
  PopupTest::frames(1);
  return shop;
}

// The stored balances are read straight after the tap with no frame in between, so the exchange
// must be complete before a coin or heart starts to fly. Examples from {300, 100, 5}: the first
// coin button takes 50 souls and adds 1000 coins, giving {250, 1100, 5}; the third life button
// takes 300 souls and adds 40 lives, giving {0, 100, 45}.
TEST_F(ShopTest, EveryExchangeIsStoredAtOnce) {
  struct Case {
    const char* button;
    int page;
    Store after;  // from {300 souls, 100 coins, 5 lives}
  };
  const Case cases[] = {
      {"Button_jinbianniu1", 1, {250, 1100, 5}},   {"Button_jinbianniu2", 1, {200, 2300, 5}},
      {"Button_jinbianniu3", 1, {0, 5100, 5}},     {"Button_shengminganniu1", 2, {250, 100, 10}},
      {"Button_shengminganniu2", 2, {200, 100, 20}}, {"Button_shengminganniu3", 2, {0, 100, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    events.clear();
    setStore({300, 100, 5});
    eng::RefPtr<Shop> shop(openShop(scene, c.page));
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->getSoulLabel()->getString(), "300");
    tap(shop->getWidgetByName(c.button));
    EXPECT_EQ(store(), c.after);
    EXPECT_EQ(shop->getSoulLabel()->getString(), std::to_string(c.after.souls));
    EXPECT_EQ(count(kEvtRefreshLayer), 1u);
    // The two dearest offers cost exactly the 300 souls at hand, so spending the whole balance
    // must not bring up the notice.
    EXPECT_EQ(countOfScene<NotEnoughNotice>(), 0u);
    // 150 frames give the flights time to end; adding the amount again on landing would show here.
    frames(framesFor(2.5f));
    EXPECT_EQ(store(), c.after) << "the flights change nothing stored";
    shop->removeFromParent();
  }
}

TEST_F(ShopTest, TooFewSoulsOpenTheSoulsNoticeAndChangeNothing) {
  // One soul short of the 50 that Button_jinbianniu1 costs.
  setStore({49, 100, 5});
  Shop* shop = openShop(scene, Shop::kCoinPage);
  tap(shop->getWidgetByName("Button_jinbianniu1"));
  EXPECT_EQ(store(), Store({49, 100, 5}));
  ASSERT_EQ(countOfScene<NotEnoughNotice>(), 1u);
  EXPECT_EQ(childOfScene<NotEnoughNotice>()->getType(), NotEnoughNotice::SOUL);
  EXPECT_EQ(shop->getPage(), Shop::kCoinPage);
  EXPECT_EQ(shop->getParent(), scene);
  // A refused exchange still sends one refresh, the same number as a successful one.
  EXPECT_EQ(count(kEvtRefreshLayer), 1u);
  // The limit tried from both sides: 50 out of 49 is refused and takes nothing, while 49 out of 49
  // is paid and leaves 0.
  EXPECT_FALSE(shop->paySoul(50));
  EXPECT_TRUE(shop->paySoul(49));
  EXPECT_EQ(store(), Store({0, 100, 5}));
}

// The coin label lags behind the store on purpose: it keeps the old total while the coins fly and
// jumps to the new one, 100 + 2200 = 2300, when the last has landed.
TEST_F(ShopTest, BoughtCoinsFlyToTheCounterWhichShowsTheTotalWhenTheLastLands) {
  setStore({100, 100, 5});
  Shop* shop = openShop(scene, Shop::kCoinPage);
  // Flying coins are children of the shop, so the count rises by seven after the tap and must be
  // back at this number at the end, with none left behind.
  const size_t before = shop->getChildrenCount();
  tap(shop->getWidgetByName("Button_jinbianniu2"));
  EXPECT_EQ(shop->getChildrenCount(), before + 7) << "seven coins fly";
  EXPECT_EQ(shop->getCoinLabel()->getString(), "100");
  // The last coin waits 0.6 + 0.5 s, moves 0.5 s and fades 0.2 s.
  frames(framesFor(1.8f) - 3);
  // 105 frames have run, three short of the 108 that make 1.8 s; the next five end two frames past
  // that point.
  EXPECT_EQ(shop->getCoinLabel()->getString(), "100");
  frames(5);
  EXPECT_EQ(shop->getCoinLabel()->getString(), "2300");
  EXPECT_EQ(shop->getChildrenCount(), before);

  shop->getCoin(5, "");
  EXPECT_EQ(shop->getCoinLabel()->getString(), "2305") << "no flight without an icon";
}

// Closing is switched off by the purchase and comes back when the first heart lands, not the last.
// The remaining hearts therefore have to finish their flight without the shop.
TEST_F(ShopTest, BuyingLivesShowsTheBubbleAndBlocksClosingUntilTheFirstHeartLands) {
  setStore({300, 0, 5});
  Shop* shop = openShop(scene, Shop::kHpPage);
  // Holds the shop beyond its closing, so getParent() can be asked once it has left the scene.
  eng::RefPtr<Shop> keep(shop);
  tap(shop->getWidgetByName("Button_shengminganniu3"));
  EXPECT_EQ(UserData::getInstance()->getHp(), 45);
  EXPECT_FALSE(shop->getCloseEnable());

  // The bubble hangs in the scene beside the shop, so the search goes through the children of the
  // scene's children for a LabelAtlas. From here on the local name hides the fixture's count().
  eng::LabelAtlas* count = nullptr;
  for (eng::Node* n : scene->getChildren()) {
    for (eng::Node* child : n->getChildren())
      if (auto* l = dynamic_cast<eng::LabelAtlas*>(child)) count = l;
  }
  ASSERT_TRUE(count) << "the bubble with its count";
  // The bubble starts from the 5 lives owned before and reaches 45 before the first heart has
  // landed, although the store held 45 right after the tap.
  EXPECT_EQ(count->getString(), "5");

  tap(shop->getWidgetByName(PopBaseLayer::kCloseButton));
  frames(2);
  EXPECT_EQ(shop->getParent(), scene) << "closing is off";
  // The first heart waits 0.5 s, moves 0.5 s and fades 0.2 s.
  frames(framesFor(1.2f) - 4);
  // 2 + 68 = 70 frames since the purchase, two short of the 72 at which the first heart lands.
  // Four more go two frames past it.
  EXPECT_FALSE(shop->getCloseEnable());
  EXPECT_EQ(count->getString(), "45");
  frames(4);
  EXPECT_TRUE(shop->getCloseEnable());
  tap(shop->getWidgetByName(PopBaseLayer::kCloseButton));
  frames(2);
  EXPECT_EQ(shop->getParent(), nullptr);
  frames(framesFor(2.0f));  // the other hearts land after the shop has gone
  EXPECT_EQ(UserData::getInstance()->getHp(), 45);
}

// The selected tab is the disabled one, so tapping it again does nothing. A turn has to change
// four things together: the page number, which tab is enabled, the scroll position and the marker
// under the tab.
TEST_F(ShopTest, TabsTurnThePagesAndTheSelectedTabIsDisabled) {
  Shop* shop = openShop(scene, Shop::kCoinPage);
  auto* coinTab = shop->widgetButton("Button_jinbianniu");
  auto* hpTab = shop->widgetButton("Button_shengming");
  auto* scroll = dynamic_cast<eng::ui::ScrollView*>(shop->getWidgetByName("ScrollView_huadong"));
  eng::ui::Widget* marker = shop->getWidgetByName("Image_jiantou");
  EXPECT_FALSE(coinTab->isEnabled());
  EXPECT_TRUE(hpTab->isEnabled());
  EXPECT_NEAR(scroll->getScrolledPercentHorizontal(), 50.0f, 0.5f);
  EXPECT_FLOAT_EQ(marker->getPositionX(), coinTab->getPositionX());

  tap(coinTab);  // already selected: nothing
  tap(hpTab);
  // The scroll takes a moment, so 15 + 2 = 17 frames pass before it is measured: 50 percent for
  // the coin page, 100 for the lives page.
  frames(framesFor(0.25f) + 2);
  EXPECT_EQ(shop->getPage(), Shop::kHpPage);
  EXPECT_TRUE(coinTab->isEnabled());
  EXPECT_FALSE(hpTab->isEnabled());
  EXPECT_NEAR(scroll->getScrolledPercentHorizontal(), 100.0f, 0.5f);
  EXPECT_FLOAT_EQ(marker->getPositionX(), hpTab->getPositionX());

  // A page number out of range is ignored and the current page stays.
  shop->turnPage(3, 0);
  EXPECT_EQ(shop->getPage(), Shop::kHpPage) << "no page 3";
}

// A bag reads the balances while it is created and is not refreshed here, so the second half
// builds a new one. Kinds with a count of zero take no slot and the following ones move up; slots
// beyond the last kind are disabled.
TEST_F(ShopTest, TheBagFillsOneSlotPerOwnedKindInOrder) {
  UserData* ud = UserData::getInstance();
  ud->setCoinNum(120);
  eng::RefPtr<Bag> onlyCoins(Bag::create());
  ASSERT_TRUE(onlyCoins);
  ASSERT_EQ(onlyCoins->getItems().size(), 1u);
  EXPECT_EQ(onlyCoins->getItems()[0].textKey, "bag_coin");
  EXPECT_TRUE(onlyCoins->widgetButton("Button_gezi1")->isEnabled());
  EXPECT_EQ(onlyCoins->getWidgetByName("Button_gezi1")->getChildrenCount(), 2u) << "picture and count";
  EXPECT_FALSE(onlyCoins->widgetButton("Button_gezi2")->isEnabled());

  // Set in a different order from the one expected below: the purple potion comes before the add
  // prop here but after it in the bag, so the order is the bag's own.
  ud->setSoulNum(0);
  ud->setPropHammerUpdate(2);
  ud->setPotionPurpleNum(1);
  ud->setPropAddUpdate(4);
  eng::RefPtr<Bag> bag(Bag::create());
  std::vector<std::string> keys;
  for (const auto& item : bag->getItems()) keys.push_back(item.textKey);
  EXPECT_EQ(keys, (std::vector<std::string>{"bag_coin", "bag_prop_hammer", "bag_prop_add", "bag_potion_purple"}));
  EXPECT_EQ(bag->getItems()[2].count, 4);
}

TEST_F(ShopTest, TappingABagSlotShowsItsTooltipAndASecondTapMovesIt) {
  UserData* ud = UserData::getInstance();
  ud->setCoinNum(120);
  ud->setSoulNum(3);
  Bag* bag = Bag::create();
  scene->addChild(bag);
  // Lets the entry finish first, so that the slots stand still and their world positions can be
  // compared with the tooltip's.
  frames(framesFor(0.5f));
  eng::ui::Widget* slot1 = bag->getWidgetByName("Button_gezi1");
  eng::ui::Widget* slot2 = bag->getWidgetByName("Button_gezi2");
  tap(slot1);
  frames(framesFor(0.3f));
  ASSERT_TRUE(bag->getTooltip());
  EXPECT_EQ(bag->getTooltipLabel()->getString(), ResString::getInstance()->get("bag_coin"));
  EXPECT_EQ(bag->getTooltip()->getOpacity(), 255);
  const eng::Vec2 first = bag->getTooltip()->getPosition();
  EXPECT_NEAR(first.x, slot1->getWorldPosition().x, 0.01f);

  // The tooltip is still showing for the first slot. The second tap must change its text and its
  // place, so that it sits at the x of the slot tapped last.
  tap(slot2);
  frames(framesFor(0.3f));
  EXPECT_EQ(bag->getTooltipLabel()->getString(), ResString::getInstance()->get("bag_soul"));
  EXPECT_NEAR(bag->getTooltip()->getPositionX(), slot2->getWorldPosition().x, 0.01f);
  // Left alone, the tooltip fades out by itself. It is hidden through its opacity and not removed,
  // so getTooltip() still has to return a node here.
  frames(framesFor(3.5f));
  EXPECT_EQ(bag->getTooltip()->getOpacity(), 0);
}

}  // namespace
}  // namespace qv::test
