#pragma once
#include "game/ui/PopBaseLayer.h"

namespace eng {
class EventListenerKeyboard;
}

namespace qv {

// The pause popup ("UI_Set.csb"), opened from the HUD between shots: music and sound effects on
// or off, restart the level for one life, or leave for the map. Closing it (the close button or
// the back key) goes back to the level, which was never suspended: the popup only keeps touches
// from what lies below it.
class PauseLayer : public PopBaseLayer {
 public:
  static constexpr const char* kLayout = "UI_Set.csb";
  static constexpr const char* kMusicButton = "Button_yinyue";
  static constexpr const char* kSoundButton = "Button_yinxiao";
  static constexpr const char* kRestartButton = "Button_chongxinanniu";
  static constexpr const char* kExitButton = "Button_tuichuanniu";

  static PauseLayer* createWithLv(int level);
  virtual bool initWithLv(int level);

  void menuMusic(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void menuSound(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void menuReStart(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  void menueExit(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
  // The back key: the popup's own close, as the close button does.
  void onKeyReleased(eng::KeyCode code, eng::Event* event);

  int getLevel() const { return _level; }
  bool getMusicOn() const { return _musicOn; }
  bool getEffectOn() const { return _effectOn; }
  bool isLeaving() const { return _leaving; }

  PauseLayer() = default;

 protected:
  int _level = 0;
  bool _musicOn = true;
  bool _effectOn = true;
  bool _leaving = false;
};

}  // namespace qv
