// A node's world transform is the chain of its own and its ancestors' transforms, each
// ancestor applied after what is below it. The engine works the chain out in registers; these
// tests hold it to the plain product, bit for bit (zero signs and non-finite values included:
// game code compares and takes angles of world places).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace {

using eng::AffineTransform;
using eng::Node;
using eng::Vec2;

struct Place {
  Vec2 position;
  float rotation, scaleX, scaleY;
  Vec2 anchor;
  eng::Size size;
};

AffineTransform plainProduct(const Node* n) {
  AffineTransform t = n->getNodeToParentTransform();
  for (const Node* p = n->getParent(); p; p = p->getParent()) t = p->getNodeToParentTransform().concat(t);
  return t;
}

bool sameBits(const AffineTransform& x, const AffineTransform& y) {
  const float a[6] = {x.a, x.b, x.c, x.d, x.tx, x.ty}, b[6] = {y.a, y.b, y.c, y.d, y.tx, y.ty};
  return std::memcmp(a, b, sizeof a) == 0;
}

// A chain of nodes, the first place the root's, the last the leaf's.
class Chain {
 public:
  explicit Chain(const std::vector<Place>& places) {
    for (const Place& pl : places) {
      Node* n = Node::create();
      n->setPosition(pl.position);
      n->setRotation(pl.rotation);
      n->setScaleX(pl.scaleX);
      n->setScaleY(pl.scaleY);
      n->setAnchorPoint(pl.anchor);
      n->setContentSize(pl.size);
      if (_nodes.empty()) {
        _root = n;
      } else {
        _nodes.back()->addChild(n);
      }
      _nodes.push_back(n);
    }
  }
  const Node* leaf() const { return _nodes.back(); }

 private:
  eng::RefPtr<Node> _root;
  std::vector<Node*> _nodes;
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(NodeWorldTransform, IsThePlainProductOfTheChainToTheBit) {
  const Place plain{{0, 0}, 0, 1, 1, {0, 0}, {0, 0}};
  const Place moved{{160, -0.0f}, 0, 1, 1, {0, 0}, {320, 480}};
  const Place turned{{12.5f, 7.25f}, 33.3f, 1.5f, 0.75f, {0.5f, 0.5f}, {40, 40}};
  const Place mirrored{{-0.0f, 3}, -90, -1, 2, {0.25f, 1}, {10, 30}};
  const Place flat{{5, 5}, 180, 0, -0.0f, {0.5f, 0.5f}, {8, 8}};
  const Place huge{{3e38f, -3e38f}, 45, 3e38f, 3e38f, {0, 0}, {0, 0}};
  const Place odd{{kInf, kNaN}, 0, 1, -1, {0, 0}, {0, 0}};
  const std::vector<std::vector<Place>> chains = {
      {plain},                                   // no parent
      {plain, turned},                           // one identity parent
      {moved, plain, turned},                    // a ball under a moved map under a scene
      {turned, mirrored, turned, mirrored, turned},
      {mirrored, flat, turned},                  // a zero scale on the way
      {turned, huge, huge, turned},              // products that overflow
      {odd, turned},                             // an infinite and a NaN place
      {turned, odd, mirrored},
  };
  for (size_t i = 0; i < chains.size(); ++i) {
    Chain chain(chains[i]);
    const AffineTransform expected = plainProduct(chain.leaf());
    EXPECT_TRUE(sameBits(chain.leaf()->getNodeToWorldTransform(), expected)) << "chain " << i;
  }
}

TEST(NodeWorldTransform, FollowsAnAncestorMovedAfterTheFirstQuery) {
  Chain chain({{{0, 0}, 0, 1, 1, {0, 0}, {0, 0}}, {{10, 20}, 30, 2, 2, {0.5f, 0.5f}, {4, 4}},
               {{1, 1}, -15, 1, 1, {0, 0}, {2, 2}}});
  const Node* leaf = chain.leaf();
  const AffineTransform before = leaf->getNodeToWorldTransform();
  const_cast<Node*>(leaf->getParent())->setPosition(Vec2(-7, 9));
  const AffineTransform after = leaf->getNodeToWorldTransform();
  EXPECT_TRUE(sameBits(after, plainProduct(leaf)));
  EXPECT_FALSE(sameBits(after, before));
}

}  // namespace
