#pragma once
#include "game/ui/BaseLayer.h"

namespace qv {

// A short notice that souls, coins or lives ran short. Its panel bounces in, stays a second and
// fades; then a rewarded video is offered through the host. No video: the notice goes. A video
// watched to the end ("rewardedVideo") grants a little of what was missing, posts
// "refresh_layer" and the notice goes. It takes no touches, so the screen below stays usable.
class NotEnoughNotice : public BaseLayer {
 public:
  enum NoticeType : int { SOUL = 0, COIN = 1, HP = 2 };
  static constexpr const char* kLayout = "UI_Tips.csb";
  static constexpr int kSoulReward = 5;
  static constexpr int kCoinReward = 800;
  static constexpr int kHpReward = 1;
  // From creation until the video is offered.
  static constexpr float kPanelTime = 2.3f;

  static NotEnoughNotice* createWithType(NoticeType type);
  static NotEnoughNotice* createWithType(int type) { return createWithType(static_cast<NoticeType>(type)); }
  virtual bool initWithType(NoticeType type);

  // Asks the host for a rewarded video named "rewardedVideo"; without one the notice goes.
  void showAd();
  // The watched video: the reward of the notice's type, "refresh_layer", then the notice goes.
  void eventRewardedVideo(eng::EventCustom* event);

  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override { return false; }

  NoticeType getType() const { return _type; }
  // True from a video the host agreed to show until its reward.
  bool isWaitingForVideo() const { return _waitingForVideo; }

  NotEnoughNotice() = default;

 protected:
  void replaceWithSprite(const char* widgetName, const char* frameName);

  NoticeType _type = SOUL;
  bool _waitingForVideo = false;
  bool _rewarded = false;
};

}  // namespace qv
