/*
 * Plays the story animation once and then moves on to the level map. The scene opens under parting
 * clouds and runs as a chain of timers: firstStep starts the animation, showSkip offers the
 * button, and closeStory ends it by timeout or by a tap. Each step schedules the next, so the
 * delays add up: start at 0.25 s, button at 4.95 s, close at about 9.95 s.
 */
#include "game/app/StoryScene.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Timeline.h"
#include "game/map/CloudyLayer.h"
#include "game/map/LevelScene.h"

namespace qv {

namespace {
// The story's own sheet: nothing but the story draws from it, and the story plays once.
constexpr const char* kStorySheet = "res/CG.plist";
}  // namespace

StoryLayer* StoryLayer::createWithTag(int tag) {
  auto* layer = new StoryLayer();
  if (layer->initWithTag(tag)) {
    layer->autorelease();
    return layer;
  }
  // A layer that failed to initialise was not handed to the autorelease pool, so it is deleted
  // here by hand.
  delete layer;
  return nullptr;
}

bool StoryLayer::initWithTag(int tag) {
  if (!eng::Layer::init()) return false;
  _tag = tag;
  // The root must stay the first child, because startAction runs the timeline on the front one.
  if (eng::Node* root = eng::ui::LayoutReader::createNode("CG.csb")) addChild(root);
  _timeline = eng::ui::LayoutReader::createTimeline("CG.csb");
  return true;
}

void StoryLayer::startAction() {
  // Does nothing when the layout or its timeline could not be loaded; the scene's timers still
  // carry it on to the map.
  if (!_timeline || getChildren().empty()) return;
  getChildren().front()->runAction(_timeline.get());
  _timeline->play("act", false);
}

StoryScene* StoryScene::create() { return eng::createAutoreleased<StoryScene>(); }

bool StoryScene::init() {
  if (!eng::Scene::init()) return false;
  // Loaded with the others at start-up; let go of when a story ended earlier in this run.
  eng::SpriteFrameCache& frames = eng::SpriteFrameCache::getInstance();
  if (!frames.isSpriteFramesWithFileLoaded(kStorySheet)) frames.addSpriteFramesWithFile(kStorySheet);
  _story = StoryLayer::createWithTag(1);
  if (_story) {
    // Hidden until firstStep, so the layout's resting pose doesn't show before the animation
    // begins.
    _story->setVisible(false);
    addChild(_story);
  }
  scheduleOnce([this](float) { firstStep(); }, 0.25f, "story_first_step");
  if (CloudyLayer* clouds = CloudyLayer::createWithType(CloudyLayer::OPEN)) addChild(clouds, 100);

  const char* pic = "story_pass.png";
  _skip = eng::ui::Button::create(pic, pic, pic);
  if (_skip) {
    _skip->setPressedActionEnabled(true);
    eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    eng::Vec2 vo = eng::Director::getInstance()->getVisibleOrigin();
    eng::Size bs = _skip->getContentSize();
    _skip->setPosition(vo.x + vs.width - bs.width / 2, vo.y + bs.height / 2 + 70);
    _skip->setVisible(false);
    // Disabled as well as hidden, so that the button takes no taps before showSkip turns both on.
    _skip->setEnabled(false);
    _skip->addTouchEventListener([this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuSkip(s, t); });
    addChild(_skip, 50);
  }
  return true;
}

void StoryScene::onExit() {
  eng::Scene::onExit();
  // Once the story is off the screen its sheet is let go of, so that its picture can be
  // released with the rest of what only this scene used.
  eng::SpriteFrameCache::getInstance().removeSpriteFramesFromFile(kStorySheet);
}

void StoryScene::firstStep() {
  if (_story) {
    _story->setVisible(true);
    _story->startAction();
  }
  scheduleOnce([this](float) { showSkip(); }, 4.7f, "story_show_skip");
}

void StoryScene::showSkip() {
  if (_skip) {
    _skip->setVisible(true);
    _skip->setEnabled(true);
    _skip->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(0.5f, 1.3f), eng::ScaleTo::create(0.5f, 1.0f))));
  }
  scheduleOnce([this](float) { closeStory(); }, 5.0f, "story_close");
}

void StoryScene::menuSkip(eng::Ref*, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  // Cancels the timeout first, since the tap closes the story in its place.
  unschedule("story_close");
  closeStory();
}

void StoryScene::closeStory() {
  // Both the timeout and the button lead here. The flag lets the first one through, so a second
  // call can't add more clouds or replace the scene twice.
  if (_closing) return;
  _closing = true;
  if (_skip) _skip->setEnabled(false);
  // Captures nothing, so it doesn't depend on this scene's members when the clouds call it later.
  // If the map can't be created, the current scene stays.
  auto go = [] {
    if (LevelScene* map = LevelScene::createWithTag(0))
      eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5f, map, eng::Color3B::WHITE));
  };
  if (CloudyLayer* clouds = CloudyLayer::createWithType(CloudyLayer::CLOSE)) {
    clouds->setCallback(go);
    addChild(clouds, 100);
  } else {
    go();
  }
}

}  // namespace qv
