#pragma once
#include <functional>
#include <string>

namespace eng {

// One line per call, to stderr unless a sink is installed (tests capture lines this way).
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);

using LogSink = std::function<void(const std::string&)>;
// Installs a sink and returns the previous one; an empty sink restores stderr.
LogSink setLogSink(LogSink sink);

}  // namespace eng
