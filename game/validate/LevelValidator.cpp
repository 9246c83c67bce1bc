#include "game/validate/LevelValidator.h"
#include "game/validate/PrivateMemory.h"

#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

#include "engine/events/EventDispatcher.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/storage/SettingsStore.h"
#include "game/app/LoadRes.h"
#include "game/core/MsgNames.h"
#include "game/core/UserData.h"
#include "game/level/GameMenuLayer.h"
#include "game/level/GameScene.h"
#include "game/map/CloudyLayer.h"
#include "game/map/Dialogue.h"
#include "game/map/EnterLayer.h"
#include "game/map/LevelScene.h"
#include "game/platform/HostBridge.h"
#include "game/field/GameMapLayer.h"
#include "game/ui/GuideData.h"
#include "game/ui/GuideLayer.h"
#include "game/ui/LevelGuide.h"
#include "game/ui/PopBaseLayer.h"
#include "game/core/UserKeys.h"
#include "engine/ui/Button.h"

namespace qv::validate {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// --- driving one level exactly as the headless runner does ----------------------------------

// CANNON: the shot ended with the cue ball in a cannon that waits for its tap.
enum class Outcome : int32_t { NONE = 0, TURN, WIN, DEFEAT, STUCK, REFUSED, BROKEN, CANNON };

// What one simulated shot came to; lives in memory shared with the process that asked.
struct Attempt {
  Outcome outcome = Outcome::NONE;
  int32_t need = 0;
  int32_t score = 0;
  int32_t steps = 0;
  int32_t shotsLeft = 0;
  int32_t defeatKind = -1;  // the "defeat" payload: 1 when the goal was met with too low a score
  int32_t fire = 0;         // the fire delay that gave this outcome (a shot into a cannon)
  int64_t frames = 0;
  // A shot that leaves a turn to play on: the mailbox of the process that stays at that turn,
  // waiting to be told to search on from there or to quit (-1: none, the turn must be replayed).
  int32_t slot = -1;
  int32_t pid = 0;
  int32_t ready = 0;  // set last, once the fields above are written
};

// The HUD's counters.
struct HudState {
  int need = 0, score = 0, steps = 0;
};

HudState readHud() {
  auto* scene = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
  GameMenuLayer* hud = scene ? scene->getMenuLayer() : nullptr;
  if (!hud) return {};
  return {hud->getNeedCount(), hud->getScore(), hud->getSurplusSteps()};
}

// Where a guide step waits for a touch or a pull, and the field takes shots.
GuideLayer* runningGuide() {
  eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
  return scene ? dynamic_cast<GuideLayer*>(scene->getChildByName("GuideLayer")) : nullptr;
}

// The first node of type T in the tree under `node`, front-most children last as drawn.
template <class T>
T* findBelow(eng::Node* node) {
  if (!node) return nullptr;
  for (eng::Node* child : node->getChildren()) {
    if (auto* t = dynamic_cast<T*>(child)) return t;
    if (T* t = findBelow<T>(child)) return t;
  }
  return nullptr;
}

// The cue ball sits in a cannon that fires on the next tap.
bool cannonReady() {
  auto* scene = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
  GameMapLayer* field = scene ? scene->getMapLayer() : nullptr;
  return field && field->getBallInCannon() && field->getTouchEnable();
}

// The field takes a pull when its touch is on and no cloud transition is taking the touches.
bool fieldTakesShots() {
  auto* scene = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
  if (!scene) return true;
  if (CloudyLayer::isOn(scene)) return false;
  return !scene->getMapLayer() || scene->getMapLayer()->getTouchEnable();
}

// Frames from the first turn until the opening clouds have gone, with a margin.
constexpr int64_t kCloudsWaitFrames = 60;

// Seconds of `frames` frames, as a {"wait": S} step gives them back (round(S x 60)).
json waitStep(int64_t frames) { return {{"wait", static_cast<double>(frames) / 60.0}}; }

class Driver {
 public:
  // With `script`, every step the driver takes is appended to it as a runner step.
  explicit Driver(const SearchOptions& options, json* script = nullptr) : _options(options), _script(script) {}
  ~Driver() { eng::Director::getInstance()->getEventDispatcher()->setCustomEventObserver(nullptr); }

  // The runner's start: clock, seeds, the event observer, the store a player has on arriving at
  // the map before the level, and the map; then the way into the level as a player takes it
  // (arrive) and its first turn, with the tutorial played up to where it waits for the first pull.
  bool start(int level) {
    _clockStart = _options.clock;
    _clock = std::make_shared<eng::ManualClock>(_options.clock);
    eng::Clock::set(_clock);
    eng::Random::global().seed(_options.seed);
    eng::ParticleSystem::setRandomSeed(_options.seed);
    eng::Director* director = eng::Director::getInstance();
    director->getEventDispatcher()->setCustomEventObserver([this](const eng::EventCustom& ev) { record(ev); });
    eng::SettingsStore& store = eng::SettingsStore::getInstance();
    const json preset = arrivalStore(level);
    for (auto it = preset.begin(); it != preset.end(); ++it) {
      if (it.value().is_boolean()) {
        store.setBoolForKey(it.key(), it.value().get<bool>());
      } else {
        store.setIntegerForKey(it.key(), it.value().get<int>());
      }
    }
    LoadRes::preloadAllNow(/*sheetsOnDemand=*/true);
    eng::Scene* map = LevelScene::createWithTag(arrivalTag(level));
    if (!map) return false;
    director->runWithScene(map);
    if (!arrive(level)) return false;
    if (waitForRest(_options.firstTurnTimeout) != Outcome::TURN) return false;
    return settleGuide() == Outcome::TURN;
  }

  // One {"drag": ...} step, then frames until the turn comes back, the level is won or lost;
  // a guide step that wants a touch on the way is answered. After a turn comes back the guide
  // is played up to its next pull.
  // With `stopAtCannon` a shot that lands in a cannon returns CANNON there (fireCannon goes on);
  // otherwise the cannon is fired after the shot's own delay.
  Outcome shoot(const Shot& shot, double timeout, bool stopAtCannon = false) {
    _fireAfter = shot.fire;
    _stopAtCannon = stopAtCannon;
    clearFlags();
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    eng::Vec2 a(static_cast<float>(kDragStartX), static_cast<float>(kDragStartY));
    eng::Vec2 b(static_cast<float>(kDragStartX + shot.dx), static_cast<float>(kDragStartY + shot.dy));
    int64_t n = _options.dragFrames;
    note({{"drag", json::array({json::array({kDragStartX, kDragStartY}),
                                json::array({kDragStartX + shot.dx, kDragStartY + shot.dy})})},
          {"frames", n}});
    d->dispatchTouch(eng::EventTouch::EventCode::BEGAN, a);
    frame();
    for (int64_t i = 1; i <= n; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(n);
      d->dispatchTouch(eng::EventTouch::EventCode::MOVED, a + (b - a) * t);
      frame();
    }
    d->dispatchTouch(eng::EventTouch::EventCode::ENDED, b);
    frame();
    return playOn(timeout);
  }

  // After a CANNON, the wait for the aims: what the frames from here on bring (a win, a defeat)
  // is kept for the tap that ends the wait, as if one wait of `delay` frames led to it.
  void startCannonWait() {
    _stopAtCannon = false;
    _cannonWaited = 0;
    clearFlags();
  }
  void waitInCannon(int frames) {
    for (int i = 0; i < frames; ++i) frame();
    _cannonWaited += frames;
  }
  // The tap that fires the cannon after the frames waited in it, and the shot played on to its
  // end; a further cannon on the way fires after as many frames.
  Outcome fireCannonNow(double timeout) {
    _fireAfter = static_cast<int>(_cannonWaited);
    tapGuide(eng::Vec2(static_cast<float>(kDragStartX), static_cast<float>(kDragStartY)), _cannonWaited);
    return playOn(timeout);
  }

