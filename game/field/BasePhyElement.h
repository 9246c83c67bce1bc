#pragma once
#include "engine/physics/PhysicsShape.h"
#include "engine/scene/Node.h"

namespace eng {
class Event;
class PhysicsBody;
class Touch;
}  // namespace eng

namespace qv {

// One material for everything on the field: light, perfectly elastic, practically frictionless.
// A ball slows down only through its own per-frame factor (Ball::update).
inline constexpr float kPhyDensity = 0.0005f;
inline constexpr float kPhyRestitution = 1.0f;
inline constexpr float kPhyFriction = 0.001f;

// Collision categories of the field. Two shapes report contacts when each one's category shares a
// bit with the other's contact-test mask, and collide when each one's category shares a bit with
// the other's collision mask (and the contact rules let them).
inline constexpr uint32_t kBallCategory = 3;
inline constexpr uint32_t kBallContactTest = 6;
inline constexpr uint32_t kBallCollision = 7;
// Out zones, walls and holes.
inline constexpr uint32_t kZoneCategory = 50;
inline constexpr uint32_t kZoneContactTest = 1;
inline constexpr uint32_t kZoneCollision = 1;
// Every other obstacle.
inline constexpr uint32_t kObsCategory = 0xFFFFFF;
inline constexpr uint32_t kObsContactTest = 17;
inline constexpr uint32_t kObsCollision = 0xFFFFFF;

// Everything on the play field that takes part in the physics: a node owning one body of the
// level's world. An element is never removed from the field during a level; a lost one is made
// inactive (hidden, body disabled) and a restore can bring it back.
class BasePhyElement : public eng::Node {
 public:
  enum PhyType : int { PHY_NONE = 0, PHY_BALL = 1, PHY_OBSTACLE = 2 };
  // Body shapes of createBody().
  enum ShapeKind : int { SHAPE_ROUND_SQUARE = 0, SHAPE_CIRCLE = 1, SHAPE_CUSTOM = 2 };

  // Initialises the node, then builds the body (createBody()).
  bool init() override;
  virtual PhyType getPhyType() const { return _phyType; }
  virtual void setPhyType(PhyType type) { _phyType = type; }
  // Takes the element out of play: setActivity(false).
  virtual void desdroy();
  // Record and restore before a shot on key levels; nothing in the base.
  virtual void recordState() {}
  virtual void resetToLastState() {}
  // Base body (used by balls): mass 1, moment 1000.01, then the shapes of the shape kind, each
  // adding its own mass from the material; rotation and gravity off; attached to the node.
  virtual void createBody();
  // Touch hooks. Elements register no touch listeners (the field layer handles every touch).
  virtual void touchInPhyCallback() {}
  virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
  virtual void onTouchEnded(eng::Touch* touch, eng::Event* event) {}
  virtual void onTouchMoved(eng::Touch* touch, eng::Event* event) {}

  // active = b; the main picture is shown or hidden; the body enabled or disabled.
  void setActivity(bool active);
  bool getActivity() const { return _active; }
  // The body only; active and the picture stay as they are.
  void setCollsionEnable(bool enable);
  // Removes the node from its parent (last step of one-shot effects).
  void removeAfterAction(eng::Node* node);
  // Does nothing: see the touch hooks above.
  void registerTouchEvent() {}

  eng::PhysicsBody* getBody() const { return _body; }
  // The element's main picture (not owned; a child of the element), or null.
  eng::Node* getMainSprite() const { return _mainSprite; }
  const eng::PhysicsMaterial& getMaterial() const { return _material; }
  int getShapeKind() const { return _shapeKind; }
  float getRadius() const { return _radius; }
  bool getRecordActive() const { return _recordActive; }

  BasePhyElement() = default;

 protected:
  // Adds the body as the node's component and remembers it.
  void attachBody(eng::PhysicsBody* body);

  PhyType _phyType = PHY_NONE;
  eng::Node* _mainSprite = nullptr;
  bool _active = true;
  bool _recordActive = true;
  eng::PhysicsBody* _body = nullptr;
  eng::PhysicsMaterial _material{kPhyDensity, kPhyRestitution, kPhyFriction};
  int _shapeKind = SHAPE_ROUND_SQUARE;
  float _radius = 25;
};

}  // namespace qv
