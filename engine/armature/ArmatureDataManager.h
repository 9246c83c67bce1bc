#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/ArmatureData.h"

namespace eng {

// Armature definitions by name, read from armature files (".ExportJson"; a ".csb" name is read
// from the ".ExportJson" file of the same path). Adding a file also loads the sprite-sheet
// atlases it lists, unless they are loaded already. Armatures made earlier keep their data when
// their file is removed.
class ArmatureDataManager {
 public:
  static ArmatureDataManager* getInstance();
  static void destroyInstance();

  // False with one log line (naming the file and the fault) when the file is missing or
  // malformed; then nothing of it is added. Adding a file twice does nothing the second time.
  bool addArmatureFileInfo(const std::string& file);
  // The same, read now but parsed only when the manager is next asked anything (every other call
  // first parses the files given this way, in the order given, so it answers as if they had
  // been added at once). For starts that may never show an armature. A missing file is still
  // refused at once with its log line; a malformed one is logged when it is parsed. A file that
  // lists atlases is added at once (its sheets must load when they did).
  bool addArmatureFileInfoOnDemand(const std::string& file);
  // Forgets the armatures that file added.
  void removeArmatureFileInfo(const std::string& file);
  bool isArmatureFileLoaded(const std::string& file) const;
  // Null when no loaded file defines it.
  std::shared_ptr<const ArmatureData> getArmatureData(const std::string& name) const;
  std::vector<std::string> getArmatureNames() const;
  void removeAll();

  // The file an armature file name is read from.
  static std::string resolveFileName(const std::string& file);

 private:
  ArmatureDataManager() = default;
  struct Pending {
    std::string file, text;
  };
  void parsePending() const;
  bool addParsed(const std::string& file, const std::string& text);
  mutable std::vector<Pending> _pending;
  std::map<std::string, std::vector<std::string>> _namesByFile;  // resolved file → armature names
  std::map<std::string, std::shared_ptr<ArmatureData>> _armatures;
  std::map<std::string, std::string> _fileOfArmature;
};

}  // namespace eng
