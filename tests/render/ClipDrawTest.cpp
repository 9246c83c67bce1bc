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
