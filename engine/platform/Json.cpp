/*
 * Turns JSON text or a JSON file into a value and reports failure through the return value,
 * catching the parser's exceptions. The file reader resolves the name, reads the text and then
 * parses it, logging one line for the stage that fails.
 */
#include "engine/platform/Json.h"

#include <exception>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace eng {

bool parseJson(const std::string& text, nlohmann::json& out, std::string* error) {
  out = nullptr;
  try {
    out = nlohmann::json::parse(text);
    return true;
  } catch (const nlohmann::json::exception& e) {
    // The library's message reads "[json.exception.parse_error.101] parse error at line 1, ...";
    // keep the part after the tag.
    std::string what = e.what();
    if (what.size() > 1 && what.front() == '[') {
      const size_t close = what.find("] ");
      if (close != std::string::npos) what.erase(0, close + 2);
    }
    if (error) *error = what;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
  } catch (...) {
    if (error) *error = "unknown error";
  }
  // Drops whatever the failed attempt may have left in out.
  out = nullptr;
  return false;
}

bool readJsonFile(const std::string& name, nlohmann::json& out) {
  out = nullptr;
  const std::string path = FileUtils::getInstance().fullPathForFilename(name);
  if (path.empty()) {
    log("%s: JSON file not found", name.c_str());
    return false;
  }
  std::string text;
  if (!FileUtils::getInstance().getStringFromFile(path, text)) {
    log("%s: cannot read JSON file", path.c_str());
    return false;
  }
  std::string error;
  if (!parseJson(text, out, &error)) {
    log("%s: %s", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace eng
