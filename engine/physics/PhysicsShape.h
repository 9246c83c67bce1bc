#pragma once
#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

struct cpShape;

namespace eng {

class PhysicsBody;

struct PhysicsMaterial {
  float density = 1;      // mass per unit of area
  float restitution = 0.5f;
  float friction = 0.5f;
  constexpr PhysicsMaterial() = default;
  constexpr PhysicsMaterial(float d, float r, float f) : density(d), restitution(r), friction(f) {}
};
inline constexpr PhysicsMaterial PHYSICS_MATERIAL_DEFAULT{1.0f, 0.5f, 0.5f};

// Masks that every new shape (and body) starts with: in every category, colliding with every
// category, asking for no contact callbacks.
inline constexpr uint32_t PHYSICS_CATEGORY_DEFAULT = 0xFFFFFFFFu;
inline constexpr uint32_t PHYSICS_CONTACT_TEST_DEFAULT = 0x00000000u;
inline constexpr uint32_t PHYSICS_COLLISION_DEFAULT = 0xFFFFFFFFu;

// A shape of a body. Shapes are checked when they are made: a shape with a non-finite or
// non-positive size, or a polygon without three distinct points spanning an area, is refused
// (create returns null after one log line) and never reaches the simulation.
//
// Collision rule for two shapes A and B:
//   - same non-zero group: they never meet (no contact callbacks, no collision);
//   - contact callbacks fire when A.category & B.contactTest and B.category & A.contactTest;
//   - they collide when A.category & B.collision and B.category & A.collision, and the
//     contact-begin callbacks (if they fired) did not reject the pair.
class PhysicsShape : public Ref {
 public:
  enum class Type { CIRCLE, BOX, POLYGON, EDGESEGMENT, EDGEBOX };

  Type getType() const { return _type; }
  PhysicsBody* getBody() const { return _body; }
  float getArea() const { return _area; }
  // Mass and moment this shape adds to its body (area × density, about the body's centre).
  float getMass() const { return _mass; }
  float getMoment() const { return _moment; }
  const PhysicsMaterial& getMaterial() const { return _material; }
  void setMaterial(const PhysicsMaterial& material);
  void setDensity(float density);
  void setRestitution(float restitution);
  void setFriction(float friction);
  // Centre of the shape in body space.
  Vec2 getOffset() const { return _offset; }

  void setTag(int tag) { _tag = tag; }
  int getTag() const { return _tag; }

  void setCategoryBitmask(uint32_t mask);
  uint32_t getCategoryBitmask() const { return _category; }
  void setContactTestBitmask(uint32_t mask) { _contactTest = mask; }
  uint32_t getContactTestBitmask() const { return _contactTest; }
  void setCollisionBitmask(uint32_t mask);
  uint32_t getCollisionBitmask() const { return _collision; }
  void setGroup(int group);
  int getGroup() const { return _group; }

  // The three tests of the rule above, for two shapes.
  static bool contactTestPasses(const PhysicsShape& a, const PhysicsShape& b) {
    return (a._category & b._contactTest) != 0 && (b._category & a._contactTest) != 0;
  }
  static bool collisionPasses(const PhysicsShape& a, const PhysicsShape& b) {
    return (a._category & b._collision) != 0 && (b._category & a._collision) != 0;
  }

  // Internal: the simulation's shapes that make up this one.
  const std::vector<cpShape*>& getCpShapes() const { return _cpShapes; }

 protected:
  explicit PhysicsShape(Type type) : _type(type) {}
  ~PhysicsShape() override;
  static bool validMaterial(const PhysicsMaterial& m, const char* what);
  void finishInit(const PhysicsMaterial& material, float area, float momentPerMass, Vec2 offset);
  void applyFilter();
  void applyMaterial();

 private:
  friend class PhysicsBody;
  void setBody(PhysicsBody* body);

  Type _type;
  PhysicsBody* _body = nullptr;
  PhysicsMaterial _material;
  float _area = 0;
  float _momentPerMass = 0;
  float _mass = 0;
  float _moment = 0;
  Vec2 _offset;
  int _tag = 0;
  uint32_t _category = PHYSICS_CATEGORY_DEFAULT;
  uint32_t _contactTest = PHYSICS_CONTACT_TEST_DEFAULT;
  uint32_t _collision = PHYSICS_COLLISION_DEFAULT;
  int _group = 0;

 protected:
  std::vector<cpShape*> _cpShapes;
};

class PhysicsShapeCircle : public PhysicsShape {
 public:
  static PhysicsShapeCircle* create(float radius, const PhysicsMaterial& material = PHYSICS_MATERIAL_DEFAULT,
                                    const Vec2& offset = Vec2::ZERO);
  float getRadius() const { return _radius; }

 private:
  PhysicsShapeCircle() : PhysicsShape(Type::CIRCLE) {}
  float _radius = 0;
};

// A convex polygon. The points (body space, before `offset` is added) may come in any order:
// the shape is their convex hull, so a concave outline must be split by the caller.
class PhysicsShapePolygon : public PhysicsShape {
 public:
  static PhysicsShapePolygon* create(const Vec2* points, int count,
                                     const PhysicsMaterial& material = PHYSICS_MATERIAL_DEFAULT,
                                     const Vec2& offset = Vec2::ZERO);
  static PhysicsShapePolygon* create(const std::vector<Vec2>& points,
                                     const PhysicsMaterial& material = PHYSICS_MATERIAL_DEFAULT,
                                     const Vec2& offset = Vec2::ZERO) {
    return create(points.data(), static_cast<int>(points.size()), material, offset);
  }
  // The hull, counter-clockwise, in body space.
  const std::vector<Vec2>& getPoints() const { return _points; }
  int getPointsCount() const { return static_cast<int>(_points.size()); }

 protected:
  explicit PhysicsShapePolygon(Type type = Type::POLYGON) : PhysicsShape(type) {}
  bool initPolygon(const Vec2* points, int count, const PhysicsMaterial& material, const Vec2& offset,
                   const char* what);
  std::vector<Vec2> _points;
};

class PhysicsShapeBox : public PhysicsShapePolygon {
 public:
  static PhysicsShapeBox* create(const Size& size, const PhysicsMaterial& material = PHYSICS_MATERIAL_DEFAULT,
                                 const Vec2& offset = Vec2::ZERO);
  Size getSize() const { return _size; }

 private:
  PhysicsShapeBox() : PhysicsShapePolygon(Type::BOX) {}
  Size _size;
};

// A segment with a rounded border of the given width; it has no area and adds no mass.
class PhysicsShapeEdgeSegment : public PhysicsShape {
 public:
  static PhysicsShapeEdgeSegment* create(const Vec2& a, const Vec2& b,
                                         const PhysicsMaterial& material = PHYSICS_MATERIAL_DEFAULT,
                                         float border = 1);
  Vec2 getPointA() const { return _a; }
  Vec2 getPointB() const { return _b; }

 private:
  PhysicsShapeEdgeSegment() : PhysicsShape(Type::EDGESEGMENT) {}
  Vec2 _a, _b;
};

// The four sides of a rectangle centred on `offset`, as segments of the given border width.
class PhysicsShapeEdgeBox : public PhysicsShape {
 public:
  static PhysicsShapeEdgeBox* create(const Size& size, const PhysicsMaterial& material = PHYSICS_MATERIAL_DEFAULT,
                                     float border = 1, const Vec2& offset = Vec2::ZERO);
  Size getSize() const { return _size; }

 private:
  PhysicsShapeEdgeBox() : PhysicsShape(Type::EDGEBOX) {}
  Size _size;
};

}  // namespace eng
