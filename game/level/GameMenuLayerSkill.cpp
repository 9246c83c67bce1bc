// The skill banner of the HUD: three buttons on the right edge that give the cue ball the
// yellow, blue or purple skill for the next shot, paid with a potion of that colour or, without
// one, 20 souls once the shot is over.
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/MotionStreak.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/core/Audio.h"
#include "game/core/MsgManager.h"
#include "game/core/Currency.h"
#include "game/core/UserData.h"
#include "game/core/VisibleRect.h"
#include "game/level/GameMenuLayer.h"
#include "game/level/HudActions.h"
#include "game/map/NotEnoughNotice.h"
#include "game/ui/GuideLayer.h"

namespace qv {

using hud::call;
using hud::frameSprite;

namespace {

// Names the repeating timer of the blue trail, so that the end of the effect can stop it.
constexpr const char* kBlueTrailKey = "hud.blue_trail";
// The wider badge makes room for the soul mark beside the price; a potion count needs only the
// square one.
const eng::Size kBadgeWithSouls(60, 30);
const eng::Size kBadgeWithPotions(30, 30);

// The fixed look of one skill, copied into its slot by initSkillBanner. choosingScale is the size
// at which the character picture lands on the ball.
struct SkillLook {
  BallColor colour;
  float dy;  // from the right edge's middle
  const char* icon;
  const char* dot;
  const char* character;
  float choosingScale;
  const char* announcement;
  const char* event;
};

// The order yellow, blue, purple is shared with slotIndex, _skills, _potionCounts and the unlocked
// array. Changing it here alone would mix up the colours.
const SkillLook kLooks[3] = {
    {BALL_YELLOW, -90, "UI_Skill_yellow.png", "UI_Skill_dot_yellow.png", "UI_WorldMap_juese1.png", 0.7f,
     "images/skill_yellow_icon.png", kEvtSelectSkillYellow},
    {BALL_BLUE, 0, "UI_Skill_blue.png", "UI_Skill_dot_blue.png", "UI_WorldMap_juese2.png", 1.0f,
     "images/skill_blue_icon.png", kEvtSelectSkillBlue},
    {BALL_PURPLE, 90, "UI_Skill_purple.png", "UI_Skill_dot_purple.png", "UI_WorldMap_juese3.png", 1.0f,
     "images/skill_purple_icon.png", kEvtSelectSkillPurple},
};

// Any other colour, BALL_RED included, gives -1; callers must test for it before indexing.
int slotIndex(BallColor colour) {
  switch (colour) {
    case BALL_YELLOW: return 0;
    case BALL_BLUE: return 1;
    case BALL_PURPLE: return 2;
    default: return -1;
  }
}

}  // namespace

// Null stands for "no skill", which is how eventUseSkillDone finds that a shot with the red ball
// costs nothing.
GameMenuLayer::SkillSlot* GameMenuLayer::slotOf(BallColor colour) {
  int i = slotIndex(colour);
  return i < 0 ? nullptr : &_skills[i];
}

// A reference cannot be null, so a colour without a slot gets the yellow one.
const GameMenuLayer::SkillSlot& GameMenuLayer::getSkillSlot(BallColor colour) const {
  int i = slotIndex(colour);
  return _skills[i < 0 ? 0 : i];
}

int GameMenuLayer::getPotionCount(BallColor colour) const {
  int i = slotIndex(colour);
  return i < 0 ? 0 : _potionCounts[i];
}

// Without a cue ball the effects fall back to the middle of the screen.
eng::Vec2 GameMenuLayer::cueBallWorld() const {
  return _cueBall ? hud::worldOf(_cueBall.get()) : VisibleRect::center();
}

void GameMenuLayer::initSkillBanner() {
  // The dimmer lies under the banner.
  _skillDimmer = eng::LayerColor::create(eng::Color4B(0, 0, 0, 0), _visibleSize.width, _visibleSize.height);
  addChild(_skillDimmer);

  UserData* ud = UserData::getInstance();
  const bool unlocked[3] = {ud->ballYellowLockState(), ud->ballBlueLockState(), ud->ballPurpleLockState()};
  // The slots are placed 67 px outside the right edge. The slide of -100 then brings them to 67 -
  // 100 = -33, inside the screen.
  const eng::Vec2 edge = convertToNodeSpace(VisibleRect::right());
  for (int i = 0; i < 3; ++i) {
    const SkillLook& look = kLooks[i];
    SkillSlot& slot = _skills[i];
    slot.colour = look.colour;
    slot.eventName = look.event;
    slot.iconFrame = look.icon;
    slot.characterFrame = look.character;
    slot.announcement = look.announcement;
    slot.choosingScale = look.choosingScale;
    slot.unlocked = unlocked[i];

    const eng::Vec2 pos = edge + eng::Vec2(67, look.dy);
    slot.button = eng::ui::Button::create("UI_Skill_bg.png", "UI_Skill_bg.png", "UI_Skill_bg.png",
                                          eng::ui::TextureResType::PLIST);
    slot.button->setPosition(pos);
    slot.button->setTouchEnabled(true);
    const BallColor colour = look.colour;
    slot.button->addTouchEventListener([this, colour](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
      if (colour == BALL_YELLOW) buttonSkillYellow(sender, type);
      if (colour == BALL_BLUE) buttonSkillBlue(sender, type);
      if (colour == BALL_PURPLE) buttonSkillPurple(sender, type);
    });
    addChild(slot.button);

    slot.icon = frameSprite(look.icon);
    slot.icon->setPosition(pos);
    addChild(slot.icon);

    // The inner rectangle marks the part that stretches, so the badge can grow from 30 to 60 px
    // wide while its rounded ends keep their shape.
    slot.badge = eng::Scale9Sprite::createWithSpriteFrameName(look.dot, eng::Rect(13, 13, 4, 4));
    slot.badge->setPosition(pos + eng::Vec2(-30, 40));
    slot.badge->setContentSize(kBadgeWithPotions);
    addChild(slot.badge);
    slot.label = eng::LabelAtlas::create("0", "res/skill_number.png", 9, 12, '0');
    if (slot.label) {
      slot.label->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
      // The middle of the 30 px badge. The label stays there when the badge widens, which leaves
      // the right half for the soul mark.
      slot.label->setPosition(15, 15);
      slot.badge->addChild(slot.label);
      slot.soulMark = frameSprite("UI_UP_jingyuan.png");
      slot.soulMark->setPosition(35, 7);
      slot.soulMark->setScale(0.5f);
      slot.label->addChild(slot.soulMark);
    }
    // A locked slot is built in full and only hidden, so loops over the slots need no special
    // case. pressSkill does not look at the lock; disabling the button is what keeps taps out.
    if (!slot.unlocked) {
      slot.button->setVisible(false);
      slot.button->setEnabled(false);
      slot.icon->setVisible(false);
      slot.badge->setVisible(false);
    }

    // Kept as a child at zero opacity and reused by skillIconAction each time the skill is chosen.
    slot.announcementPicture = eng::Sprite::create(look.announcement);
    slot.announcementPicture->setOpacity(0);
    addChild(slot.announcementPicture);
  }

  // One picture shared by the three skills. It stays hidden until a skill is chosen, then marks
  // the button that leads back to the red ball.
  _skillCharacter = frameSprite("UI_WorldMap_juese.png");
  _skillCharacter->setPosition(edge + eng::Vec2(67, 0));
  _skillCharacter->setVisible(false);
  addChild(_skillCharacter);

  _blueStreak = eng::MotionStreak::create(1.3f, 10, 30, eng::Color3B::WHITE, hud::pictureTexture("task_streak.png"));
  if (_blueStreak) {
    _blueStreak->setVisible(false);
    addChild(_blueStreak);
  }

  // The banner slides in, the buttons coming to rest 33 px inside the right edge.
  skillBannerAction(true);
}

// With 3 potions the badge shows "3" and is narrow; with none it shows the price in souls, the
// soul mark and the wide badge.
void GameMenuLayer::setSkillLabel(SkillSlot& slot, int count) {
  const bool souls = count <= 0;
  if (slot.label) slot.label->setString(souls ? std::to_string(kSkillSoulPrice) : std::to_string(count));
  if (slot.soulMark) slot.soulMark->setVisible(souls);
  if (slot.badge) slot.badge->setContentSize(souls ? kBadgeWithSouls : kBadgeWithPotions);
}

// Reads the stored potions again and redraws the labels, which also overwrites the lowered number
// skillCheck shows for a chosen skill.
void GameMenuLayer::skillNumUpdate() {
  UserData* ud = UserData::getInstance();
  _potionCounts[0] = ud->getPotionYellowNum();
  _potionCounts[1] = ud->getPotionBlueNum();
  _potionCounts[2] = ud->getPotionPurpleNum();
  for (int i = 0; i < 3; ++i) setSkillLabel(_skills[i], _potionCounts[i]);
}

void GameMenuLayer::skillBannerAction(bool show) {
  // The slides are relative, so showing a banner already shown would move it another 100 px. The
  // flag lets each direction run once in turn.
  if (_bannerShown == show) return;
  _bannerShown = show;
  const eng::Vec2 by(show ? -100.0f : 100.0f, 0);
  auto slide = [by](eng::Node* node, float delay) {
    if (!node) return;
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay),
                                          eng::EaseBackOut::create(eng::MoveBy::create(0.5f, by))));
  };
  // The buttons follow one another at 0.2 second intervals; a button, its icon and its badge share
  // a delay so that they travel as one.
  const float delays[3] = {0, 0.2f, 0.4f};
  for (int i = 0; i < 3; ++i) {
    slide(_skills[i].button, delays[i]);
    slide(_skills[i].icon, delays[i]);
    slide(_skills[i].badge, delays[i]);
  }
  slide(_skillCharacter, 0.4f);
  if (show) skillNumUpdate();
}

