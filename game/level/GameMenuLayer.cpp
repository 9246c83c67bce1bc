/*
 * Runs a level's HUD and decides whether the level is won or lost. Play reaches it as events:
 * shots lower the step count, lost balls and keys lower the need count, and points raise the
 * score. eventBallStop ends a shot and calls checkWinOrDefeat, which other paths also call when
 * the result can change without a ball stopping. Counters are changed by the rules, while labels,
 * bar and flying sprites follow by actions and may lag behind, so decisions must read the
 * counters. _gameOver closes the level to further verdicts until gameRevive clears it.
 */
#include "game/level/GameMenuLayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/Director.h"
#include "engine/platform/Random.h"
#include "engine/scene/Animation.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/MotionStreak.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/Timeline.h"
#include "game/core/Audio.h"
#include "game/core/MsgManager.h"
#include "game/core/UserData.h"
#include "game/core/UserKeys.h"
#include "game/core/VisibleRect.h"
#include "game/field/DropItem.h"
#include "game/field/KeyHole.h"
#include "game/core/ParticleHelper.h"
#include "game/level/HudActions.h"
#include "game/level/HudEndHooks.h"
#include "game/ui/PopBaseLayer.h"

namespace qv {

using hud::call;
using hud::frameSprite;
using hud::worldOf;

namespace {

// Names for the scheduled callbacks. A callback can be cancelled only under the name it was
// scheduled with, as barUpdate does with kBarKey.
constexpr const char* kBarKey = "hud.bar";
constexpr const char* kPlayerOutKey = "hud.player_out";
constexpr const char* kTaskBallKey = "hud.task_ball";
constexpr const char* kTargetIconKey = "hud.target_icon";
constexpr const char* kIntroKey = "hud.intro";
constexpr const char* kLv1CheckKey = "hud.lv1_check";

// Kinds that count for the ball goal: the green target balls.
bool countsAsTarget(const Ball* ball) {
  BallColor k = ball->getBallColor();
  return k == BALL_GREEN || k == BALL_GREEN_SMALL || k == BALL_GREEN_BIG;
}

// Labels are null when the layout or the widget is absent, and the level must still be playable
// then.
void setNumber(eng::ui::TextAtlas* label, int value) {
  if (label) label->setString(std::to_string(value));
}

// The result is in the node's own space, so it suits children of that node, not its siblings.
eng::Vec2 centreOf(const eng::Node* node) {
  const eng::Size s = node->getContentSize();
  return eng::Vec2(s.width / 2, s.height / 2);
}

}  // namespace

int GameMenuLayer::comboCoins(int combo) {
  // Combos of five or more all pay the same, so a combo of 7 gives 50. Combos of 0 or 1 fall to
  // the default and pay nothing.
  if (combo >= 5) return 50;
  switch (combo) {
    case 2: return 5;
    case 3: return 10;
    case 4: return 30;
    default: return 0;
  }
}

// Grade 1 gives 0 percent and each grade adds 5, up to 190 at grade 39. From grade 40 on each adds
// 10: 40 gives 200 and 41 gives 210, so the two formulas join without a jump.
int GameMenuLayer::gradeBonusPercent(int grade) { return grade <= 39 ? (grade - 1) * 5 : 10 * grade - 200; }

GameMenuLayer* GameMenuLayer::createWithLv(int level) {
  auto* layer = new GameMenuLayer();
  if (!layer->initWithLv(level)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

GameMenuLayer::~GameMenuLayer() = default;

eng::ui::Widget* GameMenuLayer::getWidget(const std::string& name) const {
  // Without a layout each lookup gives null, which is why the widget members are tested before use
  // throughout the class.
  return _root ? eng::ui::seekWidgetByName(_root, name) : nullptr;
}

void GameMenuLayer::loadLayout() {
  eng::Node* root = eng::ui::LayoutReader::createNode(kLayout);
  // A missing layout is not an error for initWithLv: _root stays null and the rules run without
  // their display.
  if (!root) {
    eng::log("GameMenuLayer: level %d: no %s; the level plays with its rules alone", _level, kLayout);
    return;
  }
  if (eng::ui::Timeline* timeline = eng::ui::LayoutReader::createTimeline(kLayout)) root->runAction(timeline);
  addChild(root);
  _root = root;
}

bool GameMenuLayer::initWithLv(int level) {
  _visibleSize = eng::Director::getInstance()->getVisibleSize();
  if (!eng::LayerColor::initWithColor(eng::Color4B(0, 0, 0, 0), _visibleSize.width, _visibleSize.height)) return false;

  // 1. Layout and goal.
  _level = level;
  // The layout has to be loaded before the first getWidget call, and the goal read before the
  // labels, star thresholds and target icon that are filled from it.
  loadLayout();
  _goal = TaskData::getInstance()->getLvTarget(level);
  _surplusSteps = _goal.shots;
  _needCount = _goal.target;
  _goalKind = _goal.goalKind;
  // Read once here, so the score bonus stays the same for the whole level.
  _redBallGrade = UserData::getInstance()->getBallRedGrade();

  // 2. Counters, pause and star marks.
  _levelLabel = dynamic_cast<eng::ui::TextAtlas*>(getWidget("AtlasLabel_guanshuzi"));
  setNumber(_levelLabel, level);
  _pauseButton = dynamic_cast<eng::ui::Button*>(getWidget("Button_set"));
  if (_pauseButton) {
    _pauseButton->setTouchEnabled(true);
    _pauseButton->addTouchEventListener(
        [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) { buttonPause(sender, type); });
  }
  // The back key (Escape) opens the pause menu as its button does, unless a popup is up (the
  // pause menu takes the key itself and goes back to the level; the other popups ignore it).
  auto* keys = eng::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](eng::KeyCode code, eng::Event*) {
    if (code != eng::KeyCode::KEY_BACK) return;
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (running)
      for (eng::Node* n : running->getChildren())
        if (dynamic_cast<PopBaseLayer*>(n) || n->getName() == "PauseLayer") return;
    // Goes through the same tests as a tap, so the key does nothing while balls roll or after the
    // level is over. The button may be null here; buttonPause does not use its sender.
    buttonPause(_pauseButton, eng::ui::Widget::TouchEventType::ENDED);
  };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
  for (int i = 0; i < 3; ++i) {
    _starMarks[i] = dynamic_cast<eng::ui::Button*>(getWidget("Button_xing" + std::to_string(i + 1)));
    if (!_starMarks[i]) continue;
    _starMarks[i]->setTouchEnabled(true);
    _starMarks[i]->addTouchEventListener(
        [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) { buttonStar(sender, type); });
  }
  _scoreBar = dynamic_cast<eng::ui::LoadingBar*>(getWidget("LoadingBar_jindu"));
  if (_scoreBar) _scoreBar->setPercent(0);
  _stepsLabel = dynamic_cast<eng::ui::TextAtlas*>(getWidget("AtlasLabel_bushu"));
  _scoreLabel = dynamic_cast<eng::ui::TextAtlas*>(getWidget("AtlasLabel_fenshushuzi"));
  _needLabel = dynamic_cast<eng::ui::TextAtlas*>(getWidget("AtlasLabel_mubiaoshuzi"));
  _comboLabel = dynamic_cast<eng::ui::TextAtlas*>(getWidget("AtlasLabel_beishushuzi"));
  setNumber(_stepsLabel, _surplusSteps);
  setNumber(_scoreLabel, _score);
  setNumber(_needLabel, _needCount);
  if (_comboLabel) _comboLabel->setString("1/0");

  // 3. The combo panel waits off screen; the target count shows after the intro.
  _comboPanel = getWidget("Image_X");
  if (_comboPanel) {
    // The resting place is kept before the panel is moved away. eventBallOutScreen brings the
    // panel back to it, and eventBallStop uses its y when sending the panel off again.
    _comboPanelPos = _comboPanel->getPosition();
    _comboPanel->runAction(eng::MoveBy::create(0.1f, eng::Vec2(-200, 0)));
  }
  _targetBubble = getWidget("Image_mubiaoqipao");
  if (_targetBubble) _targetBubble->setVisible(false);
  if (_needLabel) _needLabel->setVisible(false);
  _targetBg = getWidget("Image_shuzhi");
  _stepsCaption = getWidget("Image_shengyuzi");
  _stepsUnit = getWidget("Image_buzi");

  // 4. Star thresholds; the bar is full at one and a half times the third.
  _starScores[0] = _goal.star1;
  _starScores[1] = _goal.star2;
  _starScores[2] = _goal.star3;
  // A third star at 20000 gives a full bar at 30000, so that star's mark sits at two thirds of the
  // bar and there is room to show points beyond it.
  _barFullScore = static_cast<int>(static_cast<float>(_goal.star3) * 1.5f);

  // 5.
  initStarMarks();

  // 6. Prop bar and the warning frame.
  initPropBar();
  _warningFrame = getWidget("Image_siwang");
  if (_warningFrame) _warningFrame->setOpacity(0);

  // 7. Events, the bar's idle animation, and the bar lowered on early tutorial levels.
  regEvent();
  propMenuRandAction(0);
  // The bar stays hidden only until the level's tutorial has been recorded as seen.
  if (level <= 6 && !UserData::getInstance()->getGuideLvState(level)) hidePropBanner(0);

  // 8. Target icon, task particle, move-enabled title, skill banner.
  initTargetIcon();
  std::string error;
  // The file is read once and the values are reused for every target ball. An empty map is the
  // sign for taskEffect to leave the particles out.
  if (!eng::readPropertyListFile("maps/lvqiu.plist", _taskParticle, error)) {
    eng::log("GameMenuLayer: maps/lvqiu.plist: %s; target balls fly without particles", error.c_str());
    _taskParticle.clear();
  }
  _moveTitle = eng::Sprite::create("maps/title_move_enable.png");
  _moveTitle->setPosition(convertToNodeSpace(VisibleRect::center()));
  _moveTitle->setOpacity(0);
  addChild(_moveTitle);
  initSkillBanner();
  return true;
}

void GameMenuLayer::initStarMarks() {
  // The second test also protects the division below from a goal without a third threshold.
  if (!_scoreBar || _barFullScore <= 0) return;
  const float w = _scoreBar->getContentSize().width;
  // Takes the bar's position as its centre to find the left end. With a width of 300 and a full
  // score of 30000, a star at 10000 lands 300 * 10000 / 30000 = 100 to the right of it.
  const float x0 = _scoreBar->getPositionX() - w / 2;
  for (int i = 0; i < 3; ++i) {
    if (!_starMarks[i]) continue;
    _starMarks[i]->setPositionX(x0 + w * static_cast<float>(_starScores[i]) / static_cast<float>(_barFullScore));
  }
}

void GameMenuLayer::initTargetIcon() {
  _targetIcon = frameSprite("ball_green.png");
  if (_targetBubble && _targetBubble->getParent()) {
    _targetIcon->setPosition(_targetBubble->getPosition());
    _targetBubble->getParent()->addChild(_targetIcon);
    // The icon takes over the bubble's place, and the bubble is kept, unseen, as the target that
    // eventTargetLayerAction flies to.
    _targetBubble->setOpacity(0);
  } else {
    // Without the layout the icon sits where the goal bubble usually is, at the top left.
    _targetIcon->setPosition(convertToNodeSpace(VisibleRect::leftTop() + eng::Vec2(60, -60)));
    addChild(_targetIcon);
  }
  _targetIcon->setOpacity(0);
  // Goal kind 0 asks for green balls, so the icon wears a face; with the other kind a key hole is
  // shown. The face is a child of the icon and stays hidden until introEnd.
  if (_goalKind == 0) {
    _targetFace = frameSprite("ball_green_face.png");
    _targetFace->setScale(0.77f);
  } else {
    _targetFace = frameSprite("key_hole.png");
  }
  _targetFace->setPosition(centreOf(_targetIcon));
  _targetFace->setVisible(false);
  _targetIcon->addChild(_targetFace);
}

void GameMenuLayer::regCustemEvent(const std::string& name, std::function<void(eng::EventCustom*)> handler) {
  registerCustomEvent(this, name, std::move(handler));
}

void GameMenuLayer::regEvent() {
  // Wraps a member function so that each event name needs one line. The handlers capture this
  // layer without holding a reference to it.
  auto reg = [this](const char* name, void (GameMenuLayer::*handler)(eng::EventCustom*)) {
    regCustemEvent(name, [this, handler](eng::EventCustom* e) { (this->*handler)(e); });
  };
  reg(kEvtUdpateDistanceScore, &GameMenuLayer::updateDistanceScore);
  reg(kEvtPlayerOut, &GameMenuLayer::playerOutOfScreen);
  reg(kEvtKillBall, &GameMenuLayer::eventKillBall);
  reg(kEvtUdpateSurplusSteps, &GameMenuLayer::eventStepsUpdate);
  reg(kEvtSurplusBallNum, &GameMenuLayer::eventSurplusBallNum);
  reg(kEvtBackBallDlt, &GameMenuLayer::blackBallDlt);
  reg(kEvtUsePropHammerDone, &GameMenuLayer::usePropHammerDone);
  reg(kEvtUsePropHandDone, &GameMenuLayer::usePropHandDone);
  reg(kEvtUsePropHandFailed, &GameMenuLayer::eventUseHandFailed);
  reg(kEvtRefreshLayer, &GameMenuLayer::eventRefreshProp);
  reg(kEvtGuideUseHammer, &GameMenuLayer::eventGuideUseHammer);
  reg(kEvtGuideUseAdd, &GameMenuLayer::eventGuideUseAdd);
  reg(kEvtGuideUseHand, &GameMenuLayer::eventGuideUseHand);
  reg(kEvtGuidePopPropBar, &GameMenuLayer::eventGuidePopPropBanner);
  reg(kEvtBallOutScreen, &GameMenuLayer::eventBallOutScreen);
  reg(kEvtBallStartMoving, &GameMenuLayer::eventBallMoving);
  reg(kEvtBallStopMoving, &GameMenuLayer::eventBallStop);
  reg(kEvtShowWinLayer, &GameMenuLayer::eventShowWinLayer);
  reg(kEvtTargetAction, &GameMenuLayer::eventTargetLayerAction);
  reg(kEvtGetAKey, &GameMenuLayer::eventGetKey);
  reg(kEvtShowRedLine, &GameMenuLayer::eventShowRedLine);
  reg(kEvtHideRedLine, &GameMenuLayer::eventHideRedLine);
  reg(kEvtUseSkillDone, &GameMenuLayer::eventUseSkillDone);
  reg(kEvtShowSkillBanner, &GameMenuLayer::eventShowSkillBanner);
  reg(kEvtHideSkillBanner, &GameMenuLayer::eventHideSkillBanner);
  reg(kEvtSkillBlueEffect, &GameMenuLayer::eventSkillBlueEffect);
  reg(kEvtFastClearing, &GameMenuLayer::eventFastClearing);
  // The tutorial levels.
  if (_level == 1) reg(kEvtHideRedLine, &GameMenuLayer::eventLv1GuideHideRedLine);
  if (_level == 4 || _level == 5) reg(kEvtGuideSkillYellow, &GameMenuLayer::eventUseSkillYellow);
  if (_level == 9 || _level == 10) reg(kEvtGuideSkillBlue, &GameMenuLayer::eventUseSkillBlue);
  if (_level == 20 || _level == 21) reg(kEvtGuideSkillPurple, &GameMenuLayer::eventUseSkillPurple);
}

// --- score --------------------------------------------------------------------------------------

void GameMenuLayer::updateDistanceScore(eng::EventCustom* event) { updateScore(msgInt(event)); }

void GameMenuLayer::updateScore(int points) {
  const float bonus = static_cast<float>(gradeBonusPercent(_redBallGrade));
  // The grade bonus goes on every source of points, and the fraction is cut off. At grade 5 the
  // bonus is 20 percent, so 1000 points add 1200.
  _score += static_cast<int>(static_cast<float>(points) * (1.0f + bonus / 100.0f));
  setNumber(_scoreLabel, _score);
  for (int i = 0; i < 3; ++i) {
    // _starReached follows the true score at once and is what the verdict reads; _starLit follows
    // the moving bar and only drives the display.
    if (_score >= _starScores[i]) _starReached[i] = true;
  }
  _barGoalScore = _score;
  // One running schedule is enough: further points just move the goal that barUpdate is heading
  // for.
  if (!_barScrolling) {
    _barScrolling = true;
    schedule([this](float dt) { barUpdate(dt); }, kBarKey);
  }
}

void GameMenuLayer::barUpdate(float) {
  // Each call moves the bar by a hundredth of its full score and stops at the goal. With a full
  // score of 30000 a step is 300, so 1000 new points take four calls: 300, 600, 900, 1000.
  _barShownScore = std::min(_barShownScore + _barFullScore / 100, _barGoalScore);
  // Beyond a full bar it stays where it is.
  if (_barShownScore > _barFullScore) return;
  if (_scoreBar && _barFullScore > 0) {
    _scoreBar->setPercent(static_cast<float>(_barShownScore) / static_cast<float>(_barFullScore) * 100.0f);
  }
  for (int i = 0; i < 3; ++i) {
    if (_barShownScore >= _starScores[i] && !_starLit[i]) lightStarMark(i);
  }
  // Clearing the flag with the schedule lets the next updateScore start the bar again.
  if (_barShownScore >= _barGoalScore) {
    unschedule(kBarKey);
    _barScrolling = false;
  }
}

void GameMenuLayer::lightStarMark(int i) {
  // Lit once: the mark's own look changes only when its flash ends, a few frames later.
  _starLit[i] = true;
  Audio::getInstance()->playEffect(EFF_GET_STAR);
  eng::ui::Button* mark = _starMarks[i];
  if (!mark) return;
  // Lifts the mark, and the flash inside it, above the glow that is added to the same parent at z
  // 0.
  mark->setLocalZOrder(1);
  eng::Sprite* flash = frameSprite("ui_score_star_b.png");
  flash->setName("star_flash");
  flash->setPosition(centreOf(mark));
  flash->setOpacity(0);
  mark->addChild(flash);
  flash->runAction(eng::Sequence::create(
      eng::FadeIn::create(0.2f), eng::FadeOut::create(0), call([mark] {
        // The button's look when not bright serves as the lit star. It changes at the moment the
        // flash vanishes, so the swap is hidden behind it.
        mark->setBright(false);
        mark->runAction(eng::Sequence::create(eng::EaseOut::create(eng::ScaleTo::create(0.1f, 1.2f), 3),
                                              eng::EaseIn::create(eng::ScaleTo::create(0.1f, 1.0f), 3)));
      }),
      eng::RemoveSelf::create()));
  if (eng::Node* parent = mark->getParent()) {
    eng::Sprite* glow = frameSprite("ui_score_star_light.png");
    glow->setName("star_glow");
    glow->setPosition(mark->getPosition());
    glow->setScale(0.1f);
    parent->addChild(glow, 0);
    // Turns through 360 degrees in one second, growing in the first half and fading in the second,
    // then removes itself.
    glow->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::RotateBy::create(0.5f, 180), eng::ScaleTo::create(0.5f, 1)),
        eng::Spawn::create(eng::RotateBy::create(0.5f, 180), eng::FadeOut::create(0.5f)), eng::RemoveSelf::create()));
  }
}

