/*
 * Fills the bag popup from the player's stored counts and explains an item when its slot is
 * tapped. buildItems takes the counts once, during init, and the list's order then decides which
 * slot shows what. Each slot's tag leads menuItemCallback back to its entry in _items. One tooltip
 * with one label serves all slots, so a tap restarts its animation with another text.
 */
#include "game/map/Bag.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/core/ResString.h"
#include "game/core/UserData.h"

namespace qv {

namespace {
constexpr const char* kDigits = "res/UI_WorldMap_jinbishuzi.png";
constexpr const char* kTooltipFrame = "UI_JRTH_bg.png";
constexpr const char* kTooltipFont = "fontsMarker_Felt.ttf";
}  // namespace

Bag* Bag::create() {
  auto* bag = new Bag();
  if (!bag->init()) {
    delete bag;
    return nullptr;
  }
  bag->autorelease();
  return bag;
}

// Keeps only kinds with a count above zero, so the slots fill without gaps: with just coins and
// hammers owned, coins take slot 1 and hammers slot 2. The order of this table is the order on
// screen.
void Bag::buildItems() {
  UserData* ud = UserData::getInstance();
  const BagItem all[] = {
      {"UI_WorldMap_jinbi.png", "bag_coin", ud->getCoinNum()},
      {"UI_UP_jingyuan.png", "bag_soul", ud->getSoulNum()},
      {"UI_daoju_mogu.png", "bag_prop_line", ud->getPropLineNum()},
      {"UI_daoju_xingxing.png", "bag_prop_hammer", ud->getPropHammerNum()},
      {"UI_daoju_shouqiu.png", "bag_prop_hand", ud->getPropHandNum()},
      {"UI_daoju_jiabushu.png", "bag_prop_add", ud->getPropAddNum()},
      {"UI_WorldMap_juese1.png", "bag_potion_yellow", ud->getPotionYellowNum()},
      {"UI_WorldMap_juese2.png", "bag_potion_blue", ud->getPotionBlueNum()},
      {"UI_WorldMap_juese3.png", "bag_potion_purple", ud->getPotionPurpleNum()},
  };
  _items.clear();
  for (const BagItem& item : all) {
    if (item.count > 0) _items.push_back(item);
  }
}

bool Bag::init() {
  if (!PopBaseLayer::init(kLayout, POP_ENTER_DROP, POP_EXIT_RISE, true)) return false;
  buildItems();
  for (size_t i = 0; i < _items.size(); ++i) {
    const BagItem& item = _items[i];
    eng::ui::Button* slot = registerButton("Button_gezi" + std::to_string(i + 1),
                                           [this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuItemCallback(s, t); });
    if (!slot) continue;
    // Tags start at 1 like the button names; menuItemCallback subtracts 1 to get the index into
    // _items.
    slot->setTag(static_cast<int>(i) + 1);
    const eng::Size size = slot->getContentSize();
    if (eng::Sprite* image = eng::Sprite::createWithSpriteFrameName(item.image)) {
      image->setPosition(size.width / 2, size.height / 2);
      slot->addChild(image);
    }
    // The digit strip is cut into cells of 14 by 17 starting at '0', so it can show a plain number
    // only.
    if (eng::LabelAtlas* count = eng::LabelAtlas::create(std::to_string(item.count), kDigits, 14, 17, '0')) {
      count->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
      count->setPosition(size.width / 2, size.height / 2 - 30);
      slot->addChild(count);
    }
    slot->setBright(true);
    slot->setEnabled(true);
  }

  _tooltip = eng::Sprite::createWithSpriteFrameName(kTooltipFrame);
  // The popup still opens without the tooltip picture; taps on slots then do nothing.
  if (!_tooltip) return true;
  _tooltip->setOpacity(0);
  addChild(_tooltip);
  _tooltipLabel = eng::Label::createWithSystemFont("", kTooltipFont, 20, eng::Size(100, 45));
  if (_tooltipLabel) {
    const eng::Size size = _tooltip->getContentSize();
    _tooltipLabel->setPosition(size.width / 2, size.height / 2);
    _tooltipLabel->setColor(eng::Color3B(200, 90, 0));
    _tooltipLabel->setOpacity(0);
    _tooltip->addChild(_tooltipLabel);
  }
  return true;
}

void Bag::menuItemCallback(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  auto* slot = dynamic_cast<eng::ui::Widget*>(sender);
  if (!slot || !_tooltip) return;
  const int index = slot->getTag() - 1;
  if (index < 0 || index >= static_cast<int>(_items.size())) return;

  // The tooltip is a child of the bag, so the slot's world position is converted into the bag's
  // space before use.
  const eng::Vec2 at = convertToNodeSpace(slot->getWorldPosition());
  // A tap may come while the last tooltip is still showing; its pending fade would otherwise hide
  // the new one.
  _tooltip->stopAllActions();
  _tooltip->setPosition(at);
  _tooltip->setScale(0.1f);
  if (_tooltipLabel) {
    _tooltipLabel->stopAllActions();
    _tooltipLabel->setString(ResString::getInstance()->get(_items[static_cast<size_t>(index)].textKey));
    _tooltipLabel->setOpacity(255);
    // Timed to match the tooltip: its 0.2 s pop plus 2.0 s wait make the same 2.2 s before both
    // fade over 1 s.
    _tooltipLabel->runAction(eng::Sequence::create(eng::DelayTime::create(2.2f), eng::FadeOut::create(1.0f)));
  }
  // The jump ends one tooltip height below the slot: from y 300 with a height of 60 it lands at
  // 240.
  const float height = _tooltip->getContentSize().height;
  auto* pop = eng::Spawn::create(eng::JumpTo::create(0.2f, eng::Vec2(at.x, at.y - height), 100, 1),
                                 eng::FadeIn::create(0.2f), eng::ScaleTo::create(0.2f, 1.0f));
  _tooltip->runAction(eng::Sequence::create(eng::EaseIn::create(pop, 3.0f), eng::DelayTime::create(2.0f),
                                            eng::FadeOut::create(1.0f)));
}

}  // namespace qv
