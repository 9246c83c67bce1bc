/*
 * Offers a revive before the level counts as lost. Both outcomes meet in beforeRemove, where
 * leadsToDefeat, cleared by the revive button, chooses between opening the defeat popup and
 * posting kEvtGameRevive. GameScene answers that event by reviving the map layer and the HUD and
 * by allowing an end popup again.
 */
#include "game/level/Revive.h"

#include "engine/armature/Armature.h"
#include "engine/platform/Director.h"
#include "engine/ui/Button.h"
#include "game/core/MsgManager.h"
#include "game/level/DefeatLayer.h"

namespace qv {

Revive* Revive::createWithLv(int level) {
  auto* layer = new Revive();
  if (!layer->initWithLv(level)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool Revive::initWithLv(int level) {
  if (!PopBaseLayer::init(kLayout, POP_ENTER_DROP, POP_EXIT_RISE, true)) return false;
  setName("Revive");
  _level = level;
  registerButton(kReviveButton,
                 [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) { menuReviveCallback(sender, type); });
  if (eng::ui::Widget* picture = getWidgetByName(kPicture)) {
    // The picture area only holds the animation: its own picture goes, its children stay.
    picture->setOpacity(0);
    picture->setCascadeOpacityEnabled(false);
    _armature = eng::Armature::create(kArmature);
    if (_armature) {
      const eng::Size size = picture->getContentSize();
      // Half the size is the middle of the area: 200 by 100 gives (100, 50). If no armature could
      // be made, the area stays blank and the button is still registered.
      _armature->setPosition(size.width / 2, size.height / 2);
      _armature->getAnimation()->play(kMovement);
      picture->addChild(_armature);
    }
  }
  return true;
}

void Revive::menuReviveCallback(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  // The close button may already have started the way to the defeat popup.
  if (isClosing()) return;
  buttonDisable(sender);
  setCloseEnable(false);
  getRevive();
}

void Revive::getRevive() {
  // Must be cleared before close(), because beforeRemove reads it to pick the outcome.
  leadsToDefeat = false;
  close();
}

void Revive::beforeRemove() {
  if (leadsToDefeat) {
    // The defeat popup goes to the running scene, as this layer is being removed; its own parent
    // serves only when no scene is running.
    eng::Node* parent = eng::Director::getInstance()->getRunningScene();
    if (!parent) parent = getParent();
    if (!parent) return;
    if (DefeatLayer* defeat = DefeatLayer::createWithLv(_level)) parent->addChild(defeat);
    return;
  }
  MsgManager::getInstance()->sendMsg(kEvtGameRevive);
}

}  // namespace qv
