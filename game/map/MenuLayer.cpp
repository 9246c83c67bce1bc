#include "game/map/MenuLayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextAtlas.h"
#include "game/core/GTimer.h"
#include "game/core/MsgManager.h"
#include "game/core/MsgNames.h"
#include "game/core/UserData.h"
#include "game/field/PhyAnim.h"
#include "game/map/Achievement.h"
#include "game/map/Bag.h"
#include "game/map/Shop.h"
#include "game/platform/UMengHelper.h"

namespace qv {

namespace {
std::string number(int n) { return std::to_string(std::max(0, n)); }
}  // namespace

MenuLayer* MenuLayer::create() {
  auto* layer = new MenuLayer();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

MenuLayer::~MenuLayer() {
  if (GTimer* timer = GTimer::getInstance()) timer->purgetHpCB();
}

bool MenuLayer::init() {
  if (!BaseLayer::init(kLayout, eng::Color4B(0, 0, 0, 0))) return false;
  UserData* ud = UserData::getInstance();
  _currentLevel = ud->getCurLv();

  auto shop = [this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuShop(s, t); };
  for (const char* name : {"Button_paopao4", "Button_shengming", "Button_jinbibg", "Button_jingyuan"}) registerButton(name, shop);
  registerButton("Button_paopao2", [this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuBag(s, t); });
  registerButton("Button_paopao3", [this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuAchievement(s, t); });
  // The free claim panel, the settings fan and the star rewards arrive with their own screens.
  hideWidget("Image_newshengzi");
  hideWidget("Button_XXJL");
  hideWidget("Button_paopao1");

  _coinLabel = widgetTextAtlas("AtlasLabel_jinbishuzi");
  _soulLabel = widgetTextAtlas("AtlasLabel_jingyuanshuzi");
  _livesLabel = widgetTextAtlas("AtlasLabel_shengmingshuzi");
  _countdownLabel = widgetTextAtlas("AtlasLabel_shenmingdaoji");
  _countdownBg = getWidgetByName("Image_shengmingdaojibg");

  // The reward flights bring each counter up to the stored value as their icons arrive.
  if (_coinLabel) _coinLabel->setString(number(ud->getCoinNum() - ud->getLastWinCoins()));
  if (_soulLabel) _soulLabel->setString(number(ud->getSoulNum() - ud->getLastWinSoul()));
  showLives(ud->getHp() - ud->getLastWinHp());
  if (_countdownLabel) _countdownLabel->setString("0/0");
  if (_countdownBg) _countdownBg->setVisible(ud->getHp() <= 4);

  registerCustomEvent(kEvtRefreshLayer, [this](eng::EventCustom* e) { eventRefresh(e); });
  registerCustomEvent(kEvtWinAddCoins, [this](eng::EventCustom* e) { eventAddCoin(e); });
  registerCustomEvent(kEvtWinAddHp, [this](eng::EventCustom* e) { eventAddHp(e); });
  registerCustomEvent(kEvtWinAddSoul, [this](eng::EventCustom* e) { eventAddSoul(e); });
  registerCustomEvent(kEvtGetPropCoinSoul, [this](eng::EventCustom* e) { eventGetPropCoinSoul(e); });
  registerCustomEvent(kEvtGetNewSkill, [this](eng::EventCustom* e) { eventGetNewBall(e); });
  if (GTimer* timer = GTimer::getInstance()) timer->setCallBackHp([this](int t) { callbackHpTime(t); });

  // The three counters float, each a little after the other.
  const std::pair<const char*, float> floats[] = {{"Button_shengming", 0.2f}, {"Button_jinbibg", 0.3f}, {"Button_jingyuan", 0.4f}};
  for (const auto& [name, delay] : floats) {
    if (eng::ui::Widget* w = getWidgetByName(name)) {
      w->runAction(eng::RepeatForever::create(eng::Sequence::create(
          eng::DelayTime::create(delay), eng::EaseBackOut::create(eng::MoveBy::create(2, eng::Vec2(0, 5))),
          eng::EaseBackOut::create(eng::MoveBy::create(2, eng::Vec2(0, -5))))));
    }
  }
  return true;
}

void MenuLayer::showLives(int lives) {
  _lives = lives;
  if (!_livesLabel) return;
  const bool warning = lives <= 1;
  if (warning != _livesWarning) {
    _livesWarning = warning;
    if (warning) {
      _livesLabel->setProperty(number(lives), kWarningDigits, 15, 19, "0");
    } else {
      _livesLabel->setProperty(number(lives), kDigits, 14, 17, "0");
    }
  }
  _livesLabel->setString(number(lives));
}

void MenuLayer::pop(eng::Node* node) {
  if (!node) return;
  node->stopAllActions();
  node->setScale(1.0f);
  node->runAction(eng::Sequence::create(eng::ScaleTo::create(0.1f, 1.5f), eng::ScaleTo::create(0.1f, 1.0f)));
}

void MenuLayer::eventRefresh(eng::EventCustom*) {
  UserData* ud = UserData::getInstance();
  if (_coinLabel) _coinLabel->setString(number(ud->getCoinNum()));
  if (_soulLabel) _soulLabel->setString(number(ud->getSoulNum()));
  showLives(ud->getHp());
  if (_countdownBg) _countdownBg->setVisible(_lives < 5);
}

void MenuLayer::eventAddCoin(eng::EventCustom*) {
  if (!_coinLabel) return;
  _coinLabel->setString(number(UserData::getInstance()->getCoinNum()));
  pop(_coinLabel);
}

void MenuLayer::eventAddSoul(eng::EventCustom*) {
  if (!_soulLabel) return;
  _soulLabel->setString(number(UserData::getInstance()->getSoulNum()));
  pop(_soulLabel);
}

void MenuLayer::eventAddHp(eng::EventCustom*) {
  showLives(UserData::getInstance()->getHp());
  if (_countdownBg) _countdownBg->setVisible(_lives < 5);
  pop(_livesLabel);
}

void MenuLayer::eventGetPropCoinSoul(eng::EventCustom* event) {
  const int n = event ? static_cast<int>(event->getIntegerData()) : 0;
  const char* icon = n == 1 ? "Image_jinbi" : n == 2 ? "Image_jingyuan" : n == 3 ? "Image_icon2" : nullptr;
  if (icon) {
    if (eng::ui::Widget* w = getWidgetByName(icon)) {
      w->stopAllActions();
      w->setScale(1.0f);
      w->runAction(eng::Sequence::create(eng::EaseIn::create(eng::ScaleTo::create(0.08f, 2.0f), 2),
                                         eng::EaseIn::create(eng::ScaleTo::create(0.08f, 1.0f), 2)));
    }
  }
  eventRefresh(nullptr);
}

void MenuLayer::eventGetNewBall(eng::EventCustom* event) {
  auto* ball = event ? dynamic_cast<eng::Node*>(event->getObjectData()) : nullptr;
  eng::ui::Widget* home = getWidgetByName("Image_icon2");
  auto landed = [home]() {
    MsgManager::getInstance()->sendMsg(kEvtOpenEnterLayer);
    if (!home) return;
    home->runAction(eng::Sequence::create(
        eng::EaseIn::create(eng::ScaleTo::create(0.08f, 1.3f, 1.0f), 2), eng::EaseIn::create(eng::ScaleTo::create(0.08f, 1.0f, 1.3f), 2),
        eng::EaseIn::create(eng::ScaleTo::create(0.08f, 1.3f, 1.0f), 2), eng::EaseIn::create(eng::ScaleTo::create(0.08f, 1.0f, 1.3f), 2),
        eng::EaseIn::create(eng::ScaleTo::create(0.08f, 1.3f, 1.0f), 2), eng::EaseIn::create(eng::ScaleTo::create(0.08f, 1.0f, 1.0f), 2)));
  };
  if (!ball) {
    landed();
    return;
  }
  eng::Vec2 target = home && home->getParent() ? home->getParent()->convertToWorldSpace(home->getPosition()) : ball->getPosition();
  if (ball->getParent()) target = ball->getParent()->convertToNodeSpace(target);
  ball->runAction(eng::Sequence::create(eng::Spawn::create(eng::JumpTo::create(0.5f, target, 150, 1), eng::ScaleTo::create(0.5f, 0.1f)),
                                        eng::FadeOut::create(0.5f), phyanim::call(landed), eng::RemoveSelf::create()));
}

void MenuLayer::callbackHpTime(int t) {
  if (_countdownLabel) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", (t % 3600) / 60, t % 60);
    _countdownLabel->setString(text);
  }
  if (t == 0) showLives(UserData::getInstance()->getHp() + 1);
}

void MenuLayer::menuShop(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  auto* widget = dynamic_cast<eng::Node*>(sender);
  const int page = widget && widget->getName() == "Button_shengming" ? Shop::kHpPage : Shop::kCoinPage;
  if (Shop* shop = Shop::createWithPage(page)) addChild(shop, 100);
  UMengHelper::getInstance()->costomEvent("open_shop_page");
}

void MenuLayer::menuBag(eng::Ref*, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  if (Bag* bag = Bag::create()) addChild(bag, 100);
}

void MenuLayer::menuAchievement(eng::Ref*, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  if (Achievement* a = Achievement::create()) addChild(a, 100);
  UMengHelper::getInstance()->costomEvent("open_upgrade_page");
}

std::string MenuLayer::getCoinText() const { return _coinLabel ? _coinLabel->getString() : ""; }
std::string MenuLayer::getSoulText() const { return _soulLabel ? _soulLabel->getString() : ""; }
std::string MenuLayer::getLivesText() const { return _livesLabel ? _livesLabel->getString() : ""; }
std::string MenuLayer::getCountdownText() const { return _countdownLabel ? _countdownLabel->getString() : ""; }
bool MenuLayer::isCountdownShown() const { return _countdownBg && _countdownBg->isVisible(); }

}  // namespace qv
