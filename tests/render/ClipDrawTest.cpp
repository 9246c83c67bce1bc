// Clipping nodes: what shows through the mask, inverted masks, alpha thresholds and nesting.
#include "RenderTestSupport.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace eng;
using qvtest::near;
using qvtest::Rgb;

namespace {
const Rgb kBlue{0, 0, 255}, kGreen{0, 255, 0}, kRed{255, 0, 0};

class ClipDraw : public qvtest::RenderTest {
 protected:
  // Blue everywhere underneath, and a clipping node whose content is a full green layer.
  ClippingNode* build(Scene* scene, Node* stencil) {
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(LayerColor::create(Color4B(0, 255, 0, 255)));
    scene->addChild(clip);
    return clip;
  }
  static DrawNode* square(float x0, float y0, float x1, float y1) {
    DrawNode* d = DrawNode::create();
    d->drawSolidRect(Vec2(x0, y0), Vec2(x1, y1), Color4F(1, 1, 1, 1));
    return d;
  }
};
}  // namespace

TEST_F(ClipDraw, HoleShowsTheContentOnlyInsideTheStencil) {
  Scene* scene = Scene::create();
  build(scene, square(100, 300, 300, 500));
  show(scene);
  save("clip_normal");
  EXPECT_TRUE(near(at(200, 400), kGreen));
  EXPECT_TRUE(near(at(101, 301), kGreen));
  EXPECT_TRUE(near(at(99, 400), kBlue));
  EXPECT_TRUE(near(at(200, 501), kBlue));
  EXPECT_TRUE(near(at(400, 700), kBlue));
}

TEST_F(ClipDraw, InvertedClipDrawsEverywhereButTheStencil) {
  Scene* scene = Scene::create();
  ClippingNode* clip = build(scene, square(100, 300, 300, 500));
  clip->setInverted(true);
  show(scene);
  EXPECT_TRUE(near(at(200, 400), kBlue));  // the hole shows what lies under
  EXPECT_TRUE(near(at(99, 400), kGreen));
  EXPECT_TRUE(near(at(400, 700), kGreen));
}

// disc.png is white with alpha falling from 1 at the centre to 0 at radius 32. With threshold
// 0.5 only its inner half (radius 16) counts; with the default every pixel of its square does.
TEST_F(ClipDraw, AlphaThresholdLimitsTheStencilToOpaqueEnoughPixels) {
  for (bool inverted : {false, true}) {
    for (float threshold : {0.5f, 1.0f}) {
      Director::getInstance()->reset();
      Scene* scene = Scene::create();
      Sprite* disc = Sprite::create("disc.png");
      disc->setScale(4);  // radius 128 around (240, 400); threshold radius 64
      disc->setPosition(240, 400);
      ClippingNode* clip = build(scene, disc);
      clip->setAlphaThreshold(threshold);
      clip->setInverted(inverted);
      show(scene);
      if (threshold < 1 && !inverted) save("clip_threshold");
      Rgb in = inverted ? kBlue : kGreen, out = inverted ? kGreen : kBlue;
      SCOPED_TRACE(::testing::Message() << "inverted " << inverted << " threshold " << threshold);
      EXPECT_TRUE(near(at(240, 400), in));
      EXPECT_TRUE(near(at(240 + 50, 400), in));                        // alpha ≈ 0.6
      EXPECT_TRUE(near(at(240 + 80, 400), threshold < 1 ? out : in));  // alpha ≈ 0.37
      EXPECT_TRUE(near(at(240 + 120, 400 + 120), threshold < 1 ? out : in));  // square's corner
      EXPECT_TRUE(near(at(240 + 140, 400), out));                      // beyond the picture
    }
  }
}

TEST_F(ClipDraw, NestedClipsIntersectAndRestoreTheOuterClip) {
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
  ClippingNode* outer = ClippingNode::create(square(100, 300, 300, 500));
  ClippingNode* inner = ClippingNode::create(square(200, 400, 400, 600));
  inner->addChild(LayerColor::create(Color4B(0, 255, 0, 255)));
  outer->addChild(inner);
  // Drawn after the inner clip inside the outer one: clipped by the outer mask only.
  DrawNode* after = square(0, 300, 480, 320);
  after->setColor(Color3B::RED);
  outer->addChild(after);
  scene->addChild(outer);
  show(scene);
  save("clip_nested");
  EXPECT_TRUE(near(at(250, 450), kGreen));  // in both
  EXPECT_TRUE(near(at(150, 450), kBlue));   // outer only
  EXPECT_TRUE(near(at(350, 450), kBlue));   // inner only
  EXPECT_TRUE(near(at(150, 310), kRed));
  EXPECT_TRUE(near(at(350, 310), kBlue));
}

TEST_F(ClipDraw, StencilAndContentKeepTheirPlaceAmongSiblingsByGlobalZ) {
  Scene* scene = Scene::create();
  ClippingNode* clip = build(scene, square(100, 300, 300, 500));
  // A red square later in the visit but behind by global z, and a child of the clip with a high
  // global z that must stay clipped.
  DrawNode* behind = square(0, 0, 480, 800);
  behind->setColor(Color3B::RED);
  behind->setGlobalZOrder(-1);
  scene->addChild(behind);
  DrawNode* high = square(150, 0, 160, 800);
  high->setColor(Color3B::RED);
  high->setGlobalZOrder(10);
  clip->addChild(high);
  show(scene);
  EXPECT_TRUE(near(at(200, 400), kGreen));
  EXPECT_TRUE(near(at(400, 700), kBlue));
  EXPECT_TRUE(near(at(155, 400), kRed));
  EXPECT_TRUE(near(at(155, 600), kBlue));
}

