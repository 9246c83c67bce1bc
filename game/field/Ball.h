#pragma once
// Notes for the field layer and the contact rules:
//  - DropItemType lives here because every ball carries one; DropItem.h includes this header.
//  - chargeAt(target) is the scan-range charge of the turn start (brown ball at the cue ball,
//    pink ball at a black ball): an impulse of 25 × 100 towards the target.
//  - showAchieveBanner() is the achievement banner (icon and title sprite frames) shared with
//    the contact rules.
//  - Wind pushes should call applyImpulse(power, false): a push is not a shot, so it leaves the
//    launch impulse (which the yellow and blue skills scale), the skill flag and the skill
//    events alone.
#include <functional>
#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/events/Event.h"
#include "game/field/BasePhyElement.h"

namespace eng {
class Action;
class ClippingNode;
class LabelAtlas;
class LayerColor;
class ProgressTimer;
class Shader;
class Sprite;
}  // namespace eng

namespace qv {

// The kind of a ball.
enum BallColor : int {
  BALL_NONE = 0,
  BALL_RED = 1,           // the cue ball
  BALL_GREEN = 2,         // ordinary target
  BALL_GREEN_SMALL = 3,   // small target
  BALL_GREEN_BIG = 4,     // big target
  BALL_PURPLE = 5,        // cue ball with the purple skill
  BALL_BLACK = 6,         // black ball (losing it costs steps)
  BALL_YELLOW = 7,        // cue ball with the yellow skill
  BALL_BLUE = 8,          // cue ball with the blue skill
  BALL_BROWN = 9,         // brown ball, circular scan range
  BALL_PINK = 10          // pink ball, sector scan range
};

// What a target ball drops when it is collected (the level map's "dropID" + 1).
enum DropItemType : int {
  DROP_NONE = 0,
  DROP_RANDOM = 1,
  DROP_COIN = 2,
  DROP_SOUL = 3,
  DROP_HAMMER = 4,
  DROP_LINE = 5,
  DROP_ADD = 6,
  DROP_HAND = 7,
  DROP_POTION_YELLOW = 8,
  DROP_POTION_BLUE = 9,
  DROP_POTION_PURPLE = 10
};

// A ball of the field: the cue ball the player shoots or a target ball. A circle body of the
// kind's radius with a face, a per-frame damping rule that decides when it has stopped, and a
// distance plate counting how far it rolled after being hit (the level's score).
class Ball : public BasePhyElement {
 public:
  static constexpr int kNormalDamping = 20;   // per mille per frame
  static constexpr int kSandDamping = 160;
  static constexpr int kPlayerIdx = 999;
  static constexpr float kScanRadius = 80;
  static constexpr float kChargePull = 100;   // the field's maximum pull
  static constexpr float kImpulsePerPull = 25;

  static Ball* createWithType(BallColor kind);
  virtual bool initWithType(BallColor kind);

