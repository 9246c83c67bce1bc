/*
 * Runs the popup shown before a level: it sells props, hands out a free one through a guide, and
 * starts the level for one life. Setup fills per-slot arrays of counts, labels and buttons, which
 * the purchase code then keeps in step with the stored user data. The start button and the
 * tutorial's start event both end in startGame(), which builds the next scene and takes the life
 * before any effect plays. From then on `_starting` blocks purchases and second starts, while
 * `_nextScene` carries the finished scene through the heart's flight to the cloud transition.
 */
#include "game/map/EnterLayer.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextAtlas.h"
#include "game/core/GTimer.h"
#include "game/core/MsgManager.h"
#include "game/core/MsgNames.h"
#include "game/core/TaskData.h"
#include "game/core/Currency.h"
#include "game/core/UserData.h"
#include "game/core/UserKeys.h"
#include "game/core/VisibleRect.h"
#include "game/level/GameScene.h"
#include "game/map/CloudyLayer.h"
#include "game/map/NotEnoughNotice.h"
#include "game/map/Shop.h"
#include "game/ui/LevelGuide.h"
#include "game/ui/OnTop.h"

namespace qv {

namespace {
// The sheets the popup and its effects draw from (a normal start has them in already; the start
// effect's pictures are in the last two).
constexpr const char* kSheets[] = {"res/UI_bg.plist",       "res/UI_anniu.plist",     "res/UI_zhuangshi.plist",
                                   "res/UI_zhuangshi2.plist", "res/UI_zi.plist",        "maps/MapRes.plist",
                                   "animation/houzi_fuhuo0.plist", "maps/mapres2.plist",
                                   "animation/tianmishiguang/tianmishiguang0.plist"};
constexpr const char* kLevelLabel = "AtlasLabel_daguankaihao";
constexpr const char* kGoalIcon = "Image_qiuicon";
constexpr const char* kMonkey = "Image_houzi";
constexpr const char* kKeyHoleFrame = "key_hole.png";
constexpr const char* kFreeFrame = "UI_SetOut_mianfeizi.png";
constexpr const char* kHeartFrame = "UI_WIN_xin.png";
constexpr const char* kLeafParticle = "Levels/leaf.plist";
constexpr const char* kLeafFrame = "leaf.png";
constexpr const char* kLeafPicture = "Levels/leaf.png";
// Indexed by slot - 1, in the same slot order as countOf() and storeOne().
constexpr const char* kPropImages[EnterLayer::kSlots] = {"UI_daoju_jiabushu.png", "UI_daoju_xingxing.png",
                                                         "UI_daoju_shouqiu.png"};
constexpr const char* kGuideKey = "enter.guide";
constexpr const char* kStartGuideKey = "enter.start_guide";
constexpr int kHeartZ = 99;

std::string slotName(const char* prefix, int slot) { return prefix + std::to_string(slot); }

// Both easing types are cast to their common base because the two branches of the conditional must
// have one type.
eng::FiniteTimeAction* scaleStep(float duration, float sx, float sy, bool easeIn, float rate) {
  eng::ActionInterval* scale = eng::ScaleTo::create(duration, sx, sy);
  return easeIn ? static_cast<eng::FiniteTimeAction*>(eng::EaseIn::create(scale, rate))
                : static_cast<eng::FiniteTimeAction*>(eng::EaseOut::create(scale, rate));
}

// The five-step wobble of the props and the start button.
eng::FiniteTimeAction* wobble() {
  // Five steps of 0.05 s take 0.25 s and end at scale 1, so a button is not left distorted.
  return eng::Sequence::create(scaleStep(0.05f, 1.2f, 1.0f, false, 2), scaleStep(0.05f, 1.0f, 1.2f, false, 2),
                               scaleStep(0.05f, 1.1f, 1.0f, false, 2), scaleStep(0.05f, 1.1f, 1.0f, false, 2),
                               scaleStep(0.05f, 1.0f, 1.0f, false, 2));
}

// A bought prop's button squashes.
eng::FiniteTimeAction* squash() {
  return eng::Sequence::create(scaleStep(0.08f, 1.3f, 1.0f, true, 2), scaleStep(0.08f, 1.0f, 1.3f, true, 2),
                               scaleStep(0.08f, 1.3f, 1.0f, true, 2), scaleStep(0.08f, 1.0f, 1.0f, true, 2));
}

// Maps a slot to its stored count. storeOne() must use the same mapping, or a purchase would raise
// one prop on screen and another in the store.
int countOf(int slot) {
  UserData* ud = UserData::getInstance();
  switch (slot) {
    case 1: return ud->getPropAddNum();
    case 2: return ud->getPropHammerNum();
    case 3: return ud->getPropHandNum();
    default: return 0;
  }
}

void storeOne(int slot) {
  UserData* ud = UserData::getInstance();
  switch (slot) {
    case 1: ud->setPropAddUpdate(1); break;
    case 2: ud->setPropHammerUpdate(1); break;
    case 3: ud->setPropHandUpdate(1); break;
    default: break;
  }
}

// The slot whose prop a level hands out free (0 for none).
int freeSlotOfLevel(int level) {
  // Slots count from 1 and the level table from 0. The first match wins, and 0 can mean "none"
  // because no slot has that number.
  for (int slot = 1; slot <= EnterLayer::kSlots; ++slot)
    if (EnterLayer::kFreePropLevels[static_cast<size_t>(slot - 1)] == level) return slot;
  return 0;
}
}  // namespace

EnterLayer* EnterLayer::createWithLv(int level) {
  auto* layer = new EnterLayer();
  if (!layer->initWithLv(level)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

EnterLayer::~EnterLayer() {
  // Armature data that was already loaded by something else is left in place.
  if (_armatureLoaded) eng::ArmatureDataManager::getInstance()->removeArmatureFileInfo(kStartArmatureFile);
}

// The order of the steps matters. The sheets go in before the layout is read, the start button is
// registered before initFreeProp() may disable it, and the guide events are registered during
// setup, before the delayed guides can appear.
bool EnterLayer::initWithLv(int level) {
  eng::SpriteFrameCache& frames = eng::SpriteFrameCache::getInstance();
  for (const char* sheet : kSheets) {
    if (!frames.isSpriteFramesWithFileLoaded(sheet)) frames.addSpriteFramesWithFile(sheet);
  }
  // The leaf picture can also come from a single file, so it is registered under its frame name
  // when no loaded sheet has supplied it.
  if (!frames.getSpriteFrameByName(kLeafFrame)) frames.addSpriteFrameFromFile(kLeafPicture);

  if (!PopBaseLayer::init(kLayout, POP_ENTER_DROP, POP_EXIT_RISE, true)) return false;
  setName("EnterLayer");
  _level = level;
  eng::ArmatureDataManager* armatures = eng::ArmatureDataManager::getInstance();
  // Loaded here (and so unloaded with the popup) only when nothing else had it in already.
  if (!armatures->isArmatureFileLoaded(kStartArmatureFile)) _armatureLoaded = armatures->addArmatureFileInfo(kStartArmatureFile);

  initProps();
  if (eng::ui::TextAtlas* number = widgetTextAtlas(kLevelLabel)) number->setString(std::to_string(level));

  _startButton = registerButton(kStartButton, [this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuStart(s, t); });
  if (_startButton) {
    eng::ui::Button* start = _startButton;
    // The pulse begins after 0.7 s of delay and 0.25 s of wobble. An endless action cannot be a
    // step that a sequence waits for, so a callback starts it separately on the button.
    _startButton->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.7f), wobble(), eng::CallFunc::create([start] {
          start->runAction(eng::RepeatForever::create(eng::Sequence::create(
              eng::EaseIn::create(eng::ScaleTo::create(0.33f, 1.05f, 1.0f), 2.0f),
              eng::EaseOut::create(eng::ScaleTo::create(0.33f, 1.0f), 2.0f))));
        })));
  }

