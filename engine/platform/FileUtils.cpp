/*
 * Finds, reads and writes whole files with plain POSIX calls. A read first turns the name into a
 * path through the search paths, then one template fills the caller's buffer; a lookup that finds
 * nothing passes on an empty path, which the reader refuses. Writes take a full path and bypass
 * the search paths. The search paths and the writable path are shared state under one mutex, held
 * just while they are copied or changed, so no disk access happens under it.
 */
#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace eng {
namespace fs = std::filesystem;

namespace {

// stat follows symbolic links, so a link to a regular file counts, while a folder or a device does
// not.
bool isRegularFile(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// File bytes that are not zero-filled when the buffer is made or grows.
struct RawBytes {
  std::unique_ptr<uint8_t[]> bytes;
  size_t capacity = 0;
  size_t size() const { return capacity; }
  uint8_t* data() { return bytes.get(); }
  void resize(size_t n) {  // keeps what is there
    // new uint8_t[n] leaves the bytes unset; std::make_unique would zero them.
    std::unique_ptr<uint8_t[]> bigger(new uint8_t[n]);
    if (bytes) std::memcpy(bigger.get(), bytes.get(), std::min(n, capacity));
    bytes = std::move(bigger);
    capacity = n;
  }
};

// Reads a whole regular file into buffer (std::string, std::vector<uint8_t> or RawBytes);
// length is how much of it the file filled.
template <class Buffer>
bool readInto(const std::string& path, Buffer& buffer, size_t& length) {
  length = 0;
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // The check is made on the open descriptor, so the file tested is the file read even if the path
  // is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // One byte more than the file holds, so that the read which finds the end needs no room of
  // its own (growing the buffer then would copy the whole file once more).
  buffer.resize(static_cast<size_t>(st.st_size) + 1);
  size_t done = 0;
  for (;;) {
    // A read with no room left returns 0, which would pass for the end of the file, so a full
    // buffer must grow first. A steady 100-byte file gets 101 bytes: one read can take 100, and
    // the next returns 0 without growing.
    if (done == buffer.size()) buffer.resize(buffer.size() + 4096);  // the file has grown
    const ssize_t n = ::read(fd, reinterpret_cast<char*>(buffer.data()) + done, buffer.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  length = done;
  return true;
}

template <class Buffer>
bool readWholeFile(const std::string& path, Buffer& out) {
  out.clear();
  size_t length = 0;
  if (!readInto(path, out, length)) {
    out.clear();
    return false;
  }
  // Cuts off the spare room, which readInto leaves at the end.
  out.resize(length);
  return true;
}

bool readWholeFileBytes(const std::string& path, FileUtils::Bytes& out) {
  out.bytes.reset();
  out.length = 0;
  RawBytes raw;
  size_t length = 0;
  if (!readInto(path, raw, length)) return false;
  // The array keeps its spare room, so length, not the allocation, marks where the file's bytes
  // end.
  out.bytes = std::move(raw.bytes);
  out.length = length;
  return true;
}

bool writeAll(int fd, const char* data, size_t size) {
  // write may take fewer bytes than asked, so the loop goes on from where it stopped. Empty
  // content succeeds at once.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
  static FileUtils instance;
  return instance;
}

std::string FileUtils::withSlash(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + '/';
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  std::lock_guard<std::mutex> lock(_mutex);
  _searchPaths.clear();
  for (const auto& p : paths) _searchPaths.push_back(withSlash(p));
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
  std::lock_guard<std::mutex> lock(_mutex);
  const std::string p = withSlash(path);
  if (front) {
    _searchPaths.insert(_searchPaths.begin(), p);
  } else {
    _searchPaths.push_back(p);
  }
}

std::vector<std::string> FileUtils::getSearchPaths() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _searchPaths;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (name.empty()) return "";
  if (name.front() == '/') return isRegularFile(name) ? name : "";
  // Works on a copy, so the lock is free during the disk checks. getSearchPaths takes the
  // non-recursive mutex itself, so it must not be held here.
  const std::vector<std::string> paths = getSearchPaths();
  if (paths.empty()) return isRegularFile(name) ? name : "";
  for (const auto& dir : paths) {
    std::string candidate = dir + name;
    if (isRegularFile(candidate)) return candidate;
  }
  return "";
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

bool FileUtils::isDirectoryExist(const std::string& path) const {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::getStringFromFile(const std::string& name, std::string& out) const {
  return readWholeFile(fullPathForFilename(name), out);
}

bool FileUtils::getDataFromFile(const std::string& name, std::vector<uint8_t>& out) const {
  return readWholeFile(fullPathForFilename(name), out);
}

bool FileUtils::getBytesFromFile(const std::string& name, Bytes& out) const {
  return readWholeFileBytes(fullPathForFilename(name), out);
}

bool FileUtils::writeStringToFile(const std::string& content, const std::string& fullPath) const {
  if (fullPath.empty() || fullPath.back() == '/') return false;
  static std::atomic<unsigned> counter{0};
  // The process id separates processes and the counter separates calls within one, as in
  // "save.json.tmp-4211-0". Staying in the target's folder lets rename replace the file in one
  // step.
  const std::string tmp = fullPath + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // The content must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  bool ok = writeAll(fd, content.data(), content.size()) && ::fsync(fd) == 0;
  // close stands first so that it runs even when the write failed; with ok first it would be
  // skipped.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), fullPath.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const std::string dir = fs::path(fullPath).parent_path().string();
  // A bare file name has an empty parent, hence ".". Failing to open the folder does not fail the
  // write, as the new content is already in place.
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool FileUtils::createDirectory(const std::string& path) const {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  // The disk decides, not ec: an existing folder is a success, a regular file of that name is not.
  return isDirectoryExist(path);
}

bool FileUtils::removeFile(const std::string& path) const {
  if (path.empty()) return false;
  if (::unlink(path.c_str()) == 0) return true;
  return errno == ENOENT;
}

std::string FileUtils::getWritablePath() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _writablePath;
}

void FileUtils::setWritablePath(const std::string& path) {
  std::lock_guard<std::mutex> lock(_mutex);
  _writablePath = withSlash(path);
}

std::string FileUtils::findAssetsDir() {
  // An empty variable counts as unset; a set one is returned without checking that the folder
  // exists.
  if (const char* env = std::getenv("QV_ASSETS"); env && *env) return env;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // For example, /opt/q/build/bin/app gives /opt/q/assets.
    const fs::path candidate = (exe.parent_path() / ".." / ".." / "assets").lexically_normal();
    if (fs::is_directory(candidate, ec)) return candidate.string();
  }
#ifdef QV_ASSETS_DIR
  if (fs::is_directory(QV_ASSETS_DIR, ec)) return QV_ASSETS_DIR;
#endif
  return "assets";
}

}  // namespace eng
