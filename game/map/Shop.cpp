/*
 * Sells coins and lives for souls, with kOffers driving both the buttons and the purchases. A tap
 * goes through menuBuyCallBack to paySoul and, if that succeeds, to getCoin or getHp, all inside
 * one saveTogether call. Stored counts change at once, while the labels and flights catch up
 * later. Flying coins are children of the shop and use its space; the bubble and hearts go on the
 * running scene and use world positions. turnPage alone sets the page, the tabs, the marker and
 * the scroll position.
 */
#include "game/map/Shop.h"

#include <cstdint>

#include "engine/actions/Actions.h"
#include "engine/platform/Director.h"
#include "engine/platform/Random.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextAtlas.h"
#include "game/core/Audio.h"
#include "game/core/Currency.h"
#include "game/core/MsgManager.h"
#include "game/core/UserData.h"
#include "game/core/VisibleRect.h"
#include "game/map/NotEnoughNotice.h"
#include "game/ui/OnTop.h"

namespace qv {

// The button name is the key: initWithPage registers it and menuBuyCallBack finds the row by it,
// so it must match the layout. The second row, for example, takes 100 souls and gives 2200 coins.
const Shop::Offer Shop::kOffers[6] = {
    {"Button_jinbianniu1", 50, 1000, false, "Image_jinbi_icon1"},
    {"Button_jinbianniu2", 100, 2200, false, "Image_jinbi_icon2"},
    {"Button_jinbianniu3", 300, 5000, false, "Image_jinbi_icon3"},
    {"Button_shengminganniu1", 50, 5, true, "Image_shengmingicon1"},
    {"Button_shengminganniu2", 100, 15, true, "Image_shengmingicon2"},
    {"Button_shengminganniu3", 300, 40, true, "Image_shengmingicon3"},
};

namespace {
constexpr const char* kCoinLabel = "AtlasLabel_jinbishuzi";
constexpr const char* kSoulLabel = "AtlasLabel_jingyuanshuzi";
constexpr const char* kCoinTab = "Button_jinbianniu";
constexpr const char* kHpTab = "Button_shengming";
constexpr const char* kMarker = "Image_jiantou";
constexpr const char* kScroll = "ScrollView_huadong";
constexpr const char* kCoinIcon = "Image_jinbi";
constexpr const char* kCoinFrame = "UI_WorldMap_jinbi.png";
constexpr const char* kBubbleFrame = "UI_WorldMap_paopao.png";
constexpr const char* kHeartFrame = "UI_WIN_xin.png";
constexpr const char* kDigits = "res/UI_WorldMap_jinbishuzi.png";
constexpr int kCoinFlights = 7;
constexpr int kHeartFlights = 5;

}  // namespace

Shop* Shop::createWithPage(int page) {
  auto* shop = new Shop();
  if (!shop->initWithPage(page)) {
    delete shop;
    return nullptr;
  }
  shop->autorelease();
  return shop;
}

// Looks up the widgets and fills the labels before turnPage uses the tabs, marker and scroll view.
// A missing widget leaves a null pointer, which later code checks for. With a page other than 1 or
// 2 the shop still opens, but _page stays 0 and neither tab is selected.
bool Shop::initWithPage(int page) {
  if (!PopBaseLayer::init(kLayout, POP_ENTER_NONE, POP_EXIT_NONE, true)) return false;
  UserData* ud = UserData::getInstance();
  _coinLabel = widgetTextAtlas(kCoinLabel);
  _soulLabel = widgetTextAtlas(kSoulLabel);
  if (_coinLabel) _coinLabel->setString(std::to_string(ud->getCoinNum()));
  if (_soulLabel) _soulLabel->setString(std::to_string(ud->getSoulNum()));

  auto pageCb = [this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuPageCallBack(s, t); };
  _coinTab = registerButton(kCoinTab, pageCb);
  _hpTab = registerButton(kHpTab, pageCb);
  _marker = getWidgetByName(kMarker);
  _scroll = dynamic_cast<eng::ui::ScrollView*>(getWidgetByName(kScroll));
  for (const Offer& offer : kOffers) {
    registerButton(offer.button, [this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuBuyCallBack(s, t); });
  }
  // Duration 0 places the marker and scroll view directly, so the shop opens on its page without
  // sliding.
  turnPage(page, 0);
  return true;
}

void Shop::turnPage(int page, float duration) {
  if (page != kCoinPage && page != kHpPage) return;
  _page = page;
  // Both tabs are enabled before the current one is disabled, so exactly the open page's tab
  // refuses taps.
  if (_coinTab) _coinTab->setEnabled(true);
  if (_hpTab) _hpTab->setEnabled(true);
  eng::ui::Button* tab = page == kCoinPage ? _coinTab : _hpTab;
  if (tab) tab->setEnabled(false);

  if (tab && _marker && _marker->getParent() && tab->getParent()) {
    // Marker and tab may have different parents, so the tab's position goes through world space
    // into the marker's. Only x is taken; the marker keeps its own height.
    const eng::Vec2 tabInMarkerSpace =
        _marker->getParent()->convertToNodeSpace(tab->getParent()->convertToWorldSpace(tab->getPosition()));
    const eng::Vec2 target(tabInMarkerSpace.x, _marker->getPositionY());
    // Ends a slide still running from an earlier tap, which would otherwise go on moving the
    // marker towards the old tab.
    _marker->stopAllActions();
    if (duration > 0) {
      _marker->runAction(eng::EaseInOut::create(eng::MoveTo::create(duration, target), 2.0f));
    } else {
      _marker->setPosition(target);
    }
  }
  if (_scroll) {
    // The coin page sits at the middle of the horizontal scroll range and the lives page at its
    // end; 0 percent is not used.
    const float percent = page == kCoinPage ? 50.0f : 100.0f;
    if (duration > 0) {
      _scroll->scrollToPercentHorizontal(percent, duration, true);
    } else {
      _scroll->jumpToPercentHorizontal(percent);
    }
  }
}

void Shop::menuPageCallBack(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  if (sender == _coinTab) turnPage(kCoinPage, 0.25f);
  if (sender == _hpTab) turnPage(kHpPage, 0.25f);
}

// Finds the offer by the button's name and buys it. paySoul comes first in the stored block, and
// its refusal leaves the block before anything is granted. The refresh message follows in either
// case, also after a refused purchase.
void Shop::menuBuyCallBack(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  auto* button = dynamic_cast<eng::Node*>(sender);
  if (!button) return;
  for (const Offer& offer : kOffers) {
    if (button->getName() != offer.button) continue;
    // The price and what it buys are stored together, or neither is.
    UserData::getInstance()->saveTogether("a purchase", [&] {
      if (!paySoul(offer.souls)) return;
      if (offer.lives) {
        getHp(offer.amount, offer.icon);
      } else {
        getCoin(offer.amount, offer.icon);
      }
    });
    break;
  }
  MsgManager::getInstance()->sendMsg(kEvtRefreshLayer);
}

// Having exactly the price is enough: with 100 souls an offer of 100 goes through, with 99 it is
// refused. The notice is added to the running scene rather than to the shop, so it doesn't depend
// on the shop staying open.
bool Shop::paySoul(int souls) {
  UserData* ud = UserData::getInstance();
  const int have = ud->getSoulNum();
  if (have < souls) {
    if (eng::Scene* running = eng::Director::getInstance()->getRunningScene()) {
      addOnTop(running, NotEnoughNotice::createWithType(NotEnoughNotice::SOUL));
    }
    return false;
  }
  // The price is widened to 64 bits before it is negated and goes in as a negative change, -100
  // for a price of 100.
  ud->setSoulNum(addCurrency(have, -int64_t{souls}));
  if (_soulLabel) _soulLabel->setString(std::to_string(ud->getSoulNum()));
  return true;
}

// Falls back to the centre of the visible area for an empty name, an unknown widget or one without
// a parent, so a flight still has a usable end point.
eng::Vec2 Shop::widgetWorldPosition(const std::string& name) const {
  eng::ui::Widget* w = name.empty() ? nullptr : getWidgetByName(name);
  if (!w || !w->getParent()) return VisibleRect::center();
  return w->getParent()->convertToWorldSpace(w->getPosition());
}

eng::Vec2 Shop::randomOffset() const {
  eng::Random& r = eng::Random::global();
  // Scatters the start points so the sprites don't lie on top of each other. For a non-negative
  // random number the result runs from -25 to 24: 73 % 50 - 25 gives -2.
  const float dx = static_cast<float>(r.nextInt() % 50 - 25);
  const float dy = static_cast<float>(r.nextInt() % 50 - 25);
  return {dx, dy};
}

// Stores the coins first and then shows them. Without a usable icon the label is updated at once;
// otherwise it keeps the old total until the last coin has arrived.
void Shop::getCoin(int coins, const std::string& iconWidget) {
  UserData* ud = UserData::getInstance();
  ud->setCoinNum(addCurrency(ud->getCoinNum(), coins));

  const bool hasIcon = !iconWidget.empty() && getWidgetByName(iconWidget);
  if (!hasIcon) {
    if (_coinLabel) _coinLabel->setString(std::to_string(ud->getCoinNum()));
    return;
  }
  const eng::Vec2 from = widgetWorldPosition(iconWidget);
  // Converted to the shop's space, because the coins are added to the shop itself.
  const eng::Vec2 to = convertToNodeSpace(widgetWorldPosition(kCoinIcon));
  for (int i = 0; i < kCoinFlights; ++i) {
    eng::Sprite* coin = eng::Sprite::createWithSpriteFrameName(kCoinFrame);
    if (!coin) continue;
    coin->setPosition(convertToNodeSpace(from + randomOffset()));
    addChild(coin);
    eng::FiniteTimeAction* arrival = nullptr;
    // The last coin alone updates the label and plays the sound. The total is read again at that
    // moment, so coins gained in the meantime are included.
    if (i == kCoinFlights - 1) {
      arrival = eng::CallFunc::create([this] {
        if (_coinLabel) {
          _coinLabel->setString(std::to_string(UserData::getInstance()->getCoinNum()));
          _coinLabel->runAction(eng::Sequence::create(eng::ScaleTo::create(0.3f, 1.5f), eng::ScaleTo::create(0.3f, 1.0f)));
        }
        Audio::getInstance()->playEffect(EFF_GET_COINS);
      });
    } else {
      // An empty step, so both cases fit the same sequence below.
      arrival = eng::DelayTime::create(0);
    }
    // Coins leave 0.1 s apart. The first starts at 0.5 s; the seventh (i = 6) starts at 1.1 s,
    // lands at 1.6 s and has faded by 1.8 s, when its arrival step runs.
    coin->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f * static_cast<float>(i) + 0.5f),
                                          eng::EaseOut::create(eng::MoveTo::create(0.5f, to), 2.0f),
                                          eng::FadeOut::create(0.2f), arrival, eng::RemoveSelf::create()));
  }
}

