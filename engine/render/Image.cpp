/*
 * Holds RGBA pictures in memory, measures PNG and JPEG data without decoding it, and passes real
 * decoding and PNG writing to functions installed from outside. Measuring works without any codec:
 * the leading bytes pick the format, then a PNG has its chunks and checksums walked, while a JPEG
 * is searched for its frame header. Decoding needs install() first; PNG data goes through the same
 * chunk walk before the decoder sees it, and the decoder's result is checked for size. Failures
 * come back as false with a short message in the error string.
 */
#include "engine/render/Image.h"

#include <zlib.h>

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "engine/platform/FileUtils.h"

namespace eng {
namespace {
// Null until install() runs. Atomic, so one thread can install while another reads; the two are
// stored separately, not as a pair.
std::atomic<ImageCodec::DecodeFn> g_decode{nullptr};
std::atomic<ImageCodec::EncodeFn> g_encode{nullptr};
}  // namespace

// Scales the colours by alpha in place, at most once: the flag stops a second call from darkening
// the picture again. A buffer too short for width x height is left alone with the flag unset.
void Image::premultiplyAlpha() {
  if (premultiplied) return;
  size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (pixels.size() < n * 4) return;
  for (size_t i = 0; i < n; ++i) {
    uint8_t* p = &pixels[i * 4];
    unsigned a = p[3];
    // Full alpha would give back the same colours.
    if (a == 255) continue;
    // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
    p[0] = static_cast<uint8_t>((p[0] * a + 127) / 255);
    p[1] = static_cast<uint8_t>((p[1] * a + 127) / 255);
    p[2] = static_cast<uint8_t>((p[2] * a + 127) / 255);
  }
  premultiplied = true;
}

// Packs red into the top byte and alpha into the lowest, so opaque red reads 0xFF0000FF. Outside
// the picture the result is 0, the same as a fully transparent black pixel.
uint32_t Image::pixelRGBA(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  if (i + 3 >= pixels.size()) return 0;
  return (uint32_t(pixels[i]) << 24) | (uint32_t(pixels[i + 1]) << 16) | (uint32_t(pixels[i + 2]) << 8) |
         pixels[i + 3];
}

Image Image::placeholder(int width, int height) {
  Image img;
  img.width = width > 0 ? width : 32;
  img.height = height > 0 ? height : 32;
  img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // Squares of 8 pixels: at y = 0, x 0 to 7 is magenta and x 8 to 15 is black.
      bool magenta = ((x / 8) + (y / 8)) % 2 == 0;
      uint8_t* p = &img.pixels[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4];
      p[0] = magenta ? 255 : 0;
      p[1] = 0;
      p[2] = magenta ? 255 : 0;
      p[3] = 255;
    }
  // True as it stands, since each pixel is opaque.
  img.premultiplied = true;
  return img;
}

namespace {

// zlib's checksum: the same numbers as the textbook table loop, several times faster (every
// picture's chunks are checked when it is first measured, so start-up pays for it).
uint32_t zlibCrc32(uint32_t crc, const uint8_t* p, size_t n) {
  uLong c = crc;
  while (n > 0) {
    // zlib takes a 32-bit length, so longer data goes in pieces of at most 1 GiB, each continuing
    // from the last checksum.
    uInt part = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
    c = crc32(c, p, part);
    p += part;
    n -= part;
  }
  return static_cast<uint32_t>(c);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same checksum with carry-less multiplication where the processor has it: 64 bytes at a
// time are folded into four 128-bit remainders with x^(4*128+32) and x^(4*128-32) mod P, those
// into one with x^(128+32) and x^(128-32), and what is left (that remainder's 16 bytes and the
// tail) goes through zlib, whose register then holds the same value as after the whole message.
__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i x, __m128i k, __m128i next) {
  // The low half of x is multiplied by the low half of k and the high half by the high; XOR adds
  // both products to the next block.
  __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

__attribute__((target("sse2"))) inline __m128i load(const uint8_t* q) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

// Needs n >= 64: the first four loads are unconditional and n would wrap below zero. With n = 100,
// 64 bytes are loaded, two 16-byte blocks are folded in and 4 bytes are left for zlib.
__attribute__((target("pclmul,sse2"))) uint32_t foldedCrc32(uint32_t crc, const uint8_t* p, size_t n) {
  const __m128i fold4 = _mm_set_epi64x(0x1c6e41596LL, 0x154442bd4LL);
  const __m128i fold1 = _mm_set_epi64x(0x0ccaa009eLL, 0x1751997d0LL);
  // The running checksum is kept inverted, so its complement enters with the message's first four
  // bytes.
  __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(~crc)));
  __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
  p += 64;
  n -= 64;
  for (; n >= 64; p += 64, n -= 64) {
    x0 = fold(x0, fold4, load(p));
    x1 = fold(x1, fold4, load(p + 16));
    x2 = fold(x2, fold4, load(p + 32));
    x3 = fold(x3, fold4, load(p + 48));
  }
  // In message order: each fold moves the remainder past the 16 bytes that follow it.
  x0 = fold(x0, fold1, x1);
  x0 = fold(x0, fold1, x2);
  x0 = fold(x0, fold1, x3);
  for (; n >= 16; p += 16, n -= 16) x0 = fold(x0, fold1, load(p));
  alignas(16) uint8_t rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x0);
  // zlib starts from the register value 0 when given ~0 and hands back the register inverted.
  return zlibCrc32(zlibCrc32(0xFFFFFFFFu, rest, 16), p, n);
}