void GameMenuLayer::buttonStar(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  for (int i = 0; i < 3; ++i) {
    eng::ui::Button* mark = _starMarks[i];
    // One listener serves all three marks, so the sender tells which threshold to show. The label
    // with the needed score then rises out of the mark and removes itself.
    if (!mark || mark != sender) continue;
    eng::LabelAtlas* label = eng::LabelAtlas::create(std::to_string(_starScores[i]), "number_0.png", 19, 18, '0');
    if (!label) return;
    label->setName("star_score");
    label->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    label->setPosition(centreOf(mark));
    label->setScaleX(0.1f);
    mark->addChild(label);
    label->runAction(eng::Sequence::create(
        eng::EaseBackOut::create(eng::ScaleTo::create(0.1f, 1)),
        eng::Spawn::create(eng::MoveBy::create(0.5f, eng::Vec2(0, 50)), eng::FadeOut::create(0.5f)),
        eng::RemoveSelf::create()));
    return;
  }
}

// --- the shot cycle -----------------------------------------------------------------------------

void GameMenuLayer::eventStepsUpdate(eng::EventCustom*) {
  // Kept before the shot can collect any key, because gameRevive goes back to this number when the
  // shot has failed.
  if (_goalKind == 1) _needAtShot = _needCount;
  _readyForShot = false;
  surplusStepAction(-1);
  // surplusStepAction has already lowered the count, so 1 means the shot after this one is the
  // last. With a single target still needed there is no warning.
  if (_surplusSteps == 1 && _needCount >= 2) MsgManager::getInstance()->sendMsg(kEvtShowRedLine);
}

