/*
 * Moves positions between a node's parent space and world space, looks up pictures by name, and
 * holds the single set of level-end hooks.
 */
#include "game/level/HudActions.h"

#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/level/HudEndHooks.h"

namespace qv {

LevelEndHooks& LevelEndHooks::get() {
  static LevelEndHooks hooks;
  return hooks;
}

namespace hud {

eng::Vec2 worldOf(const eng::Node* node) {
  if (!node) return eng::Vec2::ZERO;
  const eng::Node* parent = node->getParent();
  // A position is stored in the parent's space, so the parent converts it; without a parent it is
  // returned as it stands.
  return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

eng::Sprite* frameSprite(const std::string& frame) { return eng::Sprite::createWithSpriteFrameName(frame); }

eng::CallFunc* call(std::function<void()> fn) { return eng::CallFunc::create(std::move(fn)); }

eng::Texture2D* pictureTexture(const std::string& name) {
  if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(name)) {
    if (frame->getTexture()) return frame->getTexture();
  }
  eng::FileUtils& files = eng::FileUtils::getInstance();
  // For "a.png" this tries "maps/a.png" and then "a.png"; the first file that exists decides, even
  // if loading it gives null.
  for (const std::string& file : {"maps/" + name, name}) {
    if (files.isFileExist(file)) return eng::TextureCache::getInstance().addImage(file);
  }
  return nullptr;
}

void placeAtWorld(eng::Node* child, const eng::Vec2& world) {
  if (!child) return;
  eng::Node* parent = child->getParent();
  // The child must already have its parent, or the world point is stored unconverted.
  child->setPosition(parent ? parent->convertToNodeSpace(world) : world);
}

}  // namespace hud
}  // namespace qv
