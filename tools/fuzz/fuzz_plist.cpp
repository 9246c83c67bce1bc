// libFuzzer entry for property lists: the input is parsed, then read as a particle file and as a
// sprite sheet, as the game would read it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Plist.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SpriteFrameCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    eng::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  eng::Value root;
  std::string error;
  if (eng::parsePlist(std::string(reinterpret_cast<const char*>(data), size), root, error) &&
      root.getType() == eng::Value::Type::MAP) {
    if (eng::ParticleSystem* p = eng::ParticleSystem::createWithValueMap(root.asValueMap())) p->update(0.1f);
    eng::SpriteFrameCache::AtlasInfo info;
    eng::SpriteFrameCache::parseAtlas(root.asValueMap(), info, error);
  }
  eng::AutoreleasePool::getInstance().clear();
  return 0;
}
