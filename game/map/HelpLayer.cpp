/*
 * Fills the help popup in two independent steps: the looping explanation is hung in the frame,
 * then the confirm button is registered. The button step runs whichever way the first one went, so
 * a missing frame or asset costs the picture and one log line, and the player can still close the
 * popup.
 */
#include "game/map/HelpLayer.h"

#include "engine/base/Log.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Timeline.h"

namespace qv {

HelpLayer* HelpLayer::create() {
  auto* layer = new HelpLayer();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool HelpLayer::init() {
  if (!PopBaseLayer::init(kLayout, POP_ENTER_DROP, POP_EXIT_RISE, true)) return false;
  eng::ui::Widget* frame = getWidgetByName(kFrame);
  eng::Node* explanation = frame ? eng::ui::LayoutReader::createNode(kExplanation) : nullptr;
  if (explanation) {
    // Without a timeline the explanation is still added, as a still picture.
    if (eng::ui::Timeline* act = eng::ui::LayoutReader::createTimeline(kExplanation)) {
      explanation->runAction(act);
      act->play(kExplanationAnimation, true);
    }
    explanation->setPosition(-5, -6);
    frame->addChild(explanation);
    _explanation = explanation;
  } else {
    // The panel and its button still work without the animation.
    eng::log("HelpLayer: no %s in %s", frame ? kExplanation : kFrame, frame ? "the assets" : kLayout);
  }
  registerButton(kYesButton, [this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuYesCallback(s, t); });
  return true;
}

void HelpLayer::menuYesCallback(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  buttonDisable(sender);
  close();
}

}  // namespace qv
