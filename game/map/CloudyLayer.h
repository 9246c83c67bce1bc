#pragma once
#include <array>
#include <functional>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

namespace eng {
class Event;
class Touch;
}  // namespace eng

namespace qv {

// The cloud transition that covers every scene change: twelve clouds part over a white screen to
// reveal a new scene (open), or gather over the current one before it is replaced (close). While
// it is on screen it swallows every touch. The caller adds it on top of its scene.
//
// Open: the clouds part (0.7 s, the four central ones 1.2 s), the white fades out in 0.8 s and
// the layer removes itself at 2.3 s. Close: the clouds gather and the white fades in between
// 0.2 s and 0.7 s; at 0.7 s the finish callback runs (it replaces the running scene) and the
// layer stays until its scene goes.
class CloudyLayer : public eng::Layer {
 public:
  enum ClActionType : int { OPEN = 0, CLOSE = 1 };
  static constexpr int kCloudCount = 12;
  static constexpr float kOuterTime = 0.7f;
  static constexpr float kCentreTime = 1.2f;
  static constexpr float kOpenLifetime = 2.3f;

  // Builds the transition and starts it; null on failure.
  static CloudyLayer* createWithType(ClActionType type);
  bool initWithType(ClActionType type);

  // Called once when the last cloud arrives (0.7 s after the start). Set it right after creation.
  void setCallback(std::function<void()> callback) { _finishCallback = std::move(callback); }

  // A close transition on top of the running scene whose end replaces it with the scene that
  // `makeScene` builds then. When nothing is running, or `makeScene` gives null, nothing is
  // replaced (and a null scene opens the clouds again, so the screen is not left covered).
  static CloudyLayer* closeToScene(std::function<eng::Scene*()> makeScene);

  // True while a cloud transition lies on `scene` (and so takes every touch).
  static bool isOn(const eng::Node* scene);

  // Always takes (and so swallows) the touch.
  bool onTouchBegan(eng::Touch* touch, eng::Event* event);

  ClActionType getType() const { return _type; }
  const std::vector<eng::RefPtr<eng::Node>>& getClouds() const { return _clouds; }
  eng::LayerColor* getWhiteLayer() const { return _whiteLayer; }
  const eng::Vec2& getClosedPosition(int i) const { return _closedPositions[static_cast<size_t>(i)]; }
  const eng::Vec2& getOpenPosition(int i) const { return _openPositions[static_cast<size_t>(i)]; }

  CloudyLayer() = default;
  ~CloudyLayer() override;

 protected:
  eng::Node* getACloud(bool centreCloud, const eng::Vec2& point);
  void initCloud();
  void spriteAct(eng::Node* sprite, const eng::Vec2& target, int index);
  void openAct();
  void closeAct();

  ClActionType _type = OPEN;
  eng::LayerColor* _whiteLayer = nullptr;  // the first child
  std::vector<eng::RefPtr<eng::Node>> _clouds;
  std::array<eng::Vec2, kCloudCount> _closedPositions{};
  std::array<eng::Vec2, kCloudCount> _openPositions{};
  std::function<void()> _finishCallback;
};

}  // namespace qv
