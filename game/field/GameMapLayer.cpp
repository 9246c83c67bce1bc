/*
 * Builds the playing field of a level from its tile map and turns touches into shots. Balls,
 * obstacles and aiming sprites are children of _map, so positions are in map space and touches go
 * through toMap() first. A turn opens in touchEnableTrue, once the balls with a scan range have
 * had their chance to act; the touch handlers then aim and fire, and close the field again.
 * _touchEnabled, _powerDown and _ballInCannon together decide what a touch may do, and the hammer
 * and hand modes take it over before aiming starts. The rest of the game reaches this layer
 * through the messages registered in regEvent.
 */
#include "game/field/GameMapLayer.h"

#include <cmath>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Shader.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/tmx/TMXTiledMap.h"
#include "engine/ui/Button.h"
#include "game/core/Audio.h"
#include "game/core/MsgManager.h"
#include "game/core/TaskData.h"
#include "game/core/UserData.h"
#include "game/field/Ball.h"
#include "game/field/Blower.h"
#include "game/field/Cannon.h"
#include "game/field/KeyHole.h"
#include "game/field/ObsBox.h"
#include "game/field/ObsIce.h"
#include "game/field/ObsPolygon.h"
#include "game/field/Obstacle.h"
#include "game/field/Plank.h"
#include "game/field/Trap.h"
#include "game/ui/GuideData.h"

