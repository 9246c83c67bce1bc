// Sprites, atlases, ordering, opacity, shaders and batching, checked on pixels of offscreen frames.
#include "RenderTestSupport.h"
#include "engine/render/Shader.h"
#include "engine/render/TextureCache.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace eng;
using qvtest::near;
using qvtest::Rgb;

namespace {
const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0},
    kCyan{0, 255, 255}, kMagenta{255, 0, 255};

class SpriteDraw : public qvtest::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    SpriteFrameCache::getInstance().removeSpriteFrames();
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"));
  }
};
}  // namespace

TEST_F(SpriteDraw, RedSpriteLandsWhereItIsPlaced) {
  Scene* scene = Scene::create();
  Sprite* s = Sprite::create("red.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getContentSize(), Size(16, 16));
  s->setPosition(100, 200);
  scene->addChild(s);
  show(scene);
  save("red");
  EXPECT_TRUE(near(at(100, 200), kRed));
  EXPECT_TRUE(near(at(92.5f, 192.5f), kRed));
  EXPECT_TRUE(near(at(107.5f, 207.5f), kRed));
  EXPECT_TRUE(near(at(91, 200), kBlack));
  EXPECT_TRUE(near(at(109, 200), kBlack));
  EXPECT_TRUE(near(at(100, 191), kBlack));
  EXPECT_TRUE(near(at(100, 209), kBlack));
}

TEST_F(SpriteDraw, ScaleRotationAndAnchorPlaceTheQuad) {
  Scene* scene = Scene::create();
  Sprite* s = Sprite::create("red.png");
  s->setAnchorPoint(Vec2(0, 0));
  s->setScale(3, 1);  // 48 wide, 16 tall before turning
  s->setRotation(90);  // clockwise: now 16 wide, 48 tall, hanging below the anchor
  s->setPosition(200, 300);
  scene->addChild(s);
  show(scene);
  EXPECT_TRUE(near(at(208, 290), kRed));
  EXPECT_TRUE(near(at(208, 258), kRed));
  EXPECT_TRUE(near(at(208, 310), kBlack));  // nothing above the anchor
  EXPECT_TRUE(near(at(192, 290), kBlack));  // nothing left of it
  EXPECT_TRUE(near(at(208, 248), kBlack));  // 48 long, no more
}

// The asymmetric frame (top strip green, below it red left and blue right) is stored turned in
// the sheet; drawn, it must come out upright, and flips must mirror it.
TEST_F(SpriteDraw, RotatedAtlasFrameDrawsUprightAndFlips) {
  SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName("arrow.png");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isRotated());
  Scene* scene = Scene::create();
  Sprite* upright = Sprite::createWithSpriteFrameName("arrow.png");
  EXPECT_EQ(upright->getContentSize(), Size(20, 12));
  upright->setScale(5);  // 100 x 60, centred on (120, 400)
  upright->setPosition(120, 400);
  Sprite* flipped = Sprite::createWithSpriteFrameName("arrow.png");
  flipped->setScale(5);
  flipped->setPosition(360, 400);
  flipped->setFlippedX(true);
  flipped->setFlippedY(true);
  scene->addChild(upright);
  scene->addChild(flipped);
  show(scene);
  save("rotated_frame");
  // Upright: green along the top 20 of 60, red bottom-left, blue bottom-right.
  EXPECT_TRUE(near(at(80, 420), kGreen));
  EXPECT_TRUE(near(at(160, 420), kGreen));
  EXPECT_TRUE(near(at(90, 380), kRed));
  EXPECT_TRUE(near(at(150, 380), kBlue));
  // Flipped both ways: green along the bottom, blue left, red right.
  EXPECT_TRUE(near(at(360, 375), kGreen));
  EXPECT_TRUE(near(at(330, 415), kBlue));
  EXPECT_TRUE(near(at(390, 415), kRed));
}

TEST_F(SpriteDraw, TrimmedFrameKeepsItsPlaceInTheUntrimmedBox) {
  Scene* scene = Scene::create();
  Sprite* s = Sprite::createWithSpriteFrameName("trim.png");
  EXPECT_EQ(s->getContentSize(), Size(16, 16));
  s->setScale(4);  // 64 x 64 box centred on (240, 400); cyan fills its top-right quarter
  s->setPosition(240, 400);
  scene->addChild(s);
  show(scene);
  EXPECT_TRUE(near(at(256, 416), kCyan));
  EXPECT_TRUE(near(at(224, 416), kBlack));
  EXPECT_TRUE(near(at(256, 384), kBlack));
  EXPECT_TRUE(near(at(224, 384), kBlack));
}