  initFreeProp();
  registerCustomEvent(kEvtGuideBuy1, [this](eng::EventCustom* e) { eventGuideBuy1(e); });
  registerCustomEvent(kEvtGuideBuy2, [this](eng::EventCustom* e) { eventGuideBuy2(e); });
  registerCustomEvent(kEvtGuideBuy3, [this](eng::EventCustom* e) { eventGuideBuy3(e); });
  registerCustomEvent(kEvtGuideStartGame, [this](eng::EventCustom* e) { eventGuideStart(e); });
  if (level == 1) scheduleOnce([this](float dt) { delayToGuide(dt); }, kGuideDelay, kStartGuideKey);

  initGoalIcon();
  initMonkey();
  return true;
}

void EnterLayer::initProps() {
  for (int slot = 1; slot <= kSlots; ++slot) {
    const size_t i = static_cast<size_t>(slot - 1);
    _counts[i] = countOf(slot);
    _countLabels[i] = widgetTextAtlas(slotName("AtlasLabel_daojushuzi_daoju", slot));
    if (_countLabels[i]) _countLabels[i]->setString(std::to_string(_counts[i]));
    // A slot shows either its count or its plus sign: an owned prop hides the plus, and an empty
    // slot hides the number.
    if (_counts[i] > 0) {
      hideWidget(slotName("Image_jiahao_daoju", slot));
    } else if (_countLabels[i]) {
      _countLabels[i]->setVisible(false);
    }
    eng::ui::Button* button = registerButton(slotName("Button_pao_daoju", slot),
                                             [this](eng::Ref* s, eng::ui::Widget::TouchEventType t) { menuProp(s, t); });
    _propButtons[i] = button;
    if (!button) continue;
    // menuProp() serves all the slots and tells them apart by this tag.
    button->setTag(slot);
    // The wobbles start one after another, at 0.4, 0.5 and 0.6 s for slots 1, 2 and 3.
    button->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f + 0.1f * static_cast<float>(slot)), wobble()));
  }
}

