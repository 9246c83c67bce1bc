#pragma once
#include "engine/base/Math.h"
#include "engine/scene/Node.h"

namespace eng {
class ParticleSystem;
class PhysicsContact;
class PhysicsContactListener;
class PhysicsContactPreSolve;
class PhysicsContactPostSolve;
}  // namespace eng

namespace qv {

class Ball;
class BasePhyElement;

// The contact rules of the field: for every new contact of two bodies, whether they bounce or
// pass through each other, and what else happens (balls wake up and show their distance, ice
// breaks, balls fall into water, holes and cracks, are pushed by wind, slowed by sand, taken
// into cannons or deliver keys). A node of the level scene at its origin, so the sparks it
// draws use world positions directly.
class ContactLogic : public eng::Node {
 public:
  static ContactLogic* createWithLv(int level);
  virtual bool initWithLv(int level);

  // Stops listening (at a win: no field rule fires any more).
  void removeContactEvent();
  bool isListening() const { return _listener != nullptr; }

  bool onContactBegin(eng::PhysicsContact& contact);
  bool onContactPreSolve(eng::PhysicsContact& contact, eng::PhysicsContactPreSolve& solve);
  void onContactPostSolve(eng::PhysicsContact& contact, const eng::PhysicsContactPostSolve& solve);
  void onContactSeperate(eng::PhysicsContact& contact);

  // Each returns whether the pair bounces.
  bool ballCollideWithBall(Ball* ball, BasePhyElement* other);
  bool ballCollideWithObs(Ball* ball, BasePhyElement* other);

  // The spark of a ball-ball hit at a world position.
  void showBallCollideEffect(const eng::Vec2& position, float speed);
  eng::ParticleSystem* getParticle();

  int getLevel() const { return _level; }

  ContactLogic() = default;
  ~ContactLogic() override;

 protected:
  int _level = 0;
  eng::PhysicsContactListener* _listener = nullptr;
};

}  // namespace qv
