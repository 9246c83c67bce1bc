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
  // addPtc for starts that may never show these (headless starts): the description is read now
  // (a missing one is refused at once, with addPtc's line) and parsed when a system with its key
  // is first asked for, or the templates are counted; one that does not parse is logged with
  // addPtc's line then and dropped. The picture is put into the cache now.
  bool addPtcOnDemand(const std::string& plistFile, const std::string& pictureFile);
  // A new (auto-released) particle system from the first template with this key, showing the
  // template's picture; null when no template has the key. Keys are bare file names.
  eng::ParticleSystem* getAPtcByName(const std::string& key) const;

  size_t getTemplateCount() const;

 private:
  ParticleHelper() = default;
  struct Template {
    eng::ValueMap description;
    std::string directory;  // of the description file, for a relative texture name in it
    std::string frameName;
    std::string key;
    std::string plistFile;
    std::string pendingText;  // the description's text while it waits to be parsed
    bool pending = false;
  };
  // Parses template i if it waits; false (the template logged and dropped) if it does not parse.
  bool settle(size_t i) const;

  // Fills in the template's folder, frame name and key and adds it with its picture.
  void addTemplate(Template t, const std::string& plistFile, const std::string& pictureFile);
  static ParticleHelper* s_instance;
  mutable std::vector<Template> _templates;
};

// The text after the last '/', the whole name when it has none.
std::string bareFileName(const std::string& path);

}  // namespace qv