bool hasCarrylessMultiply() {
  static const bool has = [] {
    __builtin_cpu_init();  // in case a picture is measured by a static initialiser
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
  }();
  return has;
}
#endif

uint32_t crc32Of(const uint8_t* p, size_t n) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (n >= 64 && hasCarrylessMultiply()) return foldedCrc32(0, p, n);
#endif
  return zlibCrc32(0, p, n);
}

uint32_t be32(const uint8_t* p) {
  // Widened before shifting: a byte of 0x80 or more would not fit a signed int after a shift by
  // 24.
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool isPng(const uint8_t* d, size_t n) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return n >= 8 && std::memcmp(d, sig, 8) == 0;
}

// Walks every chunk: lengths within the file, letters for types, checksums, IHDR first and
// IEND last.
bool checkPng(const uint8_t* d, size_t n, int& w, int& h, std::string& error) {
  // The caller has already matched the 8-byte signature.
  size_t pos = 8;
  int index = 0;
  bool sawEnd = false;
  while (pos < n && !sawEnd) {
    // Length, type and checksum take 4 bytes each, so 12 is the smallest chunk. This also keeps
    // the subtraction below from wrapping.
    if (n - pos < 12) {
      error = "damaged PNG (cut off in chunk " + std::to_string(index) + ")";
      return false;
    }
    uint32_t len = be32(d + pos);
    const uint8_t* type = d + pos + 4;
    if (len > n - pos - 12) {
      error = "damaged PNG (cut off in chunk " + std::to_string(index) + ")";
      return false;
    }
    for (int i = 0; i < 4; ++i)
      if (!std::isalpha(type[i])) {
        error = "damaged PNG (chunk " + std::to_string(index) + " has no valid type)";
        return false;
      }
    // The checksum covers the type and the data but not the length field, hence len + 4 bytes from
    // the type.
    if (crc32Of(type, len + 4) != be32(d + pos + 8 + len)) {
      error = "damaged PNG (checksum of chunk " + std::to_string(index) + " is wrong)";
      return false;
    }
    if (index == 0) {
      if (std::memcmp(type, "IHDR", 4) != 0 || len < 13) {
        error = "damaged PNG (no header chunk)";
        return false;
      }
      // A size of 2^31 or more turns negative here and is refused by the range check after the
      // loop.
      w = static_cast<int>(be32(d + pos + 8));
      h = static_cast<int>(be32(d + pos + 12));
    }
    sawEnd = std::memcmp(type, "IEND", 4) == 0;
    // A 13-byte header chunk at 8 puts the next one at 33. Bytes after the end chunk are not
    // looked at.
    pos += 12 + len;
    ++index;
  }
  if (!sawEnd) {
    error = "damaged PNG (no end chunk)";
    return false;
  }
  if (w <= 0 || h <= 0 || w > 1 << 15 || h > 1 << 15) {
    error = "PNG of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is not usable";
    return false;
  }
  return true;
}

