// Reads on the way to a loaded level: pictures measured with their chunk checksums (folded with
// carry-less multiplication where the processor has it) and skeletal animations parsed when
// first asked for. Both must answer exactly as the plain readings do.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "tests/support/CapturedLines.h"
#include "engine/render/Image.h"

using namespace eng;
using qvtest::capturedLines;
namespace fs = std::filesystem;

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  put32(out, static_cast<uint32_t>(body.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  put32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A PNG's structure (no real picture data: measuring never inflates it) with one IDAT chunk of
// the given length; the checksums are zlib's.
std::vector<uint8_t> pngWithData(size_t length, std::mt19937& random) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, 7);
  put32(header, 5);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  putChunk(out, "IHDR", header);
  std::vector<uint8_t> data(length);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random());
  putChunk(out, "IDAT", data);
  putChunk(out, "IEND", {});
  return out;
}

}  // namespace

// Every length around the folding's steps (16 and 64 bytes) and a few big ones, with a wrong
// byte at the start, in the middle and at the end of the checked range; read from memory and,
// for the big ones, from a file.
TEST(PictureChecksums, AgreeWithZlibForEveryLengthAndCatchEveryWrongByte) {
  std::mt19937 random(56);
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 200; ++n) lengths.push_back(n);
  for (size_t n : {1000u, 4093u, 65536u, 65557u, 1u << 20}) lengths.push_back(n);
  fs::path dir = fs::temp_directory_path() / ("qv_startup_png_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (size_t n : lengths) {
    std::vector<uint8_t> png = pngWithData(n, random);
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(ImageCodec::probe(png.data(), png.size(), w, h, error)) << n << ": " << error;
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    if (n >= 1000) {
      fs::path file = dir / "p.png";
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
      w = h = 0;
      ASSERT_TRUE(ImageCodec::probeFile(file.string(), w, h, error)) << n << ": " << error;
      EXPECT_EQ(w * 10 + h, 75);
    }
    // The IDAT chunk's type starts at 37; its checksum covers the type and the data.
    const size_t first = 37, last = 37 + 4 + n - 1;
    for (size_t at : {first, first + (last - first) / 2, last}) {
      std::vector<uint8_t> bad = png;
      bad[at] ^= 0x10;
      if (at < 41) bad[at] = 'J';  // keep a letter in the type
      error.clear();
      EXPECT_FALSE(ImageCodec::probe(bad.data(), bad.size(), w, h, error)) << n << " at " << at;
      EXPECT_EQ(error, "damaged PNG (checksum of chunk 1 is wrong)") << n << " at " << at;
    }
  }
  fs::remove_all(dir);
}

// Measuring a file maps it: what it answers must be what measuring its bytes answers, for a
// good picture, a damaged one, one cut off, an empty file, a folder and a missing file.
TEST(PictureChecksums, FilesAnswerAsTheirBytesDo) {
  std::mt19937 random(7);
  fs::path dir = fs::temp_directory_path() / ("qv_startup_probe_" + std::to_string(::getpid()));
  fs::create_directories(dir / "folder.png");
  std::vector<uint8_t> good = pngWithData(70000, random);
  std::vector<uint8_t> damaged = good;
  damaged[good.size() / 2] ^= 1;
  std::vector<uint8_t> cut(good.begin(), good.begin() + 4096);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
    const char* error;
  };
  const Case cases[] = {
      {"good.png", good, true, ""},
      {"damaged.png", damaged, false, "damaged PNG (checksum of chunk 1 is wrong)"},
      {"cut.png", cut, false, "damaged PNG (cut off in chunk 1)"},
      {"empty.png", {}, false, "empty file"},
  };
  for (const Case& c : cases) {
    fs::path file = dir / c.name;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
    int w = 0, h = 0, bytesW = 0, bytesH = 0;
    std::string error, bytesError;
    EXPECT_EQ(ImageCodec::probeFile(file.string(), w, h, error), c.ok) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(ImageCodec::probe(c.bytes.data(), c.bytes.size(), bytesW, bytesH, bytesError), c.ok) << c.name;
    EXPECT_EQ(error, bytesError) << c.name;
    EXPECT_EQ(w, bytesW) << c.name;
    EXPECT_EQ(h, bytesH) << c.name;
  }
  int w = 0, h = 0;
  std::string error;
  EXPECT_FALSE(ImageCodec::probeFile((dir / "folder.png").string(), w, h, error));
  EXPECT_EQ(error, "file not found");
  EXPECT_FALSE(ImageCodec::probeFile((dir / "missing.png").string(), w, h, error));
  EXPECT_EQ(error, "file not found");
  fs::remove_all(dir);
}

