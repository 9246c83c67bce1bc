#include "engine/storage/SettingsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"

namespace eng {
namespace {

// Marks a database file as ours ("QVST") and says which layout it has.
constexpr int kApplicationId = 0x51565354;
constexpr int kSchemaVersion = 1;
// Compared word for word with what the file holds, so keep it byte-identical across versions; a
// new layout needs a new kSchemaVersion and a migration.
constexpr const char* kCreateTable =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL CHECK (type IN (0, 1)), "
    "value INTEGER NOT NULL) WITHOUT ROWID";
constexpr int kTypeInteger = 0;
constexpr int kTypeBool = 1;

// What became of an attempt to open a file: usable; damaged (move it aside and start again); or
// failed for a reason that says nothing about the file (busy, out of memory, disk error), in
// which case the file is left alone.
enum class Verdict { Ok, Damaged, Failed };

Verdict verdictFor(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
      return Verdict::Damaged;
    default:
      return Verdict::Failed;
  }
}

bool pathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string errorText(sqlite3* db, int rc) {
  if (db) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

}  // namespace

struct SettingsStore::Value {
  bool isBool = false;
  int value = 0;
};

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
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  int queryInt(const char* sql, int64_t& out) {
    std::string text;
    const int rc = queryText(sql, &text);
    if (rc == SQLITE_OK) out = std::strtoll(text.c_str(), nullptr, 10);
    return rc;
  }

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

  int createSchema() {
    const std::string sql = std::string("BEGIN IMMEDIATE; ") + kCreateTable + "; PRAGMA application_id = " +
                            std::to_string(kApplicationId) + "; PRAGMA user_version = " +
                            std::to_string(kSchemaVersion) + "; COMMIT;";
    const int rc = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
  }

  // Opens and checks the database file at path. Damaged or Failed come with a short reason.
  static Verdict openFile(const std::string& path, std::unique_ptr<Db>& out, std::string& reason) {
    out.reset();
    const bool existed = pathExists(path);
    auto db = std::make_unique<Db>();
    int rc = sqlite3_open_v2(path.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      reason = errorText(db->handle, rc);
      return existed && verdictFor(rc) == Verdict::Damaged ? Verdict::Damaged : Verdict::Failed;
    }
    sqlite3_extended_result_codes(db->handle, 1);
    sqlite3_busy_timeout(db->handle, 2000);
    // While the file is being judged, closing must not fold a leftover log into it: if it turns
    // out damaged, it is kept exactly as found.
    sqlite3_db_config(db->handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db->handle, "main") == 1) {
      reason = "file is read-only";
      return Verdict::Damaged;
    }

    auto failed = [&](int code, const char* what) {
      reason = *what ? std::string(what) + ": " + errorText(db->handle, code) : errorText(db->handle, code);
      return verdictFor(code);
    };

    std::string check;
    rc = db->queryText("PRAGMA integrity_check", &check);
    if (rc != SQLITE_OK) return failed(rc, "");
    if (check != "ok") {
      reason = "integrity check failed: " + check;
      return Verdict::Damaged;
    }

    int64_t objects = 0, appId = 0, version = 0;
    if ((rc = db->queryInt("SELECT count(*) FROM sqlite_master", objects)) != SQLITE_OK ||
        (rc = db->queryInt("PRAGMA application_id", appId)) != SQLITE_OK ||
        (rc = db->queryInt("PRAGMA user_version", version)) != SQLITE_OK) {
      return failed(rc, "reading the schema");
    }
    const bool blank = objects == 0 && appId == 0 && version == 0;
    if (!blank) {
      std::string tableSql;
      if ((rc = db->queryText("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'kv'", &tableSql)) !=
          SQLITE_OK) {
        return failed(rc, "reading the schema");
      }
      if (appId != kApplicationId || version != kSchemaVersion || objects != 1 || tableSql != kCreateTable) {
        reason = "not a settings store of this layout";
        return Verdict::Damaged;
      }
    }

    std::string mode;
    if ((rc = db->queryText("PRAGMA journal_mode = WAL", &mode)) != SQLITE_OK) return failed(rc, "journal mode");
    if (mode != "wal") log("settings store %s: write-ahead log unavailable, using journal mode %s", path.c_str(), mode.c_str());
    if ((rc = db->queryText("PRAGMA synchronous = FULL", nullptr)) != SQLITE_OK) return failed(rc, "sync mode");
    if (blank && (rc = db->createSchema()) != SQLITE_OK) return failed(rc, "creating the table");
    if ((rc = db->prepareAll()) != SQLITE_OK) return failed(rc, "preparing statements");
    sqlite3_db_config(db->handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    out = std::move(db);
    return Verdict::Ok;
  }

