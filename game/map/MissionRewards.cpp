/*
 * Shows the reward popup for a finished map page and pays it once. initWithLv turns the level into
 * a page and a table row and fills the labels; a touch on the button then stores the reward, sends
 * the icons flying and closes the popup. The icons live on the running scene, and each reports its
 * arrival with an event that the map menu answers by updating its counter.
 */
#include "game/map/MissionRewards.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/platform/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextAtlas.h"
#include "game/core/Audio.h"
#include "game/core/Currency.h"
#include "game/core/MsgManager.h"
#include "game/core/MsgNames.h"
#include "game/core/UserData.h"
#include "game/core/VisibleRect.h"
#include "game/ui/OnTop.h"

namespace qv {

MissionRewards* MissionRewards::createWithLv(int currentLevel) {
  auto* layer = new MissionRewards();
  if (!layer->initWithLv(currentLevel)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

// Ten levels make a page: level 37 gives 3. Levels below 10 still give page 1, and level 120 is
// held at 10.
int MissionRewards::pageFor(int currentLevel) { return std::clamp(currentLevel / 10, 1, 10); }

// Rows count from 0, so page 3 reads row 2. Pages beyond the table's end use its last row.
int MissionRewards::indexFor(int currentLevel) { return std::min(pageFor(currentLevel) - 1, kEntries - 1); }

bool MissionRewards::isPaid(int currentLevel) { return UserData::getInstance()->getMissionRewardState(pageFor(currentLevel)); }

bool MissionRewards::initWithLv(int currentLevel) {
  if (!PopBaseLayer::init(kLayout, POP_ENTER_DROP, POP_EXIT_RISE, true)) return false;
  _index = indexFor(currentLevel);
  _page = pageFor(currentLevel);
  const Entry& e = kTable[_index];
  if (eng::ui::TextAtlas* l = widgetTextAtlas("AtlasLabel_daoju1_shuzi")) l->setString(std::to_string(e.coins));
  if (eng::ui::TextAtlas* l = widgetTextAtlas("AtlasLabel_daoju2_shuzi")) l->setString(std::to_string(e.souls));
  if (eng::ui::TextAtlas* l = widgetTextAtlas("AtlasLabel_wanchengshuzi")) l->setString(std::to_string(_page));

  if (eng::ui::Button* get = registerButton("Button_lingqu", [this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuCallBackGet(s, t); })) {
    get->runAction(eng::RepeatForever::create(eng::Sequence::create(eng::ScaleTo::create(0.33f, 1.2f), eng::ScaleTo::create(0.33f, 1.0f))));
  }
  if (eng::ui::Widget* title = getWidgetByName("Image_renwuwanchengzi")) {
    title->setScale(8.0f);
    title->setOpacity(0);
    // The title waits a second unseen, then shrinks from eight times its size while fading in, and
    // the sound plays as it lands, 1.3 seconds in.
    title->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.0f),
        eng::Spawn::create(eng::EaseIn::create(eng::ScaleTo::create(0.3f, 1.0f), 3.0f), eng::FadeIn::create(0.3f)),
        eng::CallFunc::create([] { Audio::getInstance()->playEffect(4); })));
  }
  return true;
}

// Gives the centre of the screen when the widget is missing, so the icon still has a place to
// start from.
eng::Vec2 MissionRewards::worldOf(const char* widget) const {
  eng::ui::Widget* w = getWidgetByName(widget);
  if (!w || !w->getParent()) return VisibleRect::center();
  return w->getParent()->convertToWorldSpace(w->getPosition());
}

void MissionRewards::menuCallBackGet(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED || _claimed || isClosing()) return;
  // Set before anything else, so a second touch while the popup is closing cannot claim again.
  _claimed = true;
  buttonDisable(sender);
  const Entry& e = kTable[_index];
  const int page = _page;
  UserData* ud = UserData::getInstance();
  // A page already paid (another popup of the same page) pays nothing more.
  if (!ud->getMissionRewardState(page)) {
    // The paid mark and both amounts go into one save, so they are written as one step.
    ud->saveTogether("a page reward", [&] {
      ud->setMissionRewardState(page);
      ud->setCoinNum(addCurrency(std::max(0, ud->getCoinNum()), e.coins));
      ud->setSoulNum(addCurrency(std::max(0, ud->getSoulNum()), e.souls));
    });
    getRewardAction("UI_WorldMap_jinbi.png", worldOf("Image_jinbidaoju"), VisibleRect::lvCoin(), kEvtWinAddCoins);
    getRewardAction("UI_UP_jingyuan.png", worldOf("Image_jingyuandaoju"), VisibleRect::lvSoul(), kEvtWinAddSoul);
  }
  close();
}

void MissionRewards::getRewardAction(const std::string& image, const eng::Vec2& start, const eng::Vec2& target,
                                     const std::string& eventName) {
  eng::Scene* running = eng::Director::getInstance()->getRunningScene();
  eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(image);
  if (!running || !icon) {
    // With no scene or picture there is no flight, so the event goes out at once; otherwise the
    // counter would stay at its old value.
    MsgManager::getInstance()->sendMsg(eventName);
    return;
  }
  icon->setPosition(start);
  // Placed on the scene rather than in this popup, so the flight goes on after close().
  addOnTop(running, icon);
  icon->runAction(eng::Sequence::create(eng::EaseIn::create(eng::MoveTo::create(0.5f, target), 2.0f),
                                        eng::CallFunc::create([eventName] { MsgManager::getInstance()->sendMsg(eventName); }),
                                        eng::RemoveSelf::create()));
}

void MissionRewards::beforeRemove() { MsgManager::getInstance()->sendMsg(kEvtMissionLayerClose); }

}  // namespace qv