// Marks the slot as free when this level hands out a prop and its guide has not been seen. The
// guide state for slot s has number s + 1, which must agree with the ids chosen in addGuide(). The
// start button is disabled here until addGuide() enables it again.
void EnterLayer::initFreeProp() {
  const int slot = freeSlotOfLevel(_level);
  if (slot == 0 || UserData::getInstance()->getGuideState(slot + 1)) return;
  _freeSlot = slot;
  if (eng::ui::Widget* price = getWidgetByName(slotName("AtlasLabel_jinbishuzi_daoju", slot))) {
    if (eng::Sprite* free = eng::Sprite::createWithSpriteFrameName(kFreeFrame)) {
      free->setName(kFreeSpriteName);
      // The sprite joins the price's own parent, so the price's position can be used unchanged.
      free->setPosition(price->getPosition());
      price->getParent()->addChild(free);
    }
    price->setVisible(false);
  }
  hideWidget(slotName("Image_jinbiicon_daoju", slot));
  if (_startButton) _startButton->setEnabled(false);
  scheduleOnce([this](float dt) { addGuide(dt); }, kGuideDelay, kGuideKey);
}

// Goal kind 1 swaps the layout's goal icon for the key hole picture at the same place; other kinds
// keep the icon.
void EnterLayer::initGoalIcon() {
  if (TaskData::getInstance()->getLvTarget(_level).goalKind != 1) return;
  eng::ui::Widget* icon = getWidgetByName(kGoalIcon);
  if (!icon) return;
  icon->setVisible(false);
  if (eng::Sprite* hole = eng::Sprite::createWithSpriteFrameName(kKeyHoleFrame)) {
    hole->setName(kKeyHoleName);
    hole->setPosition(icon->getPosition());
    icon->getParent()->addChild(hole);
  }
}

void EnterLayer::initMonkey() {
  eng::ui::Widget* monkey = getWidgetByName(kMonkey);
  if (!monkey) return;
  // The first move takes no time and puts the figure 200 below its layout position. After 0.5 s
  // the leaves start and it rises by the same 200, so it ends where the layout placed it.
  monkey->runAction(eng::Sequence::create(
      eng::MoveBy::create(0, eng::Vec2(0, -200)), eng::DelayTime::create(0.5f), eng::CallFunc::create([monkey] {
        eng::ParticleSystem* leaves = eng::ParticleSystem::create(kLeafParticle);
        if (!leaves) return;
        leaves->setTextureByFrameName(kLeafFrame);
        leaves->setAutoRemoveOnFinish(true);
        leaves->setPosition(100, 0);
        monkey->addChild(leaves);
      }),
      eng::EaseBackOut::create(eng::MoveBy::create(0.5f, eng::Vec2(0, 200)))));
}

