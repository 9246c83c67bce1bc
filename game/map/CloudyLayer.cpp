/*
 * Hides a change of scene behind clouds and a white sheet, and uncovers the scene again.
 * initWithType computes a covering and a scattered position for each cloud, starts the clouds at
 * one set and moves them to the other. The last cloud to be started carries the finish callback,
 * which closeToScene uses to build and show the next scene. An opening layer removes itself when
 * done, while a closing one stays until its scene is replaced or the callback swaps it for an
 * opening one.
 */
#include "game/map/CloudyLayer.h"

#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/Director.h"
#include "engine/scene/Sprite.h"
#include "game/core/VisibleRect.h"

namespace qv {

namespace {
constexpr const char* kCentreCloudFrame = "load_clould_0.png";
constexpr const char* kOuterCloudFrame = "load_clould_1.png";
}  // namespace

CloudyLayer* CloudyLayer::createWithType(ClActionType type) {
  auto* layer = new CloudyLayer();
  if (!layer->initWithType(type)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

CloudyLayer::~CloudyLayer() = default;

// Any type other than OPEN or CLOSE fails, and createWithType then returns null.
bool CloudyLayer::initWithType(ClActionType type) {
  if (!eng::Layer::init()) return false;
  if (type != OPEN && type != CLOSE) return false;
  _type = type;

  const eng::Vec2 c = VisibleRect::center();
  const float cx = c.x, cy = c.y;
  const float h = VisibleRect::getVisibleRect().size.height;
  // The distance from the origin to the centre, used below as the sideways travel of the middle
  // rows.
  const float d = std::sqrt(cx * cx + cy * cy);
  const eng::Vec2 lt = VisibleRect::leftTop(), rt = VisibleRect::rightTop();
  const eng::Vec2 lb = VisibleRect::leftBottom(), rb = VisibleRect::rightBottom();

  // Four clouds around the centre, then pairs at the left and right in four rows from top to
  // bottom. On a 480 by 800 screen at the origin the first is at (160, 533), and the pairs stand
  // at x 120 and 360, at heights 800, 533, 267 and 0.
  _closedPositions = {
      eng::Vec2(cx - cx / 3, cy + cy / 3), eng::Vec2(cx + cx / 3, cy + cy / 3),
      eng::Vec2(cx + cx / 3, cy - cy / 3), eng::Vec2(cx - cx / 3, cy - cy / 3),
      lt + eng::Vec2(cx / 2, 0),           rt + eng::Vec2(-cx / 2, 0),
      lb + eng::Vec2(cx / 2, 2 * h / 3),   rb + eng::Vec2(-cx / 2, 2 * h / 3),
      lb + eng::Vec2(cx / 2, h / 3),       rb + eng::Vec2(-cx / 2, h / 3),
      lb + eng::Vec2(cx / 2, 0),           rb + eng::Vec2(-cx / 2, 0),
  };
  // Offsets in the same order as _closedPositions, so the two tables must be changed together. On
  // that 480 by 800 screen the first cloud goes to (-80, 933), and the seventh travels 466 to the
  // left, from x 120 to about -346.
  const std::array<eng::Vec2, kCloudCount> away = {
      eng::Vec2(-cx, cy), eng::Vec2(cx, cy),   eng::Vec2(-cx, -cy), eng::Vec2(cx, -cy),
      eng::Vec2(-cx, cy), eng::Vec2(cx, cy),   eng::Vec2(-d, 0),    eng::Vec2(d, 0),
      eng::Vec2(-d, 0),   eng::Vec2(d, 0),     eng::Vec2(-cx, -cy), eng::Vec2(cx, -cy),
  };
  for (size_t i = 0; i < kCloudCount; ++i) _openPositions[i] = _closedPositions[i] + away[i];

  const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
  _whiteLayer = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), visible.width, visible.height);
  _whiteLayer->setPosition(VisibleRect::getVisibleRect().origin);
  addChild(_whiteLayer);

  initCloud();
  if (_type == OPEN) {
    openAct();
  } else {
    // The sheet is created fully white, which suits opening; closing has to start with it
    // invisible so that closeAct can fade it in.
    _whiteLayer->setOpacity(0);
    closeAct();
  }

  auto* listener = eng::EventListenerTouchOneByOne::create();
  // Together with onTouchBegan accepting every touch, this keeps taps from reaching what lies
  // under the clouds during the transition.
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
  return true;
}

eng::Node* CloudyLayer::getACloud(bool centreCloud, const eng::Vec2& point) {
  eng::Node* cloud = eng::Sprite::createWithSpriteFrameName(centreCloud ? kCentreCloudFrame : kOuterCloudFrame);
  // Without the picture an empty node keeps the timing of the transition.
  if (!cloud) cloud = eng::Node::create();
  cloud->setPosition(point);
  return cloud;
}

void CloudyLayer::initCloud() {
  _clouds.clear();
  for (int i = 0; i < kCloudCount; ++i) {
    const size_t k = static_cast<size_t>(i);
    // Clouds 0 to 3 are the centre ones with their own picture. Opening starts from the covering
    // positions, closing from the scattered ones.
    eng::Node* cloud = getACloud(i <= 3, _type == OPEN ? _closedPositions[k] : _openPositions[k]);
    addChild(cloud);
    _clouds.emplace_back(cloud);
  }
}

void CloudyLayer::spriteAct(eng::Node* sprite, const eng::Vec2& target, int index) {
  if (!sprite) return;
  // Only the last cloud reports the end, so the callback runs once per transition and not once per
  // cloud. This relies on getACloud giving a node even when the picture is missing.
  if (index == kCloudCount - 1) {
    sprite->runAction(eng::Sequence::create(eng::MoveTo::create(kOuterTime, target), eng::CallFunc::create([this] {
                                              if (_finishCallback) {
                                                // The callback may replace the scene; keep it alive for the call.
                                                std::function<void()> callback = _finishCallback;
                                                callback();
                                              }
                                            })));
    return;
  }
  sprite->runAction(eng::MoveTo::create(index <= 3 ? kCentreTime : kOuterTime, target));
}

void CloudyLayer::openAct() {
  for (int i = 0; i < kCloudCount; ++i) spriteAct(_clouds[static_cast<size_t>(i)].get(), _openPositions[static_cast<size_t>(i)], i);
  // The sheet's sequence also times the layer's removal, 0.8 + 1.5 = 2.3 s after the start.
  _whiteLayer->runAction(eng::Sequence::create(eng::FadeOut::create(0.8f), eng::DelayTime::create(1.5f),
                                               eng::CallFunc::create([this] {
                                                 // This runs inside an action of the layer's own
                                                 // child, and the parent may hold the last reference.
                                                 // Retaining and autoreleasing first puts off the
                                                 // deletion until the action has returned.
                                                 retain();
                                                 autorelease();
                                                 removeFromParentAndCleanup(true);
                                               })));
}

void CloudyLayer::closeAct() {
  for (int i = 0; i < kCloudCount; ++i) spriteAct(_clouds[static_cast<size_t>(i)].get(), _closedPositions[static_cast<size_t>(i)], i);
  // The sheet is fully white 0.7 s after the start.
  _whiteLayer->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f), eng::FadeIn::create(0.5f)));
}