  uint64_t frames() const { return eng::Director::getInstance()->getTotalFrames(); }
  int shotsLeftAtWin() const { return _shotsLeftAtWin; }
  int defeatKind() const { return _defeatKind; }
  const HudState& hudAtWin() const { return _hudAtWin; }

 private:
  void clearFlags() { _turn = _win = _defeat = false; }

  // The rest of a shot once its touch is over: decided already, or frames until the turn comes
  // back (and the guide is played up to its next pull), the level is won or lost.
  Outcome playOn(double timeout) {
    if (_win) return Outcome::WIN;
    if (_defeat) return Outcome::DEFEAT;
    Outcome o = waitForRest(timeout);
    return o == Outcome::TURN ? settleGuide() : o;
  }
  void note(json step) {
    if (_script) _script->push_back(std::move(step));
  }

  // A {"tap": ...} step where the guide wants its touch (a whole point, as the script has it).
  void tapGuide(const eng::Vec2& at, int64_t waited) {
    const int x = static_cast<int>(std::lround(at.x)), y = static_cast<int>(std::lround(at.y));
    if (waited > 0) note(waitStep(waited));
    note({{"tap", json::array({x, y})}});
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    eng::Vec2 p(static_cast<float>(x), static_cast<float>(y));
    d->dispatchTouch(eng::EventTouch::EventCode::BEGAN, p);
    frame();
    d->dispatchTouch(eng::EventTouch::EventCode::ENDED, p);
    frame();
  }

  // From the map into `level` as a player gets there: a map guide's spot, the claim button of the
  // daily track or of a page's mission rewards, the story dialogue and the entry popup's start
  // button are tapped once they take a touch (a popup is given its entrance first); the chest's
  // new ball and the page turn are waited for. True when the level scene is running.
  bool arrive(int level) {
    constexpr int64_t kLimit = 90 * 60;
    constexpr int64_t kEntrance = 45;  // frames a popup is on screen before it is tapped
    const eng::Node* seen = nullptr;
    int64_t seenFor = 0, waited = 0;
    eng::Director* director = eng::Director::getInstance();
    for (int64_t i = 0; i < kLimit; ++i) {
      eng::Scene* scene = director->getRunningScene();
      if (auto* game = dynamic_cast<GameScene*>(scene)) {
        if (waited > 0) note(waitStep(waited));
        return game->getLevel() == level;
      }
      if (scene && !CloudyLayer::isOn(scene)) {
        eng::Vec2 at;
        const eng::Node* popup = nullptr;
        bool ready = false;
        if (LevelGuide* guide = findBelow<LevelGuide>(scene)) {
          ready = guide->getTouchArmed() && !guide->isDone();
          at = guide->getFingerSpot();
        } else if (PopBaseLayer* claim = claimPopup(scene)) {
          popup = claim;
          at = claim->getWidgetByName(kClaimButton)->getWorldPosition();
        } else if (Dialogue* dialogue = findBelow<Dialogue>(scene); dialogue && !dialogue->isClosing()) {
          popup = dialogue;
          at = eng::Vec2(static_cast<float>(kDragStartX), static_cast<float>(kDragStartY));
        } else if (EnterLayer* entry = findBelow<EnterLayer>(scene); entry && !entry->isClosing() && !entry->isStarting() &&
                                                                        entry->getLevel() == level && entry->getStartButton() &&
                                                                        entry->getStartButton()->isEnabled()) {
          popup = entry;
          at = entry->getStartButton()->getWorldPosition();
        }
        seenFor = popup && popup == seen ? seenFor + 1 : 0;
        seen = popup;
        if (popup) ready = seenFor >= kEntrance;
        if (ready) {
          tapGuide(at, waited);
          waited = 0;
          seen = nullptr;
          continue;
        }
      }
      frame();
      ++waited;
    }
    return false;
  }

  // A popup of the map that pays out on its claim button (the daily track, a page's mission
  // rewards) and waits for it.
  static constexpr const char* kClaimButton = "Button_lingqu";
  static PopBaseLayer* claimPopup(eng::Node* scene) {
    for (eng::Node* child : scene->getChildren()) {
      auto* pop = dynamic_cast<PopBaseLayer*>(child);
      if (!pop || pop->isClosing() || dynamic_cast<EnterLayer*>(pop) || dynamic_cast<Dialogue*>(pop)) continue;
      auto* button = dynamic_cast<eng::ui::Button*>(pop->getWidgetByName(kClaimButton));
      if (button && button->isVisibleInTree() && button->isEnabled()) return pop;
    }
    return nullptr;
  }

  // The cannon's tap, `_fireAfter` frames on (the wait so far, `waited`, written down with it).
  void tapToFire(int64_t waited) {
    for (int i = 0; i < _fireAfter; ++i) frame();
    tapGuide(eng::Vec2(static_cast<float>(kDragStartX), static_cast<float>(kDragStartY)), waited + _fireAfter);
  }

  // Between shots: answers the guide's touch steps as they come and waits until the field
  // takes a pull (the guide gone, going, or showing a pull): TURN then. A touch may also end the
  // level (level 1's bubble); STUCK if none of it comes.
  Outcome settleGuide() {
    clearFlags();
    const int64_t limit = static_cast<int64_t>(std::llround(_options.turnTimeout * 60.0));
    int64_t waited = 0;
    for (int64_t i = 0; i <= limit; ++i) {
      if (_win) return Outcome::WIN;
      if (_defeat) return Outcome::DEFEAT;
      GuideLayer* guide = runningGuide();
      eng::Vec2 at;
      if (guide && guide->touchStepReady(&at)) {
        tapGuide(at, waited);
        waited = 0;
        continue;
      }
      // With no shot left the turn cannot come back: the level's end is on its way (level 1's
      // win is judged a second after its bubble is touched).
      if ((!guide || guide->readyForPull()) && fieldTakesShots() && readHud().steps > 0) {
        if (waited > 0) note(waitStep(waited));
        return Outcome::TURN;
      }
      frame();
      ++waited;
    }
    return Outcome::STUCK;
  }

  // An {"until": ...} step that ends on any of the three events. A guide step that wants a
  // touch meanwhile (level 1's bubble at the red line) splits it: frames waited, the tap, and
  // the wait goes on.
  Outcome waitForRest(double timeout) {
    clearFlags();
    int64_t limit = static_cast<int64_t>(std::llround(timeout * 60.0));
    int64_t waited = 0;
    for (int64_t i = 0; i < limit; ++i) {
      frame();
      ++waited;
      Outcome o = _win ? Outcome::WIN : _defeat ? Outcome::DEFEAT : _turn ? Outcome::TURN : Outcome::NONE;
      if (o != Outcome::NONE) {
        note({{"until", o == Outcome::TURN ? kEvtTouchEnableTrue : o == Outcome::WIN ? kEvtGameWin : kEvtDefeat},
              {"timeout", timeout}});
        return o;
      }
      eng::Vec2 at;
      if (GuideLayer* guide = runningGuide(); guide && guide->touchStepReady(&at)) {
        tapGuide(at, waited);
        waited = 0;
        i = -1;  // the wait starts again after the tap
        clearFlags();
      } else if (!runningGuide() && cannonReady()) {
        if (_stopAtCannon) {
          if (waited > 0) note(waitStep(waited));
          return Outcome::CANNON;
        }
        clearFlags();
        tapToFire(waited);
        waited = 0;
        i = -1;
        if (_win) return Outcome::WIN;
        if (_defeat) return Outcome::DEFEAT;
      }
    }
    return Outcome::STUCK;
  }