void GameMenuLayer::surplusStepAction(int delta) {
  // The count changes at once and never drops below 0, while the label follows 0.3 seconds later,
  // at the turn of its animation.
  _surplusSteps = std::max(0, _surplusSteps + delta);
  if (!_stepsLabel) return;
  // A copy is taken so that this animation shows the count of its own step even if another step is
  // taken before the label changes.
  const int shown = _surplusSteps;
  eng::ui::TextAtlas* label = _stepsLabel;
  label->runAction(eng::Sequence::create(
      eng::Spawn::create(eng::ScaleTo::create(0.3f, 1.5f), eng::FadeOut::create(0.3f)),
      call([label, shown] { label->setString(std::to_string(shown)); }),
      eng::Spawn::create(eng::ScaleTo::create(0.3f, 1), eng::FadeIn::create(0.3f))));
}

void GameMenuLayer::eventBallMoving(eng::EventCustom*) { ++_movingCount; }

void GameMenuLayer::eventBallStop(eng::EventCustom*) {
  ++_stoppedCount;
  // The shot is over only when as many balls have stopped as have started. Until then the event
  // does nothing but count, and both counters go back to zero below for the next shot.
  if (_stoppedCount < _movingCount) return;

  // 1. The player's turn.
  _readyForShot = true;
  // Sent after _readyForShot is set, so a handler that reacts at once already finds the HUD ready.
  MsgManager::getInstance()->sendMsg(kEvtTouchEnableTrue);
  // 2. Not on level 1's tutorial shot: its only shot is spent, the overlay takes every touch and
  // what it asks for next is a touch on its bubble, not a pull.
  if (_moveTitle && !guideJudges()) {
    _moveTitle->stopAllActions();
    _moveTitle->setOpacity(255);
    _moveTitle->setScaleY(0.1f);
    _moveTitle->runAction(eng::Sequence::create(eng::EaseOut::create(eng::ScaleTo::create(0.2f, 1), 3),
                                                eng::DelayTime::create(1), eng::FadeOut::create(0.2f)));
  }
  // 3.
  skillBannerAction(true);
  // 4. On the first level the tutorial judges the shot until it is done.
  if (!_gameOver && !guideJudges()) checkWinOrDefeat();
  // 5.
  _stoppedCount = _movingCount = 0;
  // 6. The combo's coins.
  const int combo = _comboCount;
  // Uses the combo of the shot that has just ended, so it has to come before _comboCount is
  // cleared. Three balls out in one shot pay 10 coins.
  _levelCoins += comboCoins(combo);
  if (combo >= 2) showComboNotice(combo);
  // 7.
  _comboCount = 0;
  if (_comboPanelShown) {
    _comboPanelShown = false;
    if (_comboPanel) {
      // An absolute target is used, so the panel ends off screen even if it was still sliding in.
      _comboPanel->runAction(eng::EaseBackIn::create(eng::MoveTo::create(0.5f, eng::Vec2(-200, _comboPanelPos.y))));
    }
  }
}