bool CloudyLayer::onTouchBegan(eng::Touch*, eng::Event*) { return true; }

// Looks at the scene's direct children only, which is where closeToScene adds its layer.
bool CloudyLayer::isOn(const eng::Node* scene) {
  if (!scene) return false;
  for (eng::Node* child : scene->getChildren())
    if (dynamic_cast<CloudyLayer*>(child)) return true;
  return false;
}

// Returns null, without ever calling makeScene, when no scene is running or the layer cannot be
// made. Otherwise makeScene is called only once the last cloud has arrived.
CloudyLayer* CloudyLayer::closeToScene(std::function<eng::Scene*()> makeScene) {
  eng::Scene* running = eng::Director::getInstance()->getRunningScene();
  if (!running) return nullptr;
  CloudyLayer* clouds = createWithType(CLOSE);
  if (!clouds) return nullptr;
  // A large z keeps the clouds over whatever the scene adds meanwhile.
  running->addChild(clouds, 10000);
  // The layer stores this closure, so it captures the layer as a plain pointer; a counted
  // reference would make the layer keep itself alive.
  clouds->setCallback([clouds, makeScene = std::move(makeScene)] {
    eng::Scene* next = makeScene ? makeScene() : nullptr;
    if (next) {
      eng::Director::getInstance()->replaceScene(next);
      return;
    }
    eng::log("CloudyLayer: no scene to go to; the clouds open again");
    // The parent is read before the removal, which detaches the layer from it. The opening clouds
    // then take the same place and uncover the old scene.
    eng::Node* parent = clouds->getParent();
    clouds->retain();
    clouds->autorelease();
    clouds->removeFromParentAndCleanup(true);
    if (parent) parent->addChild(createWithType(OPEN), 10000);
  });
  return clouds;
}

}  // namespace qv
