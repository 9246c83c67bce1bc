#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/events/Event.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Widget.h"
#include "game/core/TaskData.h"
#include "game/field/Ball.h"

namespace eng {
class FiniteTimeAction;
class LabelAtlas;
class LayerColor;
class MotionStreak;
class Scale9Sprite;
class Sprite;
namespace ui {
class Button;
class ImageView;
class LoadingBar;
class TextAtlas;
}  // namespace ui
}  // namespace eng

namespace qv {

class KeyHole;

// The HUD of a level, and the keeper of its rules: the goal (target balls out, or keys home),
// the shots left, the score with its bar and three star marks, penalties, combos, what the
// balls drop, and the decision between win and defeat after every shot. It never touches the
// physics: it hears what happens on the field through events and answers with events.
//
// Three halves share the state below and live in their own files: the skill banner on the right
// edge (GameMenuLayerSkill.cpp), the prop bar at the bottom (GameMenuLayerProp.cpp) and the
// leftover-shots settlement of a won level (GameMenuLayerSettle.cpp).
//
// The look comes from "UI_Play.csb". Every widget is found by name and skipped when the layout
// lacks it; without the layout at all (a missing or damaged file) the rules run just the same.
class GameMenuLayer : public eng::LayerColor {
 public:
  static constexpr const char* kLayout = "UI_Play.csb";
  // Points every leftover shot is worth at least in the settlement.
  static constexpr int kMinStepScore = 500;
  static constexpr int kKeyScore = 500;
  static constexpr int kSkillSoulPrice = 20;
  // Coins for a combo of 2, 3, 4 and 5 or more balls in one shot.
  static int comboCoins(int combo);
  // Bonus percentage of the red ball's grade.
  static int gradeBonusPercent(int grade);

  static GameMenuLayer* createWithLv(int level);
  virtual bool initWithLv(int level);

  // --- called by the level scene -------------------------------------------------------------
  void setCueBall(Ball* ball) { _cueBall = ball; }
  Ball* getCueBall() const { return _cueBall.get(); }
  // The player accepted a revive: three shots and the turn back.
  void gameRevive();
  // The leftover-shots settlement (also started by the scene after the new-skill cut-scene).
  void settleSurpleSteps();

  // --- rules -------------------------------------------------------------------------------
  void updateScore(int points);
  void surplusStepAction(int delta);
  void checkWinOrDefeat();
  void gameDefeat();
  void dropFromBall(const eng::Vec2& worldPoint, DropItemType kind, int chance, int amount);
  void getTaskBallAction(float dt);
  void taskEffect(const eng::Vec2& worldPoint);
  void targetBgAction();
  // The notice of achievement k (1..6), not yet added anywhere; the caller marks the
  // achievement and adds the notice to the running scene.
  eng::Node* makeAchievementNotice(int k);
  // The frames "<base>_0.png", "<base>_1.png", … played once at 0.1 s each (a zero-length
  // pause when there are none, so that a sequence built on it still goes on).
  static eng::FiniteTimeAction* makeFrameAnimation(const std::string& base);

