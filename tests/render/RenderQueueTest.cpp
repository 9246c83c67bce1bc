// The renderer's command queue without a GPU: sorting, batching, groups and stencil steps, as a
// recording back end sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/platform/Director.h"
#include "engine/platform/sdl/SdlFrontend.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace eng;

namespace {

// Records each draw as "tex:<id>x<quads>" (by the red channel of its first vertex) and each
// stencil step.
class RecordingRenderer : public Renderer {
 public:
  static RecordingRenderer* create() {
    auto* r = new RecordingRenderer();
    r->autorelease();
    return r;
  }
  std::vector<std::string> log;

 protected:
  void onBeginFrame(int, int, const Color4F&) override { log.clear(); }
  void drawBatch(const Material& m, const V2F_C4B_T2F* v, size_t nv, const uint16_t*, size_t ni) override {
    std::string s = "draw";
    for (size_t i = 0; i < nv; i += 4) s += " " + std::to_string(v[i].color.r);
    if (m.shader) s += " shader";
    log.push_back(s + " /" + std::to_string(ni / 6));
  }
  void stencilStep(StencilStep step, int depth, bool inverted, float) override {
    const char* names[] = {"mask", "content", "end"};
    log.push_back(std::string(names[static_cast<int>(step)]) + std::to_string(depth) + (inverted ? "i" : ""));
  }
};

V2F_C4B_T2F_Quad quadWithRed(uint8_t r) {
  V2F_C4B_T2F_Quad q;
  q.bl.color = q.br.color = q.tl.color = q.tr.color = Color4B(r, 0, 0, 255);
  return q;
}

}  // namespace

TEST(RenderQueue, SortsStablyByGlobalZAndMergesEqualMaterials) {
  RefPtr<RecordingRenderer> r = RecordingRenderer::create();
  RefPtr<Texture2D> a = Texture2D::createWithImage(Image::placeholder(4, 4));
  RefPtr<Texture2D> b = Texture2D::createWithImage(Image::placeholder(4, 4));
  Material ma{a.get()}, mb{b.get()};
  r->beginFrame(100, 100, Color4F());
  auto add = [&](const Material& m, uint8_t id, float z) {
    V2F_C4B_T2F_Quad q = quadWithRed(id);
    r->addQuads(m, &q, 1, z);
  };
  add(ma, 1, 0);
  add(mb, 2, 0);
  add(ma, 3, 5);
  add(ma, 4, 0);
  add(ma, 5, -1);
  add(mb, 6, 5);
  r->endFrame();
  // z −1: 5; z 0 in visit order: 1 | 2 | 4; z 5: 3 | 6.
  std::vector<std::string> want = {"draw 5 1 /2", "draw 2 /1", "draw 4 3 /2", "draw 6 /1"};
  EXPECT_EQ(r->log, want);
  EXPECT_EQ(r->getLastFrameStats().drawCalls, 4u);

  // The standard shader and no shader are the same material; another shader is not.
  RefPtr<Shader> custom = Shader::createWithFragmentSource("void main(){}", "t");
  r->beginFrame(100, 100, Color4F());
  add(Material{a.get(), Shader::getDefault()}, 1, 0);
  add(Material{a.get(), nullptr}, 2, 0);
  add(Material{a.get(), custom.get()}, 3, 0);
  r->endFrame();
  want = {"draw 1 2 /2", "draw 3 shader /1"};
  EXPECT_EQ(r->log, want);
}