void GameMenuLayer::showComboNotice(int combo) {
  // These first values serve combos of 4 and more; 2 and 3 replace them below. The caller makes
  // sure that the combo is at least 2.
  const char* frame = "combo_haolihai.png";
  MEffect sound = EFF_HAOLIHAI;
  if (combo == 2) {
    frame = "combo_wow.png";
    sound = EFF_WAO;
  } else if (combo == 3) {
    frame = "combo_oyeah.png";
    sound = EFF_OYEAH;
  }
  Audio::getInstance()->playEffect(sound);
  eng::Sprite* notice = frameSprite(frame);
  notice->setName(frame);
  notice->setPosition(convertToNodeSpace(VisibleRect::center()));
  notice->setScale(0.1f);
  addChild(notice);
  notice->runAction(eng::Sequence::create(eng::EaseBackOut::create(eng::ScaleTo::create(1, 1)),
                                          eng::DelayTime::create(0.5f), eng::FadeOut::create(0.5f),
                                          eng::RemoveSelf::create()));
}

// --- ball goal ----------------------------------------------------------------------------------

void GameMenuLayer::eventKillBall(eng::EventCustom* event) {
  Ball* ball = msgObject<Ball>(event);
  // On a key goal lost balls do not count here; keys are reported through eventGetKey.
  if (_goalKind != 0 || !ball || !countsAsTarget(ball)) return;
  // The field reports some losses twice (the hammer's crush, a ball that dies while its distance
  // plate shows): a ball counts once.
  if (std::find(_countedBalls.begin(), _countedBalls.end(), ball) != _countedBalls.end()) return;
  _countedBalls.push_back(ball);
  // The distance is read now: the ball starts a new count as soon as its report is out.
  _taskBallQueue.push_back({eng::RefPtr<Ball>(ball), ball->getDistanceAccumulated() + ball->getDistanceSegment()});
  // Only the first ball in an empty queue starts the work. The ball being handled stays at the
  // front until the end of getTaskBallAction, so one reported in the meantime waits its turn
  // instead of starting a second run.
  if (_taskBallQueue.size() == 1) getTaskBallAction(0);
}

