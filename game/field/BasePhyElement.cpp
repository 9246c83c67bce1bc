/*
 * Gives a field element its physics body and switches it in and out of play. init calls the
 * virtual createBody, which passes the finished body to attachBody. setActivity changes the flag,
 * the picture and the body together, while setCollsionEnable touches the body alone.
 */
#include "game/field/BasePhyElement.h"

#include "engine/events/Touch.h"
#include "engine/physics/PhysicsBody.h"

namespace qv {

bool BasePhyElement::init() {
  if (!eng::Node::init()) return false;
  createBody();
  return true;
}

void BasePhyElement::createBody() {
  eng::PhysicsBody* body = eng::PhysicsBody::create(1.0f, 1000.01f);
  if (_shapeKind == SHAPE_CIRCLE) {
    body->addShape(eng::PhysicsShapeCircle::create(_radius, _material));
  } else {
    // A square of side about 50 with rounded corners.
    body->addShape(eng::PhysicsShapeBox::create(eng::Size(50, 6), _material));
    body->addShape(eng::PhysicsShapeBox::create(eng::Size(6, 50), _material));
    // Circles of radius 22 set 3 off the centre reach 3 + 22 = 25, level with the box ends at 50 /
    // 2.
    const eng::Vec2 corners[] = {{3, 3}, {3, -3}, {-3, -3}, {-3, 3}};
    for (const eng::Vec2& c : corners) body->addShape(eng::PhysicsShapeCircle::create(22, _material, c));
  }
  body->setRotationEnable(false);
  body->setGravityEnable(false);
  attachBody(body);
}

void BasePhyElement::attachBody(eng::PhysicsBody* body) {
  if (!body) return;
  if (_body) removeComponent(eng::PhysicsBody::COMPONENT_NAME);
  // If the node refuses the component, _body becomes null, which the setters below tolerate.
  _body = addComponent(body) ? body : nullptr;
}

void BasePhyElement::desdroy() { setActivity(false); }

void BasePhyElement::setActivity(bool active) {
  _active = active;
  if (_mainSprite) _mainSprite->setVisible(active);
  if (_body) _body->setEnabled(active);
}

void BasePhyElement::setCollsionEnable(bool enable) {
  if (_body) _body->setEnabled(enable);
}

void BasePhyElement::removeAfterAction(eng::Node* node) {
  if (node) node->removeFromParent();
}

bool BasePhyElement::onTouchBegan(eng::Touch* touch, eng::Event*) {
  if (!touch || !_mainSprite) return false;
  // The picture's bounding box is in this node's coordinates, so the touch is converted to them
  // first.
  eng::Vec2 p = convertToNodeSpace(touch->getLocation());
  if (!_mainSprite->getBoundingBox().containsPoint(p)) return false;
  touchInPhyCallback();
  return true;
}

}  // namespace qv