// Stores the lives, then plays a bubble with the count and a flight of hearts. The count is read
// before and after hpUpdate, so the bubble shows the stored result rather than a sum worked out
// here.
void Shop::getHp(int lives, const std::string& iconWidget) {
  UserData* ud = UserData::getInstance();
  const int before = ud->getHp();
  ud->hpUpdate(lives);
  const int after = ud->getHp();
  // Closing is blocked while the hearts fly. Each way out of this method must lead to
  // setCloseEnable(true): the early return, a heart's callback or the check at the end.
  setCloseEnable(false);

  eng::Scene* running = eng::Director::getInstance()->getRunningScene();
  if (!running) {
    setCloseEnable(true);
    return;
  }
  const eng::Vec2 bubbleAt = VisibleRect::leftTop() + eng::Vec2(50, -120);
  eng::Sprite* bubble = eng::Sprite::createWithSpriteFrameName(kBubbleFrame);
  if (bubble) {
    bubble->setPosition(bubbleAt);
    addOnTop(running, bubble);
    const eng::Size size = bubble->getContentSize();
    const eng::Vec2 middle(size.width / 2, size.height / 2);
    if (eng::Sprite* heart = eng::Sprite::createWithSpriteFrameName(kHeartFrame)) {
      heart->setPosition(middle + eng::Vec2(0, 10));
      bubble->addChild(heart);
    }
    // Shows the old count first and switches to the new one at 0.7 s (0.5 s wait, 0.2 s growth),
    // while the bubble around it is already fading.
    if (eng::LabelAtlas* count = eng::LabelAtlas::create(std::to_string(before), kDigits, 14, 17, '0')) {
      count->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
      count->setPosition(middle + eng::Vec2(0, -25));
      bubble->addChild(count);
      count->runAction(eng::Sequence::create(
          eng::DelayTime::create(0.5f), eng::ScaleTo::create(0.2f, 1.5f),
          eng::CallFunc::create([count, after] { count->setString(std::to_string(after)); }),
          eng::ScaleTo::create(0.3f, 2.0f), eng::ScaleTo::create(0.3f, 1.0f)));
    }
    bubble->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::FadeOut::create(1.5f),
                                            eng::RemoveSelf::create()));
  }

  const eng::Vec2 from = widgetWorldPosition(iconWidget);
  int flying = 0;
  for (int i = 0; i < kHeartFlights; ++i) {
    eng::Sprite* heart = eng::Sprite::createWithSpriteFrameName(kHeartFrame);
    if (!heart) continue;
    heart->setPosition(from + randomOffset());
    addOnTop(running, heart);
    // The hearts outlive the shop once it may close again: they hold it while they fly.
    eng::RefPtr<Shop> shop(this);
    // The first heart ends its fade at 0.5 + 0.5 + 0.2 = 1.2 s and allows closing again; the later
    // ones, up to 1.6 s, repeat the call.
    heart->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f * static_cast<float>(i) + 0.5f),
                                           eng::EaseOut::create(eng::MoveTo::create(0.5f, bubbleAt), 2.0f),
                                           eng::FadeOut::create(0.2f),
                                           eng::CallFunc::create([shop] { shop->setCloseEnable(true); }),
                                           eng::RemoveSelf::create()));
    ++flying;
  }
  // With no heart created, no callback would allow closing again, so it is done here.
  if (flying == 0) setCloseEnable(true);
}

}  // namespace qv
