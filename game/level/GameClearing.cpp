/*
 * Turns leftover shots into falling bonus balls and closes the level's show once they are scored.
 * Balls arrive by event, update watches their height each frame, and addScore posts the points of
 * the can below. _balls and _landed run in parallel, and the show ends when _popped equals
 * _scored. There are two ways out: finishSettlement, which sinks the cans and asks for the win
 * popup after a delay, and a tap, which scores the rest at random and removes the layer at once.
 * _finished and _skipping keep new balls out after either.
 */
#include "game/level/GameClearing.h"

#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/platform/Director.h"
#include "engine/platform/Random.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "game/core/Audio.h"
#include "game/core/MsgManager.h"
#include "game/core/VisibleRect.h"

namespace qv {

namespace {

// The six dividers' outlines, each from its foot on the left going clockwise.
const eng::Vec2 kDividerShapes[GameClearing::kDividerCount][4] = {
    {{-6, 0}, {-6, 123}, {6, 120}, {6, 0}},     {{-11, 0}, {-11, 120}, {11, 113}, {11, 0}},
    {{-10, 0}, {-10, 115}, {10, 108}, {10, 0}}, {{-10, 0}, {-10, 108}, {10, 115}, {10, 0}},
    {{-11, 0}, {-11, 113}, {11, 120}, {11, 0}}, {{-6, 0}, {-6, 120}, {6, 123}, {6, 0}},
};

// Cans left to right: picture base name, design x, delay of the rise and of the fall.
struct CanSpec {
  const char* name;
  int designX;
  float upDelay;
  float downDelay;
};
const CanSpec kCanSpecs[GameClearing::kCanCount] = {
    {"can_purple", 52, 0.4f, 0.0f},  {"can_green", 152, 0.2f, 0.2f},  {"can_yellow", 240, 0.0f, 0.4f},
    {"can_green", 328, 0.2f, 0.2f},  {"can_purple", 428, 0.4f, 0.0f},
};

constexpr eng::PhysicsMaterial kBodyMaterial{1.5f, 0.8f, 0.6f};
constexpr eng::PhysicsMaterial kWallMaterial{1.0f, 1.0f, 0.0f};
constexpr float kWallBorder = 3.0f;
constexpr int kParticleZ = 50;
constexpr int kFrontZ = 1;
constexpr float kOutOfTheWay = 500.0f;
constexpr float kSkippedY = -500.0f;
constexpr float kLingerAfterSink = 2.0f;

// Gives null for a null node as well as for a node without a physics body, so callers need a
// single check.
eng::PhysicsBody* bodyOf(eng::Node* node) {
  return node ? dynamic_cast<eng::PhysicsBody*>(node->getComponent(eng::PhysicsBody::COMPONENT_NAME)) : nullptr;
}

// Tested from the highest score down, so 1000 misses the first test and takes the second; anything
// lower gets the 500 sound.
int effectFor(int score) {
  if (score >= 2000) return EFF_CAN_SCORE_2000;
  if (score >= 1000) return EFF_CAN_SCORE_1000;
  return EFF_CAN_SCORE_500;
}

}  // namespace

GameClearing* GameClearing::create() {
  auto* layer = new GameClearing();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool GameClearing::init() {
  _visibleSize = eng::Director::getInstance()->getVisibleSize();
  if (!eng::LayerColor::initWithColor(eng::Color4B(0, 0, 0, 0), _visibleSize.width, _visibleSize.height)) return false;
  setName("GameClearing");
  for (int i = 0; i < kDividerCount; ++i) {
    // On a width of 480 the dividers stand at 6, 104, 196, 284, 376 and 474. They have to be set
    // before initCan, because createAPolygon places the bodies from them and canIndexAt later
    // compares against the same values.
    _dividerX[static_cast<size_t>(i)] = _visibleSize.width * kDividerFractions[static_cast<size_t>(i)];
  }

  auto* touch = eng::EventListenerTouchOneByOne::create();
  // While the show runs, a tap belongs to this layer alone and must not reach what lies beneath
  // it.
  touch->setSwallowTouches(true);
  touch->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);

  initWall();
  initCan();
  registerCustomEvent(kEvtPopWinBall, [this](eng::EventCustom* e) { evnetAddBall(e); });
  canActUp();
  scheduleUpdate();
  return true;
}

void GameClearing::registerCustomEvent(const std::string& name, std::function<void(eng::EventCustom*)> handler) {
  qv::registerCustomEvent(this, name, std::move(handler));
}

float GameClearing::convertPosX(int designX) const {
  // The cast keeps the division out of integer arithmetic. Design x 240 on a visible width of 960
  // gives 240 / 480 * 960 = 480.
  return static_cast<float>(designX) / 480.0f * _visibleSize.width;
}

void GameClearing::initWall() {
  eng::Sprite* wall = eng::Sprite::create();
  wall->setPosition(240, 400);
  eng::PhysicsBody* body = eng::PhysicsBody::createEdgeBox(_visibleSize, kWallMaterial, kWallBorder);
  if (body) wall->addComponent(body);
  addChild(wall);
  _wall = wall;
}

eng::Node* GameClearing::createAPolygon(int i) {
  if (i < 0 || i >= kDividerCount) return nullptr;
  eng::Sprite* divider = eng::Sprite::create();
  divider->setPosition(_dividerX[static_cast<size_t>(i)], 0);
  eng::PhysicsBody* body = eng::PhysicsBody::createPolygon(kDividerShapes[i], 4, kBodyMaterial);
  if (body) {
    // The dividers must stay where they are when balls hit them; a dynamic body would fall or be
    // pushed aside.
    body->setDynamic(false);
    body->setCategoryBitmask(1);
    body->setContactTestBitmask(1);
    body->setCollisionBitmask(1);
    divider->addComponent(body);
  }
  addChild(divider, kDividerZ);
  return divider;
}

void GameClearing::initCan() {
  for (int i = 0; i < kDividerCount; ++i) _dividers.push_back(createAPolygon(i));
  for (const CanSpec& can : kCanSpecs) {
    const std::string base = can.name;
    const eng::Vec2 at(convertPosX(can.designX), kCanY);
    eng::Sprite* back = eng::Sprite::createWithSpriteFrameName(base + "_1.png");
    eng::Sprite* front = eng::Sprite::createWithSpriteFrameName(base + "_0.png");
    // Back before front matters twice: canOfPicture halves the index in _cans, so pictures 4 and 5
    // both belong to can 2, and the front gets the higher z. Balls are added later at z 0, which
    // draws them over the backs but behind the fronts, as if they dropped into the can.
    for (eng::Sprite* picture : {back, front}) {
      if (!picture) continue;
      picture->setPosition(at);
      addChild(picture, picture == front ? kFrontZ : 0);
      _cans.push_back(picture);
    }
  }
}

// Both moves are relative and cover the same distance, so the rise takes a can from y -40 to 80
// and the fall brings it back to -40. The delay staggers the cans.
eng::Action* GameClearing::canSequeceAct(float delay, bool up) {
  eng::FiniteTimeAction* move = up ? static_cast<eng::FiniteTimeAction*>(eng::EaseElasticOut::create(
                                         eng::MoveBy::create(1.0f, eng::Vec2(0, kCanRise))))
                                   : eng::EaseBackIn::create(eng::MoveBy::create(0.5f, eng::Vec2(0, -kCanRise)));
  return eng::Sequence::create(eng::DelayTime::create(delay), move);
}

namespace {
// The can (0..4) a picture of the ten belongs to.
size_t canOfPicture(size_t picture) { return picture / 2; }
}  // namespace

// The delays make the middle can rise first and the outer ones 0.4 seconds later; canActDown
// reverses that order.
void GameClearing::canActUp() {
  for (size_t i = 0; i < _cans.size(); ++i) {
    _cans[i]->runAction(canSequeceAct(kCanSpecs[canOfPicture(i)].upDelay, true));
  }
}

void GameClearing::canActDown() {
  for (size_t i = 0; i < _cans.size(); ++i) {
    eng::Action* sink = canSequeceAct(kCanSpecs[canOfPicture(i)].downDelay, false);
    // The last picture is the front of the right outer can, which has no delay, so the layer goes
    // after 0.5 + 2.0 = 2.5 seconds. The middle can is down by 0.4 + 0.5 = 0.9 seconds, and the
    // win request of finishSettlement, run by the layer itself, is sent at 2.0. Shortening the
    // linger below that would lose the request.
    if (i + 1 == _cans.size()) {
      // The last can takes the layer away a while after it has gone down.
      sink = eng::Sequence::create(static_cast<eng::FiniteTimeAction*>(sink), eng::DelayTime::create(kLingerAfterSink),
                                   eng::CallFunc::create([this] {
                                     // Removal happens inside an action of one of the layer's own
                                     // children. The extra reference, given back through the
                                     // autorelease pool, keeps the layer alive until this callback
                                     // has returned.
                                     retain();
                                     autorelease();
                                     removeFromParentAndCleanup(true);
                                   }));
    }
    _cans[i]->runAction(sink);
  }
}

void GameClearing::evnetAddBall(eng::EventCustom* event) {
  if (_skipping || _finished) return;
  // An event without a node as payload still gives a ball, started from the middle of the screen.
  eng::Vec2 world = VisibleRect::center();
  if (auto* from = msgObject<eng::Node>(event)) {
    // A node's position is relative to its parent, so the parent does the conversion; a node
    // without a parent has its position taken as it is.
    world = from->getParent() ? from->getParent()->convertToWorldSpace(from->getPosition()) : from->getPosition();
  }

  eng::Sprite* ball = eng::Sprite::createWithSpriteFrameName(kBallFrame);
  if (!ball) return;
  ball->setPosition(convertToNodeSpace(world));
  eng::PhysicsBody* body = eng::PhysicsBody::createCircle(kBallRadius, kBodyMaterial);
  if (body) {
    body->setCategoryBitmask(1);
    body->setContactTestBitmask(1);
    body->setCollisionBitmask(1);
    body->setGravityEnable(true);
    body->setGroup(1);
    eng::Random& random = eng::Random::global();
    // Each ball is thrown upwards with some sideways speed and spin. A draw of 0.5 gives vx 0, vy
    // 600 and no spin; a draw of 0 gives vx -350, vy 400 and a spin of -5.
    const float vx = static_cast<float>(random.nextFloat()) * 700.0f - 350.0f;
    const float vy = static_cast<float>(random.nextFloat()) * 400.0f + 400.0f;
    const float spin = (2.0f * static_cast<float>(random.nextFloat()) - 1.0f) * 5.0f;
    body->setVelocity(eng::Vec2(vx, vy));
    body->setAngularVelocity(spin);
    ball->addComponent(body);
  }
  // The ball, its landed flag and the count go up together; update and onTouchBegan use one index
  // for both vectors.
  _balls.emplace_back(ball);
  _landed.push_back(false);
  ++_popped;
  addChild(ball);
}

void GameClearing::retireBall(eng::Sprite* ball) {
  ball->setVisible(false);
  if (eng::PhysicsBody* body = bodyOf(ball)) {
    // With the body off, a scored ball can no longer push the balls still falling, and without
    // gravity it stays where the caller puts it.
    body->setEnabled(false);
    body->setGravityEnable(false);
  }
}

void GameClearing::update(float) {
  // Before the first ball both counters are 0 and would compare as equal, which would end the show
  // at once.
  if (_popped == 0 || _finished) return;
  for (size_t i = 0; i < _balls.size(); ++i) {
    if (_landed[i]) continue;
    eng::Sprite* ball = _balls[i].get();
    if (ball->getPositionY() >= kLandingY) continue;
    // The x is read while the ball is still where it landed, since it decides the can.
    const float x = ball->getPositionX();
    retireBall(ball);
    _landed[i] = true;
    ++_scored;
    addScore(x);
    ball->setPosition(ball->getPosition() + eng::Vec2(0, kOutOfTheWay));
  }
  // Only the balls popped so far are compared, so the next ball has to arrive before the earlier
  // ones have all landed; once _finished is set, evnetAddBall turns new ones away.
  if (_popped == _scored) finishSettlement();
}

void GameClearing::finishSettlement() {
  _finished = true;
  unscheduleUpdate();
  runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::DelayTime::create(1.0f),
                                  eng::CallFunc::create([] { MsgManager::getInstance()->sendMsg(kEvtShowWinLayer, 0); })));
  canActDown();
}

