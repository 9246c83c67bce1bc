#pragma once
#include "engine/scene/Scene.h"

namespace eng {
class ClippingNode;
class Label;
class MotionStreak;
class ProgressTimer;
class Sprite;
class Touch;
}  // namespace eng

namespace qv {

// A one-screen tour of the drawing layer: a felt table drawn with shapes, balls whose faces
// roll inside a round clipping mask, an aim arrow tinted by a shader uniform, a power ring, a
// trail following a moving ball, a TrueType title and a click counter. A tap plays the click
// sound and sends the white ball towards the tapped point. Its pictures are made in memory, so
// it needs no asset beyond the font and the click sound.
class DemoScene : public eng::Scene {
 public:
  static eng::Scene* create();
  bool init() override;
  void update(float dt) override;

  // Room for a particle effect (the particle system is added here when it exists).
  virtual void addParticles();

  DemoScene() = default;

 protected:
  eng::Node* makeBall(const eng::Color3B& color, float radius);
  void buildTable();
  void onTap(const eng::Vec2& point);

  eng::Node* _cueBall = nullptr;
  eng::Sprite* _arrow = nullptr;
  eng::ProgressTimer* _ring = nullptr;
  eng::MotionStreak* _trail = nullptr;
  eng::Label* _counter = nullptr;
  eng::Vec2 _velocity{140, 95};
  float _time = 0;
  int _taps = 0;
};

}  // namespace qv
