#pragma once
#include <string>

#include "game/ui/PopBaseLayer.h"

namespace eng {
class ClippingNode;
class LayerColor;
class Sprite;
}  // namespace eng

namespace qv {

// The in-level tutorial ("UI_JiaoXue.csb"), put over the level scene when the goal popup of a
// tutorial level closes. Each of the level's steps is one display: a finger showing a pull, a
// finger tapping a spot through a hole in a dark mask, the panel with a looping explanation and
// its OK button, or the monkey's bubble. A step ends with a touch on the spot, the OK button, or
// the field's report of a pull, and may post the event that makes the HUD or the field act (a
// skill chosen, a prop used). After the last step the overlay goes with exit type 1.
class GuideLayer : public PopBaseLayer {
 public:
  static constexpr const char* kLayout = "UI_JiaoXue.csb";
  static constexpr const char* kBubbleLayout = "UI_JiaoXue1.csb";
  static constexpr const char* kPanel = "Image_kuang";
  static constexpr const char* kYesButton = "Button_anniu";
  static constexpr const char* kHolePicture = "maps/guide_lv_1.png";
  static constexpr const char* kLightCircle = "CG2_huangqiu.png";
  static constexpr const char* kFingerFrame = "UI_finger.png";
  static constexpr const char* kExplanationAnimation = "guide_act";
  static constexpr float kTouchRadius = 80;
  static constexpr float kFingerScale = 0.65f;
  static constexpr uint8_t kDarkAlpha = 100;
  static constexpr float kArmDelay = 0.4f;
  static constexpr float kBubbleArmDelay = 0.5f;

  enum class Display { NONE, DRAG, TAP, PANEL, NOTICE };
  struct StepInfo;  // one row of the step table

  // Null (with a log line) when the layout cannot be read or the level has no tutorial steps.
  static GuideLayer* createWithLv(int level);
  virtual bool initWithLv(int level);
  // The number of steps of the level's tutorial (0 for a level without one).
  static int initLv(int level);
  // True while a tutorial overlay lies on `scene` and has not begun to close.
  static bool isOn(const eng::Node* scene);

  // The next step, or the close after the last one.
  void nextGuide();
  // Shows the current step.
  void showGuide();

  void menuYesCallback(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void eventPullDone(eng::EventCustom* event);
  void eventPullCancel(eng::EventCustom* event);
  void eventShowNotice(eng::EventCustom* event);

  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;

  int getLevel() const { return _level; }
  int getStep() const { return _step; }
  int getStepCount() const { return _stepCount; }
  bool getTouchArmed() const { return _touchArmed; }
  bool getPanelShown() const { return _panelShown; }
  bool getNoticeShown() const { return _notice != nullptr; }
  Display getDisplay() const;
  // The spot of the current finger display (screen space).
  eng::Vec2 getFingerSpot() const { return _fingerSpot; }
  eng::Vec2 getRecordPos() const { return _recordPos; }
  eng::Sprite* getFinger() const { return _finger; }
  eng::Node* getStencil() const { return _stencil; }
  eng::LayerColor* getDarkLayer() const { return _dark; }
  eng::ClippingNode* getMask() const { return _mask; }
  eng::Node* getExplanation() const { return _explanation; }
  eng::Node* getNotice() const { return _notice; }

  // For a driver playing the tutorial as a player: true, with the screen point, when the current
  // step now waits for a touch and a touch there completes it (the tapped spot, the OK button
  // once the panel is in place, any point for the bubble). Pull steps are not touch steps.
  bool touchStepReady(eng::Vec2* at) const;
  // True when the field may take a pull now: the overlay is going, or the step is a pull (armed).
  bool readyForPull() const;

  GuideLayer() = default;

 protected:
  const StepInfo* currentStep() const;
  void showFingerDrag(const StepInfo& s);
  void showFingerTap(const StepInfo& s);
  void showPanel(const StepInfo& s);
  void hidePanel();
  void showNotice();
  void hideNotice();
  // Ends a finger display: the dark layer fades, the finger goes; with `clearStencil` the holes
  // go at once (a pull fades them first).
  void hideFingerGuide(bool clearStencil);
  void armTouchLater(float delay);
  void disarm();
  void completeTouchStep(const StepInfo& s);
  void nextGuideAfter(float delay);

  int _level = 0;
  int _step = 1;
  int _stepCount = 0;
  bool _touchArmed = false;
  bool _panelShown = false;
  eng::Vec2 _fingerSpot{-100, -100};
  eng::Vec2 _recordPos;
  eng::ClippingNode* _mask = nullptr;
  eng::Node* _stencil = nullptr;  // owned by the mask
  eng::LayerColor* _dark = nullptr;
  eng::Sprite* _finger = nullptr;
  eng::Node* _explanation = nullptr;  // inside the panel
  eng::Node* _notice = nullptr;       // the bubble, a child of the layer
};

}  // namespace qv