  void frame() {
    eng::Director* director = eng::Director::getInstance();
    director->mainLoop();
    _clock->set(_clockStart + static_cast<int64_t>(director->getTotalFrames() / 60));
  }

  void record(const eng::EventCustom& ev) {
    const std::string& name = ev.getEventName();
    if (name == kEvtTouchEnableTrue) {
      _turn = true;
    } else if (name == kEvtGameWin) {
      if (!_win) {
        _win = true;
        _shotsLeftAtWin = static_cast<int>(ev.getIntegerData());
        _hudAtWin = readHud();
      }
    } else if (name == kEvtDefeat) {
      _defeat = true;
      _defeatKind = static_cast<int>(ev.getIntegerData());
    }
  }

  const SearchOptions& _options;
  json* _script = nullptr;
  std::shared_ptr<eng::ManualClock> _clock;
  int64_t _clockStart = 0;
  bool _turn = false, _win = false, _defeat = false;
  int _fireAfter = 0;
  int64_t _cannonWaited = 0;
  bool _stopAtCannon = false;
  int _shotsLeftAtWin = 0;
  int _defeatKind = -1;
  HudState _hudAtWin;
};

// --- processes ---------------------------------------------------------------------------------

void silence() {
  int null = ::open("/dev/null", O_WRONLY);
  if (null < 0) return;
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  ::close(null);
}

// Runs task(i) for i in [0, n) in child processes, in order, at most `jobs` at once, and waits
// for all.
template <class Fn>
void forEachInChild(int n, int jobs, Fn task) {
  int running = 0;
  for (int i = 0; i < n; ++i) {
    if (running >= std::max(1, jobs)) {
      if (::wait(nullptr) > 0) --running;
    }
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      task(i);
      ::_exit(0);
    }
    if (pid > 0) ++running;
  }
  while (running > 0 && ::wait(nullptr) > 0) --running;
}

template <class T>
T* sharedArray(size_t n) {
  void* p = ::mmap(nullptr, std::max<size_t>(1, n) * sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  T* a = static_cast<T*>(p);
  for (size_t i = 0; i < n; ++i) new (a + i) T();
  return a;
}

template <class T>
void freeShared(T* a, size_t n) {
  if (a) ::munmap(a, std::max<size_t>(1, n) * sizeof(T));
}

void fill(Attempt& out, Outcome outcome, const Driver& driver, uint64_t frames0) {
  HudState h = outcome == Outcome::WIN ? driver.hudAtWin() : readHud();
  out.need = h.need;
  out.score = h.score;
  out.steps = h.steps;
  out.shotsLeft = outcome == Outcome::WIN ? driver.shotsLeftAtWin() : h.steps;
  out.defeatKind = outcome == Outcome::DEFEAT ? driver.defeatKind() : -1;
  out.frames = static_cast<int64_t>(driver.frames() - frames0);
  out.outcome = outcome;
}

// Which of two outcomes of one shot leads on better: a win by its final score, then a turn by
// what the goal still needs and the score; anything else last.
bool better(const Attempt& x, const Attempt& y) {
  auto rank = [](const Attempt& a) {
    if (a.outcome == Outcome::WIN) return std::make_tuple(2, 0, a.score + 500 * a.shotsLeft, a.steps);
    if (a.outcome == Outcome::TURN) return std::make_tuple(1, -a.need, a.score, a.steps);
    return std::make_tuple(0, 0, 0, 0);
  };
  return rank(x) > rank(y);
}

// A shot whose turn comes back with shots left: the search may play on from it.
bool leadsOn(const Attempt& a) { return a.outcome == Outcome::TURN && a.steps > 0; }

// The order of the states kept from one turn to the next: goal progress first, then score, then
// shots kept.
std::tuple<int, int, int> stateKey(const Attempt& a) { return {a.need, -a.score, -a.steps}; }

// The flag lives in memory shared between processes; the compiler's atomic built-ins work on it
// with every standard library we build with (the browser build's has no std::atomic_ref).
bool isReady(Attempt& a) { return __atomic_load_n(&a.ready, __ATOMIC_ACQUIRE) != 0; }

// Writes `value` into `out`, where the process that asked reads it, and tells it so.
void publish(Attempt& out, const Attempt& value, sem_t* done) {
  static_assert(offsetof(Attempt, ready) > offsetof(Attempt, pid), "ready comes last");
  std::memcpy(static_cast<void*>(&out), &value, offsetof(Attempt, ready));
  __atomic_store_n(&out.ready, 1, __ATOMIC_RELEASE);
  ::sem_post(done);
}

// Waits on `sem` at most `ms` milliseconds.
void waitAWhile(sem_t* sem, int ms) {
#ifdef __EMSCRIPTEN__
  // The browser build has no processes to wait for (nothing is ever forked there) and no timed
  // semaphore wait: it just lets the time pass.
  (void)sem;
  ::usleep(static_cast<useconds_t>(ms) * 1000u);
#else
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  ts.tv_nsec += static_cast<long>(ms) * 1000000L;
  ts.tv_sec += ts.tv_nsec / 1000000000L;
  ts.tv_nsec %= 1000000000L;
  while (::sem_clockwait(sem, CLOCK_MONOTONIC, &ts) != 0 && errno == EINTR) {
  }
#endif
}

// Waits until every child of this process has ended.
void reapAll() {
  for (;;) {
    if (::wait(nullptr) > 0) continue;
    if (errno == EINTR) continue;
    break;
  }
}

// The search keeps each turn it may play on from as a live process: every shot is played in a
// child forked from the process that stands at the turn before it (copy-on-write: no start-up,
// nothing replayed), and a child whose shot gives a turn to play on stays where it is, waiting in
// a mailbox, until the search tells it to play the next turn's shots from there or to quit. All
// the processes of one level's search share one arena, mapped before the first of them is forked:
// the mailboxes and what the shots came to. Nothing else is shared, and nothing is written to the
// store or a file.
enum Command : int32_t { kNoCommand = 0, kExpand, kQuit };

struct Mailbox {
  sem_t wake;       // posted once `command` is set
  sem_t childDone;  // posted by the children of a state playing its turn, once each
  std::atomic<int32_t> command{kNoCommand};
  int32_t beamIndex = 0, beamSize = 1, turn = 0;
  // A state playing its turn forks the process of its next shot while the current one plays:
  // that process waits here to be told to play its shot (the shots up to aheadGoUpTo may) or
  // to quit (those from aheadQuitFrom on). One semaphore for even shots, one for odd ones.
  sem_t aheadGo[2];
  std::atomic<int32_t> aheadGoUpTo{-1};
  std::atomic<int32_t> aheadQuitFrom{std::numeric_limits<int32_t>::max()};
};

struct Arena {
  sem_t nodeDone;  // posted by a state that has played its turn's shots
  pid_t coordinator = 0;
  LvTarget goal;
  bool forced = false;
  int perState = 0, beamCap = 0, slots = 0;
  // The earliest three-star shot of the turn, as state x perState + shot (max: none yet).
  std::atomic<int32_t> firstThreeStars{std::numeric_limits<int32_t>::max()};
  bool stopAtThreeStars = true;
  size_t bytes = 0;
  std::atomic<uint8_t>* used = nullptr;
  Mailbox* boxes = nullptr;
  std::atomic<int32_t>* stateDone = nullptr;
  Attempt* attempts = nullptr;

  static Arena* create(int perState, int beamCap, int slots) {
    auto align = [](size_t n) { return (n + 63) / 64 * 64; };
    const size_t head = align(sizeof(Arena));
    const size_t usedAt = head, boxesAt = usedAt + align(static_cast<size_t>(slots));
    const size_t doneAt = boxesAt + align(sizeof(Mailbox) * static_cast<size_t>(slots));
    const size_t attemptsAt = doneAt + align(sizeof(std::atomic<int32_t>) * static_cast<size_t>(beamCap));
    const size_t bytes = attemptsAt + sizeof(Attempt) * static_cast<size_t>(beamCap) * static_cast<size_t>(perState);
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto* base = static_cast<char*>(p);
    auto* a = new (p) Arena();
    a->bytes = bytes;
    a->perState = perState;
    a->beamCap = beamCap;
    a->slots = slots;
    a->coordinator = ::getpid();
    ::sem_init(&a->nodeDone, 1, 0);
    a->used = reinterpret_cast<std::atomic<uint8_t>*>(base + usedAt);
    a->boxes = reinterpret_cast<Mailbox*>(base + boxesAt);
    a->stateDone = reinterpret_cast<std::atomic<int32_t>*>(base + doneAt);
    a->attempts = reinterpret_cast<Attempt*>(base + attemptsAt);
    for (int i = 0; i < slots; ++i) new (a->used + i) std::atomic<uint8_t>(0);
    for (int i = 0; i < beamCap; ++i) new (a->stateDone + i) std::atomic<int32_t>(0);
    for (size_t i = 0; i < static_cast<size_t>(beamCap) * static_cast<size_t>(perState); ++i) new (a->attempts + i) Attempt();
    return a;
  }
  void destroy() { ::munmap(this, bytes); }

  // A free mailbox, made ready for its new owner; -1 when all are taken.
  int takeSlot() {
    for (int i = 0; i < slots; ++i) {
      uint8_t free = 0;
      if (!used[i].compare_exchange_strong(free, 1)) continue;
      Mailbox* box = new (boxes + i) Mailbox();
      ::sem_init(&box->wake, 1, 0);
      ::sem_init(&box->childDone, 1, 0);
      ::sem_init(&box->aheadGo[0], 1, 0);
      ::sem_init(&box->aheadGo[1], 1, 0);
      return i;
    }
    return -1;
  }
  void freeSlot(int slot) { used[slot].store(0, std::memory_order_release); }
  void send(int slot, Command c) {
    boxes[slot].command.store(c, std::memory_order_release);
    ::sem_post(&boxes[slot].wake);
  }
  bool coordinatorGone() const { return ::kill(coordinator, 0) != 0 && errno == ESRCH; }
  // Lowers firstThreeStars to `index` unless an earlier shot holds it already.
  void markThreeStars(int32_t index) {
    int32_t seen = firstThreeStars.load();
    while (index < seen && !firstThreeStars.compare_exchange_weak(seen, index)) {
    }
  }
};

// Mailboxes for the live states of one level: the kept states of a turn, each holding at most a
// beam's worth of its own shots, with room to spare.
constexpr int kMailboxes = 2048;

[[noreturn]] void expandState(Driver& driver, Arena& arena, int self, const SearchOptions& options);

// Waits in `slot` for the search's word: true to play the next turn from here, false to quit
// (told so, or the search is gone).
bool awaitExpand(Arena& arena, int slot) {
  Mailbox& box = arena.boxes[slot];
  for (;;) {
    waitAWhile(&box.wake, 1000);
    const int32_t c = box.command.load(std::memory_order_acquire);
    if (c == kQuit) return false;
    if (c == kExpand) {
      box.command.store(kNoCommand, std::memory_order_relaxed);
      return true;
    }
    if (arena.coordinatorGone()) return false;
  }
}

// The end of a shot in its own process: what it came to goes to `out`; a turn to play on from
// keeps this process waiting there, for the next turn or for the word to quit.
[[noreturn]] void settle(Driver& driver, Arena& arena, Attempt a, Attempt& out, sem_t* done,
                         const SearchOptions& options) {
  a.pid = static_cast<int32_t>(::getpid());
  a.slot = leadsOn(a) ? arena.takeSlot() : -1;
  const int slot = a.slot;
  publish(out, a, done);
  if (slot < 0) ::_exit(0);
  if (!awaitExpand(arena, slot)) {
    arena.freeSlot(slot);
    ::_exit(0);
  }
  expandState(driver, arena, slot, options);
}

// Waits until the child `pid` has written `a` or has ended without it.
void awaitAttempt(Attempt& a, pid_t pid, sem_t* done) {
  while (!isReady(a)) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    waitAWhile(done, 100);
  }
}

