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

// What one run of the game executable came to: its exit status (-1 when it did not exit) and
// what it printed on stdout and stderr.
struct RunResult {
  int status = -1;
  std::string out, err;
};

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `env QV_BIN args` with no standard input, its output kept in `dir`.
inline RunResult runBinary(const std::filesystem::path& dir, const std::string& args, const std::string& env = "") {
  const std::filesystem::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  const std::string cmd = env + std::string(QV_BIN) + " " + args + " >" + out.string() + " 2>" + err.string() + " </dev/null";
  const int raw = std::system(cmd.c_str());
  RunResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

// Writes `script` into `dir` and runs it headless, `extraArgs` appended.
inline RunResult runScriptIn(const std::filesystem::path& dir, const std::string& script, const std::string& extraArgs = "",
                             const std::string& env = "") {
  const std::filesystem::path in = dir / "script.json";
  std::ofstream(in) << script;
  return runBinary(dir, "--headless --script " + in.string() + (extraArgs.empty() ? "" : " " + extraArgs), env);
}

// Writes `script` into `dir`, runs `QV_BIN --headless --script` on it (with QV_ASSETS set when
// `assets` is given, and `extraArgs` appended) and returns the summary; null, with a test
// failure, when the runner exits with a non-zero status.
inline nlohmann::json runGameScript(const std::filesystem::path& dir, const nlohmann::json& script,
                                    const std::string& assets = "", const std::string& extraArgs = "") {
  const RunResult r = runScriptIn(dir, script.dump(), extraArgs, assets.empty() ? "" : "QV_ASSETS=" + assets + " ");
  if (r.status != 0) {
    ADD_FAILURE() << "runner status " << r.status << ": " << r.out;
    return nullptr;
  }
  return nlohmann::json::parse(r.out, nullptr, false);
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
