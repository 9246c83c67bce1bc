// libFuzzer entry for the runner's scripts: the input is a script file, checked and started with
// no game behind it (every start is refused), so each number and step is range-checked here.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/headless/HeadlessRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    eng::setLogSink([](const std::string&) {});
    return "/tmp/qv-fuzz-script-" + std::to_string(::getpid()) + ".json";
  }();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The refusals go to stderr, one line each: run with -close_fd_mask=2 to keep them out.
  static std::FILE* sink = std::fopen("/dev/null", "w");
  eng::RunnerOptions options;
  options.scriptPath = path;
  eng::RunnerHooks hooks;
  (void)eng::runHeadless(options, hooks, sink);
  return 0;
}
