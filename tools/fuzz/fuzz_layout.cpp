// libFuzzer entry for layout files: the input is read as a layout and as its timeline.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/ui/LayoutReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    eng::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)eng::ui::LayoutReader::createNodeFromString(text, "fuzz.json");
  (void)eng::ui::LayoutReader::createTimelineFromString(text, "fuzz.json");
  eng::AutoreleasePool::getInstance().clear();
  return 0;
}
