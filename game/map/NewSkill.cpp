/*
 * Runs the show for one new skill ball as a chain of actions and two one-shot timers. initWithPos
 * writes the potion count first, so the grant doesn't wait for the animation, then starts the
 * panel, title and timers. A tap through onTouchBegan and the close timer both end in skillImgAct,
 * where _handedOver lets the first caller through. That step puts the ball sprite in the running
 * scene, announces it and removes the layer.
 */
#include "game/map/NewSkill.h"

#include "engine/actions/Actions.h"
#include "engine/platform/Director.h"
#include "engine/scene/Sprite.h"
#include "game/core/MsgManager.h"
#include "game/core/UserData.h"
#include "game/core/VisibleRect.h"

namespace qv {

namespace {
struct SkillLook {
  const char* icon;
  const char* ball;
  int potions;
};
// Indexed by colourIndex, so the row order must match the colour numbers: index 1 picks
// "Image_icon_lan", "UI_lanqiu.png" and 3 potions.
constexpr SkillLook kLooks[3] = {
    {"Image_icon_huang", "UI_huangqiu.png", 10},
    {"Image_icon_lan", "UI_lanqiu.png", 3},
    {"Image_icon_zi", "UI_ziqiu.png", 3},
};
}  // namespace

NewSkill* NewSkill::createWithPos(int colourIndex, const eng::Vec2& worldPosition) {
  auto* layer = new NewSkill();
  if (!layer->initWithPos(colourIndex, worldPosition)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool NewSkill::initWithPos(int colourIndex, const eng::Vec2& worldPosition) {
  // Keeps the index inside kLooks, and comes before the base init so a bad colour builds nothing.
  if (colourIndex < 0 || colourIndex > 2) return false;
  if (!BaseLayer::init(kLayout, eng::Color4B(0, 0, 0, 0))) return false;
  registerTouchEvent();
  _colour = colourIndex;
  const SkillLook& look = kLooks[colourIndex];
  // Hides all three icons first, so just the chosen one shows whatever the layout had visible.
  for (const SkillLook& other : kLooks) hideWidget(other.icon);
  _icon = getWidgetByName(look.icon);
  if (_icon) _icon->setVisible(true);
  _ballImage = look.ball;

  UserData* ud = UserData::getInstance();
  // The table's number is passed as it is, without reading or adding the count held before.
  if (colourIndex == 0) ud->setPotionYellowNum(look.potions);
  if (colourIndex == 1) ud->setPotionBlueNum(look.potions);
  if (colourIndex == 2) ud->setPotionPurpleNum(look.potions);

  runAction(eng::FadeTo::create(0.5f, 100));
  if (eng::ui::Widget* glow = getWidgetByName("Image_guang")) {
    glow->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.0f, 30.0f)));
  }
  _panel = getWidgetByName("Image_root");
  if (_panel && _panel->getParent()) {
    eng::Node* parent = _panel->getParent();
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 centre =
        parent->convertToNodeSpace(VisibleRect::getVisibleRect().origin + eng::Vec2(visible.width / 2, visible.height / 2));
    // The panel starts at the chest at a hundredth of its size. Both ends of the move are
    // converted to the parent's space, because setPosition and MoveTo work in it.
    _panel->setPosition(parent->convertToNodeSpace(worldPosition));
    _panel->setScale(0.01f);
    _panel->runAction(eng::Spawn::create(eng::ScaleTo::create(1.0f, 1.0f),
                                         eng::EaseBackIn::create(eng::MoveTo::create(1.0f, centre))));
  }
  if (eng::ui::Widget* title = getWidgetByName("Image_biaoti")) {
    title->setOpacity(0);
    // Moved down by 200 here and back up by 200 after 1.5 s, so the title ends where the layout
    // placed it.
    title->setPositionY(title->getPositionY() - 200);
    title->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.5f),
        eng::Spawn::create(eng::MoveBy::create(0.3f, eng::Vec2(0, 200)), eng::FadeIn::create(0.5f))));
  }
  scheduleOnce([this](float dt) { delayToTouchEnable(dt); }, kTouchDelay, "new_skill.touch");
  scheduleOnce([this](float dt) { dalayToClose(dt); }, kCloseDelay, "new_skill.close");
  return true;
}

void NewSkill::delayToTouchEnable(float) { _touchEnabled = true; }

void NewSkill::dalayToClose(float) { skillImgAct(); }

bool NewSkill::onTouchBegan(eng::Touch*, eng::Event*) {
  if (_touchEnabled) skillImgAct();
  return true;
}

void NewSkill::skillImgAct() {
  if (_handedOver) return;
  _handedOver = true;
  // After an early tap, say at 2.2 s, the 3 s timer is no longer needed. The name must match the
  // one given to scheduleOnce.
  unschedule("new_skill.close");
  runAction(eng::FadeOut::create(0.5f));
  if (_root) _root->runAction(eng::FadeOut::create(0.5f));

  eng::Sprite* ball = eng::Sprite::createWithSpriteFrameName(_ballImage);
  eng::Scene* running = eng::Director::getInstance()->getRunningScene();
  if (ball) {
    eng::Vec2 at = VisibleRect::center();
    if (_icon && _icon->getParent()) at = _icon->getParent()->convertToWorldSpace(_icon->getPosition());
    ball->setPosition(at);
    // The ball is a child of the scene, not of this layer, so it stays when the layer is removed
    // 0.1 s later.
    if (running) running->addChild(ball);
    MsgManager::getInstance()->sendMsg(kEvtGetNewSkill, ball);
  }
  runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::CallFunc::create([this] {
                                    // The callback belongs to an action running on this layer. The
                                    // extra reference, released later by the pool, keeps the
                                    // object alive until the callback has returned.
                                    retain();
                                    autorelease();
                                    removeFromParentAndCleanup(true);
                                  })));
}

}  // namespace qv
