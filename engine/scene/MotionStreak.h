#pragma once
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace eng {

// A ribbon that trails behind the node as it moves: every frame the node's position (in its
// parent's space) is recorded when it has moved at least the minimum segment from the last
// point; points fade out over the fade time and are dropped after it. The ribbon is the stroke
// wide, textured across its width, in the node's colour. Recording runs while the node is in a
// running scene; its own rotation and scale do not apply.
class MotionStreak : public Node {
 public:
  static MotionStreak* create(float fadeTime, float minSegment, float strokeWidth, const Color3B& color,
                              const std::string& textureFile);
  static MotionStreak* create(float fadeTime, float minSegment, float strokeWidth, const Color3B& color,
                              Texture2D* texture);
  bool initWithFade(float fadeTime, float minSegment, float strokeWidth, const Color3B& color, Texture2D* texture);

  void tintWithColor(const Color3B& color) { setColor(color); }
  // Forgets every recorded point.
  void reset();
  void setTexture(Texture2D* texture) { _texture = texture; }
  Texture2D* getTexture() const { return _texture.get(); }
  void setStroke(float width) { _stroke = width; }
  float getStroke() const { return _stroke; }
  void setFadeTime(float seconds) { _fade = seconds > 0 ? seconds : 0.0001f; }
  float getFadeTime() const { return _fade; }
  void setMinSegment(float length) { _minSegment = length; }
  // Fast mode records points without the minimum-segment test's square root (same result).
  void setFastMode(bool fast) { _fastMode = fast; }
  bool isFastMode() const { return _fastMode; }
  bool isStartingPositionInitialized() const { return _startingPositionInitialized; }
  void setStartingPositionInitialized(bool v) { _startingPositionInitialized = v; }
  void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
  size_t getPointCount() const { return _points.size(); }

  using Node::setPosition;
  void setPosition(const Vec2& position) override;
  void onEnter() override;
  void update(float dt) override;
  void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

  MotionStreak() = default;

 protected:
  struct Point {
    Vec2 pos;
    float age = 0;
  };
  std::vector<Point> _points;
  RefPtr<Texture2D> _texture;
  float _fade = 1, _minSegment = 1, _stroke = 10;
  bool _fastMode = false;
  bool _startingPositionInitialized = false;
  BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
  std::vector<V2F_C4B_T2F> _verts;
  std::vector<uint16_t> _indices;
};

}  // namespace eng
