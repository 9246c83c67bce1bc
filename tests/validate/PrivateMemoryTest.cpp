// The search's processes take their own copy of their written memory before they fork their
// shots: the same bytes at the same addresses with the same protection afterwards, in this
// process and in its children, and the heap still grows and shrinks.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Sanitizers.h"
#include "game/validate/PrivateMemory.h"

using qv::validate::renewPrivateMemory;

namespace {

// Sanitizer builds leave their memory alone (the copy would read every redzone).
constexpr bool kSanitized = QV_SANITIZED;

int g_written[4096] = {1};  // in the program's data
int g_zeroed[4096];          // in its zero-filled part

struct Span {
  uintptr_t start, end;
  std::string perms;  // r, w, x and p or s
  bool operator==(const Span&) const = default;
};

// This process's mappings by address and protection, neighbours of equal protection joined (a
// renewed range may be one mapping where it was two). `text` and `out` are reserved beforehand,
// so reading changes no mapping.
void readSpans(std::string& text, std::vector<Span>& out) {
  text.clear();
  out.clear();
  std::FILE* f = std::fopen("/proc/self/maps", "r");
  ASSERT_NE(f, nullptr);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    if (eol == std::string::npos) eol = text.size();
    unsigned long a = 0, b = 0;
    char perms[5] = {};
    if (std::sscanf(text.c_str() + at, "%lx-%lx %4s", &a, &b, perms) == 3) {
      if (!out.empty() && out.back().end == a && out.back().perms == perms) {
        out.back().end = b;
      } else {
        out.push_back({a, b, perms});
      }
    }
    at = eol + 1;
  }
}

}  // namespace

TEST(PrivateMemory, SameBytesAddressesAndProtectionInThisProcessAndItsChildren) {
  if (kSanitized) {
    EXPECT_EQ(renewPrivateMemory(), 0);
    GTEST_SKIP() << "sanitizer builds keep their memory as it is";
  }
  for (int i = 0; i < 4096; ++i) g_written[i] = i * 7 + 1;
  for (int i = 0; i < 4096; i += 512) g_zeroed[i] = i + 3;
  auto small = std::make_unique<int[]>(64);
  for (int i = 0; i < 64; ++i) small[static_cast<size_t>(i)] = 1000 + i;
  std::vector<uint8_t> large(4u << 20);  // a mapping of its own
  for (size_t i = 0; i < large.size(); i += 4096) large[i] = static_cast<uint8_t>(i / 4096);
  const std::string lib = std::to_string(123456789);  // the C++ library's code and data at work
  // An anonymous mapping written here and there, one page of it given back: the pages never
  // written and the one given back read as zero afterwards, the others as written.
  constexpr size_t kPages = 16;
  auto* sparse = static_cast<char*>(::mmap(nullptr, kPages * 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(sparse, MAP_FAILED);
  for (size_t page : {0u, 5u, 6u, 15u}) std::memset(sparse + page * 4096, static_cast<int>(page + 1), 4096);
  ASSERT_EQ(::madvise(sparse + 6 * 4096, 4096, MADV_DONTNEED), 0);
  (void)sparse[9 * 4096];  // read, never written

  std::string text, text2;
  text.reserve(1 << 20);
  text2.reserve(1 << 20);
  std::vector<Span> before, after;
  before.reserve(4096);
  after.reserve(4096);
  readSpans(text, before);
  const size_t mappingsBefore = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));

  EXPECT_GT(renewPrivateMemory(), 0);

  readSpans(text2, after);
  EXPECT_EQ(after, before);
  EXPECT_LE(static_cast<size_t>(std::count(text2.begin(), text2.end(), '\n')), mappingsBefore);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(g_written[i], i * 7 + 1) << i;
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(g_zeroed[i], i % 512 == 0 ? i + 3 : 0) << i;
  for (int i = 0; i < 64; ++i) ASSERT_EQ(small[static_cast<size_t>(i)], 1000 + i);
  for (size_t i = 0; i < large.size(); i += 4096) ASSERT_EQ(large[i], static_cast<uint8_t>(i / 4096));
  EXPECT_EQ(std::to_string(123456789), lib);
  for (size_t page = 0; page < kPages; ++page) {
    const char want = page == 0 || page == 5 || page == 15 ? static_cast<char>(page + 1) : 0;
    for (size_t at = 0; at < 4096; at += 511) ASSERT_EQ(sparse[page * 4096 + at], want) << page;
  }

  // The heap grows and shrinks on from the copy.
  std::vector<std::unique_ptr<char[]>> blocks;
  for (int i = 0; i < 20000; ++i) blocks.push_back(std::make_unique<char[]>(100));
  blocks.clear();
  EXPECT_EQ(small[63], 1063);

  // A child sees the same, and what it writes stays its own; it may renew its memory too.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    bool ok = g_written[100] == 701 && small[5] == 1005 && large[4096 * 9] == 9;
    g_written[100] = -1;
    small[5] = -1;
    ok = ok && renewPrivateMemory() > 0 && g_written[100] == -1 && small[5] == -1 && std::to_string(42) == "42";
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(g_written[100], 701);
  EXPECT_EQ(small[5], 1005);
  ::munmap(sparse, kPages * 4096);
}

// The loader's tables stay read-only: writing one kills the process as it did before.
TEST(PrivateMemory, ReadOnlyPartsStayReadOnly) {
  if (kSanitized) GTEST_SKIP() << "sanitizer builds keep their memory as it is";
  static const char* const kTable[] = {"a", "b"};  // an initialised pointer table: relocated, read-only after start
  ASSERT_GT(renewPrivateMemory(), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    *const_cast<const char* volatile*>(&kTable[0]) = "c";
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_STREQ(kTable[0], "a");
}
