#pragma once
#include <functional>
#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace eng {
class Event;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace eng

namespace eng::ui {

// Where a widget's picture comes from: a file ("images/bg.png") or a sprite frame already in
// the sprite-frame cache ("UI_anniu_ok.png").
enum class TextureResType { LOCAL = 0, PLIST = 1 };

// The base of every widget: a node that can take touches and reports them through one callback.
//
// Looks: a widget is drawn in one of three states. Normal; pressed (highlighted, while a touch
// that began on it stays inside); disabled (when it is not bright). setEnabled(false) also turns
// brightness off and setEnabled(true) turns it back on; setBright alone changes only the look, so
// a widget can be enabled and still show its disabled picture.
//
// Touches: with touch enabled the widget owns a one-touch listener at scene-graph priority that
// swallows by default. A touch is taken when it begins inside the widget's rectangle (its content
// size in its own space, so rotation and scale count), inside every clipping ancestor, and the
// widget and its ancestors are visible and enabled. The callback then sees BEGAN, MOVED for each
// move, and ENDED when the touch ends inside the widget or CANCELED when it ends outside (or the
// dispatcher cancels it, or a scroll view above took it over for a drag).
//
// The widget's own pictures live in a renderer node that is not one of its children: children
// added by game code are drawn over them, and the renderer always follows the widget's displayed
// opacity and colour, whether or not the widget cascades them to its children.
class Widget : public Node {
 public:
  enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
  using TouchCallback = std::function<void(Ref*, TouchEventType)>;
  using ClickCallback = std::function<void(Ref*)>;

  static Widget* create();
  bool init() override;
  ~Widget() override;

  // --- state -------------------------------------------------------------------------------
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return _enabled; }
  virtual void setBright(bool bright);
  bool isBright() const { return _bright; }
  virtual void setHighlighted(bool highlighted);
  bool isHighlighted() const { return _highlighted; }

  // --- touches -----------------------------------------------------------------------------
  virtual void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return _touchEnabled; }
  void setSwallowTouches(bool swallow);
  bool isSwallowTouches() const { return _swallowTouches; }
  // When set (the default), the widget's touches are also shown to the scroll views above it so
  // that a drag that starts on a button still scrolls.
  void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
  bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
  void addTouchEventListener(TouchCallback callback) { _touchCallback = std::move(callback); }
  // Called on ENDED, after the touch callback.
  void addClickEventListener(ClickCallback callback) { _clickCallback = std::move(callback); }

  // Press zoom: while pressed, the widget's pictures are drawn at 1 + zoom scale (0.1 by default)
  // around its centre; the widget's own scale is left alone.
  void setPressedActionEnabled(bool enabled);
  bool isPressedActionEnabled() const { return _pressedActionEnabled; }
  void setZoomScale(float scale) { _zoomScale = scale; }
  float getZoomScale() const { return _zoomScale; }

  // True when the world point lies inside the widget's rectangle.
  virtual bool hitTest(const Vec2& worldPoint) const;
  // True when every clipping ancestor (a layout or scroll view with clipping on) contains it.
  bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
  // The anchor point in world space.
  Vec2 getWorldPosition() const;
  // Visible itself and every ancestor visible.
  bool isVisibleInTree() const;
  // Enabled itself and every widget ancestor enabled.
  bool isEnabledInTree() const;

  const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
  const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
  const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

  // A scroll view that takes over a touch for dragging calls this on the widget that owns it:
  // the widget leaves its pressed look and reports CANCELED when the touch ends.
  void cancelOwnedTouch();

  // --- sizing ------------------------------------------------------------------------------
  // When ignored (the default for widgets with pictures) the content size follows the picture;
  // otherwise setContentSize stretches or scales the picture to the given size.
  virtual void ignoreContentAdaptWithSize(bool ignore);
  bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
  void setContentSize(const Size& size) override;
  // The size of the picture as loaded (Size::ZERO without one).
  virtual Size getVirtualRendererSize() const { return Size::ZERO; }
  // The node holding the widget's pictures (not one of its children).
  Node* getVirtualRenderer() const { return _renderer.get(); }

  // A short kind name ("Button", "ImageView", ...), as in layout files.
  virtual std::string getDescription() const { return "Widget"; }

  // --- node overrides ----------------------------------------------------------------------
  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
  void updateDisplayedColor(const Color3B& parentColor) override;

  // Touch entry points of the widget's listener.
  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);

  Widget();

 protected:
  // Look changes; subclasses swap pictures here.
  virtual void onPressStateChangedToNormal() {}
  virtual void onPressStateChangedToPressed() {}
  virtual void onPressStateChangedToDisabled() {}
  // The content size changed; subclasses lay their pictures out again.
  virtual void onSizeChanged();
  // A touch owned by a widget below this one; the base passes it up to the next widget ancestor.
  virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
  void propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
  Widget* getWidgetParent() const;
  // Re-applies the look for the current bright / highlighted state.
  void refreshLook();
  // Lets a layout report that its children are clipped.
  virtual bool isClippingChildren() const { return false; }
  // Draws the renderer node (the widget's pictures); `transform` is the widget's own.
  virtual void visitRenderer(Renderer* renderer, const AffineTransform& transform, uint32_t flags);

  void fireTouchEvent(TouchEventType type);

  RefPtr<Node> _renderer;
  RefPtr<EventListenerTouchOneByOne> _touchListener;
  TouchCallback _touchCallback;
  ClickCallback _clickCallback;
  bool _enabled = true;
  bool _bright = true;
  bool _highlighted = false;
  bool _touchEnabled = false;
  bool _swallowTouches = true;
  bool _propagateTouchEvents = true;
  bool _pressedActionEnabled = false;
  bool _touchCancelled = false;
  bool _ignoreSize = false;
  float _zoomScale = 0.1f;
  Vec2 _touchBeganPosition, _touchMovePosition, _touchEndPosition;

 private:
  void applyZoom();
};

// The first node named `name` in the tree below `root` (root included), depth first, children in
// order; null when there is none.
Node* seekNodeByName(Node* root, const std::string& name);
// The first widget with that name (nodes that are not widgets are searched through but skipped).
Widget* seekWidgetByName(Node* root, const std::string& name);
// The first widget with that name, as T; null when there is none or it is not a T.
template <class T>
T* seekWidgetByName(Node* root, const std::string& name) {
  return dynamic_cast<T*>(seekWidgetByName(root, name));
}

}  // namespace eng::ui