// In a child of a state: plays one shot to its end. A shot that leaves the cue ball in a cannon
// is played on at each aim, every aim in a child of its own, and the best of them kept.
[[noreturn]] void playShot(Driver& driver, Arena& arena, const Shot& shot, Attempt& out, sem_t* done,
                           const SearchOptions& options) {
  const uint64_t f0 = driver.frames();
  const Outcome o = driver.shoot(shot, options.turnTimeout, true);
  Attempt a;
  if (o != Outcome::CANNON) {
    fill(a, o, driver, f0);
    settle(driver, arena, a, out, done, options);
  }
  const int aims = std::max(1, options.cannonAims);
  Attempt* tries = sharedArray<Attempt>(static_cast<size_t>(aims));
  sem_t* aimDone = sharedArray<sem_t>(1);
  if (!tries || !aimDone) {
    fill(a, Outcome::STUCK, driver, f0);
    settle(driver, arena, a, out, done, options);
  }
  ::sem_init(aimDone, 1, 0);
  // This process waits in the cannon from one aim to the next and forks each aim's tap from
  // there: the frames of the wait are played once, not once for every aim after them.
  driver.startCannonWait();
  for (int k = 0; k < aims; ++k) {
    const int delay = k * options.cannonAimFrames;
    if (k > 0) driver.waitInCannon(options.cannonAimFrames);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      Attempt t;
      fill(t, driver.fireCannonNow(options.turnTimeout), driver, f0);
      t.fire = delay;
      settle(driver, arena, t, tries[k], aimDone, options);
    }
    if (pid > 0) awaitAttempt(tries[k], pid, aimDone);
  }
  int best = 0;
  for (int k = 1; k < aims; ++k)
    if (better(tries[k], tries[best])) best = k;
  for (int k = 0; k < aims; ++k)
    if (k != best && tries[k].slot >= 0) arena.send(tries[k].slot, kQuit);
  if (!isReady(tries[best])) tries[best].outcome = Outcome::NONE;
  publish(out, tries[best], done);
  reapAll();  // the best aim's process may stay on as a state
  ::_exit(0);
}

