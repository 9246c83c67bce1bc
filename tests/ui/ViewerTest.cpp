// The layout viewer end to end: offscreen frames written as a screenshot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/ui/LayoutViewer.h"

using eng::ui::runLayoutViewer;

namespace {

// Runs the viewer through its argument list, as a command line would, and judges it by exit code,
// log lines and the picture it writes. The search paths and log sink are shared by the process, so
// TearDown restores both. The sink also captures this object and must not outlive it.
class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = eng::FileUtils::getInstance().getSearchPaths();
    eng::FileUtils::getInstance().setSearchPaths({QV_FIXTURES});
    eng::setLogSink([this](const std::string& line) { logs.push_back(line); });
    // The process id keeps test processes running side by side from overwriting each other's
    // picture.
    shot_ = "/tmp/qv-viewer-" + std::to_string(::getpid()) + ".png";
  }
  void TearDown() override {
    eng::setLogSink({});
    eng::FileUtils::getInstance().setSearchPaths(saved_);
    std::remove(shot_.c_str());
  }
  // The screenshot's colour at a design point (origin bottom-left), as 0xRRGGBB.
  static unsigned colourAt(const eng::Image& img, int x, int y) {
    // Image rows count from the top, so y is flipped: in an 800-high picture y 100 is row 699. The
    // shift drops the alpha byte.
    return img.pixelRGBA(x, img.height - 1 - y) >> 8;
  }
  std::vector<std::string> logs;
  std::string shot_;
  std::vector<std::string> saved_;
};

TEST_F(ViewerTest, ShowsALayoutWithItsAnimationAndWritesTheScreenshot) {
  int rc = runLayoutViewer({"--show-layout", "Viewer.csb", "--animation", "act", "--once", "--offscreen",
                            "--screenshot", shot_, "--frames", "31"});
  // Exit code 1 with "display" in the first line is taken as having no graphics context, and skips
  // the test. Any other failure still fails it.
  if (rc == 1 && !logs.empty() && logs[0].find("display") != std::string::npos)
    GTEST_SKIP() << "no offscreen OpenGL ES context: " << logs[0];
  ASSERT_EQ(rc, 0) << (logs.empty() ? "" : logs[0]);
  eng::Image img;
  std::string error;
  ASSERT_TRUE(eng::ImageCodec::decodeFile(shot_, img, error)) << error;
  EXPECT_EQ(img.width, 480);
  EXPECT_EQ(img.height, 800);
  EXPECT_EQ(colourAt(img, 100, 400), 0xff0000u) << "the panel has left the left half";
  EXPECT_EQ(colourAt(img, 360, 400), 0x00ff00u) << "and reached the right half";
  // Same column, lower down: still red, so the green panel does not fill the whole height.
  EXPECT_EQ(colourAt(img, 360, 100), 0xff0000u);
}

// Exit code 2 stands for bad arguments, with one log line each: a missing name, two things to show
// at once, --offscreen without a screenshot, and an unknown option. A layout that cannot be loaded
// gives 1.
TEST_F(ViewerTest, RefusesBadArgumentsAndMissingLayouts) {
  EXPECT_EQ(runLayoutViewer({"--show-layout"}), 2);
  EXPECT_EQ(runLayoutViewer({"--show-layout", "A.csb", "--show-armature", "f.ExportJson", "n"}), 2);
  EXPECT_EQ(runLayoutViewer({"--show-layout", "A.csb", "--offscreen"}), 2);
  EXPECT_EQ(runLayoutViewer({"--show-layout", "A.csb", "--bogus"}), 2);
  EXPECT_EQ(logs.size(), 4u);
  logs.clear();
  int rc = runLayoutViewer({"--show-layout", "UI_Nowhere.csb", "--offscreen", "--screenshot", shot_});
  if (rc == 1 && !logs.empty() && logs[0].find("display") != std::string::npos) GTEST_SKIP() << logs[0];
  EXPECT_EQ(rc, 1);
  ASSERT_FALSE(logs.empty());
  EXPECT_NE(logs.back().find("ui/UI_Nowhere.json"), std::string::npos) << logs.back();
  // The viewer option is recognised even when it is not the first argument.
  EXPECT_TRUE(eng::ui::isLayoutViewerCommand({"--offscreen", "--show-armature", "x", "y"}));
  EXPECT_FALSE(eng::ui::isLayoutViewerCommand({"--headless", "--script", "s.json"}));
}

}  // namespace
