#pragma once
#include <string>
#include <vector>

#include "engine/scene/ParticleSystem.h"

namespace eng {

// Draws several particle systems that share one picture in a single draw call. Children must be
// ParticleSystems; a system with no picture takes the batch's, and a batch with no picture yet
// takes its first system's. A system with a different picture is refused with a log line. The
// capacity is the number of particles room is kept for; it grows when the systems need more.
class ParticleBatchNode : public Node {
 public:
  static constexpr int DEFAULT_CAPACITY = 500;

  static ParticleBatchNode* create(int capacity = DEFAULT_CAPACITY);
  static ParticleBatchNode* createWithFrameName(const std::string& frameName, int capacity = DEFAULT_CAPACITY);
  static ParticleBatchNode* createWithTextureFile(const std::string& file, int capacity = DEFAULT_CAPACITY);
  bool initWithCapacity(int capacity);

  using Node::addChild;
  void addChild(Node* child, int localZOrder) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;

  int getCapacity() const { return _capacity; }
  // Live particles over all systems.
  int getTotalParticleCount() const;
  const std::string& getTextureFrameName() const { return _frameName; }
  const std::string& getTextureFile() const { return _textureFile; }
  void setBlendFunc(const ParticleSystem::BlendFunc& blend) { _blend = blend, _blendSet = true; }
  const ParticleSystem::BlendFunc& getBlendFunc() const { return _blend; }

  // Every system's particles in this node's space, in the order the children draw.
  void collectQuads(std::vector<ParticleSystem::Quad>& out) const;
  void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

  ParticleBatchNode() = default;
  ~ParticleBatchNode() override;

 private:
  std::string _frameName, _textureFile;
  ParticleSystem::BlendFunc _blend;
  bool _blendSet = false;
  int _capacity = DEFAULT_CAPACITY;
  mutable std::vector<ParticleSystem::Quad> _quads;
};

}  // namespace eng
