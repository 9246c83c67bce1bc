#pragma once
#include "engine/base/Math.h"
#include "engine/scene/Scene.h"

namespace eng {
class Event;
class EventListenerTouchOneByOne;
class Sprite;
class Touch;
}  // namespace eng

namespace qv {

// The one-shot guides of the map screens: the screen goes dark except around one spot, a finger
// pulses on it, and touching the spot posts the event that does the job (open the level 1 entry
// popup, take a free prop, start the level, fetch the daily gift). While it exists it takes every
// touch, so the screen below acts only through that event; 0.3 s after the touch it goes.
//
// The creator guards each guide with its "guide_%d" flag (UserData::getGuideState / setGuideState):
// the level entry popup for tags 2, 3, 4 and 6, the world map for 5 and 7.
class LevelGuide : public eng::LayerColor {
 public:
  static constexpr int kFirstTag = 2;
  static constexpr int kLastTag = 7;
  static constexpr float kTouchRadius = 80;
  static constexpr float kArmDelay = 0.4f;
  static constexpr float kRemoveDelay = 0.3f;

  // Null (with one log line) for a tag outside 2..7.
  static LevelGuide* createWithTag(int tag);
  virtual bool initWithTag(int tag);

  // Where the finger goes for a tag, on the current visible area.
  static eng::Vec2 spotForTag(int tag);
  // The custom event a tag posts when its spot is touched.
  static const char* eventForTag(int tag);

  // Shows the spot: the finger, the ripple, the light circle and the darkening; arms the touch
  // 0.4 s later.
  void showGuide();

  bool onTouchBegan(eng::Touch* touch, eng::Event* event);

  int getGuideTag() const { return _tag; }
  bool getTouchArmed() const { return _touchArmed; }
  bool getDistanceCheck() const { return _distanceCheck; }
  bool getLightCircle() const { return _lightCircle; }
  // True from the touch on the spot until the guide goes.
  bool isDone() const { return _done; }
  eng::Vec2 getFingerSpot() const { return _spot; }
  eng::Sprite* getFinger() const { return _finger; }
  eng::Sprite* getRipple() const { return _ripple; }
  eng::Node* getStencil() const { return _stencil; }
  eng::LayerColor* getDarkLayer() const { return _dark; }

  LevelGuide() = default;

 protected:
  void spotTouched();

  int _tag = 0;
  bool _touchArmed = false;
  bool _distanceCheck = true;
  bool _lightCircle = true;
  bool _done = false;
  eng::Vec2 _spot;
  eng::Node* _mask = nullptr;
  eng::Node* _stencil = nullptr;  // owned by the mask
  eng::LayerColor* _dark = nullptr;
  eng::Sprite* _finger = nullptr;
  eng::Sprite* _ripple = nullptr;
  eng::EventListenerTouchOneByOne* _touchListener = nullptr;  // owned by the dispatcher
};

}  // namespace qv
