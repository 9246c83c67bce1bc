// The standard program's cheaper forms (colour flat or left out, no blending over opaque
// pictures) must give exactly the pixels of the standard program itself.
#include "RenderTestSupport.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace eng;

namespace {

// Every case builds one scene, which is drawn twice: first with the standard forms disabled as the
// reference, then with them enabled. The two frames must agree in pixels and in the number of draw
// calls. The sprites are scattered by a small generator with a fixed seed, whose state runs on
// from case to case, so adding or reordering cases moves the sprites of later ones. That cannot
// upset the comparison, because the scene is not rebuilt between its two frames.
uint32_t g_seed = 777;
float random(float lo, float hi) {
  g_seed = g_seed * 1664525u + 1013904223u;
  // The low 8 bits are dropped, and the remaining 24, which a float holds exactly, become a
  // fraction below 1. A value of 2^23 gives 0.5, so a range of 0 to 480 yields 240.
  return lo + (hi - lo) * static_cast<float>(g_seed >> 8) / static_cast<float>(1u << 24);
}

// Sprites from the sheet and a loose picture at positions between pixels, turned and scaled.
void addSprites(Node* parent, int count, const char* file, bool tinted, uint8_t opacity) {
  for (int i = 0; i < count; ++i) {
    // Without a file the sprites alternate between two frames of the sheet, which must already be
    // in the frame cache.
    Sprite* s = file ? Sprite::create(file) : Sprite::createWithSpriteFrameName(i % 2 ? "arrow.png" : "plain.png");
    s->setPosition(random(0, 480), random(0, 800));
    s->setRotation(random(0, 360));
    s->setScale(random(0.5f, 3.0f));
    // C++ does not fix the order in which the three arguments are evaluated, so the channels may
    // be swapped between compilers. Both frames of a case still see the same colours.
    if (tinted)
      s->setColor(Color3B(static_cast<uint8_t>(random(0, 255)), static_cast<uint8_t>(random(0, 255)),
                          static_cast<uint8_t>(random(0, 255))));
    s->setOpacity(opacity);
    parent->addChild(s);
  }
}

struct Case {
  const char* name;
  // A plain function pointer, so the builders in the table must be lambdas without captures.
  void (*build)(Scene*);
};

const Case kCases[] = {
    {"white sprites", [](Scene* s) { addSprites(s, 60, nullptr, false, 255); }},
    {"tinted and faded sprites",
     [](Scene* s) {
       addSprites(s, 40, nullptr, true, 255);
       addSprites(s, 40, "disc.png", true, 150);
     }},
    {"white and tinted in one batch",
     [](Scene* s) {
       addSprites(s, 20, "disc.png", false, 255);
       addSprites(s, 20, "disc.png", true, 255);
     }},
    {"opaque picture under others, each blend",
     [](Scene* s) {
       s->addChild(LayerColor::create(Color4B(90, 20, 40, 255)));
       Sprite* back = Sprite::create("grey.jpg");
       back->setPosition(240.3f, 400.6f);
       back->setScale(7.3f);
       back->setRotation(11);
       s->addChild(back);
       addSprites(s, 10, "grey.jpg", true, 255);
       Sprite* straight = Sprite::create("grey.jpg");
       straight->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
       straight->setPosition(100, 100);
       straight->setScale(3);
       s->addChild(straight);
       addSprites(s, 10, "grey.jpg", false, 120);  // faded: still blended
       addSprites(s, 10, "disc.png", true, 255);
     }},
    {"shapes",
     [](Scene* s) {
       s->addChild(LayerColor::create(Color4B(10, 200, 40, 255)));
       DrawNode* d = DrawNode::create();
       d->drawSolidRect(Vec2(20.5f, 30.25f), Vec2(300, 500), Color4F(1, 1, 1, 1));
       d->drawTriangle(Vec2(0, 0), Vec2(480, 100), Vec2(200, 790), Color4F(0.2f, 0.4f, 0.9f, 1));
       d->drawDot(Vec2(300, 300), 90, Color4F(1, 0, 0, 0.5f));
       s->addChild(d);
       s->addChild(LayerColor::create(Color4B(0, 0, 255, 90)));
     }},
};

class StandardForms : public qvtest::RenderTest {};

}  // namespace

TEST_F(StandardForms, DrawTheSamePixelsAsTheStandardProgram) {
  GLES2Renderer* gl = frontend->getRenderer();
  // The forms are demanded only where the description names OpenGL ES 3. Elsewhere the pixel
  // comparison still runs.
  if (gl->getDescription().find("OpenGL ES 3") != std::string::npos) {
    EXPECT_TRUE(gl->hasStandardForms());
  }
  SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Director::getInstance()->reset();
    Scene* scene = Scene::create();
    c.build(scene);
    gl->setStandardFormsEnabled(false);
    show(scene);
    // A copy is needed, since the next step replaces the contents of frame.
    Image reference = frame;
    const unsigned calls = drawCalls();
    gl->setStandardFormsEnabled(true);
    step();
    // Choosing a cheaper form must not split or merge batches.
    EXPECT_EQ(drawCalls(), calls);
    ASSERT_EQ(frame.pixels.size(), reference.pixels.size());
    EXPECT_TRUE(qvtest::samePixels(frame, reference));
  }
  gl->setStandardFormsEnabled(true);
}