int GameClearing::canIndexAt(float x) const {
  for (int i = 0; i < kCanCount; ++i) {
    // The loop stops at can 4, whose right edge is divider 5, the last entry. On a width of 480, x
    // 150 lies between 104 and 196 and gives can 1, while x 478 is past the last divider and gives
    // 4 through the fallback below.
    if (_dividerX[static_cast<size_t>(i)] < x && x < _dividerX[static_cast<size_t>(i) + 1]) return i;
  }
  return x >= _dividerX[4] ? 4 : 0;
}

void GameClearing::addScore(float x) {
  const int i = canIndexAt(x);
  const int score = kCanScores[static_cast<size_t>(i)];
  Audio::getInstance()->playEffect(effectFor(score));

  // Stars and label start over the middle of the can, not where the ball fell: can 2 on a width of
  // 480 gives (196 + 284) / 2 = 240.
  const float middle = (_dividerX[static_cast<size_t>(i)] + _dividerX[static_cast<size_t>(i) + 1]) / 2.0f;
  if (eng::ParticleSystem* stars = eng::ParticleSystem::create(kCanParticle)) {
    stars->setAutoRemoveOnFinish(true);
    stars->setPosition(middle, 110);
    addChild(stars, kParticleZ);
  }

  // The can's plain score is posted and shown on the label; the HUD adds its own grade bonus on
  // top, so its total can grow by more than the label says.
  MsgManager::getInstance()->sendMsg(kEvtUdpateDistanceScore, score);

  if (eng::LabelAtlas* label = eng::LabelAtlas::create(std::to_string(score), kScoreCharMap, 16, 21, '0')) {
    label->setPosition(middle, 120);
    const eng::Vec2 corner(VisibleRect::leftTop().x, VisibleRect::leftTop().y - 80.0f);
    label->runAction(eng::Sequence::create(eng::EaseOut::create(eng::MoveTo::create(0.5f, corner), 3.0f),
                                           eng::MoveBy::create(0.2f, eng::Vec2(50, 0)), eng::FadeOut::create(0.2f),
                                           eng::RemoveSelf::create()));
    addChild(label);
  }
}

