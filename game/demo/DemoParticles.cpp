// The demo's particle effect, kept apart from the rest of the scene: a glowing swirl over the
// table's centre circle, read from assets/particles/demo.plist and drawn with the demo's disc.
#include "engine/scene/ParticleSystem.h"
#include "game/demo/DemoScene.h"

namespace qv {

void DemoScene::addParticles() {
  eng::ParticleSystem* swirl = eng::ParticleSystem::create("particles/demo.plist");
  if (!swirl) return;  // already reported; the demo runs without it
  swirl->setTextureByFrameName("demo_disc.png");
  swirl->setPosition(240, 385);
  // Above the felt (z -5), under the balls.
  addChild(swirl, -1);
}

}  // namespace qv
