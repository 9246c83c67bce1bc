// Every stored level solution, replayed through the headless runner, still wins its level: the
// regression test of the physics and the rules against the levels as they are shipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/validate/LevelValidator.h"

namespace fs = std::filesystem;

TEST(SolutionReplay, EveryStoredSolutionWinsItsLevel) {
  fs::path dir = fs::path(QV_SOURCE_DIR) / "levels" / "solutions";
  std::vector<fs::path> scripts;
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".json") scripts.push_back(e.path());
  std::sort(scripts.begin(), scripts.end());
  ASSERT_FALSE(scripts.empty()) << "no solutions in " << dir;
  for (const fs::path& script : scripts) {
    std::string why;
    EXPECT_TRUE(qv::validate::replayWins(QV_BIN, script.string(), &why))
        << script.filename().string() << ": " << why
        << " (re-run quorvelle --validate-levels for a changed level)";
  }
}
