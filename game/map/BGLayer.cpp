/*
 * Stacks the backdrop of the map, with the sea added after the sky so that it draws over it.
 */
#include "game/map/BGLayer.h"

#include "engine/platform/Director.h"
#include "engine/scene/Sprite.h"

namespace qv {

BGLayer* BGLayer::create() {
  auto* layer = new BGLayer();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool BGLayer::init() {
  if (!eng::Layer::init()) return false;
  const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
  const eng::Vec2 centre(visible.width / 2, visible.height / 2);
  // A missing picture leaves the sky colour of the layer below; the map stays usable.
  eng::Sprite* sky = eng::Sprite::create("Levels/lv_sky.jpg");
  if (sky) {
    sky->setPosition(centre);
    addChild(sky);
  }
  if (eng::Sprite* sea = eng::Sprite::create("Levels/lv_sea.png")) {
    sea->setPosition(centre);
    addChild(sea);
  }
  // The cloud hangs on the sky sprite, so without a sky there is nothing to place it on.
  if (sky) {
    eng::Sprite* cloud = eng::Sprite::createWithSpriteFrameName("lv_cloud1.png");
    // The height is in the sky's own coordinates: a sky 1136 high puts the cloud at 816.
    cloud->setPosition(eng::Vec2(visible.width / 2, sky->getContentSize().height - 320));
    sky->addChild(cloud);
  }
  return true;
}

}  // namespace qv
