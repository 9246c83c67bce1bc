/*
 * Exercises the process-wide settings store against real SQLite files in a temporary folder: typed
 * values, missing and odd keys, memory-only use, writes from another process, sudden death of a
 * writer, and files that cannot be read as a store. The fixture gives each test a new folder, a
 * fixed clock and a log sink, so a test can check what the store reports as well as what it
 * answers. Because the store is a singleton, it must be closed between tests and before a file's
 * bytes are read. The cross-process tests drive the separate writer program, and the damage tests
 * plant bytes at the store's path and then open it.
 */
#include "engine/storage/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"

namespace eng {
// Lives in the entry's own namespace because GoogleTest finds it by argument-dependent lookup; a
// failed snapshot comparison then prints keys, types and values instead of raw bytes.
void PrintTo(const SettingsStore::Entry& e, std::ostream* os) {
  *os << "{\"" << e.key << "\", " << (e.isBool ? "bool " : "int ") << e.value << "}";
}
}  // namespace eng

namespace fs = std::filesystem;
using eng::SettingsStore;

namespace {

// The fixture's clock is fixed at this value, and the names of moved-aside files end in it, so the
// tests can predict those names exactly.
constexpr int64_t kDamageTime = 1767225600;

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

// A file that cannot be opened reads as an empty string, so callers check the size or the content
// before indexing.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes on return, so the bytes are written out before the caller opens the store on
// the same path.
void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// What store_writer's "run" mode writes for index i.
SettingsStore::Entry expectedEntry(int i) {
  const std::string key = "k" + std::to_string(i);
  // Index 2 gives a true flag and index 5 a false one, so both flag values occur among the killed
  // writer's keys.
  if (i % 3 == 2) return {key, true, i % 2 == 0 ? 1 : 0};
  // Index 0 gives -1000000 and index 4999, the last one used, gives 38587081: negative and
  // positive values occur, and none overflows an int.
  return {key, false, i * 7919 - 1000000};
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-store-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/settings.db";
    // The store outlives each fixture object, so it is closed here too, and every test starts with
    // no file open.
    store().close();
    eng::Clock::set(std::make_shared<eng::ManualClock>(kDamageTime));
    // The sink captures this fixture, so TearDown must put the old one back before the object is
    // destroyed.
    oldSink_ = eng::setLogSink([this](const std::string& line) { logs_.push_back(line); });
  }
  void TearDown() override {
    // Closing comes first, while the sink and the clock are still in place and the folder still
    // exists.
    store().close();
    eng::setLogSink(oldSink_);
    eng::Clock::set(nullptr);
    fs::remove_all(dir_);
  }
  static SettingsStore& store() { return SettingsStore::getInstance(); }

  std::string dir_, path_;
  std::vector<std::string> logs_;
  eng::LogSink oldSink_;
};

TEST_F(SettingsStoreTest, ValuesRoundTripAndSurviveReopen) {
  struct Case {
    std::string key;
    bool isBool;
    int value;
    int asInt;
    bool asBool;
  };
  // Each value is written with its own type and read through both getters: any nonzero integer,
  // such as -1, reads as true, and flags read as 1 or 0. The empty key and the one with SQL
  // quoting must behave like ordinary keys.
  const std::vector<Case> cases = {
      {"int_max", false, INT_MAX, INT_MAX, true},
      {"int_min", false, INT_MIN, INT_MIN, true},
      {"zero", false, 0, 0, false},
      {"minus_one", false, -1, -1, true},
      {"flag_on", true, 1, 1, true},
      {"flag_off", true, 0, 0, false},
      {"", false, 3, 3, true},
      {"'; DROP TABLE kv; --", false, 7, 7, true},
      {"lv_star_%d \"quoted\" ключ", false, 42, 42, true},
  };
  ASSERT_TRUE(store().open(path_));
  EXPECT_TRUE(store().isOpen());
  EXPECT_EQ(store().getPath(), path_);
  for (const auto& c : cases) {
    if (c.isBool) {
      store().setBoolForKey(c.key, c.value != 0);
    } else {
      store().setIntegerForKey(c.key, c.value);
    }
  }
  std::vector<SettingsStore::Entry> expected;
  for (const auto& c : cases) expected.push_back({c.key, c.isBool, c.asInt});
  // The snapshot is expected in ascending key order, so the cases are sorted the same way before
  // the comparison.
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.key < b.key; });

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "as written" : "after reopening");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.key);
      EXPECT_TRUE(store().hasKey(c.key));
      // The defaults here differ from every expected answer, so a key that was lost cannot pass by
      // returning its default.
      EXPECT_EQ(store().getIntegerForKey(c.key, 12345), c.asInt);
      EXPECT_EQ(store().getBoolForKey(c.key, !c.asBool), c.asBool);
    }
    EXPECT_EQ(store().snapshot(), expected);
    // Keys never written read as the caller's default.
    EXPECT_FALSE(store().hasKey("missing"));
    EXPECT_EQ(store().getIntegerForKey("missing"), 0);
    EXPECT_EQ(store().getIntegerForKey("missing", 5), 5);
    EXPECT_FALSE(store().getBoolForKey("missing"));
    EXPECT_TRUE(store().getBoolForKey("missing", true));
    // Reopening at the end of each round makes the second round read from the file, and leaves the
    // store open after the loop.
    store().close();
    ASSERT_TRUE(store().open(path_));
  }
  EXPECT_TRUE(logs_.empty()) << joined(logs_);
  // The file is in write-ahead-log mode (header bytes 18 and 19 are 2).
  store().close();
  const std::string header = readBytes(path_).substr(0, 20);
  ASSERT_EQ(header.size(), 20u);
  EXPECT_EQ(header[18], 2);
  EXPECT_EQ(header[19], 2);
}

