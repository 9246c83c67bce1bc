#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// A decoded picture: 8-bit RGBA, rows from top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width × height × 4
  bool premultiplied = false;

  bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
  // Multiplies colour by alpha (once; a premultiplied image is left alone).
  void premultiplyAlpha();
  // The colour of one pixel (x right, y down); zero outside.
  uint32_t pixelRGBA(int x, int y) const;
  // The magenta and black checker that stands in for a picture that could not be loaded.
  static Image placeholder(int width = 32, int height = 32);
};

// Picture decoding and encoding. The back end with an image library installs the functions;
// without them every decode fails with a clear message (and loaders show a placeholder).
class ImageCodec {
 public:
  using DecodeFn = bool (*)(const uint8_t* data, size_t size, Image& out, std::string& error);
  using EncodeFn = bool (*)(const Image& image, const std::string& pngPath, std::string& error);
  static void install(DecodeFn decode, EncodeFn encodePng);
  static bool isInstalled();

  // PNG or JPEG bytes to straight-alpha RGBA. Thread-safe. A PNG whose chunk structure is
  // damaged (truncated, bad checksum) is refused before it reaches the decoder.
  static bool decode(const uint8_t* data, size_t size, Image& out, std::string& error);
  // The size of a PNG or JPEG picture without decoding its pixels (PNG chunks are checked).
  static bool probe(const uint8_t* data, size_t size, int& width, int& height, std::string& error);
  static bool probeFile(const std::string& name, int& width, int& height, std::string& error);
  // Reads the file through FileUtils and decodes it; `error` says what went wrong.
  static bool decodeFile(const std::string& name, Image& out, std::string& error);
  static bool savePng(const Image& image, const std::string& pngPath, std::string& error);
};

}  // namespace eng
