/*
 * Gives the player a dropped prop and shows it flying to its button. Creation does everything:
 * initWithType builds the icon and bubble, drop() books the amount in UserData and finds the
 * destination, and act() starts the animation towards it. The stock therefore no longer depends on
 * the flight, which ends by sending the kind so that the display can be refreshed.
 */
#include "game/field/DropItem.h"

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "game/core/Audio.h"
#include "game/core/MsgManager.h"
#include "game/core/UserData.h"
#include "game/core/VisibleRect.h"

namespace qv {

const char* DropItem::iconOfKind(DropItemType kind) {
  switch (kind) {
    case DROP_NONE: return "lv_map_qipao_0.png";
    case DROP_COIN: return "UI_WorldMap_jinbi.png";
    case DROP_SOUL: return "UI_UP_jingyuan.png";
    case DROP_HAMMER: return "UI_daoju_xingxing.png";
    case DROP_LINE: return "UI_daoju_mogu.png";
    case DROP_ADD: return "UI_daoju_jiabushu.png";
    case DROP_HAND: return "UI_daoju_shouqiu.png";
    case DROP_POTION_YELLOW: return "UI_Skill_yellow.png";
    case DROP_POTION_BLUE: return "UI_Skill_blue.png";
    case DROP_POTION_PURPLE: return "UI_Skill_purple.png";
    default: return "";
  }
}

DropItem* DropItem::createWithType(DropItemType kind, int amount, eng::Node* target) {
  auto* item = new DropItem();
  if (!item->initWithType(kind, amount, target)) {
    delete item;
    return nullptr;
  }
  item->autorelease();
  return item;
}

DropItem::~DropItem() = default;

bool DropItem::initWithType(DropItemType kind, int amount, eng::Node* target) {
  if (!eng::Node::init()) return false;
  _kind = kind;
  _amount = amount;
  _target = target;

  const char* icon = iconOfKind(kind);
  // A kind without a picture gives an empty name, and the bubble's frame stands in, so a sprite is
  // created in that case too.
  _icon = eng::Sprite::createWithSpriteFrameName(*icon ? icon : "lv_map_qipao_0.png");
  _icon->setScale(0.5f);
  _icon->setVisible(kind != DROP_NONE);
  addChild(_icon);
  _bubble = eng::Sprite::createWithSpriteFrameName("lv_map_qipao_0.png");
  addChild(_bubble);

  setCascadeOpacityEnabled(true);
  setScale(0.1f);
  // Has to run before act(), which builds its flight path from _destination. The scale of 0.1
  // above is where the growing starts.
  _destination = drop();
  act();
  return true;
}

// Adds the amount on every call; initWithType already makes that call, so calling it again would
// credit the prop twice.
eng::Vec2 DropItem::drop() {
  UserData* ud = UserData::getInstance();
  switch (_kind) {
    case DROP_HAMMER: ud->setPropHammerUpdate(_amount); break;
    case DROP_LINE: ud->setPropLineUpdate(_amount); break;
    case DROP_ADD: ud->setPropAddUpdate(_amount); break;
    case DROP_HAND: ud->setPropHandUpdate(_amount); break;
    case DROP_POTION_YELLOW: ud->updatePotionYellow(_amount); break;
    case DROP_POTION_BLUE: ud->updatePotionBlueNum(_amount); break;
    case DROP_POTION_PURPLE: ud->updatePotionPurpleNum(_amount); break;
    default: break;  // coins and souls go to the level's counters, the rest is nothing
  }
  // Without a target the item's own position serves as the destination.
  if (!_target) return getPosition();
  eng::Node* parent = _target->getParent();
  return parent ? parent->convertToWorldSpace(_target->getPosition()) : _target->getPosition();
}

void DropItem::act() {
  eng::Sprite* bubble = _bubble;
  eng::Animation* burst = eng::Animation::createWithFrameNames("lv_map_qipao", 0.1f, 1);
  // Kept until the bubble bursts, 0.3 s from now.
  eng::RefPtr<eng::FiniteTimeAction> pop(burst ? static_cast<eng::FiniteTimeAction*>(eng::Animate::create(burst))
                                               : static_cast<eng::FiniteTimeAction*>(eng::DelayTime::create(0)));
  eng::Vec2 centre = VisibleRect::center();
  eng::BezierConfig path{centre, centre, _destination};
  // Copied so that the callback carries the kind itself and need not reach back into the item.
  int kind = static_cast<int>(_kind);
  // The steps last 0.3 + 0.5 + 0.5 + 0.2 = 1.5 s, which is kLifeTime; a changed duration needs the
  // constant changed too. The bubble bursts through its own action during the 0.5 s wait, so this
  // sequence does not wait for it.
  runAction(eng::Sequence::create(
      eng::EaseElasticOut::create(eng::ScaleTo::create(0.3f, 1)),
      eng::CallFunc::create([bubble, pop] { bubble->runAction(eng::Sequence::create(pop.get(), eng::FadeOut::create(0.2f))); }),
      eng::DelayTime::create(0.5f), eng::EaseOut::create(eng::BezierTo::create(0.5f, path), 3),
      eng::Spawn::create(eng::ScaleTo::create(0.2f, 2), eng::FadeOut::create(0.2f)), eng::CallFunc::create([kind] {
        Audio::getInstance()->playEffect(EFF_HOLE);
        MsgManager::getInstance()->sendMsg(kEvtRefreshLayer, kind);
      }),
      eng::RemoveSelf::create()));
}

}  // namespace qv
