#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/sdl/SdlFrontend.h"
#include "engine/render/Image.h"
#include "engine/render/gles2/GLES2Renderer.h"
#include "engine/scene/Scene.h"

namespace qvtest {

struct Rgb {
  int r, g, b;
};

inline ::testing::AssertionResult near(const Rgb& got, const Rgb& want, int tolerance = 8) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                       << want.r << ", " << want.g << ", " << want.b << ")";
}

// Every byte of two frames the same; on failure, how many bytes differ and the first pixel.
inline ::testing::AssertionResult samePixels(const eng::Image& got, const eng::Image& want) {
  if (got.pixels.size() != want.pixels.size())
    return ::testing::AssertionFailure() << "sizes differ: " << got.pixels.size() << " / " << want.pixels.size();
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < got.pixels.size(); ++i)
    if (got.pixels[i] != want.pixels[i] && differing++ == 0) first = i / 4;
  if (differing == 0) return ::testing::AssertionSuccess();
  const size_t w = static_cast<size_t>(got.width > 0 ? got.width : 1);
  return ::testing::AssertionFailure() << differing << " bytes differ, the first at (" << first % w << ", "
                                       << first / w << ")";
}

// One offscreen context for the whole test program (SDL's offscreen driver with Mesa).
class Offscreen {
 public:
  static eng::SdlFrontend* get() {
    static Offscreen* instance = new Offscreen();
    return instance->_ok ? &instance->_frontend : nullptr;
  }

 private:
  Offscreen() {
    eng::SdlFrontend::Options o;
    o.offscreen = true;
    _ok = _frontend.init(o);
  }
  eng::SdlFrontend _frontend;
  bool _ok = false;
};

// Collects log lines for the duration of a test.
class LogCapture {
 public:
  LogCapture() {
    _previous = eng::setLogSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { eng::setLogSink(_previous); }
  size_t countContaining(const std::string& text) const {
    size_t n = 0;
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) ++n;
    return n;
  }
  std::vector<std::string> lines;

 private:
  eng::LogSink _previous;
};

// A test that draws: resets the director, looks up files in the render fixtures, and reads
// frames back as pictures with design coordinates (origin bottom-left).
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frontend = Offscreen::get();
    if (!frontend) GTEST_SKIP() << "no offscreen OpenGL ES context on this machine";
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setRenderer(frontend->getRenderer());
    d->setClearColor(eng::Color4F(0, 0, 0, 1));
    eng::FileUtils::getInstance().setSearchPaths({std::string(QV_FIXTURES) + "/render/", std::string(QV_SOURCE_DIR) + "/assets/"});
  }
  void TearDown() override {
    if (frontend) eng::Director::getInstance()->reset();
  }

  // Runs the scene for `frames` frames and reads the last one back.
  void show(eng::Scene* scene, int frames = 1) {
    eng::Director* d = eng::Director::getInstance();
    d->runWithScene(scene);
    for (int i = 0; i < frames; ++i) frontend->renderFrame();
    ASSERT_TRUE(frontend->getRenderer()->readPixels(frame));
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) frontend->renderFrame();
    ASSERT_TRUE(frontend->getRenderer()->readPixels(frame));
  }
  // The colour at design point (x, y).
  Rgb at(float x, float y) const {
    int px = static_cast<int>(x), py = frame.height - 1 - static_cast<int>(y);
    uint32_t c = frame.pixelRGBA(px, py);
    return Rgb{static_cast<int>(c >> 24), static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255)};
  }
  // Saves the frame for a look by eye (under the build's test output folder).
  void save(const std::string& name) const {
    std::string error;
    eng::ImageCodec::savePng(frame, "render_" + name + ".png", error);
  }
  unsigned drawCalls() const { return frontend->getRenderer()->getLastFrameStats().drawCalls; }

  eng::SdlFrontend* frontend = nullptr;
  eng::Image frame;
};

}  // namespace qvtest