void GameMenuLayer::eventShowSkillBanner(eng::EventCustom*) { skillBannerAction(true); }
void GameMenuLayer::eventHideSkillBanner(eng::EventCustom*) { skillBannerAction(false); }

// --- choosing -----------------------------------------------------------------------------------

void GameMenuLayer::pressSkill(BallColor colour, eng::ui::Widget::TouchEventType type) {
  if (type != eng::ui::Widget::TouchEventType::ENDED) return;
  // Taps count only while the field waits for a shot, since the skill belongs to the next one.
  if (_gameOver || !_readyForShot) return;
  if (SkillSlot* slot = slotOf(colour)) skillCheck(*slot);
}

void GameMenuLayer::buttonSkillYellow(eng::Ref*, eng::ui::Widget::TouchEventType type) { pressSkill(BALL_YELLOW, type); }
void GameMenuLayer::buttonSkillBlue(eng::Ref*, eng::ui::Widget::TouchEventType type) { pressSkill(BALL_BLUE, type); }
void GameMenuLayer::buttonSkillPurple(eng::Ref*, eng::ui::Widget::TouchEventType type) { pressSkill(BALL_PURPLE, type); }

// The tutorial's way in. It skips the test for a running game and a ready shot that pressSkill
// makes.
void GameMenuLayer::chooseSkillFromGuide(BallColor colour) {
  if (SkillSlot* slot = slotOf(colour)) skillCheck(*slot);
}