  // --- flags ---------------------------------------------------------------------------------
  // False makes the contact rules ignore the ball.
  virtual bool getCollistionEnable() const { return _collisionEnabled; }
  virtual void setCollistionEnable(bool enable) { _collisionEnabled = enable; }
  virtual bool getIsPlayer() const { return _isPlayer; }
  virtual void setIsPlayer(bool player) { _isPlayer = player; }
  virtual bool getIsPlayPullAct() const { return _playPull; }
  virtual void setIsPlayPullAct(bool b) { _playPull = b; }
  virtual bool getIsPlayFaintAct() const { return _playFaint; }
  virtual void setIsPlayFaintAct(bool b) { _playFaint = b; }
  virtual bool getIsPlayAfraidAct() const { return _playAfraid; }
  virtual void setIsPlayAfraidAct(bool b) { _playAfraid = b; }
  virtual bool getIsPlayHitAct() const { return _playHit; }
  virtual void setIsPlayHitAct(bool b) { _playHit = b; }
  virtual bool getIsKilledByHand() const { return _killedByHand; }
  virtual void setIsKilledByHand(bool b) { _killedByHand = b; }
  virtual bool getRedOutScreen() const { return _redOutScreen; }
  virtual void setRedOutScreen(bool b) { _redOutScreen = b; }
  virtual bool getPullFlag() const { return _pullFlag; }
  virtual void setPullFlag(bool b) { _pullFlag = b; }
  virtual bool getInCannon() const { return _inCannon; }
  virtual void setInCannon(bool b) { _inCannon = b; }
  virtual bool getCanAddBuff() const { return _canAddBuff; }
  virtual void setCanAddBuff(bool b) { _canAddBuff = b; }
  virtual bool getBlackDltSafe() const { return _blackDltSafe; }
  virtual void setBlackDltSafe(bool b) { _blackDltSafe = b; }
  virtual DropItemType getDropItemType() const { return _dropItemType; }
  virtual void setDropItemType(DropItemType type) { _dropItemType = type; }
  virtual void setDropItemType(int type) { _dropItemType = static_cast<DropItemType>(type); }
  virtual int getDropProbability() const { return _dropProbability; }
  virtual void setDropProbability(int percent) { _dropProbability = percent; }
  virtual int getDropNum() const { return _dropNum; }
  virtual void setDropNum(int num) { _dropNum = num; }

  // --- face animations (the setters retain the new one and release the old) -----------------
  virtual eng::Action* getActionWait() const { return _actWait.get(); }
  virtual void setActionWait(eng::Action* a);
  virtual eng::Action* getActionHappy() const { return _actHappy.get(); }
  virtual void setActionHappy(eng::Action* a);
  virtual eng::Action* getActionAfraid() const { return _actAfraid.get(); }
  virtual void setActionAfraid(eng::Action* a);
  virtual eng::Action* getActionFaint() const { return _actFaint.get(); }
  virtual void setActionFaint(eng::Action* a);
  virtual eng::Action* getActionPull() const { return _actPull.get(); }
  virtual void setActionPull(eng::Action* a);
  virtual eng::Action* getActionStand() const { return _actStand.get(); }
  virtual void setActionStand(eng::Action* a);
  virtual eng::Action* getActionHit() const { return _actHit.get(); }
  virtual void setActionHit(eng::Action* a);
  virtual eng::Action* getActionSleep() const { return _actSleep.get(); }
  virtual void setActionSleep(eng::Action* a);
  virtual eng::Action* getActionOpenEye() const { return _actOpenEye.get(); }
  virtual void setActionOpenEye(eng::Action* a);

  // Position and active flag.
  void recordState() override;
  void resetToLastState() override;
  // The per-frame rule: damping, stop test, distance plate, rolling picture.
  void update(float dt) override;
  // Turns the rolling picture to the way the ball last moved, writes the plate's number and
  // puts the plate in place before drawing them (see rollPicture, updateDistanceNotice,
  // keepDistanceReadable).
  void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

  // --- set-up --------------------------------------------------------------------------------
  void setBallIdx(int idx) { _ballIdx = idx; }
  int getBallIdx() const { return _ballIdx; }
  // Makes this the cue ball: skill listeners, touch light, yellow wave.
  void setPlayerBall();
  // Sector balls: the initial direction (1..4), turned to after 1 s.
  void scanRangeRotateTo(int direction);

  // --- play ----------------------------------------------------------------------------------
  // shot: the impulse launches the ball (the player's shot, the cannon, a charge); false for a
  // push on the way (wind).
  void applyImpulse(const eng::Vec2& impulse, bool shot = true);
  void setMovingState();
  // The ball touched a ball or a solid obstacle.
  void setCollided();
  void showDistance();
  void addDistance();
  void updateDistanceNotice(const eng::Vec2& position);
  void hideDistance();
  void faintAct();
  void pullBall();
  void afraidAct();
  void afraidActDone();
  void showNormalFace();
  // A world point inside the shadow's box.
  bool touchInBall(const eng::Vec2& worldPoint) const;
  void showTouchLight();
  void hideTouchLight();
  // Sand.
  void speedSlowDown();
  void speedNormal();
  void stopIt();
  float getSpeed() const;
  eng::Vec2 getVelocity() const;
  void setVelocity(const eng::Vec2& v);
  // Enables or disables the body.
  void setPhyState(bool enabled);

