#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/TaskData.h"

namespace qv::validate {

// One shot as the player makes it: a drag from kDragStart by (dx, dy) screen units. The cue
// ball flies the opposite way; pulls shorter than 20 cancel and longer ones are capped at 100.
struct Shot {
  int dx = 0;
  int dy = 0;
  // When the cue ball lands in a cannon: frames waited, once the cannon takes a tap, before the
  // tap that fires it (the cannon turns meanwhile, so this is the cannon's aim).
  int fire = 0;
  bool operator==(const Shot&) const = default;
};

struct SearchOptions {
  int directions = 40;                      // evenly spread pull directions per turn
  std::vector<int> pulls = {30, 50, 70, 100};  // pull lengths tried in each direction
  int beamWidth = 10;                       // states kept from one turn to the next
  int cannonAims = 16;                      // fire delays tried when a shot ends in a cannon
  int cannonAimFrames = 30;                 // frames between them (the cannon turns 45 degrees a second)
  int dragFrames = 5;                       // frames the drag's moves are spread over
  double firstTurnTimeout = 10;             // seconds to wait for the first turn
  double turnTimeout = 30;                  // seconds a shot may take to come to rest
  double timeBudget = 240;                  // seconds of search per level before giving up
  // A turn ends at its first three-star shot (in beam order, then shot order): the best win of
  // the shots up to it is kept. false: every shot of the state holding it is played first.
  bool stopAtThreeStars = true;
  // Once won, turns searched past the turn of the best win while none beats it (-1: every turn
  // the level's shots allow, within the time budget).
  int turnsAfterBestWin = 1;
  // Before the rest of a turn's beam is played, a dive from its first state: the state that leads
  // on best from it, then the best from that, each turn's shots played from one state alone,
  // while no three-star win is found; only after a first state whose shots won nothing.
  bool dive = true;
  // Each process that plays a turn's shots first takes its own copy of its written memory, so
  // forking its shots costs the same at every turn (see PrivateMemory.h).
  bool renewMemory = true;
  // A state playing its turn forks the process of its next shot while the shot before it plays
  // (it waits until the shot is given to it): the fork is then not in the way of the shots.
  bool forkAhead = true;
  int jobs = 1;                             // shots simulated at once (processes)
  int64_t clock = 1767225600;               // as the runner's defaults
  uint64_t seed = 0;
  bool quiet = true;                        // silence the game's logs in the simulations
};

// What the search found for one level.
struct LevelResult {
  int level = 0;
  bool playable = true;     // false: the level scene could not be built
  bool won = false;
  LvTarget goal;
  std::vector<Shot> solution;  // the best winning sequence (empty when not won)
  int scoreAtWin = 0;          // the HUD's score when "game_win" was posted
  int shotsLeft = 0;           // its payload: shots left for the settlement
  // The least the level ends with: every leftover shot is worth at least 500 points.
  int finalScore() const { return scoreAtWin + 500 * shotsLeft; }
  int stars() const { return won ? goal.starsForScore(finalScore()) : 0; }
  // The best state seen when the level was not won: what the goal still needed, its score.
  int bestNeed = -1;
  int bestScore = 0;
  int turnsSearched = 0;
  // Shots that met the goal but ended in a defeat because the score stayed under one star, and
  // shots that never came to rest within the turn's timeout.
  int goalMetScoreShort = 0;
  int stuckShots = 0;
  // The first turn's pulls, and how many of them won or took a step towards the goal: a rough
  // measure of how easy the level's opening is (one forced pull on levels whose tutorial fires).
  int firstPulls = 0;
  int firstPullsOnward = 0;
  std::string note;            // why the search ended without a win
  int64_t shotsSimulated = 0;
  int64_t framesSimulated = 0;
  double seconds = 0;
};

// The drag of every shot starts here (the middle of the 480 x 800 screen).
inline constexpr int kDragStartX = 240;
inline constexpr int kDragStartY = 400;

// The candidate shots of one turn for the given level state: `forced` is true when the level's
// tutorial fires the shot itself (then one ordinary pull is enough).
std::vector<Shot> candidateShots(const SearchOptions& options, bool forced);

// True when the level's first shot is fired by its tutorial whatever the pull.
bool firstShotForced(int level);

// Where a player comes from into a level: the map, built with the tag of the level before it won
// through the win popup's Next button (0 for level 1, reached from the story), and the store a
// player has on arriving there: the level as the current one, the skill balls of the chests
// passed with the potions their opening gives, the one-shot map and entry guides met on the way.
// The search and every solution script start there and go in through the entry popup.
int arrivalTag(int level);
nlohmann::json arrivalStore(int level);

// Searches one level in this process's children. The process must be set up as a headless run
// is (assets, null renderer, store) and must not be running a scene.
LevelResult validateLevel(int level, const SearchOptions& options);

// The runner script that plays `shots` on `level` and waits for the win.
nlohmann::json solutionScript(int level, const std::vector<Shot>& shots, const SearchOptions& options);
// The script as stored under levels/solutions: one step a line.
std::string scriptText(const nlohmann::json& script);
nlohmann::json resultToJson(const LevelResult& result);

// Replays a script through `exe --headless` and tells whether "game_win" is among its events.
bool replayWins(const std::string& exe, const std::string& scriptPath, std::string* why = nullptr);

// `quorvelle --validate-levels A-B [--jobs N] [--solutions DIR]`: searches levels first..last,
// `jobs` levels at once, writes each won level's script to DIR/level_%03d.json and checks it
// through the runner, prints one JSON line per level on stdout and a table on stderr. Returns 0
// when every level was won and its script replayed to the win, 1 otherwise, 2 for bad arguments.
int runValidateLevels(int first, int last, int jobs, const std::string& solutionsDir);

}  // namespace qv::validate
