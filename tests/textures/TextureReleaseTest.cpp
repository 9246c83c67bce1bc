// Offscreen, the frame after the running scene changes lets go of the textures only the old
// scene used; one asked for again is loaded again and draws as before.
#include "../render/RenderTestSupport.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

using namespace eng;
using qvtest::near;
using qvtest::Rgb;

namespace {
const Rgb kRed{255, 0, 0}, kBlack{0, 0, 0};

class TextureRelease : public qvtest::RenderTest {
 protected:
  static TextureCache& cache() { return TextureCache::getInstance(); }
  static Sprite* redAt(Scene* scene) {
    Sprite* s = Sprite::create("red.png");
    s->setPosition(100, 200);
    scene->addChild(s);
    return s;
  }
};
}  // namespace

TEST_F(TextureRelease, AnOldScenesTexturesGoAndComeBackWhenAskedForAgain) {
  Scene* first = Scene::create();
  redAt(first);
  show(first, 2);
  EXPECT_TRUE(near(at(100, 200), kRed));
  Texture2D* red = cache().getTextureForKey("red.png");
  ASSERT_NE(red, nullptr);
  // Held by something besides the cache (a sheet's frames, say): kept.
  RefPtr<Texture2D> held(cache().addImage("disc.png"));

  Scene* second = Scene::create();
  Director::getInstance()->replaceScene(second);
  step(3);
  EXPECT_TRUE(near(at(100, 200), kBlack));
  EXPECT_EQ(cache().getTextureForKey("red.png"), nullptr);
  EXPECT_EQ(cache().getTextureForKey("disc.png"), held.get());

  // Nothing changes scene now: a texture the running scene takes up again stays.
  redAt(second);
  step(3);
  EXPECT_TRUE(near(at(100, 200), kRed));
  Texture2D* again = cache().getTextureForKey("red.png");
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->isPlaceholder());
  step(2);
  EXPECT_EQ(cache().getTextureForKey("red.png"), again);
}
