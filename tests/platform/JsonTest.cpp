/*
 * Covers turning text into a JSON value and reading JSON through the file search paths. Parsing
 * reports failure by a false result, a null value and an optional one-line message with the
 * position. File reading reports by a false result and one log line instead, so that test captures
 * the log through a temporary sink and points the shared FileUtils at its own folder. Both
 * settings are global and are put back at the end.
 */
#include "engine/platform/Json.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace fs = std::filesystem;

TEST(JsonTest, ParsesValidAndRefusesMalformedText) {
  nlohmann::json j;
  std::string error = "untouched";
  ASSERT_TRUE(eng::parseJson(R"({"clock": 1767225600, "steps": [{"wait": 2.5}], "ok": true})", j, &error));
  EXPECT_EQ(j["clock"], 1767225600);
  EXPECT_EQ(j["steps"][0]["wait"], 2.5);

  // Each where is only a part of the expected message. Columns count from 1: in {"a": } the stray
  // brace is the 7th character, and for a lone { the error lies at column 2, just past the end.
  const struct {
    const char* text;
    const char* where;
  } bad[] = {
      {"", "line 1, column 1"},
      {"{", "line 1, column 2"},
      {"[1,\n 2,", "line 2"},
      {"{\"a\": }", "line 1, column 7"},
      {"{\"a\": 1} trailing", "line 1"},
      {"\"unterminated", "line 1"},
      {"{\"a\": 1, \"b\": nul}", "line 1"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.text);
    // A non-null value first, so that is_null() below shows the failed parse reset it.
    j = 5;
    error.clear();
    EXPECT_FALSE(eng::parseJson(b.text, j, &error));
    EXPECT_TRUE(j.is_null());
    EXPECT_NE(error.find(b.where), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.rfind("[json.", 0), 0u) << error;  // the library's tag is dropped
  }
  EXPECT_FALSE(eng::parseJson("[", j, nullptr));  // no error wanted

  // Deep nesting neither crashes the parser nor the destructor.
  EXPECT_TRUE(eng::parseJson(std::string(20000, '[') + std::string(20000, ']'), j, nullptr));
  // These brackets are never closed, so the result must be false; the point is that it returns at
  // all at this depth.
  EXPECT_FALSE(eng::parseJson(std::string(200000, '['), j, nullptr));
}

TEST(JsonTest, ReadsFilesAndLogsOneLineOnFailure) {
  char tmpl[] = "/tmp/qv-json-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::ofstream(dir + "/good.json") << R"({"name": "UI_Play", "children": []})";
  std::ofstream(dir + "/bad.json") << "{\n  \"name\": \"UI_Play\",\n  \"children\": [,]\n}";
  auto& fu = eng::FileUtils::getInstance();
  const auto savedPaths = fu.getSearchPaths();
  fu.setSearchPaths({dir});
  std::vector<std::string> lines;
  // The sink holds a reference to lines, so the old one must be restored before lines goes out of
  // scope.
  const auto oldSink = eng::setLogSink([&](const std::string& l) { lines.push_back(l); });

  nlohmann::json j;
  EXPECT_TRUE(eng::readJsonFile("good.json", j));
  EXPECT_EQ(j["name"], "UI_Play");
  EXPECT_TRUE(lines.empty());

  EXPECT_FALSE(eng::readJsonFile("bad.json", j));
  EXPECT_TRUE(j.is_null());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(dir + "/bad.json"), std::string::npos) << lines[0];
  // The stray comma sits in the third line of bad.json, and the logged position must point there.
  EXPECT_NE(lines[0].find("line 3"), std::string::npos) << lines[0];

  lines.clear();
  EXPECT_FALSE(eng::readJsonFile("missing.json", j));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("missing.json"), std::string::npos) << lines[0];

  eng::setLogSink(oldSink);
  fu.setSearchPaths(savedPaths);
  fs::remove_all(dir);
}