// A state's turn, in the process standing at it: every candidate shot in a child (`jobs` over
// the beam at once), what they came to in the arena. Of the children that stand at a turn to play
// on, those that may be kept for the next turn stay (one per outcome, as many as the beam holds);
// the others are told to quit at once. Then the process waits for its children and ends.
[[noreturn]] void expandState(Driver& driver, Arena& arena, int self, const SearchOptions& options) {
  // Its shots are forked from here: from memory of its own, each fork is as cheap as the first
  // turn's, whatever the turn. The heap's free pages are given back first (so neither the copy
  // nor the shots copy them).
  if (options.renewMemory) {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
    renewPrivateMemory();
  }
  Mailbox& me = arena.boxes[self];
  const int b = me.beamIndex;
  const std::vector<Shot> cands = candidateShots(options, arena.forced && me.turn == 0);
  const int n = static_cast<int>(cands.size());
  Attempt* mine = arena.attempts + static_cast<size_t>(b) * static_cast<size_t>(arena.perState);
  const int inner = std::max(1, options.jobs / std::max(1, me.beamSize));
  const int32_t first = b * arena.perState;
  std::vector<pid_t> pids(static_cast<size_t>(n), 0);
  std::vector<char> over(static_cast<size_t>(n), 0), ended(static_cast<size_t>(n), 0);
  std::vector<int> kept;
  auto quit = [&](int i) {
    const int slot = mine[i].slot;
    mine[i].slot = -1;
    if (slot >= 0) arena.send(slot, kQuit);
  };
  auto keep = [&](int i) {
    kept.push_back(i);
    std::sort(kept.begin(), kept.end(), [&](int x, int y) {
      return std::tuple_cat(stateKey(mine[x]), std::make_tuple(x)) < std::tuple_cat(stateKey(mine[y]), std::make_tuple(y));
    });
    std::vector<int> stay;
    for (int k : kept) {
      const bool twin = !stay.empty() && stateKey(mine[stay.back()]) == stateKey(mine[k]);
      if (twin || static_cast<int>(stay.size()) >= options.beamWidth) {
        quit(k);
      } else {
        stay.push_back(k);
      }
    }
    kept = std::move(stay);
  };
  // The process forked ahead for the next shot (0: none), and that shot. It is forked from this
  // process as it stands, as the shot's own fork would be, only earlier: while the shot before it
  // plays. Shots are given out in order and a turn only ever stops early, so the shot after the
  // last one given is the one it plays, or none.
  pid_t ahead = 0;
  int aheadShot = -1;
  const pid_t parent = ::getpid();
  auto forkAhead = [&](int i) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (;;) {
        waitAWhile(&me.aheadGo[i & 1], 1000);
        if (me.aheadQuitFrom.load(std::memory_order_acquire) <= i) ::_exit(0);
        if (me.aheadGoUpTo.load(std::memory_order_acquire) >= i) break;
        if (::getppid() != parent) ::_exit(0);
      }
      playShot(driver, arena, cands[static_cast<size_t>(i)], mine[i], &me.childDone, options);
    }
    ahead = pid > 0 ? pid : 0;
    aheadShot = i;
  };
  auto dropAhead = [&] {
    if (!ahead) return;
    me.aheadQuitFrom.store(aheadShot, std::memory_order_release);
    ::sem_post(&me.aheadGo[aheadShot & 1]);
    ::waitpid(ahead, nullptr, 0);
    ahead = 0;
  };
  int launched = 0, running = 0;
  while (launched < n || running > 0) {
    while (running < inner && launched < n) {
      const int i = launched++;
      if (arena.stopAtThreeStars && first + i > arena.firstThreeStars.load()) {
        over[static_cast<size_t>(i)] = 1;
        continue;
      }
      if (ahead && aheadShot != i) dropAhead();
      pid_t pid = ahead;
      if (pid) {
        ahead = 0;
        me.aheadGoUpTo.store(i, std::memory_order_release);
        ::sem_post(&me.aheadGo[i & 1]);
      } else {
        std::fflush(nullptr);
        pid = ::fork();
        if (pid == 0) playShot(driver, arena, cands[static_cast<size_t>(i)], mine[i], &me.childDone, options);
      }
      if (pid < 0) {
        over[static_cast<size_t>(i)] = 1;
        continue;
      }
      pids[static_cast<size_t>(i)] = pid;
      ++running;
      if (options.forkAhead && launched < n) forkAhead(launched);
    }
    if (running == 0) continue;
    waitAWhile(&me.childDone, 100);
    for (pid_t pid; (pid = ::waitpid(-1, nullptr, WNOHANG)) > 0;) {
      if (pid == ahead) {  // gone before it was given its shot
        ahead = 0;
        continue;
      }
      auto it = std::find(pids.begin(), pids.end(), pid);
      if (it != pids.end()) ended[static_cast<size_t>(it - pids.begin())] = 1;
    }
    for (int i = 0; i < launched; ++i) {
      if (over[static_cast<size_t>(i)] || !pids[static_cast<size_t>(i)]) continue;
      const bool ready = isReady(mine[i]);
      if (!ready && !ended[static_cast<size_t>(i)]) continue;
      over[static_cast<size_t>(i)] = 1;
      --running;
      if (!ready) continue;
      const Attempt& a = mine[i];
      if (a.outcome == Outcome::WIN && arena.goal.starsForScore(a.score + 500 * a.shotsLeft) >= 3)
        arena.markThreeStars(arena.stopAtThreeStars ? first + i : first);
      if (mine[i].slot >= 0) keep(i);
    }
  }
  dropAhead();
  arena.stateDone[b].store(1, std::memory_order_release);
  ::sem_post(&arena.nodeDone);
  arena.freeSlot(self);
  reapAll();
  ::_exit(0);
}

struct State {
  std::vector<Shot> shots;
  int need = 0, score = 0, steps = 0;
  int slot = -1;  // the mailbox of the process that stands at this state; -1: replay it
  pid_t pid = 0;
};

}  // namespace

int arrivalTag(int level) { return level > 1 ? level - 1 : 0; }

json arrivalStore(int level) {
  json store = json::object();
  store[keys::kCurLv] = level;
  // The level before was just won (what it paid has gone into the counters already).
  if (level > 1) store[keys::kLastWinLv] = level - 1;
  // The skill balls of the chests passed, with the potions their opening gives (the chest of
  // the level itself opens on the map).
  if (level > 4) {
    store[keys::kBallYellowLock] = true;
    store[keys::kPotionYellow] = 10;
  }
  if (level > 9) {
    store[keys::kBallBlueLock] = true;
    store[keys::kPotionBlue] = 3;
  }
  if (level > 20) {
    store[keys::kBallPurpleLock] = true;
    store[keys::kPotionPurple] = 3;
  }
  // The one-shot guides of the map and the entry popup met on the way.
  struct Seen {
    int guide, after;
  };
  for (const Seen g : {Seen{5, 1}, Seen{6, 1}, Seen{7, 3}, Seen{2, 6}, Seen{3, 8}, Seen{4, 13}}) {
    if (level > g.after) store[keys::guide(g.guide)] = true;
  }
  if (level > 3) store[keys::kFirstCgNewSkill] = true;
  // Level 5's arrival is the first map above level 4, where the daily track shows and is
  // claimed; a player arriving later the same day has logged in already.
  if (level > 5) store[keys::kLastLoginDay] = json(SearchOptions{}.clock);
  return store;
}

bool firstShotForced(int level) {
  if (level != 1 && level != 4 && level != 51) return false;
  GuideData* guide = GuideData::getInstance();
  guide->init();
  bool forced = guide->isGuideLv(level) && !UserData::getInstance()->getGuideLvState(level);
  GuideData::purge();
  return forced;
}

std::vector<Shot> candidateShots(const SearchOptions& options, bool forced) {
  if (forced) return {Shot{0, -60}};
  std::vector<Shot> out;
  const double pi = std::acos(-1.0);
  for (int k = 0; k < options.directions; ++k) {
    double a = 2 * pi * k / options.directions;
    for (int pull : options.pulls) {
      Shot s{static_cast<int>(std::lround(std::cos(a) * pull)), static_cast<int>(std::lround(std::sin(a) * pull))};
      if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    }
  }
  return out;
}

