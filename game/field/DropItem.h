#pragma once
#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "game/field/Ball.h"

namespace eng {
class Sprite;
}

namespace qv {

// A prop or potion that a collected target ball drops: its icon in a soap bubble that pops and
// flies into its button on the HUD. The stock is raised the moment the item is made; the flight
// ends with "refresh_layer" carrying the kind. A child of the HUD layer, which lies at the
// screen's origin, so its coordinates are world coordinates.
class DropItem : public eng::Node {
 public:
  static constexpr float kLifeTime = 1.5f;

  static DropItem* createWithType(DropItemType kind, int amount, eng::Node* target);
  virtual bool initWithType(DropItemType kind, int amount, eng::Node* target);

  // Adds the amount to the player's stock; returns where the item flies to (world space).
  eng::Vec2 drop();
  // Grow, pop the bubble, wait, fly to the button, vanish.
  void act();

  // The icon's sprite frame of a kind ("" for the kinds that are never shown).
  static const char* iconOfKind(DropItemType kind);

  DropItemType getKind() const { return _kind; }
  int getAmount() const { return _amount; }
  const eng::Vec2& getDestination() const { return _destination; }
  eng::Sprite* getIcon() const { return _icon; }
  eng::Sprite* getBubble() const { return _bubble; }

  DropItem() = default;
  ~DropItem() override;

 protected:
  DropItemType _kind = DROP_NONE;
  int _amount = 0;
  eng::Node* _target = nullptr;
  eng::Vec2 _destination;
  eng::Sprite* _icon = nullptr;
  eng::Sprite* _bubble = nullptr;
};

}  // namespace qv
