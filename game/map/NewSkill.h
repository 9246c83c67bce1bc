#pragma once
#include <string>

#include "engine/base/Math.h"
#include "game/ui/BaseLayer.h"

namespace qv {

// Celebrates a newly unlocked skill ball: grants the colour's starting potions, grows the ball's
// panel out of the chest, and after a tap (accepted from 2 s on) or at 3 s hands a sprite of the
// ball to the map menu with "get_new_skill" and goes. Every touch is swallowed meanwhile.
class NewSkill : public BaseLayer {
 public:
  static constexpr const char* kLayout = "UI_NEWSKILL.csb";
  static constexpr float kTouchDelay = 2.0f;
  static constexpr float kCloseDelay = 3.0f;

  // colourIndex: 0 yellow, 1 blue, 2 purple; worldPosition: where the chest is. Null for another
  // colour or a layout that cannot be read.
  static NewSkill* createWithPos(int colourIndex, const eng::Vec2& worldPosition);
  virtual bool initWithPos(int colourIndex, const eng::Vec2& worldPosition);

  // Hands the ball over; runs once, whoever calls it first.
  void skillImgAct();
  void delayToTouchEnable(float dt);
  void dalayToClose(float dt);
  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;

  int getColourIndex() const { return _colour; }
  const std::string& getBallImage() const { return _ballImage; }
  bool getTouchEnabled() const { return _touchEnabled; }
  bool isHandedOver() const { return _handedOver; }

  NewSkill() = default;

 protected:
  int _colour = 0;
  std::string _ballImage;
  eng::ui::Widget* _icon = nullptr;   // the colour's icon in the layout
  eng::ui::Widget* _panel = nullptr;  // "Image_root"
  bool _touchEnabled = false;
  bool _handedOver = false;
};

}  // namespace qv
