#pragma once
#include "engine/scene/Scene.h"

namespace qv {

// The sky and the sea behind the world map, with one cloud high in the sky.
class BGLayer : public eng::Layer {
 public:
  static BGLayer* create();
  bool init() override;

  BGLayer() = default;
};

}  // namespace qv
