/*
 * Leads a lost level to one of two scenes: the same level again or the map. initWithLv starts the
 * sound, the animation and the failure report; from then on the two button callbacks carry the
 * flow, and both end in CloudyLayer::closeToScene with a function that builds the next scene. They
 * share _leaving, so once one way out has been accepted, later taps on either button are turned
 * away. The price of a restart is handled in restartLevelFromPopup, apart from the popup's own
 * state.
 */
#include "game/level/DefeatLayer.h"

#include "engine/actions/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/platform/Director.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "game/core/Audio.h"
#include "game/core/GTimer.h"
#include "game/core/UserData.h"
#include "game/core/UserKeys.h"
#include "game/level/GameScene.h"
#include "game/map/CloudyLayer.h"
#include "game/map/LevelScene.h"
#include "game/map/NotEnoughNotice.h"
#include "game/map/Shop.h"
#include "game/platform/AdHelper.h"
#include "game/platform/UMengHelper.h"

namespace qv {

bool restartLevelFromPopup(PopBaseLayer* popup, int level, std::function<eng::Scene*()> nextScene) {
  UserData* ud = UserData::getInstance();
  if (ud->getHp() < 1) {
    eng::SettingsStore& store = eng::SettingsStore::getInstance();
    // The flag picks the answer to an empty life count: while it is unset the shop opens and the
    // flag is stored, so the next try gets the notice. Neither branch spends a life or changes the
    // scene.
    if (store.getBoolForKey(keys::kFirstHp, false)) {
      eng::Scene* running = eng::Director::getInstance()->getRunningScene();
      NotEnoughNotice* notice = NotEnoughNotice::createWithType(NotEnoughNotice::HP);
      if (running && notice) running->addChild(notice);
    } else {
      if (Shop* shop = Shop::createWithPage(Shop::kHpPage)) {
        if (popup) popup->addChild(shop);
      }
      store.setBoolForKey(keys::kFirstHp, true);
    }
    return false;
  }
  UMengHelper::getInstance()->starLv(level);
  // The life is taken before the scene change starts, and the timer is updated after the count has
  // been lowered, not before.
  ud->hpUpdate(-1);
  GTimer::getInstance()->updateHp();
  CloudyLayer::closeToScene(std::move(nextScene));
  return true;
}

DefeatLayer* DefeatLayer::createWithLv(int level) {
  auto* layer = new DefeatLayer();
  if (!layer->initWithLv(level)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool DefeatLayer::initWithLv(int level) {
  if (!PopBaseLayer::init(kLayout, POP_ENTER_DROP, POP_EXIT_RISE, true)) return false;
  setName("DefeatLayer");
  _level = level;
  if (eng::ui::Button* restart = registerButton(
          kRestartButton, [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) { btnRestart(sender, type); })) {
    restart->setScale(0.2f);
    // The ad comes 0.3 + 1.0 = 1.3 seconds after the popup is built. The sequence runs on the
    // button, so a layout without that button shows no ad.
    restart->runAction(eng::Sequence::create(eng::ScaleTo::create(kButtonPopTime, 1.0f), eng::DelayTime::create(kAdDelay),
                                             eng::CallFunc::create([] { AdHelper::getInstance()->showInterstitialAd(); })));
  }
  Audio::getInstance()->playEffect(EFF_DEFEAT);

  if (eng::ui::Widget* picture = getWidgetByName(kPicture)) {
    picture->setOpacity(0);
    // The picture itself is made transparent and only serves as the place for the armature; with
    // cascading left on, the armature added below would turn invisible with it.
    picture->setCascadeOpacityEnabled(false);
    _armature = eng::Armature::create(kArmature);
    if (_armature) {
      const eng::Size size = picture->getContentSize();
      _armature->setPosition(size.width / 2, size.height / 2);
      _armature->getAnimation()->play(kMovement);
      picture->addChild(_armature);
    }
  }

  // A tutorial level that was lost does not teach again when it is restarted.
  UserData* ud = UserData::getInstance();
  if (!ud->getGuideLvState(level)) ud->setGuideLvState(level);
  UMengHelper::getInstance()->failLv(level);
  return true;
}

void DefeatLayer::btnRestart(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED || _leaving) return;
  // Only a restart that can be paid for locks the popup. With no life left the button stays live,
  // so the player can try again after the shop or the notice.
  if (UserData::getInstance()->getHp() >= 1) {
    buttonDisable(sender);
    _leaving = true;
  }
  // The scene is built later, through a method of this popup, so the captured reference has to
  // keep the popup alive until then.
  eng::RefPtr<DefeatLayer> self(this);
  restartLevelFromPopup(this, _level, [self]() -> eng::Scene* { return self->toNextSceneRestart(); });
}

void DefeatLayer::menuCallbackClose(eng::Ref*, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED || _leaving) return;
  _leaving = true;
  eng::RefPtr<DefeatLayer> self(this);
  CloudyLayer::closeToScene([self]() -> eng::Scene* { return self->toNextSceneLv(); });
}

eng::Scene* DefeatLayer::toNextSceneRestart() { return GameScene::createWithLv(_level); }

eng::Scene* DefeatLayer::toNextSceneLv() { return LevelScene::createWithTag(0); }

}  // namespace qv
