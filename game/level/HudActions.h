#pragma once
// Small helpers the HUD's files share: world positions, sprites from frames, callbacks in
// sequences and the textures of pictures that may be sprite frames or files.
#include <functional>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Math.h"
#include "engine/scene/Node.h"

namespace eng {
class Sprite;
class Texture2D;
}  // namespace eng

namespace qv::hud {

// Where a node's position lies on the screen.
eng::Vec2 worldOf(const eng::Node* node);
// A sprite showing a frame of the loaded sheets (the renderer's placeholder when it is missing).
eng::Sprite* frameSprite(const std::string& frame);
eng::CallFunc* call(std::function<void()> fn);
// The texture of a sprite frame, else of a picture file of that name under "maps/" or as given;
// null when none is found.
eng::Texture2D* pictureTexture(const std::string& name);
// A child placed at a screen point in its parent.
void placeAtWorld(eng::Node* child, const eng::Vec2& world);

}  // namespace qv::hud
