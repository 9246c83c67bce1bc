// The level search on a one-shot fixture: two target balls in a line under water. Level 2 needs
// both (and is won, its tutorial played on the way), level 7 needs three of the two (and is
// reported with what it still lacked). The fixture's maps lie over the game's own assets.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/null/NullRenderer.h"
#include "game/app/CommandLine.h"
#include "game/validate/LevelValidator.h"
#include "tests/level/AssetsOverlay.h"

namespace fs = std::filesystem;
using namespace qv::validate;

namespace {

class ValidatorSearch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string pair = std::string(QV_VALIDATE_FIXTURES) + "/pair";
    const std::string game = eng::FileUtils::findAssetsDir();
    overlayDir() = fs::temp_directory_path() / ("qv-validate-pair-" + std::to_string(::getpid()));
    const std::string assets = qvtest::overlayAssets(overlayDir(), pair);
    ASSERT_FALSE(assets.empty());
    ::setenv("QV_ASSETS", assets.c_str(), 1);  // for the runner the replay starts
    eng::FileUtils::getInstance().setSearchPaths({pair, game});
    eng::Director::getInstance()->setRenderer(eng::NullRenderer::create());
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(overlayDir(), ec);
  }
  static fs::path& overlayDir() {
    static fs::path dir;
    return dir;
  }
  static SearchOptions small() {
    SearchOptions o;
    o.directions = 16;
    o.pulls = {60, 100};
    o.beamWidth = 3;
    o.jobs = 4;
    return o;
  }
};

TEST_F(ValidatorSearch, WinsAndItsScriptReplaysTheWin) {
  SearchOptions o = small();
  LevelResult r = validateLevel(2, o);
  ASSERT_TRUE(r.playable);
  ASSERT_TRUE(r.won) << r.note;
  EXPECT_FALSE(r.solution.empty());
  EXPECT_LE(static_cast<int>(r.solution.size()), r.goal.shots);
  EXPECT_EQ(r.shotsLeft, r.goal.shots - static_cast<int>(r.solution.size()));
  EXPECT_GE(r.finalScore(), r.goal.star1);
  EXPECT_GE(r.stars(), 1);
  EXPECT_GT(r.shotsSimulated, 0);

  fs::path script = fs::temp_directory_path() / ("qv-validate-test-" + std::to_string(::getpid()) + ".json");
  std::ofstream(script) << scriptText(solutionScript(2, r.solution, o));
  std::string why;
  EXPECT_TRUE(replayWins(QV_BIN, script.string(), &why)) << why;
  // The same search finds the same solution, on one process at a time as on four.
  o.jobs = 1;
  LevelResult again = validateLevel(2, o);
  EXPECT_EQ(again.solution, r.solution);
  EXPECT_EQ(again.scoreAtWin, r.scoreAtWin);
  EXPECT_EQ(again.shotsSimulated, r.shotsSimulated);
  EXPECT_EQ(again.turnsSearched, r.turnsSearched);
  EXPECT_EQ(again.firstPullsOnward, r.firstPullsOnward);
  fs::remove(script);
}

// The processes a search forks, those that stay standing at a turn among them, are all gone when
// it returns, whether it ended on a win or ran out of turns: this process, made the reaper of
// any orphan, has no child left.
TEST_F(ValidatorSearch, NoProcessOutlivesTheSearch) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (int level : {2, 7}) {
    SCOPED_TRACE(level);
    validateLevel(level, small());
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
  }
}

TEST_F(ValidatorSearch, UnwinnableLevelReportsWhatItLacked) {
  LevelResult r = validateLevel(7, small());  // three targets wanted, two on the field
  EXPECT_TRUE(r.playable);
  EXPECT_FALSE(r.won);
  EXPECT_TRUE(r.solution.empty());
  EXPECT_EQ(r.bestNeed, 1);
  EXPECT_FALSE(r.note.empty());
  EXPECT_EQ(r.stars(), 0);
}

TEST_F(ValidatorSearch, MissingLevelIsNotPlayable) {
  LevelResult r = validateLevel(150, small());  // neither in the fixture nor among the game's levels
  EXPECT_FALSE(r.playable);
  EXPECT_FALSE(r.won);
}

// The game's own assets, for the search here and for the runner its replays start.
void useShippedAssets() {
  std::string assets = std::string(QV_SOURCE_DIR) + "/assets";
  ::setenv("QV_ASSETS", assets.c_str(), 1);
  eng::FileUtils::getInstance().setSearchPaths({assets});
  eng::Director::getInstance()->setRenderer(eng::NullRenderer::create());
}

