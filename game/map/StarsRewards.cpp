/*
 * Pays a one-time reward for each row of levels whose stars are all collected. init sets every row
 * to one of three looks: paid, ready to claim or still short of stars. A tap brings the row number
 * back through the button's tag, and isClaimable checks it again against the stored data. The
 * claimed state and the currency are then saved together, and an icon flies to the counter before
 * the matching event is posted.
 */
#include "game/map/StarsRewards.h"

#include <algorithm>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/platform/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextAtlas.h"
#include "game/core/Currency.h"
#include "game/core/MsgManager.h"
#include "game/core/MsgNames.h"
#include "game/core/UserData.h"
#include "game/core/VisibleRect.h"
#include "game/ui/OnTop.h"

namespace qv {

namespace {
// Rows count from 0 in code but from 1 in the layout: row 0 with "Button_lingqu" gives
// "Button_lingqu1".
std::string rowName(const char* prefix, int row) { return prefix + std::to_string(row + 1); }
}  // namespace

StarsRewards* StarsRewards::create() {
  auto* layer = new StarsRewards();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

// Both ends are included, and a range whose first level lies after its last gives 0.
int StarsRewards::getLvStars(int first, int last) {
  UserData* ud = UserData::getInstance();
  int sum = 0;
  // A damaged store may hold any number: a level counts for 0 to 3 stars.
  for (int lv = first; lv <= last; ++lv) sum += std::clamp(ud->getLvStars(lv), 0, 3);
  return sum;
}

// Reads the stored state on each call, so the answer holds even if the popup's buttons are out of
// date. A row outside the table is never claimable, which also guards the array access.
bool StarsRewards::isClaimable(int row) {
  if (row < 0 || row >= kRows) return false;
  const Row& r = kRowTable[row];
  return !UserData::getInstance()->getStarsRewardState(row) && getLvStars(r.firstLevel, r.lastLevel) == kStarsNeeded;
}

bool StarsRewards::init() {
  if (!PopBaseLayer::init(kLayout, POP_ENTER_DROP, POP_EXIT_RISE, true)) return false;
  UserData* ud = UserData::getInstance();
  for (int n = 0; n < kRows; ++n) {
    const Row& r = kRowTable[n];
    auto* bg = dynamic_cast<eng::ui::Button*>(getWidgetByName(rowName("Button_jianglibg", n)));
    if (bg) {
      bg->setEnabled(true);
      bg->setBright(false);
    }
    eng::ui::Button* claim =
        registerButton(rowName("Button_lingqu", n), [this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuCallbackGet(s, t); });
    if (claim) {
      // The tag carries the row to menuCallbackGet. The button starts disabled, and just the
      // branch for a complete, unpaid row enables it.
      claim->setTag(n);
      claim->setEnabled(false);
      claim->setBright(false);
    }
    const int stars = getLvStars(r.firstLevel, r.lastLevel);
    if (ud->getStarsRewardState(n)) {
      if (claim) claim->setVisible(false);
    } else if (stars == kStarsNeeded) {
      if (claim) {
        claim->setEnabled(true);
        claim->setBright(true);
      }
      hideWidget(rowName("Image_haichazi", n));
      hideWidget(rowName("Image_xing", n));
      hideWidget(rowName("AtlasLabel_xingshuzi", n));
    } else {
      // An incomplete row shows how many stars are still missing, the needed number minus those
      // collected.
      if (bg) bg->setBright(true);
      if (eng::ui::TextAtlas* missing = widgetTextAtlas(rowName("AtlasLabel_xingshuzi", n)))
        missing->setString(std::to_string(kStarsNeeded - stars));
    }
  }
  return true;
}

void StarsRewards::menuCallbackGet(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  auto* button = dynamic_cast<eng::ui::Button*>(sender);
  if (!button) return;
  const int n = button->getTag();
  // Paid once: a second tap, or a row already paid in another popup, changes nothing.
  if (!isClaimable(n)) return;
  buttonDisable(sender);
  button->runAction(eng::EaseIn::create(eng::Spawn::create(eng::ScaleTo::create(0.5f, 3.0f), eng::FadeOut::create(0.5f)), 3.0f));

  const Row& r = kRowTable[n];
  UserData* ud = UserData::getInstance();
  ud->saveTogether("a star reward", [&] {
    // Marking the row and paying it belong in the same saved block; split apart, an interruption
    // could leave one stored without the other.
    ud->setStarsRewardState(n);
    if (r.currency == SOULS) {
      // A negative stored count is taken as 0 first, so a reward of 10 on -40 is added to 0 and
      // not swallowed by the deficit.
      ud->setSoulNum(addCurrency(std::max(0, ud->getSoulNum()), r.amount));
    } else {
      ud->setCoinNum(addCurrency(std::max(0, ud->getCoinNum()), r.amount));
    }
  });

  const bool souls = r.currency == SOULS;
  const char* event = souls ? kEvtWinAddSoul : kEvtWinAddCoins;
  eng::Scene* running = eng::Director::getInstance()->getRunningScene();
  eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(souls ? "UI_UP_jingyuan.png" : "UI_WorldMap_jinbi.png");
  eng::ui::Widget* from = getWidgetByName(rowName("Image_icon", n));
  // The reward is already stored here, so when the flight can't be shown the event is posted at
  // once and listeners still hear of it.
  if (!running || !icon || !from || !from->getParent()) {
    MsgManager::getInstance()->sendMsg(event);
    return;
  }
  icon->setPosition(from->getParent()->convertToWorldSpace(from->getPosition()));
  addOnTop(running, icon);
  // The icon lives on the running scene and may outlast this popup, so its callback captures a
  // copy of the event name and not the popup.
  const std::string name = event;
  icon->runAction(eng::Sequence::create(eng::EaseIn::create(eng::MoveTo::create(0.5f, souls ? VisibleRect::lvSoul() : VisibleRect::lvCoin()), 2.0f),
                                        eng::CallFunc::create([name] { MsgManager::getInstance()->sendMsg(name); }),
                                        eng::RemoveSelf::create()));
}

}  // namespace qv