  // --- losing a ball -------------------------------------------------------------------------
  void deleteOrReset();
  void deleteSelf();
  // Into a hole or key hole: drawn to p, then deleteOrReset.
  void moveToPosAndDelete(const eng::Vec2& p);
  // Into a cannon.
  void moveToPos(const eng::Vec2& p, bool stopUpdate);
  // Crushed by the hammer.
  void killBall();

  // --- scan ranges (brown and pink balls) ------------------------------------------------------
  void scanRangeRotate();
  bool posInScanRange(const eng::Vec2& p) const;
  int getScanDirection() const { return _scanDirection; }
  static float scanDirectionAngle(int direction);
  // Charge at a point of the map: impulse (100, 0) turned towards it, × 25.
  void chargeAt(const eng::Vec2& target);

  // World position of the distance plate.
  eng::Vec2 getDistanceBgPostion() const;

  // --- cue-ball skills -----------------------------------------------------------------------
  void transformBallColor(BallColor kind);
  void useSkill();
  void deductSkill();
  void showSkillYellowWave(const eng::Vec2& impulse);
  void eventSelectSkillYellow(eng::EventCustom* event);
  void eventSelectSkillBlue(eng::EventCustom* event);
  void eventSelectSkillPurple(eng::EventCustom* event);
  void eventSelectSkillRed(eng::EventCustom* event);
  void regCustemEvent(const std::string& name, std::function<void(eng::EventCustom*)> handler);

  // --- state ---------------------------------------------------------------------------------
  BallColor getBallColor() const { return _kind; }
  const std::string& getBaseName() const { return _baseName; }
  float getStripWidth() const { return _stripWidth; }
  void setRecordPosition(const eng::Vec2& p) { _recordPosition = p; }
  const eng::Vec2& getRecordPosition() const { return _recordPosition; }
  const eng::Vec2& getLastImpulse() const { return _lastImpulse; }
  int getDamping() const { return _damping; }
  float getDistanceMultiplier() const { return _distanceMultiplier; }
  bool getMoving() const { return _moving; }
  bool getUpdateEnabled() const { return _updateEnabled; }
  bool getFacingEnabled() const { return _facingEnabled; }
  bool getDying() const { return _dying; }
  bool getMovingToHole() const { return _movingToHole; }
  bool getSkillArmed() const { return _skillArmed; }
  bool getDistanceShown() const { return _distanceShown; }
  int getDistanceAccumulated() const { return _distanceAccumulated; }
  int getDistanceSegment() const { return _distanceSegment; }
  int getMilestoneStage() const { return _milestoneStage; }
  // The pictures of the ball (shadow, colour, face, light) in one cascading container.
  eng::Node* getPictures() const { return _pictures; }
  // The plate and its number, brought up to date first: otherwise the plate's place and number
  // are worked out when the ball is next drawn.
  eng::Sprite* getDistanceBg() const {
    placePlate();
    writePlateNumber();
    return _distanceBg;
  }
  eng::LabelAtlas* getDistanceLabel() const {
    writePlateNumber();
    return _distanceLabel;
  }
  eng::Sprite* getFace() const { return _face; }
  eng::Sprite* getShadow() const { return _shadow; }
  eng::Sprite* getTouchLight() const { return _touchLight; }
  eng::Sprite* getSleepBubble() const { return _sleepBubble; }
  eng::Node* getScanRange() const { return _scanRange; }
  eng::Sprite* getYellowWave() const { return _yellowWave; }

  // Banner of a completed achievement, slid across the running scene.
  static void showAchieveBanner(const std::string& iconFrame, const std::string& titleFrame);
  // Radius of a kind's circle.
  static float radiusOfKind(BallColor kind);
  static std::string baseNameOfKind(BallColor kind);