// `script` replays its win, and the same script without its first tap does not: the tap (a
// tutorial's touch, a cannon's fire) is what the win needs.
void expectWinNeedsItsTap(const nlohmann::json& script, const std::string& name) {
  // The first tap in the level (those before the first pull take the player in from the map).
  const nlohmann::json& steps = script["steps"];
  auto drag = std::find_if(steps.begin(), steps.end(), [](const nlohmann::json& s) { return s.contains("drag"); });
  auto tap = std::find_if(drag, steps.end(), [](const nlohmann::json& s) { return s.contains("tap"); });
  ASSERT_NE(tap, steps.end()) << steps.dump();
  fs::path path = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".json");
  std::ofstream(path) << scriptText(script);
  std::string why;
  EXPECT_TRUE(replayWins(QV_BIN, path.string(), &why)) << why;
  nlohmann::json untapped = script;
  untapped["steps"].erase(untapped["steps"].begin() + (tap - steps.begin()));
  std::ofstream(path) << scriptText(untapped);
  EXPECT_FALSE(replayWins(QV_BIN, path.string(), &why));
  fs::remove(path);
}

// Level 1 as shipped: its tutorial overlay takes the first pull and then waits for a touch on
// its bubble at the red line before the level can be won. The search answers it, and the stored
// script carries that touch as an ordinary tap, so the runner replays the win.
TEST(ValidatorGuide, TutorialTouchesGoIntoTheScript) {
  useShippedAssets();
  SearchOptions o;
  o.jobs = 2;
  LevelResult r = validateLevel(1, o);
  ASSERT_TRUE(r.won) << r.note;
  nlohmann::json script = solutionScript(1, r.solution, o);
  const nlohmann::json& steps = script["steps"];
  // The map's guide and the entry popup are tapped on the way in; the bubble comes after the shot.
  auto drag = std::find_if(steps.begin(), steps.end(), [](const nlohmann::json& s) { return s.contains("drag"); });
  ASSERT_NE(drag, steps.end()) << steps.dump();
  EXPECT_GE(std::count_if(steps.begin(), drag, [](const nlohmann::json& s) { return s.contains("tap"); }), 2);
  auto tap = std::find_if(drag, steps.end(), [](const nlohmann::json& s) { return s.contains("tap"); });
  ASSERT_NE(tap, steps.end()) << steps.dump();
  expectWinNeedsItsTap(script, "qv-validate-guide");
}

// Level 52 as shipped: a cue ball that lands in a cannon waits there for a tap, and the cannon
// turns meanwhile. The search tries its aims; the best line fires it, the script carries the
// wait and the tap, and without the tap the same shots do not win.
TEST(ValidatorCannon, AShotIntoACannonIsAimedAndFiredByATap) {
  useShippedAssets();
  SearchOptions o;
  o.directions = 16;
  o.pulls = {30, 60};
  o.beamWidth = 3;
  o.jobs = 4;
  LevelResult r = validateLevel(52, o);
  ASSERT_TRUE(r.won) << r.note;
  EXPECT_EQ(r.stuckShots, 0) << "a cue ball in a cannon is fired, not left waiting";
  auto fired = std::find_if(r.solution.begin(), r.solution.end(), [](const Shot& s) { return s.fire > 0; });
  ASSERT_NE(fired, r.solution.end()) << "the best line found uses the cannon";
  expectWinNeedsItsTap(solutionScript(52, r.solution, o), "qv-validate-cannon");
}

// How the search's processes are forked (each turn's state first taking its own copy of its
// memory, the next shot's process forked while the shot before it plays) changes nothing it
// finds, on a level whose shots land in cannons: the same line, score and counts, one process at
// a time or four.
TEST(ValidatorProcesses, HowShotsAreForkedChangesNothingFound) {
  useShippedAssets();
  SearchOptions o;
  o.directions = 16;
  o.pulls = {30, 60};
  o.beamWidth = 3;
  o.jobs = 1;
  o.renewMemory = false;
  o.forkAhead = false;
  const LevelResult plain = validateLevel(52, o);
  ASSERT_TRUE(plain.won) << plain.note;
  struct Case {
    bool renewMemory, forkAhead;
    int jobs;
  };
  for (const Case c : {Case{true, false, 1}, Case{false, true, 1}, Case{true, true, 1}, Case{true, true, 4}}) {
    SCOPED_TRACE(testing::Message() << "renew " << c.renewMemory << " ahead " << c.forkAhead << " jobs " << c.jobs);
    o.renewMemory = c.renewMemory;
    o.forkAhead = c.forkAhead;
    o.jobs = c.jobs;
    const LevelResult r = validateLevel(52, o);
    EXPECT_EQ(r.solution, plain.solution);
    EXPECT_EQ(r.scoreAtWin, plain.scoreAtWin);
    EXPECT_EQ(r.shotsLeft, plain.shotsLeft);
    EXPECT_EQ(r.shotsSimulated, plain.shotsSimulated);
    EXPECT_EQ(r.framesSimulated, plain.framesSimulated);
    EXPECT_EQ(r.turnsSearched, plain.turnsSearched);
    EXPECT_EQ(r.bestScore, plain.bestScore);
    EXPECT_EQ(r.firstPullsOnward, plain.firstPullsOnward);
  }
}