TEST_F(SettingsStoreTest, OverwriteRemoveAndBadKeys) {
  ASSERT_TRUE(store().open(path_));
  store().setIntegerForKey("k", 9);
  store().setBoolForKey("k", false);  // a write replaces the type too
  EXPECT_EQ(store().snapshot(), (std::vector<SettingsStore::Entry>{{"k", true, 0}}));
  EXPECT_EQ(store().getIntegerForKey("k", 5), 0);
  store().setIntegerForKey("k", -4);
  EXPECT_EQ(store().snapshot(), (std::vector<SettingsStore::Entry>{{"k", false, -4}}));

  store().removeKey("k");
  store().removeKey("never-there");
  EXPECT_FALSE(store().hasKey("k"));
  EXPECT_EQ(store().getIntegerForKey("k", 5), 5);
  EXPECT_TRUE(store().snapshot().empty());
  EXPECT_TRUE(logs_.empty());

  // The explicit length keeps the zero byte; built from the literal alone, the key would end at
  // "a".
  const std::string withNul("a\0b", 3);
  store().setIntegerForKey(withNul, 1);
  EXPECT_EQ(logs_.size(), 1u);
  EXPECT_FALSE(store().hasKey(withNul));
  // Shows that the refused key was not cut at its zero byte and stored under the shorter name.
  EXPECT_FALSE(store().hasKey("a"));
  EXPECT_EQ(store().getIntegerForKey(withNul, 8), 8);
}

TEST_F(SettingsStoreTest, WorksInMemoryBeforeOpenAndWhenNoFileCanBeMade) {
  store().setIntegerForKey("early", 4);
  EXPECT_EQ(store().getIntegerForKey("early"), 4);
  EXPECT_FALSE(store().isOpen());
  EXPECT_EQ(store().getPath(), "");
  EXPECT_TRUE(logs_.empty());

  // Values written in memory are not carried into the file.
  ASSERT_TRUE(store().open(path_));
  EXPECT_FALSE(store().hasKey("early"));

  // A folder that cannot be created: false, one line, and the store still answers in memory.
  const std::string blocker = dir_ + "/plain-file";
  writeBytes(blocker, "x");
  // The store is still open on the first file here, so this also shows that a failed open leaves
  // no earlier file in use.
  EXPECT_FALSE(store().open(blocker + "/sub/settings.db"));
  ASSERT_EQ(logs_.size(), 1u);
  EXPECT_NE(logs_[0].find(blocker + "/sub/settings.db"), std::string::npos) << logs_[0];
  EXPECT_FALSE(store().isOpen());
  store().setBoolForKey("b", true);
  EXPECT_TRUE(store().getBoolForKey("b"));
  EXPECT_EQ(readBytes(blocker), "x");
}

