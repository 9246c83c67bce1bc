#pragma once
#include "game/ui/PopBaseLayer.h"

namespace qv {

// The help page from the map menu's settings: the tutorial panel ("UI_JiaoXue.csb") with one
// explanation ("UI_DH_tanqiu.csb") looping inside its frame until the player confirms.
class HelpLayer : public PopBaseLayer {
 public:
  static constexpr const char* kLayout = "UI_JiaoXue.csb";
  static constexpr const char* kExplanation = "UI_DH_tanqiu.csb";
  static constexpr const char* kExplanationAnimation = "guide_act";
  static constexpr const char* kFrame = "Image_kuang";
  static constexpr const char* kYesButton = "Button_anniu";

  static HelpLayer* create();
  bool init() override;
  using PopBaseLayer::init;

  // The confirm button: on release, disabled and the popup closes.
  void menuYesCallback(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

  eng::Node* getExplanation() const { return _explanation; }

  HelpLayer() = default;

 protected:
  eng::Node* _explanation = nullptr;
};

}  // namespace qv
