#pragma once
#include <cstdint>
#include <functional>

#include "engine/base/Ref.h"

namespace qv {

enum class SkillColor { Yellow = 0, Blue = 1, Purple = 2 };

// Cool-down cut in percent for a skill at character grade `grade` (1..60; below 1 counts as 1,
// above 60 as 60), and the cool-down itself: 36000 s × (100 − cut) / 100, truncated.
int skillCoolDownPercent(SkillColor color, int grade);
int skillCoolDown(SkillColor color, int grade);

// The game clock. Lives come back one every 300 s up to 5, skill charges one per cool-down up to
// 3, also while the game is not running: the store keeps the moments of the next refills and the
// reloads recompute everything from the wall clock (eng::Clock). Once init() has run, a one-second
// tick bound to this object (not to a node, so it never pauses) counts the refills down.
class GTimer : public eng::Ref {
 public:
  static constexpr int kSecondsPerLife = 300;
  static constexpr int kMaxRefillLives = 5;
  static constexpr int kBaseCoolDown = 36000;
  static constexpr int kMaxRefillCharges = 3;

  using HpCallback = std::function<void(int secondsLeft)>;

  static GTimer* getInstance();
  static void purge();

  // reloadSkillData, reloadHp, then the tick. Calling it again restarts the tick once.
  void init();
  void reloadSkillData();
  void reloadHp();
  // Right after lives were spent: starts the refill when it was idle, and moves "hpt" out by the
  // lives spent when it was already running (the running countdown itself goes on unchanged).
  void updateHp();

  // The life callback gets the seconds left until the next life on every tick of the countdown.
  void setCallBackHp(HpCallback callback);
  void purgetHpCB();

  // The one-second tick: yellow, blue, purple, then lives.
  void dida(float dt = 1.0f);

  bool isTicking() const;
  int getHpNum() const { return _hp; }
  int getHpSecondsLeft() const { return _hpLeft; }
  int getSkillNum(SkillColor color) const { return _skillNum[index(color)]; }
  int getSkillSecondsLeft(SkillColor color) const { return _skillLeft[index(color)]; }

 private:
  GTimer() = default;
  ~GTimer() override;
  static int index(SkillColor color) { return static_cast<int>(color); }
  void skillStep(SkillColor color);
  void hpStep();

  static GTimer* s_instance;
  int _skillLeft[3] = {0, 0, 0};
  int _skillNum[3] = {0, 0, 0};
  int _hp = 0;
  int _hpLeft = 0;
  HpCallback _hpCallback;
};

}  // namespace qv