TEST_F(SpriteDraw, LocalAndGlobalZDecideWhatIsOnTop) {
  Scene* scene = Scene::create();
  auto square = [&](const char* file, float x, int localZ, float globalZ) {
    Sprite* s = Sprite::create(file);
    s->setScale(4);
    s->setPosition(x, 400);
    s->setGlobalZOrder(globalZ);
    scene->addChild(s, localZ);
    return s;
  };
  // Left pair: local z puts red over the later yellow. Right pair: global z beats local z.
  square("red.png", 100, 2, 0);
  Sprite* plain = Sprite::createWithSpriteFrameName("plain.png");
  plain->setScale(8);
  plain->setPosition(110, 400);
  scene->addChild(plain, 1);
  square("red.png", 300, 2, 0);
  Sprite* front = Sprite::createWithSpriteFrameName("plain.png");
  front->setScale(8);
  front->setPosition(310, 400);
  front->setGlobalZOrder(1);
  scene->addChild(front, 1);
  show(scene);
  EXPECT_TRUE(near(at(105, 400), kRed));
  EXPECT_TRUE(near(at(135, 400), kYellow));
  EXPECT_TRUE(near(at(305, 400), kYellow));
}

TEST_F(SpriteDraw, OpacityCascadesOnlyWhenEnabled) {
  Scene* scene = Scene::create();
  for (int i = 0; i < 2; ++i) {
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(i == 1);
    parent->setOpacity(128);
    Sprite* child = Sprite::create("red.png");
    child->setScale(2);
    child->setPosition(100 + 200 * i, 400);
    parent->addChild(child);
    scene->addChild(parent);
  }
  Sprite* half = Sprite::create("red.png");
  half->setOpacity(64);
  half->setScale(2);
  half->setPosition(240, 600);
  scene->addChild(half);
  show(scene);
  EXPECT_TRUE(near(at(100, 400), kRed));           // not cascaded: the child stays opaque
  EXPECT_TRUE(near(at(300, 400), {128, 0, 0}, 3));  // cascaded: half over black
  EXPECT_TRUE(near(at(240, 600), {64, 0, 0}, 3));
}

TEST_F(SpriteDraw, BlendFunctionsCombineWithWhatIsBelow) {
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
  auto sprite = [&](float x, const BlendFunc& blend, uint8_t opacity) {
    Sprite* s = Sprite::create("red.png");
    s->setScale(3);
    s->setPosition(x, 400);
    s->setBlendFunc(blend);
    s->setOpacity(opacity);
    scene->addChild(s);
  };
  sprite(100, BlendFunc::ADDITIVE, 255);
  sprite(240, BlendFunc::DISABLE, 0);  // replaces what is below, even with nothing to show
  sprite(380, BlendFunc::ALPHA_PREMULTIPLIED, 128);
  show(scene);
  EXPECT_TRUE(near(at(100, 400), kMagenta));
  EXPECT_TRUE(near(at(240, 400), kBlack));
  EXPECT_TRUE(near(at(380, 400), {128, 0, 127}, 3));
}

TEST_F(SpriteDraw, ShaderUniformChangesTheOutputPerSprite) {
  Shader* shader = Shader::createWithFragmentFile("power.fsh");
  ASSERT_NE(shader, nullptr);
  Scene* scene = Scene::create();
  const float powers[3] = {1.0f, 0.0f, 0.5f};
  for (int i = 0; i < 3; ++i) {
    Sprite* s = Sprite::create("red.png");
    s->setScale(3);
    s->setPosition(100 + 140 * i, 400);
    s->setShader(shader);
    s->setUniformFloat("power", powers[i]);
    scene->addChild(s);
  }
  show(scene);
  EXPECT_TRUE(near(at(100, 400), kRed));
  EXPECT_TRUE(near(at(240, 400), kBlue));
  EXPECT_TRUE(near(at(380, 400), {128, 0, 128}, 3));
  EXPECT_EQ(drawCalls(), 3u);  // different uniform values cannot share a draw
}

TEST_F(SpriteDraw, ShaderThatDoesNotCompileIsReportedOnceAndDrawsPlain) {
  qvtest::LogCapture logs;
  Shader* shader = Shader::createWithFragmentFile("broken.fsh");
  ASSERT_NE(shader, nullptr);
  Scene* scene = Scene::create();
  Sprite* s = Sprite::create("red.png");
  s->setPosition(240, 400);
  s->setShader(shader);
  scene->addChild(s);
  show(scene, 3);
  EXPECT_TRUE(near(at(240, 400), kRed));
  EXPECT_EQ(logs.countContaining("broken.fsh"), 1u) << (logs.lines.empty() ? "" : logs.lines[0]);
  EXPECT_EQ(Shader::createWithFragmentFile("no_such_shader.fsh"), nullptr);
  EXPECT_EQ(logs.countContaining("no_such_shader.fsh"), 1u);
}

