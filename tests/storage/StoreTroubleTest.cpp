// The store when the file system is in the way: files and folders that cannot be read or
// written, links to nothing, a lock held by someone else, a disk with no room left; and the
// transactions and 64-bit values the game's moments and rewards rely on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/storage/SettingsStore.h"

namespace fs = std::filesystem;
using eng::SettingsStore;

namespace {

constexpr int64_t kNow = 1767225600;

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs fn in a child process, as an ordinary user when the tests run as root (root may read and
// write anything, so permissions would prove nothing), and returns what it printed.
std::string inChild(const std::function<std::string()>& fn) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const std::string out = fn();
    const ssize_t n = ::write(fds[1], out.data(), out.size());
    ::_exit(n == static_cast<ssize_t>(out.size()) ? 0 : 4);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += " [child failed: " + std::to_string(status) + "]";
  return out;
}

class StoreTroubleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-trouble-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ::chmod(dir_.c_str(), 0755);
    store().close();
    eng::Clock::set(std::make_shared<eng::ManualClock>(kNow));
    oldSink_ = eng::setLogSink([this](const std::string& line) { logs_.push_back(line); });
  }
  void TearDown() override {
    store().close();
    eng::setLogSink(oldSink_);
    eng::Clock::set(nullptr);
    for (const auto& e : fs::recursive_directory_iterator(dir_)) ::chmod(e.path().c_str(), 0755);
    fs::remove_all(dir_);
  }
  static SettingsStore& store() { return SettingsStore::getInstance(); }

  // A closed store in its own folder holding coin = 5 and cur_lv = 7.
  std::string savedStore(const std::string& name) {
    const std::string folder = dir_ + "/" + name;
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0777);
    const std::string path = folder + "/settings.db";
    EXPECT_TRUE(store().open(path));
    store().setIntegerForKey("coin", 5);
    store().setIntegerForKey("cur_lv", 7);
    store().close();
    return path;
  }

  std::string dir_;
  std::vector<std::string> logs_;
  eng::LogSink oldSink_;
};

// What a child saw: the open's result, the values read, a write and the log lines.
std::string openAndPlay(const std::string& path, std::vector<std::string>& logs) {
  SettingsStore& s = SettingsStore::getInstance();
  logs.clear();
  const bool opened = s.open(path);
  std::string out = std::string("open=") + (opened ? "1" : "0") + " ro=" + (s.isReadOnly() ? "1" : "0") +
                    " stop=" + (s.mustStop() ? "1" : "0") + " coin=" + std::to_string(s.getIntegerForKey("coin", -1));
  s.setIntegerForKey("coin", 9);
  s.setIntegerForKey("coin", 10);
  out += " after=" + std::to_string(s.getIntegerForKey("coin", -1));
  out += " logs=" + std::to_string(logs.size());
  for (const auto& l : logs) {
    if (l.find(path) == std::string::npos) out += " [line without the file name: " + l + "]";
  }
  s.close();
  return out;
}