  static std::unique_ptr<Db> openMemory() {
    auto db = std::make_unique<Db>();
    if (sqlite3_open_v2(":memory:", &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        db->createSchema() != SQLITE_OK || db->prepareAll() != SQLITE_OK) {
      return nullptr;
    }
    return db;
  }
};

namespace {

// Renames path (and any log files beside it) to a free "<path>.damaged-<time>[-n]" name.
bool moveAside(const std::string& path, std::string& newName, std::string& error) {
  const std::string base = path + ".damaged-" + std::to_string(Clock::now());
  newName = base;
  for (int n = 1; pathExists(newName) || pathExists(newName + "-wal") || pathExists(newName + "-shm"); ++n) {
    newName = base + "-" + std::to_string(n);
  }
  if (std::rename(path.c_str(), newName.c_str()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = path + suffix;
    if (pathExists(side)) std::rename(side.c_str(), (newName + suffix).c_str());
  }
  return true;
}

bool validKey(const std::string& key) { return key.find('\0') == std::string::npos; }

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

void bindKey(sqlite3_stmt* stmt, const std::string& key) {
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

}  // namespace

SettingsStore& SettingsStore::getInstance() {
  static SettingsStore instance;
  return instance;
}

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

bool SettingsStore::open(const std::string& path) {
  std::lock_guard<std::mutex> lock(_mutex);
  _db.reset();
  _path.clear();
  if (path.empty()) {
    log("settings store: no file name given; keeping settings in memory only");
    return false;
  }
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);

  std::unique_ptr<Db> db;
  std::string reason;
  Verdict verdict = Db::openFile(path, db, reason);
  if (verdict == Verdict::Damaged) {
    db.reset();  // let go of the damaged file before moving it
    std::string newName, error;
    if (!moveAside(path, newName, error)) {
      log("settings store %s is damaged (%s) and cannot be moved aside (%s); keeping settings in memory only",
          path.c_str(), reason.c_str(), error.c_str());
      return false;
    }
    std::string freshReason;
    verdict = Db::openFile(path, db, freshReason);
    if (verdict != Verdict::Ok) {
      log("settings store %s is damaged (%s); moved it aside to %s, but a fresh store cannot be made (%s); "
          "keeping settings in memory only",
          path.c_str(), reason.c_str(), newName.c_str(), freshReason.c_str());
      return false;
    }
    log("settings store %s is damaged (%s); moved it aside to %s and started a fresh store", path.c_str(),
        reason.c_str(), newName.c_str());
  } else if (verdict == Verdict::Failed) {
    log("settings store %s cannot be opened (%s); keeping settings in memory only", path.c_str(), reason.c_str());
    return false;
  }
  _db = std::move(db);
  _path = path;
  return true;
}

void SettingsStore::close() {
  std::lock_guard<std::mutex> lock(_mutex);
  _db.reset();
  _path.clear();
}

bool SettingsStore::isOpen() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _db && !_path.empty();
}

const std::string& SettingsStore::getPath() const { return _path; }

SettingsStore::Db* SettingsStore::db() {
  if (!_db) _db = Db::openMemory();
  return _db.get();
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
    out.value = out.isBool ? (v != 0 ? 1 : 0) : clampToInt(v);
    return true;
  }
  if (rc != SQLITE_DONE) {
    log("settings store %s: cannot read \"%s\": %s", _path.c_str(), key.c_str(), sqlite3_errmsg(d->handle));
  }
  return false;
}

void SettingsStore::write(const std::string& key, bool isBool, int value) {
  Db* d = db();
  if (!d) return;
  if (!validKey(key)) {
    log("settings store %s: refusing a key with a NUL byte", _path.c_str());
    return;
  }
  StatementUse use{d->put};
  bindKey(d->put, key);
  sqlite3_bind_int(d->put, 2, isBool ? kTypeBool : kTypeInteger);
  sqlite3_bind_int(d->put, 3, value);
  if (sqlite3_step(d->put) != SQLITE_DONE) {
    log("settings store %s: cannot write \"%s\": %s", _path.c_str(), key.c_str(), sqlite3_errmsg(d->handle));
  }
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
  std::lock_guard<std::mutex> lock(_mutex);
  Value v;
  return read(key, v) ? v.value : defaultValue;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
  std::lock_guard<std::mutex> lock(_mutex);
  write(key, false, value);
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
  std::lock_guard<std::mutex> lock(_mutex);
  Value v;
  return read(key, v) ? v.value != 0 : defaultValue;
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
  std::lock_guard<std::mutex> lock(_mutex);
  write(key, true, value ? 1 : 0);
}

bool SettingsStore::hasKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(_mutex);
  Db* d = db();
  if (!d || !validKey(key)) return false;
  StatementUse use{d->has};
  bindKey(d->has, key);
  return sqlite3_step(d->has) == SQLITE_ROW;
}

void SettingsStore::removeKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(_mutex);
  Db* d = db();
  if (!d || !validKey(key)) return;
  StatementUse use{d->erase};
  bindKey(d->erase, key);
  if (sqlite3_step(d->erase) != SQLITE_DONE) {
    log("settings store %s: cannot remove \"%s\": %s", _path.c_str(), key.c_str(), sqlite3_errmsg(d->handle));
  }
}

std::vector<SettingsStore::Entry> SettingsStore::snapshot() {
  std::lock_guard<std::mutex> lock(_mutex);
  std::vector<Entry> entries;
  Db* d = db();
  if (!d) return entries;
  StatementUse use{d->all};
  int rc;
  while ((rc = sqlite3_step(d->all)) == SQLITE_ROW) {
    const auto* text = static_cast<const char*>(sqlite3_column_blob(d->all, 0));
    const int size = sqlite3_column_bytes(d->all, 0);
    Entry e;
    e.key.assign(text ? text : "", text ? static_cast<size_t>(size) : 0);
    e.isBool = sqlite3_column_int(d->all, 1) == kTypeBool;
    const int64_t v = sqlite3_column_int64(d->all, 2);
    e.value = e.isBool ? (v != 0 ? 1 : 0) : clampToInt(v);
    entries.push_back(std::move(e));
  }
  if (rc != SQLITE_DONE) {
    log("settings store %s: cannot list the keys: %s", _path.c_str(), sqlite3_errmsg(d->handle));
  }
  return entries;
}

}  // namespace eng
