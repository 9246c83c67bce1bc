// The demo scene draws its table, title and balls, and a tap plays the click sound.
#include "RenderTestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/events/EventDispatcher.h"
#include "game/demo/DemoScene.h"

using namespace eng;
using qvtest::near;

namespace {
class DemoSceneDraw : public qvtest::RenderTest {};
}  // namespace

TEST_F(DemoSceneDraw, DrawsAndAnswersATap) {
  auto* audio = new NullAudioEngine();
  AudioEngine::setInstance(std::unique_ptr<AudioEngine>(audio));
  Scene* scene = qv::DemoScene::create();
  ASSERT_NE(scene, nullptr);
  show(scene, 30);
  Director::getInstance()->getEventDispatcher()->dispatchTouch(EventTouch::EventCode::BEGAN, Vec2(360, 500));
  Director::getInstance()->getEventDispatcher()->dispatchTouch(EventTouch::EventCode::ENDED, Vec2(360, 500));
  step(10);
  save("demo");
  EXPECT_EQ(audio->getPlayedEffects(), std::vector<std::string>{"audio/click.ogg"});
  EXPECT_TRUE(near(at(100, 400), {31, 115, 77}, 10));  // felt
  EXPECT_TRUE(near(at(240, 470), {230, 60, 50}, 60));  // the red ball, shaded
  EXPECT_TRUE(near(at(5, 400), {18, 28, 46}, 4));       // background
  int bright = 0;                                       // the title's white glyphs
  for (float x = 150; x < 330; ++x)
    if (at(x, 730).r > 200 && at(x, 730).b > 200) ++bright;
  EXPECT_GT(bright, 10);
  EXPECT_LT(drawCalls(), 60u);
  AudioEngine::setInstance(nullptr);
}
