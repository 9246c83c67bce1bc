// Loading pictures: the cache, asynchronous loads and their callbacks, and bad files.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/TextureCache.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/sched/Scheduler.h"

using namespace eng;

namespace {
// These tests use the texture cache without looking at a drawn frame: they load fixture pictures,
// good and bad, and check the returned textures, their pixels and the log. Asynchronous requests
// are queued by addImageAsync and deliver their callbacks while the director's mainLoop runs, so
// the tests turn that loop by hand. The cache and the director are shared by the whole process, so
// each test clears them before and after, and no result depends on which test ran earlier.
class TextureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::getInstance()->reset();
    // With no renderer set, loading keeps the decoded pixels, which several tests read. Under the
    // null renderer pictures are only measured.
    Director::getInstance()->setRenderer(nullptr);
    FileUtils::getInstance().setSearchPaths({std::string(QV_FIXTURES) + "/render/"});
    cache().removeAllTextures();
    cache().setAsyncTiming(TextureCache::AsyncTiming::NEXT_FRAME);
  }
  void TearDown() override {
    // Has to come before the loop below: callbacks hold references to locals of a test that has
    // already returned, so they must not run any more.
    cache().unbindAllImageAsync();
    cache().setAsyncTiming(TextureCache::AsyncTiming::NEXT_FRAME);
    // Let anything pending land before the next test.
    for (int i = 0; i < 100 && cache().getPendingAsyncCount(); ++i) Director::getInstance()->mainLoop();
    // Follows the pending loads, because those would otherwise put textures back into an emptied
    // cache.
    cache().removeAllTextures();
    Director::getInstance()->reset();
  }
  static TextureCache& cache() { return TextureCache::getInstance(); }
};
}  // namespace

TEST_F(TextureCacheTest, LoadsOnceAndFindsByName) {
  Texture2D* a = cache().addImage("red.png");
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->isPlaceholder());
  EXPECT_EQ(a->getContentSize(), Size(16, 16));
  EXPECT_EQ(cache().addImage("red.png"), a);
  EXPECT_EQ(cache().getTextureForKey("red.png"), a);
  // The value reads as red, green, blue, alpha from the highest byte down: FF 00 00 FF is opaque
  // red.
  EXPECT_EQ(a->getImage().pixelRGBA(3, 3), 0xFF0000FFu);
  EXPECT_EQ(cache().getTextureForKey("disc.png"), nullptr);
  cache().removeTextureForKey("red.png");
  EXPECT_EQ(cache().getTextureForKey("red.png"), nullptr);
}

