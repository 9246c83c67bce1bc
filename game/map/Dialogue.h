#pragma once
#include <string>

#include "game/ui/PopBaseLayer.h"

namespace eng {
class Label;
}

namespace qv {

// The story line shown when the map flies on to a new island: one text from the string table
// for the island just left, in the speech box of "UI_DuiHua.csb". Any touch closes it when the
// touch ends; on its way out it posts "open_enter_layer" so the map opens the next level.
class Dialogue : public PopBaseLayer {
 public:
  static constexpr const char* kLayout = "UI_DuiHua.csb";
  static constexpr const char* kTextKeyFormat = "dialogue_let_me_denfence_%d";
  static constexpr const char* kFont = "fontsMarker_Felt.ttf";
  static constexpr float kFontSize = 20.0f;

  // Null when the layout cannot be read; "open_enter_layer" is then posted at once so the map
  // does not wait for a dialogue that never shows.
  static Dialogue* createWithTag(int level);
  virtual bool initWithTag(int level);

  // The string-table key for a level: entry (level - 1) / 10.
  static std::string textKey(int level);

  void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
  void beforeRemove() override;

  int getLevel() const { return _level; }
  eng::Label* getTextLabel() const { return _text; }

  Dialogue() = default;

 protected:
  int _level = 0;
  eng::Label* _text = nullptr;  // a child of "Image_bg"
};

}  // namespace qv
