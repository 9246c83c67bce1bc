/*
 * Offers a share button for each finished achievement whose reward is uncollected, and pays that
 * reward when the host answers. A tap turns closing off and hands the achievement's number, kept
 * as the button's tag, to the host. The answer returns as a custom event carrying the same number,
 * and getRewards turns closing back on before it decides whether to pay.
 */
#include "game/map/Achievement.h"

#include <cstdint>

#include "engine/ui/Button.h"
#include "game/core/Currency.h"
#include "game/core/MsgManager.h"
#include "game/core/UserData.h"
#include "game/platform/AndroidHelper.h"

namespace qv {


Achievement* Achievement::create() {
  auto* layer = new Achievement();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

eng::ui::Widget* Achievement::shareButton(int n) const {
  return getWidgetByName("Button_fenxiang" + std::to_string(n + 1));
}

bool Achievement::init() {
  if (!PopBaseLayer::init(kLayout, POP_ENTER_DROP, POP_EXIT_RISE, true)) return false;
  UserData* ud = UserData::getInstance();
  for (int n = 0; n < kCount; ++n) {
    // The layout counts its buttons from 1 and achievements count from 0, so achievement 0 sits on
    // Button_fenxiang1.
    eng::ui::Button* button = registerButton("Button_fenxiang" + std::to_string(n + 1),
                                             [this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuShareCallback(s, t); });
    if (!button) continue;
    button->setTag(n);
    const bool offered = ud->getAchievementFinishState(n) && !ud->getAchievementGetState(n);
    button->setVisible(offered);
    button->setEnabled(offered);
  }
  registerCustomEvent(kEvtSharedAchievement, [this](eng::EventCustom* e) { eventGetReward(e); });
  return true;
}

void Achievement::menuShareCallback(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  auto* button = dynamic_cast<eng::Node*>(sender);
  if (!button) return;
  // Closing goes off before the host is called; in the other order, an answer arriving during the
  // call would have its setCloseEnable(true) undone.
  setCloseEnable(false);
  AndroidHelper::getInstance()->shareAchievement(button->getTag());
}

void Achievement::eventGetReward(eng::EventCustom* event) { getRewards(msgInt(event)); }

void Achievement::getRewards(int n) {
  // Done before any check, so an answer with an unusable number, or for a reward already
  // collected, still lets the player close the popup.
  setCloseEnable(true);
  if (n < 0 || n >= kCount) return;
  UserData* ud = UserData::getInstance();
  // A second answer for the same share pays nothing more.
  if (ud->getAchievementGetState(n)) return;
  if (eng::ui::Widget* button = shareButton(n)) {
    button->setVisible(false);
    button->setEnabled(false);
  }
  // The claim and its reward are stored together, or neither is.
  ud->saveTogether("an achievement's reward", [&] {
    ud->setAchievementGetState(n);
    // The number picks the reward: n = 1 adds 1000 coins and 50 souls.
    ud->setCoinNum(addCurrency(ud->getCoinNum(), kRewards[n].coins));
    ud->setSoulNum(addCurrency(ud->getSoulNum(), kRewards[n].souls));
  });
  MsgManager::getInstance()->sendMsg(kEvtRefreshLayer);
}

}  // namespace qv
