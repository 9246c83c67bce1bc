// libFuzzer entry for the tile-map loader: the input is the text of a map. External tilesets
// resolve against the fixtures folder, so a mutated map can also reach the .tsx reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/tmx/TmxMapInfo.h"

#ifndef QV_FIXTURES
#define QV_FIXTURES "tests/fixtures"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    eng::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  std::string xml(reinterpret_cast<const char*>(data), size);
  eng::TmxMapInfo* map = eng::TmxMapInfo::createFromString(xml, QV_FIXTURES "/tmx");
  if (map) {
    // Walk what a game would read, so that bad indices or dangling data show up here.
    for (const auto& layer : map->getLayers()) {
      for (uint32_t gid : layer.tiles) {
        eng::TmxTileImage img;
        map->getTileImage(gid, &img);
        (void)map->getPropertiesForGid(gid);
      }
    }
    for (const auto& group : map->getObjectGroups()) {
      for (const auto& obj : group.objects) {
        (void)eng::valueAt(obj.asValueMap(), "points").asValueVector().size();
      }
    }
  }
  eng::AutoreleasePool::getInstance().clear();
  return 0;
}