TEST_F(SettingsStoreTest, ReadsThroughChangesMadeByAnotherProcess) {
  ASSERT_TRUE(store().open(path_));
  store().setIntegerForKey("coin", 1);
  EXPECT_EQ(store().getIntegerForKey("coin"), 1);
  const std::string cmd = std::string(QV_STORE_WRITER) + " " + path_ + " set coin 500";
  // The call waits for the writer to exit, so its change is complete before the next read.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The store was not reopened, so a value remembered from the earlier read would show up here as
  // 1.
  EXPECT_EQ(store().getIntegerForKey("coin"), 500);
}

// Runs store_writer against path, kills it with SIGKILL after it has reported `after` setters
// (or at once when after < 0) plus a random pause, and returns the indices it reported.
std::set<int> runAndKill(const std::string& path, int total, int after, std::mt19937& rng) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    const std::string count = std::to_string(total);
    ::execl(QV_STORE_WRITER, QV_STORE_WRITER, path.c_str(), "run", count.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::set<int> reported;
  std::string pending;
  char buf[4096];
  bool killed = false;
  auto killNow = [&] {
    // A pause of 0 to 3000 microseconds lets the kill land at different points of a write, or
    // between a write and its report.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng)));
    ::kill(pid, SIGKILL);
    killed = true;
  };
  if (after < 0) killNow();
  // Reading goes on after the kill to collect reports still in the pipe. The loop ends only
  // because the parent closed its own writing end; otherwise the read would wait forever.
  for (;;) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    // A read can stop inside a line: "12\n1" records 12 and keeps "1" for the next read. A line
    // cut off by the kill stays pending and is never counted.
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
      reported.insert(std::stoi(pending.substr(0, nl)));
    }
    // One read may bring many reports, so the count can already be well past the threshold when
    // the kill is sent.
    if (!killed && static_cast<int>(reported.size()) >= after) killNow();
  }
  ::close(fds[0]);
  // Waiting here ensures the writer is gone before the caller opens the same file.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return reported;
}

TEST_F(SettingsStoreTest, EveryReturnedWriteSurvivesSigkill) {
  // The seed changes on every run, so it is put in the trace to let a failure be repeated with the
  // same random choices.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  constexpr int kTotal = 5000;
  // Negative: killed without waiting for any write, possibly while the file is being created.
  const std::vector<int> killAfter = {-1, -1, 1, 37, 150, 400,
                                      std::uniform_int_distribution<int>(1, 1000)(rng)};
  for (size_t round = 0; round < killAfter.size(); ++round) {
    SCOPED_TRACE("kill after " + std::to_string(killAfter[round]));
    const std::string path = dir_ + "/kill-" + std::to_string(round) + ".db";
    const std::set<int> reported = runAndKill(path, kTotal, killAfter[round], rng);
    // With 5000 writes and kill points of at most 1000, a full set would mean the round never
    // tested an interruption.
    ASSERT_LT(reported.size(), static_cast<size_t>(kTotal)) << "the writer finished before it was killed";

    ASSERT_TRUE(store().open(path));
    EXPECT_TRUE(logs_.empty()) << joined(logs_);
    // With nothing reported this is -1, so the limit below still allows k0, which may have been
    // written before its report.
    const int last = reported.empty() ? -1 : *reported.rbegin();
    for (int i : reported) {
      const auto want = expectedEntry(i);
      ASSERT_TRUE(store().hasKey(want.key)) << want.key;
      // No expected entry has this default, so a missing value cannot look correct.
      ASSERT_EQ(store().getIntegerForKey(want.key, INT_MIN + 1), want.value) << want.key;
    }
    // Beyond the last report, at most the one write that returned but was not yet reported.
    for (const auto& e : store().snapshot()) {
      const int i = std::stoi(e.key.substr(1));
      EXPECT_LE(i, last + 1) << e.key;
      EXPECT_EQ(e, expectedEntry(i));
    }
    store().close();
  }
}

class DamagedStoreTest : public SettingsStoreTest {
 protected:
  // A real store with enough keys to span several pages, closed, as raw bytes.
  std::string healthyStoreBytes() {
    // The bytes are read after closing, because in write-ahead mode recent writes can still sit in
    // the separate log file while the store is open.
    const std::string path = dir_ + "/healthy.db";
    EXPECT_TRUE(store().open(path));
    for (int i = 0; i < 400; ++i) store().setIntegerForKey("guide_lv_" + std::to_string(i), i);
    store().close();
    return readBytes(path);
  }

