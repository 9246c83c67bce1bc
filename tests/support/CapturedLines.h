#pragma once
// The log lines some work writes, captured instead of printed.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace qvtest {

inline std::vector<std::string> capturedLines(const std::function<void()>& work) {
  std::vector<std::string> lines;
  eng::LogSink previous = eng::setLogSink([&](const std::string& line) { lines.push_back(line); });
  work();
  eng::setLogSink(previous);
  return lines;
}

}  // namespace qvtest
