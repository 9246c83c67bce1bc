/*
 * Shows a window onto a larger inner container and scrolls by moving that container. Content
 * children are forwarded to it, and position changes pass through moveInnerTo, which reports them.
 * Positions are kept between minPosition and zero, with y growing upwards, so the lowest y shows
 * the top of the content. Touches reach handleDrag either directly or through interceptTouchEvent
 * when a child widget received them. Automatic scrolls advance in update, and a new touch stops
 * them; subclasses follow both through the drag and scroll-end hooks.
 */
#include "engine/ui/ScrollView.h"

#include <cmath>

#include "engine/events/Touch.h"

namespace eng::ui {

ScrollView* ScrollView::create() { return createAutoreleased<ScrollView>(); }

bool ScrollView::init() {
  if (!Layout::init()) return false;
  _inner = Layout::create();
  if (!_inner) return false;
  // Calls Node's version explicitly: this class's own addChild would forward the container into
  // itself.
  Node::addChild(_inner.get(), 0);
  _clipping = true;
  setTouchEnabled(true);
  return true;
}

// --- children go inside --------------------------------------------------------------------

void ScrollView::addChild(Node* child) { addChild(child, child ? child->getLocalZOrder() : 0); }
void ScrollView::addChild(Node* child, int localZOrder) { _inner->addChild(child, localZOrder); }
void ScrollView::addChild(Node* child, int localZOrder, int tag) { _inner->addChild(child, localZOrder, tag); }
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
  _inner->addChild(child, localZOrder, name);
}

