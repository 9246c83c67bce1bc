#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace eng {

// Typed values by key (64-bit integers and flags), kept in an SQLite database file. The 32-bit
// getters read a larger value as the nearest end of their range.
//
// Every setter is its own transaction and is on disk when it returns (write-ahead log, full
// sync), so a process killed at any moment keeps every value whose setter had returned. Every
// getter reads the database; nothing is cached. A key never written reads as the caller's default.
//
// A database file that is damaged (SQLite calls it corrupt or not a database, it fails its
// integrity check, it holds tables that are not ours, or a folder stands in its place) is renamed
// to "<path>.damaged-<unix time>" (with "-<n>" added if that name is taken), reported in one log
// line, and a fresh store starts in its place. Nothing the player wrote is ever deleted.
//
// A good file is never called damaged for a reason outside it:
// - it can be read but not written (read-only file or folder, read-only disk): its values are
//   read once and play goes on with them; changes are kept for the run only, and the first
//   change of each key says so in one log line;
// - it cannot be read at all (no permission, a link to a file that is not there, busy, disk
//   error): open() fails, mustStop() is true and one log line names the file and the reason;
//   the file is left exactly as it is;
// - there is no file and none can be made (read-only folder): the store keeps its values in
//   memory for the run and says so in one line.
//
// A store locked by another process waits at most a tenth of a second per call, then the call
// fails with a log line (see also lockAgainstOtherCopies()).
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
  // Returns true when the file's values are in use (read-write, or read-only as above). False
  // when no store can be kept at path even after moving a damaged file aside, or the file cannot
  // be read; the store then runs in memory and says why in one log line.
  bool open(const std::string& path);
  void close();
  // True while a database file's values are in use (not the in-memory stand-in).
  bool isOpen() const;
  // True when the file was opened read-only: changes are kept for the run only.
  bool isReadOnly() const;
  // After an open() that returned false: true when a file is there that could not be read, so
  // playing on would look like lost progress; the caller should stop (the log line said why).
  bool mustStop() const;
  // The file in use; "" when in memory.
  const std::string& getPath() const;

  // Takes a lock that lasts as long as the process on the file or folder at path. Returns false
  // when another process holds it (a second copy of the game is running on the same store).
  static bool lockAgainstOtherCopies(const std::string& path, std::string& error);

  int getIntegerForKey(const std::string& key, int defaultValue = 0);
  void setIntegerForKey(const std::string& key, int value);
  int64_t getInteger64ForKey(const std::string& key, int64_t defaultValue = 0);
  void setInteger64ForKey(const std::string& key, int64_t value);
  // A flag read as an integer is 0 or 1; an integer read as a flag is true when non-zero.
  bool getBoolForKey(const std::string& key, bool defaultValue = false);
  void setBoolForKey(const std::string& key, bool value);
  bool hasKey(const std::string& key);
  void removeKey(const std::string& key);

  // Runs `writes` (calls of this store's setters, possibly mixed with reads, which see the writes
  // made so far) as one transaction: when it returns true every write is on disk; when false
  // none is (a later read gives what it gave before) and one log line names `what` and the
  // reason. Nested calls join the outer transaction.
  bool transaction(const char* what, const std::function<void()>& writes);

  struct Entry {
    std::string key;
    bool isBool;
    int64_t value;  // 0 or 1 when isBool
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
  void write(const std::string& key, bool isBool, int64_t value);
  // Logs a failed change of key once until a change of it succeeds again.
  void reportFailure(const std::string& key, const std::string& what);

  mutable std::recursive_mutex _mutex;
  std::unique_ptr<Db> _db;
  std::string _path;
  bool _readOnly = false;
  bool _mustStop = false;
  int _transactionDepth = 0;
  bool _transactionFailed = false;
  std::string _transactionError;
  std::set<std::string> _reported;
};

}  // namespace eng
