/*
 * Loads a layout into a colour layer and gives subclasses look-up and wiring helpers for its
 * widgets. init must succeed first: it sets _root, where each look-up starts, and until then
 * look-ups give null. The register functions build on those look-ups, so a missing widget leads to
 * a null result and no listener. On exit, actions and timers are stopped before the base class
 * takes the layer off the scene.
 */
#include "game/ui/BaseLayer.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/Timeline.h"
#include "game/core/MsgManager.h"

namespace qv {

namespace {
bool endsWith(const std::string& s, const std::string& tail) {
  // The size test comes first because the subtraction is unsigned and would wrap for a short name.
  // For "UI_XXJL.csb", 11 characters, the comparison starts at 7.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

bool BaseLayer::init(const std::string& layoutName, const eng::Color4B& color) {
  const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
  if (!eng::LayerColor::initWithColor(color, visible.width, visible.height)) return false;

  _layoutName = layoutName;
  _isCsb = endsWith(layoutName, ".csb");
  // The reader sizes the root to the visible area and lays the tree out.
  eng::Node* root = eng::ui::LayoutReader::createNode(layoutName);
  // On failure _layoutName and _isCsb are already set but _root is still null, so look-ups stay
  // harmless.
  if (!root) return false;
  eng::ui::Timeline* timeline = eng::ui::LayoutReader::createTimeline(layoutName);
  // A layout without a timeline is still a success; getTimeline() then returns null.
  if (timeline) root->runAction(timeline);
  addChild(root);
  _root = root;
  _timeline.reset(timeline);
  return true;
}

eng::ui::Widget* BaseLayer::getWidgetByName(const std::string& name) const {
  return _root ? eng::ui::seekWidgetByName(_root, name) : nullptr;
}

// More than a look-up: each call turns touch and the press zoom back on, even if the layout or
// earlier code had them off.
eng::ui::Button* BaseLayer::widgetButton(const std::string& name) const {
  auto* button = dynamic_cast<eng::ui::Button*>(getWidgetByName(name));
  if (button) {
    button->setTouchEnabled(true);
    button->setPressedActionEnabled(true);
  }
  return button;
}

eng::ui::ImageView* BaseLayer::widgetImage(const std::string& name) const {
  // dynamic_cast passes null through, so a missing widget and one of another type give the same
  // result.
  return dynamic_cast<eng::ui::ImageView*>(getWidgetByName(name));
}

eng::ui::TextAtlas* BaseLayer::widgetTextAtlas(const std::string& name) const {
  return dynamic_cast<eng::ui::TextAtlas*>(getWidgetByName(name));
}

eng::ui::CheckBox* BaseLayer::widgetCheckBox(const std::string& name) const {
  return dynamic_cast<eng::ui::CheckBox*>(getWidgetByName(name));
}

eng::ui::LoadingBar* BaseLayer::widgetLoadingBar(const std::string& name) const {
  return dynamic_cast<eng::ui::LoadingBar*>(getWidgetByName(name));
}

eng::ui::PageView* BaseLayer::widgetPageView(const std::string& name) const {
  return dynamic_cast<eng::ui::PageView*>(getWidgetByName(name));
}

void BaseLayer::showWidget(const std::string& name) const {
  if (eng::ui::Widget* w = getWidgetByName(name)) w->setVisible(true);
}

void BaseLayer::hideWidget(const std::string& name) const {
  if (eng::ui::Widget* w = getWidgetByName(name)) w->setVisible(false);
}

eng::ui::Button* BaseLayer::registerButton(const std::string& name, ButtonCallback callback) {
  eng::ui::Button* button = widgetButton(name);
  if (button) button->addTouchEventListener(std::move(callback));
  return button;
}

// Unlike registerButton, this leaves the box's touch settings as they are.
eng::ui::CheckBox* BaseLayer::registerCheckBox(const std::string& name, CheckBoxCallback callback) {
  eng::ui::CheckBox* box = widgetCheckBox(name);
  if (box) box->addEventListener(std::move(callback));
  return box;
}

eng::EventListenerCustom* BaseLayer::registerCustomEvent(const std::string& name, CustomCallback callback) {
  // The qv:: prefix is needed: without it the name would find this member function and not the
  // free one.
  return qv::registerCustomEvent(this, name, std::move(callback));
}

void BaseLayer::registerTouchEvent() {
  // One listener per layer, so a repeated call does not deliver each touch twice.
  if (_touchListener) return;
  auto* listener = eng::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  // The lambdas call virtual methods, so a subclass changes touch handling by overriding them,
  // without registering again.
  listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
  listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
  listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
  _touchListener = listener;
}

void BaseLayer::buttonDisable(eng::Ref* sender) {
  // A null sender or one of another type is ignored.
  if (auto* button = dynamic_cast<eng::ui::Button*>(sender)) button->setEnabled(false);
}

bool BaseLayer::onTouchBegan(eng::Touch*, eng::Event*) { return true; }
void BaseLayer::onTouchMoved(eng::Touch*, eng::Event*) {}
void BaseLayer::onTouchEnded(eng::Touch*, eng::Event*) {}

void BaseLayer::onEnter() { eng::LayerColor::onEnter(); }

void BaseLayer::onExit() {
  // The timeline runs on the root, so stopping the layer's own actions would not reach it. onEnter
  // restarts nothing, so a layer that is shown again must start its actions and timers itself.
  if (_root) _root->stopAllActions();
  stopAllActions();
  unscheduleAllCallbacks();
  eng::LayerColor::onExit();
}

}  // namespace qv
