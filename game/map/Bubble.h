#pragma once
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Math.h"
#include "engine/scene/Scene.h"

namespace eng {
class EventListenerTouchOneByOne;
class Sprite;
class SpriteFrame;
class Touch;
class Event;
}  // namespace eng

namespace qv {

// What a map bubble carries.
enum Bubble_Type : int {
  BUBBLE_NONE = 0,
  BUBBLE_COIN = 1,
  BUBBLE_HP = 2,
  BUBBLE_SOUL = 3,
  BUBBLE_HAMMER = 4,
  BUBBLE_HAND = 5,
  BUBBLE_LINE = 6,
  BUBBLE_ADD = 7,
};
inline constexpr int kBubbleTypeCount = 8;

// The content picture of each kind, by kind ("" for an empty bubble).
extern const char* const BubbleTypeName[kBubbleTypeCount];

// One reward bubble of the world map. Parked it is hidden; launched it rises from the bottom
// of the screen along a zig-zag path and is parked again at the top. Touching a rising bubble
// pops it: the shell plays its burst and, when it carries something, "m_evevnt_cell_bubble" is
// dispatched with the bubble so the owner can grant it. Its touch listener follows the bubble's
// place on the screen: it comes before the map and the map menu below it, after any popup, guide
// or cloud above it, and swallows only the touches it takes.
class Bubble : public eng::Layer {
 public:
  static constexpr int kPathPoints = 10;
  static constexpr int kDefaultDuration = 10;
  static constexpr float kPopFrameDelay = 0.03f;
  static constexpr const char* kShellFrame = "lv_map_qipao_0.png";
  static constexpr const char* kPopAnimation = "lv_map_qipao";
  // The rising path, relative to where the shell starts.
  static const eng::Vec2 pointNumber[kPathPoints];

  static Bubble* create();
  bool init() override;

  // One draw of the shared 48-bit generator, scaled into [0, 1).
  static double randomUnit();

  // Places the shell and sets the kind once, then adds its content picture.
  void setAttribute(Bubble_Type type, const eng::Vec2& position);
  void addSprite();
  // Launches the bubble from a fresh random spot at the bottom with a fresh random size.
  void runBubble();
  void activateBubble();
  // Parks the bubble: stops the shell, shows its first frame, hides it, clears canTouch.
  void notBubble();
  // The pop after a touch: the shell's burst, then bubbleAnimatedEnd.
  void touchResult();
  // Plays the burst (true) or skips straight to its end (false).
  void bubbleAnimated(bool animate);
  // Hands the content to whoever listens, then parks the bubble.
  void bubbleAnimatedEnd();

  bool onTouchBegan(eng::Touch* touch, eng::Event* event);

  void onEnter() override;
  void onExit() override;

  Bubble_Type getType() const { return _type; }
  const std::string& getContentImage() const { return _contentImage; }
  bool getCanTouch() const { return _canTouch; }
  void setCanTouch(bool canTouch) { _canTouch = canTouch; }
  bool isActive() const { return _active; }
  int getDurationTime() const { return _durationTime; }
  void setDurationTime(int seconds) { _durationTime = seconds; }
  eng::Sprite* getShell() const { return _shell; }
  eng::Sprite* getContentSprite() const { return _content; }
  const eng::Vec2& getPoppedAt() const { return _poppedAt; }
  const std::vector<eng::Vec2>& getPath() const { return _path; }
  eng::EventListenerTouchOneByOne* getTouchListener() const { return _touchListener; }

  Bubble() = default;

 protected:
  Bubble_Type _type = BUBBLE_NONE;
  std::string _contentImage;
  std::vector<eng::Vec2> _path;
  eng::RefPtr<eng::FiniteTimeAction> _riseAction;
  bool _active = false;
  bool _canTouch = false;
  int _durationTime = kDefaultDuration;
  eng::Sprite* _shell = nullptr;    // a child of the bubble
  eng::RefPtr<eng::SpriteFrame> _shellFrame;  // its resting picture, kept for parking
  eng::Sprite* _content = nullptr;  // a child of the shell, when the bubble carries something
  eng::Vec2 _poppedAt;
  eng::EventListenerTouchOneByOne* _touchListener = nullptr;  // owned by the dispatcher
};

}  // namespace qv
