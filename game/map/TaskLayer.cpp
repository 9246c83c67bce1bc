/*
 * Builds a popup from the level's target and later passes its icon to whoever handles
 * kEvtTargetAction. Initialisation puts a goal sprite where the layout's placeholder was and
 * starts a one-shot timer. When that fires, delayToClose reads the sprite's world position, places
 * a second sprite there and sends it before closing.
 */
#include "game/map/TaskLayer.h"

#include "engine/platform/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/TextAtlas.h"
#include "game/core/MsgManager.h"
#include "game/core/VisibleRect.h"

namespace qv {

namespace {
constexpr const char* kCountLabel = "AtlasLabel_1";
constexpr const char* kIconPlaceholder = "Image_icon";
constexpr const char* kCloseTimer = "task_layer.close";
}  // namespace

TaskLayer* TaskLayer::createWithLv(int level) {
  auto* layer = new TaskLayer();
  if (!layer->initWithLv(level)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool TaskLayer::initWithLv(int level) {
  if (!PopBaseLayer::init(kLayout, POP_ENTER_DROP, POP_EXIT_RISE, true)) return false;
  _level = level;
  _target = TaskData::getInstance()->getLvTarget(level);
  if (eng::ui::TextAtlas* count = widgetTextAtlas(kCountLabel)) count->setString(std::to_string(_target.target));

  // Kind 1 shows the key; every other kind falls back to the green ball.
  _goalImage = _target.goalKind == 1 ? kKeyGoalImage : kBallGoalImage;
  _goalSprite = eng::Sprite::createWithSpriteFrameName(_goalImage);
  if (_goalSprite) {
    eng::ui::Widget* icon = getWidgetByName(kIconPlaceholder);
    if (icon && icon->getParent()) {
      icon->setVisible(false);
      // The sprite joins the placeholder's own parent, so the position carries over without
      // conversion.
      _goalSprite->setPosition(icon->getPosition());
      icon->getParent()->addChild(_goalSprite);
    } else {
      _goalSprite->setPosition(VisibleRect::center());
      addChild(_goalSprite);
    }
  }
  scheduleOnce([this](float dt) { delayToClose(dt); }, kShowTime, kCloseTimer);
  return true;
}

eng::Vec2 TaskLayer::iconWorldPosition() const {
  if (_goalSprite && _goalSprite->getParent()) {
    // A node's position is relative to its parent, so the parent converts it, not the sprite.
    return _goalSprite->getParent()->convertToWorldSpace(_goalSprite->getPosition());
  }
  return VisibleRect::center();
}

void TaskLayer::delayToClose(float) {
  const eng::Vec2 at = iconWorldPosition();
  if (_goalSprite) _goalSprite->setVisible(false);
  // A second sprite is needed because _goalSprite belongs to the layout and goes away with this
  // popup.
  eng::Sprite* flying = eng::Sprite::createWithSpriteFrameName(_goalImage);
  if (flying) {
    flying->setPosition(at);
    // On the scene before the HUD sees it, so that it can be moved in world space at once.
    if (eng::Scene* running = eng::Director::getInstance()->getRunningScene()) running->addChild(flying);
    MsgManager::getInstance()->sendMsg(kEvtTargetAction, flying);
  } else {
    // Without an image the message still goes out, but with no payload, so receivers must accept
    // both forms.
    MsgManager::getInstance()->sendMsg(kEvtTargetAction);
  }
  close();
}

void TaskLayer::beforeRemove() { MsgManager::getInstance()->sendMsg(kEvtGuideLayer); }

}  // namespace qv