LevelResult validateLevel(int level, const SearchOptions& options) {
  auto t0 = std::chrono::steady_clock::now();
  LevelResult result;
  result.level = level;
  result.goal = TaskData::getInstance()->getLvTarget(level);
  const bool forced = firstShotForced(level);
  const int perState = static_cast<int>(std::max<size_t>(1, candidateShots(options, false).size()));
  const int beamCap = std::max(1, options.beamWidth);
  const int diveRow = beamCap;  // the attempts of a dive's turn, after the beam's
  Arena* arena = Arena::create(perState, beamCap + 1, kMailboxes);
  if (!arena) {
    result.note = "no shared memory";
    result.seconds = secondsSince(t0);
    return result;
  }
  arena->goal = result.goal;
  arena->forced = forced;
  arena->stopAtThreeStars = options.stopAtThreeStars;

  std::vector<State> beam(1);
  std::vector<pid_t> started;  // the processes forked here, waited for at the end
  bool haveWin = false;
  int bestNeed = result.goal.target + 1;
  int bestWinTurn = -1;
  auto quitAll = [&](const std::vector<State>& states) {
    for (const State& s : states)
      if (s.slot >= 0) arena->send(s.slot, kQuit);
  };
  // A win of `shots` found in `turn`, kept when it beats the best so far (by final score, then
  // by fewer shots).
  auto considerWin = [&](const Attempt& a, const std::vector<Shot>& shots, int turn) {
    LevelResult cand = result;
    cand.won = true;
    cand.scoreAtWin = a.score;
    cand.shotsLeft = a.shotsLeft;
    bool better = !haveWin || cand.finalScore() > result.finalScore() ||
                  (cand.finalScore() == result.finalScore() && shots.size() < result.solution.size());
    if (!better) return;
    haveWin = true;
    bestWinTurn = turn;
    result.won = true;
    result.scoreAtWin = a.score;
    result.shotsLeft = a.shotsLeft;
    result.solution = shots;
  };
  // What every played shot adds to the figures of the search.
  auto count = [&](const Attempt& a) {
    ++result.shotsSimulated;
    result.framesSimulated += a.frames;
    if (a.outcome == Outcome::DEFEAT && a.defeatKind == 1) ++result.goalMetScoreShort;
    if (a.outcome == Outcome::STUCK) ++result.stuckShots;
    if (a.outcome == Outcome::TURN || a.outcome == Outcome::WIN) {
      if (a.need < bestNeed || (a.need == bestNeed && a.score > result.bestScore)) {
        bestNeed = a.need;
        result.bestScore = a.score;
      }
    }
  };
  // The live state that leads on best among the `n` attempts of `row` (beam order: goal progress,
  // score, shots kept, then the first); -1 when none stands.
  auto bestLive = [&](int row, size_t n) {
    int best = -1;
    for (size_t i = 0; i < n; ++i) {
      Attempt& a = arena->attempts[static_cast<size_t>(row * perState) + i];
      if (!isReady(a) || !leadsOn(a) || a.slot < 0) continue;
      if (best < 0 || stateKey(a) < stateKey(arena->attempts[static_cast<size_t>(row * perState + best)])) best = static_cast<int>(i);
    }
    return best;
  };
  // Plays one state's turn in the process standing at it, alone, and waits for it.
  auto playAlone = [&](int slot, pid_t pid, int row, int turn) {
    arena->stateDone[row].store(0);
    for (int i = 0; i < perState; ++i) arena->attempts[static_cast<size_t>(row * perState + i)] = Attempt();
    Mailbox& box = arena->boxes[slot];
    box.beamIndex = row;
    box.beamSize = 1;
    box.turn = turn;
    arena->send(slot, kExpand);
    while (!arena->stateDone[row].load(std::memory_order_acquire)) {
      waitAWhile(&arena->nodeDone, 200);
      if (::kill(pid, 0) != 0 && errno == ESRCH) break;
    }
  };
  // A dive: from the state the first state of `turn` leads on to best, its own best, turn after
  // turn, each played alone, while no three-star win is found. True when one is.
  auto dive = [&](int turn, const std::vector<Shot>& cands) {
    // Only where the first state's shots won nothing: a win in this turn is likely elsewhere in
    // the beam then, and the dive would be spent for nothing.
    for (size_t k = 0; k < cands.size(); ++k)
      if (isReady(arena->attempts[k]) && arena->attempts[k].outcome == Outcome::WIN) return false;
    int i = bestLive(0, cands.size());
    if (i < 0) return false;
    Attempt& from = arena->attempts[static_cast<size_t>(i)];
    std::vector<Shot> shots = beam[0].shots;
    shots.push_back(Shot{cands[static_cast<size_t>(i)].dx, cands[static_cast<size_t>(i)].dy, from.fire});
    int slot = from.slot;
    pid_t pid = from.pid;
    from.slot = -1;  // played on here: the beam replays it if it keeps it
    const std::vector<Shot> next = candidateShots(options, false);
    for (int t = turn + 1; t < result.goal.shots; ++t) {
      playAlone(slot, pid, diveRow, t);
      Attempt* row = arena->attempts + static_cast<size_t>(diveRow * perState);
      bool won = false;
      for (size_t k = 0; k < next.size() && !won; ++k) {
        Attempt& a = row[k];
        if (!isReady(a)) a.outcome = Outcome::NONE;
        count(a);
        if (a.outcome != Outcome::WIN) continue;
        std::vector<Shot> line = shots;
        line.push_back(Shot{next[k].dx, next[k].dy, a.fire});
        considerWin(a, line, t);
        won = result.stars() >= 3;
      }
      const int j = won ? -1 : bestLive(diveRow, next.size());
      for (size_t k = 0; k < next.size(); ++k)
        if (static_cast<int>(k) != j && isReady(row[k]) && row[k].slot >= 0) arena->send(row[k].slot, kQuit);
      if (won) return true;
      if (j < 0) return false;
      shots.push_back(Shot{next[static_cast<size_t>(j)].dx, next[static_cast<size_t>(j)].dy, row[j].fire});
      slot = row[j].slot;
      pid = row[j].pid;
    }
    arena->send(slot, kQuit);
    return false;
  };
  for (int turn = 0; !beam.empty(); ++turn) {
    if (secondsSince(t0) > options.timeBudget) {
      result.note = "time budget spent after " + std::to_string(turn) + " turns";
      break;
    }
    if (haveWin && options.turnsAfterBestWin >= 0 && turn - bestWinTurn > options.turnsAfterBestWin) break;
    result.turnsSearched = turn + 1;
    const std::vector<Shot> cands = candidateShots(options, forced && turn == 0);
    const size_t perTurn = cands.size();
    const int states = static_cast<int>(beam.size());
    for (int b = 0; b < states; ++b) {
      arena->stateDone[b].store(0);
      for (size_t i = 0; i < perTurn; ++i) arena->attempts[static_cast<size_t>(b * perState) + i] = Attempt();
    }
    arena->firstThreeStars.store(std::numeric_limits<int32_t>::max());

    // Each state plays its turn in the process standing at it (or, where none is, in a process
    // that starts the level and replays the state's shots), `jobs` of them at once, in beam order;
    // the states behind the turn's first three-star shot are not played.
    struct Running {
      int b;
      pid_t pid;
      bool mine;  // forked here
    };
    std::vector<Running> running;
    std::vector<char> played(static_cast<size_t>(states), 0);
    auto awaitOne = [&] {
      waitAWhile(&arena->nodeDone, 200);
      std::erase_if(running, [&](const Running& r) {
        if (arena->stateDone[r.b].load(std::memory_order_acquire)) return true;
        return r.mine ? ::waitpid(r.pid, nullptr, WNOHANG) == r.pid : ::kill(r.pid, 0) != 0 && errno == ESRCH;
      });
    };
    bool diveWon = false;
    for (int b = 0; b < states; ++b) {
      while (static_cast<int>(running.size()) >= std::max(1, options.jobs)) awaitOne();
      if (b == 1 && options.dive && turn + 1 < result.goal.shots) {
        // The first state played, before the others: a dive from it.
        while (!running.empty()) awaitOne();
        if (arena->firstThreeStars.load() == std::numeric_limits<int32_t>::max() && dive(turn, cands)) {
          diveWon = true;
          break;
        }
      }
      if (b * perState > arena->firstThreeStars.load()) continue;
      played[static_cast<size_t>(b)] = 1;
      State& st = beam[static_cast<size_t>(b)];
      const int slot = st.slot >= 0 ? st.slot : arena->takeSlot();
      if (slot < 0) {
        arena->attempts[static_cast<size_t>(b * perState)].outcome = Outcome::BROKEN;
        continue;
      }
      Mailbox& box = arena->boxes[slot];
      box.beamIndex = b;
      box.beamSize = states;
      box.turn = turn;
      if (st.slot >= 0) {
        st.slot = -1;  // it plays its turn now and takes no further word
        arena->send(slot, kExpand);
        running.push_back({b, st.pid, false});
        continue;
      }
      std::fflush(nullptr);
      pid_t pid = ::fork();
      if (pid == 0) {
        if (options.quiet) silence();
        Driver driver(options);
        Attempt& head = arena->attempts[static_cast<size_t>(b * perState)];
        Outcome failed = Outcome::NONE;
        if (!driver.start(level)) failed = Outcome::REFUSED;
        for (size_t k = 0; failed == Outcome::NONE && k < st.shots.size(); ++k)
          if (driver.shoot(st.shots[k], options.turnTimeout) != Outcome::TURN) failed = Outcome::BROKEN;
        if (failed == Outcome::NONE) expandState(driver, *arena, slot, options);
        head.outcome = failed;
        arena->stateDone[b].store(1, std::memory_order_release);
        ::sem_post(&arena->nodeDone);
        arena->freeSlot(slot);
        ::_exit(0);
      }
      if (pid < 0) {
        arena->freeSlot(slot);
        continue;
      }
      started.push_back(pid);
      running.push_back({b, pid, true});
    }
    while (!running.empty()) awaitOne();

    std::vector<State> next;
    bool stop = false;
    for (int b = 0; b < states && !stop; ++b) {
      if (diveWon && b > 0) break;
      if (!played[static_cast<size_t>(b)]) continue;
      Attempt* mine = arena->attempts + static_cast<size_t>(b * perState);
      if (mine[0].outcome == Outcome::REFUSED) {
        result.playable = false;
        result.note = "the level scene cannot be built";
        stop = true;
        break;
      }
      if (mine[0].outcome == Outcome::BROKEN) {
        result.note = "a replayed shot did not give the same turn";
        continue;
      }
      for (size_t i = 0; i < perTurn; ++i) {
        if (options.stopAtThreeStars && stop) break;
        Attempt& a = mine[i];
        if (!isReady(a)) a.outcome = Outcome::NONE;
        State s{beam[static_cast<size_t>(b)].shots, a.need, a.score, a.steps, a.slot, a.pid};
        s.shots.push_back(Shot{cands[i].dx, cands[i].dy, a.fire});
        if (a.outcome == Outcome::WIN) {
          considerWin(a, s.shots, turn);
          if (result.stars() >= 3) stop = true;
        } else if (leadsOn(a)) {
          next.push_back(std::move(s));
        }
        if (turn == 0) {
          ++result.firstPulls;
          if (a.outcome == Outcome::WIN || (a.outcome == Outcome::TURN && a.need < result.goal.target))
            ++result.firstPullsOnward;
        }
        count(a);
      }
    }

    if (diveWon) stop = true;
    // Goal progress first, then score, then shots kept; one state per distinct outcome.
    std::vector<State> kept;
    if (!stop) {
      std::stable_sort(next.begin(), next.end(), [](const State& x, const State& y) {
        return std::tie(x.need, y.score, y.steps) < std::tie(y.need, x.score, x.steps);
      });
      std::set<std::tuple<int, int, int>> seen;
      for (State& s : next) {
        if (static_cast<int>(kept.size()) >= options.beamWidth) break;
        if (!seen.insert({s.need, s.score, s.steps}).second) continue;
        kept.push_back(std::move(s));
      }
    }
    // Every process left standing at a turn that is not kept is told to quit: those of the
    // states not played, and those of the shots played.
    std::set<int> keptSlots;
    for (const State& s : kept)
      if (s.slot >= 0) keptSlots.insert(s.slot);
    quitAll(beam);
    for (int b = 0; b < states; ++b) {
      if (!played[static_cast<size_t>(b)]) continue;
      Attempt* mine = arena->attempts + static_cast<size_t>(b * perState);
      for (size_t i = 0; i < perTurn; ++i)
        if (isReady(mine[i]) && mine[i].slot >= 0 && !keptSlots.count(mine[i].slot)) arena->send(mine[i].slot, kQuit);
    }
    beam = std::move(kept);
    if (stop) break;
    if (beam.empty() && result.note.empty() && !result.won) result.note = "every shot ended the level in a defeat";
  }
  quitAll(beam);
  for (pid_t pid : started) ::waitpid(pid, nullptr, 0);
  arena->destroy();
  result.bestNeed = bestNeed > result.goal.target ? -1 : bestNeed;
  if (result.won) result.note.clear();
  result.seconds = secondsSince(t0);
  return result;
}