// Content is removed from the container; anything else, such as the container itself, is looked
// for among the view's own children.
void ScrollView::removeChild(Node* child, bool cleanup) {
  if (child && child->getParent() == _inner.get()) {
    _inner->removeChild(child, cleanup);
  } else {
    Layout::removeChild(child, cleanup);
  }
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { _inner->removeAllChildrenWithCleanup(cleanup); }

// --- geometry ------------------------------------------------------------------------------

void ScrollView::setDirection(Direction direction) {
  _direction = direction;
  setInnerContainerPosition(_inner->getPosition());
}

void ScrollView::onSizeChanged() {
  Layout::onSizeChanged();
  // The size can change before init has made the container.
  if (!_inner) return;
  // The container is never smaller than the view. Starting from the requested size rather than the
  // current one lets it shrink back after the view had stretched it.
  Size s(std::max(_requestedInner.width, _contentSize.width), std::max(_requestedInner.height, _contentSize.height));
  _inner->setContentSize(s);
  // Keep showing the top of the inner container.
  moveInnerTo(clampPosition(Vec2(_inner->getPositionX(), _contentSize.height - s.height)));
}

void ScrollView::setInnerContainerSize(const Size& size) {
  _requestedInner = size;
  // Keeps the top edge in place while the height changes. A container 1200 high at y = -400 has
  // its top at 800; grown to 1500 it moves to y = -700.
  float oldTop = _inner->getPositionY() + _inner->getContentSize().height;
  Size s(std::max(size.width, _contentSize.width), std::max(size.height, _contentSize.height));
  _inner->setContentSize(s);
  moveInnerTo(clampPosition(Vec2(_inner->getPositionX(), oldTop - s.height)));
}

const Size& ScrollView::getInnerContainerSize() const { return _inner->getContentSize(); }

void ScrollView::setInnerContainerPosition(const Vec2& position) { moveInnerTo(clampPosition(position)); }

const Vec2& ScrollView::getInnerContainerPosition() const { return _inner->getPosition(); }

// The most negative position allowed. A view of 480x800 over a 480x1200 container gives (0, -400);
// an axis with nothing to scroll gives 0.
Vec2 ScrollView::minPosition() const {
  const Size& in = _inner->getContentSize();
  return Vec2(std::min(0.0f, _contentSize.width - in.width), std::min(0.0f, _contentSize.height - in.height));
}

Vec2 ScrollView::clampPosition(const Vec2& p) const {
  Vec2 lo = minPosition();
  return Vec2(clampf(p.x, lo.x, 0), clampf(p.y, lo.y, 0));
}

void ScrollView::moveInnerTo(const Vec2& p) {
  // An unchanged position raises no SCROLLING event, for instance when dragging against an edge.
  if (_inner->getPosition() == p) return;
  _inner->setPosition(p);
  if (_eventCallback) _eventCallback(this, EventType::SCROLLING);
}

float ScrollView::horizontalTarget(float percent) const { return minPosition().x * clampf(percent, 0, 100) / 100; }

// Vertical percentages count from the top: with a lowest y of -400, 0 percent is -400, 25 percent
// is -300 and 100 percent is 0.
float ScrollView::verticalTarget(float percent) const {
  return minPosition().y * (1 - clampf(percent, 0, 100) / 100);
}

float ScrollView::getScrolledPercentHorizontal() const {
  float lo = minPosition().x;
  return lo == 0 ? 0 : _inner->getPositionX() / lo * 100;
}

float ScrollView::getScrolledPercentVertical() const {
  float lo = minPosition().y;
  // Inverse of verticalTarget: -300 of -400 gives 25. A container that cannot scroll reports 0,
  // which also avoids dividing by zero.
  return lo == 0 ? 0 : (1 - _inner->getPositionY() / lo) * 100;
}

// --- automatic scrolls ---------------------------------------------------------------------

void ScrollView::scrollToPercentHorizontal(float percent, float seconds, bool attenuated) {
  startAutoScroll(Vec2(horizontalTarget(percent), _inner->getPositionY()), seconds, attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated) {
  startAutoScroll(Vec2(_inner->getPositionX(), verticalTarget(percent)), seconds, attenuated);
}

void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float seconds, bool attenuated) {
  startAutoScroll(Vec2(horizontalTarget(percent.x), verticalTarget(percent.y)), seconds, attenuated);
}

void ScrollView::jumpToPercentHorizontal(float percent) { scrollToPercentHorizontal(percent, 0, false); }
void ScrollView::jumpToPercentVertical(float percent) { scrollToPercentVertical(percent, 0, false); }
void ScrollView::jumpToPercentBothDirection(const Vec2& percent) { scrollToPercentBothDirection(percent, 0, false); }

void ScrollView::startAutoScroll(const Vec2& target, float seconds, bool attenuated) {
  Vec2 clamped = clampPosition(target);
  // Jumps finish within the call. Any running scroll is stopped first so it cannot pull the
  // container away again, and the end hook runs without an AUTOSCROLL_ENDED event.
  if (seconds <= 0) {
    stopAutoScroll();
    moveInnerTo(clamped);
    onAutoScrollEnded();
    return;
  }
  _autoScrolling = true;
  _attenuated = attenuated;
  // Starts from wherever the container is now, so a scroll begun during another one replaces it
  // without a jump.
  _autoStart = _inner->getPosition();
  _autoTarget = clamped;
  _autoElapsed = 0;
  _autoDuration = seconds;
  scheduleUpdate();
}

void ScrollView::stopAutoScroll() {
  if (!_autoScrolling) return;
  _autoScrolling = false;
  unscheduleUpdate();
}

void ScrollView::update(float dt) {
  if (!_autoScrolling) {
    unscheduleUpdate();
    return;
  }
  _autoElapsed += dt;
  // The small tolerance ends the scroll on this frame when summed frame times fall just short of
  // the duration through rounding.
  float t = _autoElapsed + 1e-6 >= _autoDuration ? 1.0f : static_cast<float>(_autoElapsed / _autoDuration);
  // Attenuated scrolls start fast and slow down: halfway through the time, 1 - 0.5 cubed = 0.875
  // of the distance is covered.
  float k = _attenuated ? 1 - (1 - t) * (1 - t) * (1 - t) : t;
  moveInnerTo(t >= 1 ? _autoTarget : _autoStart + (_autoTarget - _autoStart) * k);
  if (t >= 1) {
    // Stopped before the event and the hook, so a new scroll started from either is not cancelled
    // here.
    stopAutoScroll();
    if (_eventCallback) _eventCallback(this, EventType::AUTOSCROLL_ENDED);
    onAutoScrollEnded();
  }
}

// --- dragging ------------------------------------------------------------------------------

void ScrollView::handleDrag(TouchEventType type, Widget* sender, Touch* touch) {
  Vec2 p = touch->getLocation();
  switch (type) {
    case TouchEventType::BEGAN:
      stopAutoScroll();
      _tracking = true;
      _dragging = false;
      _dragStart = p;
      _dragLast = p;
      break;
    case TouchEventType::MOVED: {
      // A move without a preceding BEGAN is ignored.
      if (!_tracking) break;
      if (!_dragging) {
        Vec2 d = p - _dragStart;
        float along = 0;
        if (scrollsHorizontally()) along = std::max(along, std::fabs(d.x));
        if (scrollsVertically()) along = std::max(along, std::fabs(d.y));
        // Only movement along a scrollable axis counts, so a sideways swipe does not start a drag
        // in a vertical view. Until the threshold is passed, the touch remains an ordinary one for
        // the widget that has it.
        if (along <= _dragThreshold) break;
        _dragging = true;
        // The first step is measured from where the finger went down, so the distance spent
        // reaching the threshold is not lost.
        _dragLast = _dragStart;
        // The child that received the touch gives it up, as the gesture is now a scroll and not a
        // press on that child.
        if (sender && sender != this) sender->cancelOwnedTouch();
        onDragBegan();
      }
      // Measured in the view's own space so a scaled or rotated view still follows the finger.
      Vec2 delta = convertToNodeSpace(p) - convertToNodeSpace(_dragLast);
      _dragLast = p;
      if (!scrollsHorizontally()) delta.x = 0;
      if (!scrollsVertically()) delta.y = 0;
      moveInnerTo(clampPosition(_inner->getPosition() + delta));
      break;
    }
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED: {
      // The state is cleared before the hook runs, and the hook is skipped for touches that never
      // became a drag.
      bool wasDragging = _dragging;
      _tracking = false;
      _dragging = false;
      if (wasDragging) onDragEnded();
      break;
    }
  }
}

// Entry for touches that landed on a widget inside. The base call is made in every case, even when
// this view does not scroll.
void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
  if (_direction != Direction::NONE && isVisibleInTree() && isEnabledInTree()) handleDrag(type, sender, touch);
  Layout::interceptTouchEvent(type, sender, touch);
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
  if (!Layout::onTouchBegan(touch, event)) return false;
  if (_direction != Direction::NONE) handleDrag(TouchEventType::BEGAN, this, touch);
  return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
  Layout::onTouchMoved(touch, event);
  if (_direction != Direction::NONE) handleDrag(TouchEventType::MOVED, this, touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
  Layout::onTouchEnded(touch, event);
  // Not tied to the direction, so a drag still finishes if scrolling was switched off midway.
  handleDrag(TouchEventType::ENDED, this, touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
  Layout::onTouchCancelled(touch, event);
  handleDrag(TouchEventType::CANCELED, this, touch);
}

}  // namespace eng::ui