// An invalid slot gives 0 instead of reading outside the array; the two getters below give null in
// that case.
int EnterLayer::getPropCount(int slot) const { return validSlot(slot) ? _counts[static_cast<size_t>(slot - 1)] : 0; }

eng::ui::TextAtlas* EnterLayer::getCountLabel(int slot) const {
  return validSlot(slot) ? _countLabels[static_cast<size_t>(slot - 1)] : nullptr;
}

eng::ui::Button* EnterLayer::getPropButton(int slot) const {
  return validSlot(slot) ? _propButtons[static_cast<size_t>(slot - 1)] : nullptr;
}

// --- props ----------------------------------------------------------------------------------

void EnterLayer::menuProp(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  // Once the level is starting its props are settled.
  if (type != eng::ui::Widget::TouchEventType::ENDED || _starting) return;
  // The cast gives null for a sender that is not a button. When no slot is free `_freeSlot` is 0,
  // which equals none of the tags 1 to 3, so nothing is held back from sale.
  auto* button = dynamic_cast<eng::ui::Button*>(sender);
  // A slot marked free is not sold: its guide hands the prop out.
  if (!button || button->getTag() == _freeSlot) return;
  buyProp(button->getTag(), true);
}

// Adds one prop to the slot, for coins or, with `paid` false, as a gift from a guide. Too few
// coins bring up the notice and leave the count, the store and the balance as they were. The
// return value tells whether the prop was added.
bool EnterLayer::buyProp(int slot, bool paid) {
  if (!validSlot(slot)) return false;
  const size_t i = static_cast<size_t>(slot - 1);
  if (paid) {
    UserData* ud = UserData::getInstance();
    const int coins = ud->getCoinNum();
    if (coins < kPropPrices[i]) {
      addOnTop(NotEnoughNotice::createWithType(NotEnoughNotice::COIN));
      return false;
    }
    // The price is widened to 64 bits before it is negated, and the change goes through
    // addCurrency() as a negative amount.
    ud->setCoinNum(addCurrency(coins, -int64_t{kPropPrices[i]}));
  }
  hideWidget(slotName("Image_jiahao_daoju", slot));
  if (_propButtons[i]) _propButtons[i]->runAction(squash());
  // Raised before flyProp(), which reads this count for the label.
  ++_counts[i];
  storeOne(slot);
  if (_countLabels[i]) _countLabels[i]->setVisible(true);
  flyProp(slot);
  MsgManager::getInstance()->sendMsg(kEvtRefreshLayer);
  return true;
}

void EnterLayer::flyProp(int slot) {
  const size_t i = static_cast<size_t>(slot - 1);
  eng::ui::Button* button = _propButtons[i];
  eng::ui::TextAtlas* label = _countLabels[i];
  eng::Sprite* prop = button ? eng::Sprite::createWithSpriteFrameName(kPropImages[i]) : nullptr;
  // A missing button also leaves `prop` null, so the test stops before it reaches
  // button->getParent(). Without the flight, the label is updated at once.
  if (!prop || !label || !label->getParent() || !button->getParent()) {
    if (label) label->setString(std::to_string(_counts[i]));
    return;
  }
  prop->setPosition(button->getPosition());
  button->getParent()->addChild(prop);
  // The label shows the count at landing time, so quick purchases in a row end on the total.
  prop->runAction(eng::Sequence::create(
      eng::EaseOut::create(eng::MoveBy::create(0.3f, eng::Vec2(0, -100)), 5.0f),
      eng::EaseIn::create(eng::Spawn::create(eng::MoveTo::create(0.3f, label->getParent()->getPosition()),
                                             eng::ScaleTo::create(0.3f, 0.1f)),
                          3.0f),
      eng::CallFunc::create([this, label, i] {
        // The prop lands after 0.6 s. With a count of 0 and two purchases inside that time, the
        // first landing already shows 2, and so does the second.
        label->setString(std::to_string(_counts[i]));
        label->runAction(eng::Sequence::create(eng::EaseIn::create(eng::ScaleTo::create(0.2f, 2.0f), 2.0f),
                                               eng::EaseOut::create(eng::ScaleTo::create(0.1f, 1.0f), 2.0f)));
      }),
      eng::RemoveSelf::create()));
}