json solutionScript(int level, const std::vector<Shot>& shots, const SearchOptions& options) {
  // The shots played once more, in a child, with every step the driver takes written down: the
  // guide's taps fall where they fell in the search.
  json steps = json::array();
  int fds[2];
  bool recorded = false;
  if (::pipe(fds) == 0) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      if (options.quiet) silence();
      json mine = json::array();
      Driver driver(options, &mine);
      bool ok = driver.start(level);
      for (size_t i = 0; ok && i < shots.size(); ++i) {
        Outcome o = driver.shoot(shots[i], options.turnTimeout);
        ok = i + 1 == shots.size() ? o == Outcome::WIN : o == Outcome::TURN;
      }
      std::string text = ok ? mine.dump() : std::string();
      size_t off = 0;
      while (off < text.size()) {
        ssize_t w = ::write(fds[1], text.data() + off, text.size() - off);
        if (w <= 0) break;
        off += static_cast<size_t>(w);
      }
      ::close(fds[1]);
      ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    json got = json::parse(text, nullptr, false);
    if (!got.is_discarded() && got.is_array() && !got.empty()) {
      steps = std::move(got);
      recorded = true;
    }
  }
  if (!recorded) {
    // Without a replay to write down, the plain shots.
    steps.push_back({{"until", kEvtTouchEnableTrue}, {"timeout", options.firstTurnTimeout}});
    steps.push_back(waitStep(kCloudsWaitFrames));
    for (const Shot& s : shots) {
      steps.push_back({{"drag", json::array({json::array({kDragStartX, kDragStartY}),
                                             json::array({kDragStartX + s.dx, kDragStartY + s.dy})})},
                       {"frames", options.dragFrames}});
      steps.push_back({{"until", kEvtTouchEnableTrue}, {"timeout", options.turnTimeout}});
    }
  }
  // The last wait is for the win itself; a win that follows a tap (level 1's bubble) is waited
  // for after it.
  if (!recorded) {
    steps.back()["until"] = kEvtGameWin;
  } else if (steps.back().value("until", "") != kEvtGameWin) {
    steps.push_back({{"until", kEvtGameWin}, {"timeout", options.turnTimeout}});
  }
  json script = {{"clock", options.clock}, {"seed", options.seed}, {"store", arrivalStore(level)},
                 {"start", {{"map", arrivalTag(level)}}}, {"steps", steps}};
  return script;
}