namespace qv {

namespace {

// Side of a tile in points: a map of 16 by 24 tiles makes a field of 640 by 960.
constexpr float kTileSize = 40;
constexpr const char* kCannonReadyKey = "game_map.cannon_ready";

int intOf(const eng::ValueMap& object, const char* key) { return eng::valueAt(object, key).asInt(); }

// Counter-clockwise from the x axis, while a node's rotation runs clockwise. That is why angles
// change sign wherever they become a rotation or come from one.
float angleOf(const eng::Vec2& v) { return eng::radToDeg(v.getAngle()); }

// Difference a − b brought into (−180, 180].
float angleDiff(float a, float b) {
  // fmod leaves a value between −360 and 360, and one correction brings it into range: 170 against
  // −170 gives 340, then −20.
  float d = std::fmod(a - b, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

// Angle between two vectors in degrees, 0..180.
float angleBetween(const eng::Vec2& a, const eng::Vec2& b) {
  float la = a.length(), lb = b.length();
  // A vector without length has no direction; 0 is returned instead of dividing by zero. The clamp
  // below keeps a rounding error such as 1.0000001 from making acos return NaN.
  if (la <= 0 || lb <= 0) return 0;
  float c = eng::clampf(a.dot(b) / (la * lb), -1.0f, 1.0f);
  return eng::radToDeg(std::acos(c));
}

// Positive degrees turn counter-clockwise, so callers that hold a node's rotation pass it negated.
eng::Vec2 rotateDeg(const eng::Vec2& v, float degrees) { return v.rotateByAngle(eng::Vec2::ZERO, eng::degToRad(degrees)); }

// A frame animation from the cache ("<base>_0.png", …); null when it has no frames.
eng::Animate* frameAnimate(const std::string& base, float delay) {
  eng::Animation* animation = eng::Animation::createWithFrameNames(base, delay, 1);
  return animation ? eng::Animate::create(animation) : nullptr;
}

eng::Sprite* spriteOf(const std::string& frameName) { return eng::Sprite::createWithSpriteFrameName(frameName); }

}  // namespace

// --- creation ---------------------------------------------------------------------------------

std::string GameMapLayer::mapFileOfLevel(int level) {
  char name[64];
  std::snprintf(name, sizeof name, "maps/Game6_newmaps1_%d.tmx", level);
  return name;
}

GameMapLayer* GameMapLayer::createWithLevel(int level, eng::PhysicsWorld* world) {
  auto* layer = new GameMapLayer();
  if (!layer->initWithLevel(level, world)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

GameMapLayer::~GameMapLayer() = default;

// The init methods use these four groups without a null test, so a map that lacks one must be
// refused here. The "lead" group is optional and is tested where it is used.
bool GameMapLayer::checkMap(const std::string& file) {
  for (const char* group : {"Role", "coll", "actor", "decoration"}) {
    if (!_map->getObjectGroup(group)) {
      eng::log("GameMapLayer: %s: no object group \"%s\"; level refused", file.c_str(), group);
      return false;
    }
  }
  int cueBalls = 0;
  for (const eng::Value& v : _map->getObjectGroup("Role")->getObjects()) {
    if (eng::valueAt(v.asValueMap(), "name").asString() == "muqiu") ++cueBalls;
  }
  // The layer has a single _cueBall: with none there is nothing to shoot, and a second one would
  // replace the first in initBalls.
  if (cueBalls != 1) {
    eng::log("GameMapLayer: %s: %d cue balls (\"muqiu\"), one is needed; level refused", file.c_str(), cueBalls);
    return false;
  }
  // The objects make the level; without a tile layer it plays on bare water, and says so.
  if (_map->getLayers().empty()) {
    eng::log("GameMapLayer: %s: no tile layers; the level is played without its ground picture", file.c_str());
  }
  return true;
}

bool GameMapLayer::initWithLevel(int level, eng::PhysicsWorld* world) {
  if (!eng::Layer::init()) return false;
  _level = level;
  _world = world;
  _visibleSize = eng::Director::getInstance()->getVisibleSize();

  _background = eng::LayerColor::create(eng::Color4B(62, 170, 255, 255), _visibleSize.width, _visibleSize.height);
  addChild(_background);

  // Kind 1 is the goal for which the number of active balls is reported at turn start and the
  // state is recorded before a shot for gameRevive.
  _goalKind = TaskData::getInstance()->getLvTarget(level).goalKind;

  const std::string file = mapFileOfLevel(level);
  if (!eng::FileUtils::getInstance().isFileExist(file)) {
    eng::log("GameMapLayer: %s: no such level file; level refused", file.c_str());
    return false;
  }
  _map = eng::TMXTiledMap::create(file);  // logs why when it cannot
  if (!_map) return false;
  if (!checkMap(file)) return false;

  eng::Size tiles = _map->getMapSize();
  _fieldSize = eng::Size(tiles.width * kTileSize, tiles.height * kTileSize);
  // Centres the field: in a visible area of 640 by 1136, a field of 640 by 960 is placed at (0,
  // 88). A larger field gets a negative offset and sticks out equally on both sides.
  _map->setPosition((_visibleSize.width - _fieldSize.width) / 2, (_visibleSize.height - _fieldSize.height) / 2);
  addChild(_map);

  // The plain blue background replaces the sea layer. The ground goes to z 0, below the balls at
  // 97 to 99.
  if (eng::TMXLayer* sea = _map->getLayer("haimian")) {
    sea->setVisible(false);
    if (eng::TMXLayer* ground = _map->getLayer("dimian")) _map->reorderChild(ground, 0);
  }

  // Set before initObstacles, which reads it to mark the guide cannon of level 51.
  _guideFlag = GuideData::getInstance()->isGuideLv(level) && !UserData::getInstance()->getGuideLvState(level);

  initAimSprites();
  // The balls must exist before the "lead" arrows further down, which start at the cue ball.
  initBalls();
  initObstacles();
  initDecoration();
  initAssistDot();
  regEvent();

  if (eng::TMXObjectGroup* lead = _map->getObjectGroup("lead")) {
    const eng::ValueMap& target = lead->getObject("yindao");
    if (!target.empty()) {
      guideArrow(_cueBall->getPosition(), eng::Vec2(static_cast<float>(intOf(target, "x")),
                                                    static_cast<float>(intOf(target, "y"))));
    }
  }

  initPropSprites();
  return true;
}

void GameMapLayer::initAimSprites() {
  _touchCircle = eng::Sprite::create("images/circle.png");
  _touchCircle->setPosition(0, 0);
  _touchCircle->setVisible(false);
  _map->addChild(_touchCircle, 98);

  _arrow = eng::Sprite::create("maps/arrow_0.png");
  _arrow->setPosition(0, 0);
  _arrow->setVisible(false);
  // Anchored at its left edge, the arrow stays on the cue ball while scaleX stretches it towards
  // the target.
  _arrow->setAnchorPoint(eng::Vec2(0, 0.5f));
  _arrow->setShader(eng::ShaderCache::getInstance().getFragmentShader("shaders/arrow_fade.fsh"));
  _arrow->setUniformFloat("power", 0);
  _map->addChild(_arrow, 98);

  // These four are parked off the field and just hold their frames; transArrow copies one of them
  // to _arrow.
  for (int i = 0; i < 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "maps/arrow_%d.png", i);
    _arrowSkins[i] = eng::Sprite::create(name);
    _arrowSkins[i]->setPosition(-100, -100);
    _map->addChild(_arrowSkins[i]);
  }

  _hammerEffect = spriteOf("hammer_efct_act_0.png");
  _hammerEffect->setPosition(-100, -100);
  _map->addChild(_hammerEffect);
}

void GameMapLayer::initPropSprites() {
  // Both buttons wait at x −100 until placeHandButtons brings them in. Acting on ENDED alone means
  // that a press that is cancelled has no effect.
  auto makeButton = [this](const std::string& frame, std::function<void()> onEnd) {
    eng::ui::Button* b = eng::ui::Button::create(frame, frame, frame, eng::ui::TextureResType::PLIST);
    b->setPosition(eng::Vec2(-100, 0));
    b->setPressedActionEnabled(true);
    b->setScale(1.5f);
    b->addTouchEventListener([onEnd](eng::Ref*, eng::ui::Widget::TouchEventType type) {
      if (type == eng::ui::Widget::TouchEventType::ENDED) onEnd();
    });
    _map->addChild(b, 99);
    return b;
  };
  _btnYes = makeButton("prop_hand_yes.png", [this] { btnPropHandYes(); });
  _btnNo = makeButton("prop_hand_no.png", [this] { btnPropHandNo(); });

  _hammer = spriteOf("UI_daoju_xingxing.png");
  // The lower right corner is the pivot of the swing; hammerStrike and usePropHammer compute their
  // positions for this anchor.
  _hammer->setAnchorPoint(eng::Vec2(1, 0));
  _hammer->setPosition(-100, 0);
  _hammer->setGlobalZOrder(99);
  _map->addChild(_hammer);
}

// --- balls ------------------------------------------------------------------------------------

void GameMapLayer::initBalls() {
  // Counts target balls alone and rises after a successful creation, so a ball's index equals its
  // place in _balls. The cue ball stays out of that list, which is why loops over _balls handle it
  // separately.
  int targetIdx = 0;
  for (const eng::Value& v : _map->getObjectGroup("Role")->getObjects()) {
    const eng::ValueMap& object = v.asValueMap();
    eng::Vec2 pos(static_cast<float>(intOf(object, "x")), static_cast<float>(intOf(object, "y")));
    std::string name = eng::valueAt(object, "name").asString();
    Ball* ball = nullptr;
    int z = 98;
    if (name == "muqiu") {
      ball = Ball::createWithType(BALL_RED);
      if (!ball) continue;
      _cueBall = ball;
      // First value of the record position; onTouchEnded renews it before a free shot.
      ball->setRecordPosition(pos);
      ball->setPlayerBall();
      ball->setBallIdx(Ball::kPlayerIdx);
      z = 99;
    } else {
      // A name not listed here makes a plain green ball rather than an error.
      BallColor kind = BALL_GREEN;
      if (name == "blackball") kind = BALL_BLACK;
      else if (name == "qitaqiu_big") kind = BALL_GREEN_BIG;
      else if (name == "qitaqiu_small") kind = BALL_GREEN_SMALL;
      else if (name == "qitaqiu_yuan") kind = BALL_BROWN;
      else if (name == "qitaqiu_shan") kind = BALL_PINK;
      ball = Ball::createWithType(kind);
      if (!ball) continue;
      ball->setBallIdx(targetIdx++);
      // The stored type is one higher than the map's id: dropID −1 becomes 0, dropID 0 becomes 1.
      ball->setDropItemType(intOf(object, "dropID") + 1);
      ball->setDropProbability(intOf(object, "dropchance"));
      ball->setDropNum(intOf(object, "dropnum"));
      if (kind == BALL_PINK) ball->scanRangeRotateTo(intOf(object, "direction"));
      // Balls with a scan range lie one step below the other targets, and the cue ball at 99 lies
      // above them both.
      z = (kind == BALL_BROWN || kind == BALL_PINK) ? 97 : 98;
      _balls.emplace_back(ball);
    }
    ball->setPosition(pos);
    _map->addChild(ball, z);
  }
}

// --- obstacles --------------------------------------------------------------------------------

void GameMapLayer::initObstacles() {
  for (const eng::Value& v : _map->getObjectGroup("coll")->getObjects()) {
    const eng::ValueMap& object = v.asValueMap();
    eng::Vec2 pos(static_cast<float>(intOf(object, "x")), static_cast<float>(intOf(object, "y")));
    std::string name = eng::valueAt(object, "name").asString();
    std::vector<eng::Vec2> points;
    for (const eng::Value& p : eng::valueAt(object, "points").asValueVector()) {
      const eng::ValueMap& pm = p.asValueMap();
      points.emplace_back(static_cast<float>(intOf(pm, "x")), static_cast<float>(intOf(pm, "y")));
    }
    // Any name other than these two gives a Coll polygon. A polygon that cannot be created is left
    // out and the level loads without it.
    ObsType type = ObsType::Coll;
    if (name == "qiang") type = ObsType::Wall;
    else if (name == "shadi") type = ObsType::Sand;
    ObsPolygon* polygon = ObsPolygon::createWithVecAndType(points, type);
    if (!polygon) continue;
    polygon->fix(pos);
    _map->addChild(polygon);
    _obstacles.emplace_back(polygon);
  }

  for (const eng::Value& v : _map->getObjectGroup("actor")->getObjects()) {
    const eng::ValueMap& object = v.asValueMap();
    eng::Vec2 pos(static_cast<float>(intOf(object, "x")), static_cast<float>(intOf(object, "y")));
    std::string name = eng::valueAt(object, "name").asString();
    int rotation = intOf(object, "Rotation");
    int center = intOf(object, "center");
    int turn = intOf(object, "turn");
    int endX = intOf(object, "end_x");
    int endY = intOf(object, "end_y");

    Obstacle* obs = nullptr;
    // Planks leave the loop early because their "turn" has its own meaning: 3 pins the plank so
    // that it swings, 1 and 2 leave it as created, and other values call hindNail(). It is placed
    // and added to the map before pinPlank, which reads its position.
    if (name == "plank") {
      Plank* plank = Plank::createWithCenter(center);
      if (!plank) continue;
      plank->fix(pos);
      _map->addChild(plank);
      _obstacles.emplace_back(plank);
      if (turn == 3) {
        pinPlank(plank);
      } else if (turn != 1 && turn != 2) {
        plank->hindNail();
      }
      continue;
    }
    int z = 99;
    if (name == "ice") {
      obs = ObsIce::create();
    } else if (name == "box") {
      obs = ObsBox::create();
    } else if (name == "pao") {
      Cannon* cannon = Cannon::create();
      // Must run after _guideFlag is set. The mark makes this cannon do a single turn instead of
      // turning on.
      if (cannon && _level == 51 && _guideFlag) cannon->setBeGuide(true);
      obs = cannon;
    } else if (name == "key") {
      obs = KeyHole::create();
      z = 100;
    } else if (name == "dilie") {
      obs = Trap::create();
      z = 96;
    } else if (name == "feng") {
      obs = Blower::createWithDirctionAndLength(rotation, 100);
    } else {
      ObsType type;
      if (name == "bottle") type = ObsType::Bottle;
      else if (name == "starfish") type = ObsType::Starfish;
      else if (name == "stone_big") type = ObsType::StoneBig;
      else if (name == "stone_small") type = ObsType::StoneSmall;
      else if (name == "hole") type = ObsType::Hole;
      else {
        eng::log("GameMapLayer: level %d: unknown actor \"%s\" skipped", _level, name.c_str());
        continue;
      }
      obs = Obstacle::createWithType(type);
      if (!obs) continue;
      obs->fix(pos);
      obs->setRotation(static_cast<float>(rotation));
      _map->addChild(obs, 99);
      // In these fields −1 means "not given". A move needs both end coordinates, so an end point
      // with −1 in either of them leaves the obstacle where it is.
      if (center != -1) obs->setCenter(center);
      if (turn == 1 || turn == 2) obs->rotateAction(turn);
      if (endX != -1 && endY != -1) obs->actionMove(eng::Vec2(static_cast<float>(endX), static_cast<float>(endY)));
      _obstacles.emplace_back(obs);
      continue;
    }
    // Shared ending for the special obstacles. Unlike the plain ones above, they take no rotation,
    // turn or movement from the map; the blower has already been given its direction.
    if (!obs) continue;
    obs->fix(pos);
    _map->addChild(obs, z);
    _obstacles.emplace_back(obs);
  }
}

// A plank with turn 3 swings about its nail: it is pinned there to an anchor of its own (a
// static body without shapes) and its body turns dynamic. The joint needs both bodies in the
// world, so it is made when the field enters the scene.
void GameMapLayer::pinPlank(Plank* plank) {
  eng::Node* anchor = eng::Node::create();
  eng::PhysicsBody* body = eng::PhysicsBody::create();
  body->setDynamic(false);
  anchor->addComponent(body);
  anchor->setPosition(plank->getPosition());
  _map->addChild(anchor);
  _anchors.emplace_back(anchor);
  // The counter makes the schedule key unique ("game_map.pin_1", "game_map.pin_2"), so that
  // several pinned planks do not share one callback.
  ++_pinnedPlanks;
  // The callback runs later, and these references keep both nodes alive until then.
  eng::RefPtr<Plank> keep(plank);
  eng::RefPtr<eng::Node> keepAnchor(anchor);
  // Runs on the first frame, when every body of the field is in the world.
  scheduleOnce(
      [this, keep, keepAnchor](float) {
        eng::PhysicsBody* plankBody = keep->getBody();
        auto* anchorBody = dynamic_cast<eng::PhysicsBody*>(keepAnchor->getComponent(eng::PhysicsBody::COMPONENT_NAME));
        // If a body or its world is missing, the joint is not made and the plank stays as it was
        // created.
        if (!_world || !plankBody || !anchorBody || !plankBody->getWorld() || !anchorBody->getWorld()) return;
        eng::Vec2 worldPos = keep->getParent()->convertToWorldSpace(keep->getPosition()) +
                             eng::Director::getInstance()->getVisibleOrigin();
        eng::PhysicsJointPin* joint = eng::PhysicsJointPin::create(anchorBody, plankBody, worldPos);
        if (!joint) return;
        // Comes after the joint has been created: a dynamic plank without its pin would drift off
        // at the first hit.
        plankBody->setDynamic(true);
        plankBody->setRotationEnable(true);
        _world->addJoint(joint);
        // The layer holds the joint along with the anchor for as long as it lives.
        _joints.emplace_back(joint);
        keep->startPlankUpdate();
      },
      0, "game_map.pin_" + std::to_string(_pinnedPlanks));
}

// --- decorations ------------------------------------------------------------------------------

void GameMapLayer::initDecoration() {
  for (const eng::Value& v : _map->getObjectGroup("decoration")->getObjects()) {
    const eng::ValueMap& object = v.asValueMap();
    if (eng::valueAt(object, "name").asString() != "tree_shadow") continue;
    float x = static_cast<float>(intOf(object, "x"));
    float y = static_cast<float>(intOf(object, "y"));
    // The holder is fully transparent and serves as a common pivot: moving or turning it carries
    // the three shadow parts along.
    eng::Sprite* holder = spriteOf("prop_hand_no.png");
    holder->setOpacity(0);
    _map->addChild(holder);
    const float rotations[3] = {30, 0, -30};
    std::vector<eng::Sprite*> parts;
    for (int i = 0; i < 3; ++i) {
      eng::Sprite* part = spriteOf("shadow_tree_" + std::to_string(i) + ".png");
      part->setAnchorPoint(eng::Vec2(1, 0.5f));
      part->setRotation(rotations[i]);
      // Sways 5° one way in 3 s and back in 1 s, so each round ends at the starting angle and the
      // part does not creep.
      part->runAction(eng::RepeatForever::create(
          eng::Sequence::create(eng::RotateBy::create(3, 5), eng::RotateBy::create(1, -5))));
      holder->addChild(part);
      parts.push_back(part);
    }
    // In the left half the fan is turned to face the other way, with its parts flipped to match.
    // With a visible width of 640, x = 100 puts the holder at 0, while x = 600 puts it at 700.
    if (x < _visibleSize.width * 0.5f) {
      for (eng::Sprite* part : parts) part->setFlippedY(true);
      holder->setRotation(180);
      holder->setPosition(x - 100, y);
    } else {
      holder->setPosition(x + 100, y);
    }
  }
}

void GameMapLayer::guideArrow(const eng::Vec2& from, const eng::Vec2& to) {
  _guideArrow = eng::Node::create();
  _map->addChild(_guideArrow, 50);
  eng::Vec2 d = to - from;
  float a = angleOf(d);
  // One arrow per 30 points: a distance of 300 gives 10 arrows, one below 30 gives none.
  int n = static_cast<int>(d.length() / 30);
  eng::Vec2 dir = d.getNormalized();
  for (int i = 0; i < n; ++i) {
    eng::Sprite* arrow = spriteOf("guide_arrow.png");
    arrow->setPosition(from + dir * (static_cast<float>(i) * 30));
    arrow->setRotation(90 - a);
    // First each arrow finishes the path from its own place, then it repeats the whole path from
    // the start. Both legs run at 30 points per 0.7 s: with n = 10, arrow 4 covers its remaining
    // 180 points in 4.2 s and a full round of 300 takes 7 s. The equal speed keeps the gaps
    // constant.
    auto* loop = eng::Repeat::create(
        eng::Sequence::create(eng::Place::create(from), eng::MoveTo::create(static_cast<float>(n) * 0.7f, to)),
        static_cast<unsigned>(n * 10));
    arrow->runAction(eng::Sequence::create(eng::MoveTo::create(static_cast<float>(n - i) * 0.7f, to), loop));
    _guideArrow->addChild(arrow);
  }
}

// --- events -----------------------------------------------------------------------------------

void GameMapLayer::regCustemEvent(const std::string& name, std::function<void(eng::EventCustom*)> handler) {
  registerCustomEvent(this, name, std::move(handler));
}

void GameMapLayer::removeAfterAction(eng::Node* node) {
  if (node) node->removeFromParent();
}

void GameMapLayer::registTouchEvent() {
  _touchListener = eng::EventListenerTouchOneByOne::create();
  // A touch accepted by onTouchBegan is kept from the listeners behind this one.
  _touchListener->setSwallowTouches(true);
  _touchListener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
  _touchListener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
  _touchListener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
  _touchListener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { onTouchCancelled(t, e); };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void GameMapLayer::regEvent() {
  registTouchEvent();
  using Handler = void (GameMapLayer::*)(eng::EventCustom*);
  // Wraps a member function as a handler, so that the table below needs one line per message.
  auto reg = [this](const char* name, Handler handler) {
    regCustemEvent(name, [this, handler](eng::EventCustom* e) { (this->*handler)(e); });
  };
  reg(kEvtDefeat, &GameMapLayer::powerDown);
  reg(kEvtTouchEnableTrue, &GameMapLayer::touchEnableTrue);
  reg(kEvtUsePropHammer, &GameMapLayer::usePropHammer);
  reg(kEvtUsePropHand, &GameMapLayer::usePropHand);
  reg(kEvtUsePropMushroom, &GameMapLayer::usePropLine);
  reg(kEvtBallFallWaves, &GameMapLayer::eventShowWaves);
  reg(kEvtTransArrow, &GameMapLayer::transArrow);
  reg(kEvtGuideHammerHit, &GameMapLayer::eventGuideHammerHit);
  reg(kEvtGuideHandPutdown, &GameMapLayer::eventGuideHandPut);
  reg(kEvtGameWin, &GameMapLayer::eventGameWin);
  reg(kEvtRedBallInCannon, &GameMapLayer::eventRedBallInCannon);
  reg(kEvtGuideHandYes, &GameMapLayer::eventGuideHandYes);
  reg(kEvtSkillYellowWave, &GameMapLayer::eventSkillYellowWave);
  reg(kEvtSkillPurpleEffect, &GameMapLayer::eventSkillPurpleEffect);
  // These two handlers serve a single tutorial level each and are not registered elsewhere.
  if (_level == 1) reg(kEvtHideRedLine, &GameMapLayer::eventHideRedLine);
  if (_level == 51) reg(kEvtGuideClickCannon, &GameMapLayer::guideLv51_2);
}

// --- turn start and end of play ---------------------------------------------------------------

void GameMapLayer::touchEnableTrue(eng::EventCustom*) {
  // The pink balls turn their range first, so the tests below work with the range for this turn.
  int active = 0;
  for (auto& ball : _balls) {
    if (ball->getBallColor() == BALL_PINK) ball->scanRangeRotate();
    if (ball->getActivity()) ++active;
  }
  if (_goalKind == 1) MsgManager::getInstance()->sendMsg(kEvtSurplusBallNum, active);
  if (!_cueBall) return;

  // Scan-range balls act before the player: a lost one (inactive) no longer does.
  eng::Vec2 p = _cueBall->getPosition();
  // The first ball in list order that sees the cue ball acts, and the function returns. Touch
  // stays closed on that path; another turn-start message is needed before the player can shoot.
  for (auto& ball : _balls) {
    if (!ball->getActivity()) continue;
    BallColor kind = ball->getBallColor();
    if (kind == BALL_PINK && ball->posInScanRange(p)) {
      _cueBall->deleteOrReset();
      return;
    }
    if (kind == BALL_BROWN && ball->posInScanRange(p)) {
      ball->chargeAt(p);
      return;
    }
  }
  // Reached when the cue ball is in nobody's range: a pink ball may then charge at a black one,
  // which also uses up this turn start.
  for (auto& pink : _balls) {
    if (pink->getBallColor() != BALL_PINK || !pink->getActivity()) continue;
    for (auto& black : _balls) {
      if (black->getBallColor() != BALL_BLACK || !black->getActivity()) continue;
      if (pink->posInScanRange(black->getPosition())) {
        pink->chargeAt(black->getPosition());
        return;
      }
    }
  }
  // Traps advance when the turn really goes to the player, not when one of the balls above acted
  // instead.
  for (auto& obs : _obstacles) {
    if (obs->getObsType() == ObsType::Trap) static_cast<Trap*>(obs.get())->updateState();
  }
  _touchEnabled = true;
  _cueBall->showTouchLight();
}

// _powerDown is needed besides _touchEnabled, because a late turn start or the cannon's timer can
// set _touchEnabled again. onTouchBegan refuses touches until gameRevive clears _powerDown.
void GameMapLayer::powerDown(eng::EventCustom*) {
  _touchEnabled = false;
  _powerDown = true;
}

void GameMapLayer::eventGameWin(eng::EventCustom*) {
  _powerDown = true;
  _touchEnabled = false;
  // The balls are hidden and taken out of the physics but stay in their lists, so pointers and
  // loops that use them remain valid.
  for (auto& ball : _balls) {
    ball->setVisible(false);
    ball->setPhyState(false);
  }
  if (_cueBall) {
    _cueBall->setPhyState(false);
    _cueBall->setVisible(false);
  }
  for (auto& obs : _obstacles) obs->setCollsionEnable(false);
}

// For goal kind 1 the field returns to the state recorded before the last free shot in
// onTouchEnded. For other goals play goes on from where the balls lie.
void GameMapLayer::gameRevive() {
  _touchEnabled = true;
  _powerDown = false;
  if (_goalKind != 1) return;
  for (auto& ball : _balls) ball->resetToLastState();
  if (_cueBall) _cueBall->resetToLastState();
  for (auto& obs : _obstacles) obs->resetToLastState();
}

// --- aiming -----------------------------------------------------------------------------------

eng::Vec2 GameMapLayer::toMap(const eng::Vec2& worldPoint) const { return _map->convertToNodeSpace(worldPoint); }

bool GameMapLayer::onTouchBegan(eng::Touch* touch, eng::Event*) {
  // _touchInProgress keeps a second finger from starting another pull during the first.
  if (!_touchEnabled || _touchInProgress || _powerDown) return false;
  if (_ballInCannon) return true;  // the release fires the cannon
  eng::Vec2 world = touch->getLocation();
  _touchStart = toMap(world);
  _touchInProgress = true;
  // Props act on the touch itself. Returning false means that no move or release follows for this
  // touch, so _touchInProgress has to be cleared here.
  if (_hammerMode || _handMode) {
    if (_hammerMode) {
      handleHammerTap(_touchStart, world);
    } else {
      handleHandTap(_touchStart);
    }
    _touchInProgress = false;
    return false;
  }
  if (!_cueBall) {
    _touchInProgress = false;
    return false;
  }
  _pullStarted = false;
  _arrow->setPosition(_cueBall->getPosition());
  _arrow->setRotation(-angleOf(_cueBall->getPosition() - _touchStart));
  _touchCircle->setPosition(_touchStart);
  _touchCircle->setVisible(true);
  _arrow->setUniformFloat("power", 0);
  _cueBall->hideTouchLight();
  return true;
}

void GameMapLayer::onTouchMoved(eng::Touch* touch, eng::Event*) {
  if (_ballInCannon || !_cueBall) return;
  eng::Vec2 p = toMap(touch->getLocation());
  float d = p.distance(_touchStart);
  // Beyond kMaxPull the direction is kept and the length cut, so pulling further adds no force.
  if (d > kMaxPull) p = _touchStart + (p - _touchStart).getNormalized() * kMaxPull;
  // Points against the finger's movement, as with a slingshot: pulling down shoots up.
  _pull = _touchStart - p;
  float rotation = -angleOf(_pull);
  // The tutorial shows a fixed direction whatever the finger does: up on level 1, left on level 4,
  // steeply up and a little to the right on level 51. The fixed impulses in onTouchEnded belong to
  // these directions and have to be changed with them.
  if (_guideFlag) {
    if (_level == 1) rotation = -90;
    else if (_level == 4) rotation = -180;
    else if (_level == 51) rotation = -80;
  }
  _arrow->setRotation(rotation);
  // Too short for a shot; onTouchEnded treats a release below this distance as a cancelled pull.
  if (d <= kMinPull) {
    _arrow->setVisible(false);
    return;
  }
  _arrow->setVisible(true);
  // The sound and the messages come once per pull, although this handler runs for every movement.
  if (!_pullStarted) {
    _pullStarted = true;
    Audio::getInstance()->playEffect(EFF_GAME_PULL);
    MsgManager::getInstance()->sendMsg(kEvtHideSkillBanner);
    if (_level == 1 || _level == 2 || _level == 15) MsgManager::getInstance()->sendMsg(kEvtGuidePullDone);
  }
  // Starts at 0 at the shortest valid pull, so the arrow begins at scale 0.3; a power of 0.5 gives
  // 1.3.
  float power = _pull.length() / kMaxPull - kMinPull / kMaxPull;
  _arrow->setScaleX(2 * power + 0.3f);
  _arrow->setUniformFloat("power", power);
  if (_aimingLine) {
    // The line is laid again from the first dot on each move; without the reset the new dots would
    // continue after the old ones. The negated rotation is the counter-clockwise angle that
    // drawDotLine expects.
    _dotIdx = 0;
    hideAssistDot();
    drawDotLine(_map->convertToWorldSpace(_cueBall->getPosition()), -rotation, _lineLength);
  }
  _cueBall->pullBall();
  updateAfraid(rotation, power);
}

void GameMapLayer::updateAfraid(float rotation, float power) {
  // Half the opening of the cone in which black balls take fright. It narrows as the pull grows:
  // 40° at power 0, 20° at power 0.8.
  float half = 40 - 25 * power;
  float theta = -rotation;
  for (auto& ball : _balls) {
    if (ball->getBallColor() != BALL_BLACK) continue;
    float a = angleOf(ball->getPosition() - _cueBall->getPosition());
    // Compared as a difference of directions, so that the cone also works across ±180°.
    if (std::fabs(angleDiff(a, theta)) < half) {
      ball->afraidAct();
    } else {
      ball->afraidActDone();
    }
  }
}

void GameMapLayer::fire(const eng::Vec2& impulse) { _cueBall->applyImpulse(impulse); }

void GameMapLayer::onTouchEnded(eng::Touch* touch, eng::Event*) {
  _arrow->setVisible(false);
  _touchCircle->setVisible(false);
  _touchInProgress = false;
  if (!_cueBall) return;
  // With the ball in the cannon the release alone counts, wherever it happens. The function
  // returns before the pull is measured and before the step message is sent.
  if (_ballInCannon && _cannon) {
    cannonFire();
    return;
  }
  eng::Vec2 end = toMap(touch->getLocation());
  float d = end.distance(_touchStart);
  // A cancelled pull undoes what aiming changed: light, dots, frightened balls and the skill
  // banner. Touch stays enabled and an aiming line stays armed, so the player can simply try
  // again.
  if (d < kMinPull) {
    _cueBall->showTouchLight();
    hideAssistDot();
    for (auto& ball : _balls) {
      if (ball->getBallColor() == BALL_BLACK) ball->afraidActDone();
    }
    if (_level == 1) MsgManager::getInstance()->sendMsg(kEvtGuidePullCancel);
    MsgManager::getInstance()->sendMsg(kEvtShowSkillBanner);
    _pullStarted = false;
    return;
  }
  // The pull is measured at the release itself, so a release that came without a move (or
  // away from the last one) shoots where the finger let go.
  if (d > kMaxPull) end = _touchStart + (end - _touchStart).getNormalized() * kMaxPull;
  _pull = _touchStart - end;

  bool guided = _guideFlag && (_level == 1 || _level == 4 || _level == 51);
  // A guided shot ignores the length and direction of the pull and uses a fixed impulse. Clearing
  // _guideFlag makes the next shot a free one.
  if (guided) {
    if (_guidedShots == 0) {
      if (_level == 1) fire(eng::Vec2(0, 2500));
      else if (_level == 4) fire(eng::Vec2(-2500, 0));
      else {
        fire(eng::Vec2(250, 2500));
        MsgManager::getInstance()->sendMsg(kEvtGuidePullDone);
      }
    }
    _guideFlag = false;
    _guidedShots = 1;
  } else {
    // Recorded before fire(), so that gameRevive brings back the field as it was when the player
    // took aim.
    if (_goalKind == 1) {
      for (auto& ball : _balls) ball->recordState();
      for (auto& obs : _obstacles) obs->recordState();
      _cueBall->recordState();
    }
    _cueBall->setRecordPosition(_cueBall->getPosition());
    fire(_pull * kImpulsePerPull);
  }
  // The hint arrows have done their work after the first shot; the pointer is cleared so that
  // later shots skip this.
  if (_guideArrow) {
    _guideArrow->removeAllChildren();
    _guideArrow->removeFromParent();
    _guideArrow = nullptr;
  }
  Audio::getInstance()->playEffect(EFF_PULL_DONE);
  // An aiming line lasts for one shot.
  if (_aimingLine) {
    _aimingLine = false;
    hideAssistDot();
  }
  _pullStarted = false;
  // Closed until the next turn start, or until the ball has settled in a cannon.
  _touchEnabled = false;
  MsgManager::getInstance()->sendMsg(kEvtUdpateSurplusSteps);
}

void GameMapLayer::onTouchCancelled(eng::Touch*, eng::Event*) { _touchInProgress = false; }

void GameMapLayer::usePropLine(eng::EventCustom*) { _aimingLine = true; }

void GameMapLayer::transArrow(eng::EventCustom* event) {
  int skin = msgInt(event);
  // Skin numbers run from 0 to 3; others are ignored and the arrow keeps its look.
  if (skin < 0 || skin > 3 || !_arrowSkins[skin]) return;
  _arrow->setSpriteFrame(_arrowSkins[skin]->getSpriteFrame());
}

void GameMapLayer::eventShowWaves(eng::EventCustom* event) {
  Ball* ball = msgObject<Ball>(event);
  if (!ball || !ball->getParent()) return;
  Audio::getInstance()->playEffect(EFF_FALL_WATER);
  eng::Sprite* wave = spriteOf("wave_0.png");
  // The ball lives in the map and the wave in the background, so the point goes through world
  // space. As a child of the background the wave is drawn on the water, below the field.
  wave->setPosition(_background->convertToNodeSpace(ball->getParent()->convertToWorldSpace(ball->getPosition())));
  _background->addChild(wave);
  if (eng::Animate* play = frameAnimate("wave", 0.07f)) {
    wave->runAction(eng::Sequence::create(play, eng::RemoveSelf::create()));
  } else {
    // Without frames there would be no action to remove the sprite later.
    wave->removeFromParent();
  }
}

void GameMapLayer::eventHideRedLine(eng::EventCustom*) {
  if (UserData::getInstance()->getGuideLvState(1) || _balls.empty()) return;
  // Lets the first target ball drop after ContactLogic has stopped it at the red line. Once the
  // tutorial is done, the message has no effect.
  Ball* first = _balls.front().get();
  first->setIsKilledByHand(true);
  first->deleteOrReset();
}

void GameMapLayer::eventSkillYellowWave(eng::EventCustom* event) {
  if (!_cueBall) return;
  auto* source = msgObject<eng::Node>(event);
  float rotation = source ? source->getRotation() : 0;
  eng::Sprite* wave = spriteOf("yellow_wave.png");
  wave->setRotation(rotation);
  // With the anchor near the lower edge, the threefold stretch goes mainly forward, away from the
  // cue ball.
  wave->setAnchorPoint(eng::Vec2(0.5f, 0.2f));
  wave->setPosition(_cueBall->getPosition());
  wave->setGlobalZOrder(99);
  _map->addChild(wave);
  // (0, 200) turned clockwise by the wave's rotation.
  eng::Vec2 move = rotateDeg(eng::Vec2(0, 200), -rotation);
  wave->runAction(eng::Sequence::create(
      eng::Spawn::create(eng::MoveBy::create(0.2f, move), eng::ScaleTo::create(0.2f, 1, 3), eng::FadeOut::create(0.2f)),
      eng::RemoveSelf::create()));
}

// --- cannon -----------------------------------------------------------------------------------

void GameMapLayer::eventRedBallInCannon(eng::EventCustom* event) {
  _cannon = msgObject<Cannon>(event);
  _ballInCannon = true;
  // The field was closed by the shot that brought the ball here. It opens again after 0.5 s, the
  // delay after which the cannon starts to turn, and the next touch is then a trigger and not a
  // pull.
  scheduleOnce([this](float) { _touchEnabled = true; }, 0.5f, kCannonReadyKey);
}

void GameMapLayer::cannonFire() {
  if (!_cannon || !_cueBall) return;
  float rotation = _cannon->getRotation();
  _cueBall->setScale(1);
  // Full turns and fractions are dropped: 405.6 becomes 45. Negated for the counter-clockwise
  // rotateDeg, this shoots down to the right with the force of a full pull.
  int turned = static_cast<int>(rotation) % 360;
  fire(rotateDeg(eng::Vec2(kMaxPull, 0), static_cast<float>(-turned)) * kImpulsePerPull);
  _cueBall->setInCannon(false);
  _cannon->fireAct();
  _cannon = nullptr;
  _ballInCannon = false;
  // The cue ball is on its way: the next shot waits for the turn start like any other.
  _touchEnabled = false;
}

void GameMapLayer::guideLv51_2(eng::EventCustom*) {
  // The tutorial's click fires just like a release; without a ball in the cannon it does nothing.
  if (_ballInCannon) cannonFire();
}

// --- assist line ------------------------------------------------------------------------------

eng::Vec2 GameMapLayer::getPosByAngle(float angle, float distance) {
  float r = eng::degToRad(angle);
  return eng::Vec2(distance * std::cos(r), distance * std::sin(r));
}

void GameMapLayer::initAssistDot() {
  _dotIdx = 0;
  _lineLength = kLineLength;
  _dotCount = kDotCount;
  // The dots share the line's length less 10 points: a length of 610 with 30 dots would put them
  // 20 apart.
  _dotSpacing = (_lineLength - 10) / static_cast<float>(_dotCount);
  _dotContainer = eng::Node::create();
  addChild(_dotContainer);
  // The dots are created once, hidden, and then just moved and shown, so aiming creates no
  // sprites.
  for (int i = 0; i < _dotCount; ++i) {
    eng::Sprite* dot = spriteOf("particle.png");
    dot->setVisible(false);
    _dotContainer->addChild(dot);
    _dots.emplace_back(dot);
  }
}

eng::Vec2 GameMapLayer::getContactPos(const eng::Vec2& from, const eng::Vec2& to) {
  if (!_world) return to;
  // Stays at the ray's end when nothing stops it; drawDotPath compares the result with that end to
  // recognise a free path.
  eng::Vec2 hit = to;
  Ball* cue = _cueBall.get();
  // Skips the cue ball, out zones, walls and holes; stops at anything else.
  auto anyRay = [&hit, cue](eng::PhysicsWorld&, const eng::PhysicsRayCastInfo& info, void*) {
    eng::PhysicsBody* body = info.shape ? info.shape->getBody() : nullptr;
    eng::Node* node = body ? body->getNode() : nullptr;
    if (node == cue) return true;
    if (auto* obs = dynamic_cast<Obstacle*>(node)) {
      ObsType t = obs->getObsType();
      if (t == ObsType::Coll || t == ObsType::Wall || t == ObsType::Hole) return true;
    }
    hit = info.contact;
    return false;
  };
  _world->rayCast(anyRay, from, to);
  return hit;
}

void GameMapLayer::putAssistDot(const eng::Vec2& from, const eng::Vec2& to, float angle) {
  // Rounded down: a distance of 100 with a spacing of 30 gives 3 dots, at 30, 60 and 90. The start
  // itself gets none.
  int n = static_cast<int>(static_cast<float>(static_cast<int>(from.distance(to))) / _dotSpacing);
  for (int i = 0; i < n && _dotIdx + i < _dotCount; ++i) {
    eng::Sprite* dot = _dots[static_cast<size_t>(_dotIdx + i)].get();
    dot->setPosition(_dotContainer->convertToNodeSpace(from + getPosByAngle(angle, static_cast<float>(i + 1) * _dotSpacing)));
    dot->setVisible(true);
  }
  // Moves on by n even if the pool ran out in the loop; the index then lies at or past _dotCount
  // and the next section draws nothing.
  _dotIdx += n;
}

void GameMapLayer::hideAssistDot() {
  for (auto& dot : _dots) dot->setVisible(false);
}

void GameMapLayer::drawDotLine(const eng::Vec2& start, float angle, float length) {
  // The line shows the path up to its first bounce and the reflected path after it.
  drawDotPath(start, angle, length, 1);
}

void GameMapLayer::drawDotPath(const eng::Vec2& start, float angle, float length, int bounces) {
  eng::Vec2 end = start + getPosByAngle(angle, length);
  eng::Vec2 contact = getContactPos(start, end);
  putAssistDot(start, contact, angle);
  float travelled = contact.distance(start);
  // Ends on a free path, on a used-up length or without a bounce left. The last condition limits
  // the recursion.
  if (contact == end || travelled >= length || bounces <= 0) return;

  // Probe the surface with a second ray a hair to the side; reflect about its normal.
  eng::Vec2 probe = getContactPos(start, start + getPosByAngle(angle + 0.01f, 10 * length));
  if (probe == contact) return;
  // A quarter turn of the probe about the contact gives a point on the normal. Example: a ray at
  // 45° meets a ceiling at (0, 0), coming from (−1, −1). The probe lands slightly to the left, so
  // the normal points down; beta and gamma are 45°, and the normal turned by 45° gives −45°, the
  // mirrored path. If the ray comes from the other side, beta exceeds 90° and gamma changes sign.
  eng::Vec2 normalPoint = probe.rotateByAngle(contact, eng::degToRad(90));
  float beta = angleBetween(start - contact, probe - contact);
  float gamma = angleBetween(start - contact, normalPoint - contact);
  if (beta > 90) gamma = -gamma;
  eng::Vec2 q = normalPoint.rotateByAngle(contact, eng::degToRad(gamma));
  float reflected = angleOf(q - contact);
  // Starts 4 points off the surface so that the next ray does not hit it again at once, and gets
  // what is left of the length.
  drawDotPath(contact + getPosByAngle(reflected, 4), reflected, length - travelled, bounces - 1);
}

// --- hammer ------------------------------------------------------------------------------------

void GameMapLayer::usePropHammer(eng::EventCustom* event) {
  // The same message takes the hammer out and puts it back.
  _hammerMode = !_hammerMode;
  _hammer->setVisible(_hammerMode);
  _hammer->setOpacity(255);
  if (auto* box = msgObject<eng::Node>(event)) {
    eng::Vec2 world = box->getParent() ? box->getParent()->convertToWorldSpace(box->getPosition()) : box->getPosition();
    eng::Size size = _hammer->getContentSize();
    // The anchor is the lower right corner, so adding half the size puts the hammer's middle on
    // the middle of the sender's node.
    _hammer->setPosition(toMap(world + eng::Vec2(size.width / 2, -size.height / 2)));
  }
  // Hammer and hand exclude each other; giving up the hand also returns the cue ball to its saved
  // place.
  if (_handMode) giveUpHand();
  _handMode = false;
}

// The hit tests use the world point, the "not allowed" sign the map point. A tap that meets
// nothing leaves the hammer ready.
void GameMapLayer::handleHammerTap(const eng::Vec2& mapPoint, const eng::Vec2& worldPoint) {
  for (auto& ball : _balls) {
    if (!ball->getActivity() || !ball->touchInBall(worldPoint)) continue;
    if (ball->getBallColor() == BALL_BLACK) {
      showCantPutBall(mapPoint);  // black balls cannot be hammered; the hammer stays ready
    } else {
      hammerHitBall(ball.get());
    }
    return;  // one strike per tap: a ball under the tap shields the key hole behind it
  }
  for (auto& obs : _obstacles) {
    if (obs->getObsType() != ObsType::KeyHole) continue;
    auto* hole = static_cast<KeyHole*>(obs.get());
    // A hole without its key is no target, so the tap does not use up the hammer on it.
    if (hole->getKeyState() && hole->touchInCloud(worldPoint)) {
      hammerHitKeyHole(hole);
      return;
    }
  }
}

void GameMapLayer::hammerStrike(const eng::Vec2& target, std::function<void()> impact) {
  eng::Size size = _hammer->getContentSize();
  _hammer->stopAllActions();
  _hammer->setVisible(true);
  _hammer->setOpacity(255);
  // The first move brings the hammer's upper left corner to 10 points above the target. The impact
  // follows after 0.4 + 0.2 + 0.2 = 0.8 s, at the end of the swing, and the whole sequence takes
  // 1.6 s.
  _hammer->runAction(eng::Sequence::create(
      eng::MoveTo::create(0.4f, target + eng::Vec2(size.width, 10 - size.height)), eng::RotateBy::create(0.2f, 90),
      eng::RotateBy::create(0.2f, -90), eng::CallFunc::create(std::move(impact)), eng::RotateBy::create(0.2f, 10),
      eng::RotateBy::create(0.2f, -10), eng::FadeOut::create(0.4f)));
  // Ended here and not at the impact, so that a second tap during the swing starts no second
  // strike.
  _hammerMode = false;
  _touchInProgress = false;
  MsgManager::getInstance()->sendMsg(kEvtUsePropHammerDone);
}

void GameMapLayer::hammerHitBall(Ball* ball) {
  if (!ball) return;
  // The impact comes 0.8 s later; the reference keeps the ball alive until then. The position is
  // the one at the tap.
  eng::RefPtr<Ball> keep(ball);
  eng::Vec2 pos = ball->getPosition();
  hammerStrike(pos, [this, keep, pos] {
    keep->killBall();
    landShake();
    hammerEffectAct(pos);
    Audio::getInstance()->playEffect(EFF_HAMMER_HIT);
  });
}

void GameMapLayer::hammerHitKeyHole(KeyHole* keyHole) {
  if (!keyHole) return;
  eng::RefPtr<KeyHole> keep(keyHole);
  eng::Vec2 pos = keyHole->getPosition();
  hammerStrike(pos, [this, keep, pos] {
    // Cleared before the message goes out. It is the same message that a ball's delivery sends, so
    // both ways of getting a key are counted alike.
    keep->setKeyState(false);
    MsgManager::getInstance()->sendMsg(kEvtGetAKey, keep.get());
    landShake();
    hammerEffectAct(pos);
    Audio::getInstance()->playEffect(EFF_HAMMER_HIT);
  });
}

void GameMapLayer::landShake() {
  eng::Size size = _map->getContentSize();
  // Half of the 5 % that the map loses in size. A map of 640 by 960 moves by (16, 24) while it
  // shrinks, so it seems to shrink about its centre; the second half takes both changes back.
  eng::Vec2 d(size.width * 0.5f * 0.05f, size.height * 0.5f * 0.05f);
  _map->runAction(eng::Sequence::create(
      eng::EaseOut::create(eng::Spawn::create(eng::ScaleTo::create(0.1f, 0.95f), eng::MoveBy::create(0.1f, d)), 3),
      eng::EaseIn::create(eng::Spawn::create(eng::ScaleTo::create(0.1f, 1), eng::MoveBy::create(0.1f, -d)), 3)));
}

void GameMapLayer::hammerEffectAct(const eng::Vec2& position) {
  // One sprite serves all hits, so a fade still running from the last one must be stopped before
  // it is shown again.
  _hammerEffect->stopAllActions();
  _hammerEffect->setSpriteFrame("hammer_efct_act_0.png");
  _hammerEffect->setOpacity(255);
  _hammerEffect->setPosition(position);
  eng::Sprite* effect = _hammerEffect;
  _hammerEffect->runAction(eng::Sequence::create(
      eng::DelayTime::create(0.3f), eng::CallFunc::create([effect] { effect->setSpriteFrame("hammer_efct_act_1.png"); }),
      eng::DelayTime::create(0.3f), eng::FadeOut::create(1.5f)));
}

void GameMapLayer::showCantPutBall(const eng::Vec2& position) {
  eng::Sprite* sign = spriteOf("backball_cant.png");
  sign->setPosition(position);
  _map->addChild(sign);
  // The sign stands for 0.5 s, fades for 0.5 s and removes itself, so no pointer to it is kept.
  sign->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::FadeOut::create(0.5f), eng::RemoveSelf::create()));
}

void GameMapLayer::eventGuideHammerHit(eng::EventCustom*) {
  // The tutorial strikes the first target ball directly, without the tap and colour tests of
  // handleHammerTap.
  if (!_balls.empty()) hammerHitBall(_balls.front().get());
}

void GameMapLayer::eventSkillPurpleEffect(eng::EventCustom*) {
  landShake();
  if (_cueBall) hammerEffectAct(_cueBall->getPosition());
}

// --- hand -------------------------------------------------------------------------------------

void GameMapLayer::usePropHand(eng::EventCustom*) {
  _handMode = !_handMode;
  _hammerMode = false;
  _hammer->setVisible(false);
  if (!_cueBall) return;
  if (_handMode) {
    // Saved for giveUpHand. With its physics off, the cue ball can be moved across the field
    // without touching anything.
    _savedCuePosition = _cueBall->getPosition();
    _cueBall->setPhyState(false);
  } else {
    // The HUD took the hand back: the field gives it up as the "no" button would.
    _handMode = true;
    giveUpHand();
  }
}

// Puts the cue ball back and sends no message: when the HUD takes the hand back it needs no
// answer, and btnPropHandNo sends the message itself.
void GameMapLayer::giveUpHand() {
  parkHandButtons();
  _handMode = false;
  if (!_cueBall) return;
  _cueBall->setPosition(_savedCuePosition);
  _cueBall->setPhyState(true);
}

void GameMapLayer::parkHandButtons() {
  _btnYes->setPosition(eng::Vec2(-100, 0));
  _btnNo->setPosition(eng::Vec2(-100, 0));
}

void GameMapLayer::placeHandButtons(const eng::Vec2& mapPoint) {
  _btnYes->setPosition(mapPoint + eng::Vec2(70, 0));
  _btnNo->setPosition(mapPoint + eng::Vec2(-70, 0));
  // The ball moves to the tapped place at once. Another tap moves it again, and the yes button
  // merely confirms where it lies.
  _cueBall->setPosition(mapPoint);
}

void GameMapLayer::handleHandTap(const eng::Vec2& mapPoint) {
  if (!_cueBall) return;
  for (auto& ball : _balls) {
    if (!ball->getActivity()) continue;
    // Asks for a gap of more than 5 points between the edges: with two radii of 20, a distance of
    // 45 is refused and 46 accepted. A refused tap leaves ball and buttons where they were.
    if (ball->getPosition().distance(mapPoint) <= ball->getRadius() + _cueBall->getRadius() + 5) {
      showCantPutBall(mapPoint);
      return;
    }
  }
  placeHandButtons(mapPoint);
}

void GameMapLayer::btnPropHandYes() {
  parkHandButtons();
  _handMode = false;
  // The ball keeps its new place and rejoins the physics; the saved position is not used on this
  // path.
  if (_cueBall) _cueBall->setPhyState(true);
  MsgManager::getInstance()->sendMsg(kEvtUsePropHandDone);
}

void GameMapLayer::btnPropHandNo() {
  giveUpHand();
  MsgManager::getInstance()->sendMsg(kEvtUsePropHandFailed);
}

void GameMapLayer::eventGuideHandPut(eng::EventCustom*) {
  if (!_cueBall) return;
  eng::Rect visible(eng::Director::getInstance()->getVisibleOrigin(), _visibleSize);
  eng::Vec2 centre(visible.getMidX(), visible.getMidY());
  // The tutorial puts the ball 200 points below the middle of the screen, converted to map space
  // as a tap would be.
  placeHandButtons(toMap(centre + eng::Vec2(0, -200)));
}

void GameMapLayer::eventGuideHandYes(eng::EventCustom*) { btnPropHandYes(); }

}  // namespace qv