  // --- skills (GameMenuLayerSkill.cpp) -------------------------------------------------------
  void initSkillBanner();
  void skillBannerAction(bool show);
  void skillNumUpdate();
  void buttonSkillYellow(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void buttonSkillBlue(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void buttonSkillPurple(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void eventUseSkillYellow(eng::EventCustom* event);
  void eventUseSkillBlue(eng::EventCustom* event);
  void eventUseSkillPurple(eng::EventCustom* event);
  void eventShowSkillBanner(eng::EventCustom* event);
  void eventHideSkillBanner(eng::EventCustom* event);
  void eventUseSkillDone(eng::EventCustom* event);
  void eventSkillBlueEffect(eng::EventCustom* event);

  // --- props (GameMenuLayerProp.cpp) ---------------------------------------------------------
  void buttonPropMushroom(eng::Ref* sender, eng::ui::CheckBoxEventType type);
  void buttonPropHammer(eng::Ref* sender, eng::ui::CheckBoxEventType type);
  void buttonPropHand(eng::Ref* sender, eng::ui::CheckBoxEventType type);
  void buttonPropAdd(eng::Ref* sender, eng::ui::CheckBoxEventType type);
  void usePropHammerDone(eng::EventCustom* event);
  void usePropHandDone(eng::EventCustom* event);
  void eventUseHandFailed(eng::EventCustom* event);
  void eventRefreshProp(eng::EventCustom* event);
  void eventGuideUseHammer(eng::EventCustom* event);
  void eventGuideUseHand(eng::EventCustom* event);
  void eventGuideUseAdd(eng::EventCustom* event);
  void eventGuidePopPropBanner(eng::EventCustom* event);
  void hidePropBanner(float seconds);
  void propAddAct(int unused = 0);
  void propMenuAction(eng::Node* box);
  void propMenuRandAction(float dt);

  // --- settlement (GameMenuLayerSettle.cpp) --------------------------------------------------
  void surplusToCenterScreen();
  void surplusSubAct(float dt);
  void eventFastClearing(eng::EventCustom* event);
  void eventShowWinLayer(eng::EventCustom* event);

  // --- state, for the scene and for tests ----------------------------------------------------
  int getLevel() const { return _level; }
  int getGoalKind() const { return _goalKind; }
  const LvTarget& getGoal() const { return _goal; }
  int getNeedCount() const { return _needCount; }
  int getNeedAtShot() const { return _needAtShot; }
  int getSurplusSteps() const { return _surplusSteps; }
  int getStepsAtWin() const { return _stepsAtWin; }
  int getScore() const { return _score; }
  bool getStarReached(int i) const { return i >= 0 && i < 3 && _starReached[i]; }
  bool getStarLit(int i) const { return i >= 0 && i < 3 && _starLit[i]; }
  int getBarFullScore() const { return _barFullScore; }
  int getBarShownScore() const { return _barShownScore; }
  int getBarGoalScore() const { return _barGoalScore; }
  bool getBarScrolling() const { return _barScrolling; }
  int getMovingCount() const { return _movingCount; }
  int getStoppedCount() const { return _stoppedCount; }
  bool getReadyForShot() const { return _readyForShot; }
  bool getGameOver() const { return _gameOver; }
  bool getChecksEnabled() const { return _checksEnabled; }
  bool getWinSent() const { return _winSent; }
  int getComboCount() const { return _comboCount; }
  bool getComboPanelShown() const { return _comboPanelShown; }
  int getLevelCoins() const { return _levelCoins; }
  int getLevelSouls() const { return _levelSouls; }
  bool getFastCleared() const { return _fastCleared; }
  int getRedBallGrade() const { return _redBallGrade; }
  size_t getTaskBallQueueSize() const { return _taskBallQueue.size(); }
  bool getSurplusAtCentre() const { return _surplusAtCentre; }
  bool getSurplusSettling() const { return _surplusSettling; }
  bool getWinLayerShown() const { return _winLayerShown; }
  // Skills: the colour chosen for the next shot (BALL_RED when none) and the potion counts.
  BallColor getSkillColor() const { return _skillColor; }
  int getPotionCount(BallColor colour) const;
  bool getBannerShown() const { return _bannerShown; }
  // Props: counts as the bar shows them, in the bar's order (aiming line, hammer, hand, extra
  // steps).
  int getPropLineNum() const { return _propLineNum; }
  int getPropHammerNum() const { return _propHammerNum; }
  int getPropHandNum() const { return _propHandNum; }
  int getPropAddNum() const { return _propAddNum; }
  bool getPropInUse() const { return _propInUse; }
  bool getPropBannerShown() const { return _propBannerShown; }

  // Widgets of the layout (null when the layout lacks them) and the nodes made in code.
  eng::Node* getRoot() const { return _root; }
  eng::ui::Widget* getWidget(const std::string& name) const;
  eng::ui::TextAtlas* getStepsLabel() const { return _stepsLabel; }
  eng::ui::TextAtlas* getScoreLabel() const { return _scoreLabel; }
  eng::ui::TextAtlas* getNeedLabel() const { return _needLabel; }
  eng::ui::TextAtlas* getComboLabel() const { return _comboLabel; }
  eng::ui::LoadingBar* getScoreBar() const { return _scoreBar; }
  eng::ui::Button* getStarMark(int i) const { return i >= 0 && i < 3 ? _starMarks[i] : nullptr; }
  eng::ui::CheckBox* getPropBox(int i) const { return i >= 0 && i < 4 ? _propBoxes[i] : nullptr; }
  eng::ui::TextAtlas* getPropLabel(int i) const { return i >= 0 && i < 4 ? _propLabels[i] : nullptr; }
  eng::Sprite* getTargetIcon() const { return _targetIcon; }
  eng::Sprite* getTargetFace() const { return _targetFace; }
  eng::Sprite* getMoveEnableTitle() const { return _moveTitle; }
  const eng::ValueMap& getTaskParticleDefinition() const { return _taskParticle; }

  // One skill of the banner.
  struct SkillSlot {
    BallColor colour = BALL_RED;
    const char* eventName = "";
    const char* iconFrame = "";
    const char* characterFrame = "";
    const char* announcement = "";
    float choosingScale = 1;
    bool unlocked = false;
    eng::ui::Button* button = nullptr;
    eng::Sprite* icon = nullptr;
    eng::Scale9Sprite* badge = nullptr;
    eng::LabelAtlas* label = nullptr;
    eng::Sprite* soulMark = nullptr;
    eng::Sprite* announcementPicture = nullptr;
  };
  const SkillSlot& getSkillSlot(BallColor colour) const;
  eng::Sprite* getSkillCharacter() const { return _skillCharacter; }
  eng::LayerColor* getSkillDimmer() const { return _skillDimmer; }
  eng::MotionStreak* getBlueStreak() const { return _blueStreak; }

  GameMenuLayer() = default;
  ~GameMenuLayer() override;

 protected:
  // Listeners bound to this layer: paused while it is off screen, gone with it.
  void regCustemEvent(const std::string& name, std::function<void(eng::EventCustom*)> handler);
  void regEvent();
  void loadLayout();
  void initStarMarks();
  void initTargetIcon();

  // Event handlers of the rules.
  void updateDistanceScore(eng::EventCustom* event);
  void playerOutOfScreen(eng::EventCustom* event);
  void eventKillBall(eng::EventCustom* event);
  void eventStepsUpdate(eng::EventCustom* event);
  void eventSurplusBallNum(eng::EventCustom* event);
  void blackBallDlt(eng::EventCustom* event);
  void eventBallOutScreen(eng::EventCustom* event);
  void eventBallMoving(eng::EventCustom* event);
  void eventBallStop(eng::EventCustom* event);
  void eventTargetLayerAction(eng::EventCustom* event);
  void eventGetKey(eng::EventCustom* event);
  void eventShowRedLine(eng::EventCustom* event);
  void eventHideRedLine(eng::EventCustom* event);
  void eventLv1GuideHideRedLine(eng::EventCustom* event);
  void buttonPause(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void buttonStar(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

  // The win path of checkWinOrDefeat.
  void winPath();
  // Level 1 until its tutorial is done: the tutorial, not the end of a shot or a counted ball,
  // decides when the level is judged (one second after its "hide_red_line").
  bool guideJudges() const;
  void barUpdate(float dt);
  void lightStarMark(int i);
  void introEnd(eng::Node* picture);
  void showComboNotice(int combo);
  void finishAchievement(int k);
  // The sprite that carries a penalty from the lost ball to the steps counter.
  void penaltySprite(const char* frame, const eng::Vec2& worldPoint, std::function<void()> landed);
  // Adds a popup made by a hook (or its named stand-in) to the running scene.
  void addToRunningScene(eng::Node* popup, const char* name);

  // Skills.
  SkillSlot* slotOf(BallColor colour);
  void skillCheck(SkillSlot& slot);
  void skillSelectAction(eng::Sprite* outgoing, const std::string& outgoingFrame, float outgoingScale,
                         eng::Sprite* returning, const std::string& returningFrame, const eng::Vec2& buttonPos,
                         const char* eventName);
  void skillIconAction(eng::Sprite* picture);
  void skillChangeAction();
  void chooseSkillFromGuide(BallColor colour);
  void pressSkill(BallColor colour, eng::ui::Widget::TouchEventType type);
  void setSkillLabel(SkillSlot& slot, int count);
  eng::Vec2 cueBallWorld() const;
  void cloudPuff(const eng::Vec2& at);

  // Props.
  void initPropBar();
  void setPropLabel(int i, int count);
  void pulsePropLabel(int i, int count);
  void clearBox(eng::Ref* sender);
  bool propHandlersBlocked() const { return _gameOver || !_readyForShot; }

  // --- state -------------------------------------------------------------------------------
  int _level = 0;
  LvTarget _goal;
  int _goalKind = 0;
  int _needCount = 0;
  int _needAtShot = 0;
  int _surplusSteps = 0;
  int _stepsAtWin = 0;
  int _score = 0;
  int _starScores[3] = {0, 0, 0};
  bool _starReached[3] = {false, false, false};
  bool _starLit[3] = {false, false, false};
  int _barFullScore = 0;
  int _barShownScore = 0;
  int _barGoalScore = 0;
  bool _barScrolling = false;
  int _movingCount = 0;
  int _stoppedCount = 0;
  bool _readyForShot = true;
  bool _gameOver = false;
  bool _checksEnabled = true;
  bool _winSent = false;
  bool _winLayerShown = false;
  int _comboCount = 0;
  bool _comboPanelShown = false;
  int _levelCoins = 0;
  int _levelSouls = 0;
  bool _fastCleared = false;
  int _redBallGrade = 1;
  struct TaskBall {
    eng::RefPtr<Ball> ball;
    int distance = 0;  // the points the ball gathered, as they were when it was reported
  };
  std::deque<TaskBall> _taskBallQueue;
  // Balls already counted: the field may report one loss more than once.
  std::vector<const Ball*> _countedBalls;
  bool _playerOutBusy = false;
  bool _targetIconBusy = false;
  bool _surplusAtCentre = false;
  bool _surplusSettling = false;
  eng::RefPtr<Ball> _cueBall;
  eng::Size _visibleSize;

  // Skills.
  BallColor _skillColor = BALL_RED;
  int _potionCounts[3] = {0, 0, 0};  // yellow, blue, purple
  bool _bannerShown = false;
  SkillSlot _skills[3];  // yellow, blue, purple
  eng::Sprite* _skillCharacter = nullptr;
  eng::LayerColor* _skillDimmer = nullptr;
  eng::MotionStreak* _blueStreak = nullptr;

  // Props.
  int _propLineNum = 0;
  int _propHammerNum = 0;
  int _propHandNum = 0;
  int _propAddNum = 0;
  bool _propInUse = false;
  bool _propBannerShown = true;

  // Widgets and code-made nodes.
  eng::Node* _root = nullptr;
  eng::ui::TextAtlas* _levelLabel = nullptr;
  eng::ui::Button* _pauseButton = nullptr;
  eng::ui::Button* _starMarks[3] = {nullptr, nullptr, nullptr};
  eng::ui::LoadingBar* _scoreBar = nullptr;
  eng::ui::TextAtlas* _stepsLabel = nullptr;
  eng::ui::TextAtlas* _scoreLabel = nullptr;
  eng::ui::TextAtlas* _needLabel = nullptr;
  eng::ui::TextAtlas* _comboLabel = nullptr;
  eng::ui::Widget* _comboPanel = nullptr;
  eng::Vec2 _comboPanelPos;
  eng::ui::Widget* _targetBg = nullptr;
  eng::ui::Widget* _targetBubble = nullptr;
  eng::ui::Widget* _warningFrame = nullptr;
  eng::ui::Widget* _stepsCaption = nullptr;
  eng::ui::Widget* _stepsUnit = nullptr;
  eng::ui::Widget* _propBar = nullptr;
  eng::ui::CheckBox* _propBoxes[4] = {nullptr, nullptr, nullptr, nullptr};
  eng::ui::TextAtlas* _propLabels[4] = {nullptr, nullptr, nullptr, nullptr};
  eng::Sprite* _targetIcon = nullptr;
  eng::Sprite* _targetFace = nullptr;
  eng::Sprite* _moveTitle = nullptr;
  eng::ValueMap _taskParticle;
};

}  // namespace qv