TEST_F(StoreTroubleTest, AGoodFileThatCannotBeReadOrWrittenIsNeverCalledDamaged) {
  struct Case {
    const char* name;
    std::function<std::string()> make;  // returns the store path, set up
    const char* expected;
  };
  const std::vector<Case> cases = {
      // Read-only file: its values, the run's changes in memory, one line for opening and one for
      // the first unsaved change of "coin".
      {"read-only file",
       [&] {
         const std::string p = savedStore("ro-file");
         ::chmod(p.c_str(), 0444);
         return p;
       },
       "open=1 ro=1 stop=0 coin=5 after=10 logs=2"},
      // The folder is read-only, so no log can be made beside the file.
      {"read-only folder",
       [&] {
         const std::string p = savedStore("ro-folder");
         ::chmod(fs::path(p).parent_path().c_str(), 0555);
         return p;
       },
       "open=1 ro=1 stop=0 coin=5 after=10 logs=2"},
      // Nobody may read it (or it belongs to someone else): stop, with one line.
      {"unreadable file",
       [&] {
         const std::string p = savedStore("unreadable");
         ::chmod(p.c_str(), 0000);
         return p;
       },
       "open=0 ro=0 stop=1 coin=-1 after=10 logs=1"},
      // The storage the link points to is not mounted.
      {"link to nothing",
       [&] {
         fs::create_directory(dir_ + "/link");
         ::chmod((dir_ + "/link").c_str(), 0777);
         fs::create_symlink(dir_ + "/unmounted/settings.db", dir_ + "/link/settings.db");
         return dir_ + "/link/settings.db";
       },
       "open=0 ro=0 stop=1 coin=-1 after=10 logs=1"},
      // No file yet and none can be made: play on in memory, one line.
      {"read-only folder, no file",
       [&] {
         fs::create_directory(dir_ + "/empty-ro");
         ::chmod((dir_ + "/empty-ro").c_str(), 0555);
         return dir_ + "/empty-ro/settings.db";
       },
       "open=0 ro=0 stop=0 coin=-1 after=10 logs=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.make();
    const std::string folder = fs::path(path).parent_path().string();
    const std::vector<std::string> before = listing(folder);
    const std::string bytes = readBytes(path);
    const std::string seen = inChild([&] { return openAndPlay(path, logs_); });
    EXPECT_EQ(seen, c.expected);
    // Nothing renamed, nothing made beside it, not a byte changed.
    EXPECT_EQ(listing(folder), before);
    EXPECT_EQ(readBytes(path), bytes);
  }
  // The good file, once it may be written again, still holds its values.
  ::chmod((dir_ + "/ro-file/settings.db").c_str(), 0644);
  ASSERT_TRUE(store().open(dir_ + "/ro-file/settings.db"));
  EXPECT_FALSE(store().isReadOnly());
  EXPECT_EQ(store().getIntegerForKey("coin"), 5);
  EXPECT_EQ(store().getIntegerForKey("cur_lv"), 7);
}

TEST_F(StoreTroubleTest, MomentsAreSixtyFourBitAndOldValuesReadTheSame) {
  const std::string path = savedStore("wide");
  ASSERT_TRUE(store().open(path));
  // A value written as 32 bits reads the same as 64 bits, and back.
  EXPECT_EQ(store().getInteger64ForKey("coin"), 5);
  const int64_t after2038 = int64_t{INT32_MAX} + 1;
  for (int64_t v : {after2038, INT64_MAX, INT64_MIN, int64_t{-1}}) {
    store().setInteger64ForKey("hpt", v);
    EXPECT_EQ(store().getInteger64ForKey("hpt"), v);
  }
  // The 32-bit getter reads a wider value as the nearest end.
  store().setInteger64ForKey("hpt", after2038);
  EXPECT_EQ(store().getIntegerForKey("hpt"), INT_MAX);
  store().setInteger64ForKey("hpt", INT64_MIN);
  EXPECT_EQ(store().getIntegerForKey("hpt"), INT_MIN);
  store().setInteger64ForKey("hpt", after2038 * 3);
  store().close();
  ASSERT_TRUE(store().open(path));
  EXPECT_EQ(store().getInteger64ForKey("hpt"), after2038 * 3);
  EXPECT_EQ(store().snapshot().front(), (SettingsStore::Entry{"coin", false, 5}));
}

TEST_F(StoreTroubleTest, ATransactionWritesAllOrNothing) {
  const std::string path = savedStore("tx");
  ASSERT_TRUE(store().open(path));
  EXPECT_TRUE(store().transaction("a win", [] {
    store().setIntegerForKey("coin", 105);
    EXPECT_EQ(store().getIntegerForKey("coin"), 105);  // reads see the writes so far
    EXPECT_TRUE(store().transaction("inner", [] { store().setBoolForKey("flag", true); }));
    store().setIntegerForKey("lv_star_1", 3);
  }));
  EXPECT_TRUE(logs_.empty());
  store().close();
  ASSERT_TRUE(store().open(path));
  EXPECT_EQ(store().getIntegerForKey("coin"), 105);
  EXPECT_TRUE(store().getBoolForKey("flag"));
  EXPECT_EQ(store().getIntegerForKey("lv_star_1"), 3);

  // The disk has no room left: none of the writes lands, and one line says so.
  const std::string seen = inChild([&] {
    logs_.clear();
    ::signal(SIGXFSZ, SIG_IGN);
    const off_t used = static_cast<off_t>(fs::file_size(path + "-wal"));
    const rlimit full{static_cast<rlim_t>(used), static_cast<rlim_t>(used)};
    ::setrlimit(RLIMIT_FSIZE, &full);
    const bool ok = store().transaction("a win", [] {
      for (int i = 0; i < 300; ++i) store().setIntegerForKey("filler_" + std::to_string(i), i);
      store().setIntegerForKey("coin", 999);
    });
    return std::string(ok ? "saved" : "refused") + " coin=" + std::to_string(store().getIntegerForKey("coin")) +
           " filler=" + (store().hasKey("filler_0") ? "1" : "0") + " logs=" + std::to_string(logs_.size()) +
           (logs_.empty() ? "" : " " + std::string(logs_[0].find("a win") != std::string::npos ? "named" : "unnamed"));
  });
  EXPECT_EQ(seen, "refused coin=105 filler=0 logs=1 named");
  store().close();
  ASSERT_TRUE(store().open(path));
  EXPECT_EQ(store().getIntegerForKey("coin"), 105);
  EXPECT_FALSE(store().hasKey("filler_0"));
}

TEST_F(StoreTroubleTest, ALockedStoreFailsVisiblyAndASecondCopyIsTurnedAway) {
  const std::string path = savedStore("locked");
  ASSERT_TRUE(store().open(path));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  store().setIntegerForKey("coin", 6);
  store().setIntegerForKey("coin", 7);  // the same failure again is not repeated
  ASSERT_EQ(logs_.size(), 1u);
  EXPECT_NE(logs_[0].find("\"coin\""), std::string::npos) << logs_[0];
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(store().getIntegerForKey("coin"), 5);
  store().setIntegerForKey("coin", 8);
  EXPECT_EQ(store().getIntegerForKey("coin"), 8);

  // One copy of the game per store: the second process is told so.
  const std::string folder = fs::path(path).parent_path().string();
  std::string error;
  ASSERT_TRUE(SettingsStore::lockAgainstOtherCopies(folder, error)) << error;
  const std::string second = inChild([&] {
    std::string e;
    return SettingsStore::lockAgainstOtherCopies(folder, e) ? std::string("locked") : e;
  });
  EXPECT_NE(second.find("another copy"), std::string::npos) << second;
}

}  // namespace
