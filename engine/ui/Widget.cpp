/*
 * Implements a scene node that takes touches, shows a look for its state and draws its pictures
 * through a separate renderer node. Changes of brightness or highlight go through refreshLook,
 * which calls one look hook and then sets the press zoom on the renderer. The listener made by
 * setTouchEnabled drives four touch methods that share _touchCancelled and _highlighted and show
 * the touch to widget ancestors before the game's callbacks. As the renderer is not in _children,
 * lifecycle, drawing, opacity and colour are forwarded to it by hand.
 */
#include "engine/ui/Widget.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/ui/detail/RendererNode.h"

namespace eng::ui {

Widget* Widget::create() { return createAutoreleased<Widget>(); }

Widget::Widget() = default;

bool Widget::init() {
  if (!Node::init()) return false;
  auto* r = new detail::RendererNode();
  r->attachTo(this);
  r->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  r->setCascadeOpacityEnabled(true);
  r->setCascadeColorEnabled(true);
  _renderer = r;
  // Drops the reference that came with new; the one held by _renderer keeps the node alive, so
  // this has to follow the assignment.
  r->release();
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  return true;
}

Widget::~Widget() {
  // The listener's callbacks capture this as a raw pointer, so it has to leave the dispatcher
  // before the widget is gone.
  if (_touchListener) _eventDispatcher->removeEventListener(_touchListener.get());
  if (_renderer) static_cast<detail::RendererNode*>(_renderer.get())->attachTo(nullptr);
}

// --- state ---------------------------------------------------------------------------------

void Widget::setEnabled(bool enabled) {
  _enabled = enabled;
  setBright(enabled);
}

void Widget::setBright(bool bright) {
  _bright = bright;
  refreshLook();
}

void Widget::setHighlighted(bool highlighted) {
  if (_highlighted == highlighted) return;
  _highlighted = highlighted;
  refreshLook();
}

// Disabled wins over pressed: a widget that is not bright keeps its disabled look even while
// highlighted. The zoom comes last, so it overrides a renderer scale set by a hook.
void Widget::refreshLook() {
  if (!_bright) {
    onPressStateChangedToDisabled();
  } else if (_highlighted) {
    onPressStateChangedToPressed();
  } else {
    onPressStateChangedToNormal();
  }
  applyZoom();
}

void Widget::applyZoom() {
  if (!_renderer) return;
  // All three flags are needed, so dimming a pressed widget also returns the scale to 1. With the
  // default 0.1 the pressed scale is 1.1.
  bool zoomed = _pressedActionEnabled && _bright && _highlighted;
  _renderer->setScale(zoomed ? 1 + _zoomScale : 1.0f);
}

void Widget::setPressedActionEnabled(bool enabled) {
  _pressedActionEnabled = enabled;
  applyZoom();
}

// --- touches -------------------------------------------------------------------------------

void Widget::setTouchEnabled(bool enabled) {
  if (enabled == _touchEnabled) return;
  _touchEnabled = enabled;
  if (enabled) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(_swallowTouches);
    l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    _touchListener = l;
    _eventDispatcher->addEventListenerWithSceneGraphPriority(l, this);
  } else if (_touchListener) {
    _eventDispatcher->removeEventListener(_touchListener.get());
    _touchListener = nullptr;
    // With its listener gone the widget cannot count on an end or cancel to clear the pressed
    // look, so it is cleared here.
    if (_highlighted) setHighlighted(false);
  }
}

void Widget::setSwallowTouches(bool swallow) {
  _swallowTouches = swallow;
  if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
  Vec2 p = convertToNodeSpace(worldPoint);
  return Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(p);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
  for (Node* n = _parent; n; n = n->getParent()) {
    auto* w = dynamic_cast<Widget*>(n);
    if (w && w->isClippingChildren() && !w->hitTest(worldPoint)) return false;
  }
  return true;
}

Vec2 Widget::getWorldPosition() const { return convertToWorldSpace(getAnchorPointInPoints()); }