std::string scriptText(const json& script) {
  // One step a line, so that a changed solution reads as a changed shot in a diff.
  std::string out = "{\"clock\": " + script["clock"].dump() + ", \"seed\": " + script["seed"].dump() +
                    ", \"start\": " + script["start"].dump() +
                    (script.contains("store") ? ", \"store\": " + script["store"].dump() : std::string()) +
                    ",\n \"steps\": [\n";
  const json& steps = script["steps"];
  for (size_t i = 0; i < steps.size(); ++i) out += "  " + steps[i].dump() + (i + 1 < steps.size() ? ",\n" : "\n");
  return out + " ]}\n";
}

json resultToJson(const LevelResult& r) {
  json shots = json::array();
  for (const Shot& s : r.solution)
    shots.push_back(s.fire ? json::array({s.dx, s.dy, s.fire}) : json::array({s.dx, s.dy}));
  return {{"level", r.level},
          {"playable", r.playable},
          {"won", r.won},
          {"goal", r.goal.goalKind == 1 ? "keys" : "balls"},
          {"target", r.goal.target},
          {"shots", r.goal.shots},
          {"stars_at", json::array({r.goal.star1, r.goal.star2, r.goal.star3})},
          {"shots_used", r.solution.size()},
          {"score_at_win", r.scoreAtWin},
          {"shots_left", r.shotsLeft},
          {"final_score", r.won ? r.finalScore() : 0},
          {"stars", r.stars()},
          {"best_need", r.bestNeed},
          {"best_score", r.bestScore},
          {"turns_searched", r.turnsSearched},
          {"goal_met_score_short", r.goalMetScoreShort},
          {"stuck_shots", r.stuckShots},
          {"first_pulls", r.firstPulls},
          {"first_pulls_onward", r.firstPullsOnward},
          {"shots_simulated", r.shotsSimulated},
          {"frames_simulated", r.framesSimulated},
          {"seconds", std::round(r.seconds * 10) / 10},
          {"note", r.note},
          {"solution", shots}};
}

bool replayWins(const std::string& exe, const std::string& scriptPath, std::string* why) {
  std::string cmd = "'" + exe + "' --headless --script '" + scriptPath + "' 2>/dev/null";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) {
    if (why) *why = "cannot run the runner";
    return false;
  }
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int rc = ::pclose(p);
  json summary = json::parse(text, nullptr, false);
  if (rc != 0 || summary.is_discarded() || !summary.contains("events")) {
    if (why) *why = "the runner failed (status " + std::to_string(rc) + ")";
    return false;
  }
  for (const json& e : summary["events"])
    if (e.value("name", "") == kEvtGameWin) return true;
  if (why) *why = "no game_win in the replay";
  return false;
}

int runValidateLevels(int first, int last, int jobs, const std::string& solutionsDir) {
  if (first < 1 || last < first) {
    std::fprintf(stderr, "quorvelle: --validate-levels needs a range A-B with 1 <= A <= B\n");
    return 2;
  }
  // Keep stdout for the report alone: whatever the game and its libraries print goes to stderr.
  int reportFd = ::dup(STDOUT_FILENO);
  std::FILE* out = reportFd >= 0 ? ::fdopen(reportFd, "w") : nullptr;
  if (!out) {
    std::fprintf(stderr, "quorvelle: cannot duplicate stdout\n");
    return 2;
  }
  std::fflush(stdout);
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  if (jobs < 1) jobs = static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
  eng::FileUtils::getInstance().setSearchPaths({eng::FileUtils::findAssetsDir()});
  eng::Director::getInstance()->setRenderer(eng::NullRenderer::create());
  useRecorderHostBackend();

  std::error_code ec;
  fs::create_directories(solutionsDir, ec);
  if (ec) {
    std::fprintf(stderr, "quorvelle: cannot create %s: %s\n", solutionsDir.c_str(), ec.message().c_str());
    return 2;
  }
  std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
  const int count = last - first + 1;
  SearchOptions options;
  options.jobs = std::max(1, jobs / count);
  const int levelJobs = std::min(jobs, count);

  std::string tmpBase = (fs::temp_directory_path() / ("qv-validate-" + std::to_string(::getpid()))).string();
  fs::create_directories(tmpBase, ec);
  auto t0 = std::chrono::steady_clock::now();
  // The levels with the most shots first, as they tend to take longest: fewer cores idle at the
  // end waiting for one long level. The report keeps the levels' order.
  std::vector<int> order(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = first + i;
  std::stable_sort(order.begin(), order.end(), [](int x, int y) {
    return TaskData::getInstance()->getLvTarget(x).shots > TaskData::getInstance()->getLvTarget(y).shots;
  });
  forEachInChild(count, levelJobs, [&](int i) {
    const int level = order[static_cast<size_t>(i)];
    LevelResult r = validateLevel(level, options);
    json line = resultToJson(r);
    if (r.won) {
      char name[32];
      std::snprintf(name, sizeof name, "level_%03d.json", level);
      std::string path = (fs::path(solutionsDir) / name).string();
      std::ofstream(path) << scriptText(solutionScript(level, r.solution, options));
      std::string why;
      bool ok = replayWins(exe, path, &why);
      line["replayed"] = ok;
      if (!ok) line["note"] = why;
    }
    std::ofstream(tmpBase + "/" + std::to_string(level) + ".json") << line.dump() << "\n";
  });
  int failed = 0;
  std::fprintf(stderr, "level  goal   shots  used  score  final  stars  seconds  note\n");
  for (int level = first; level <= last; ++level) {
    std::ifstream in(tmpBase + "/" + std::to_string(level) + ".json");
    std::stringstream s;
    s << in.rdbuf();
    json line = json::parse(s.str(), nullptr, false);
    if (line.is_discarded()) {
      line = {{"level", level}, {"won", false}, {"note", "the search crashed"}};
    }
    bool ok = line.value("won", false) && line.value("replayed", false);
    if (!ok) ++failed;
    std::fprintf(out, "%s\n", line.dump().c_str());
    std::fprintf(stderr, "%5d  %-5s  %5d  %4d  %5d  %5d  %5d  %7.1f  %s\n", level,
                 line.value("goal", "?").c_str(), line.value("shots", 0), line.value("shots_used", 0),
                 line.value("score_at_win", 0), line.value("final_score", 0), line.value("stars", 0),
                 line.value("seconds", 0.0), ok ? "" : line.value("note", "not won").c_str());
  }
  std::fclose(out);
  fs::remove_all(tmpBase, ec);
  std::fprintf(stderr, "%d of %d levels won and replayed in %.1f s\n", count - failed, count, secondsSince(t0));
  return failed == 0 ? 0 : 1;
}

}  // namespace qv::validate
