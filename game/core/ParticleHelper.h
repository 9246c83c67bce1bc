#pragma once
#include <string>
#include <vector>

#include "engine/base/Value.h"

namespace eng {
class ParticleSystem;
}

namespace qv {

// Particle templates read once at start-up; every request builds a new particle system from one.
class ParticleHelper {
 public:
  static ParticleHelper* getIngstance();
  static void purge();

  // Reads the particle description (a .plist) and puts the picture into the sprite-frame cache
  // under its bare file name; the template's key is the description's bare file name
  // ("maps/blowe_wind.plist" → "blowe_wind.plist"). False, with one log line, when the
  // description cannot be read (no template is added).
  bool addPtc(const std::string& plistFile, const std::string& pictureFile);
  // A new (auto-released) particle system from the first template with this key, showing the
  // template's picture; null when no template has the key. Keys are bare file names.
  eng::ParticleSystem* getAPtcByName(const std::string& key) const;

  size_t getTemplateCount() const { return _templates.size(); }

 private:
  ParticleHelper() = default;
  struct Template {
    eng::ValueMap description;
    std::string directory;  // of the description file, for a relative texture name in it
    std::string frameName;
    std::string key;
  };

  static ParticleHelper* s_instance;
  std::vector<Template> _templates;
};

// The text after the last '/', the whole name when it has none.
std::string bareFileName(const std::string& path);

}  // namespace qv
