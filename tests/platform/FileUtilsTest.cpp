/*
 * Checks name lookup, reading, writing and folder handling of the FileUtils singleton against real
 * files in a temporary folder. The fixture builds two small trees, a and b, that overlap on
 * purpose, so the text a read returns tells which search path answered. Search paths and writable
 * path belong to the singleton, so the fixture saves them before a test and puts them back
 * afterwards. The assets lookup needs no such tree and runs without the fixture, steered by an
 * environment variable.
 */
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using eng::FileUtils;

namespace {

class FileUtilsTest : public ::testing::Test {
 protected:
  // The singleton's paths are saved here, before a test body can change them, because TearDown
  // restores from these copies. The folders must exist before put() runs, since an ofstream does
  // not create them.
  void SetUp() override {
    char tmpl[] = "/tmp/qv-files-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    saved_ = fu().getSearchPaths();
    savedWritable_ = fu().getWritablePath();
    fs::create_directories(dir_ + "/a/sub");
    fs::create_directories(dir_ + "/b");
    put("a/shared.txt", "from a");
    put("b/shared.txt", "from b");
    put("b/only_b.txt", "only in b");
    put("b/sub", "a file named like a folder in a");
  }
  void TearDown() override {
    fu().setSearchPaths(saved_);
    fu().setWritablePath(savedWritable_);
    fs::remove_all(dir_);
  }
  static FileUtils& fu() { return FileUtils::getInstance(); }
  void put(const std::string& rel, const std::string& content) {
    std::ofstream(dir_ + "/" + rel, std::ios::binary) << content;
  }
  // Keeps three outcomes apart: the text on success, "<missing:>" when the read fails and clears
  // its output, and "<missing:<unread>>" when it fails but leaves the output alone.
  std::string read(const std::string& name) {
    std::string s = "<unread>";
    return fu().getStringFromFile(name, s) ? s : "<missing:" + s + ">";
  }

  std::string dir_;
  std::vector<std::string> saved_;
  std::string savedWritable_;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder) {
  fu().setSearchPaths({dir_ + "/a", dir_ + "/b/"});
  EXPECT_EQ(fu().getSearchPaths(), (std::vector<std::string>{dir_ + "/a/", dir_ + "/b/"}));
  EXPECT_EQ(fu().fullPathForFilename("shared.txt"), dir_ + "/a/shared.txt");
  EXPECT_EQ(read("shared.txt"), "from a");
  EXPECT_EQ(read("only_b.txt"), "only in b");
  // A folder is not a file: "sub" is found in b, where it is a file.
  EXPECT_EQ(fu().fullPathForFilename("sub"), dir_ + "/b/sub");

  // With true the new path goes ahead of a, so the same name that just gave "from a" now gives
  // "from b".
  fu().addSearchPath(dir_ + "/b", true);
  EXPECT_EQ(read("shared.txt"), "from b");
  fu().setSearchPaths({dir_ + "/a"});
  EXPECT_FALSE(fu().isFileExist("sub"));
  EXPECT_FALSE(fu().isFileExist("only_b.txt"));

  // Absolute paths pass through when they exist, whatever the search paths.
  EXPECT_EQ(fu().fullPathForFilename(dir_ + "/b/only_b.txt"), dir_ + "/b/only_b.txt");
  EXPECT_EQ(fu().fullPathForFilename(dir_ + "/b/nothing.txt"), "");

  // With no search paths, relative names are relative to the current directory.
  fu().setSearchPaths({});
  const fs::path cwd = fs::current_path();
  // The old working directory has to come back before TearDown deletes the folder the process is
  // standing in.
  fs::current_path(dir_ + "/b");
  EXPECT_EQ(read("only_b.txt"), "only in b");
  fs::current_path(cwd);
}

TEST_F(FileUtilsTest, MissingFilesReadAsFalseWithEmptyOutput) {
  fu().setSearchPaths({dir_ + "/a", dir_ + "/b"});
  // In turn: a name found nowhere, an empty name, a name with a trailing slash although b has a
  // plain file called sub, and an absolute path to a folder.
  for (const std::string& name : std::vector<std::string>{"nothing.txt", "", "sub/", dir_ + "/a/sub"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fu().fullPathForFilename(name), "");
    EXPECT_FALSE(fu().isFileExist(name));
    EXPECT_EQ(read(name), "<missing:>");
    // Starts non-empty so that the check below proves a failed read clears old contents.
    std::vector<uint8_t> data = {1, 2, 3};
    EXPECT_FALSE(fu().getDataFromFile(name, data));
    EXPECT_TRUE(data.empty());
  }
  EXPECT_TRUE(fu().isDirectoryExist(dir_ + "/a/sub"));
}

TEST_F(FileUtilsTest, WritesReplaceWholeFilesAndKeepBytes) {
  const std::string target = dir_ + "/out.bin";
  // The explicit length is needed because the text starts with a zero byte, at which a plain C
  // string would end: four escaped bytes, a space and "text" make 9.
  std::string bytes("\0\xff\r\n text", 9);
  // The long first write would show through if the second, 9 bytes long, overwrote only the
  // beginning.
  ASSERT_TRUE(fu().writeStringToFile(std::string(100000, 'x'), target));
  ASSERT_TRUE(fu().writeStringToFile(bytes, target));
  std::vector<uint8_t> data;
  ASSERT_TRUE(fu().getDataFromFile(target, data));
  EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
  EXPECT_TRUE(fu().writeStringToFile("", target));
  EXPECT_EQ(read(target), "");

  // No temporary files are left behind; a missing folder is refused.
  size_t entries = 0;
  // Each comparison adds 0 or 1, so the sum counts everything except a and b; only out.bin should
  // remain.
  for (const auto& e : fs::directory_iterator(dir_)) entries += e.path().filename() != "a" && e.path().filename() != "b";
  EXPECT_EQ(entries, 1u);
  EXPECT_FALSE(fu().writeStringToFile("x", dir_ + "/no/such/folder/f.txt"));
  EXPECT_FALSE(fu().writeStringToFile("x", dir_ + "/"));

  EXPECT_TRUE(fu().createDirectory(dir_ + "/no/such/folder"));
  EXPECT_TRUE(fu().writeStringToFile("x", dir_ + "/no/such/folder/f.txt"));
  EXPECT_TRUE(fu().removeFile(dir_ + "/no/such/folder/f.txt"));
  EXPECT_FALSE(fs::exists(dir_ + "/no/such/folder/f.txt"));

  fu().setWritablePath(dir_ + "/no");
  EXPECT_EQ(fu().getWritablePath(), dir_ + "/no/");
}

TEST(FindAssetsDirTest, EnvironmentFirstThenTheTree) {
  const char* old = std::getenv("QV_ASSETS");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  ::setenv("QV_ASSETS", "/some/where/assets", 1);
  EXPECT_EQ(FileUtils::findAssetsDir(), "/some/where/assets");
  ::unsetenv("QV_ASSETS");
  // The test program lives in <build>/bin, so both fallbacks lead to the source tree's folder.
  const std::string tree = QV_SOURCE_DIR "/assets";
  if (fs::is_directory(tree)) {
    EXPECT_EQ(fs::weakly_canonical(FileUtils::findAssetsDir()), fs::weakly_canonical(tree));
  } else {
    EXPECT_EQ(FileUtils::findAssetsDir(), "assets");
  }
  if (old) ::setenv("QV_ASSETS", saved.c_str(), 1);
}

}  // namespace