// Quads given in one call, on top of a command that already has one, fill it past 60,000
// vertices and go on in a new one; every draw holds whole quads, in order, each with its six
// indices (bl, br, tl), (tl, br, tr) relative to the draw.
TEST(RenderQueue, LongRunsOfQuadsSplitIntoDrawsOfWholeQuadsInOrder) {
  class Checking : public Renderer {
   public:
    std::vector<size_t> quadsPerDraw;
    std::vector<uint8_t> ids;
    bool indicesOk = true;

   protected:
    void drawBatch(const Material&, const V2F_C4B_T2F* v, size_t nv, const uint16_t* idx, size_t ni) override {
      quadsPerDraw.push_back(nv / 4);
      indicesOk = indicesOk && nv % 4 == 0 && ni == nv / 4 * 6 && nv <= 65535;
      for (size_t q = 0; q < nv / 4; ++q) {
        const uint16_t b = static_cast<uint16_t>(q * 4);
        const uint16_t want[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                  static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 3)};
        indicesOk = indicesOk && std::equal(want, want + 6, idx + q * 6);
        ids.push_back(v[q * 4].color.r);
        indicesOk = indicesOk && v[q * 4 + 3].color.r == v[q * 4].color.r;
      }
    }
  };
  RefPtr<Checking> r(new Checking());
  r->autorelease();
  RefPtr<Texture2D> t = Texture2D::createWithImage(Image::placeholder(4, 4));
  const Material m{t.get()};
  std::vector<V2F_C4B_T2F_Quad> quads;
  for (int i = 0; i < 20000; ++i) quads.push_back(quadWithRed(static_cast<uint8_t>(1 + i % 250)));
  const V2F_C4B_T2F_Quad first = quadWithRed(0);
  r->beginFrame(100, 100, Color4F());
  r->addQuads(m, &first, 1, 0);
  r->addQuads(m, quads.data(), quads.size(), 0);
  r->endFrame();
  // 1 + 15,000 quads are 60,004 vertices; the other 5,000 would not fit beside them in one draw.
  EXPECT_EQ(r->quadsPerDraw, (std::vector<size_t>{15001, 5000}));
  EXPECT_TRUE(r->indicesOk);
  ASSERT_EQ(r->ids.size(), 20001u);
  bool inOrder = r->ids[0] == 0;
  for (size_t i = 1; i < r->ids.size(); ++i) inOrder = inOrder && r->ids[i] == 1 + (i - 1) % 250;
  EXPECT_TRUE(inOrder);
}

TEST(RenderQueue, ClippingKeepsItsStepsTogetherWhateverTheGlobalZ) {
  Director::getInstance()->reset();
  RefPtr<RecordingRenderer> r = RecordingRenderer::create();
  Scene* scene = Scene::create();
  auto sprite = [](uint8_t red, float globalZ) {
    Sprite* s = Sprite::createWithTexture(Texture2D::getWhite());
    s->setColor(Color3B(red, 0, 0));
    s->setGlobalZOrder(globalZ);
    return s;
  };
  ClippingNode* outer = ClippingNode::create(sprite(10, 0));
  outer->addChild(sprite(20, 3));
  outer->addChild(sprite(21, 0));
  ClippingNode* inner = ClippingNode::create(sprite(30, 0));
  inner->setInverted(true);
  inner->addChild(sprite(40, 0));
  outer->addChild(inner);
  scene->addChild(sprite(1, 1));  // in front of the clip by global z
  scene->addChild(outer);
  r->beginFrame(100, 100, Color4F());
  scene->visit(r.get(), AffineTransform::IDENTITY, 0);
  r->endFrame();
  std::vector<std::string> want = {"mask0", "draw 10 /1", "content0", "draw 21 /1", "mask1i", "draw 30 /1",
                                   "content1i", "draw 40 /1", "end1i", "draw 20 /1", "end0", "draw 1 /1"};
  EXPECT_EQ(r->log, want);
  Director::getInstance()->reset();
}

TEST(RenderQueue, NullRendererSkipsDrawingAndDropsPixels) {
  Director* d = Director::getInstance();
  d->reset();
  RefPtr<NullRenderer> null = NullRenderer::create();
  EXPECT_TRUE(null->isNull());
  d->setRenderer(null.get());
  RefPtr<Texture2D> t = Texture2D::createWithImage(Image::placeholder(8, 4));
  EXPECT_EQ(t->getContentSize(), Size(8, 4));
  EXPECT_TRUE(t->getImage().pixels.empty());
  struct Counting : Node {
    int draws = 0;
    void draw(Renderer*, const AffineTransform&, uint32_t) override { ++draws; }
  };
  Scene* scene = Scene::create();
  auto* c = new Counting();
  scene->addChild(c);
  c->release();
  d->runWithScene(scene);
  d->mainLoop();
  EXPECT_EQ(c->draws, 0);
  d->reset();
  d->setRenderer(nullptr);
}

TEST(RenderQueue, FrameIsPillarboxedOnlyWhenWiderThanTheDesign) {
  struct Case {
    int dw, dh, x, y, w, h;
  };
  const Case cases[] = {
      {480, 800, 0, 0, 480, 800},    // the design aspect
      {720, 1600, 0, 0, 720, 1600},  // taller: fixed width, more height
      {1280, 800, 400, 0, 480, 800}, // landscape: bars beside the frame
      {600, 800, 60, 0, 480, 800},
      {0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int x, y, w, h;
    SdlFrontend::computeFrame(c.dw, c.dh, 480, 800, x, y, w, h);
    EXPECT_EQ(x, c.x) << c.dw << "x" << c.dh;
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}
