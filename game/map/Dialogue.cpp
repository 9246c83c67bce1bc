/*
 * Builds a popup with one text from the string table and closes it when a touch ends. The message
 * that lets the map go on is posted from beforeRemove(), or from createWithTag() when the popup
 * could not be built, so both outcomes reach the map.
 */
#include "game/map/Dialogue.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "game/core/MsgManager.h"
#include "game/core/ResString.h"

namespace qv {

namespace {
const eng::Vec2 kTextPosition{16.0f, 20.0f};
const eng::Size kTextSize{320.0f, 80.0f};
}  // namespace

Dialogue* Dialogue::createWithTag(int level) {
  auto* layer = new Dialogue();
  if (!layer->initWithTag(level)) {
    delete layer;
    eng::log("Dialogue: no story box for level %d; the map goes on without it", level);
    MsgManager::getInstance()->sendMsg(kEvtOpenEnterLayer);
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

std::string Dialogue::textKey(int level) {
  // Integer division groups the levels in tens: 1 to 10 use entry 0, 11 to 20 use entry 1.
  char key[64];
  std::snprintf(key, sizeof key, kTextKeyFormat, (level - 1) / 10);
  return key;
}

bool Dialogue::initWithTag(int level) {
  if (!PopBaseLayer::init(kLayout, POP_ENTER_DROP_FADE, POP_EXIT_RISE_FADE, true)) return false;
  _level = level;
  std::string text = ResString::getInstance()->get(textKey(level));
  // A level past the last story line shows an empty box rather than the table's stand-in word.
  if (text == ResString::kMissing) text.clear();

  _text = eng::Label::createWithSystemFont(text, kFont, kFontSize, kTextSize);
  // With the anchor at the lower left, kTextPosition is the corner of the 320 x 80 text area, not
  // its middle.
  _text->setAnchorPoint(eng::Vec2(0, 0));
  _text->setPosition(kTextPosition);
  _text->setTextColor(eng::Color4B(255, 255, 255, 255));
  eng::Node* box = getWidgetByName("Image_bg");
  if (!box) {
    eng::log("Dialogue: %s has no Image_bg; the text goes on the layer", kLayout);
    // Without a layout root either, the layer itself carries the text.
    box = _root ? _root : static_cast<eng::Node*>(this);
  }
  box->addChild(_text);
  return true;
}

void Dialogue::onTouchEnded(eng::Touch*, eng::Event*) { close(); }

void Dialogue::beforeRemove() { MsgManager::getInstance()->sendMsg(kEvtOpenEnterLayer); }

}  // namespace qv
