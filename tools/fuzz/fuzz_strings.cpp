// libFuzzer entry for the string table: the input is the text of "strings.json", read by the
// game from a folder of its own.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/core/ResString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    eng::setLogSink([](const std::string&) {});
    char tmpl[] = "/tmp/qv-fuzz-strings-XXXXXX";
    const std::string d = ::mkdtemp(tmpl) ? tmpl : "/tmp";
    eng::FileUtils::getInstance().setSearchPaths({d});
    return d;
  }();
  {
    std::ofstream out(dir + "/" + qv::ResString::kFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  qv::ResString::purge();
  for (const char* key : {"", "title", "tips_1", "temp"}) (void)qv::ResString::getInstance()->get(key);
  return 0;
}