void GameMenuLayer::eventUseSkillYellow(eng::EventCustom*) { chooseSkillFromGuide(BALL_YELLOW); }
void GameMenuLayer::eventUseSkillBlue(eng::EventCustom*) { chooseSkillFromGuide(BALL_BLUE); }
void GameMenuLayer::eventUseSkillPurple(eng::EventCustom*) { chooseSkillFromGuide(BALL_PURPLE); }

// Decides what a tap means: drop the chosen skill, switch to another or choose a first one. Only
// labels and _skillColor change here; potions and souls are paid in eventUseSkillDone. BALL_RED in
// _skillColor means that no skill is chosen.
void GameMenuLayer::skillCheck(SkillSlot& slot) {
  const int n = getPotionCount(slot.colour);
  eng::Sprite* returning = nullptr;
  std::string returningFrame;
  // Where the returning picture will land. It is the tapped button, unless a switch replaces it
  // below with the button of the skill being given up.
  eng::Vec2 buttonPos = slot.button->getPosition();

  // 1. A skill is chosen already.
  if (_skillColor != BALL_RED) {
    SkillSlot* chosen = slotOf(_skillColor);
    if (chosen == &slot) {
      // The chosen skill tapped again: the ball is plain red once more.
      _skillColor = BALL_RED;
      _skillCharacter->setVisible(false);
      // Undoes the preview: with 3 potions the label had dropped to 2 and now shows 3 again. With
      // none it still shows the price, so nothing needs restoring.
      if (n > 0 && slot.label) slot.label->setString(std::to_string(n));
      skillSelectAction(_skillCharacter, "UI_WorldMap_juese.png", 1.0f, slot.icon, slot.iconFrame, buttonPos,
                        kEvtSelectSkillRed);
      return;
    }
    if (chosen) {
      // The red picture stands on the old skill's button. It moves to the tapped one, whose own
      // icon is about to leave, while the old icon flies home from the ball.
      _skillCharacter->runAction(eng::EaseOut::create(eng::MoveTo::create(0.5f, buttonPos), 3));
      returning = chosen->icon;
      returningFrame = chosen->iconFrame;
      buttonPos = chosen->button->getPosition();
      const int count = getPotionCount(chosen->colour);
      if (chosen->label) chosen->label->setString(std::to_string(count <= 0 ? kSkillSoulPrice : count));
    }
  }
  // 2. Neither a potion nor the souls to pay for the shot. The notice (and the video it offers)
  // never comes up over a tutorial: the tutorial's own tap on a skill would have it cover the
  // panel that explains the skill.
  if (n < 1 && UserData::getInstance()->getSoulNum() <= kSkillSoulPrice - 1) {
    // Reached with no potion and at most one soul less than the price: at a price of 20, 19 souls
    // are too few and 20 are enough.
    if (GuideLayer::isOn(eng::Director::getInstance()->getRunningScene())) {
      eng::log("GameMenuLayer: level %d: no potion and too few souls for the skill; no notice over the tutorial",
               _level);
      return;
    }
    addToRunningScene(NotEnoughNotice::createWithType(NotEnoughNotice::SOUL), "NotEnoughNotice");
    return;
  }
  // 3. The potion the shot will use.
  if (n >= 1 && slot.label) slot.label->setString(std::to_string(n - 1));
  // 4.
  _skillColor = slot.colour;
  // No skill was chosen before, so the ball gives back its red look: the shared picture flies to
  // the button, where a second tap cancels the skill.
  if (!returning) {
    returning = _skillCharacter;
    returningFrame = "UI_Skill_red.png";
  }
  skillSelectAction(slot.icon, slot.characterFrame, slot.choosingScale, returning, returningFrame, buttonPos,
                    slot.eventName);
  // 5.
  skillIconAction(slot.announcementPicture);
}