// Level 2 as shipped is won with three stars on its second shot. The turn that finds it stops
// at its first three-star shot; played to the end of the state holding it, it costs more shots
// for a win of the same stars.
TEST(ValidatorStops, AtTheTurnsFirstThreeStarShot) {
  useShippedAssets();
  SearchOptions o;
  o.jobs = 4;
  LevelResult first = validateLevel(2, o);
  o.stopAtThreeStars = false;
  LevelResult whole = validateLevel(2, o);
  ASSERT_TRUE(first.won && whole.won) << first.note << whole.note;
  EXPECT_EQ(first.stars(), 3);
  EXPECT_EQ(whole.stars(), 3);
  EXPECT_EQ(first.solution.size(), whole.solution.size());
  EXPECT_LE(first.finalScore(), whole.finalScore());
  EXPECT_LT(first.shotsSimulated, whole.shotsSimulated);
}

TEST(ValidatorShots, CandidatesAreDistinctAndTheForcedTurnHasOne) {
  SearchOptions o;
  o.directions = 8;
  o.pulls = {30, 100};
  auto c = candidateShots(o, false);
  EXPECT_EQ(c.size(), 16u);
  for (size_t i = 0; i < c.size(); ++i)
    for (size_t j = i + 1; j < c.size(); ++j) EXPECT_FALSE(c[i] == c[j]);
  auto forced = candidateShots(o, true);
  ASSERT_EQ(forced.size(), 1u);
  EXPECT_GE(forced[0].dx * forced[0].dx + forced[0].dy * forced[0].dy, 20 * 20);  // not a cancel
  EXPECT_TRUE(firstShotForced(1));
  EXPECT_TRUE(firstShotForced(4));
  EXPECT_FALSE(firstShotForced(2));
}

TEST(ValidatorCommandLine, RangesJobsAndRefusals) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    int first, last, jobs;
  };
  const Case cases[] = {
      {{"--validate-levels", "1-20"}, true, 1, 20, 0},
      {{"--validate-levels", "7", "--jobs", "3"}, true, 7, 7, 3},
      {{"--validate-levels", "5-2"}, false, 0, 0, 0},
      {{"--validate-levels", "0-3"}, false, 0, 0, 0},
      {{"--validate-levels", "1-x"}, false, 0, 0, 0},
      {{"--validate-levels", "1-2", "--jobs", "0"}, false, 0, 0, 0},
      {{"--validate-levels", "1-2", "--headless", "--script", "a.json"}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("quorvelle")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    qv::CommandLine cl = qv::parseCommandLine(static_cast<int>(argv.size()), argv.data());
    SCOPED_TRACE(c.args[1]);
    EXPECT_EQ(cl.error.empty(), c.ok) << cl.error;
    if (!c.ok) continue;
    EXPECT_EQ(cl.mode, qv::CommandLine::Mode::VALIDATE);
    EXPECT_EQ(cl.validateFirst, c.first);
    EXPECT_EQ(cl.validateLast, c.last);
    EXPECT_EQ(cl.jobs, c.jobs);
  }
}

// Level 9 as shipped, searched small, is won on its second shot of three with two stars. Without
// a cut-off its third turn is searched as well, for nothing better; told to stop at the best
// win's own turn, the search ends there with the same win.
TEST(ValidatorStops, TurnsAfterTheBestWin) {
  useShippedAssets();
  SearchOptions o;
  o.directions = 16;
  o.pulls = {60, 100};
  o.beamWidth = 3;
  o.jobs = 4;
  o.turnsAfterBestWin = -1;
  LevelResult all = validateLevel(9, o);
  o.turnsAfterBestWin = 0;
  LevelResult cut = validateLevel(9, o);
  ASSERT_TRUE(all.won && cut.won) << all.note << cut.note;
  ASSERT_LT(all.stars(), 3);
  EXPECT_EQ(all.turnsSearched, all.goal.shots);
  EXPECT_EQ(cut.turnsSearched, static_cast<int>(cut.solution.size()));
  EXPECT_LT(cut.turnsSearched, all.turnsSearched);
  EXPECT_EQ(cut.solution, all.solution);
  EXPECT_EQ(cut.finalScore(), all.finalScore());
}

// Level 31 as shipped, searched small: a dive from the first state of the second turn finds a
// three-star win before the rest of the beam is played, in fewer shots than the beam alone, and
// its line replays to the win as the beam's does.
TEST(ValidatorStops, ADiveFindsThreeStarsFirst) {
  useShippedAssets();
  SearchOptions o;
  o.directions = 16;
  o.pulls = {60, 100};
  o.beamWidth = 4;
  o.jobs = 6;
  LevelResult dived = validateLevel(31, o);
  o.dive = false;
  LevelResult beam = validateLevel(31, o);
  ASSERT_TRUE(dived.won && beam.won) << dived.note << beam.note;
  EXPECT_EQ(dived.stars(), 3);
  EXPECT_EQ(beam.stars(), 3);
  EXPECT_LT(dived.shotsSimulated, beam.shotsSimulated);
  fs::path path = fs::temp_directory_path() / ("qv-validate-dive-" + std::to_string(::getpid()) + ".json");
  std::ofstream(path) << scriptText(solutionScript(31, dived.solution, o));
  std::string why;
  EXPECT_TRUE(replayWins(QV_BIN, path.string(), &why)) << why;
  fs::remove(path);
}

}  // namespace
