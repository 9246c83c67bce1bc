#pragma once
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/events/Event.h"
#include "engine/scene/Scene.h"
#include "game/map/Bubble.h"

namespace qv {

// The layer of reward bubbles over the world map. It owns twelve bubbles (one of each content
// kind, then five empty ones: kinds 0..7 and four more of kind 0) and every 6 s launches one:
// an empty one on most ticks, a random free content bubble on 2 % of them. A bubble that is
// still rising is never launched again. When a content bubble is popped it grants its content
// at once and sends a picture of it flying to the matching counter, where "win_add_coins",
// "win_add_hp", "win_add_soul" or "msg_none" is posted on arrival. Works on any scene alone.
class LevelOverstory : public eng::Layer {
 public:
  static constexpr float kLaunchInterval = 6.0f;
  static constexpr int kBubbleCount = 12;
  static constexpr double kLuckyPercent = 2.0;
  static constexpr const char* kLaunchKey = "level_overstory.run";

  static LevelOverstory* create();
  bool init() override;
  // Back on a scene after a clean-up, the launch tick starts again.
  void onEnter() override;

  // One launch tick.
  void updateRunBubble(float dt);
  // Launches the first parked empty bubble; false when every empty one is rising.
  bool isCreateNone();
  // Launches a random parked content bubble; false when every content one is rising.
  bool isCreateNoNone();
  // A popped bubble of this layer: grants its content and sends the picture flying.
  void onEventBubble(eng::EventCustom* event);

  const std::vector<eng::RefPtr<Bubble>>& getBubbles() const { return _bubbles; }
  // Where the picture of a content kind flies to, in screen coordinates, and what it posts.
  static eng::Vec2 flightTarget(Bubble_Type type);
  static const char* flightEvent(Bubble_Type type);

  LevelOverstory() = default;

 protected:
  void grant(Bubble_Type type);
  void flyIcon(Bubble* bubble);

  std::vector<eng::RefPtr<Bubble>> _bubbles;  // in creation order
};

}  // namespace qv