void GameMenuLayer::getTaskBallAction(float) {
  if (_taskBallQueue.empty()) return;
  // A copy, not a reference: its RefPtr keeps the ball alive for the rest of the method, after the
  // entry has been popped.
  TaskBall front = _taskBallQueue.front();
  Ball* ball = front.ball.get();

  // 1.-3.
  --_needCount;
  const eng::Vec2 p = worldOf(ball);
  taskEffect(p);
  dropFromBall(p, ball->getDropItemType(), ball->getDropProbability(), ball->getDropNum());

  // 4.-5. The ball's points fly into the score bar.
  const int d = front.distance;
  eng::LabelAtlas* label = eng::LabelAtlas::create(std::to_string(d), "limi.png", 14, 17, '0');
  const eng::Vec2 bar = _scoreBar ? worldOf(_scoreBar) : VisibleRect::top() + eng::Vec2(0, -40);
  // Run when the label has reached the bar, by which time the balls may have come to rest and
  // eventBallStop may have judged already. It therefore acts only if the turn is open and the need
  // is met; a repeated verdict is held off by _gameOver and _winSent.
  auto check = [this] {
    if (_readyForShot && _needCount <= 0 && !guideJudges()) checkWinOrDefeat();
  };
  auto flyToBar = [this, bar]() -> eng::FiniteTimeAction* {
    return eng::EaseOut::create(eng::MoveTo::create(0.5f, convertToNodeSpace(bar)), 3);
  };
  auto fade = [] {
    return eng::Spawn::create(eng::FadeOut::create(0.2f), eng::ScaleTo::create(0.2f, 5, 0.3f));
  };
  if (label) {
    label->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    label->setPosition(convertToNodeSpace(ball->getDistanceBgPostion()));
    addChild(label);
  }
  if (_comboCount > 1) {
    // Each ball of the combo adds a tenth. A distance of 100 in a combo of 3 gives 130, and
    // updateScore then puts the grade bonus on that: 156 at grade 5.
    const int s = static_cast<int>(static_cast<double>(d) * (1.0 + static_cast<double>(_comboCount) / 10.0));
    // The points count now and the label is only for show, so a verdict taken while it flies
    // already includes them.
    updateScore(s);
    if (label) {
      label->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 2),
                                             call([label, s] { label->setString(std::to_string(s)); }),
                                             eng::ScaleTo::create(0.2f, 1), flyToBar(), fade(), call(check),
                                             eng::RemoveSelf::create()));
    }
  } else {
    updateScore(d);
    if (label) label->runAction(eng::Sequence::create(flyToBar(), fade(), call(check), eng::RemoveSelf::create()));
  }
  // Without a label no sequence would run the check, so it is made here.
  if (!label) check();

  // 6. No ball stops after the hand took one. Level 1's tutorial drops its ball the same way,
  // and judges the level itself a second later.
  if (ball->getIsKilledByHand() && !guideJudges()) checkWinOrDefeat();

  // 7.
  _taskBallQueue.pop_front();
  // The remaining balls follow one at a time, 0.01 seconds apart. While any of them waits, the
  // size test in eventKillBall keeps new arrivals from starting another run.
  if (!_taskBallQueue.empty()) scheduleOnce([this](float dt) { getTaskBallAction(dt); }, 0.01f, kTaskBallKey);
}

void GameMenuLayer::taskEffect(const eng::Vec2& worldPoint) {
  const eng::Vec2 from = convertToNodeSpace(worldPoint);
  const eng::Vec2 centre = convertToNodeSpace(VisibleRect::center());
  const eng::Vec2 to = convertToNodeSpace(_targetIcon ? worldOf(_targetIcon) : VisibleRect::leftTop());
  // Both control points are the screen centre, so the flight bends towards the middle instead of
  // going straight to the icon.
  const eng::BezierConfig path{centre, centre, to};

  eng::MotionStreak* streak =
      eng::MotionStreak::create(0.3f, 1, 30, eng::Color3B::WHITE, hud::pictureTexture("task_streak.png"));
  auto arrived = [this] {
    // Reads the count at arrival, not at departure: with several balls in flight the first to
    // arrive already shows the lower number.
    setNumber(_needLabel, std::max(0, _needCount));
    Audio::getInstance()->playEffect(_needCount > 0 ? EFF_TASK_ONE : EFF_TASK_DONE);
    targetBgAction();
  };
  if (streak) {
    streak->setPosition(from);
    addChild(streak);
    // The streak node stays 1.5 seconds after its arrival, longer than the 0.3 seconds its trail
    // takes to fade, so the trail is not cut off.
    streak->runAction(eng::Sequence::create(eng::EaseIn::create(eng::BezierTo::create(0.5f, path), 3), call(arrived),
                                            eng::DelayTime::create(1.5f), eng::RemoveSelf::create()));
  } else {
    // Without a streak the count must still change, after the same 0.5 seconds the flight would
    // have taken.
    scheduleOnce([arrived](float) { arrived(); }, 0.5f, "hud.task_arrived");
  }

  if (_taskParticle.empty()) return;
  if (eng::ParticleSystem* particle = eng::ParticleSystem::createWithValueMap(_taskParticle, "maps/")) {
    particle->setTextureByFrameName("can_star.png");
    particle->setPosition(from);
    addChild(particle);
    particle->runAction(
        eng::Sequence::create(eng::EaseIn::create(eng::BezierTo::create(0.7f, path), 3), eng::RemoveSelf::create()));
  }
}

void GameMenuLayer::targetBgAction() {
  // Several arrivals close together give one swing. The flag is cleared by the end of the face
  // animation or, on a key goal, by a timer.
  if (_targetIconBusy) return;
  _targetIconBusy = true;
  if (_targetBg) {
    // Tilts the plate by 30 degrees at once and lets it swing back by the same amount, so it ends
    // at the angle it had before.
    _targetBg->setRotation(_targetBg->getRotation() + 30);
    _targetBg->runAction(eng::EaseElasticOut::create(eng::RotateBy::create(0.5f, -30)));
  }
  if (_goalKind == 0 && _targetFace) {
    eng::Sprite* face = _targetFace;
    face->runAction(eng::Sequence::create(makeFrameAnimation("ball_green_face_faint"), call([this, face] {
                                            // The animation leaves its last frame on the sprite,
                                            // so the normal face is put back before the icon is
                                            // free again.
                                            face->setSpriteFrame("ball_green_face.png");
                                            _targetIconBusy = false;
                                          })));
  } else {
    scheduleOnce([this](float) { _targetIconBusy = false; }, 0.5f, kTargetIconKey);
  }
}

eng::FiniteTimeAction* GameMenuLayer::makeFrameAnimation(const std::string& base) {
  if (eng::Animation* animation = eng::Animation::createWithFrameNames(base, 0.1f, 1)) {
    if (eng::Animate* animate = eng::Animate::create(animation)) return animate;
  }
  // A delay of zero instead of null keeps the caller's sequence whole, so the callback that clears
  // _targetIconBusy still runs.
  return eng::DelayTime::create(0);
}

// --- key goal -----------------------------------------------------------------------------------

