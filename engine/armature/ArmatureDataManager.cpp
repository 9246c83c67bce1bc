/*
 * Keeps armature definitions by name and remembers which file each came from. Files are either
 * parsed at once or queued as text; the queue is parsed, in order, before a lookup or removal, so
 * order still decides which file wins a shared name. Three maps must agree: names by file, file by
 * name and data by name.
 */
#include "engine/armature/ArmatureDataManager.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"

namespace eng {
namespace {
ArmatureDataManager* g_instance = nullptr;
}

ArmatureDataManager* ArmatureDataManager::getInstance() {
  if (!g_instance) g_instance = new ArmatureDataManager();
  return g_instance;
}

// Pointers from getInstance die here; the next getInstance call starts an empty manager.
void ArmatureDataManager::destroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

std::string ArmatureDataManager::resolveFileName(const std::string& file) {
  const std::string csb = ".csb";
  // "ui/hero.csb" becomes "ui/hero.ExportJson". A name that is just ".csb" stays as it is.
  if (file.size() > csb.size() && file.compare(file.size() - csb.size(), csb.size(), csb) == 0)
    return file.substr(0, file.size() - csb.size()) + ".ExportJson";
  return file;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& name) {
  // Queued files go first, so this later file can override their armatures.
  parsePending();
  std::string file = resolveFileName(name);
  if (_namesByFile.count(file)) return true;
  std::string text;
  if (!FileUtils::getInstance().getStringFromFile(file, text)) {
    log("armature %s: cannot read the file", file.c_str());
    return false;
  }
  return addParsed(file, text);
}

bool ArmatureDataManager::addArmatureFileInfoOnDemand(const std::string& name) {
  std::string file = resolveFileName(name);
  if (_namesByFile.count(file)) return true;
  for (const Pending& p : _pending)
    if (p.file == file) return true;
  std::string text;
  if (!FileUtils::getInstance().getStringFromFile(file, text)) {
    // Logs faults of earlier files before this one, keeping the messages in call order.
    parsePending();
    log("armature %s: cannot read the file", file.c_str());
    return false;
  }
  // A plain text search; a match elsewhere in the text merely parses the file early.
  if (text.find("\"atlases\"") != std::string::npos) {
    parsePending();
    return addParsed(file, text);
  }
  _pending.push_back({file, std::move(text)});
  return true;
}

void ArmatureDataManager::parsePending() const {
  if (_pending.empty()) return;
  std::vector<Pending> pending;
  // Empties the queue before parsing, so no file in it is handled twice.
  pending.swap(_pending);
  auto* self = const_cast<ArmatureDataManager*>(this);
  // A malformed file is logged and dropped, and the rest are still parsed.
  for (const Pending& p : pending)
    if (!self->_namesByFile.count(p.file)) self->addParsed(p.file, p.text);
}

bool ArmatureDataManager::addParsed(const std::string& file, const std::string& text) {
  auto slash = file.find_last_of('/');
  std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
  // Parsing into a local leaves the maps untouched on failure.
  ArmatureFileData data;
  std::string error;
  if (!parseArmatureFile(text, folder, data, error)) {
    log("armature %s: %s", file.c_str(), error.c_str());
    return false;
  }
  for (const std::string& atlas : data.atlases) {
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    if (!frames.isSpriteFramesWithFileLoaded(atlas)) frames.addSpriteFramesWithFile(atlas);
  }
  auto& names = _namesByFile[file];
  for (auto& a : data.armatures) {
    // A later file may redefine an armature; the older file no longer owns that name.
    auto owner = _fileOfArmature.find(a->name);
    if (owner != _fileOfArmature.end() && owner->second != file) {
      auto& old = _namesByFile[owner->second];
      // Otherwise removing the older file would also erase the newer definition.
      old.erase(std::remove(old.begin(), old.end(), a->name), old.end());
    }
    names.push_back(a->name);
    _fileOfArmature[a->name] = file;
    // Holders of the replaced data keep it through their shared pointer.
    _armatures[a->name] = a;
  }
  return true;
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& name) {
  parsePending();
  std::string file = resolveFileName(name);
  auto it = _namesByFile.find(file);
  if (it == _namesByFile.end()) return;
  for (const std::string& n : it->second) {
    _armatures.erase(n);
    _fileOfArmature.erase(n);
  }
  _namesByFile.erase(it);
}

bool ArmatureDataManager::isArmatureFileLoaded(const std::string& file) const {
  parsePending();
  // False for a queued file that turns out malformed, although queuing it returned true.
  return _namesByFile.count(resolveFileName(file)) > 0;
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::getArmatureData(const std::string& name) const {
  parsePending();
  auto it = _armatures.find(name);
  return it == _armatures.end() ? nullptr : it->second;
}

std::vector<std::string> ArmatureDataManager::getArmatureNames() const {
  parsePending();
  std::vector<std::string> out;
  for (const auto& [n, _] : _armatures) out.push_back(n);
  return out;
}

void ArmatureDataManager::removeAll() {
  // Also empties the queue, so no queued file can add armatures afterwards.
  parsePending();
  _namesByFile.clear();
  _armatures.clear();
  _fileOfArmature.clear();
}

}  // namespace eng
