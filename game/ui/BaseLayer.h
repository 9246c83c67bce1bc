#pragma once
#include <functional>
#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/events/Event.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Timeline.h"
#include "engine/ui/Widget.h"

namespace eng {
class EventListenerCustom;
class EventListenerTouchOneByOne;
class Touch;
namespace ui {
class Button;
class ImageView;
class LoadingBar;
class PageView;
class TextAtlas;
}  // namespace ui
}  // namespace eng

namespace qv {

// A full-screen colour layer with a layout file on it: every screen and popup of the game is one.
// The layout's widget tree becomes the layer's root child and its timeline runs on that root.
// Widgets are found by name; a name the layout does not have gives null, and the helpers that
// wire a widget then do nothing.
class BaseLayer : public eng::LayerColor {
 public:
  using ButtonCallback = eng::ui::Widget::TouchCallback;
  using CheckBoxCallback = eng::ui::CheckBox::EventCallback;
  using CustomCallback = std::function<void(eng::EventCustom*)>;

  // Fills the layer with `color` (RGBA), loads the layout (sized to the visible area and laid
  // out), runs the layout's timeline on its root and adds the root. False when the layout cannot
  // be read (the reader logs the one line that says why).
  virtual bool init(const std::string& layoutName, const eng::Color4B& color);
  using eng::LayerColor::init;

  // The first widget of that name anywhere below the root; null if none.
  eng::ui::Widget* getWidgetByName(const std::string& name) const;
  // As getWidgetByName, then made touchable with the press zoom on.
  eng::ui::Button* widgetButton(const std::string& name) const;
  // Typed look-ups: null when the widget is missing or of another kind.
  eng::ui::ImageView* widgetImage(const std::string& name) const;
  eng::ui::TextAtlas* widgetTextAtlas(const std::string& name) const;
  eng::ui::CheckBox* widgetCheckBox(const std::string& name) const;
  eng::ui::LoadingBar* widgetLoadingBar(const std::string& name) const;
  eng::ui::PageView* widgetPageView(const std::string& name) const;
  void showWidget(const std::string& name) const;
  void hideWidget(const std::string& name) const;

  // The button with every touch phase sent to `callback` (handlers act on ENDED); null if the
  // layout has no button of that name.
  eng::ui::Button* registerButton(const std::string& name, ButtonCallback callback);
  eng::ui::CheckBox* registerCheckBox(const std::string& name, CheckBoxCallback callback);
  // A listener owned by this layer: paused while it is off screen, gone with it.
  eng::EventListenerCustom* registerCustomEvent(const std::string& name, CustomCallback callback);
  // A swallowing one-touch listener calling the touch methods below. The base touch-began takes
  // every touch, so nothing under the layer sees one; the layout's widgets still get theirs.
  void registerTouchEvent();
  // Against double taps: disables the sender when it is a button.
  void buttonDisable(eng::Ref* sender);

  virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
  virtual void onTouchMoved(eng::Touch* touch, eng::Event* event);
  virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);

  void onEnter() override;
  // Leaving the running scene stops the root's and the layer's actions and the layer's timers.
  void onExit() override;

  const std::string& getLayoutName() const { return _layoutName; }
  eng::Node* getRoot() const { return _root; }
  eng::ui::Timeline* getTimeline() const { return _timeline.get(); }
  bool isCsb() const { return _isCsb; }
  bool isTouchRegistered() const { return _touchListener != nullptr; }

  BaseLayer() = default;

 protected:
  std::string _layoutName;
  eng::Node* _root = nullptr;               // a child of the layer
  eng::RefPtr<eng::ui::Timeline> _timeline;  // run on the root
  bool _isCsb = false;
  eng::EventListenerTouchOneByOne* _touchListener = nullptr;  // owned by the dispatcher
};

}  // namespace qv
