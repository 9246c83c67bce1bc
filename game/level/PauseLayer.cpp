/*
 * Lets the player switch music and effects, restart the level or leave it. The button handlers act
 * only on the end of a touch, so one tap counts once. The two switches write straight to Audio and
 * leave the popup open, whereas restart and exit change the scene and share _leaving: once one of
 * them has started, neither the other nor the back key can act.
 */
#include "game/level/PauseLayer.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/Director.h"
#include "engine/ui/Button.h"
#include "game/core/Audio.h"
#include "game/level/DefeatLayer.h"
#include "game/level/GameScene.h"
#include "game/map/CloudyLayer.h"
#include "game/map/LevelScene.h"

namespace qv {

PauseLayer* PauseLayer::createWithLv(int level) {
  auto* layer = new PauseLayer();
  if (!layer->initWithLv(level)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool PauseLayer::initWithLv(int level) {
  if (!PopBaseLayer::init(kLayout, POP_ENTER_DROP, POP_EXIT_RISE, true)) return false;
  setName("PauseLayer");
  _level = level;
  using Touch = eng::ui::Widget::TouchEventType;
  registerButton(kMusicButton, [this](eng::Ref* s, Touch t) { menuMusic(s, t); });
  registerButton(kSoundButton, [this](eng::Ref* s, Touch t) { menuSound(s, t); });
  registerButton(kRestartButton, [this](eng::Ref* s, Touch t) { menuReStart(s, t); });
  registerButton(kExitButton, [this](eng::Ref* s, Touch t) { menueExit(s, t); });

  auto* keys = eng::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](eng::KeyCode code, eng::Event* event) { onKeyReleased(code, event); };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

  // Starting from Audio's state makes the first tap flip the real setting: with music off,
  // _musicOn is false and the tap turns it on.
  Audio* audio = Audio::getInstance();
  _musicOn = audio->getMusicOnOff();
  _effectOn = audio->getEffectOnOff();
  return true;
}

void PauseLayer::menuMusic(eng::Ref*, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  _musicOn = !_musicOn;
  Audio::getInstance()->setMusicOnOff(_musicOn);
}

void PauseLayer::menuSound(eng::Ref*, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  _effectOn = !_effectOn;
  Audio::getInstance()->setEffectOnOff(_effectOn);
}

void PauseLayer::menuReStart(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED || _leaving || isClosing()) return;
  const int level = _level;
  // A false result leaves the button and _leaving untouched, so the player can try again or exit
  // instead. The factory captures the level by value and not this, so it does not need the popup
  // to be alive when it runs.
  if (restartLevelFromPopup(this, level, [level]() -> eng::Scene* { return GameScene::createWithLv(level); })) {
    buttonDisable(sender);
    _leaving = true;
  }
}

void PauseLayer::menueExit(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED || _leaving || isClosing()) return;
  buttonDisable(sender);
  _leaving = true;
  CloudyLayer::closeToScene([]() -> eng::Scene* { return LevelScene::createWithTag(0); });
}

void PauseLayer::onKeyReleased(eng::KeyCode code, eng::Event*) {
  // The back key is ignored while closing is disabled, and also once a close or a scene change is
  // under way.
  if (code != eng::KeyCode::KEY_BACK || _leaving || isClosing() || !getCloseEnable()) return;
  close();
}

}  // namespace qv
