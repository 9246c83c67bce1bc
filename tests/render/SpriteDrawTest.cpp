#include "RenderTestSupport.h"
#include "engine/scene/Sprite.h"

using namespace eng;
using qvtest::near;
using qvtest::Rgb;

class SpriteDraw : public qvtest::RenderTest {};

TEST_F(SpriteDraw, RedSpriteLandsWhereItIsPlaced) {
  Scene* scene = Scene::create();
  Sprite* s = Sprite::create("red.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getContentSize(), Size(16, 16));
  s->setPosition(100, 200);
  scene->addChild(s);
  show(scene);
  save("red");
  EXPECT_TRUE(near(at(100, 200), {255, 0, 0}));
  EXPECT_TRUE(near(at(92.5f, 192.5f), {255, 0, 0}));
  EXPECT_TRUE(near(at(107.5f, 207.5f), {255, 0, 0}));
  EXPECT_TRUE(near(at(90, 200), {0, 0, 0}));
  EXPECT_TRUE(near(at(110, 200), {0, 0, 0}));
  EXPECT_TRUE(near(at(100, 190), {0, 0, 0}));
  EXPECT_TRUE(near(at(100, 210), {0, 0, 0}));
}
