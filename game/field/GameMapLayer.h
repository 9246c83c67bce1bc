#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/events/Event.h"
#include "engine/scene/Scene.h"

namespace eng {
class EventListenerTouchOneByOne;
class LayerColor;
class PhysicsJoint;
class PhysicsWorld;
class Sprite;
class TMXTiledMap;
class Touch;
namespace ui {
class Button;
}
}  // namespace eng

namespace qv {

class Ball;
class Cannon;
class KeyHole;
class Obstacle;

// The play field of a level: loads the level's map, builds its balls, obstacles and
// decorations, and is the player's hand on the field (aiming and shooting, the turn start, the
// cannon, the scripted tutorial shots, the assist line, the hammer and the hand).
//
// Everything on the field lives in the tile-map node's space; the map node is centred on the
// screen and touches are converted into it. Nothing is removed from the field during a level:
// a lost element stays in its list, inactive, so that a revive can bring it back.
class GameMapLayer : public eng::Layer {
 public:
  static constexpr float kMaxPull = 100;
  static constexpr float kMinPull = 20;
  static constexpr float kImpulsePerPull = 25;
  static constexpr float kLineLength = 300;
  static constexpr int kDotCount = 10;

  // Null when the level cannot be played: its file is missing or malformed, a required object
  // group is missing, or it has no cue ball or more than one (one log line says which).
  static GameMapLayer* createWithLevel(int level, eng::PhysicsWorld* world);
  virtual bool initWithLevel(int level, eng::PhysicsWorld* world);

  // Map file of a level.
  static std::string mapFileOfLevel(int level);

  bool getTouchEnable() const { return _touchEnabled; }
  void setTouchEnable(bool enable) { _touchEnabled = enable; }
  void regCustemEvent(const std::string& name, std::function<void(eng::EventCustom*)> handler);
  void removeAfterAction(eng::Node* node);
  void triggerCall(int) {}
  void comboCall(int) {}
  void initSide() {}

  // --- turn, end of play ---------------------------------------------------------------------
  void touchEnableTrue(eng::EventCustom* event);
  void powerDown(eng::EventCustom* event);
  void eventGameWin(eng::EventCustom* event);
  // The level scene calls this when the player accepted a revive.
  void gameRevive();

  // --- aiming --------------------------------------------------------------------------------
  bool onTouchBegan(eng::Touch* touch, eng::Event* event);
  void onTouchMoved(eng::Touch* touch, eng::Event* event);
  void onTouchEnded(eng::Touch* touch, eng::Event* event);
  void onTouchCancelled(eng::Touch* touch, eng::Event* event);
  void usePropLine(eng::EventCustom* event);
  void transArrow(eng::EventCustom* event);
  void eventShowWaves(eng::EventCustom* event);
  void eventHideRedLine(eng::EventCustom* event);
  void eventSkillYellowWave(eng::EventCustom* event);

  // --- cannon --------------------------------------------------------------------------------
  void eventRedBallInCannon(eng::EventCustom* event);
  void cannonFire();
  void guideLv51_2(eng::EventCustom* event);

  // --- assist line ---------------------------------------------------------------------------
  void initAssistDot();
  // From P (world space) at angle a (degrees, counter-clockwise) for length L, with one bounce.
  void drawDotLine(const eng::Vec2& start, float angle, float length);
  // The first hit of a ray from `from` to `to` (world space), or `to` when nothing is hit.
  eng::Vec2 getContactPos(const eng::Vec2& from, const eng::Vec2& to);
  void putAssistDot(const eng::Vec2& from, const eng::Vec2& to, float angle);
  void hideAssistDot();
  static eng::Vec2 getPosByAngle(float angle, float distance);

  // --- props ---------------------------------------------------------------------------------
  void usePropHammer(eng::EventCustom* event);
  void usePropHand(eng::EventCustom* event);
  void eventGuideHammerHit(eng::EventCustom* event);
  void eventGuideHandPut(eng::EventCustom* event);
  void eventGuideHandYes(eng::EventCustom* event);
  void eventSkillPurpleEffect(eng::EventCustom* event);
  void btnPropHandYes();
  void btnPropHandNo();
  void hammerHitBall(Ball* ball);
  void hammerHitKeyHole(KeyHole* keyHole);
  void landShake();
  void hammerEffectAct(const eng::Vec2& position);
  void showCantPutBall(const eng::Vec2& position);

