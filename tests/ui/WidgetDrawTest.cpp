// Widget drawing checked on pixels, offscreen: clipping layouts, progress bars, background fills.
#include <gtest/gtest.h>

#include "engine/platform/Director.h"
#include "engine/platform/sdl/SdlFrontend.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gles2/GLES2Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"

using namespace eng;
using namespace eng::ui;

namespace {

// Equality allows a difference of 8 per channel, so (0, 250, 6) still equals kGreen and (0, 240,
// 0) does not. Alpha is not compared.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return std::abs(r - o.r) <= 8 && std::abs(g - o.g) <= 8 && std::abs(b - o.b) <= 8; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }
const Rgb kBlue{0, 0, 255}, kGreen{0, 255, 0}, kRed{255, 0, 0};

class WidgetDrawTest : public ::testing::Test {
 protected:
  static SdlFrontend* frontend() {
    // Built on the first call and kept until the process ends. A failed init is kept too, as
    // nullptr, so it is not tried again for the next test.
    static SdlFrontend* fe = [] {
      auto* f = new SdlFrontend();
      SdlFrontend::Options o;
      o.offscreen = true;
      return f->init(o) ? f : nullptr;
    }();
    return fe;
  }
  void SetUp() override {
    // The skip leaves SetUp and the test body does not run, but TearDown still does, which is why
    // it asks for the frontend again.
    if (!frontend()) GTEST_SKIP() << "no offscreen OpenGL ES context on this machine";
    freshScene();
  }
  // A new scene, blue all over.
  void freshScene() {
    Director::getInstance()->reset();
    Director::getInstance()->setRenderer(frontend()->getRenderer());
    scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
  }
  void TearDown() override {
    if (frontend()) Director::getInstance()->reset();
    SpriteFrameCache::getInstance().removeSpriteFrameByName("green_bar.png");
  }
  void show() {
    Director::getInstance()->runWithScene(scene);
    frontend()->renderFrame();
    // A failed ASSERT leaves only show(): the calling test goes on with whatever `frame` held
    // before, though it is already marked as failed.
    ASSERT_TRUE(frontend()->getRenderer()->readPixels(frame));
  }
  Rgb at(float x, float y) const {
    // Test coordinates count y up from the bottom while image rows count down from the top: in a
    // frame 800 high, y 400 reads row 399.
    uint32_t c = frame.pixelRGBA(static_cast<int>(x), frame.height - 1 - static_cast<int>(y));
    return Rgb{static_cast<int>(c >> 24), static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255)};
  }
  // A solid green 200 × 20 picture under the frame name "green_bar.png".
  static void addGreenBar() {
    Image img;
    img.width = 200;
    img.height = 20;
    // Everything starts at zero, so the loop needs to set only green and alpha in each four-byte
    // pixel.
    img.pixels.assign(200 * 20 * 4, 0);
    for (size_t i = 0; i < img.pixels.size(); i += 4) {
      img.pixels[i + 1] = 255;
      img.pixels[i + 3] = 255;
    }
    Texture2D* tex = Texture2D::createWithImage(img);
    SpriteFrameCache::getInstance().addSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(0, 0, 200, 20)),
                                                   "green_bar.png");
  }

  Scene* scene = nullptr;
  Image frame;
};

TEST_F(WidgetDrawTest, ClippingLayoutShowsItsChildrenOnlyInsideItself) {
  // The round without clipping comes first and shows that the child does reach the probed points,
  // so the blue in the second round comes from clipping alone.
  for (bool clipping : {false, true}) {
    SCOPED_TRACE(clipping);
    freshScene();
    Layout* panel = Layout::create();
    panel->setContentSize(Size(200, 200));
    panel->setPosition(100, 300);
    panel->setClippingEnabled(clipping);
    panel->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 480, 800));  // far larger than the panel
    scene->addChild(panel);
    show();
    EXPECT_EQ(at(200, 400), kGreen);
    EXPECT_EQ(at(101, 301), kGreen);
    // The panel covers x 100..300, y 300..500. This point and the next lie outside it but on the
    // child, and (50, 350) is off both.
    EXPECT_EQ(at(400, 700), clipping ? kBlue : kGreen);
    EXPECT_EQ(at(350, 350), clipping ? kBlue : kGreen);
    EXPECT_EQ(at(50, 350), kBlue);
  }
}

TEST_F(WidgetDrawTest, LayoutBackgroundFillsItsRectangle) {
  Layout* panel = Layout::create();
  panel->setContentSize(Size(100, 100));
  panel->setPosition(50, 50);
  panel->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
  panel->setBackGroundColor(Color3B::RED);
  scene->addChild(panel);
  show();
  EXPECT_EQ(at(100, 100), kRed);
  // The panel ends at x 150, so this point is 10 beyond its right edge.
  EXPECT_EQ(at(160, 100), kBlue);
}

TEST_F(WidgetDrawTest, LoadingBarShowsItsPercentFromItsSide) {
  addGreenBar();
  LoadingBar* bar = LoadingBar::create("green_bar.png", TextureResType::PLIST, 25);
  bar->setPosition(240, 400);  // covers x 140..340, y 390..410
  scene->addChild(bar);
  show();
  // 25 percent of 200 is 50, so the green part runs from x 140 to 190.
  EXPECT_EQ(at(145, 400), kGreen);
  EXPECT_EQ(at(185, 400), kGreen);
  EXPECT_EQ(at(200, 400), kBlue);
  EXPECT_EQ(at(335, 400), kBlue);

  // Filled from the right, the green part is x 290..340. The scene is already running, so a newly
  // rendered and read frame is enough to see it.
  bar->setDirection(LoadingBar::Direction::RIGHT);
  frontend()->renderFrame();
  ASSERT_TRUE(frontend()->getRenderer()->readPixels(frame));
  EXPECT_EQ(at(145, 400), kBlue);
  EXPECT_EQ(at(335, 400), kGreen);

  bar->setPercent(0);
  frontend()->renderFrame();
  ASSERT_TRUE(frontend()->getRenderer()->readPixels(frame));
  EXPECT_EQ(at(335, 400), kBlue);
}

}  // namespace