void GameMenuLayer::eventGetKey(eng::EventCustom* event) {
  // Keys beyond the goal are ignored, so on this path the count does not fall below zero and the
  // points are not given again.
  if (_needCount < 1) return;
  updateScore(kKeyScore);
  --_needCount;
  KeyHole* hole = msgObject<KeyHole>(event);
  if (hole) hole->getKey();

  // The flying key belongs to the running scene, not to this layer, so its callback could outlast
  // the layer. The reference prevents that.
  eng::RefPtr<GameMenuLayer> self(this);
  auto arrived = [self] {
    GameMenuLayer* hud = self.get();
    setNumber(hud->_needLabel, hud->_needCount);
    // The count fell when the key was taken, but the verdict waits for the key to arrive half a
    // second later, so the player sees the last one land.
    if (hud->_needCount == 0) {
      Audio::getInstance()->playEffect(EFF_TASK_DONE);
      hud->checkWinOrDefeat();
    }
    hud->targetBgAction();
  };
  // The key flies over everything, in the running scene.
  eng::Node* host = eng::Director::getInstance()->getRunningScene();
  if (!host) host = this;
  eng::Sprite* key = frameSprite("key_hole.png");
  host->addChild(key);
  hud::placeAtWorld(key, hole ? worldOf(hole) : VisibleRect::center());
  auto local = [host](const eng::Vec2& world) { return host->convertToNodeSpace(world); };
  const eng::Vec2 centre = local(VisibleRect::center());
  // The path is worked out in the space of the scene that holds the key, not in this layer's space
  // as in taskEffect.
  const eng::BezierConfig path{centre, centre, local(_targetIcon ? worldOf(_targetIcon) : VisibleRect::leftTop())};
  key->runAction(eng::Sequence::create(
      eng::Spawn::create(eng::EaseIn::create(eng::BezierTo::create(0.5f, path), 3), eng::RotateBy::create(0.5f, 720)),
      call(arrived), eng::RemoveSelf::create()));
}

void GameMenuLayer::eventSurplusBallNum(eng::EventCustom* event) {
  // With fewer balls than keys still needed the level can no longer be won: 2 balls for 3 keys is
  // a defeat, 3 for 3 plays on.
  if (_goalKind == 1 && msgInt(event) < _needCount) gameDefeat();
}

// --- penalties ----------------------------------------------------------------------------------

void GameMenuLayer::penaltySprite(const char* frame, const eng::Vec2& worldPoint, std::function<void()> landed) {
  eng::Sprite* sprite = frameSprite(frame);
  sprite->setPosition(convertToNodeSpace(worldPoint));
  sprite->setScale(0.1f);
  // A global z order lifts the sprite over neighbours without touching their local order.
  sprite->setGlobalZOrder(99);
  addChild(sprite);
  const eng::Vec2 steps = _stepsLabel ? worldOf(_stepsLabel) : VisibleRect::leftTop() + eng::Vec2(60, -60);
  // The callback runs after 0.5 + 0.3 + 0.5 = 1.3 seconds. Callers have to decide what must change
  // at once and what may wait for the landing.
  sprite->runAction(eng::Sequence::create(eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, 1)),
                                          eng::DelayTime::create(0.3f),
                                          eng::EaseBackIn::create(eng::MoveTo::create(0.5f, convertToNodeSpace(steps))),
                                          call(std::move(landed)), eng::RemoveSelf::create()));
}

void GameMenuLayer::playerOutOfScreen(eng::EventCustom* event) {
  // The same fall can be reported more than once; for half a second further reports cost nothing.
  if (_playerOutBusy) return;
  _playerOutBusy = true;
  scheduleOnce([this](float) { _playerOutBusy = false; }, 0.5f, kPlayerOutKey);
  Audio::getInstance()->playEffect(EFF_RED_BLACK_OUT);
  Ball* ball = msgObject<Ball>(event);
  if (!ball) ball = _cueBall.get();
  // Both tests look at the count before the penalty, which is taken only when the sprite lands: 2
  // means one shot will be left, 1 means none, so the defeat is sent without waiting.
  if (_surplusSteps == 2) MsgManager::getInstance()->sendMsg(kEvtShowRedLine);
  if (_surplusSteps == 1) gameDefeat();
  penaltySprite("UI_jian1.png", ball ? worldOf(ball) : VisibleRect::center(), [this] { surplusStepAction(-1); });
}

void GameMenuLayer::blackBallDlt(eng::EventCustom* event) {
  Audio::getInstance()->playEffect(EFF_RED_BLACK_OUT);
  Ball* ball = msgObject<Ball>(event);
  // Brown and pink balls cost one shot. Every other ball, and an event without a ball, costs two.
  const bool light = ball && (ball->getBallColor() == BALL_BROWN || ball->getBallColor() == BALL_PINK);
  const int penalty = light ? 1 : 2;
  // Unlike in playerOutOfScreen the count falls at once, and the label, the warning and the defeat
  // wait for the landing. With 3 shots left a two-shot penalty leaves 1, so the warning comes on;
  // with 2 left it leads to defeat.
  _surplusSteps = std::max(0, _surplusSteps - penalty);
  penaltySprite(light ? "UI_jian1.png" : "UI_jian2.png", ball ? worldOf(ball) : VisibleRect::center(), [this] {
    setNumber(_stepsLabel, _surplusSteps);
    if (_surplusSteps == 1) MsgManager::getInstance()->sendMsg(kEvtShowRedLine);
    // Another path may have ended the level while the sprite was flying, so the flag is tested
    // again here.
    if (_surplusSteps == 0 && !_gameOver) {
      _gameOver = true;
      MsgManager::getInstance()->sendMsg(kEvtDefeat, 0);
    }
  });
}

// --- combo --------------------------------------------------------------------------------------

void GameMenuLayer::eventBallOutScreen(eng::EventCustom*) {
  ++_comboCount;
  // A single ball is not a combo, so label and panel start with the second ball of the shot.
  if (_comboCount >= 2) {
    if (_comboLabel) {
      char text[16];
      std::snprintf(text, sizeof text, "1/%d", _comboCount);
      _comboLabel->setString(text);
      // Balls may follow each other faster than the 0.4 seconds of the pulse. Stopping it and
      // resetting the scale keeps the label from growing from a size in between.
      _comboLabel->stopAllActions();
      _comboLabel->setScale(1);
      _comboLabel->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 2), eng::ScaleTo::create(0.2f, 1)));
    }
    if (!_comboPanelShown) {
      // Lets the panel slide in once per shot; eventBallStop clears the flag when it sends the
      // panel away.
      _comboPanelShown = true;
      if (_comboPanel) _comboPanel->runAction(eng::EaseBackOut::create(eng::MoveTo::create(0.5f, _comboPanelPos)));
    }
  }
  // Tested with each further ball, so the stored state is what keeps the notice from coming up
  // again.
  if (_comboCount >= 5 && !UserData::getInstance()->getAchievementFinishState(3)) finishAchievement(3);
}

// --- warning frame ------------------------------------------------------------------------------

void GameMenuLayer::eventShowRedLine(eng::EventCustom*) {
  if (!_warningFrame) return;
  // The blinking repeats without end, so an earlier one has to be stopped before a new one starts,
  // or the two would work on the same opacity.
  _warningFrame->stopAllActions();
  _warningFrame->runAction(
      eng::RepeatForever::create(eng::Sequence::create(eng::FadeOut::create(0.5f), eng::FadeIn::create(0.5f))));
}

