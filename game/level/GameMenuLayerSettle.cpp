// The end of a won level on the HUD's side: the shots left are counted down under a dark veil,
// one every half second, each launching a bonus ball into the scoring cans; a tap on the cans
// skips the rest, which are scored at random from the cans' values. Then the stars are counted
// and the win popup opens.
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextAtlas.h"
#include "game/core/MsgManager.h"
#include "game/core/VisibleRect.h"
#include "game/level/GameMenuLayer.h"
#include "game/level/HudActions.h"
#include "game/level/HudEndHooks.h"

namespace qv {

using hud::call;
using hud::frameSprite;
using hud::worldOf;

namespace {

constexpr const char* kSecondCheckKey = "hud.settle_check";
constexpr const char* kCountDownKey = "hud.settle_count";
constexpr const char* kWinLayerKey = "hud.win_layer";
constexpr const char* kCaptionName = "kuanghuan";
constexpr const char* kEffectName = "effect";

// The cans' values, left to right.
constexpr int kCanScores[5] = {500, 1000, 2000, 1000, 500};

}  // namespace

void GameMenuLayer::settleSurpleSteps() {
  _gameOver = true;
  if (!_surplusAtCentre) {
    // The counter goes to the middle first; half a second later the count-down is set up. The
    // level is still won then and nothing new is sent, so the settlement goes straight on.
    surplusToCenterScreen();
    scheduleOnce(
        [this](float) {
          if (_checksEnabled) settleSurpleSteps();
        },
        0.5f, kSecondCheckKey);
    return;
  }
  if (!_surplusSettling) {
    _checksEnabled = false;
    _surplusSettling = true;
    scheduleOnce([this](float dt) { surplusSubAct(dt); }, 0.5f, kCountDownKey);
  }
}

void GameMenuLayer::surplusToCenterScreen() {
  if (_surplusAtCentre) return;
  const float w = _visibleSize.width, h = _visibleSize.height;

  // 1. The veil.
  if (_stepsLabel && _stepsLabel->getParent()) {
    eng::Sprite* veil = frameSprite("Game6_map_dong.png");
    veil->setColor(eng::Color3B::BLACK);
    veil->setScale(100);
    veil->setOpacity(0);
    const float labelY = worldOf(_stepsLabel).y;
    veil->setPosition(0, _stepsLabel->getContentSize().height / 2 - labelY);
    _stepsLabel->getParent()->addChild(veil);
    veil->runAction(eng::FadeTo::create(0.5f, 100));
  }

  // 2. The caption comes in from the right.
  eng::Sprite* caption = frameSprite("zi_kuanghuan.png");
  caption->setName(kCaptionName);
  caption->setPosition(w + caption->getContentSize().width, h / 2);
  addChild(caption);
  caption->runAction(eng::EaseOut::create(eng::MoveTo::create(0.5f, eng::Vec2(w / 2, h / 2)), 3));

  // 3.
  _surplusAtCentre = true;

  // 4. The counter and its captions line up two thirds up the screen.
  if (!_stepsLabel || !_stepsLabel->getParent()) return;
  eng::Node* parent = _stepsLabel->getParent();
  float y = parent->convertToNodeSpaceAR(eng::Vec2(w / 2, h * 2 / 3)).y;
  if (_level == 1) y += 200;
  auto line = [y](eng::Node* node, float dx) {
    if (!node) return;
    node->setLocalZOrder(999);
    node->runAction(eng::MoveTo::create(0.5f, eng::Vec2(node->getPositionX() + dx, y)));
  };
  line(_stepsCaption, 20);
  line(_stepsUnit, -20);
  line(_stepsLabel, 0);
}

void GameMenuLayer::surplusSubAct(float) {
  if (_surplusSteps > 0) {
    const int n = _surplusSteps;
    eng::Node* host = _stepsLabel && _stepsLabel->getParent() ? _stepsLabel->getParent() : this;
    eng::Sprite* effect = frameSprite("surplus_act_0.png");
    effect->setName(kEffectName);
    effect->setPosition(_stepsLabel ? _stepsLabel->getPosition() : convertToNodeSpace(VisibleRect::center()));
    effect->setOpacity(0);
    host->addChild(effect);

    // One step every half second: the counter goes down and a bonus ball pops out of it.
    eng::Node* from = _stepsLabel ? static_cast<eng::Node*>(_stepsLabel) : static_cast<eng::Node*>(this);
    std::vector<eng::FiniteTimeAction*> steps;
    for (int i = 0; i < n; ++i) {
      steps.push_back(eng::DelayTime::create(0.5f));
      steps.push_back(call([this, effect, from] {
        effect->stopAllActions();
        effect->setOpacity(255);
        effect->runAction(makeFrameAnimation("surplus_act"));
        surplusStepAction(-1);
        MsgManager::getInstance()->sendMsg(kEvtPopWinBall, from);
      }));
    }
    runAction(eng::Sequence::create(steps));

    // The counter group fades once the last step is out.
    runAction(eng::Sequence::create(
        eng::DelayTime::create(static_cast<float>(n) * 0.5f + 0.2f), call([this, effect] {
          effect->runAction(eng::FadeOut::create(0.5f));
          if (eng::Node* caption = getChildByName(kCaptionName)) caption->runAction(eng::FadeOut::create(0.5f));
          if (_stepsLabel) {
            _stepsLabel->stopAllActions();
            _stepsLabel->runAction(eng::FadeOut::create(0.5f));
          }
          if (_stepsCaption) _stepsCaption->runAction(eng::FadeOut::create(0.5f));
          if (_stepsUnit) _stepsUnit->runAction(eng::FadeOut::create(0.5f));
        })));
  } else if (_surplusSteps == 0 && !_gameOver) {
    _gameOver = true;
    MsgManager::getInstance()->sendMsg(kEvtShowWinLayer);
  }
}

void GameMenuLayer::eventFastClearing(eng::EventCustom*) {
  _gameOver = true;
  _fastCleared = true;
  unschedule(kSecondCheckKey);
  unschedule(kCountDownKey);
  eng::Random& random = eng::Random::global();
  for (int i = 0; i < _surplusSteps; ++i) updateScore(kCanScores[random.nextInt() % 5]);
  _surplusSteps = 0;
  MsgManager::getInstance()->sendMsg(kEvtShowWinLayer);
}

void GameMenuLayer::eventShowWinLayer(eng::EventCustom*) {
  // The win is stored and its popup opened once, whichever way the end is announced.
  if (_winLayerShown) return;
  _winLayerShown = true;
  // 1.
  skillBannerAction(false);
  // 2.-3.
  WinValues values;
  values.level = _level;
  values.stars = _goal.starsForScore(_score);
  for (int i = 0; i < 3; ++i) {
    values.starFrom[i] = _starMarks[i] ? worldOf(_starMarks[i])
                                       : VisibleRect::top() + eng::Vec2(-60.0f + 60.0f * static_cast<float>(i), -40);
  }
  // 4.
  _gameOver = true;
  // 5. The coins of a combo paid as the balls stopped are in by then.
  scheduleOnce(
      [this, values](float) mutable {
        values.stepsLeft = _surplusSteps;
        values.coins = _levelCoins;
        values.souls = _levelSouls;
        values.fastCleared = _fastCleared;
        // The win is stored here, whether or not a popup can show it.
        values.rewards = recordWin(values.level, values.stars, values.coins, values.souls);
        values.recorded = true;
        LevelEndHooks& hooks = LevelEndHooks::get();
        addToRunningScene(hooks.createWinLayer ? hooks.createWinLayer(values) : nullptr, "WinLayer");
      },
      0.5f, kWinLayerKey);
}

}  // namespace qv