bool GameClearing::onTouchBegan(eng::Touch*, eng::Event*) {
  // Further taps are still swallowed, but the scoring below must run once only.
  if (_skipping) return true;
  _skipping = true;
  canActDown();
  unscheduleUpdate();
  eng::Random& random = eng::Random::global();
  MsgManager* bus = MsgManager::getInstance();
  for (size_t i = 0; i < _balls.size(); ++i) {
    // A ball that has landed has been scored already.
    if (_landed[i]) continue;
    eng::Sprite* ball = _balls[i].get();
    retireBall(ball);
    _landed[i] = true;
    // Where the ball is plays no part here: a draw of 7 gives 7 % 5 = 2, the 2000 can. _scored is
    // not raised, since update is already unscheduled and nothing compares the counts any more.
    bus->sendMsg(kEvtUdpateDistanceScore, kCanScores[static_cast<size_t>(random.nextInt() % kCanCount)]);
    ball->setPositionY(kSkippedY);
  }
  // Sent after the scores, so that the HUD has been given every ball's points before it is told
  // that the show is over.
  bus->sendMsg(kEvtFastClearing);
  retain();
  autorelease();
  // A tap can also come after finishSettlement. The cleanup then drops the layer's pending win
  // request, and the fast clearing event stands in for it.
  removeFromParentAndCleanup(true);
  return true;
}

}  // namespace qv
