#include "game/validate/PrivateMemory.h"

#include "engine/base/Sanitizers.h"

// Sanitizer builds keep their memory as it is: the copy reads every byte of every range,
// redzones and the sanitizer's own mappings included, which is what such a build exists to stop.
#if !QV_SANITIZED && defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#define QV_RENEW_MEMORY 1
#else
#define QV_RENEW_MEMORY 0
#endif

#if QV_RENEW_MEMORY
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#endif

namespace qv::validate {

#if QV_RENEW_MEMORY

namespace {

struct Range {
  uintptr_t start = 0, end = 0;
  int prot = 0;
  bool file = false;
  bool writable = false;
  bool take = false;
};

// The work space: a mapping of its own, left out of what is copied and unmapped at the end
// (nothing here allocates, so the heap is never touched while it is copied).
constexpr size_t kMaxRanges = 4096;
constexpr size_t kMapsBytes = 1 << 20;
constexpr size_t kPage = 4096;
constexpr size_t kResidencyPages = 1 << 16;
struct Work {
  Range ranges[kMaxRanges];
  char maps[kMapsBytes];
  unsigned char residency[kResidencyPages];
};

// Copies [from, from + bytes) to `to`. Of anonymous memory only the pages in memory are copied
// (with no swap, a page not in memory has never been written or was given back: zero, as the
// fresh copy's pages are); a file's pages are copied whole.
void copyRange(void* to, uintptr_t from, size_t bytes, bool anonymous, unsigned char* residency) {
  if (!anonymous) {
    std::memcpy(to, reinterpret_cast<const void*>(from), bytes);
    return;
  }
  for (size_t done = 0; done < bytes;) {
    const size_t chunk = std::min(bytes - done, kResidencyPages * kPage);
    if (::mincore(reinterpret_cast<void*>(from + done), chunk, residency) != 0) {
      std::memcpy(static_cast<char*>(to) + done, reinterpret_cast<const void*>(from + done), chunk);
    } else {
      const size_t pages = (chunk + kPage - 1) / kPage;
      for (size_t k = 0; k < pages;) {
        if (!(residency[k] & 1)) {
          ++k;
          continue;
        }
        size_t run = k + 1;
        while (run < pages && (residency[run] & 1)) ++run;
        const size_t at = done + k * kPage;
        std::memcpy(static_cast<char*>(to) + at, reinterpret_cast<const void*>(from + at), std::min(bytes, done + run * kPage) - at);
        k = run;
      }
    }
    done += chunk;
  }
}

uintptr_t hexValue(const char*& p, const char* end) {
  uintptr_t v = 0;
  for (; p < end; ++p) {
    const char c = *p;
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) break;
    v = v * 16 + static_cast<uintptr_t>(d);
  }
  return v;
}

void skipSpaces(const char*& p, const char* end) {
  while (p < end && *p == ' ') ++p;
}

void skipWord(const char*& p, const char* end) {
  while (p < end && *p != ' ' && *p != '\n') ++p;
}

// Reads /proc/self/maps into w.ranges; returns the count (0 when it cannot be read whole).
size_t readMaps(Work& w) {
  Range* const ranges = w.ranges;
  char* const text = w.maps;
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  size_t len = 0;
  for (;;) {
    if (len == kMapsBytes) {
      ::close(fd);
      return 0;  // more than fits: leave the process as it is
    }
    const ssize_t n = ::read(fd, text + len, kMapsBytes - len);
    if (n < 0) {
      ::close(fd);
      return 0;
    }
    if (n == 0) break;
    len += static_cast<size_t>(n);
  }
  ::close(fd);
  size_t count = 0;
  const char* p = text;
  const char* end = text + len;
  while (p < end) {
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!eol) eol = end;
    if (count == kMaxRanges) return 0;
    Range r;
    r.start = hexValue(p, eol);
    if (p < eol && *p == '-') ++p;
    r.end = hexValue(p, eol);
    skipSpaces(p, eol);
    char perms[4] = {'-', '-', '-', '-'};
    for (int i = 0; i < 4 && p < eol; ++i) perms[i] = *p++;
    skipSpaces(p, eol);
    skipWord(p, eol);  // offset
    skipSpaces(p, eol);
    skipWord(p, eol);  // device
    skipSpaces(p, eol);
    const uintptr_t inode = hexValue(p, eol);  // decimal in fact: only zero or not matters
    skipSpaces(p, eol);
    const char* name = p;
    const size_t nameLen = static_cast<size_t>(eol - p);
    r.file = inode != 0;
    r.writable = perms[1] == 'w';
    r.prot = (perms[0] == 'r' ? PROT_READ : 0) | (r.writable ? PROT_WRITE : 0);
    // Private, readable, not code. Of the kernel's own pages and the stack, none; the heap yes.
    const bool special = nameLen > 0 && name[0] == '[' && !(nameLen == 6 && std::memcmp(name, "[heap]", 6) == 0);
    const bool named = nameLen > 0 && name[0] != '[';
    const bool mine = r.start < reinterpret_cast<uintptr_t>(&w + 1) && reinterpret_cast<uintptr_t>(&w) < r.end;
    r.take = perms[3] == 'p' && perms[0] == 'r' && perms[2] != 'x' && !special && (r.file || !named) && !mine &&
             r.end > r.start;
    ranges[count++] = r;
    p = eol + 1;
  }
  // Read-only ranges are taken only where the loader wrote them: a library's read-only part
  // that lies right before its writable data (the relocated tables).
  for (size_t i = 0; i < count; ++i) {
    Range& r = ranges[i];
    if (!r.take || r.writable) continue;
    r.take = r.file && i + 1 < count && ranges[i + 1].writable && ranges[i + 1].file && ranges[i + 1].start == r.end;
  }
  return count;
}

}  // namespace

int renewPrivateMemory() {
  void* space = ::mmap(nullptr, sizeof(Work), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (space == MAP_FAILED) return 0;
  Work& w = *static_cast<Work*>(space);
  const Range* const ranges = w.ranges;
  const size_t count = readMaps(w);
  struct sysinfo info {};
  const bool noSwap = ::sysinfo(&info) == 0 && info.totalswap == 0;
  int replaced = 0;
  size_t i = 0;
  while (i < count) {
    if (!ranges[i].take) {
      ++i;
      continue;
    }
    // Neighbouring ranges of the same protection become one mapping.
    const uintptr_t start = ranges[i].start;
    const int prot = ranges[i].prot;
    uintptr_t end = ranges[i].end;
    bool anonymous = !ranges[i].file;
    size_t j = i + 1;
    while (j < count && ranges[j].take && ranges[j].prot == prot && ranges[j].start == end) {
      anonymous = anonymous && !ranges[j].file;
      end = ranges[j++].end;
    }
    i = j;
    const size_t bytes = end - start;
    void* copy = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED) continue;
    // From here to the move nothing writes memory but the copy.
    copyRange(copy, start, bytes, anonymous && noSwap, w.residency);
    void* at = ::mremap(copy, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, reinterpret_cast<void*>(start));
    if (at == MAP_FAILED) {
      ::munmap(copy, bytes);
      continue;
    }
    if (prot != (PROT_READ | PROT_WRITE)) ::mprotect(at, bytes, prot);
    ++replaced;
  }
  ::munmap(space, sizeof(Work));
  return replaced;
}

#else

int renewPrivateMemory() { return 0; }

#endif

}  // namespace qv::validate
