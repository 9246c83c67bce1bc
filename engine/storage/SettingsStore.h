#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

// Typed values by key (32-bit integers and flags), kept in an SQLite database file.
//
// Every setter is its own transaction and is on disk when it returns (write-ahead log, full
// sync), so a process killed at any moment keeps every value whose setter had returned. Every
// getter reads the database; nothing is cached. A key never written reads as the caller's default.
//
// A database file that cannot be used (unreadable, not a database, failing its integrity check,
// or holding tables that are not ours) is renamed to "<path>.damaged-<unix time>" (with "-<n>"
// added if that name is taken), reported in one log line, and a fresh store starts in its place.
// Nothing is ever deleted.
//
// Until open() succeeds, and after close(), the store works on a private in-memory database, so
// early reads and writes never fail; those values are not kept.
//
// Keys are byte strings without NUL bytes (a key holding one reads as the default and is not
// written). All members may be called from any thread.
class SettingsStore {
 public:
  static SettingsStore& getInstance();

  // Opens (creating it and its folder if needed) the database at path; closes any open one first.
  // Returns false only when no store can be kept at path even after moving a damaged file aside,
  // or when the file is busy or the disk fails; the store then runs in memory and says why in one
  // log line.
  bool open(const std::string& path);
  void close();
  // True while a database file is open (not the in-memory stand-in).
  bool isOpen() const;
  // The file in use; "" when in memory.
  const std::string& getPath() const;

  int getIntegerForKey(const std::string& key, int defaultValue = 0);
  void setIntegerForKey(const std::string& key, int value);
  // A flag read as an integer is 0 or 1; an integer read as a flag is true when non-zero.
  bool getBoolForKey(const std::string& key, bool defaultValue = false);
  void setBoolForKey(const std::string& key, bool value);
  bool hasKey(const std::string& key);
  void removeKey(const std::string& key);

  struct Entry {
    std::string key;
    bool isBool;
    int value;  // 0 or 1 when isBool
    bool operator==(const Entry&) const = default;
  };
  // Every key present, sorted by key (byte order).
  std::vector<Entry> snapshot();

  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;
  ~SettingsStore();

 private:
  SettingsStore();
  struct Db;
  struct Value;

  Db* db();  // the open database, or a fresh in-memory one
  bool read(const std::string& key, Value& out);
  void write(const std::string& key, bool isBool, int value);

  mutable std::mutex _mutex;
  std::unique_ptr<Db> _db;
  std::string _path;
};

}  // namespace eng
