/*
 * Shows what is missing, then turns the shortage into an offer of a rewarded video. initWithType
 * picks the pictures and starts a timed sequence whose last step calls showAd. If the host
 * accepts, the notice stays and waits for the video event; otherwise it removes itself at once.
 * eventRewardedVideo pays according to _type, and _waitingForVideo and _rewarded decide whether
 * the event is meant for this notice.
 */
#include "game/map/NotEnoughNotice.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Sprite.h"
#include "game/core/MsgManager.h"
#include "game/core/Currency.h"
#include "game/core/UserData.h"
#include "game/platform/AdHelper.h"
#include "game/platform/UMengHelper.h"

namespace qv {

namespace {
constexpr const char* kIcon = "Image_icon";
constexpr const char* kText = "Image_zi";
constexpr const char* kPanel = "Image_Tips";
}  // namespace

NotEnoughNotice* NotEnoughNotice::createWithType(NoticeType type) {
  auto* notice = new NotEnoughNotice();
  if (!notice->initWithType(type)) {
    delete notice;
    return nullptr;
  }
  notice->autorelease();
  return notice;
}

// Swaps a layout picture by hiding the widget and adding a sprite to the same parent, so the
// position carries over without conversion. If the frame can't be created, the widget stays hidden
// and nothing replaces it.
void NotEnoughNotice::replaceWithSprite(const char* widgetName, const char* frameName) {
  eng::ui::Widget* widget = getWidgetByName(widgetName);
  if (!widget || !widget->getParent()) return;
  widget->setVisible(false);
  eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frameName);
  if (!sprite) return;
  sprite->setPosition(widget->getPosition());
  widget->getParent()->addChild(sprite);
}

bool NotEnoughNotice::initWithType(NoticeType type) {
  // The int overload of createWithType casts without checking, so a number such as 7 gets here and
  // is refused before the layout loads.
  if (type != SOUL && type != COIN && type != HP) return false;
  if (!BaseLayer::init(kLayout, eng::Color4B(0, 0, 0, 0))) return false;
  _type = type;

  switch (type) {
    case SOUL:
      replaceWithSprite(kIcon, "UI_UP_jingyuan.png");
      replaceWithSprite(kText, "UI_jingyuanbuzuzi.png");
      UMengHelper::getInstance()->costomEvent(um::kSoulNotEnough);
      break;
    case HP:
      replaceWithSprite(kIcon, "UI_WIN_xin.png");
      replaceWithSprite(kText, "UI_shengmingbuzuzi.png");
      UMengHelper::getInstance()->costomEvent(um::kHpNotEnough);
      break;
    default:  // coins: the layout's own pictures
      UMengHelper::getInstance()->costomEvent(um::kCoinNotEnough);
      break;
  }

  // The steps add up to kPanelTime: 0.3 + 0.5 + 1.0 + 0.5 = 2.3 s, then showAd runs. Change the
  // steps and the constant together.
  auto* panelAct = eng::Sequence::create(
      eng::DelayTime::create(0.3f), eng::EaseBounceOut::create(eng::ScaleTo::create(0.5f, 1.0f)),
      eng::DelayTime::create(1.0f), eng::FadeOut::create(0.5f), eng::CallFunc::create([this] { showAd(); }));
  if (eng::ui::Widget* panel = getWidgetByName(kPanel)) {
    // Starts as a thin sliver in width; the bounce widens it to full scale.
    panel->setScaleX(0.01f);
    panel->runAction(panelAct);
  } else {
    // Without the panel the notice keeps its timing.
    runAction(panelAct);
  }

  // Listens from creation on, so an event can arrive before this notice has offered its video; the
  // handler's flag check drops it.
  registerCustomEvent(kEvtRewardedVideo, [this](eng::EventCustom* e) { eventRewardedVideo(e); });
  return true;
}

void NotEnoughNotice::showAd() {
  if (AdHelper::getInstance()->showRewardedVideoAd(kRewardRewardedVideo)) {
    // The notice stays in the scene because its listener still has to receive the reward.
    _waitingForVideo = true;
    return;
  }
  // showAd is called from an action of this notice or its panel, so the object is held until the
  // pool releases it, after the callback has returned.
  retain();
  autorelease();
  removeFromParentAndCleanup(true);
}

void NotEnoughNotice::eventRewardedVideo(eng::EventCustom*) {
  // Only the notice that offered the video is paid for it, and only once.
  if (!_waitingForVideo || _rewarded) return;
  // Both flags change before the payment and the message, so a further event finds the notice
  // already paid.
  _rewarded = true;
  _waitingForVideo = false;
  UserData* ud = UserData::getInstance();
  switch (_type) {
    case SOUL:
      ud->setSoulNum(addCurrency(ud->getSoulNum(), kSoulReward));
      break;
    case HP:
      ud->hpUpdate(kHpReward);
      break;
    default:
      ud->setCoinNum(addCurrency(ud->getCoinNum(), kCoinReward));
      break;
  }
  MsgManager::getInstance()->sendMsg(kEvtRefreshLayer);
  retain();
  autorelease();
  removeFromParentAndCleanup(true);
}

}  // namespace qv
