#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace qv {

// The game's own texts by key, from "strings.json" (an object of key → string). A key that is
// missing or holds no string reads "temp"; a missing or malformed file is logged once and then
// every key reads "temp".
class ResString {
 public:
  static constexpr const char* kFile = "strings.json";
  static constexpr const char* kMissing = "temp";

  static ResString* getInstance();
  static void purge();

  std::string get(const std::string& key) const;
  bool isLoaded() const { return _doc.is_object(); }

 private:
  ResString() = default;
  bool init();

  static ResString* s_instance;
  nlohmann::json _doc;
};

}  // namespace qv
