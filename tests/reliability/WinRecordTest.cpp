// A win is the level's end storing its result: with no popup to show it, and with a disk that
// has room for only part of it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "game/core/Currency.h"
#include "engine/platform/Clock.h"
#include "game/core/UserKeys.h"
#include "game/field/Ball.h"
#include "game/level/GameMenuLayer.h"
#include "game/level/HudEndHooks.h"
#include "game/level/WinLayer.h"
#include "game/level/WinRecord.h"
#include "tests/levelend/EndFixture.h"

namespace fs = std::filesystem;

namespace qv::test {
namespace {

// Level 7 of the plain fixture: 6 shots, 3 target balls, stars at 800, 1400 and 2000.
constexpr int kLevel = 7;

class WinRecordTest : public EndTest {
 public:
  void TearDown() override {
    LevelEndHooks::get() = LevelEndHooks{};
    EndTest::TearDown();
  }

  // Plays level 7 to a two-star win with every shot used, as the field reports it.
  void winLevel() {
    events.clear();
    store().setIntegerForKey(keys::kCurLv, kLevel);
    GameMenuLayer* hud = GameMenuLayer::createWithLv(kLevel);
    ASSERT_NE(hud, nullptr);
    scene->addChild(hud);
    frames(1);
    for (int i = 0; i < 6; ++i) {
      MsgManager::getInstance()->sendMsg(kEvtUdpateSurplusSteps);
      MsgManager::getInstance()->sendMsg(kEvtBallStartMoving);
      if (i == 5) {
        for (int b = 0; b < 3; ++b) {
          Ball* ball = Ball::createWithType(BALL_GREEN);
          ball->setPosition(240, 400);
          scene->addChild(ball);
          MsgManager::getInstance()->sendMsg(kEvtKillBall, ball);
        }
        MsgManager::getInstance()->sendMsg(kEvtUdpateDistanceScore, 1500);
        frames(6);
      }
      MsgManager::getInstance()->sendMsg(kEvtBallStopMoving);
    }
    ASSERT_EQ(count(kEvtGameWin), 1u);
    levelCoins = hud->getLevelCoins();
    levelSouls = hud->getLevelSouls();
    frames(framesFor(3));
  }

  int levelCoins = 0, levelSouls = 0;
};

TEST_F(WinRecordTest, TheWinIsStoredWhetherOrNotAPopupCanShowIt) {
  const struct {
    const char* name;
    bool popups;  // the real popups installed, but their layout is missing
  } cases[] = {{"no popup at all", false}, {"the popup's layout missing", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    eng::SettingsStore::getInstance().close();
    store().setIntegerForKey(keys::kCoin, 100);
    store().setIntegerForKey(keys::kHp, 3);
    LevelEndHooks::get() = LevelEndHooks{};
    if (c.popups) installLevelEndPopups();
    eng::FileUtils::getInstance().setSearchPaths({std::string(QV_FIXTURES) + "/level/plain"});
    winLevel();
    EXPECT_EQ(childOfScene<WinLayer>(), nullptr);
    EXPECT_EQ(ud()->getLvStars(kLevel), 2);
    EXPECT_EQ(ud()->getCoinNum(), 100 + levelCoins + 50);
    EXPECT_EQ(ud()->getSoulNum(), levelSouls + 3);
    EXPECT_EQ(ud()->getCurLv(), kLevel + 1);
    EXPECT_EQ(ud()->getLastWinLv(), kLevel);
    EXPECT_EQ(ud()->getLastWinCoins(), levelCoins + 50);
    EXPECT_TRUE(ud()->getGuideLvState(kLevel));
    running()->removeAllChildren();
  }
}

TEST_F(WinRecordTest, CurrencySumsStopAtTheEndsOfTheRange) {
  EXPECT_EQ(addCurrency(INT_MAX - 10, 100), INT_MAX);
  EXPECT_EQ(addCurrency(INT_MIN + 1, -5), INT_MIN);
  EXPECT_EQ(addCurrency(5, INT64_MAX), INT_MAX);
  EXPECT_EQ(addCurrency(5, -3), 2);
  // A win on top of a full purse: the purse stays full, the popup shows what was won.
  store().setIntegerForKey(keys::kCoin, INT_MAX - 5);
  store().setIntegerForKey(keys::kSoul, INT_MAX);
  const WinRewards r = recordWin(3, 3, INT_MAX, INT_MAX);
  EXPECT_TRUE(r.saved);
  EXPECT_EQ(r.coins, INT_MAX);
  EXPECT_EQ(ud()->getCoinNum(), INT_MAX);
  EXPECT_EQ(ud()->getSoulNum(), INT_MAX);
  EXPECT_EQ(ud()->getLastWinCoins(), INT_MAX);
}

// What a saved game holds of a win, as one line.
std::string progress() {
  UserData* u = UserData::getInstance();
  return "coin=" + std::to_string(u->getCoinNum()) + " soul=" + std::to_string(u->getSoulNum()) +
         " star=" + std::to_string(u->getLvStars(4)) + " hp=" + std::to_string(u->getHp()) +
         " cur=" + std::to_string(u->getCurLv()) + " last=" + std::to_string(u->getLastWinLv());
}

TEST_F(WinRecordTest, AWinOnANearlyFullDiskIsStoredWholeOrNotAtAll) {
  char tmpl[] = "/tmp/qv-win-full-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string path = std::string(tmpl) + "/settings.db";
  ASSERT_TRUE(store().open(path));
  store().setIntegerForKey(keys::kCoin, 40);
  store().setIntegerForKey(keys::kHp, 1);
  store().setIntegerForKey(keys::kCurLv, 4);
  // The lives' refill is far off, so the reload after the win changes nothing.
  store().setInteger64ForKey(keys::kHpTime, eng::Clock::now() + 100000);
  const std::string before = progress();
  const std::string after = "coin=152 soul=7 star=3 hp=3 cur=5 last=4";
  store().close();

  // The room left runs from nothing to a few pages; the game is killed right after the win.
  int whole = 0, none = 0;
  for (int frames = 0; frames <= 24; ++frames) {
    SCOPED_TRACE("room for " + std::to_string(frames) + " pages");
    const pid_t pid = ::fork();
    if (pid == 0) {
      eng::setLogSink([](const std::string&) {});
      if (!store().open(path)) ::_exit(3);
      ::signal(SIGXFSZ, SIG_IGN);
      const off_t used = static_cast<off_t>(fs::file_size(path + "-wal"));
      const rlim_t room = static_cast<rlim_t>(used) + static_cast<rlim_t>(frames) * (4096 + 24);
      const rlimit limit{room, room};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      recordWin(4, 3, 12, 2);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_TRUE(store().open(path));
    const std::string seen = progress();
    EXPECT_TRUE(seen == before || seen == after) << seen;
    (seen == after ? whole : none) += 1;
    if (seen == after) {
      // Back to the state before the win for the next round.
      store().setIntegerForKey(keys::kCoin, 40);
      store().setIntegerForKey(keys::kSoul, 0);
      store().setIntegerForKey(keys::lvStar(4), 0);
      store().setIntegerForKey(keys::kHp, 1);
      store().setIntegerForKey(keys::kCurLv, 4);
      store().setIntegerForKey(keys::kLastWinLv, 0);
    }
    store().close();
  }
  EXPECT_GT(whole, 0) << "with room enough the win is stored";
  EXPECT_GT(none, 0) << "with no room it is not";
  fs::remove_all(tmpl);
}

}  // namespace
}  // namespace qv::test