void GameMenuLayer::eventHideRedLine(eng::EventCustom*) {
  if (!_warningFrame) return;
  _warningFrame->stopAllActions();
  _warningFrame->runAction(eng::FadeOut::create(0.5f));
}

// True until the first level's tutorial is recorded as done. The usual paths hold back their
// verdict meanwhile, and eventLv1GuideHideRedLine gives it instead.
bool GameMenuLayer::guideJudges() const { return _level == 1 && !UserData::getInstance()->getGuideLvState(1); }

void GameMenuLayer::eventLv1GuideHideRedLine(eng::EventCustom*) {
  // On level 1 this runs beside eventHideRedLine for the same event. It calls the check directly,
  // without asking guideJudges, so the tutorial's shot does get its verdict.
  scheduleOnce([this](float) { checkWinOrDefeat(); }, 1.0f, kLv1CheckKey);
}

// --- win or defeat ------------------------------------------------------------------------------

void GameMenuLayer::checkWinOrDefeat() {
  // 1.
  if (!_checksEnabled) return;
  // 2. The target is done (more balls than needed count too).
  if (_needCount <= 0 && !_gameOver) {
    // Every leftover shot is worth at least 500 in the settlement.
    if (_starReached[0] || _score + kMinStepScore * _surplusSteps >= _starScores[0]) {
      // The first star may still be owed to the leftover shots. At 500 a shot, a score of 3800
      // with 3 shots left counts as 5300 and passes a threshold of 5000.
      winPath();
      return;
    }
    _gameOver = true;
    // The payload tells the two defeats apart: 1 when the target was met but the score is too low,
    // 0 when the shots ran out.
    MsgManager::getInstance()->sendMsg(kEvtDefeat, 1);
    return;
  }
  // 3.
  if (_surplusSteps == 0 && !_gameOver) {
    _gameOver = true;
    MsgManager::getInstance()->sendMsg(kEvtDefeat, 0);
  }
}

void GameMenuLayer::winPath() {
  UserData* ud = UserData::getInstance();
  // 1. Won with one shot.
  if (_goal.shots - _surplusSteps == 1 && !ud->getAchievementFinishState(1) && _level != 1) finishAchievement(1);
  // 2.
  if (!_winSent) {
    // While shots are left _gameOver stays false, so winPath can be entered again by a later
    // check. _winSent keeps the event from being repeated and fixes _stepsAtWin at the count of
    // the first entry.
    MsgManager::getInstance()->sendMsg(kEvtGameWin, _surplusSteps);
    _winSent = true;
    _stepsAtWin = _surplusSteps;
    hidePropBanner(0.5f);
  }
  // 3. Won with the very last shot.
  if (_stepsAtWin == 0 && !ud->getAchievementFinishState(2) && _level != 1) finishAchievement(2);
  // 4. The first win of level 3 waits for the new-skill cut-scene, which starts the settlement.
  if (_surplusSteps > 0) {
    const bool cutScene =
        _level == 3 && !eng::SettingsStore::getInstance().getBoolForKey(keys::kFirstCgNewSkill, false);
    // The win has been announced by now; only the settlement waits, until _surplusAtCentre is set
    // and this method is entered again.
    if (cutScene && !_surplusAtCentre) return;
    settleSurpleSteps();
    return;
  }
  // 5.
  _gameOver = true;
  // With no shot left there is nothing to settle, so the popup is asked for directly.
  MsgManager::getInstance()->sendMsg(kEvtShowWinLayer);
}

void GameMenuLayer::gameDefeat() {
  // Several events can report the same loss; the flag lets only the first one send the defeat.
  if (_gameOver) return;
  _gameOver = true;
  MsgManager::getInstance()->sendMsg(kEvtDefeat, 0);
}

void GameMenuLayer::gameRevive() {
  // Has to be cleared before the check further down, which gives no verdict while the level counts
  // as over.
  _gameOver = false;
  _readyForShot = true;
  _surplusSteps = 3;
  if (_stepsLabel) _stepsLabel->setString("3");
  MsgManager::getInstance()->sendMsg(kEvtTouchEnableTrue);
  // On the key goal the field is back where it was before the failed shot, so are the keys
  // still needed; the decision is taken on those.
  if (_goalKind == 1) {
    _needCount = _needAtShot;
    setNumber(_needLabel, _needCount);
  }
  // The target may have been met with too low a score. The 3 new shots now count: 3800 points plus
  // 3 * 500 make 5300, enough for a first star at 5000. If the sum is still short, the defeat is
  // sent again.
  if (_needCount <= 0) checkWinOrDefeat();
  if (_warningFrame) {
    // Stopping comes first, since a blink still running would bring the frame back.
    _warningFrame->stopAllActions();
    _warningFrame->setOpacity(0);
  }
}

// --- the level intro ----------------------------------------------------------------------------

void GameMenuLayer::eventTargetLayerAction(eng::EventCustom* event) {
  eng::Node* picture = msgObject<eng::Node>(event);
  const eng::Vec2 dest = _targetBubble ? worldOf(_targetBubble) : worldOf(_targetIcon);
  if (picture && picture->getParent()) {
    // The picture belongs to another node, so its callback needs its own hold on this layer. The
    // picture removes itself after landing.
    eng::RefPtr<GameMenuLayer> self(this);
    eng::Node* parent = picture->getParent();
    picture->stopAllActions();
    // The move is run by the picture, so the target has to be given in the space of the picture's
    // parent.
    picture->runAction(eng::Sequence::create(eng::EaseIn::create(eng::MoveTo::create(0.5f, parent->convertToNodeSpace(dest)), 4),
                                             call([self] { self->introEnd(nullptr); }), eng::RemoveSelf::create()));
  } else {
    // With no picture to fly, the intro must still end, or touches would not be enabled here; the
    // wait matches the flight.
    scheduleOnce([this](float) { introEnd(nullptr); }, 0.5f, kIntroKey);
  }
}

void GameMenuLayer::introEnd(eng::Node*) {
  if (_targetBubble) _targetBubble->setVisible(true);
  // Only the ball goal shows the green ball itself; on a key goal just the key hole placed on it
  // is made visible.
  if (_goalKind == 0 && _targetIcon) _targetIcon->setOpacity(255);
  MsgManager::getInstance()->sendMsg(kEvtTouchEnableTrue);
  if (_targetFace) _targetFace->setVisible(true);
  if (_needLabel) {
    _needLabel->setVisible(true);
    _needLabel->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 2), eng::ScaleTo::create(0.2f, 1)));
  }
}

// --- pause, achievements, popups ----------------------------------------------------------------

void GameMenuLayer::buttonPause(eng::Ref*, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  // Pausing is possible only in the player's turn, so the menu does not open while balls are still
  // moving.
  if (!_readyForShot || _gameOver) return;
  LevelEndHooks& hooks = LevelEndHooks::get();
  addToRunningScene(hooks.createPauseLayer ? hooks.createPauseLayer(_level) : nullptr, "PauseLayer");
}

