#pragma once
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/scene/Sprite.h"
#include "game/field/BasePhyElement.h"

namespace qv {

// Obstacle kinds. Scoped, because several of the names are also class names.
enum class ObsType : int {
  Coll = 0,        // out-of-field polygon: water or the field's edge
  Wall = 1,        // solid polygon ("qiang")
  StoneSmall = 2,
  StoneBig = 3,
  Shell = 4,
  Plank = 5,
  Starfish = 6,
  Bottle = 7,
  Disc48 = 8,
  Hole = 9,
  Ice = 10,
  Box = 11,
  Cannon = 12,
  Blank = 13,
  Sand = 14,       // polygon ("shadi")
  KeyHole = 15,
  Trap = 16,
  Blower = 17,
  Wind = 18
};

// What a ball does on touching the obstacle (decided by the contact rules).
enum class CollisionType : int {
  Solid = 0,
  Fall = 2,
  Sink = 3,
  CannonLoad = 4,
  WindPush = 5,
  SlowDown = 6,
  KeyDeliver = 7
};

// Everything on the field that is neither a ball nor the field layer: stones, starfish, bottles,
// holes, polygons, planks, ice, boxes and the mechanisms. Static bodies except the box.
class Obstacle : public BasePhyElement {
 public:
  static constexpr float kDampingBase = 150.0f;

  // Kinds 2, 3, 4, 6, 7, 8, 9, 13 (the plain obstacles); null when it cannot be made.
  static Obstacle* createWithType(ObsType type);
  // Stores the kind, sets collision type and radius, builds the body, then the pictures.
  virtual bool initWithType(ObsType type);

  virtual bool getFlagEntity() const { return _flagEntity; }
  virtual void setFlagEntity(bool entity) { _flagEntity = entity; }
  // Collision type and radius from the kind; kinds it does not know keep what the class set.
  virtual CollisionType getCollisionTypeByObsType();
  // The pictures of the kind.
  virtual void initSp();

  void createBody() override;
  void touchInPhyCallback() override {}

  // Places the obstacle and finishes its body (static unless a box; masks; entity flag).
  // Nothing for an obstacle without a body or an inactive one.
  void fix(const eng::Vec2& position);
  // Pivot of the picture and shadow at percent / 100 of their width.
  void setCenter(int percent);
  // 1 clockwise, 2 counter-clockwise, 25° every 0.5 s forever; the shadow stays below.
  void rotateAction(int turn);
  // By offset in 3 s and back in 3 s, forever.
  void actionMove(const eng::Vec2& offset);
  // Steps 3 and 4 of fix() without placing: static (unless a box), masks and entity flag. For
  // elements that live inside another one (a blower's wind).
  void finishBody();

  ObsType getObsType() const { return _obsType; }
  CollisionType getCollisionType() const { return _collisionType; }
  eng::Node* getShadowHolder() const { return _shadowHolder; }
  eng::Sprite* getShadowSprite() const { return _shadowSprite; }
  float getDampingBase() const { return _dampingBase; }

  // The outlines of the many-piece kinds, in obstacle space.
  static const std::vector<std::vector<eng::Vec2>>& starfishPieces();
  static const std::vector<std::vector<eng::Vec2>>& bottlePieces();

  Obstacle() { setPhyType(PHY_OBSTACLE); _shapeKind = SHAPE_CUSTOM; }

 protected:
  // A plain holder node with the shadow at (0, -15), added before the main picture.
  void addShadow(const std::string& frame);
  // The main picture from a sprite frame, added as a child.
  eng::Sprite* addMainSprite(const std::string& frame);
  // A static-style body (no mass) with rotation and gravity off, attached to the node.
  eng::PhysicsBody* newBody();

  ObsType _obsType = ObsType::Blank;
  CollisionType _collisionType = CollisionType::Solid;
  bool _flagEntity = true;
  eng::Node* _shadowHolder = nullptr;
  eng::Sprite* _shadowSprite = nullptr;
  float _dampingBase = kDampingBase;
};

}  // namespace qv