// --- tutorial -------------------------------------------------------------------------------

void EnterLayer::addGuide(float) {
  // Ends the lock set by initFreeProp(). It comes before the check of the guide state, so the
  // button is released even when no guide follows.
  if (_startButton && !_starting) _startButton->setEnabled(true);
  const int id = _level == 8 ? 3 : _level == 13 ? 4 : 2;
  UserData* ud = UserData::getInstance();
  if (ud->getGuideState(id)) return;
  // Stored before the guide is shown, so the same guide does not come up again the next time the
  // popup opens.
  ud->setGuideState(id);
  addOnTop(this, LevelGuide::createWithTag(id));
}

// Shows the start guide of level 1 once, with guide state 6 as its record.
void EnterLayer::delayToGuide(float) {
  UserData* ud = UserData::getInstance();
  if (ud->getGuideState(6)) return;
  ud->setGuideState(6);
  addOnTop(LevelGuide::createWithTag(6));
}

// Puts the slot back to normal after the guide's gift: the price and coin icon return, the free
// sign goes, and clearing `_freeSlot` lets menuProp() sell the prop again. On a level without a
// free prop it does nothing.
void EnterLayer::guideBuyDone() {
  const int slot = freeSlotOfLevel(_level);
  if (slot == 0) return;
  showWidget(slotName("AtlasLabel_jinbishuzi_daoju", slot));
  showWidget(slotName("Image_jinbiicon_daoju", slot));
  if (eng::ui::Widget* price = getWidgetByName(slotName("AtlasLabel_jinbishuzi_daoju", slot))) {
    if (eng::Node* free = price->getParent()->getChildByName(kFreeSpriteName)) free->removeFromParent();
  }
  _freeSlot = 0;
}

void EnterLayer::eventGuideBuy1(eng::EventCustom*) {
  // Unpaid, so the gift needs no coins and cannot end in the notice about missing ones.
  buyProp(1, false);
  guideBuyDone();
}

void EnterLayer::eventGuideBuy2(eng::EventCustom*) {
  buyProp(2, false);
  guideBuyDone();
}

void EnterLayer::eventGuideBuy3(eng::EventCustom*) {
  buyProp(3, false);
  guideBuyDone();
}

void EnterLayer::eventGuideStart(eng::EventCustom*) { startGame(); }

// --- start ----------------------------------------------------------------------------------

void EnterLayer::menuStart(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED || _starting) return;
  // Checked before the button is disabled, so the player can press it again after getting more
  // lives.
  if (UserData::getInstance()->getHp() <= 0) {
    noLives();
    return;
  }
  buttonDisable(sender);
  startGame();
}

// The first time, the shop opens at its lives page; later calls show the plain notice. The flag is
// stored after the shop has been built, so a failed shop falls through to the notice and gets
// another try next time.
void EnterLayer::noLives() {
  eng::SettingsStore& store = eng::SettingsStore::getInstance();
  if (!store.getBoolForKey(keys::kFirstHp, false)) {
    if (Shop* shop = Shop::createWithPage(Shop::kHpPage)) {
      addOnTop(this, shop);
      store.setBoolForKey(keys::kFirstHp, true);
      return;
    }
  }
  addOnTop(NotEnoughNotice::createWithType(NotEnoughNotice::HP));
}

// Builds the scene for `level` and takes one life for it; null means that nothing was taken. It
// works from its argument alone, not from the popup's own level. The timer update and the refresh
// message follow the deduction, so they see the new number of lives.
GameScene* EnterLayer::spendLifeOn(int level) {
  UserData* ud = UserData::getInstance();
  if (ud->getHp() <= 0) return nullptr;
  // Built first, so that a level that cannot be played costs nothing.
  GameScene* next = GameScene::createWithLv(level);
  if (!next) {
    eng::log("EnterLayer: level %d cannot be started", level);
    return nullptr;
  }
  ud->hpUpdate(-1);
  GTimer::getInstance()->updateHp();
  MsgManager::getInstance()->sendMsg(kEvtRefreshLayer);
  return next;
}