bool Widget::isVisibleInTree() const {
  for (const Node* n = this; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

bool Widget::isEnabledInTree() const {
  for (const Node* n = this; n; n = n->getParent()) {
    auto* w = dynamic_cast<const Widget*>(n);
    if (w && !w->_enabled) return false;
  }
  return true;
}

Widget* Widget::getWidgetParent() const {
  for (Node* n = _parent; n; n = n->getParent())
    if (auto* w = dynamic_cast<Widget*>(n)) return w;
  return nullptr;
}

void Widget::fireTouchEvent(TouchEventType type) {
  // Keeps the widget alive if the touch callback drops the last other reference, as _clickCallback
  // and this are still used after it.
  RefPtr<Widget> hold(this);
  if (_touchCallback) _touchCallback(this, type);
  if (type == TouchEventType::ENDED && _clickCallback) _clickCallback(this);
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
  Vec2 p = touch->getLocation();
  if (!isVisibleInTree() || !isEnabledInTree() || !hitTest(p) || !isClippingParentContainsPoint(p)) return false;
  RefPtr<Widget> hold(this);
  // A cancelOwnedTouch call made between touches would otherwise carry over into this one.
  _touchCancelled = false;
  _touchBeganPosition = p;
  _touchMovePosition = p;
  setHighlighted(true);
  if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
  fireTouchEvent(TouchEventType::BEGAN);
  return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
  RefPtr<Widget> hold(this);
  Vec2 p = touch->getLocation();
  _touchMovePosition = p;
  // Ancestors see the move before the highlight is worked out: if one calls cancelOwnedTouch here,
  // the check below finds _touchCancelled set and the pressed look does not come back.
  if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::MOVED, this, touch);
  if (!_touchCancelled) setHighlighted(hitTest(p) && isClippingParentContainsPoint(p));
  fireTouchEvent(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
  RefPtr<Widget> hold(this);
  Vec2 p = touch->getLocation();
  _touchEndPosition = p;
  if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::ENDED, this, touch);
  // Worked out before _touchCancelled is reset and before the callbacks run. _enabled is read
  // again because the widget may have been disabled since BEGAN. A takeover or a release outside
  // makes the report CANCELED, so no click follows.
  bool inside = !_touchCancelled && _enabled && hitTest(p) && isClippingParentContainsPoint(p);
  setHighlighted(false);
  _touchCancelled = false;
  fireTouchEvent(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
  RefPtr<Widget> hold(this);
  _touchEndPosition = touch->getLocation();
  if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::CANCELED, this, touch);
  setHighlighted(false);
  _touchCancelled = false;
  fireTouchEvent(TouchEventType::CANCELED);
}

void Widget::cancelOwnedTouch() {
  _touchCancelled = true;
  setHighlighted(false);
}

void Widget::propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
  if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(type, sender, touch);
}

// The sender stays the widget that owns the touch at each level, so an ancestor that overrides
// this knows which one to call cancelOwnedTouch on.
void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
  if (_propagateTouchEvents) propagateTouchEvent(type, sender, touch);
}

// --- sizing --------------------------------------------------------------------------------

void Widget::ignoreContentAdaptWithSize(bool ignore) {
  _ignoreSize = ignore;
  if (ignore) {
    Size s = getVirtualRendererSize();
    if (s != Size::ZERO) setContentSize(s);
  } else {
    onSizeChanged();
  }
}

void Widget::setContentSize(const Size& size) {
  Node::setContentSize(size);
  if (_renderer) {
    _renderer->setContentSize(size);
    // With its middle anchor the renderer is centred: a 200 by 80 widget puts it at (100, 40), and
    // the press zoom grows evenly from there.
    _renderer->setPosition(size.width * 0.5f, size.height * 0.5f);
  }
  onSizeChanged();
}

void Widget::onSizeChanged() {}

// --- node overrides ------------------------------------------------------------------------

void Widget::onEnter() {
  Node::onEnter();
  // Node::onEnter does not reach the renderer, and the isRunning check keeps it from being entered
  // twice. onExit undoes this in reverse order.
  if (_renderer && !_renderer->isRunning()) _renderer->onEnter();
}

void Widget::onExit() {
  if (_renderer && _renderer->isRunning()) _renderer->onExit();
  Node::onExit();
}

void Widget::cleanup() {
  Node::cleanup();
  if (_renderer) _renderer->cleanup();
}

void Widget::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  AffineTransform t = parentTransform.concat(getNodeToParentTransform());
  sortChildrenIfNeeded();
  size_t i = 0;
  // The children are in local z order and i carries over to the second loop: with orders -1, 0 and
  // 3, the child at -1 is drawn below the pictures and the other two above them.
  for (; i < _children.size() && _children[i]->getLocalZOrder() < 0; ++i)
    _children[i]->visit(renderer, t, parentFlags);
  draw(renderer, t, parentFlags);
  visitRenderer(renderer, t, parentFlags);
  for (; i < _children.size(); ++i) _children[i]->visit(renderer, t, parentFlags);
}

void Widget::visitRenderer(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
  if (_renderer) _renderer->visit(renderer, transform, flags);
}

void Widget::updateDisplayedOpacity(uint8_t parentOpacity) {
  Node::updateDisplayedOpacity(parentOpacity);
  // Has to follow the Node call, which works out _displayedOpacity; the renderer gets that result,
  // not the parent's value.
  if (_renderer) _renderer->updateDisplayedOpacity(_displayedOpacity);
}

void Widget::updateDisplayedColor(const Color3B& parentColor) {
  Node::updateDisplayedColor(parentColor);
  if (_renderer) _renderer->updateDisplayedColor(_displayedColor);
}

// --- search --------------------------------------------------------------------------------

Node* seekNodeByName(Node* root, const std::string& name) {
  if (!root) return nullptr;
  if (root->getName() == name) return root;
  for (Node* child : root->getChildren())
    if (Node* found = seekNodeByName(child, name)) return found;
  return nullptr;
}

Widget* seekWidgetByName(Node* root, const std::string& name) {
  if (!root) return nullptr;
  // A match on a plain node falls through to its children, so a plain node "ok" that holds a
  // widget "ok" yields the inner widget.
  if (root->getName() == name)
    if (auto* w = dynamic_cast<Widget*>(root)) return w;
  for (Node* child : root->getChildren())
    if (Widget* found = seekWidgetByName(child, name)) return found;
  return nullptr;
}

}  // namespace eng::ui
