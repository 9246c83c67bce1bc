/*
 * Loads the text table once, on the first getInstance, and answers lookups from it. A failed load
 * leaves the document null, and get then returns the fallback for every key, so callers need no
 * error handling. After purge, the next getInstance reads the file again.
 */
#include "game/core/ResString.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Json.h"

namespace qv {

ResString* ResString::s_instance = nullptr;

ResString* ResString::getInstance() {
  if (!s_instance) {
    s_instance = new ResString();
    s_instance->init();
  }
  return s_instance;
}

void ResString::purge() {
  delete s_instance;
  s_instance = nullptr;
}

bool ResString::init() {
  _doc = nullptr;
  eng::FileUtils& fu = eng::FileUtils::getInstance();
  std::string path = fu.fullPathForFilename(kFile);
  std::string text;
  if (path.empty() || !fu.getStringFromFile(path, text)) {
    eng::log("%s: file not found; every text reads \"%s\"", kFile, kMissing);
    return false;
  }
  nlohmann::json doc;
  std::string error;
  if (!eng::parseJson(text, doc, &error)) {
    eng::log("%s: %s; every text reads \"%s\"", kFile, error.c_str(), kMissing);
    return false;
  }
  if (!doc.is_object()) {
    eng::log("%s: the top level is not an object; every text reads \"%s\"", kFile, kMissing);
    return false;
  }
  // Stored only after every check has passed, so _doc is either null or an object.
  _doc = std::move(doc);
  return true;
}

std::string ResString::get(const std::string& key) const {
  if (!_doc.is_object()) return kMissing;
  auto it = _doc.find(key);
  // Numbers, nested objects and nulls count as missing, which keeps the string conversion below
  // from throwing.
  if (it == _doc.end() || !it->is_string()) return kMissing;
  return it->get<std::string>();
}

}  // namespace qv
