/*
 * Formats messages and passes each line to the installed sink, or to stderr, under one mutex.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace eng {
namespace {
std::mutex g_logMutex;
LogSink g_sink;
}  // namespace

void logLine(const std::string& line) {
  // Held while the sink runs, so a sink must not log or call setLogSink().
  std::lock_guard<std::mutex> lock(g_logMutex);
  if (g_sink) {
    g_sink(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

void log(const char* fmt, ...) {
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  logLine(buf);
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  LogSink old = std::move(g_sink);
  g_sink = std::move(sink);
  return old;
}

}  // namespace eng