TEST_F(SpriteDraw, MissingPicturesShowAPlaceholderAndLogOnce) {
  qvtest::LogCapture logs;
  Scene* scene = Scene::create();
  Sprite* a = Sprite::create("no_such_picture.png");
  Sprite* b = Sprite::create("no_such_picture.png");
  Sprite* c = Sprite::create("broken.png");
  Sprite* d = Sprite::createWithSpriteFrameName("no_such_frame.png");
  ASSERT_TRUE(a && b && c && d);
  Sprite* sprites[4] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) {
    sprites[i]->setAnchorPoint(Vec2(0, 0));
    sprites[i]->setPosition(40 + 100 * i, 400);
    scene->addChild(sprites[i]);
  }
  show(scene);
  save("placeholders");
  EXPECT_EQ(logs.countContaining("no_such_picture.png"), 1u);
  EXPECT_EQ(logs.countContaining("broken.png"), 1u);
  EXPECT_EQ(logs.countContaining("no_such_frame.png"), 1u);
  // A 32 x 32 checker of 8-pixel squares, magenta at its top-left corner.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(near(at(44 + 100 * i, 428), kMagenta)) << i;
    EXPECT_TRUE(near(at(52 + 100 * i, 428), kBlack)) << i;
    EXPECT_TRUE(near(at(52 + 100 * i, 420), kMagenta)) << i;
  }
}

// A texture whose pixels are gone (made under the null renderer, from memory) shows the shared
// placeholder; freeing it must leave that placeholder intact for the next one.
TEST_F(SpriteDraw, TextureWithoutPixelsShowsThePlaceholderAndFreesCleanly) {
  RefPtr<Renderer> null = NullRenderer::create();
  Director::getInstance()->setRenderer(null.get());
  Image red;
  red.width = red.height = 4;
  red.pixels.assign(64, 255);
  RefPtr<Texture2D> first = Texture2D::createWithImage(red);
  RefPtr<Texture2D> second = Texture2D::createWithImage(red);
  Director::getInstance()->setRenderer(frontend->getRenderer());
  Scene* scene = Scene::create();
  Sprite* a = Sprite::createWithTexture(first.get());
  a->setScale(8);
  a->setPosition(100, 400);
  scene->addChild(a);
  show(scene);
  EXPECT_TRUE(near(at(90, 410), kMagenta));
  a->removeFromParent();
  first = nullptr;
  step();
  Sprite* b = Sprite::createWithTexture(second.get());
  b->setScale(8);
  b->setPosition(300, 400);
  scene->addChild(b);
  step();
  EXPECT_TRUE(near(at(290, 410), kMagenta));
}

TEST_F(SpriteDraw, OneAtlasBatchesIntoOneDrawCall) {
  Scene* scene = Scene::create();
  for (int i = 0; i < 200; ++i) {
    Sprite* s = Sprite::createWithSpriteFrameName(i % 2 ? "plain.png" : "arrow.png");
    s->setPosition(static_cast<float>(20 + (i % 20) * 22), static_cast<float>(100 + (i / 20) * 30));
    scene->addChild(s);
  }
  show(scene);
  EXPECT_EQ(drawCalls(), 1u);
  // A sprite of another texture between them splits the run, and global z can regroup it.
  Sprite* other = Sprite::create("red.png");
  scene->addChild(other);
  for (int i = 0; i < 5; ++i) scene->addChild(Sprite::createWithSpriteFrameName("plain.png"));
  step();
  EXPECT_EQ(drawCalls(), 3u);
  other->setGlobalZOrder(1);
  step();
  EXPECT_EQ(drawCalls(), 2u);
}

// A sprite faded out entirely adds nothing with an ordinary blend, so it does not split the run
// of the sheet around it; with a blend that replaces what is below it still draws.
TEST_F(SpriteDraw, FullyFadedSpriteDoesNotSplitARun) {
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
  auto plain = [&](float x) {
    Sprite* s = Sprite::createWithSpriteFrameName("plain.png");
    s->setPosition(x, 400);
    scene->addChild(s);
  };
  plain(100);
  Sprite* faded = Sprite::create("red.png");
  faded->setScale(3);
  faded->setPosition(240, 600);
  faded->setOpacity(0);
  scene->addChild(faded);
  plain(300);
  show(scene);
  const unsigned withFaded = drawCalls();
  EXPECT_TRUE(near(at(240, 600), kBlue));
  faded->setOpacity(1);
  step();
  EXPECT_EQ(drawCalls(), withFaded + 2);  // the red picture between splits the sheet's run
  faded->setOpacity(0);
  faded->setBlendFunc(BlendFunc::DISABLE);
  step();
  EXPECT_EQ(drawCalls(), withFaded + 2);
  EXPECT_TRUE(near(at(240, 600), kBlack));
}

