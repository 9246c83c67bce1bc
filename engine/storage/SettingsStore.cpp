/*
 * Keeps typed settings in one SQLite table and decides what to do when the file behind it is
 * damaged, locked or not writable. open() asks the file system first, then has Db::openFile judge
 * and prepare the file; a Verdict steers it to use the file, read it into memory through
 * Db::openCopy, move it aside with moveAside, or leave it. Getters and setters meet in read() and
 * write(), which run prepared statements on whatever db() returns: the opened database, or a
 * private in-memory one. They share one recursive mutex, and transaction() leaves its depth and
 * failure flag in members that the setters consult.
 */
#include "engine/storage/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

namespace {
// The browser keeps files in memory; each saved change is copied to IndexedDB (the page's
// qvFlushStore). Elsewhere the file system has it already.
void flushToBrowserStorage() {
#ifdef __EMSCRIPTEN__
  // A page that defines no qvFlushStore is passed over, so the call then does nothing.
  EM_ASM({ if (Module["qvFlushStore"]) Module["qvFlushStore"](); });
#endif
}
}  // namespace

namespace {

// Marks a database file as ours ("QVST") and says which layout it has.
constexpr int kApplicationId = 0x51565354;
// createSchema writes this number into user_version and judge accepts no other, so a file carrying
// a different number is treated as Damaged and renamed.
constexpr int kSchemaVersion = 1;
// Compared word for word with what the file holds, so keep it byte-identical across versions; a
// new layout needs a new kSchemaVersion and a migration.
constexpr const char* kCreateTable =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL CHECK (type IN (0, 1)), "
    "value INTEGER NOT NULL) WITHOUT ROWID";
// These two numbers are stored in the type column and repeated in the CHECK of kCreateTable, so
// renumbering them would change the meaning of existing files.
constexpr int kTypeInteger = 0;
constexpr int kTypeBool = 1;

// How long a call waits for a lock another process holds before it fails.
constexpr int kBusyTimeoutMs = 100;

// What became of an attempt to open a file: usable; damaged (move it aside and start again);
// usable for reading only; or failed for a reason that says nothing about the file (busy, out of
// memory, disk error), in which case the file is left alone.
enum class Verdict { Ok, Damaged, ReadOnly, Failed };

// Sorts a result code by its low byte, because extended codes carry detail in the higher bits. For
// example SQLITE_IOERR_READ is 266, and 266 & 0xFF is 10, plain SQLITE_IOERR, which lands in the
// default branch as Failed. Codes not listed also end as Failed, the verdict that leaves an
// existing file alone.
Verdict verdictFor(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return Verdict::Damaged;
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return Verdict::ReadOnly;
    default:
      return Verdict::Failed;
  }
}

// Uses lstat, so a link counts as present even when its target is gone; moveAside relies on this
// to avoid taking a name that a dangling link occupies.
bool pathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The connection's own message has more detail, but SQLite may leave the handle null when an open
// fails for lack of memory; the generic text for rc serves then.
std::string errorText(sqlite3* db, int rc) {
  if (db) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

}  // namespace

// One row without its key. For a flag, read() reduces value to 0 or 1.
struct SettingsStore::Value {
  bool isBool = false;
  int64_t value = 0;
};

// Owns one SQLite connection and the statements prepared on it. Instances are built by openFile,
// openCopy or openMemory, which hand one out only after prepareAll has succeeded, so the store can
// use the statements without null checks.
struct SettingsStore::Db {
  sqlite3* handle = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* has = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* all = nullptr;

  Db() = default;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db() {
    // Statements go before the connection they belong to. Slots that were not prepared are still
    // null, which sqlite3_finalize accepts, so a half-built Db can be destroyed as well.
    for (sqlite3_stmt* s : {get, put, has, erase, all}) sqlite3_finalize(s);
    if (handle) sqlite3_close_v2(handle);
  }

