/*
 * Gathers the quads of its child particle systems into one list and submits them together with the
 * batch's own picture and blend. Adding a system settles which picture both use and points its
 * _batchNode here, which makes the system's own draw return early. Removal and destruction clear
 * that pointer again. On draw, collectQuads sorts the children, asks the visible ones for their
 * quads and brings those into this node's space, and ParticleSystem::submitQuads does the rest.
 */
#include "engine/scene/ParticleBatchNode.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace eng {

ParticleBatchNode* ParticleBatchNode::create(int capacity) {
  auto* batch = new ParticleBatchNode();
  if (batch->initWithCapacity(capacity)) {
    batch->autorelease();
    return batch;
  }
  delete batch;
  return nullptr;
}

ParticleBatchNode* ParticleBatchNode::createWithFrameName(const std::string& frameName, int capacity) {
  ParticleBatchNode* batch = create(capacity);
  if (batch) batch->_frameName = frameName;
  return batch;
}

ParticleBatchNode* ParticleBatchNode::createWithTextureFile(const std::string& file, int capacity) {
  ParticleBatchNode* batch = create(capacity);
  if (batch) batch->_textureFile = file;
  return batch;
}

bool ParticleBatchNode::initWithCapacity(int capacity) {
  if (!Node::init()) return false;
  // Zero or a negative capacity becomes 1, so the cast for reserve below cannot wrap round to a
  // huge size.
  _capacity = std::max(1, capacity);
  _quads.reserve(static_cast<size_t>(_capacity));
  return true;
}

ParticleBatchNode::~ParticleBatchNode() {
  // A system that something else still holds can outlive the batch; left set, its _batchNode would
  // dangle and keep it from drawing itself.
  for (Node* child : _children)
    if (auto* ps = dynamic_cast<ParticleSystem*>(child)) ps->_batchNode = nullptr;
}

void ParticleBatchNode::addChild(Node* child, int localZOrder) {
  if (!child || child->getParent()) return;
  auto* ps = dynamic_cast<ParticleSystem*>(child);
  if (!ps) {
    log("particles: a particle batch holds only particle systems");
    return;
  }
  const bool hasTexture = !_frameName.empty() || !_textureFile.empty();
  const bool childHasTexture = !ps->getTextureFrameName().empty() || !ps->getTextureFile().empty();
  if (!hasTexture) {
    _frameName = ps->getTextureFrameName();
    _textureFile = ps->getTextureFile();
  } else if (!childHasTexture) {
    if (!_frameName.empty()) ps->setTextureByFrameName(_frameName);
    else ps->setTextureFile(_textureFile);
  } else if (ps->getTextureFrameName() != _frameName || ps->getTextureFile() != _textureFile) {
    const std::string& mine = _frameName.empty() ? _textureFile : _frameName;
    const std::string& theirs = ps->getTextureFrameName().empty() ? ps->getTextureFile() : ps->getTextureFrameName();
    log("particles: a system drawn with '%s' cannot join a batch drawn with '%s'", theirs.c_str(), mine.c_str());
    return;
  }
  // Has to run before Node::addChild, while _children is still empty for the first system. A blend
  // given through setBlendFunc wins over the child's.
  if (!_blendSet && _children.empty()) _blend = ps->getBlendFunc();
  ps->_batchNode = this;
  Node::addChild(child, localZOrder);
  int needed = 0;
  for (Node* c : _children)
    if (auto* s = dynamic_cast<ParticleSystem*>(c)) needed += s->getTotalParticles();
  // Grows to the sum of the systems' limits, not their live counts, and does not shrink when one
  // leaves.
  _capacity = std::max(_capacity, needed);
}

void ParticleBatchNode::removeChild(Node* child, bool cleanup) {
  // The parent test keeps a system that sits in another batch from losing its link to that one.
  if (auto* ps = dynamic_cast<ParticleSystem*>(child); ps && ps->getParent() == this) ps->_batchNode = nullptr;
  Node::removeChild(child, cleanup);
}

void ParticleBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
  for (Node* child : _children)
    if (auto* ps = dynamic_cast<ParticleSystem*>(child)) ps->_batchNode = nullptr;
  Node::removeAllChildrenWithCleanup(cleanup);
}

int ParticleBatchNode::getTotalParticleCount() const {
  int n = 0;
  for (Node* child : _children)
    if (auto* ps = dynamic_cast<ParticleSystem*>(child)) n += ps->getParticleCount();
  return n;
}

void ParticleBatchNode::collectQuads(std::vector<ParticleSystem::Quad>& out) const {
  out.clear();
  sortChildrenIfNeeded();
  std::vector<ParticleSystem::Quad> one;
  for (Node* child : _children) {
    auto* ps = dynamic_cast<ParticleSystem*>(child);
    if (!ps || !ps->isVisible()) continue;
    ps->collectQuads(one);
    // The child's transform places the particle's centre only; size, rotation and opacity are
    // single numbers and are carried over by hand. With a scale of 2 and a rotation of 30, a quad
    // of size 10 turned by 15 becomes size 20 turned by 45.
    const AffineTransform& t = ps->getNodeToParentTransform();
    const float scale = ps->getScaleX();
    const float opacity = ps->getDisplayedOpacity() / 255.0f;
    for (ParticleSystem::Quad q : one) {
      q.position = t.apply(q.position);
      q.size *= scale;
      q.rotation += ps->getRotation();
      q.color.a *= opacity;
      out.push_back(q);
    }
  }
}

void ParticleBatchNode::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
  if (!renderer) return;
  collectQuads(_quads);
  ParticleSystem::submitQuads(renderer, transform, _quads, _frameName, _textureFile, _blend,
                              _displayedOpacity / 255.0f, _globalZOrder);
}

}  // namespace eng
