/*
 * Turns the director's visible origin and size into named points for placing nodes. The nine edge,
 * corner and centre points each build a fresh rectangle through getVisibleRect, and the HUD spots
 * add fixed offsets to a corner, so they move with the visible area. Nothing is cached, so a
 * change in the director shows on the next call. Y grows upwards: top points use getMaxY.
 */
#include "game/core/VisibleRect.h"

#include "engine/platform/Director.h"

namespace qv {

using eng::Vec2;

eng::Rect VisibleRect::getVisibleRect() {
  eng::Director* d = eng::Director::getInstance();
  return eng::Rect(d->getVisibleOrigin(), d->getVisibleSize());
}

Vec2 VisibleRect::left() {
  eng::Rect r = getVisibleRect();
  return {r.getMinX(), r.getMidY()};
}
Vec2 VisibleRect::right() {
  eng::Rect r = getVisibleRect();
  return {r.getMaxX(), r.getMidY()};
}
Vec2 VisibleRect::top() {
  eng::Rect r = getVisibleRect();
  return {r.getMidX(), r.getMaxY()};
}
Vec2 VisibleRect::bottom() {
  eng::Rect r = getVisibleRect();
  return {r.getMidX(), r.getMinY()};
}
Vec2 VisibleRect::center() {
  eng::Rect r = getVisibleRect();
  return {r.getMidX(), r.getMidY()};
}
Vec2 VisibleRect::leftTop() {
  eng::Rect r = getVisibleRect();
  return {r.getMinX(), r.getMaxY()};
}
Vec2 VisibleRect::rightTop() {
  eng::Rect r = getVisibleRect();
  return {r.getMaxX(), r.getMaxY()};
}
Vec2 VisibleRect::leftBottom() {
  eng::Rect r = getVisibleRect();
  return {r.getMinX(), r.getMinY()};
}
Vec2 VisibleRect::rightBottom() {
  eng::Rect r = getVisibleRect();
  return {r.getMaxX(), r.getMinY()};
}

// Right-hand spots use negative x offsets: with the right edge at 480, propAdd is at x 395.
Vec2 VisibleRect::propLine() { return leftBottom() + Vec2(85, 42); }
Vec2 VisibleRect::propHammer() { return leftBottom() + Vec2(185, 42); }
Vec2 VisibleRect::propHand() { return rightBottom() + Vec2(-185, 42); }
Vec2 VisibleRect::propAdd() { return rightBottom() + Vec2(-85, 42); }
Vec2 VisibleRect::lvCoin() { return rightTop() + Vec2(-46, -60); }
Vec2 VisibleRect::lvSoul() { return rightTop() + Vec2(-46, -150); }
Vec2 VisibleRect::lvHp() { return leftTop() + Vec2(50, -120); }

}  // namespace qv
