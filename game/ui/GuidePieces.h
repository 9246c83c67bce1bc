#pragma once
#include <cstdint>

#include "engine/base/Math.h"

namespace eng {
class ClippingNode;
class LayerColor;
class Node;
class Sprite;
}  // namespace eng

namespace qv {

// The pieces every tutorial overlay is made of: a dark mask with holes, the finger, the ripple
// under it and the light circle that opens a round hole. Each piece is a plain node the overlay
// adds where it wants; the overlay drives them.
namespace guide {

inline constexpr const char* kFingerFrame = "UI_finger.png";
inline constexpr const char* kRippleFrame = "touch_light.png";
inline constexpr const char* kLightCircleFrame = "CG2_huangqiu.png";
inline constexpr float kFingerScale = 0.65f;
inline constexpr uint8_t kDarkAlpha = 100;
inline constexpr float kAlphaThreshold = 0.5f;
// Where the finger and the ripple wait, off screen, until they are used.
inline const eng::Vec2 kHiddenSpot{-100, -100};

// A screen-sized darkening with holes: everything the stencil covers stays clear.
struct HoleMask {
  eng::ClippingNode* clip = nullptr;  // add this one
  eng::Node* stencil = nullptr;       // owned by the clip; the holes go in here
  eng::LayerColor* dark = nullptr;    // inside the clip, alpha 100 but starting transparent
};
HoleMask makeHoleMask(const eng::Size& size);

// "UI_finger.png" (an empty sprite when the frame is missing), anchored at its top-left corner,
// scale 0.65, hidden at (-100, -100).
eng::Sprite* makeFinger();
// "touch_light.png" (an empty sprite when the frame is missing), scale 0.65, hidden.
eng::Sprite* makeRipple();
// "CG2_huangqiu.png" at `at`, starting transparent at scale 15 and closing in to scale 1 while
// it fades in over 0.3 s; null when the frame is missing.
eng::Sprite* makeLightCircle(const eng::Vec2& at);

}  // namespace guide
}  // namespace qv
