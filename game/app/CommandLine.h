#pragma once
#include <string>

namespace qv {

struct CommandLine {
  enum class Mode { WINDOW, HEADLESS, OFFSCREEN, VALIDATE, HELP, VERSION };
  Mode mode = Mode::WINDOW;
  std::string script;
  std::string dataDir;
  // --validate-levels A-B [--jobs N] [--solutions DIR]: the levels searched for a win.
  int validateFirst = 0;
  int validateLast = 0;
  int jobs = 0;  // 0: one per core
  std::string solutionsDir = "levels/solutions";
  std::string error;  // non-empty when the arguments cannot be used
};

CommandLine parseCommandLine(int argc, char** argv);
const char* usageText();

}  // namespace qv
