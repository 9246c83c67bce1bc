#pragma once
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/scene/Scene.h"

namespace qv {

class Ball;

// A bare HUD that keeps a level playable shot after shot until the real one arrives: it counts
// the balls that start and stop, hands the turn back with "touchenable_true" when all have
// stopped, counts shots, penalties, target balls and keys, and decides between "game_win"
// (with the shots left) and "defeat". It draws nothing; where the real HUD would open a popup
// or play the settlement it writes one log line.
class StandInHud : public eng::Layer {
 public:
  static StandInHud* createWithLv(int level);
  virtual bool initWithLv(int level);

  void setCueBall(Ball* ball) { _cueBall = ball; }
  Ball* getCueBall() const { return _cueBall; }

  // Called by the level scene after a revive: three shots and the turn back.
  void gameRevive();
  // The leftover-shots settlement (the real HUD plays it; here only a log line).
  void settleSurpleSteps();
  void checkWinOrDefeat();
  void gameDefeat();

  int getSurplusSteps() const { return _surplusSteps; }
  int getNeedCount() const { return _needCount; }
  int getScore() const { return _score; }
  int getGoalKind() const { return _goalKind; }
  bool getGameOver() const { return _gameOver; }
  bool getReadyForShot() const { return _readyForShot; }
  int getMovingCount() const { return _movingCount; }
  int getStoppedCount() const { return _stoppedCount; }

  StandInHud() = default;

 protected:
  void regEvent();
  void eventBallMoving(eng::EventCustom* event);
  void eventBallStop(eng::EventCustom* event);
  void eventStepsUpdate(eng::EventCustom* event);
  void eventKillBall(eng::EventCustom* event);
  void eventGetKey(eng::EventCustom* event);
  void playerOutOfScreen(eng::EventCustom* event);
  void blackBallDlt(eng::EventCustom* event);
  void eventSurplusBallNum(eng::EventCustom* event);
  void updateDistanceScore(eng::EventCustom* event);
  void eventTargetLayerAction(eng::EventCustom* event);
  void updateScore(int points);

  int _level = 0;
  int _goalKind = 0;
  int _shots = 0;
  int _needCount = 0;
  int _needAtShot = 0;
  int _surplusSteps = 0;
  int _score = 0;
  int _star1 = 0;
  int _redBallGrade = 1;
  int _movingCount = 0;
  int _stoppedCount = 0;
  bool _readyForShot = true;
  bool _gameOver = false;
  bool _winSent = false;
  Ball* _cueBall = nullptr;
  std::vector<const Ball*> _counted;
};

// Stands in for the level's goal popup: shows nothing, and after a moment posts "target_action"
// (the goal banner is done) and "guide_layer" (the popup closed), then removes itself.
class StandInGoalPopup : public eng::Node {
 public:
  static constexpr float kShowTime = 1.0f;
  static StandInGoalPopup* createWithLv(int level);

  StandInGoalPopup() = default;

 protected:
  bool initWithLv(int level);
  int _level = 0;
};

}  // namespace qv