void GameMenuLayer::cloudPuff(const eng::Vec2& at) {
  eng::Sprite* puff = frameSprite("cloud_act_0.png");
  puff->setPosition(at);
  addChild(puff);
  puff->runAction(eng::Sequence::create(makeFrameAnimation("cloud_act"), eng::RemoveSelf::create()));
}

// Swaps two pictures between a button and the ball: the outgoing one flies to the ball, the
// returning one to the button. The event goes out on landing, 0.7 seconds after the tap, whereas
// _skillColor has already changed by then.
void GameMenuLayer::skillSelectAction(eng::Sprite* outgoing, const std::string& outgoingFrame, float outgoingScale,
                                      eng::Sprite* returning, const std::string& returningFrame,
                                      const eng::Vec2& buttonPos, const char* eventName) {
  // Taken once for both flights, which counts on the cue ball lying still until they land.
  const eng::Vec2 ball = convertToNodeSpace(cueBallWorld());
  // 1.
  cloudPuff(buttonPos);
  // 2. The outgoing picture flies onto the ball, which takes its colour when it lands.
  const std::string event = eventName;
  // Stopping an unfinished flight also drops its callback, which would otherwise announce a choice
  // that has since been replaced.
  outgoing->stopAllActions();
  outgoing->setVisible(true);
  outgoing->setSpriteFrame(outgoingFrame);
  outgoing->runAction(eng::Sequence::create(
      eng::DelayTime::create(0.2f),
      eng::EaseOut::create(eng::Spawn::create(eng::MoveTo::create(0.5f, ball),
                                              eng::Sequence::create(eng::ScaleTo::create(0.25f, 1.5f),
                                                                    eng::ScaleTo::create(0.25f, outgoingScale))),
                           3),
      call([this, outgoing, event] {
        skillChangeAction();
        MsgManager::getInstance()->sendMsg(event);
        // The picture vanishes into the ball. It stays hidden until it is sent back to its button
        // or the shot is over.
        outgoing->setVisible(false);
      })));
  // 3.
  cloudPuff(ball);
  // 4. The returning picture goes from the ball to its button.
  returning->stopAllActions();
  // Needed because the landing of an earlier flight has usually hidden this picture.
  returning->setVisible(true);
  returning->setSpriteFrame(returningFrame);
  returning->setPosition(ball);
  // The picture shrinks to half size midway and is full size again on arrival, both halves
  // together lasting as long as the move.
  returning->runAction(eng::Spawn::create(
      eng::MoveTo::create(0.5f, buttonPos),
      eng::Sequence::create(eng::ScaleTo::create(0.25f, 0.5f), eng::ScaleTo::create(0.25f, 1))));
}

void GameMenuLayer::skillChangeAction() {
  Audio::getInstance()->playEffect(EFF_SELECT_SKILL);
  eng::Sprite* puff = frameSprite("dis_act_1_0.png");
  // The position is read afresh here, at the moment of landing.
  puff->setPosition(convertToNodeSpace(cueBallWorld() + eng::Vec2(10, 12)));
  addChild(puff);
  puff->runAction(eng::Sequence::create(makeFrameAnimation("dis_act_1"), eng::RemoveSelf::create()));
}

