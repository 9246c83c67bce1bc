/*
 * Turns particle description files into templates and builds particle systems from them by key.
 * addPtc parses at once, while addPtcOnDemand keeps the raw text and leaves parsing to settle,
 * which runs on a lookup or a count. Both end in addTemplate, which names the entry and registers
 * its picture.
 */
#include "game/core/ParticleHelper.h"

#include "engine/base/Log.h"
#include "engine/render/Plist.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SpriteFrameCache.h"

namespace qv {

std::string bareFileName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

ParticleHelper* ParticleHelper::s_instance = nullptr;

ParticleHelper* ParticleHelper::getIngstance() {
  if (!s_instance) s_instance = new ParticleHelper();
  return s_instance;
}

void ParticleHelper::purge() {
  delete s_instance;
  s_instance = nullptr;
}

bool ParticleHelper::addPtc(const std::string& plistFile, const std::string& pictureFile) {
  Template t;
  std::string error;
  if (!eng::readPropertyListFile(plistFile, t.description, error)) {
    eng::log("particles %s: %s; no template added", plistFile.c_str(), error.c_str());
    return false;
  }
  addTemplate(std::move(t), plistFile, pictureFile);
  return true;
}

void ParticleHelper::addTemplate(Template t, const std::string& plistFile, const std::string& pictureFile) {
  size_t slash = plistFile.find_last_of('/');
  // The slash stays in the folder: "maps/blowe_wind.plist" gives "maps/" here and
  // "blowe_wind.plist" as the key.
  t.directory = slash == std::string::npos ? "" : plistFile.substr(0, slash + 1);
  t.frameName = bareFileName(pictureFile);
  t.key = bareFileName(plistFile);
  // A missing picture is the renderer's placeholder later, not a reason to drop the template.
  eng::SpriteFrameCache::getInstance().addSpriteFrameFromFile(pictureFile, t.frameName);
  _templates.push_back(std::move(t));
}

bool ParticleHelper::addPtcOnDemand(const std::string& plistFile, const std::string& pictureFile) {
  Template t;
  std::string error;
  if (!eng::readPlistText(plistFile, t.pendingText, error)) {
    eng::log("particles %s: %s; no template added", plistFile.c_str(), error.c_str());
    return false;
  }
  t.pending = true;
  t.plistFile = plistFile;
  addTemplate(std::move(t), plistFile, pictureFile);
  return true;
}

// Works on the mutable list, so const lookups can parse or drop entries. After false, the next
// template has moved into slot i, so the caller must test i again instead of advancing.
bool ParticleHelper::settle(size_t i) const {
  Template& t = _templates[i];
  if (!t.pending) return true;
  std::string error;
  if (!eng::parsePlistDict(t.pendingText, t.description, error)) {
    // Logged before the erase, because t refers to the element being removed.
    eng::log("particles %s: %s; no template added", t.plistFile.c_str(), error.c_str());
    _templates.erase(_templates.begin() + static_cast<std::ptrdiff_t>(i));
    return false;
  }
  t.pending = false;
  // Swapping with an empty temporary releases the text's buffer, which clear() need not do.
  std::string().swap(t.pendingText);
  return true;
}

size_t ParticleHelper::getTemplateCount() const {
  for (size_t i = 0; i < _templates.size();)
    if (settle(i)) ++i;
  return _templates.size();
}

eng::ParticleSystem* ParticleHelper::getAPtcByName(const std::string& key) const {
  for (size_t i = 0; i < _templates.size();) {
    if (_templates[i].key != key) {
      ++i;
      continue;
    }
    // A dropped template does not end the search: a later one with the same key can still serve
    // the request.
    if (!settle(i)) continue;
    const Template& t = _templates[i];
    eng::ParticleSystem* ps = eng::ParticleSystem::createWithValueMap(t.description, t.directory);
    if (ps) ps->setTextureByFrameName(t.frameName);
    return ps;
  }
  return nullptr;
}

}  // namespace qv
