/*
 * Builds the stage in init() and then lets six one-shot timers play the acts, from the mud at 0.5
 * s to the yellow ball at 6.0 s. The acts share the layer's sprite pointers: init() makes the red
 * and green balls, mudAct() the mud and clearingAct() the yellow ball, which yellowAct() sends
 * past the other two. Places are kept as fractions and multiplied by _mapSize. The parasol's last
 * action calls close(), which ends the scene 10.1 s after creation.
 */
#include "game/ui/CGNewSkill.h"

#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Shader.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/tmx/TMXTiledMap.h"
#include "game/core/MsgManager.h"

namespace qv {

namespace {
constexpr const char* kBar = "images/CG_KC_hbg.png";
constexpr const char* kMudBase = "images/CG_NewSkill_ni_";
constexpr const char* kSpeech = "images/CG_KC_qiubg.png";
constexpr const char* kHelper = "images/CG_KC_huangzhang.png";
constexpr const char* kMonster = "images/CG_NewSkill_xiaomeita.png";
constexpr const char* kArrow = "maps/arrow_0.png";
constexpr const char* kArrowShader = "shaders/arrow_fade.fsh";
constexpr const char* kFlash = "images/CG_NewSkill_shankai.png";
constexpr const char* kExclamation = "images/gantanhao.png";
constexpr const char* kYellowBall = "images/CG_NewSkill_huangqiu.png";
constexpr const char* kYellowFace = "images/CG_NewSkill_face_1.png";
constexpr const char* kParasol = "images/CG_NewSkill_jiangluosan.png";
constexpr const char* kWave = "yellow_wave.png";
constexpr int kBarZ = 100;

// The stage, as fractions of the map: the red ball starts low on the left, the mud lies across
// its way, the green ball waits beyond it.
const eng::Vec2 kRedStart{0.30f, 0.28f};
const eng::Vec2 kMudSpot{0.48f, 0.52f};
const eng::Vec2 kGreenSpot{0.68f, 0.76f};
const eng::Vec2 kYellowEntry{-0.15f, 0.28f};

// The direction of the shot, from the red ball's start through the mud.
eng::Vec2 shotDirection() {
  // With the present spots d is (0.18, 0.24) and its length 0.30, so the result is (0.6, 0.8).
  // Equal spots would give length 0; the upward vector then avoids dividing by zero.
  eng::Vec2 d = kMudSpot - kRedStart;
  const float len = d.length();
  return len > 0 ? d / len : eng::Vec2(0, 1);
}
}  // namespace

CGNewSkill* CGNewSkill::create() {
  auto* layer = new CGNewSkill();
  if (!layer->init()) {
    // A layer whose init() fails is deleted directly, since it has not been handed to the
    // autorelease pool yet.
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool CGNewSkill::init() {
  eng::Director* director = eng::Director::getInstance();
  const eng::Size visible = director->getVisibleSize();
  if (!eng::LayerColor::initWithColor(eng::Color4B(62, 170, 255, 255), visible.width, visible.height)) return false;
  setName("CGNewSkill");

  auto* touch = eng::EventListenerTouchOneByOne::create();
  touch->setSwallowTouches(true);
  touch->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
  director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);

  // A map that cannot be read leaves the stage bare; the scene still plays and ends on time.
  _map = eng::TMXTiledMap::create(kMap);
  if (_map) {
    const eng::Size tiles = _map->getMapSize();
    _mapSize = eng::Size(tiles.width * kTileSize, tiles.height * kTileSize);
    _map->setPosition((visible.width - _mapSize.width) / 2, (visible.height - _mapSize.height) / 2);
    addChild(_map);
  } else {
    // With no map the layer itself is the stage, so the fractions are taken of the visible area
    // instead.
    _mapSize = visible;
  }

  // Letterbox: one bar slides down from the top edge, one up from the bottom edge.
  for (bool top : {true, false}) {
    eng::Sprite* bar = eng::Sprite::create(kBar);
    const float h = bar->getContentSize().height;
    bar->setScaleX(bar->getContentSize().width > 0 ? visible.width / bar->getContentSize().width : 1.0f);
    // The bar's bright edge faces the picture on both.
    if (!top) bar->setScaleY(-1.0f);
    // Each bar starts wholly outside the picture and moves by its own height: one 80 high at the
    // top goes from visible.height + 40 to visible.height - 40, ending flush with the edge.
    bar->setPosition(visible.width / 2, top ? visible.height + h / 2 : -h / 2);
    bar->runAction(eng::MoveBy::create(0.5f, eng::Vec2(0, top ? -h : h)));
    addChild(bar, kBarZ);
  }

  auto at = [this](const eng::Vec2& f) { return eng::Vec2(f.x * _mapSize.width, f.y * _mapSize.height); };
  _redBall = eng::Sprite::createWithSpriteFrameName("ball_red.png");
  _redBall->setPosition(at(kRedStart));
  // At scale 0 both balls stay unseen until ballsAct() grows them, yet shotAct() can already rely
  // on them.
  _redBall->setScale(0);
  stage()->addChild(_redBall, 2);
  _greenBall = eng::Sprite::createWithSpriteFrameName("ball_green.png");
  _greenBall->setPosition(at(kGreenSpot));
  _greenBall->setScale(0);
  stage()->addChild(_greenBall, 2);

  // No act waits for the one before it to finish, so a changed duration means checking the later
  // start times. The red ball's run, for one, goes on long after clearingAct() has begun.
  scheduleOnce([this](float dt) { mudAct(dt); }, kMudTime, "cg_new_skill.mud");
  scheduleOnce([this](float dt) { ballsAct(dt); }, kBallsTime, "cg_new_skill.balls");
  scheduleOnce([this](float dt) { blockedAct(dt); }, kBlockedTime, "cg_new_skill.blocked");
  scheduleOnce([this](float dt) { shotAct(dt); }, kShotTime, "cg_new_skill.shot");
  scheduleOnce([this](float dt) { clearingAct(dt); }, kClearingTime, "cg_new_skill.clearing");
  scheduleOnce([this](float dt) { yellowAct(dt); }, kYellowTime, "cg_new_skill.yellow");
  return true;
}

eng::Node* CGNewSkill::stage() const {
  return _map ? static_cast<eng::Node*>(_map) : const_cast<CGNewSkill*>(this);
}

eng::Sprite* CGNewSkill::mapSprite(const std::string& file, const eng::Vec2& at, int z) {
  eng::Sprite* sprite = eng::Sprite::create(file);
  sprite->setPosition(at);
  stage()->addChild(sprite, z);
  return sprite;
}

void CGNewSkill::mudAct(float) {
  const eng::Vec2 spot(kMudSpot.x * _mapSize.width, kMudSpot.y * _mapSize.height);
  _mud = mapSprite(std::string(kMudBase) + "0.png", spot, 1);
  eng::Animation* animation = eng::Animation::create();
  eng::FileUtils& files = eng::FileUtils::getInstance();
  // Frames are numbered from 0 and the loop stops at the first missing file, so a gap in the
  // numbering drops every picture after it.
  for (int i = 0;; ++i) {
    const std::string file = kMudBase + std::to_string(i) + ".png";
    if (!files.isFileExist(file)) break;
    animation->addSpriteFrameWithFile(file);
  }
  animation->setDelayPerUnit(0.2f);
  if (eng::Animate* play = eng::Animate::create(animation)) _mud->runAction(play);
}

void CGNewSkill::ballsAct(float) {
  _redBall->runAction(eng::ScaleTo::create(0.3f, 1.0f));
  _greenBall->runAction(eng::ScaleTo::create(0.3f, 1.0f));
}

void CGNewSkill::blockedAct(float) {
  const eng::Size visible = getContentSize();
  eng::Sprite* speech = eng::Sprite::create(kSpeech);
  const eng::Vec2 shown(visible.width / 2, visible.height * 0.2f);
  speech->setPosition(shown.x - visible.width, shown.y);
  speech->runAction(eng::Sequence::create(eng::MoveTo::create(0.2f, shown), eng::DelayTime::create(1.0f),
                                          eng::RemoveSelf::create()));
  addChild(speech, kBarZ - 1);
  for (const char* file : {kHelper, kMonster}) {
    eng::Sprite* face = eng::Sprite::create(file);
    // This compares pointers, not text; it works because the loop runs over the constants
    // themselves. The helper lands 120 to the left, the monster 120 to the right.
    face->setPosition(shown.x + (file == kHelper ? -120.0f : 120.0f), shown.y);
    // 1.2 s is the speech's 0.2 s slide plus its 1.0 s stay, so the faces vanish together with it.
    face->runAction(eng::Sequence::create(eng::DelayTime::create(1.2f), eng::RemoveSelf::create()));
    addChild(face, kBarZ - 1);
  }
}

void CGNewSkill::shotAct(float) {
  const eng::Vec2 dir = shotDirection();
  eng::Sprite* arrow = eng::Sprite::create(kArrow);
  arrow->setShader(eng::ShaderCache::getInstance().getFragmentShader(kArrowShader));
  arrow->setUniformFloat("power", 1.0f);
  // Anchored at the middle of its left edge, the arrow stretches away from the ball instead of to
  // both sides.
  arrow->setAnchorPoint(eng::Vec2(0, 0.5f));
  arrow->setPosition(_redBall->getPosition());
  // atan2 counts counter-clockwise and setRotation clockwise, hence the minus: (0.6, 0.8) gives
  // about 53.1 degrees, set as -53.1.
  arrow->setRotation(-eng::radToDeg(std::atan2(dir.y, dir.x)));
  arrow->runAction(eng::Sequence::create(eng::ScaleTo::create(0.3f, 2.3f, 1.0f), eng::RemoveSelf::create()));
  stage()->addChild(arrow, 1);

  // Three legs, each shorter, the last one ending in the mud.
  const eng::Vec2 start = _redBall->getPosition();
  const eng::Vec2 mud(kMudSpot.x * _mapSize.width, kMudSpot.y * _mapSize.height);
  const eng::Vec2 way = mud - start;
  // The first wait equals the arrow's 0.3 s, so the ball leaves as the arrow goes. The stops at
  // 0.6, 0.85 and 1 make legs of 60, 25 and 15 percent of the way. All parts add up to 2.8 s, so
  // the ball rests in the mud at 5.3 s, before yellowAct() starts.
  _redBall->runAction(eng::Sequence::create(
      eng::DelayTime::create(0.3f), eng::EaseOut::create(eng::MoveTo::create(0.7f, start + way * 0.6f), 2.0f),
      eng::DelayTime::create(0.3f), eng::EaseOut::create(eng::MoveTo::create(0.5f, start + way * 0.85f), 2.0f),
      eng::DelayTime::create(0.7f), eng::EaseOut::create(eng::MoveTo::create(0.3f, mud), 2.0f)));
}

void CGNewSkill::clearingAct(float) {
  const eng::Size visible = getContentSize();
  const eng::Vec2 centre(visible.width / 2, visible.height / 2);
  eng::Sprite* flash = eng::Sprite::create(kFlash);
  flash->setPosition(centre);
  flash->setScale(0);
  flash->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f),
                                         eng::EaseBackOut::create(eng::ScaleTo::create(0.1f, 1.0f)),
                                         eng::DelayTime::create(1.5f), eng::RemoveSelf::create()));
  addChild(flash, kBarZ - 1);

  const eng::Vec2 entry(kYellowEntry.x * _mapSize.width, kYellowEntry.y * _mapSize.height);
  const eng::Vec2 start(kRedStart.x * _mapSize.width, kRedStart.y * _mapSize.height);
  eng::Sprite* mark = mapSprite(kExclamation, start + eng::Vec2(0, 70), 3);
  mark->setOpacity(0);
  mark->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::FadeIn::create(0.2f),
                                        eng::DelayTime::create(1.8f), eng::RemoveSelf::create()));

  _yellowBall = mapSprite(kYellowBall, entry, 2);
  eng::Sprite* face = eng::Sprite::create(kYellowFace);
  const eng::Size size = _yellowBall->getContentSize();
  face->setPosition(size.width / 2, size.height / 2);
  _yellowBall->addChild(face);
  _yellowBall->setScale(0.6f);
  _yellowBall->runAction(eng::MoveTo::create(0.5f, start));
}