// The frame header of a JPEG (SOF0..SOF15 except DHT, JPG and DAC) gives its size.
bool probeJpeg(const uint8_t* d, size_t n, int& w, int& h, std::string& error) {
  size_t pos = 2;
  while (pos + 4 <= n) {
    if (d[pos] != 0xFF) {
      ++pos;
      continue;
    }
    uint8_t marker = d[pos + 1];
    // Repeated 0xFF bytes are padding before a marker, so only one is skipped.
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    // These markers stand alone, with no length field to read.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      pos += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker's.
    size_t len = (size_t(d[pos + 2]) << 8) | d[pos + 3];
    if (len < 2 || pos + 2 + len > n) break;
    bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof && len >= 7) {
      // Height comes before width, after one precision byte: 03 20 01 E0 means 800 high and 480
      // wide.
      h = (d[pos + 5] << 8) | d[pos + 6];
      w = (d[pos + 7] << 8) | d[pos + 8];
      if (w > 0 && h > 0) return true;
      break;
    }
    pos += 2 + len;
  }
  error = "damaged JPEG (no frame header)";
  return false;
}

}  // namespace

bool ImageCodec::probe(const uint8_t* data, size_t size, int& width, int& height, std::string& error) {
  width = height = 0;
  if (!data || size == 0) {
    error = "empty file";
    return false;
  }
  if (isPng(data, size)) return checkPng(data, size, width, height, error);
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return probeJpeg(data, size, width, height, error);
  error = "not a PNG or JPEG picture";
  return false;
}

bool ImageCodec::probeFile(const std::string& name, int& width, int& height, std::string& error) {
#if !defined(__EMSCRIPTEN__)
  // Measuring reads every byte once (the chunks' checksums): the file is mapped with its pages
  // filled in at once instead of copied into fresh memory, which would fault on every page.
  const std::string path = FileUtils::getInstance().fullPathForFilename(name);
  if (!path.empty()) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      struct stat st;
      void* mapped = MAP_FAILED;
      size_t size = 0;
      // An empty file cannot be mapped; it takes the reading path below, as does a failed open or
      // mapping.
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        size = static_cast<size_t>(st.st_size);
        mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      }
      ::close(fd);
      // The mapping outlives the closed descriptor.
      if (mapped != MAP_FAILED) {
        const bool ok = probe(static_cast<const uint8_t*>(mapped), size, width, height, error);
        ::munmap(mapped, size);
        return ok;
      }
    }
  }
#endif
  FileUtils::Bytes bytes;  // every byte is overwritten by the read: no zero fill first
  if (!FileUtils::getInstance().getBytesFromFile(name, bytes)) {
    error = FileUtils::getInstance().fullPathForFilename(name).empty() ? "file not found" : "cannot read file";
    return false;
  }
  return probe(bytes.data(), bytes.size(), width, height, error);
}

void ImageCodec::install(DecodeFn decode, EncodeFn encodePng) {
  g_decode = decode;
  g_encode = encodePng;
}

bool ImageCodec::isInstalled() { return g_decode.load() != nullptr; }

bool ImageCodec::decode(const uint8_t* data, size_t size, Image& out, std::string& error) {
  // Loaded once, so the pointer tested is the one called.
  DecodeFn fn = g_decode.load();
  if (!fn) {
    error = "no image decoder in this build";
    return false;
  }
  if (!data || size == 0) {
    error = "empty file";
    return false;
  }
  int w = 0, h = 0;
  if (isPng(data, size) && !checkPng(data, size, w, h, error)) return false;
  // Failures before this point leave the caller's image as it was.
  out = Image{};
  if (!fn(data, size, out, error)) return false;
  // Four bytes per pixel: a 2 x 3 picture must have exactly 24.
  if (out.empty() || out.pixels.size() != static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4) {
    error = "decoder returned no pixels";
    out = Image{};
    return false;
  }
  return true;
}

bool ImageCodec::decodeFile(const std::string& name, Image& out, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!FileUtils::getInstance().getDataFromFile(name, bytes)) {
    error = FileUtils::getInstance().fullPathForFilename(name).empty() ? "file not found" : "cannot read file";
    return false;
  }
  return decode(bytes.data(), bytes.size(), out, error);
}

bool ImageCodec::savePng(const Image& image, const std::string& pngPath, std::string& error) {
  EncodeFn fn = g_encode.load();
  if (!fn) {
    error = "no image encoder in this build";
    return false;
  }
  if (image.empty()) {
    error = "empty image";
    return false;
  }
  return fn(image, pngPath, error);
}

}  // namespace eng
