// libFuzzer entry for armature files (skeletal animations).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/armature/ArmatureData.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static initialiser runs once per process, so the silent log sink is installed with the first
  // input and stays in place for the later ones.
  static bool quiet = [] {
    eng::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  eng::ArmatureFileData out;
  std::string error;
  (void)eng::parseArmatureFile(std::string(reinterpret_cast<const char*>(data), size), "", out, error);
  return 0;
}
