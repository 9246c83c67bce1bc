#pragma once
#include <string>

namespace qv {

struct CommandLine {
  enum class Mode { WINDOW, HEADLESS, OFFSCREEN, HELP, VERSION };
  Mode mode = Mode::WINDOW;
  std::string script;
  std::string dataDir;
  std::string error;  // non-empty when the arguments cannot be used
};

CommandLine parseCommandLine(int argc, char** argv);
const char* usageText();

}  // namespace qv
