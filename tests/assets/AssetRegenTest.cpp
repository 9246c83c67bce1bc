// Regenerating the assets gives exactly the committed files: the generator and the synthesiser
// run into a temporary folder and every file they write must equal its committed counterpart
// byte for byte (libvorbis with fixed serials and settings is byte-stable, so sounds are
// compared as bytes too).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kRoot = QV_SOURCE_DIR;

std::string readAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("qv_assets_" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

// Compares every file under `made` with the same relative path under the source tree.
void expectSameAsCommitted(const fs::path& made, size_t& compared) {
  for (const auto& e : fs::recursive_directory_iterator(made)) {
    if (!e.is_regular_file()) continue;
    fs::path rel = fs::relative(e.path(), made);
    fs::path committed = fs::path(kRoot) / rel;
    SCOPED_TRACE(rel.string());
    ASSERT_TRUE(fs::exists(committed)) << "generated but not committed: run `make assets`";
    EXPECT_TRUE(readAll(e.path()) == readAll(committed)) << "differs from the committed file: run `make assets`";
    ++compared;
  }
}

int run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }

}  // namespace

TEST(AssetRegen, GeneratorRewritesTheCommittedPicturesSheetsAndManifest) {
#ifndef QV_ASSETGEN
  GTEST_SKIP() << "assetgen was not built (Cairo, FreeType or libjpeg missing): install libcairo2-dev "
                  "libjpeg62-turbo-dev to check the pictures";
#else
  TempDir tmp;
  std::string cmd = std::string("\"") + QV_ASSETGEN + "\" --root \"" + tmp.path.string() + "\" --fonts \"" + kRoot +
                    "/assets/fonts\"";
  ASSERT_EQ(run(cmd), 0) << cmd;
  size_t compared = 0;
  expectSameAsCommitted(tmp.path, compared);
  EXPECT_GT(compared, 80u);
#endif
}

TEST(AssetRegen, SynthesiserRewritesTheCommittedSounds) {
#ifndef QV_SFX
  GTEST_SKIP() << "sfx was not built (libvorbis missing): install libvorbis-dev to check the sounds";
#else
  TempDir tmp;
  std::string cmd = std::string("\"") + QV_SFX + "\" --out \"" + (tmp.path / "assets").string() + "\"";
  ASSERT_EQ(run(cmd), 0) << cmd;
  size_t compared = 0;
  expectSameAsCommitted(tmp.path, compared);
  EXPECT_EQ(compared, 30u);
#endif
}
