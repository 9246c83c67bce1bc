/*
 * Builds the nodes of a tutorial overlay and hands them back without a parent, so the caller has
 * to add each one to its own tree. The mask comes half assembled: its dark layer already sits
 * inside the clip, and only the clip is left to add.
 */
#include "game/ui/GuidePieces.h"

#include "engine/actions/Actions.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace qv::guide {

namespace {
// Callers use the result without a null check, so a missing frame costs the picture and not the
// guide.
eng::Sprite* frameOrEmpty(const char* frame) {
  eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
  return sprite ? sprite : eng::Sprite::create();
}
}  // namespace

HoleMask makeHoleMask(const eng::Size& size) {
  HoleMask mask;
  mask.stencil = eng::Node::create();
  mask.clip = eng::ClippingNode::create(mask.stencil);
  // Inverted, the clip draws the dark layer only where the stencil does not cover it.
  mask.clip->setInverted(true);
  mask.clip->setAlphaThreshold(kAlphaThreshold);
  mask.dark = eng::LayerColor::create(eng::Color4B(0, 0, 0, kDarkAlpha), size.width, size.height);
  mask.dark->setOpacity(0);
  mask.clip->addChild(mask.dark);
  return mask;
}

eng::Sprite* makeFinger() {
  eng::Sprite* finger = frameOrEmpty(kFingerFrame);
  // With the top-left corner as anchor, that corner stays on the spot while the finger pulses in
  // scale.
  finger->setAnchorPoint(eng::Vec2(0, 1));
  finger->setScale(kFingerScale);
  finger->setPosition(kHiddenSpot);
  finger->setVisible(false);
  return finger;
}

eng::Sprite* makeRipple() {
  eng::Sprite* ripple = frameOrEmpty(kRippleFrame);
  ripple->setScale(kFingerScale);
  ripple->setPosition(kHiddenSpot);
  ripple->setVisible(false);
  return ripple;
}

eng::Sprite* makeLightCircle(const eng::Vec2& at) {
  eng::Sprite* light = eng::Sprite::createWithSpriteFrameName(kLightCircleFrame);
  if (!light) return nullptr;
  light->setPosition(at);
  light->setOpacity(0);
  light->setScale(15);
  light->runAction(eng::Spawn::create(eng::FadeIn::create(0.3f), eng::ScaleTo::create(0.3f, 1.0f)));
  return light;
}

}  // namespace qv::guide
