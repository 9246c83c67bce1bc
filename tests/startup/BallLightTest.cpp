// The light a touched ball is drawn with: a program of each ball's own, its text read from
// "shaders/ball_light.fsh" once per place the file is found at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/app/LoadRes.h"
#include "game/field/Ball.h"
#include "tests/support/CapturedLines.h"

namespace fs = std::filesystem;
using qvtest::capturedLines;

namespace {

const char* const kLightFile = "shaders/ball_light.fsh";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class BallLight : public ::testing::Test {
 protected:
  void SetUp() override {
    _assets = std::string(QV_SOURCE_DIR) + "/assets";
    eng::FileUtils::getInstance().setSearchPaths({_assets});
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setRenderer(eng::NullRenderer::create());
    qv::LoadRes::preloadAllNow(/*sheetsOnDemand=*/true);
    _scene = eng::Scene::create();
    d->runWithScene(_scene);
    d->mainLoop();
    _dir = fs::temp_directory_path() / ("qv-ball-light-" + std::to_string(::getpid()));
    fs::create_directories(_dir / "shaders");
  }
  void TearDown() override {
    eng::Director::getInstance()->reset();
    eng::FileUtils::getInstance().setSearchPaths({_assets});
    fs::remove_all(_dir);
  }

  // A touched ball's colour picture carries its light program; null when it has none.
  eng::Shader* touchedLight() {
    qv::Ball* ball = qv::Ball::createWithType(qv::BALL_RED);
    EXPECT_NE(ball, nullptr);
    if (!ball) return nullptr;
    _scene->addChild(ball);
    ball->showTouchLight();
    return lightBelow(ball);
  }
  static eng::Shader* lightBelow(eng::Node* node) {
    for (eng::Node* child : node->getChildren()) {
      auto* sprite = dynamic_cast<eng::Sprite*>(child);
      if (sprite && sprite->getShader()->getName() == kLightFile) return sprite->getShader();
      if (eng::Shader* found = lightBelow(child)) return found;
    }
    return nullptr;
  }

  std::string _assets;
  fs::path _dir;
  eng::Scene* _scene = nullptr;
};

}  // namespace

TEST_F(BallLight, EachBallHasItsOwnProgramWithTheTextOfTheFileFoundNow) {
  const std::string assetsText = slurp(fs::path(_assets) / kLightFile);
  ASSERT_FALSE(assetsText.empty());
  std::set<eng::Shader*> programs;
  for (int i = 0; i < 3; ++i) {
    eng::Shader* light = touchedLight();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getFragmentSource(), assetsText);
    programs.insert(light);
  }
  EXPECT_EQ(programs.size(), 3u);

  // Another folder in front: its file is read, not the text read before; and back again.
  const std::string otherText = "void main() { gl_FragColor = vec4(1.0); }\n";
  std::ofstream(_dir / kLightFile) << otherText;
  eng::FileUtils::getInstance().setSearchPaths({_dir.string(), _assets});
  eng::Shader* other = touchedLight();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->getFragmentSource(), otherText);
  eng::FileUtils::getInstance().setSearchPaths({_assets});
  eng::Shader* again = touchedLight();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getFragmentSource(), assetsText);
}

// A missing or blank file is said by every ball that asks for it (as when each ball read it); a
// file put there later, or changed in place, is read.
TEST_F(BallLight, AMissingOrBlankFileIsSaidByEveryBallAndAFixedOneIsRead) {
  const fs::path good = fs::path(_assets) / kLightFile;
  // A folder of our own in place of the assets, every asset linked in but the shaders.
  const fs::path mirror = _dir / "mirror";
  fs::create_directories(mirror / "shaders");
  for (const auto& entry : fs::directory_iterator(_assets)) {
    if (entry.path().filename() != "shaders") fs::create_directory_symlink(entry.path(), mirror / entry.path().filename());
  }
  eng::FileUtils::getInstance().setSearchPaths({mirror.string()});
  for (const bool blank : {false, true}) {
    SCOPED_TRACE(blank ? "blank" : "missing");
    fs::copy_file(good, mirror / kLightFile, fs::copy_options::overwrite_existing);
    ASSERT_NE(touchedLight(), nullptr);  // read once, then taken away or emptied
    fs::remove(mirror / kLightFile);
    if (blank) std::ofstream(mirror / kLightFile) << " \n";
    const std::vector<std::string> lines = capturedLines([&] {
      EXPECT_EQ(touchedLight(), nullptr);
      EXPECT_EQ(touchedLight(), nullptr);
    });
    const std::string expected = std::string("shader ") + kLightFile +
                                 (blank ? ": fragment shader file is empty" : ": fragment shader file not found or unreadable");
    size_t said = 0;
    for (const std::string& l : lines) said += l.find(expected) != std::string::npos;
    EXPECT_EQ(said, 2u);
    const std::string fixed = "void main() { gl_FragColor = vec4(0.5); }\n";
    std::ofstream(mirror / kLightFile) << fixed;
    eng::Shader* found = touchedLight();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getFragmentSource(), fixed);
  }
}