void GameMenuLayer::addToRunningScene(eng::Node* popup, const char* name) {
  if (!popup) {
    eng::log("GameMenuLayer: level %d: %s would open here", _level, name);
    // An empty node takes the place of a popup that could not be made. It carries the same name,
    // so a search by name, as the back key handler does, still finds it.
    popup = eng::Node::create();
    popup->setName(name);
  }
  eng::Node* scene = eng::Director::getInstance()->getRunningScene();
  (scene ? scene : static_cast<eng::Node*>(this))->addChild(popup);
}

eng::Node* GameMenuLayer::makeAchievementNotice(int k) {
  struct Notice {
    const char* icon;
    const char* caption;
  };
  static const Notice kNotices[6] = {
      {"UI_FX_yibudengtian.png", "UI_FX_yibudengtianzi.png"},   {"UI_FX_zuihouyibu.png", "UI_FX_zuihouyibuzi.png"},
      {"UI_FX_lianjiwang.png", "UI_FX_lianjiwangzi.png"},       {"UI_FX_tiaoshuiwangzi.png", "UI_FX_tiaoshuiwangzizi.png"},
      {"UI_FX_qianliqiu.png", "UI_FX_qianliqiuzi.png"},         {"UI_FX_sanxingdaren.png", "UI_FX_sanxingdarenzi.png"},
  };
  // Achievements are numbered from 1 and the table from 0, hence the k - 1 below. Other numbers
  // give null, which finishAchievement accepts.
  if (k < 1 || k > 6) return nullptr;
  eng::Sprite* notice = frameSprite("UI_CJ_midbg.png");
  notice->setName("achievement_" + std::to_string(k));
  eng::Sprite* icon = frameSprite(kNotices[k - 1].icon);
  icon->setPosition(60, 72);
  notice->addChild(icon);
  eng::Sprite* caption = frameSprite(kNotices[k - 1].caption);
  caption->setAnchorPoint(eng::Vec2(0, 0.5f));
  caption->setPosition(100, 67.5f);
  notice->addChild(caption);
  const float y = _visibleSize.height / 2 + 20;
  notice->setPosition(-200, y);
  // The notice slides in from the left, rests in the middle and leaves to the right, 0.25 + 2 +
  // 0.25 = 2.5 seconds in all.
  notice->runAction(eng::Sequence::create(
      eng::EaseOut::create(eng::MoveTo::create(0.25f, eng::Vec2(_visibleSize.width / 2, y)), 3),
      eng::DelayTime::create(2), eng::EaseIn::create(eng::MoveTo::create(0.25f, eng::Vec2(_visibleSize.width + 200, y)), 3),
      eng::RemoveSelf::create()));
  return notice;
}

void GameMenuLayer::finishAchievement(int k) {
  // Stored before the notice is made, so the achievement counts even if there is nothing to show.
  UserData::getInstance()->setAchievementFinishState(k);
  if (eng::Node* notice = makeAchievementNotice(k)) {
    eng::Node* scene = eng::Director::getInstance()->getRunningScene();
    (scene ? scene : static_cast<eng::Node*>(this))->addChild(notice);
  }
}

// --- drops --------------------------------------------------------------------------------------

void GameMenuLayer::dropFromBall(const eng::Vec2& worldPoint, DropItemType kind, int chance, int amount) {
  // 1.
  if (kind == DROP_NONE) return;
  eng::Random& random = eng::Random::global();
  // 2. A chance c drops in c + 1 cases of 100.
  const int percent = kind == DROP_RANDOM ? 15 : chance;
  // A random drop ignores the ball's own chance and uses 15, so it passes for the values 0 to 15,
  // or 16 in 100. A chance of 0 still drops when the draw is 0.
  if (random.nextInt() % 100 > percent) return;
  // 3.
  if (kind == DROP_RANDOM) {
    // Nine equal cases: 0 gives 50 to 79 coins, 1 gives 1 to 3 souls, 2 to 5 give one prop and 6
    // to 8 give one or two potions. The amount passed in is replaced.
    const int k = random.nextInt() % 9;
    if (k == 0) {
      kind = DROP_COIN;
      amount = random.nextInt() % 30 + 50;
    } else if (k == 1) {
      kind = DROP_SOUL;
      amount = random.nextInt() % 3 + 1;
    } else if (k <= 5) {
      // Relies on the four props following each other in the enum from DROP_HAMMER on, as the
      // potions do from DROP_POTION_YELLOW. A value inserted between them would change what drops.
      kind = static_cast<DropItemType>(DROP_HAMMER + (k - 2));
      amount = 1;
    } else {
      kind = static_cast<DropItemType>(DROP_POTION_YELLOW + (k - 6));
      amount = random.nextInt() % 2 + 1;
    }
  }
  // 4. Coins and souls are counted for the win popup.
  if (kind == DROP_COIN) {
    _levelCoins += amount;
    return;
  }
  if (kind == DROP_SOUL) {
    _levelSouls += amount;
    return;
  }
  // 5. Props and potions fly into their buttons.
  eng::Node* target = nullptr;
  // The boxes are not in the order of the drop kinds, so the index cannot be worked out from the
  // kind; a new kind needs its own case or it drops nothing.
  switch (kind) {
    case DROP_HAMMER: target = _propBoxes[1]; break;
    case DROP_LINE: target = _propBoxes[0]; break;
    case DROP_ADD: target = _propBoxes[3]; break;
    case DROP_HAND: target = _propBoxes[2]; break;
    case DROP_POTION_YELLOW: target = _skills[0].button; break;
    case DROP_POTION_BLUE: target = _skills[1].button; break;
    case DROP_POTION_PURPLE: target = _skills[2].button; break;
    default: return;
  }
  DropItem* item = DropItem::createWithType(kind, amount, target);
  if (!item) return;
  item->setPosition(convertToNodeSpace(worldPoint));
  addChild(item);
  if (eng::ParticleSystem* trail = ParticleHelper::getIngstance()->getAPtcByName("drop_streak.plist")) {
    const eng::Vec2 centre = convertToNodeSpace(VisibleRect::center());
    trail->setPosition(convertToNodeSpace(worldPoint));
    addChild(trail);
    // The trail is a separate node beside the item. It waits 0.8 seconds, flies to the item's
    // destination in 0.5 and stays another 0.5 before it is removed, so its last particles are not
    // cut off on arrival.
    trail->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.8f),
        eng::EaseOut::create(eng::BezierTo::create(0.5f, {centre, centre, convertToNodeSpace(item->getDestination())}), 3),
        eng::DelayTime::create(0.5f), eng::RemoveSelf::create()));
  }
}

}  // namespace qv
