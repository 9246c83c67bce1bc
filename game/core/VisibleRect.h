#pragma once
#include "engine/base/Math.h"

namespace qv {

// Points of the visible screen area in design units, read from the director on every call, and
// the fixed spots of the HUD's prop buttons and currency counters (where reward icons fly to).
class VisibleRect {
 public:
  static eng::Rect getVisibleRect();

  static eng::Vec2 left();
  static eng::Vec2 right();
  static eng::Vec2 top();
  static eng::Vec2 bottom();
  static eng::Vec2 center();
  static eng::Vec2 leftTop();
  static eng::Vec2 rightTop();
  static eng::Vec2 leftBottom();
  static eng::Vec2 rightBottom();

  static eng::Vec2 propLine();    // aiming-line prop button
  static eng::Vec2 propHammer();  // hammer prop button
  static eng::Vec2 propHand();    // hand prop button
  static eng::Vec2 propAdd();     // add-shots prop button
  static eng::Vec2 lvCoin();      // coin counter
  static eng::Vec2 lvSoul();      // soul counter
  static eng::Vec2 lvHp();        // lives counter
};

}  // namespace qv