TEST_F(TextureCacheTest, BadPicturesGiveOnePlaceholderAndOneLine) {
  for (const char* name : {"no_such.png", "broken.png", "sheet.plist", ""}) {
    // A new capture for each name, so that the count of one line applies to that name alone.
    qvtest::LogCapture logs;
    Texture2D* t = cache().addImage(name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_TRUE(t->isPlaceholder()) << name;
    EXPECT_EQ(t->getContentSize(), Size(32, 32));
    // The failure is remembered: asking again gives the same texture and adds no second line to
    // the log.
    EXPECT_EQ(cache().addImage(name), t);
    EXPECT_EQ(logs.lines.size(), 1u) << name;
  }
}

TEST_F(TextureCacheTest, PicturesAreMeasuredAndDamagedOnesRefusedBeforeDecoding) {
  struct Case {
    const char* file;
    int width, height;   // 0: refused
    const char* says;
  };
  const Case cases[] = {
      {"red.png", 16, 16, ""},
      {"grey.jpg", 16, 8, ""},
      {"truncated.png", 0, 0, "cut off"},
      {"badcrc.png", 0, 0, "checksum"},
      {"broken.png", 0, 0, "damaged PNG"},
      {"sheet.plist", 0, 0, "PNG or JPEG"},
  };
  for (const Case& c : cases) {
    // Starting at -1 makes a probe that reports success without filling in the size fail the
    // comparison.
    int w = -1, h = -1;
    std::string error;
    bool ok = ImageCodec::probeFile(c.file, w, h, error);
    // The expected width also tells the expected outcome: 0 stands for a refused file.
    EXPECT_EQ(ok, c.width > 0) << c.file << ": " << error;
    if (ok) {
      EXPECT_EQ(w, c.width) << c.file;
      EXPECT_EQ(h, c.height) << c.file;
    } else {
      EXPECT_NE(error.find(c.says), std::string::npos) << c.file << ": " << error;
    }
    Image img;
    error.clear();
    // Decoding must accept and refuse the same files as the probe, and give the same kind of
    // reason. Otherwise a picture could be measured and later fail to load.
    EXPECT_EQ(ImageCodec::decodeFile(c.file, img, error), ok) << c.file << ": " << error;
    if (!ok) {
      EXPECT_NE(error.find(c.says), std::string::npos) << c.file << ": " << error;
    }
  }
  Image grey;
  std::string error;
  ASSERT_TRUE(ImageCodec::decodeFile("grey.jpg", grey, error)) << error;
  // Each colour channel is C8, which is 200, and alpha is FF although a JPEG stores none.
  EXPECT_EQ(grey.pixelRGBA(5, 5), 0xC8C8C8FFu);
}

TEST_F(TextureCacheTest, UnderTheNullRendererPicturesAreOnlyMeasured) {
  RefPtr<NullRenderer> null = NullRenderer::create();
  Director::getInstance()->setRenderer(null.get());
  Texture2D* t = cache().addImage("sheet.png");
  EXPECT_EQ(t->getContentSize(), Size(32, 32));
  EXPECT_FALSE(t->isPlaceholder());
  // Size known, pixels absent: this is the state that ensurePixels then has to mend from the file.
  EXPECT_TRUE(t->getImage().pixels.empty());
  EXPECT_TRUE(t->ensurePixels());  // read from its file when it is drawn after all
  EXPECT_EQ(t->getImage().pixelRGBA(15, 2), 0xFFFF00FFu);
  qvtest::LogCapture logs;
  // Damage is noticed even when a picture is only measured, so a bad file gives the placeholder
  // here as well.
  EXPECT_TRUE(cache().addImage("truncated.png")->isPlaceholder());
  EXPECT_EQ(logs.lines.size(), 1u);
  bool called = false;
  cache().addImageAsync("disc.png", [&](Texture2D* tex) {
    called = true;
    EXPECT_EQ(tex->getContentSize(), Size(64, 64));
  });
  Director::getInstance()->mainLoop();
  EXPECT_TRUE(called);
  // Detaches the renderer while the local reference still holds it.
  Director::getInstance()->setRenderer(nullptr);
}

TEST_F(TextureCacheTest, AsyncCallbacksRunOnTheNextFrameInRequestOrder) {
  std::vector<std::string> order;
  // Already in the cache when it is requested again below. Its callback must still wait for its
  // turn instead of running at once.
  Texture2D* preloaded = cache().addImage("nine.png");
  const char* files[] = {"disc.png", "red.png", "no_such.png", "nine.png", "digits.png", "red.png"};
  qvtest::LogCapture logs;
  for (const char* f : files)
    cache().addImageAsync(f, [&order, f](Texture2D* t) {
      // A failed ASSERT returns only from this callback, so the remaining ones still run.
      ASSERT_NE(t, nullptr);
      // A question mark after the name records that the texture was a placeholder, so one list
      // checks both order and outcome.
      order.push_back(std::string(f) + (t->isPlaceholder() ? "?" : ""));
    });
  EXPECT_TRUE(order.empty());  // never from inside the request
  // Requests are counted, not files: red.png counts twice, and nine.png counts although it is
  // cached.
  EXPECT_EQ(cache().getPendingAsyncCount(), 6u);
  Director::getInstance()->mainLoop();
  std::vector<std::string> want = {"disc.png", "red.png", "no_such.png?", "nine.png", "digits.png", "red.png"};
  EXPECT_EQ(order, want);
  EXPECT_EQ(cache().getPendingAsyncCount(), 0u);
  EXPECT_EQ(cache().getTextureForKey("nine.png"), preloaded);
  EXPECT_NE(cache().getTextureForKey("digits.png"), nullptr);
  EXPECT_EQ(logs.countContaining("no_such.png"), 1u);
}

TEST_F(TextureCacheTest, WhenReadyTimingStillKeepsRequestOrder) {
  cache().setAsyncTiming(TextureCache::AsyncTiming::WHEN_READY);
  std::vector<int> order;
  for (int i = 0; i < 8; ++i)
    cache().addImageAsync(i % 2 ? "disc.png" : "sheet.png", [&order, i](Texture2D*) { order.push_back(i); });
  // Loads may finish at different times, so frames are turned with a short sleep between them. The
  // limit of 500 ends the test with a failed comparison instead of a hang.
  for (int frame = 0; frame < 500 && order.size() < 8; ++frame) {
    Director::getInstance()->mainLoop();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(TextureCacheTest, UnboundRequestsLoadButDoNotCallBack) {
  int calls = 0;
  cache().addImageAsync("disc.png", [&](Texture2D*) { ++calls; });
  cache().addImageAsync("red.png", [&](Texture2D*) { ++calls; });
  // Both requests share one counter, so a count of 1 shows that only the callback for red.png ran.
  cache().unbindImageAsync("disc.png");
  Director::getInstance()->mainLoop();
  EXPECT_EQ(calls, 1);
  EXPECT_NE(cache().getTextureForKey("disc.png"), nullptr);
  // A callback may ask for more; that one lands a frame later.
  bool second = false;
  cache().addImageAsync("digits.png", [&](Texture2D*) {
    cache().addImageAsync("nine.png", [&](Texture2D*) { second = true; });
  });
  // This frame runs the outer callback, which queues a request of its own. That request must wait
  // for the next frame, or a callback that keeps asking could hold up the loop.
  Director::getInstance()->mainLoop();
  EXPECT_FALSE(second);
  Director::getInstance()->mainLoop();
  EXPECT_TRUE(second);
}
