// When a texture loaded from a file gets its pixels: under a renderer that draws, only when it is
// first drawn (a picture nobody draws costs no memory), except when a window's loading decodes
// it ahead on the background thread.
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

using namespace eng;

namespace {

// A renderer that would draw (it is not the null one); nothing here draws a frame with it.
class DrawingRenderer : public Renderer {
 public:
  DrawingRenderer() = default;
};

struct LogLines {
  LogLines() { previous = setLogSink([this](const std::string& l) { lines.push_back(l); }); }
  ~LogLines() { setLogSink(previous); }
  std::vector<std::string> lines;
  LogSink previous;
};

void put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// An 8 x 4 PNG whose chunks are all sound (so it is measured) but whose picture data is not a
// compressed stream (so it cannot be decoded).
std::string undecodablePng() {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  put32(ihdr, 8);
  put32(ihdr, 4);
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", "not a zlib stream at all");
  chunk(png, "IEND", "");
  return png;
}

class TextureMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::getInstance()->reset();
    _dir = std::filesystem::temp_directory_path() / ("qv-texmem-" + std::to_string(::getpid()));
    std::filesystem::create_directories(_dir);
    std::ofstream(_dir / "undecodable.png", std::ios::binary) << undecodablePng();
    FileUtils::getInstance().setSearchPaths({std::string(QV_FIXTURES) + "/render/", _dir.string() + "/"});
    cache().removeAllTextures();
    cache().setAsyncTiming(TextureCache::AsyncTiming::NEXT_FRAME);
    _renderer = new DrawingRenderer();
    _renderer->release();  // the RefPtr holds it
    Director::getInstance()->setRenderer(_renderer.get());
  }
  void TearDown() override {
    cache().setAsyncTiming(TextureCache::AsyncTiming::NEXT_FRAME);
    for (int i = 0; i < 100 && cache().getPendingAsyncCount(); ++i) Director::getInstance()->mainLoop();
    cache().removeAllTextures();
    Director::getInstance()->setRenderer(nullptr);
    Director::getInstance()->reset();
    std::filesystem::remove_all(_dir);
  }
  static TextureCache& cache() { return TextureCache::getInstance(); }

  RefPtr<Renderer> _renderer;
  std::filesystem::path _dir;
};

}  // namespace

TEST_F(TextureMemory, PixelsWaitForTheFirstDrawUnlessAWindowDecodesThemAhead) {
  // Loaded at once: measured only; the first draw reads the file.
  Texture2D* now = cache().addImage("sheet.png");
  EXPECT_FALSE(now->isPlaceholder());
  EXPECT_EQ(now->getContentSize(), Size(32, 32));
  EXPECT_TRUE(now->getImage().pixels.empty());
  ASSERT_TRUE(now->ensurePixels());
  EXPECT_EQ(now->getImage().pixelRGBA(15, 2), 0xFFFF00FFu);

  struct Case {
    TextureCache::AsyncTiming timing;
    bool decodedAhead;
  };
  for (const Case& c : {Case{TextureCache::AsyncTiming::NEXT_FRAME, false},
                        Case{TextureCache::AsyncTiming::WHEN_READY, true}}) {
    cache().removeAllTextures();
    cache().setAsyncTiming(c.timing);
    RefPtr<Texture2D> got;
    cache().addImageAsync("disc.png", [&](Texture2D* t) { got = t; });
    for (int frame = 0; frame < 500 && !got; ++frame) {
      Director::getInstance()->mainLoop();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(got) << c.decodedAhead;
    EXPECT_FALSE(got->isPlaceholder());
    EXPECT_EQ(got->getContentSize(), Size(64, 64));
    EXPECT_EQ(got->getImage().pixels.empty(), !c.decodedAhead);
    // Either way the first draw finds the same pixels.
    ASSERT_TRUE(got->ensurePixels());
    EXPECT_EQ(got->getImage().pixels.size(), 64u * 64u * 4u);
  }
}

TEST_F(TextureMemory, APictureThatIsMeasuredButCannotBeDecodedIsOneLineAtItsFirstDraw) {
  LogLines logs;
  Texture2D* t = cache().addImage("undecodable.png");
  EXPECT_FALSE(t->isPlaceholder());
  EXPECT_EQ(t->getContentSize(), Size(8, 4));
  EXPECT_TRUE(logs.lines.empty());
  EXPECT_FALSE(t->ensurePixels());  // the renderer shows its placeholder
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_NE(logs.lines[0].find("undecodable.png"), std::string::npos) << logs.lines[0];
  // Damaged chunks are still refused when the picture is measured, with a placeholder at once.
  EXPECT_TRUE(cache().addImage("badcrc.png")->isPlaceholder());
}