  // --- state ---------------------------------------------------------------------------------
  int getLevel() const { return _level; }
  int getGoalKind() const { return _goalKind; }
  eng::TMXTiledMap* getMap() const { return _map; }
  eng::Size getFieldSize() const { return _fieldSize; }
  Ball* getCueBall() const { return _cueBall.get(); }
  const std::vector<eng::RefPtr<Ball>>& getBalls() const { return _balls; }
  const std::vector<eng::RefPtr<Obstacle>>& getObstacles() const { return _obstacles; }
  const std::vector<eng::RefPtr<eng::PhysicsJoint>>& getJoints() const { return _joints; }
  bool getGuideFlag() const { return _guideFlag; }
  int getGuidedShots() const { return _guidedShots; }
  bool getPowerDown() const { return _powerDown; }
  bool getTouchInProgress() const { return _touchInProgress; }
  bool getPullStarted() const { return _pullStarted; }
  eng::Vec2 getPull() const { return _pull; }
  bool getAimingLine() const { return _aimingLine; }
  bool getHammerMode() const { return _hammerMode; }
  bool getHandMode() const { return _handMode; }
  bool getBallInCannon() const { return _ballInCannon; }
  Cannon* getCannon() const { return _cannon; }
  eng::Node* getGuideArrowNode() const { return _guideArrow; }
  eng::Sprite* getArrow() const { return _arrow; }
  eng::Sprite* getTouchCircle() const { return _touchCircle; }
  eng::Sprite* getHammer() const { return _hammer; }
  eng::Sprite* getHammerEffect() const { return _hammerEffect; }
  eng::ui::Button* getHandYesButton() const { return _btnYes; }
  eng::ui::Button* getHandNoButton() const { return _btnNo; }
  const std::vector<eng::RefPtr<eng::Sprite>>& getAssistDots() const { return _dots; }
  eng::LayerColor* getBackground() const { return _background; }
  const eng::Vec2& getSavedCuePosition() const { return _savedCuePosition; }

  GameMapLayer() = default;
  ~GameMapLayer() override;

 protected:
  // Construction steps.
  bool checkMap(const std::string& file);
  void initBalls();
  void initObstacles();
  void initDecoration();
  void regEvent();
  void registTouchEvent();
  void initAimSprites();
  void initPropSprites();
  void guideArrow(const eng::Vec2& from, const eng::Vec2& to);
  void drawDotPath(const eng::Vec2& start, float angle, float length, int bounces);
  void pinPlank(class Plank* plank);

  // Touch helpers.
  eng::Vec2 toMap(const eng::Vec2& worldPoint) const;
  void handleHammerTap(const eng::Vec2& mapPoint, const eng::Vec2& worldPoint);
  void handleHandTap(const eng::Vec2& mapPoint);
  void placeHandButtons(const eng::Vec2& mapPoint);
  void parkHandButtons();
  // Leaves hand mode the way the "no" button does, without telling the HUD.
  void giveUpHand();
  void hammerStrike(const eng::Vec2& target, std::function<void()> impact);
  void updateAfraid(float rotation, float power);
  void fire(const eng::Vec2& impulse);

  int _level = 0;
  int _goalKind = 0;
  eng::PhysicsWorld* _world = nullptr;
  eng::Size _visibleSize;
  eng::Size _fieldSize;
  eng::LayerColor* _background = nullptr;
  eng::TMXTiledMap* _map = nullptr;
  std::vector<eng::RefPtr<Ball>> _balls;
  eng::RefPtr<Ball> _cueBall;
  std::vector<eng::RefPtr<Obstacle>> _obstacles;
  std::vector<eng::RefPtr<eng::PhysicsJoint>> _joints;
  std::vector<eng::RefPtr<eng::Node>> _anchors;
  int _pinnedPlanks = 0;
  bool _guideFlag = false;
  int _guidedShots = 0;

  // Aiming.
  bool _touchEnabled = false;
  bool _touchInProgress = false;
  bool _powerDown = false;
  bool _pullStarted = false;
  eng::Vec2 _touchStart;
  eng::Vec2 _pull;
  bool _aimingLine = false;
  bool _ballInCannon = false;
  Cannon* _cannon = nullptr;
  eng::Node* _guideArrow = nullptr;
  eng::Sprite* _touchCircle = nullptr;
  eng::Sprite* _arrow = nullptr;
  eng::Sprite* _arrowSkins[4] = {nullptr, nullptr, nullptr, nullptr};
  eng::EventListenerTouchOneByOne* _touchListener = nullptr;

  // Assist line.
  eng::Node* _dotContainer = nullptr;
  std::vector<eng::RefPtr<eng::Sprite>> _dots;
  int _dotIdx = 0;
  int _dotCount = kDotCount;
  float _lineLength = kLineLength;
  float _dotSpacing = (kLineLength - 10) / kDotCount;

  // Props.
  bool _hammerMode = false;
  bool _handMode = false;
  eng::Vec2 _savedCuePosition;
  eng::Sprite* _hammer = nullptr;
  eng::Sprite* _hammerEffect = nullptr;
  eng::ui::Button* _btnYes = nullptr;
  eng::ui::Button* _btnNo = nullptr;
};

}  // namespace qv
