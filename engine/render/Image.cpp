#include "engine/render/Image.h"

#include <atomic>

#include "engine/platform/FileUtils.h"

namespace eng {
namespace {
std::atomic<ImageCodec::DecodeFn> g_decode{nullptr};
std::atomic<ImageCodec::EncodeFn> g_encode{nullptr};
}  // namespace

void Image::premultiplyAlpha() {
  if (premultiplied) return;
  size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (pixels.size() < n * 4) return;
  for (size_t i = 0; i < n; ++i) {
    uint8_t* p = &pixels[i * 4];
    unsigned a = p[3];
    if (a == 255) continue;
    p[0] = static_cast<uint8_t>((p[0] * a + 127) / 255);
    p[1] = static_cast<uint8_t>((p[1] * a + 127) / 255);
    p[2] = static_cast<uint8_t>((p[2] * a + 127) / 255);
  }
  premultiplied = true;
}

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
      bool magenta = ((x / 8) + (y / 8)) % 2 == 0;
      uint8_t* p = &img.pixels[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4];
      p[0] = magenta ? 255 : 0;
      p[1] = 0;
      p[2] = magenta ? 255 : 0;
      p[3] = 255;
    }
  img.premultiplied = true;
  return img;
}

void ImageCodec::install(DecodeFn decode, EncodeFn encodePng) {
  g_decode = decode;
  g_encode = encodePng;
}

bool ImageCodec::isInstalled() { return g_decode.load() != nullptr; }

bool ImageCodec::decode(const uint8_t* data, size_t size, Image& out, std::string& error) {
  DecodeFn fn = g_decode.load();
  if (!fn) {
    error = "no image decoder in this build";
    return false;
  }
  if (!data || size == 0) {
    error = "empty file";
    return false;
  }
  out = Image{};
  if (!fn(data, size, out, error)) return false;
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