  Ball() = default;
  ~Ball() override;

 protected:
  void deriveKind(BallColor kind);
  void buildPictures();
  void buildFaceActions();
  void buildScanRange();
  void rebuildBody();
  void applyBallMasks();
  void playFace(eng::Action* action);
  void sleepBubbleAct();
  void distanceMilestone(int stage);
  void keepDistanceReadable();
  void placePlate() const;
  void writePlateNumber() const;
  void rollPicture(const eng::Vec2& moved);
  void showRolling();
  void leaveAfterImage();
  void putBack();
  // The end of a run: not moving, the stop announced, a used skill spent.
  void stopRun();
  bool losesAsPenalty() const;

  BallColor _kind = BALL_NONE;
  std::string _baseName;
  float _stripWidth = 0;
  int _ballIdx = 0;
  bool _isPlayer = false;
  bool _collisionEnabled = true;
  bool _playPull = false, _playFaint = false, _playAfraid = false, _playHit = false;
  bool _moving = false;
  bool _updateEnabled = true;
  bool _facingEnabled = true;
  bool _dying = false;
  bool _movingToHole = false;
  bool _killedByHand = false;
  bool _redOutScreen = false;
  bool _pullFlag = false;
  bool _skillArmed = false;
  bool _skillPending = false;
  bool _canAddBuff = true;
  bool _blackDltSafe = false;
  bool _inCannon = false;
  DropItemType _dropItemType = DROP_NONE;
  int _dropProbability = 0;
  int _dropNum = 0;
  eng::Vec2 _recordPosition;
  eng::Vec2 _lastPosition;
  eng::Vec2 _lastImpulse;
  int _damping = kNormalDamping;
  float _distanceMultiplier = 1.0f;
  bool _distanceShown = false;
  eng::Vec2 _distanceStart;
  int _distanceAccumulated = 0;
  int _distanceSegment = 0;
  int _milestoneStage = 0;
  bool _plateTurned = false;
  int _scanDirection = 2;
  int _frameCounter = 0;

  eng::RefPtr<eng::Action> _actWait, _actHappy, _actAfraid, _actFaint, _actPull, _actStand, _actHit,
      _actSleep, _actOpenEye;

  eng::Node* _pictures = nullptr;
  eng::Sprite* _shadow = nullptr;
  eng::ClippingNode* _clip = nullptr;
  eng::Sprite* _stencil = nullptr;
  eng::Node* _content = nullptr;
  eng::Sprite* _colour = nullptr;
  eng::Node* _rolling = nullptr;
  eng::Node* _strips[2] = {nullptr, nullptr};
  // The rolling picture as rollPicture last left it, handed to its nodes when next drawn.
  float _stripX[2] = {0, 0};
  eng::Vec2 _rollingWay;
  bool _rollingDue = false;
  eng::Sprite* _face = nullptr;
  eng::Sprite* _light = nullptr;
  eng::Sprite* _distanceBg = nullptr;
  eng::LabelAtlas* _distanceLabel = nullptr;
  int _plateNumber = 0;  // the number the distance label shows (it is only written here)
  mutable bool _plateNumberDue = false;  // _plateNumber not yet written to the label
  // What keepDistanceReadable last measured, for placing the plate when next drawn or asked.
  struct PlatePlace {
    eng::AffineTransform toWorld;
    eng::Rect visible;
    float w = 0, h = 0;
  };
  PlatePlace _plateDue;
  mutable bool _plateIsDue = false;
  eng::Sprite* _touchLight = nullptr;
  bool _touchLightShown = false;
  eng::Sprite* _sleepBubble = nullptr;
  eng::Node* _scanRange = nullptr;
  eng::Sprite* _yellowWave = nullptr;
  eng::RefPtr<eng::Shader> _normalShader;
  eng::RefPtr<eng::Shader> _lightShader;
};

}  // namespace qv
