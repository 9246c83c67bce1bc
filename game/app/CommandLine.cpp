/*
 * Turns the argument list into a CommandLine in two stages. The loop stores values and mode flags
 * one argument at a time and returns at the first bad one; the checks after it reject flags that
 * don't go together and choose the mode. Problems are reported through the error text alone, so
 * callers must test it before they trust the mode.
 */
#include "game/app/CommandLine.h"

#include <cstdio>

namespace qv {

const char* usageText() {
  return "usage: quorvelle [--data-dir DIR]\n"
         "       quorvelle --headless --script FILE [--data-dir DIR]\n"
         "       quorvelle --offscreen --script FILE [--data-dir DIR]\n"
         "       quorvelle --validate-levels A-B [--jobs N] [--solutions DIR]\n"
         "       quorvelle --help | --version\n"
         "\n"
         "  (no mode)     open the game window\n"
         "  --headless    no window, sound or GPU: run the script on the virtual clock and\n"
         "                print one JSON summary on stdout\n"
         "  --offscreen   like --headless but draw real frames offscreen, so that the\n"
         "                script's screenshot steps write PNG files\n"
         "  --script FILE the JSON script to run (headless and offscreen)\n"
         "  --data-dir DIR where the saved progress lives (default: a fresh temporary store\n"
         "                for scripted runs, the XDG data directory for the window)\n";
}

CommandLine parseCommandLine(int argc, char** argv) {
  CommandLine cl;
  bool headless = false, offscreen = false, validate = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Advances the loop's own index, so the value is not read again as an option. With nothing
    // left it sets the error and leaves the target as it was.
    auto needValue = [&](std::string& into) {
      if (i + 1 >= argc) {
        cl.error = a + " needs a value";
        return;
      }
      into = argv[++i];
    };
    // Help and version return at once: later arguments are not looked at, and flags seen earlier
    // don't matter.
    if (a == "--help" || a == "-h") {
      cl.mode = CommandLine::Mode::HELP;
      return cl;
    } else if (a == "--version") {
      cl.mode = CommandLine::Mode::VERSION;
      return cl;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--offscreen") {
      offscreen = true;
    } else if (a == "--script") {
      needValue(cl.script);
    } else if (a == "--data-dir") {
      needValue(cl.dataDir);
    } else if (a == "--validate-levels") {
      std::string range;
      needValue(range);
      int first = 0, last = 0, used = 0;
      if (cl.error.empty()) {
        // %n stores how many characters were read and is not counted in the result. Comparing it
        // with the length rejects trailing text: "3-7x" converts two numbers but stops at 3 of 4
        // characters.
        if (std::sscanf(range.c_str(), "%d-%d%n", &first, &last, &used) == 2 && used == static_cast<int>(range.size())) {
        } else if (std::sscanf(range.c_str(), "%d%n", &first, &used) == 1 && used == static_cast<int>(range.size())) {
          // A single number is a range of one level: "5" becomes 5 to 5.
          last = first;
        } else {
          // A failed match may already have written first, so both go back to 0, which the range
          // check below refuses.
          first = last = 0;
        }
        if (first < 1 || last < first) cl.error = "--validate-levels needs A-B with 1 <= A <= B";
        cl.validateFirst = first;
        cl.validateLast = last;
        validate = true;
      }
    } else if (a == "--jobs") {
      std::string n;
      needValue(n);
      int used = 0;
      // Testing the error first keeps the "needs a value" message when the number is absent.
      if (cl.error.empty() &&
          (std::sscanf(n.c_str(), "%d%n", &cl.jobs, &used) != 1 || used != static_cast<int>(n.size()) || cl.jobs < 1))
        cl.error = "--jobs needs a whole number of at least 1";
    } else if (a == "--solutions") {
      needValue(cl.solutionsDir);
    } else {
      cl.error = "unknown argument " + a;
    }
    if (!cl.error.empty()) return cl;
  }
  if (validate) {
    if (headless || offscreen || !cl.script.empty()) cl.error = "--validate-levels runs on its own";
    cl.mode = CommandLine::Mode::VALIDATE;
  } else if (headless && offscreen) {
    cl.error = "--headless and --offscreen exclude each other";
  } else if (headless || offscreen) {
    cl.mode = headless ? CommandLine::Mode::HEADLESS : CommandLine::Mode::OFFSCREEN;
    if (cl.script.empty()) cl.error = std::string(headless ? "--headless" : "--offscreen") + " needs --script FILE";
  } else if (!cl.script.empty()) {
    // Without any mode flag the default WINDOW stands, and a script has no run to belong to.
    cl.error = "--script goes with --headless or --offscreen";
  }
  return cl;
}

}  // namespace qv