  // A valid SQLite file without the store's own table; it must be treated like a damaged one, not
  // added to.
  std::string foreignDatabaseBytes() {
    const std::string path = dir_ + "/foreign.db";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    return readBytes(path);
  }

  // Opens path_, which holds something damaged, and checks what every damaged case must show.
  void expectMovedAside(const std::string& movedTo) {
    logs_.clear();
    ASSERT_TRUE(store().open(path_));
    ASSERT_EQ(logs_.size(), 1u) << joined(logs_);
    // The trailing space matters: the moved name begins with the original path, so without it this
    // check would pass on the moved name alone.
    EXPECT_NE(logs_[0].find(path_ + " "), std::string::npos) << logs_[0];
    EXPECT_NE(logs_[0].find(movedTo + " "), std::string::npos) << logs_[0];
    EXPECT_TRUE(fs::exists(movedTo));
    EXPECT_TRUE(store().isOpen());
    EXPECT_TRUE(store().snapshot().empty());
    store().setIntegerForKey("cur_lv", 2);
    store().close();
    ASSERT_TRUE(store().open(path_));
    EXPECT_EQ(store().getIntegerForKey("cur_lv"), 2);
    // The count is still one after a second open, so the replacement file was accepted without
    // being moved aside in turn.
    EXPECT_EQ(logs_.size(), 1u) << joined(logs_);
    store().close();
  }
};

TEST_F(DamagedStoreTest, DamagedFileIsMovedAsideKeptAndReplaced) {
  const std::string healthy = healthyStoreBytes();
  ASSERT_GT(healthy.size(), 8192u);
  std::string garbage;
  for (int i = 0; i < 300; ++i) garbage += "this is not a database ";
  std::string flipped = healthy;  // page 2 onwards overwritten with noise, header intact
  // The noise follows from the position, starting with bytes 7 and 38, so the damage is the same
  // on every run.
  for (size_t i = 4096; i < flipped.size(); ++i) flipped[i] = static_cast<char>(i * 31 + 7);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"garbage", garbage},
      {"truncated to half", healthy.substr(0, healthy.size() / 2)},
      {"truncated inside the header", healthy.substr(0, 60)},
      {"pages overwritten", flipped},
      {"another program's database", foreignDatabaseBytes()},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own folder; with the clock fixed, a shared path would make later moved
    // names collide and gain counters.
    path_ = dir_ + "/case" + std::to_string(n++) + "/settings.db";
    fs::create_directory(fs::path(path_).parent_path());
    writeBytes(path_, c.bytes);
    const std::string movedTo = path_ + ".damaged-" + std::to_string(kDamageTime);
    expectMovedAside(movedTo);
    const std::string kept = readBytes(movedTo);
    // Compared as a plain truth value so that a failure prints the two sizes rather than thousands
    // of raw bytes.
    EXPECT_TRUE(kept == c.bytes) << "the damaged file must be kept as it was: " << kept.size() << " bytes, were "
                                 << c.bytes.size();
    // Judging it made no empty logs that now follow it around.
    EXPECT_FALSE(fs::exists(movedTo + "-wal"));
    EXPECT_FALSE(fs::exists(movedTo + "-shm"));
  }
}

TEST_F(DamagedStoreTest, TakenNameGetsACounterAndFoldersAreMovedToo) {
  const std::string base = path_ + ".damaged-" + std::to_string(kDamageTime);
  // Occupies the name the store would pick first, so the next move has to take "-1" and leave this
  // file untouched.
  writeBytes(base, "older");
  writeBytes(path_, "junk junk junk junk junk junk junk junk junk junk junk junk junk junk junk junk");
  expectMovedAside(base + "-1");
  EXPECT_EQ(readBytes(base), "older");
  EXPECT_EQ(readBytes(base + "-1").substr(0, 4), "junk");

  // Something that is not a file at all sits where the store goes.
  fs::remove(path_);
  fs::create_directory(path_);
  writeBytes(path_ + "/inside", "kept");
  // The plain name and "-1" are both taken by now, so the counter must reach 2, and the folder
  // moves with its contents.
  expectMovedAside(base + "-2");
  EXPECT_EQ(readBytes(base + "-2/inside"), "kept");
}

}  // namespace