// Common start for the button and the tutorial. `_starting` is set after the life is spent and the
// scene exists; until then a failure leaves the popup usable and enables the start button again,
// which menuStart() had disabled.
void EnterLayer::startGame() {
  if (_starting) return;
  UserData* ud = UserData::getInstance();
  // The tutorial's start comes without the button's check.
  if (ud->getHp() <= 0) {
    noLives();
    if (_startButton) _startButton->setEnabled(true);
    return;
  }
  // Kept in a member because the scene is needed later, once the heart's flight is over.
  _nextScene = spendLifeOn(_level);
  if (!_nextScene) {
    if (_startButton) _startButton->setEnabled(true);
    return;
  }
  _starting = true;
  setCloseEnable(false);
  if (_startButton) _startButton->setEnabled(false);
  startEffects();
}

void EnterLayer::startEffects() {
  eng::Sprite* dim = eng::Sprite::createWithSpriteFrameName(kHeartFrame);
  if (dim) {
    dim->setColor(eng::Color3B(0, 0, 0));
    // The small heart picture, blackened and enlarged 50 times, serves as the dimming sheet; it
    // fades to opacity 150 of 255.
    dim->setScale(50);
    dim->setOpacity(0);
    dim->setPosition(VisibleRect::center());
    addChild(dim);
    dim->runAction(eng::FadeTo::create(0.5f, 150));
  }

  eng::Sprite* heart = eng::Sprite::createWithSpriteFrameName(kHeartFrame);
  // An empty sprite stands in when the picture is missing, because the actions that start the
  // level run on this node.
  if (!heart) heart = eng::Sprite::create();
  heart->setPosition(VisibleRect::leftTop() + eng::Vec2(50, -124));
  addChild(heart, kHeartZ);
  const eng::Vec2 target =
      (_startButton ? convertToNodeSpace(_startButton->getWorldPosition()) : VisibleRect::center()) + eng::Vec2(12, 0);
  // The popup cannot close now, so it outlives the flight; the level is held by the clouds.
  heart->runAction(eng::Sequence::create(
      eng::EaseBounceOut::create(eng::ScaleTo::create(0.3f, 1.3f)),
      eng::Spawn::create(eng::EaseOut::create(eng::MoveTo::create(0.3f, target), 3.0f), eng::ScaleTo::create(0.3f, 1.0f)),
      eng::CallFunc::create([heart] {
        eng::Armature* effect = eng::Armature::create(kStartArmature);
        // Returning here skips the effect alone; the sequence still goes on to the delay and the
        // scene change.
        if (!effect || !heart->getParent()) return;
        effect->setName(kStartEffectName);
        effect->setPosition(heart->getPosition());
        heart->getParent()->addChild(effect, kHeartZ);
        effect->getAnimation()->playWithIndex(0);
      }),
      eng::DelayTime::create(1.0f), eng::CallFunc::create([this, heart] {
        if (eng::Node* parent = heart->getParent()) parent->removeChildByName(kStartEffectName);
        // The callback takes its own reference, so the scene stays alive until the clouds ask for
        // it. This step comes 0.3 + 0.3 + 1.0 = 1.6 s after the start, and the clouds take another
        // 0.7 s to close, so the scene changes after about 2.3 s. If no transition can be made,
        // toNextScene() changes the scene directly.
        eng::RefPtr<GameScene> next = _nextScene;
        if (!CloudyLayer::closeToScene([next]() -> eng::Scene* { return next.get(); })) toNextScene();
      })));
}

// Changes the scene without clouds. It prefers the scene already paid for and builds a new one if
// there is none; no life is taken here.
void EnterLayer::toNextScene() {
  eng::RefPtr<GameScene> next = _nextScene;
  if (!next) next = GameScene::createWithLv(_level);
  if (!next) {
    eng::log("EnterLayer: level %d cannot be started", _level);
    return;
  }
  eng::Director::getInstance()->replaceScene(next.get());
}

}  // namespace qv
