/*
 * Runs one scene at a 480 by 800 design size and 60 frames per second: the demo if requested and
 * successfully created, otherwise the empty placeholder scene.
 */
#include "game/app/PlaceholderApp.h"

#include "engine/platform/Director.h"
#include "game/demo/DemoScene.h"

namespace qv {

PlaceholderScene* PlaceholderScene::create() { return eng::createAutoreleased<PlaceholderScene>(); }

bool PlaceholderApp::applicationDidFinishLaunching() {
  eng::Director* director = eng::Director::getInstance();
  director->setDesignResolutionSize(480, 800);
  director->setAnimationInterval(1.0f / 60.0f);
  eng::Scene* scene = _showDemo ? qv::DemoScene::create() : nullptr;
  director->runWithScene(scene ? scene : PlaceholderScene::create());
  return true;
}

}  // namespace qv