void GameMenuLayer::skillIconAction(eng::Sprite* picture) {
  // Choosing skills in quick succession could leave two announcements on screen, so the others are
  // stopped and cleared first.
  for (SkillSlot& slot : _skills) {
    if (!slot.announcementPicture) continue;
    slot.announcementPicture->stopAllActions();
    slot.announcementPicture->setOpacity(0);
  }
  _skillDimmer->stopAllActions();
  // The dimming lasts 0.2 + 0.5 + 0.3 = 1 second, while the picture takes 1.6 and so outlasts it.
  _skillDimmer->runAction(eng::Sequence::create(eng::FadeTo::create(0.2f, 200), eng::DelayTime::create(0.5f),
                                                eng::FadeOut::create(0.3f)));
  if (!picture) return;
  const eng::Vec2 corner = convertToNodeSpace(VisibleRect::rightBottom());
  // Starts 200 px beyond the right edge and comes to rest 150 px inside it.
  picture->setPosition(corner + eng::Vec2(200, 150));
  picture->setOpacity(255);
  picture->runAction(eng::Sequence::create(eng::EaseOut::create(eng::MoveTo::create(0.3f, corner + eng::Vec2(-150, 150)), 3),
                                           eng::DelayTime::create(1), eng::FadeOut::create(0.3f)));
}

// --- spending -----------------------------------------------------------------------------------

void GameMenuLayer::eventUseSkillDone(eng::EventCustom*) {
  UserData* ud = UserData::getInstance();
  // Payment happens here, after the shot. With the red ball there is no slot and nothing is taken.
  if (SkillSlot* slot = slotOf(_skillColor)) {
    const int i = slotIndex(_skillColor);
    // The same count that skillCheck looked at decides between souls and a potion, so a potion is
    // used first whenever there is one.
    if (_potionCounts[i] <= 0) {
      ud->setSoulNum(addCurrency(ud->getSoulNum(), -int64_t{kSkillSoulPrice}));
    } else {
      _potionCounts[i] -= 1;
      // Each colour has its own setter, and these take the new total rather than the change.
      if (_skillColor == BALL_YELLOW) ud->setPotionYellowNum(_potionCounts[i]);
      if (_skillColor == BALL_BLUE) ud->setPotionBlueNum(_potionCounts[i]);
      if (_skillColor == BALL_PURPLE) ud->setPotionPurpleNum(_potionCounts[i]);
      // The label has shown the lowered number since the choice, so only the step to zero needs a
      // redraw: "0" gives way to the price in souls.
      if (_potionCounts[i] == 0) setSkillLabel(*slot, 0);
    }
  }
  _skillColor = BALL_RED;
  _skillCharacter->setVisible(false);
  // Puts the icons back as they were before the choice: the chosen one was hidden on the ball,
  // away from its button and showing the character. Locked ones stay hidden.
  for (SkillSlot& slot : _skills) {
    slot.icon->setVisible(slot.unlocked);
    slot.icon->setPosition(slot.button->getPosition());
    slot.icon->setSpriteFrame(slot.iconFrame);
  }
  // Yellow is the one skill whose picture lands at a scale other than 1, namely 0.7, so it alone
  // needs resetting.
  _skills[0].icon->setScale(1);
}

void GameMenuLayer::eventSkillBlueEffect(eng::EventCustom*) {
  if (_blueStreak) {
    // Clears the old points; otherwise the streak would be drawn from where the last trail ended
    // to the ball's present place.
    _blueStreak->reset();
    _blueStreak->setPosition(convertToNodeSpace(cueBallWorld()));
    _blueStreak->setVisible(true);
    // The streak grows by following the ball, so its position is updated on every tick until the
    // dimmer's callback stops the timer.
    schedule([this](float) { _blueStreak->setPosition(convertToNodeSpace(cueBallWorld())); }, kBlueTrailKey);
  }
  _skillDimmer->stopAllActions();
  _skillDimmer->setOpacity(200);
  // The dimmer's sequence also times the trail: after 1.5 + 0.5 = 2 seconds its last step stops
  // the timer and hides the streak.
  _skillDimmer->runAction(eng::Sequence::create(eng::DelayTime::create(1.5f), eng::FadeOut::create(0.5f), call([this] {
                                                  unschedule(kBlueTrailKey);
                                                  if (_blueStreak) _blueStreak->setVisible(false);
                                                })));
}

}  // namespace qv
