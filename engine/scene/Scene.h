#pragma once
#include "engine/scene/Node.h"

namespace eng {

// The root of a tree that the director runs. Its content size is the visible design size.
class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
  // A short name for the runner's summary ("GameScene"); defaults to the C++ class name.
  virtual std::string getSceneName() const;

  Scene() = default;

 protected:
};

// A full-screen container.
class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;

  Layer() = default;

 protected:
};

// A layer filled with one colour (drawn by the renderer back end).
class LayerColor : public Layer {
 public:
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  bool initWithColor(const Color4B& color, float width, float height);
  void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

  LayerColor() = default;

 protected:
};

// Plays the outgoing scene into a colour and the incoming one out of it.
class TransitionFade : public Scene {
 public:
  static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
  bool initWithDuration(float duration, Scene* scene, const Color3B& color);
  void onEnter() override;
  void onExit() override;
  void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;
  Scene* getInScene() const { return _inScene.get(); }
  std::string getSceneName() const override;

  TransitionFade() = default;

 protected:
  void step(float dt);

  RefPtr<Scene> _inScene;
  RefPtr<Scene> _outScene;
  RefPtr<LayerColor> _cover;
  float _duration = 0;
  float _elapsed = 0;
  bool _switched = false;
};

}  // namespace eng
