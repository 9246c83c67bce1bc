#pragma once
#include <string>

#include "game/ui/BaseLayer.h"

namespace qv {

// How a popup's root comes in (plain integers 0..6).
enum PopLayerEnterActionType : int {
  POP_ENTER_NONE = 0,        // in place; the background stays transparent
  POP_ENTER_DROP = 1,        // falls from above with a back-out
  POP_ENTER_DROP_FADE = 2,   // as 1, fading in at the end
  POP_ENTER_SHRINK = 3,      // from three times its size, off to the bottom-left
  POP_ENTER_GROW = 4,        // grows out of the centre
  POP_ENTER_FROM_LEFT = 5,   // grows out of a point on the left
  POP_ENTER_FROM_RIGHT = 6,  // grows out of a point on the right
};

// How it goes out (plain integers 0..6).
enum PopLayerExitActionType : int {
  POP_EXIT_NONE = 0,      // removed at the next action step
  POP_EXIT_RISE = 1,      // flies up with a back-in
  POP_EXIT_RISE_FADE = 2,  // as 1, fading out
  POP_EXIT_SWELL = 3,     // swells to three times its size towards the bottom-left
  POP_EXIT_SHRINK = 4,    // shrinks into the centre
  POP_EXIT_TO_LEFT = 5,   // shrinks into the point the popup came from (5 or 6 by enter type)
  POP_EXIT_TO_RIGHT = 6,
};

// A modal popup: dims the screen, swallows every touch below it, comes in with an enter
// animation, goes out with an exit animation when "Button_guanbi" is released (or close() is
// called), then runs beforeRemove() and removes itself with its listeners. A layout whose
// timeline holds "jinru" or "tuichu" plays those instead of the coded enter or exit.
class PopBaseLayer : public BaseLayer {
 public:
  static constexpr uint8_t kBgAlpha = 150;
  static constexpr const char* kCloseButton = "Button_guanbi";
  static constexpr const char* kEnterAnimation = "jinru";
  static constexpr const char* kExitAnimation = "tuichu";
  static constexpr const char* kEnterParticle = "star/beibaoqipao.plist";
  static constexpr float kTimelineExitTime = 0.8333333f;
  // Where types 5 and 6 start (the root's centre) and where they end.
  static const eng::Vec2 kFromLeftPoint;
  static const eng::Vec2 kFromRightPoint;

  // BaseLayer::init with black at alpha 150, the modal touch listener and the close button;
  // places the root for its entry and, with `startNow`, starts it (otherwise call startPop()).
  // False when the layout cannot be read.
  virtual bool init(const std::string& layoutName, int enterType, int exitType, bool startNow);
  using BaseLayer::init;

  // Runs the entry: the timeline's "jinru" when there is one, else the enter type's animation.
  // Runs once; later calls do nothing.
  void startPop();
  // Stores the flag and enables or disables the close button.
  void setCloseEnable(bool enable);
  bool getCloseEnable() const { return _closeEnabled; }

  // The close button's handler: on release only, ignored while closing or while close is off.
  virtual void menuCallbackClose(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  // Runs the exit, then beforeRemove() and removePopLayer(). A popup closes once: later calls
  // do nothing.
  void close();
  // Runs just before the popup goes; subclasses post their closing event here.
  virtual void beforeRemove() {}
  // Removes the popup from its parent with clean-up.
  virtual void removePopLayer();

  void onEnter() override;
  // Pauses the timeline and drops its "jinru" and "tuichu" before what BaseLayer does.
  void onExit() override;

  int getEnterType() const { return _enterType; }
  int getExitType() const { return _exitType; }
  bool isClosing() const { return _closing; }
  bool isExiting() const { return _exiting; }
  bool isTimelineDriven() const { return _timelineDriven; }
  bool isPopStarted() const { return _popStarted; }

  PopBaseLayer() = default;

 protected:
  void placeForEnter();
  void timelineEnter();
  void finishClose();
  eng::Vec2 fromPoint() const;
  // The root's anchor moved to its centre without moving it on screen.
  void centreRootAnchor();

  int _enterType = POP_ENTER_DROP;
  int _exitType = POP_EXIT_RISE;
  bool _closeEnabled = true;
  bool _closing = false;
  bool _exiting = false;
  bool _timelineDriven = false;
  bool _popStarted = false;
};

}  // namespace qv
