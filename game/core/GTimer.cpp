#include "game/core/GTimer.h"

#include <algorithm>
#include <climits>

#include "engine/platform/Clock.h"
#include "engine/platform/Director.h"
#include "engine/sched/Scheduler.h"
#include "game/core/UserData.h"

namespace qv {

namespace {

constexpr const char* kTickKey = "GTimer::dida";

int clampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }
int64_t now() { return eng::Clock::now(); }
// a - b for stored moments, which a damaged or edited save may put anywhere in 64 bits.
int64_t saturatingDiff(int64_t a, int64_t b) {
  int64_t d;
  if (__builtin_sub_overflow(a, b, &d)) return a > b ? INT64_MAX : INT64_MIN;
  return d;
}
eng::Scheduler* scheduler() { return eng::Director::getInstance()->getScheduler(); }

// The store's three charge counters and next-charge moments, by colour.
struct SkillSlot {
  int (UserData::*getNum)();
  void (UserData::*setNum)(int);
  int64_t (UserData::*getTime)();
  void (UserData::*setTime)(int64_t);
  int64_t (UserData::*nextTime)();
};

const SkillSlot& slot(SkillColor c) {
  static const SkillSlot slots[3] = {
      {&UserData::getSkillYellowNum, &UserData::skillYellowNumUpdate, &UserData::getSkillYellowTime,
       &UserData::setSkillYellowTime, &UserData::skillYellowTimeUpdate},
      {&UserData::getSkillBlueNum, &UserData::skillBlueNumUpdate, &UserData::getSkillBlueTime,
       &UserData::setSkillBlueTime, &UserData::skillBlueTimeUpdate},
      {&UserData::getSkillPurpleNum, &UserData::skillPurpleNumUpdate, &UserData::getSkillPurpleTime,
       &UserData::setSkillPurpleTime, &UserData::skillPurpleTimeUpdate},
  };
  return slots[static_cast<int>(c)];
}

constexpr SkillColor kColors[3] = {SkillColor::Yellow, SkillColor::Blue, SkillColor::Purple};

}  // namespace

// --- cool-downs -----------------------------------------------------------------------------

int skillCoolDownPercent(SkillColor color, int grade) {
  int g = std::clamp(grade, 1, 60);
  if (g == 1) return 0;
  if (g == 60) return 99;
  if (g == 59) return 97;
  // Below the top grades the cut grows 5 % every three grades, each colour a grade behind the
  // one before it; the last steps before 59 are fixed per colour.
  switch (color) {
    case SkillColor::Yellow:
      if (g >= 57) return 93;
      return ((g - 2) / 3 + 1) * 5;
    case SkillColor::Blue:
      if (g == 58) return 93;
      return ((g - 3) / 3 + 1) * 5;
    case SkillColor::Purple:
      return ((g - 4) / 3 + 1) * 5;
  }
  return 0;
}

int skillCoolDown(SkillColor color, int grade) {
  int keep = 100 - skillCoolDownPercent(color, grade);
  if (keep <= 0) return GTimer::kBaseCoolDown;
  return GTimer::kBaseCoolDown * keep / 100;
}

// --- clock ----------------------------------------------------------------------------------

GTimer* GTimer::s_instance = nullptr;

GTimer* GTimer::getInstance() {
  if (!s_instance) s_instance = new GTimer();
  return s_instance;
}

void GTimer::purge() {
  if (!s_instance) return;
  GTimer* t = s_instance;
  s_instance = nullptr;
  scheduler()->unscheduleAllForTarget(t);
  t->release();
}

GTimer::~GTimer() { scheduler()->unscheduleAllForTarget(this); }

void GTimer::init() {
  reloadSkillData();
  reloadHp();
  eng::Scheduler* s = scheduler();
  s->unschedule(kTickKey, this);
  s->schedule([this](float dt) { dida(dt); }, this, 1.0f, false, kTickKey);
}

bool GTimer::isTicking() const { return scheduler()->isScheduled(kTickKey, this); }