// Runs of quads and shapes with their own indices take turns in one frame, and one run holds
// more vertices than the vertex buffer first has room for, so it grows in the middle of a frame.
TEST_F(SpriteDraw, QuadRunsAndShapesTakeTurnsPastTheFirstBufferSize) {
  Scene* scene = Scene::create();
  DrawNode* first = DrawNode::create();
  first->drawDot(Vec2(400, 700), 20, Color4F(0, 1, 0, 1));
  scene->addChild(first);
  for (int i = 0; i < 4000; ++i) {
    Sprite* s = Sprite::create("red.png");
    s->setPosition(static_cast<float>(20 + (i % 20) * 10), static_cast<float>(100 + (i / 20) * 2));
    scene->addChild(s);
  }
  DrawNode* second = DrawNode::create();
  second->drawDot(Vec2(400, 300), 20, Color4F(0, 0, 1, 1));
  scene->addChild(second);
  Sprite* last = Sprite::create("red.png");
  last->setPosition(400, 100);
  scene->addChild(last);
  show(scene);
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(drawCalls(), 4u);
    EXPECT_TRUE(near(at(400, 700), kGreen));
    EXPECT_TRUE(near(at(20, 100), kRed));
    EXPECT_TRUE(near(at(210, 498), kRed));
    EXPECT_TRUE(near(at(400, 300), kBlue));
    EXPECT_TRUE(near(at(400, 100), kRed));
    EXPECT_TRUE(near(at(400, 500), kBlack));
    EXPECT_TRUE(near(at(300, 100), kBlack));
    step();
  }
}

TEST_F(SpriteDraw, NineSliceKeepsItsCorners) {
  Scene* scene = Scene::create();
  Scale9Sprite* s = Scale9Sprite::create("nine.png", Rect(4, 4, 4, 4));
  ASSERT_NE(s, nullptr);
  // Nearest-pixel sampling, so that the borders between the parts are exact.
  TextureCache::getInstance().addImage("nine.png")->setAliasTexParameters();
  EXPECT_EQ(s->getContentSize(), Size(12, 12));
  s->setContentSize(Size(200, 100));
  s->setAnchorPoint(Vec2(0, 0));
  s->setPosition(100, 300);
  scene->addChild(s);
  show(scene);
  save("nine_slice");
  // Corners stay 4 x 4 red, edges green, the centre blue.
  for (auto c : {Vec2(101, 301), Vec2(103.5f, 303.5f), Vec2(298.5f, 398.5f), Vec2(101, 398.5f), Vec2(298.5f, 301)})
    EXPECT_TRUE(near(at(c.x, c.y), kRed)) << c.x << "," << c.y;
  for (auto e : {Vec2(105, 301), Vec2(200, 302), Vec2(101, 305), Vec2(102, 350), Vec2(200, 398), Vec2(298, 350)})
    EXPECT_TRUE(near(at(e.x, e.y), kGreen)) << e.x << "," << e.y;
  EXPECT_TRUE(near(at(200, 350), kBlue));
  EXPECT_TRUE(near(at(105, 305), kBlue));
  // Smaller than its caps: the caps shrink and still meet.
  s->setContentSize(Size(4, 4));
  step();
  EXPECT_TRUE(near(at(101, 301), kRed));
  EXPECT_TRUE(near(at(106, 301), kBlack));
}

TEST_F(SpriteDraw, ScreenshotFileHoldsTheFrame) {
  Scene* scene = Scene::create();
  Sprite* s = Sprite::create("red.png");
  s->setPosition(10, 790);
  scene->addChild(s);
  show(scene);
  std::string path = ::testing::TempDir() + "render_screenshot.png";
  ASSERT_TRUE(frontend->saveScreenshot(path));
  Image back;
  std::string error;
  ASSERT_TRUE(ImageCodec::decodeFile(path, back, error)) << error;
  EXPECT_EQ(back.width, 480);
  EXPECT_EQ(back.height, 800);
  EXPECT_EQ(back.pixelRGBA(10, 10), 0xFF0000FFu);  // top-left area, red, opaque
  EXPECT_EQ(back.pixelRGBA(400, 400), 0x000000FFu);
  qvtest::LogCapture logs;
  EXPECT_FALSE(frontend->saveScreenshot("/no/such/folder/shot.png"));
  EXPECT_EQ(logs.lines.size(), 1u);
}
