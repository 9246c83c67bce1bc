#pragma once
#include <cstdio>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

class Application;
class Scene;

// What the game plugs into the headless runner.
struct RunnerHooks {
  // "start": "launch" calls the application's launch hook.
  Application* app = nullptr;
  // "start": {"level": N} and {"map": TAG}; empty = "not available yet".
  std::function<Scene*(int level)> startLevel;
  std::function<Scene*(int tag)> startMap;
  // Presets one store value ("store" in the script) before start.
  std::function<void(const std::string& key, const nlohmann::json& value)> presetStore;
  // A {"host": METHOD, "arg": ARG} step: delivers a host callback. Returns false with a message
  // for an unknown method or a bad argument.
  std::function<bool(const std::string& method, const nlohmann::json& arg, std::string& error)> host;
  // Adds game fields to the summary ("host_calls", "store").
  std::function<void(nlohmann::ordered_json& summary)> summarize;
  // Offscreen runs: writes the last drawn frame as a PNG.
  std::function<bool(const std::string& path)> screenshot;
  // True once the game asked to end (the host's exit): the remaining steps are skipped.
  std::function<bool()> shouldStop;
  // Installs the wall clock at the script's "clock" and the random seed; called before start.
  std::function<void(int64_t clock, uint64_t seed)> prepare;
};

struct RunnerOptions {
  std::string scriptPath;
  bool offscreen = false;
};

// Reads and runs a script, writes the summary JSON to `summaryOut` (one line). Returns 0, or 2
// with a one-line message on stderr when the script cannot be read or run.
int runHeadless(const RunnerOptions& options, const RunnerHooks& hooks, std::FILE* summaryOut);

}  // namespace eng
