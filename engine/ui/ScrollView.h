#pragma once
#include <functional>

#include "engine/ui/Layout.h"

namespace eng::ui {

// A clipped window onto a larger inner container. Children added to the scroll view go into the
// inner container, whose bottom-left corner moves between (view − inner) and (0, 0) on each
// scrolling axis. It starts showing the inner container's top-left corner.
//
// Percentages: horizontally 0 shows the left end and 100 the right end; vertically 0 shows the
// top and 100 the bottom. Automatic scrolls run over a duration on the view's per-frame update,
// linear or, when attenuated, slowing down towards the end (cubic ease-out).
//
// Dragging: a touch that begins on the view, or on a widget inside it, drags the inner container
// along the scroll direction, clamped to the bounds, once it has moved more than
// getDragThreshold() from where it began. A widget whose touch turns into a drag is told so and
// reports CANCELED instead of ENDED. Touching the view stops an automatic scroll.
class ScrollView : public Layout {
 public:
  enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
  enum class EventType { SCROLLING, AUTOSCROLL_ENDED };
  using EventCallback = std::function<void(Ref*, EventType)>;

  static ScrollView* create();
  bool init() override;

  void setDirection(Direction direction);
  Direction getDirection() const { return _direction; }
  Layout* getInnerContainer() const { return _inner.get(); }
  // Never smaller than the view: a smaller size is raised to the view's.
  void setInnerContainerSize(const Size& size);
  const Size& getInnerContainerSize() const;
  // Clamped to the scroll bounds.
  void setInnerContainerPosition(const Vec2& position);
  const Vec2& getInnerContainerPosition() const;

  void scrollToPercentHorizontal(float percent, float seconds, bool attenuated);
  void scrollToPercentVertical(float percent, float seconds, bool attenuated);
  void scrollToPercentBothDirection(const Vec2& percent, float seconds, bool attenuated);
  void scrollToLeft(float seconds, bool attenuated) { scrollToPercentHorizontal(0, seconds, attenuated); }
  void scrollToRight(float seconds, bool attenuated) { scrollToPercentHorizontal(100, seconds, attenuated); }
  void scrollToTop(float seconds, bool attenuated) { scrollToPercentVertical(0, seconds, attenuated); }
  void scrollToBottom(float seconds, bool attenuated) { scrollToPercentVertical(100, seconds, attenuated); }
  void jumpToPercentHorizontal(float percent);
  void jumpToPercentVertical(float percent);
  void jumpToPercentBothDirection(const Vec2& percent);
  void jumpToLeft() { jumpToPercentHorizontal(0); }
  void jumpToRight() { jumpToPercentHorizontal(100); }
  void jumpToTop() { jumpToPercentVertical(0); }
  void jumpToBottom() { jumpToPercentVertical(100); }
  float getScrolledPercentHorizontal() const;
  float getScrolledPercentVertical() const;
  bool isAutoScrolling() const { return _autoScrolling; }
  void stopAutoScroll();
  bool isDragging() const { return _dragging; }
  void setDragThreshold(float distance) { _dragThreshold = distance; }
  float getDragThreshold() const { return _dragThreshold; }

  void addEventListener(EventCallback callback) { _eventCallback = std::move(callback); }

  // Children go into the inner container.
  void addChild(Node* child) override;
  void addChild(Node* child, int localZOrder) override;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;
  void update(float dt) override;
  std::string getDescription() const override { return "ScrollView"; }

  ScrollView() = default;

 protected:
  void onSizeChanged() override;
  void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
  void handleDrag(TouchEventType type, Widget* sender, Touch* touch);
  // Hooks for page views.
  virtual void onDragBegan() {}
  virtual void onDragEnded() {}
  virtual void onAutoScrollEnded() {}
  void startAutoScroll(const Vec2& target, float seconds, bool attenuated);
  Vec2 minPosition() const;
  Vec2 clampPosition(const Vec2& p) const;
  void moveInnerTo(const Vec2& p);
  bool scrollsHorizontally() const { return _direction == Direction::HORIZONTAL || _direction == Direction::BOTH; }
  bool scrollsVertically() const { return _direction == Direction::VERTICAL || _direction == Direction::BOTH; }
  float horizontalTarget(float percent) const;
  float verticalTarget(float percent) const;

  RefPtr<Layout> _inner;
  Size _requestedInner;
  Direction _direction = Direction::VERTICAL;
  EventCallback _eventCallback;

  bool _tracking = false;
  bool _dragging = false;
  Vec2 _dragStart, _dragLast;
  float _dragThreshold = 8;

  bool _autoScrolling = false;
  bool _attenuated = false;
  Vec2 _autoStart, _autoTarget;
  double _autoElapsed = 0;
  float _autoDuration = 0;
};

}  // namespace eng::ui