void GTimer::reloadSkillData() {
  UserData* ud = UserData::getInstance();
  const int grade = ud->getBallRedGrade();
  const int64_t t = now();
  for (SkillColor c : kColors) {
    const SkillSlot& s = slot(c);
    int& num = _skillNum[index(c)];
    int& left = _skillLeft[index(c)];
    num = (ud->*s.getNum)();
    if (num >= kMaxRefillCharges) {
      left = 0;
      continue;
    }
    const int64_t r = saturatingDiff((ud->*s.getTime)(), t);
    if (r > 0) {
      left = clampToInt(r);
      continue;
    }
    // The next-charge moment has come (e seconds ago): that charge has arrived, and one more for
    // every whole cool-down since; the next one is due at the remainder. The new moment is
    // stored so that the next reload does not count these charges again.
    const int64_t e = r == INT64_MIN ? INT64_MAX : -r;
    const int64_t c64 = skillCoolDown(c, grade);
    const int64_t gained = e / c64 + 1;
    num = clampToInt(std::min<int64_t>(int64_t{num} + gained, kMaxRefillCharges));
    (ud->*s.setNum)(num);
    if (num >= kMaxRefillCharges) {
      left = 0;
    } else {
      left = clampToInt(c64 - e % c64);
      (ud->*s.setTime)(t + left);
    }
  }
}

// How many lives a reload credits while "hpt" (the moment lives are full) is still ahead by r
// seconds: every life takes 300 s, so ceil(r / 300) lives are still to come and the player holds
// 5 minus that. A reload never takes lives away (the held count wins when it is higher, e.g.
// right after a reward) and never fills above 5. The countdown to the next life resumes at the
// remainder r mod 300, a remainder of 0 meaning a whole 300 s.
void GTimer::reloadHp() {
  UserData* ud = UserData::getInstance();
  _hp = ud->getHp();
  if (_hp >= kMaxRefillLives) {
    _hpLeft = 0;
    return;
  }
  const int64_t r = saturatingDiff(ud->getHpTime(), now());
  if (r <= 0) {
    _hp = kMaxRefillLives;
    ud->setHp(_hp);
    _hpLeft = 0;
    return;
  }
  const int64_t toCome = r / kSecondsPerLife + (r % kSecondsPerLife != 0 ? 1 : 0);
  const int64_t lives = int64_t{kMaxRefillLives} - toCome;
  if (lives > _hp) {
    _hp = static_cast<int>(lives);
    ud->setHp(_hp);
  }
  const int rest = static_cast<int>(r % kSecondsPerLife);
  _hpLeft = rest == 0 ? kSecondsPerLife : rest;
}

void GTimer::updateHp() {
  UserData* ud = UserData::getInstance();
  const int before = _hp;
  _hp = ud->getHp();
  if (_hp >= kMaxRefillLives) {
    _hpLeft = 0;
    return;
  }
  if (before >= kMaxRefillLives || _hpLeft <= 0) _hpLeft = kSecondsPerLife;
  // The next life comes when the countdown ends, each further one 300 s later.
  const int64_t full = now() + _hpLeft + int64_t{kMaxRefillLives - 1 - _hp} * kSecondsPerLife;
  ud->setHpTime(full);
}

void GTimer::setCallBackHp(HpCallback callback) { _hpCallback = std::move(callback); }

void GTimer::purgetHpCB() { _hpCallback = nullptr; }

void GTimer::dida(float) {
  // Keeps the clock alive for the whole tick, whatever a callback does.
  eng::RefPtr<GTimer> self(this);
  for (SkillColor c : kColors) skillStep(c);
  hpStep();
}

void GTimer::skillStep(SkillColor c) {
  int& num = _skillNum[index(c)];
  int& left = _skillLeft[index(c)];
  if (num >= kMaxRefillCharges) return;
  --left;
  if (left > 0) return;
  UserData* ud = UserData::getInstance();
  const SkillSlot& s = slot(c);
  ++num;
  (ud->*s.setNum)(num);
  if (num < kMaxRefillCharges) left = clampToInt(saturatingDiff((ud->*s.nextTime)(), now()));
  else left = 0;
}

void GTimer::hpStep() {
  if (_hpLeft <= 0 || _hp >= kMaxRefillLives) return;
  --_hpLeft;
  if (_hpCallback) {
    HpCallback cb = _hpCallback;  // the callback may replace or clear itself
    cb(_hpLeft);
  }
  if (_hpLeft > 0) return;
  UserData* ud = UserData::getInstance();
  ++_hp;
  ud->hpUpdate(1);
  if (_hp < kMaxRefillLives) {
    _hpLeft = kSecondsPerLife;
    ud->setHpTime(now() + int64_t{kMaxRefillLives - _hp} * kSecondsPerLife);
  }
}

}  // namespace qv
