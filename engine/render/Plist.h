#pragma once
#include <string>

#include "engine/base/Value.h"

namespace eng {

// Reader for XML property lists (the format of sprite-sheet atlases and particle files):
// dict, array, key, string, integer, real, true, false, date (as a string) and data (decoded
// from base64 into a string of bytes). Returns false with a message such as
// "line 12: <dict> not closed" when the text is not a well-formed property list.
bool parsePlist(const std::string& text, Value& root, std::string& error);

// Reads a file through FileUtils whose root is a dict. False with a message otherwise.
bool readPlistFile(const std::string& name, ValueMap& root, std::string& error);
// readPlistFile in two steps, with the same messages: the file's text, then its dict.
bool readPlistText(const std::string& name, std::string& text, std::string& error);
bool parsePlistDict(const std::string& text, ValueMap& root, std::string& error);

}  // namespace eng
