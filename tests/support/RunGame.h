#pragma once
// Runs the game executable on a script (headless) and returns its summary, for replay tests.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace qvtest {

// Writes `script` into `dir`, runs `QV_BIN --headless --script` on it (with QV_ASSETS set when
// `assets` is given, and `extraArgs` appended) and returns the summary; null, with a test
// failure, when the runner exits with a non-zero status.
inline nlohmann::json runGameScript(const std::filesystem::path& dir, const nlohmann::json& script,
                                    const std::string& assets = "", const std::string& extraArgs = "") {
  std::filesystem::path in = dir / "script.json", out = dir / "out.txt", err = dir / "err.txt";
  std::ofstream(in) << script.dump();
  std::string cmd = (assets.empty() ? std::string() : "QV_ASSETS=" + assets + " ") + std::string(QV_BIN) +
                    " --headless --script " + in.string() + (extraArgs.empty() ? "" : " " + extraArgs) + " >" +
                    out.string() + " 2>" + err.string() + " </dev/null";
  const int raw = std::system(cmd.c_str());
  std::ifstream o(out);
  std::stringstream s;
  s << o.rdbuf();
  if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
    ADD_FAILURE() << "runner status " << raw << ": " << s.str();
    return nullptr;
  }
  return nlohmann::json::parse(s.str(), nullptr, false);
}

// The stored solution of `level` (levels/solutions/level_NNN.json), or an empty object.
inline nlohmann::json storedSolution(int level) {
  char name[32];
  std::snprintf(name, sizeof name, "level_%03d.json", level);
  std::ifstream in(std::filesystem::path(QV_SOURCE_DIR) / "levels" / "solutions" / name);
  std::stringstream s;
  s << in.rdbuf();
  nlohmann::json script = nlohmann::json::parse(s.str(), nullptr, false);
  return script.is_object() ? script : nlohmann::json::object();
}

}  // namespace qvtest
