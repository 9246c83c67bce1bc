#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The editor's own command-line renderer must accept every fixture map: this keeps the
// fixtures honest (they are what a level designer would save).
class TmxRasterizer : public ::testing::TestWithParam<const char*> {};

TEST_P(TmxRasterizer, AcceptsFixture) {
  if (std::system("command -v tmxrasterizer >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "tmxrasterizer is not installed";
  }
  std::string map = std::string(QV_FIXTURES) + "/tmx/" + GetParam();
  std::string out = ::testing::TempDir() + "tmx_" + GetParam() + ".png";
  std::string cmd = "QT_QPA_PLATFORM=offscreen tmxrasterizer '" + map + "' '" + out +
                    "' >/dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 0) << cmd;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TmxRasterizer,
                         ::testing::Values("map_csv.tmx", "map_base64.tmx", "map_zlib.tmx",
                                           "map_gzip.tmx", "map_tsx.tmx"));

}  // namespace
