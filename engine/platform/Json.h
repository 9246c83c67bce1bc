#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

// Parses text into out. On failure returns false, leaves out null and, if error is given, puts
// there a one-line message with the line and column of the fault. Never throws.
bool parseJson(const std::string& text, nlohmann::json& out, std::string* error = nullptr);

// Reads a JSON file found through FileUtils. A missing file or a parse error logs one line naming
// the file and what is wrong, and returns false. Never throws.
bool readJsonFile(const std::string& name, nlohmann::json& out);

}  // namespace eng