void CGNewSkill::yellowAct(float) {
  // Called without clearingAct() before it, this act would have no ball to move, so it makes one
  // first.
  if (!_yellowBall) clearingAct(0);
  const eng::Vec2 green(kGreenSpot.x * _mapSize.width, kGreenSpot.y * _mapSize.height);
  const eng::Vec2 far = green + shotDirection() * 200.0f;
  eng::Node* holder = stage();
  eng::Sprite* mud = _mud;
  eng::Sprite* red = _redBall;
  // A wave now and then as it crosses; each pushes what lies in the mud aside.
  auto wave = [holder, mud, red](eng::Node* ball) {
    eng::Sprite* w = eng::Sprite::createWithSpriteFrameName(kWave);
    w->setPosition(ball->getPosition());
    w->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveBy::create(0.2f, eng::Vec2(0, 30)), eng::ScaleTo::create(0.2f, 1.0f, 3.0f),
                           eng::FadeOut::create(0.2f)),
        eng::RemoveSelf::create()));
    holder->addChild(w, 1);
    for (eng::Sprite* pushed : {mud, red}) {
      if (!pushed) continue;
      const eng::Vec2 away = pushed->getPosition() - ball->getPosition();
      const float len = away.length();
      // Only things nearer than 120 are pushed, by 40 along the line from the ball: an offset of
      // (60, 80) is 100 long and gives a push of (24, 32). Testing for 0 avoids a division by
      // zero.
      if (len > 0 && len < 120.0f) pushed->runAction(eng::MoveBy::create(0.2f, away / len * 40.0f));
    }
  };
  // The waves come at 1.3, 1.7 and 2.1 s. The ball grows in place for 1.0 s and then moves until
  // 2.5 s, so all three fall within its way across.
  eng::Sequence* waves = eng::Sequence::create(
      eng::DelayTime::create(1.3f), eng::CallFuncN::create(wave), eng::DelayTime::create(0.4f),
      eng::CallFuncN::create(wave), eng::DelayTime::create(0.4f), eng::CallFuncN::create(wave));
  _yellowBall->runAction(eng::Sequence::create(eng::ScaleTo::create(1.0f, 1.0f), eng::MoveTo::create(1.5f, far)));
  _yellowBall->runAction(waves);

  const eng::Size visible = getContentSize();
  eng::Sprite* parasol = eng::Sprite::create(kParasol);
  parasol->setPosition(visible.width / 2, visible.height / 2);
  parasol->setOpacity(0);
  addChild(parasol, kBarZ - 1);
  // 2.0 + 0.1 + 2.0 s make the 4.1 s of kYellowActLength; keep the two equal.
  parasol->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::FadeIn::create(0.1f),
                                           eng::DelayTime::create(2.0f),
                                           eng::CallFunc::create([this] { close(); })));
}

void CGNewSkill::close() {
  if (_closed) return;
  // Set before the message goes out, so that a listener calling close() again changes nothing.
  _closed = true;
  MsgManager::getInstance()->sendMsg(kEvtCgNewSkillClose);
  // close() runs inside an action of the layer's own child, and leaving the parent may drop the
  // last reference. The extra retain, handed to the pool, keeps the object alive until this call
  // returns.
  retain();
  autorelease();
  removeFromParentAndCleanup(true);
}

}  // namespace qv