  // Runs a statement that returns at most one interesting value in its first row (a pragma).
  // Returns the SQLite result code; the first column of the first row goes to firstRow.
  int queryText(const char* sql, std::string* firstRow) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (first && firstRow) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        *firstRow = text ? reinterpret_cast<const char*>(text) : "";
      }
      first = false;
    }
    sqlite3_finalize(stmt);
    // SQLITE_DONE is the normal end of stepping; it becomes SQLITE_OK so that callers have one
    // success value to compare with.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // Reads the number through its text form. A query without rows leaves the text empty, which
  // parses as 0; on an error, out keeps its former value.
  int queryInt(const char* sql, int64_t& out) {
    std::string text;
    const int rc = queryText(sql, &text);
    if (rc == SQLITE_OK) out = std::strtoll(text.c_str(), nullptr, 10);
    return rc;
  }

  // Needs the kv table to exist, since SQLite checks table names while preparing; createSchema
  // therefore comes first for a blank database. If one statement fails, those already prepared
  // stay in their slots and ~Db releases them.
  int prepareAll() {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&get, "SELECT type, value FROM kv WHERE key = ?1"},
        {&put,
         "INSERT INTO kv (key, type, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&has, "SELECT 1 FROM kv WHERE key = ?1"},
        {&erase, "DELETE FROM kv WHERE key = ?1"},
        {&all, "SELECT key, type, value FROM kv ORDER BY key"},
    };
    for (const auto& [slot, sql] : statements) {
      const int rc = sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
      if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
  }

  // Table, application id and version are set in one transaction, so a process that dies halfway
  // leaves a blank file rather than one judge would reject. IMMEDIATE takes the write lock at the
  // start.
  int createSchema() {
    const std::string sql = std::string("BEGIN IMMEDIATE; ") + kCreateTable + "; PRAGMA application_id = " +
                            std::to_string(kApplicationId) + "; PRAGMA user_version = " +
                            std::to_string(kSchemaVersion) + "; COMMIT;";
    const int rc = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr);
    // sqlite3_exec stops at the first error and may leave the transaction open, so it is ended
    // here. If BEGIN itself failed there is nothing to roll back, and the result of this call is
    // not looked at.
    if (rc != SQLITE_OK) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
  }

  // Opens and checks the database file at path. Damaged or Failed come with a short reason.
  static Verdict openFile(const std::string& path, std::unique_ptr<Db>& out, std::string& reason) {
    out.reset();
    // Has to be asked before sqlite3_open_v2, which may create the file. It keeps a file that was
    // not there before from being called Damaged below.
    const bool existed = pathExists(path);
    auto db = std::make_unique<Db>();
    int rc = sqlite3_open_v2(path.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      reason = errorText(db->handle, rc);
      const Verdict v = verdictFor(rc);
      return existed || v != Verdict::Damaged ? v : Verdict::Failed;
    }
    sqlite3_extended_result_codes(db->handle, 1);
    sqlite3_busy_timeout(db->handle, kBusyTimeoutMs);
    // While the file is being judged, closing must not fold a leftover log into it: if it turns
    // out damaged, it is kept exactly as found.
    sqlite3_db_config(db->handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // SQLite can fall back to a read-only connection although read-write was asked for, and still
    // report success. Caught here, the file goes to openCopy before anything tries to write to it.
    if (sqlite3_db_readonly(db->handle, "main") == 1) {
      reason = "file is read-only";
      return Verdict::ReadOnly;
    }

    auto failed = [&](int code, const char* what) {
      reason = *what ? std::string(what) + ": " + errorText(db->handle, code) : errorText(db->handle, code);
      return verdictFor(code);
    };

    bool blank = false;
    // Judging comes before the journal mode is changed, because that change can write to the file,
    // and a file found Damaged must stay as it was.
    const Verdict judged = db->judge(reason, blank);
    if (judged != Verdict::Ok) return judged;

    std::string mode;
    if ((rc = db->queryText("PRAGMA journal_mode = WAL", &mode)) != SQLITE_OK) return failed(rc, "journal mode");
    if (mode != "wal") log("settings store %s: write-ahead log unavailable, using journal mode %s", path.c_str(), mode.c_str());
    if ((rc = db->queryText("PRAGMA synchronous = FULL", nullptr)) != SQLITE_OK) return failed(rc, "sync mode");
    // A blank file gets its table here, between the journal settings and prepareAll, which needs
    // that table.
    if (blank && (rc = db->createSchema()) != SQLITE_OK) return failed(rc, "creating the table");
    if ((rc = db->prepareAll()) != SQLITE_OK) return failed(rc, "preparing statements");
    // The file has passed, so closing may fold the log into it again. openCopy benefits from this:
    // without a leftover log it can read the main file by itself. Each earlier return leaves the
    // folding switched off.
    sqlite3_db_config(db->handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    out = std::move(db);
    return Verdict::Ok;
  }

  // Gives the store a database with the same table and statements as a file, so read() and write()
  // need no separate path for memory. Returns null if any step fails.
  static std::unique_ptr<Db> openMemory() {
    auto db = std::make_unique<Db>();
    if (sqlite3_open_v2(":memory:", &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        db->createSchema() != SQLITE_OK || db->prepareAll() != SQLITE_OK) {
      return nullptr;
    }
    return db;
  }

  // Reads the file at path without writing anything beside it, checks it like openFile and
  // copies its values into memory, where the run's changes go.
  static Verdict openCopy(const std::string& path, std::unique_ptr<Db>& out, std::string& reason) {
    out.reset();
    auto file = std::make_unique<Db>();
    // With no write-ahead log left beside it (the game folds it in when it closes) the file holds
    // every value and is read as it stands, so nothing is made beside it; a log with frames in
    // it needs SQLite's index, which it makes if it can.
    struct stat wal;
    // An empty log file holds no frames and counts as no log, so the immutable route below is
    // still taken.
    const bool logged = ::stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
    int rc;
    if (logged) {
      rc = sqlite3_open_v2(path.c_str(), &file->handle, SQLITE_OPEN_READONLY, nullptr);
    } else {
      // immutable=1 tells SQLite that the file cannot change, so it takes no locks and looks for
      // no log. That would miss values still in a log, which is why this branch is for files
      // without one.
      const std::string uri = "file:" + uriEscaped(path) + "?immutable=1";
      rc = sqlite3_open_v2(uri.c_str(), &file->handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    }
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(file->handle, 1);
      sqlite3_busy_timeout(file->handle, kBusyTimeoutMs);
    }
    if (rc != SQLITE_OK) {
      reason = errorText(file->handle, rc);
      // ReadOnly is turned into Failed: this is already the read-only route, and open() has no
      // further fallback for that verdict.
      return verdictFor(rc) == Verdict::Damaged ? Verdict::Damaged : Verdict::Failed;
    }
    bool blank = false;
    const Verdict v = file->judge(reason, blank);
    if (v != Verdict::Ok) return v;
    auto mem = std::make_unique<Db>();
    if (sqlite3_open_v2(":memory:", &mem->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      reason = "out of memory";
      return Verdict::Failed;
    }
    // Copies whole pages, so the table, application id and version arrive together with the
    // values. Errors of the backup are recorded on the destination connection, hence mem->handle
    // in the message below.
    sqlite3_backup* copy = sqlite3_backup_init(mem->handle, "main", file->handle, "main");
    if (copy) sqlite3_backup_step(copy, -1);
    rc = sqlite3_backup_finish(copy);
    if (!copy || rc != SQLITE_OK) {
      reason = "copying the values: " + errorText(mem->handle, rc);
      return verdictFor(rc) == Verdict::Damaged ? Verdict::Damaged : Verdict::Failed;
    }
    // Copying a blank file yields a database without the kv table, so it is created before
    // prepareAll refers to it.
    if ((blank && (rc = mem->createSchema()) != SQLITE_OK) || (rc = mem->prepareAll()) != SQLITE_OK) {
      reason = errorText(mem->handle, rc);
      return Verdict::Failed;
    }
    // Hands out the memory database; the connection to the file closes when file goes out of
    // scope, so later changes cannot reach the disk.
    out = std::move(mem);
    return Verdict::Ok;
  }

  // Escapes the characters that have a meaning in a URI: '?' would start the parameters, '#' would
  // end the path and '%' would start an escape. For example "a#b" becomes "a%23b"; buf holds those
  // three characters and the terminating NUL.
  static std::string uriEscaped(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
      if (c == '%' || c == '?' || c == '#') {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%%%02X", c);
        out += buf;
      } else {
        out += static_cast<char>(c);
      }
    }
    return out;
  }

  // The checks every file goes through: its integrity and that it holds our table (or nothing).
  Verdict judge(std::string& reason, bool& blank) {
    auto failed = [&](int code, const char* what) {
      reason = *what ? std::string(what) + ": " + errorText(handle, code) : errorText(handle, code);
      // Narrower than verdictFor: a ReadOnly answer becomes Failed here, so trouble met while
      // judging either condemns the file for corruption or leaves it in place.
      return verdictFor(code) == Verdict::Damaged ? Verdict::Damaged : Verdict::Failed;
    };
    std::string check;
    int rc = queryText("PRAGMA integrity_check", &check);
    if (rc != SQLITE_OK) return failed(rc, "");
    if (check != "ok") {
      reason = "integrity check failed: " + check;
      return Verdict::Damaged;
    }
    int64_t objects = 0, appId = 0, version = 0;
    if ((rc = queryInt("SELECT count(*) FROM sqlite_master", objects)) != SQLITE_OK ||
        (rc = queryInt("PRAGMA application_id", appId)) != SQLITE_OK ||
        (rc = queryInt("PRAGMA user_version", version)) != SQLITE_OK) {
      return failed(rc, "reading the schema");
    }
    // A new or empty database has no objects and both numbers at 0. An empty one that carries some
    // other id or version is not blank, and the comparison below turns it away.
    blank = objects == 0 && appId == 0 && version == 0;
    if (!blank) {
      std::string tableSql;
      if ((rc = queryText("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'kv'", &tableSql)) !=
          SQLITE_OK) {
        return failed(rc, "reading the schema");
      }
      // Exactly one object is expected because a WITHOUT ROWID table gets no separate schema entry
      // for its primary key. An extra index or table makes objects 2 and the file is refused.
      if (appId != kApplicationId || version != kSchemaVersion || objects != 1 || tableSql != kCreateTable) {
        reason = "not a settings store of this layout";
        return Verdict::Damaged;
      }
    }
    return Verdict::Ok;
  }
};

namespace {

// Renames path (and any log files beside it) to a free "<path>.damaged-<time>[-n]" name.
bool moveAside(const std::string& path, std::string& newName, std::string& error) {
  const std::string base = path + ".damaged-" + std::to_string(Clock::now());
  newName = base;
  // A name is free when neither it nor its -wal and -shm forms are taken, so the companions can
  // follow under the same name. If base is taken, base-1 is tried, then base-2 and so on.
  for (int n = 1; pathExists(newName) || pathExists(newName + "-wal") || pathExists(newName + "-shm"); ++n) {
    newName = base + "-" + std::to_string(n);
  }
  // The main file moves first; if that fails, its companions have not been touched and still
  // belong to it.
  if (std::rename(path.c_str(), newName.c_str()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  // SQLite finds a log by adding the suffix to the database name. A log left behind would be
  // picked up by the fresh store made at path, and the damaged file would lose the values in it.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = path + suffix;
    if (pathExists(side)) std::rename(side.c_str(), (newName + suffix).c_str());
  }
  return true;
}

// Log files that SQLite made beside a file while judging it: removed again when the file turns
// out damaged, so the moved-aside file is not followed by empty companions.
struct SideFiles {
  bool had[2];
  // Must be constructed before SQLite opens path, since it records which companions were there
  // already; removeNew spares those.
  explicit SideFiles(const std::string& path) : _path(path) {
    had[0] = pathExists(path + "-wal");
    had[1] = pathExists(path + "-shm");
  }
  void removeNew() const {
    const char* suffixes[2] = {"-wal", "-shm"};
    for (int i = 0; i < 2; ++i) {
      if (!had[i]) ::unlink((_path + suffixes[i]).c_str());
    }
  }

 private:
  std::string _path;
};

// std::string can hold a NUL byte, but SQL text with one inside behaves unpredictably in SQLite,
// so such keys are stopped before they are bound.
bool validKey(const std::string& key) { return key.find('\0') == std::string::npos; }

// Saturates instead of cutting off high bits: 3000000000 reads as 2147483647, where a plain cast
// would give a negative number.
int clampToInt(int64_t v) {
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

// Resets a cached statement when the call that used it ends.
struct StatementUse {
  sqlite3_stmt* stmt;
  ~StatementUse() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

// SQLITE_STATIC means SQLite does not copy the bytes, so key must outlive the binding. Callers
// declare a StatementUse first, which clears the binding before the caller's key can go away.
void bindKey(sqlite3_stmt* stmt, const std::string& key) {
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

// A bare file name has an empty parent, which access() could not check: "settings.db" gives ".",
// "data/settings.db" gives "data".
std::string folderOf(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

}  // namespace

SettingsStore& SettingsStore::getInstance() {
  static SettingsStore instance;
  return instance;
}

// Defined here, where Db is a complete type, because destroying the unique_ptr to it requires
// that.
SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

bool SettingsStore::open(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  // State of the previous store goes first, so the early returns below leave no database and an
  // empty path. The next call that needs one then gets a memory database from db().
  _db.reset();
  _path.clear();
  _readOnly = false;
  _mustStop = false;
  _reported.clear();
  _transactionDepth = 0;
  if (path.empty()) {
    log("settings store: no file name given; keeping settings in memory only");
    return false;
  }
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // The error code is not examined; a folder that could not be made is caught by the access check
  // on it further down.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);

  // First what the file system says, before SQLite is given a chance to create anything.
  struct stat link;
  // lstat looks at the name itself and stat at what it leads to. Present but not reachable
  // therefore singles out a broken link, through which SQLite could otherwise create a new file.
  const bool present = ::lstat(path.c_str(), &link) == 0;
  struct stat target;
  const bool reachable = ::stat(path.c_str(), &target) == 0;
  if (present && !reachable) {
    std::string to = std::filesystem::read_symlink(path, ec).string();
    log("settings store %s cannot be read: it is a link to %s, which is not there (%s); left as it is", path.c_str(),
        to.c_str(), std::strerror(ENOENT));
    _mustStop = true;
    return false;
  }
  const bool folderInPlace = present && S_ISDIR(target.st_mode);
  if (present && !folderInPlace && ::access(path.c_str(), R_OK) != 0) {
    log("settings store %s cannot be read (%s); left as it is", path.c_str(), std::strerror(errno));
    _mustStop = true;
    return false;
  }
  const std::string folder = folderOf(path);
  if (!present && ::access(folder.c_str(), W_OK) != 0) {
    log("settings store %s cannot be created (%s: %s); keeping settings for this run only", path.c_str(),
        folder.c_str(), std::strerror(errno));
    return false;
  }
  std::string unwritable;
  // The folder matters as much as the file, since SQLite makes its -wal and -shm files there. A
  // writable file in a folder that is not writable is therefore handled as read-only.
  if (!folderInPlace && ::access(folder.c_str(), W_OK) != 0) {
    unwritable = "folder " + folder + ": " + std::strerror(errno);
  } else if (!folderInPlace && present && ::access(path.c_str(), W_OK) != 0) {
    unwritable = std::string("file: ") + std::strerror(errno);
  }
  const bool writable = unwritable.empty();

  std::unique_ptr<Db> db;
  std::string reason;
  // Taken before openFile, so companions made during judging can be told from those found.
  const SideFiles sides(path);
  Verdict verdict = writable ? Db::openFile(path, db, reason) : Verdict::ReadOnly;
  // Overrides whatever openFile said about the folder, so that it takes the move-aside route like
  // a damaged file.
  if (folderInPlace) {
    verdict = Verdict::Damaged;
    reason = "a folder stands in its place";
  }
  if (verdict == Verdict::ReadOnly) {
    db.reset();
    if (writable) sides.removeNew();
    if (!present) {
      log("settings store %s cannot be created (%s); keeping settings for this run only", path.c_str(),
          reason.c_str());
      return false;
    }
    // The cause is saved before openCopy is handed the same reason string. If openFile was
    // skipped, reason is still empty and unwritable has the explanation.
    const std::string why = writable ? reason : unwritable;
    verdict = Db::openCopy(path, db, reason);
    if (verdict == Verdict::Ok) {
      log("settings store %s cannot be written (%s); playing on with its values, changes are kept for this run only",
          path.c_str(), why.c_str());
      _db = std::move(db);
      _path = path;
      _readOnly = true;
      return true;
    }
  }
  // Also reached when openCopy found the damage, not just openFile.
  if (verdict == Verdict::Damaged) {
    db.reset();  // let go of the damaged file before moving it
    sides.removeNew();
    std::string newName, error;
    if (!moveAside(path, newName, error)) {
      log("settings store %s is damaged (%s) and cannot be moved aside (%s); keeping settings in memory only",
          path.c_str(), reason.c_str(), error.c_str());
      return false;
    }
    std::string freshReason;
    // One more attempt at the now free name. Nothing is there, so openFile finds a blank database
    // and creates the table.
    verdict = Db::openFile(path, db, freshReason);
    if (verdict != Verdict::Ok) {
      log("settings store %s is damaged (%s); moved it aside to %s, but a fresh store cannot be made (%s); "
          "keeping settings in memory only",
          path.c_str(), reason.c_str(), newName.c_str(), freshReason.c_str());
      return false;
    }
    log("settings store %s is damaged (%s); moved it aside to %s and started a fresh store", path.c_str(),
        reason.c_str(), newName.c_str());
  } else if (verdict != Verdict::Ok) {
    db.reset();
    // A file that was there before is kept and the caller is told to stop. Otherwise what lies at
    // path came from this attempt, so it is removed together with its new companions.
    if (present) {
      log("settings store %s cannot be opened (%s); left as it is", path.c_str(), reason.c_str());
      _mustStop = true;
    } else {
      sides.removeNew();
      ::unlink(path.c_str());
      log("settings store %s cannot be created (%s); keeping settings for this run only", path.c_str(),
          reason.c_str());
    }
    return false;
  }
  _db = std::move(db);
  _path = path;
  return true;
}

void SettingsStore::close() {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  _db.reset();
  _path.clear();
  _readOnly = false;
  _reported.clear();
  _transactionDepth = 0;
}

bool SettingsStore::isOpen() const {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  // _db alone would not do, because db() also fills it with a memory database while _path is
  // empty.
  return _db && !_path.empty();
}

bool SettingsStore::isReadOnly() const {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  return _readOnly;
}

bool SettingsStore::mustStop() const {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  return _mustStop;
}

const std::string& SettingsStore::getPath() const { return _path; }

bool SettingsStore::lockAgainstOtherCopies(const std::string& path, std::string& error) {
  // The descriptor stays open (and the lock held) until the process ends.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for the other
  // process to end.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? "another copy of the game is using it" : std::strerror(errno);
    ::close(fd);
    return false;
  }
  return true;
}

// Expects _mutex to be held, as it may create the database. Null means that not even a memory
// database could be made, so callers check for it.
SettingsStore::Db* SettingsStore::db() {
  if (!_db) _db = Db::openMemory();
  return _db.get();
}

void SettingsStore::reportFailure(const std::string& key, const std::string& what) {
  // insert reports false for a key already in the set, which keeps a setter failing over and over
  // from filling the log.
  if (!_reported.insert(key).second) return;
  log("settings store %s: cannot %s \"%s\": %s", _path.c_str(), what.c_str(), key.c_str(),
      _db ? sqlite3_errmsg(_db->handle) : "no store");
}

bool SettingsStore::read(const std::string& key, Value& out) {
  Db* d = db();
  if (!d || !validKey(key)) return false;
  StatementUse use{d->get};
  bindKey(d->get, key);
  const int rc = sqlite3_step(d->get);
  if (rc == SQLITE_ROW) {
    out.isBool = sqlite3_column_int(d->get, 0) == kTypeBool;
    const int64_t v = sqlite3_column_int64(d->get, 1);
    // The table's CHECK limits type but not value, so a flag stored as 7 is brought down to 1
    // here.
    out.value = out.isBool ? (v != 0 ? 1 : 0) : v;
    return true;
  }
  // SQLITE_DONE just means there is no such key. A real error is logged, yet the getter returns
  // its default in both cases.
  if (rc != SQLITE_DONE) {
    log("settings store %s: cannot read \"%s\": %s", _path.c_str(), key.c_str(), sqlite3_errmsg(d->handle));
  }
  return false;
}

void SettingsStore::write(const std::string& key, bool isBool, int64_t value) {
  Db* d = db();
  if (!d) return;
  if (!validKey(key)) {
    log("settings store %s: refusing a key with a NUL byte", _path.c_str());
    return;
  }
  // Once a write of the transaction has failed, the whole of it will be rolled back, so later
  // writes are skipped and the first error is the one reported.
  if (_transactionDepth > 0 && _transactionFailed) return;
  StatementUse use{d->put};
  bindKey(d->put, key);
  sqlite3_bind_int(d->put, 2, isBool ? kTypeBool : kTypeInteger);
  sqlite3_bind_int64(d->put, 3, value);
  if (sqlite3_step(d->put) != SQLITE_DONE) {
    if (_transactionDepth > 0) {
      _transactionFailed = true;
      // The message is copied now because the later ROLLBACK would replace the connection's last
      // error.
      _transactionError = "\"" + key + "\": " + sqlite3_errmsg(d->handle);
    } else {
      reportFailure(key, "write");
    }
    return;
  }
  // Inside a transaction the flush waits for transaction() to commit, so the browser copy is not
  // made from half of it.
  if (_transactionDepth == 0) flushToBrowserStorage();
  // _reported has a second use here: with a read-only file it remembers which keys had their
  // notice. With a writable one, a successful write clears the key so that a later failure is
  // logged again.
  if (_readOnly && _reported.insert(key).second) {
    log("settings store %s is read-only: \"%s\" is kept for this run only", _path.c_str(), key.c_str());
  } else if (!_readOnly) {
    _reported.erase(key);
  }
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  Value v;
  return read(key, v) ? clampToInt(v.value) : defaultValue;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  write(key, false, value);
}

int64_t SettingsStore::getInteger64ForKey(const std::string& key, int64_t defaultValue) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  Value v;
  return read(key, v) ? v.value : defaultValue;
}

void SettingsStore::setInteger64ForKey(const std::string& key, int64_t value) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  write(key, false, value);
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  Value v;
  return read(key, v) ? v.value != 0 : defaultValue;
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  write(key, true, value ? 1 : 0);
}

// A failed lookup also answers false, the same as a missing key.
bool SettingsStore::hasKey(const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  Db* d = db();
  if (!d || !validKey(key)) return false;
  StatementUse use{d->has};
  bindKey(d->has, key);
  return sqlite3_step(d->has) == SQLITE_ROW;
}

void SettingsStore::removeKey(const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  Db* d = db();
  if (!d || !validKey(key)) return;
  if (_transactionDepth > 0 && _transactionFailed) return;
  StatementUse use{d->erase};
  bindKey(d->erase, key);
  // Deleting a key that does not exist still ends in SQLITE_DONE and counts as success.
  if (sqlite3_step(d->erase) != SQLITE_DONE) {
    if (_transactionDepth > 0) {
      _transactionFailed = true;
      _transactionError = "\"" + key + "\": " + sqlite3_errmsg(d->handle);
    } else {
      reportFailure(key, "remove");
    }
  } else if (_transactionDepth == 0) {
    flushToBrowserStorage();
  }
}

bool SettingsStore::transaction(const char* what, const std::function<void()>& writes) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  // A nested call runs inside the outer BEGIN and neither commits nor rolls back. Its true means
  // that nothing has failed so far; the outer commit can still fail. The mutex is recursive, so
  // writes can call setters on this thread.
  if (_transactionDepth > 0) {
    writes();
    return !_transactionFailed;
  }
  Db* d = db();
  if (!d) return false;
  // IMMEDIATE asks for the write lock now, so a lock held by another process shows up before
  // writes has run at all.
  if (sqlite3_exec(d->handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    log("settings store %s: %s not saved, nothing of it was written: %s", _path.c_str(), what,
        sqlite3_errmsg(d->handle));
    return false;
  }
  // From here until it returns to 0, setters record failures in the members instead of logging
  // them, and leave out the browser flush.
  _transactionDepth = 1;
  _transactionFailed = false;
  _transactionError.clear();
  writes();
  _transactionDepth = 0;
  // A COMMIT that fails, for instance because the database is busy, can leave the transaction
  // open, so it joins the rollback path below.
  if (!_transactionFailed && sqlite3_exec(d->handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    _transactionFailed = true;
    _transactionError = sqlite3_errmsg(d->handle);
  }
  if (_transactionFailed) {
    sqlite3_exec(d->handle, "ROLLBACK", nullptr, nullptr, nullptr);
    log("settings store %s: %s not saved, nothing of it was written: %s", _path.c_str(), what,
        _transactionError.c_str());
    _transactionFailed = false;
    return false;
  }
  flushToBrowserStorage();
  return true;
}

std::vector<SettingsStore::Entry> SettingsStore::snapshot() {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  std::vector<Entry> entries;
  Db* d = db();
  if (!d) return entries;
  StatementUse use{d->all};
  int rc;
  while ((rc = sqlite3_step(d->all)) == SQLITE_ROW) {
    // Blob and length are read instead of a C string, so the key's length comes from SQLite. The
    // pointer can be null for an empty value and is valid until the next step, hence the copy.
    const auto* text = static_cast<const char*>(sqlite3_column_blob(d->all, 0));
    const int size = sqlite3_column_bytes(d->all, 0);
    Entry e;
    e.key.assign(text ? text : "", text ? static_cast<size_t>(size) : 0);
    e.isBool = sqlite3_column_int(d->all, 1) == kTypeBool;
    const int64_t v = sqlite3_column_int64(d->all, 2);
    e.value = e.isBool ? (v != 0 ? 1 : 0) : v;
    entries.push_back(std::move(e));
  }
  // An error in mid-list is logged, and the entries gathered before it are still returned.
  if (rc != SQLITE_DONE) {
    log("settings store %s: cannot list the keys: %s", _path.c_str(), sqlite3_errmsg(d->handle));
  }
  return entries;
}

}  // namespace eng
