/*
 * Judges a level by events alone: the handlers registered in regEvent move a few counters, and
 * checkWinOrDefeat or gameDefeat turns them into a verdict. A shot takes one step in
 * eventStepsUpdate, balls are counted as they start and stop, and the last stop gives the turn
 * back and has the level judged. _gameOver holds back further verdicts until gameRevive clears it.
 * The goal popup at the end starts the first turn by posting kEvtTargetAction.
 */
#include "game/level/StandInHud.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/storage/SettingsStore.h"
#include "game/core/MsgManager.h"
#include "game/core/TaskData.h"
#include "game/core/UserData.h"
#include "game/core/UserKeys.h"
#include "game/field/Ball.h"
#include "game/field/KeyHole.h"

namespace qv {

namespace {

constexpr const char* kIntroKey = "stand_in_hud.intro";
constexpr const char* kLv1CheckKey = "stand_in_hud.lv1_check";

// Kinds that count for the ball goal: the green targets only.
bool countsAsTarget(const Ball* ball) {
  BallColor k = ball->getBallColor();
  return k == BALL_GREEN || k == BALL_GREEN_SMALL || k == BALL_GREEN_BIG;
}

}  // namespace

StandInHud* StandInHud::createWithLv(int level) {
  auto* hud = new StandInHud();
  if (!hud->initWithLv(level)) {
    delete hud;
    return nullptr;
  }
  hud->autorelease();
  return hud;
}

bool StandInHud::initWithLv(int level) {
  if (!eng::Layer::init()) return false;
  _level = level;
  LvTarget target = TaskData::getInstance()->getLvTarget(level);
  _goalKind = target.goalKind;
  _shots = target.shots;
  _surplusSteps = target.shots;
  _needCount = target.target;
  _star1 = target.star1;
  _redBallGrade = UserData::getInstance()->getBallRedGrade();
  regEvent();
  return true;
}

void StandInHud::regEvent() {
  auto reg = [this](const char* name, void (StandInHud::*handler)(eng::EventCustom*)) {
    registerCustomEvent(this, name, [this, handler](eng::EventCustom* e) { (this->*handler)(e); });
  };
  reg(kEvtUdpateDistanceScore, &StandInHud::updateDistanceScore);
  reg(kEvtPlayerOut, &StandInHud::playerOutOfScreen);
  reg(kEvtKillBall, &StandInHud::eventKillBall);
  reg(kEvtUdpateSurplusSteps, &StandInHud::eventStepsUpdate);
  reg(kEvtSurplusBallNum, &StandInHud::eventSurplusBallNum);
  reg(kEvtBackBallDlt, &StandInHud::blackBallDlt);
  reg(kEvtBallStartMoving, &StandInHud::eventBallMoving);
  reg(kEvtBallStopMoving, &StandInHud::eventBallStop);
  reg(kEvtTargetAction, &StandInHud::eventTargetLayerAction);
  reg(kEvtGetAKey, &StandInHud::eventGetKey);
  if (_level == 1) {
    // On the first level the tutorial decides when the shot is judged.
    registerCustomEvent(this, kEvtHideRedLine, [this](eng::EventCustom*) {
      scheduleOnce([this](float) { checkWinOrDefeat(); }, 1.0f, kLv1CheckKey);
    });
  }
}

// --- score ------------------------------------------------------------------------------------

void StandInHud::updateScore(int points) {
  int g = _redBallGrade;
  // Percent on top of the points: grade 1 adds nothing, each further grade adds 5 up to 39 (190),
  // and from 40 (200) on each adds 10. At grade 11 the bonus is 50, so 500 points become 750;
  // fractions are cut off.
  int bonus = g <= 39 ? (g - 1) * 5 : 10 * g - 200;
  _score += static_cast<int>(static_cast<float>(points) * (1.0f + static_cast<float>(bonus) / 100.0f));
}

void StandInHud::updateDistanceScore(eng::EventCustom* event) { updateScore(msgInt(event)); }

// --- the turn ---------------------------------------------------------------------------------

void StandInHud::eventTargetLayerAction(eng::EventCustom*) {
  // The goal icon flies into the HUD in 0.5 s; then the first turn starts.
  scheduleOnce([](float) { MsgManager::getInstance()->sendMsg(kEvtTouchEnableTrue); }, 0.5f, kIntroKey);
}

void StandInHud::eventStepsUpdate(eng::EventCustom*) {
  // The need is noted before the shot can change it, so that gameRevive can put it back.
  if (_goalKind == 1) _needAtShot = _needCount;
  _readyForShot = false;
  _surplusSteps = std::max(0, _surplusSteps - 1);
  if (_surplusSteps == 1 && _needCount >= 2) MsgManager::getInstance()->sendMsg(kEvtShowRedLine);
}

void StandInHud::eventBallMoving(eng::EventCustom*) { ++_movingCount; }

void StandInHud::eventBallStop(eng::EventCustom*) {
  ++_stoppedCount;
  // The turn comes back only with the last ball: with three started, the first two stops return
  // here and the third goes on.
  if (_stoppedCount < _movingCount) return;
  _readyForShot = true;
  MsgManager::getInstance()->sendMsg(kEvtTouchEnableTrue);
  // While the guide state of level 1 is not set, the verdict is left to the delayed check
  // registered in regEvent.
  bool lv1Guide = _level == 1 && !UserData::getInstance()->getGuideLvState(1);
  if (!_gameOver && !lv1Guide) checkWinOrDefeat();
  _stoppedCount = _movingCount = 0;
}

// --- goal -------------------------------------------------------------------------------------

void StandInHud::eventKillBall(eng::EventCustom* event) {
  Ball* ball = msgObject<Ball>(event);
  if (_goalKind != 0 || !ball || !countsAsTarget(ball)) return;
  // A ball is counted once, however often its loss is reported.
  if (std::find(_counted.begin(), _counted.end(), ball) != _counted.end()) return;
  _counted.push_back(ball);
  --_needCount;
  // While balls are still rolling the verdict waits for eventBallStop; a ball killed by hand is
  // judged at once.
  if ((_readyForShot && _needCount == 0) || ball->getIsKilledByHand()) checkWinOrDefeat();
}

void StandInHud::eventGetKey(eng::EventCustom* event) {
  if (_needCount < 1) return;
  updateScore(500);
  --_needCount;
  if (KeyHole* hole = msgObject<KeyHole>(event)) hole->getKey();
  if (_needCount == 0) checkWinOrDefeat();
}

void StandInHud::eventSurplusBallNum(eng::EventCustom* event) {
  if (_goalKind == 1 && msgInt(event) < _needCount) gameDefeat();
}

void StandInHud::playerOutOfScreen(eng::EventCustom*) {
  // The count is tested before it drops: 2 left becomes 1 and shows the red line, 1 left becomes 0
  // and loses.
  if (_surplusSteps == 2) MsgManager::getInstance()->sendMsg(kEvtShowRedLine);
  if (_surplusSteps == 1) gameDefeat();
  _surplusSteps = std::max(0, _surplusSteps - 1);
}

void StandInHud::blackBallDlt(eng::EventCustom* event) {
  Ball* ball = msgObject<Ball>(event);
  // Costs two shots, or one for a brown or pink ball; a message without a ball costs two. From 3
  // left, 3 - 2 = 1 shows the red line; from 1 left the clamp stops at 0 and the level is lost.
  int penalty = 2;
  if (ball && (ball->getBallColor() == BALL_BROWN || ball->getBallColor() == BALL_PINK)) penalty = 1;
  _surplusSteps = std::max(0, _surplusSteps - penalty);
  if (_surplusSteps == 1) MsgManager::getInstance()->sendMsg(kEvtShowRedLine);
  if (_surplusSteps == 0 && !_gameOver) {
    _gameOver = true;
    MsgManager::getInstance()->sendMsg(kEvtDefeat, 0);
  }
}

void StandInHud::checkWinOrDefeat() {
  if (_needCount <= 0 && !_gameOver) {
    // Each unused shot counts as 500 points in advance: with _star1 at 3000, a score of 2000 and
    // two shots left just wins. Falling short sends defeat with 1, goal met but too few points;
    // running out of shots sends 0.
    if (_score >= _star1 || _score + 500 * _surplusSteps >= _star1) {
      // Keeps kEvtGameWin to a single post, as the cut-scene case below returns with _gameOver
      // still false and this check may run again.
      if (!_winSent) {
        _winSent = true;
        MsgManager::getInstance()->sendMsg(kEvtGameWin, _surplusSteps);
      }
      if (_surplusSteps > 0) {
        bool cutScene = _level == 3 &&
                        !eng::SettingsStore::getInstance().getBoolForKey(keys::kFirstCgNewSkill, false);
        if (!cutScene) settleSurpleSteps();
      } else {
        _gameOver = true;
        MsgManager::getInstance()->sendMsg(kEvtShowWinLayer, 0);
        eng::log("StandInHud: level %d: the win popup would open here (score %d)", _level, _score);
      }
      return;
    }
    _gameOver = true;
    MsgManager::getInstance()->sendMsg(kEvtDefeat, 1);
    return;
  }
  if (_surplusSteps == 0 && !_gameOver) {
    _gameOver = true;
    MsgManager::getInstance()->sendMsg(kEvtDefeat, 0);
  }
}

void StandInHud::gameDefeat() {
  if (_gameOver) return;
  _gameOver = true;
  MsgManager::getInstance()->sendMsg(kEvtDefeat, 0);
}

void StandInHud::settleSurpleSteps() {
  _gameOver = true;
  eng::log("StandInHud: level %d: %d leftover shots would be settled here (score %d)", _level, _surplusSteps,
           _score);
}

void StandInHud::gameRevive() {
  _gameOver = false;
  _readyForShot = true;
  _surplusSteps = 3;
  MsgManager::getInstance()->sendMsg(kEvtTouchEnableTrue);
  // _gameOver has to be cleared first, or this check would do nothing. With the goal met, the
  // three shots add 1500 in advance: a score of 1800 that lost against 3000 now wins.
  if (_needCount <= 0) checkWinOrDefeat();
  if (_goalKind == 1) _needCount = _needAtShot;
}

// --- goal popup -------------------------------------------------------------------------------

StandInGoalPopup* StandInGoalPopup::createWithLv(int level) {
  auto* popup = new StandInGoalPopup();
  if (!popup->initWithLv(level)) {
    delete popup;
    return nullptr;
  }
  popup->autorelease();
  return popup;
}

bool StandInGoalPopup::initWithLv(int level) {
  if (!eng::Node::init()) return false;
  _level = level;
  setName("TaskLayer");
  scheduleOnce(
      [this](float) {
        MsgManager::getInstance()->sendMsg(kEvtTargetAction);
        // The reference keeps the popup alive until the callback ends, as removeFromParent may
        // drop the last other one. The HUD answers kEvtTargetAction with a 0.5 s wait, so the
        // first turn comes about 1.5 s in.
        eng::RefPtr<StandInGoalPopup> keep(this);
        removeFromParent();
        MsgManager::getInstance()->sendMsg(kEvtGuideLayer);
      },
      kShowTime, "stand_in_goal.close");
  return true;
}

}  // namespace qv