namespace {

class ArmaturesOnDemand : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = fs::temp_directory_path() / ("qv_startup_arm_" + std::to_string(::getpid()));
    fs::create_directories(_dir);
    write("a.ExportJson", {"one", "shared"});
    write("b.ExportJson", {"shared", "two"});
    std::ofstream(_dir / "bad.ExportJson") << "{\"armatures\": [";
    ArmatureDataManager::getInstance()->removeAll();
  }
  void TearDown() override {
    ArmatureDataManager::getInstance()->removeAll();
    fs::remove_all(_dir);
  }
  void write(const std::string& file, const std::vector<std::string>& names) {
    std::string text = "{\"armatures\": [";
    for (size_t i = 0; i < names.size(); ++i)
      text += (i ? ", " : "") + std::string("{\"name\": \"") + names[i] +
              "\", \"bones\": [{\"name\": \"" + file.substr(0, 1) + "\", \"displays\": [{\"frame\": \"x.png\"}]}]}";
    std::ofstream(_dir / file) << text << "]}";
  }
  std::string path(const char* file) const { return (_dir / file).string(); }

  // What the manager holds, as text: names, which file each came from (its first bone), what is
  // loaded, and the log lines, through a removal that shows which file owns "shared". (A file
  // given on demand is taken at its word until it is parsed: its answer is not compared.)
  std::string state(bool onDemand, const std::vector<std::string>& files) {
    auto* m = ArmatureDataManager::getInstance();
    m->removeAll();
    std::string out;
    std::vector<std::string> lines = capturedLines([&] {
      for (const std::string& f : files) onDemand ? m->addArmatureFileInfoOnDemand(f) : m->addArmatureFileInfo(f);
      auto show = [&] {
        for (const std::string& n : m->getArmatureNames()) {
          auto data = m->getArmatureData(n);
          out += n + "<" + (data && !data->bones.empty() ? data->bones[0].name : "?") + "> ";
        }
        for (const char* f : {"a.ExportJson", "b.ExportJson", "bad.ExportJson"})
          out += std::string(f) + (m->isArmatureFileLoaded(path(f)) ? " loaded " : " not loaded ");
      };
      show();
      m->removeArmatureFileInfo(path("b.ExportJson"));
      out += "| without b: ";
      show();
    });
    for (const std::string& l : lines) out += "\nlog: " + l.substr(l.find(_dir.filename().string()));
    return out;
  }
  fs::path _dir;
};

}  // namespace

TEST_F(ArmaturesOnDemand, AnswerAsFilesAddedAtOnce) {
  const std::vector<std::vector<std::string>> orders = {
      {path("a.ExportJson"), path("b.ExportJson")},
      {path("b.ExportJson"), path("a.ExportJson")},
      {path("a.ExportJson"), path("bad.ExportJson"), path("b.ExportJson"), path("a.ExportJson")},
      {path("missing.ExportJson"), path("b.ExportJson"), path("bad.csb")},
  };
  for (const auto& files : orders) {
    std::string eager = state(false, files), lazy = state(true, files);
    EXPECT_EQ(lazy, eager);
    EXPECT_NE(eager.find("shared<"), std::string::npos) << eager;
  }
}

TEST_F(ArmaturesOnDemand, ParseOnlyWhenAskedAndRefuseMissingFilesAtOnce) {
  auto* m = ArmatureDataManager::getInstance();
  std::vector<std::string> lines = capturedLines([&] {
    EXPECT_TRUE(m->addArmatureFileInfoOnDemand(path("bad.ExportJson")));
    EXPECT_FALSE(m->addArmatureFileInfoOnDemand(path("missing.ExportJson")));
  });
  ASSERT_EQ(lines.size(), 2u);  // the malformed file's line comes first, as it was given first
  EXPECT_NE(lines[0].find("bad.ExportJson: bad JSON"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("missing.ExportJson: cannot read the file"), std::string::npos) << lines[1];
  lines = capturedLines([&] {
    EXPECT_TRUE(m->addArmatureFileInfoOnDemand(path("a.ExportJson")));
    EXPECT_FALSE(m->isArmatureFileLoaded(path("bad.ExportJson")));
    EXPECT_TRUE(m->isArmatureFileLoaded(path("a.ExportJson")));
    EXPECT_NE(m->getArmatureData("one"), nullptr);
  });
  EXPECT_TRUE(lines.empty());
}