TEST_F(ClipDraw, WithoutStencilTheContentIsNotClipped) {
  Scene* scene = Scene::create();
  build(scene, nullptr);
  show(scene);
  EXPECT_TRUE(near(at(20, 20), kGreen));
}

// Ball-like clips (a picture as the stencil, content from the same picture that rolls past its
// edge) drawn inside the batch must give exactly the pixels of a mask pass per clip, wherever
// they sit between pixels, however they turn and overlap, also inside an outer clip, next to a
// mirrored sprite (which cannot join the batch) and with an inverted clip among them (which
// keeps its mask pass).
TEST_F(ClipDraw, BatchedClipsDrawTheSamePixelsAsMaskPasses) {
  GLES2Renderer* gl = frontend->getRenderer();
  uint32_t seed = 12345;
  auto random = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int round = 0; round < 24; ++round) {
    Director::getInstance()->reset();
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(40, 60, 80, 255)));
    Node* parent = scene;
    if (round % 4 == 3) {  // all of it inside a rectangular clip
      ClippingNode* outer = ClippingNode::create(square(60, 150, 420, 650));
      scene->addChild(outer);
      parent = outer;
    }
    for (int b = 0; b < 8; ++b) {
      Node* ball = Node::create();
      ball->setPosition(random(40, 440), random(100, 700));
      ball->setRotation(random(0, 360));
      ball->setScale(random(0.3f, 1.2f));
      parent->addChild(ball);
      Sprite* shadow = Sprite::create("disc.png");
      shadow->setColor(Color3B(0, 0, 0));
      shadow->setPosition(3, -5);
      ball->addChild(shadow);
      Sprite* stencil = Sprite::create("disc.png");
      stencil->setScale(1.05f);
      ClippingNode* clip = ClippingNode::create(stencil);
      clip->setAlphaThreshold(b == 5 ? 0.25f : 0.5f);
      clip->setInverted(round % 6 == 5 && b == 2);
      ball->addChild(clip);
      Sprite* colour = Sprite::create("disc.png");
      colour->setColor(Color3B(static_cast<uint8_t>(random(0, 255)), 200, 90));
      clip->addChild(colour);
      Node* rolling = Node::create();
      rolling->setRotation(random(0, 360));
      clip->addChild(rolling);
      Sprite* face = Sprite::create("disc.png");
      face->setScale(random(0.2f, 0.6f));
      face->setPosition(random(-40, 40), random(-40, 40));
      face->setColor(Color3B(255, 255, 0));
      if (b == 7 && round % 2 == 1) face->setScaleX(-face->getScaleX());  // mirrored
      rolling->addChild(face);
    }
    gl->setBatchedClipsEnabled(false);
    show(scene);
    Image reference = frame;
    const unsigned passes = drawCalls();
    gl->setBatchedClipsEnabled(true);
    step();
    SCOPED_TRACE(::testing::Message() << "round " << round);
    EXPECT_LT(drawCalls(), passes);
    ASSERT_EQ(frame.pixels.size(), reference.pixels.size());
    const ::testing::AssertionResult same = qvtest::samePixels(frame, reference);
    EXPECT_TRUE(same);
    if (!same) save("clip_batched_round" + std::to_string(round));
  }
}

// Eight balls from one picture over nothing else: one draw call in all.
TEST_F(ClipDraw, BallsFromOnePictureDrawInOneCall) {
  Scene* scene = Scene::create();
  for (int b = 0; b < 8; ++b) {
    Sprite* stencil = Sprite::create("disc.png");
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.5f);
    clip->setPosition(60.0f + 50 * b, 400);
    clip->addChild(Sprite::create("disc.png"));
    Sprite* face = Sprite::create("disc.png");
    face->setPosition(20, 0);
    clip->addChild(face);
    scene->addChild(clip);
  }
  show(scene);
  EXPECT_EQ(drawCalls(), 1u);
}

// The eighth nested level of mask passes uses the bit that batched clips use; a ball drawn
// after it must still be clipped as with mask passes.
TEST_F(ClipDraw, BatchedClipAfterEightNestedLevelsIsStillClipped) {
  GLES2Renderer* gl = frontend->getRenderer();
  Scene* scene = Scene::create();
  Node* parent = scene;
  for (int level = 0; level < 8; ++level) {
    ClippingNode* clip = ClippingNode::create(square(10.0f + 5 * level, 10, 470, 790));
    parent->addChild(clip);
    parent = clip;
  }
  parent->addChild(LayerColor::create(Color4B(0, 255, 0, 255)));
  Sprite* stencil = Sprite::create("disc.png");
  ClippingNode* ball = ClippingNode::create(stencil);
  ball->setAlphaThreshold(0.5f);
  ball->setPosition(240, 400);
  ball->setScale(3);
  Sprite* content = Sprite::create("disc.png");
  content->setScale(2);
  content->setColor(Color3B(255, 0, 0));
  ball->addChild(content);
  scene->addChild(ball);
  gl->setBatchedClipsEnabled(false);
  show(scene);
  Image reference = frame;
  gl->setBatchedClipsEnabled(true);
  step();
  EXPECT_TRUE(frame.pixels == reference.pixels);
  EXPECT_TRUE(near(at(240 + 90, 400), kGreen));  // outside the ball's mask (radius 48)
}
