#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

// File access for assets and saved data. Relative names are looked up in the search paths, in
// order; the first path holding the file wins. Nothing is cached, so a file written during the run
// is found at once. Reading never logs: the loader that asked knows what the file was for and
// reports it.
class FileUtils {
 public:
  static FileUtils& getInstance();

  // Each path is kept with a trailing '/' ("" stays "", meaning the current directory). With no
  // search paths at all, relative names are looked up in the current directory.
  void setSearchPaths(const std::vector<std::string>& paths);
  void addSearchPath(const std::string& path, bool front = false);
  std::vector<std::string> getSearchPaths() const;

  // An absolute path is returned as it is when the file exists; a relative name becomes the first
  // search path under which a regular file of that name exists. "" when there is none.
  std::string fullPathForFilename(const std::string& name) const;
  bool isFileExist(const std::string& name) const;
  bool isDirectoryExist(const std::string& path) const;

  // Whole-file reads through fullPathForFilename. False (and out cleared) when the file is missing
  // or cannot be read.
  bool getStringFromFile(const std::string& name, std::string& out) const;
  bool getDataFromFile(const std::string& name, std::vector<uint8_t>& out) const;
  // The same read into a buffer that is not zero-filled first (a vector clears every byte before
  // the read overwrites it: for a big picture that is read only to be measured, a third of the
  // cost).
  struct Bytes {
    std::unique_ptr<uint8_t[]> bytes;
    size_t length = 0;
    const uint8_t* data() const { return bytes.get(); }
    size_t size() const { return length; }
  };
  bool getBytesFromFile(const std::string& name, Bytes& out) const;

  // Writes to a temporary file beside fullPath, flushes it to disk and renames it over fullPath,
  // so a reader sees either the old content or the new, never a half-written file. The folder
  // must exist.
  bool writeStringToFile(const std::string& content, const std::string& fullPath) const;

  // Creates the folder and any missing parents; true if it exists afterwards.
  bool createDirectory(const std::string& path) const;
  // Removes one file; true if it is gone afterwards.
  bool removeFile(const std::string& path) const;

  // Where saved data goes (the settings store, screenshots). Kept with a trailing '/'; "" (the
  // default, until the front end sets it) means the current directory.
  std::string getWritablePath() const;
  void setWritablePath(const std::string& path);

  // The assets folder: $QV_ASSETS if set, else <folder of the executable>/../../assets if it
  // exists, else the source tree's assets folder if it exists, else "assets".
  static std::string findAssetsDir();

 private:
  FileUtils() = default;
  static std::string withSlash(const std::string& path);

  mutable std::mutex _mutex;
  std::vector<std::string> _searchPaths;
  std::string _writablePath;
};

}  // namespace eng
