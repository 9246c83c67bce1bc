/*
 * Turns XML property list text into a tree of Value objects and, for files, fetches the text
 * first. parsePlist runs a one-use parser whose cursor moves forward over the caller's string:
 * nextTag reads one tag, and parseValue builds the value that tag starts, calling itself for the
 * contents of dicts and arrays. The first error is kept with its line while false travels back up,
 * so the message names the innermost cause. readPlistFile chains readPlistText and parsePlistDict,
 * and the latter also requires the root to be a dict.
 */
#include "engine/render/Plist.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/platform/FileUtils.h"

namespace eng {
namespace {

// Bounds the recursion of parseValue, so deeply nested input ends in an error and not in an
// exhausted stack. The root value is depth 0, so a value at depth 200 is still read and one at 201
// is refused.
constexpr int kMaxDepth = 200;

class PlistParser {
 public:
  // Keeps a reference to the text, not a copy: the string must outlive the parser.
  explicit PlistParser(const std::string& text) : _s(text) {}

  bool parse(Value& root, std::string& error) {
    Tag tag;
    // nextTag also returns false at the plain end of the text, and then sets no message. An empty
    // _error therefore means that nothing was found, and the caller supplies the wording.
    if (!nextTag(tag)) return fail(error, _error.empty() ? "no <plist> element" : _error);
    if (tag.name == "plist" && !tag.closing) {
      if (tag.selfClosing) return fail(error, "empty <plist>");
      Tag inner;
      if (!nextTag(inner)) return fail(error, _error.empty() ? "<plist> holds no value" : _error);
      if (inner.closing) return fail(error, "<plist> holds no value");
      if (!parseValue(inner, root, 0)) return fail(error, _error);
      Tag end;
      // A second value inside <plist> ends up here too, since only the closing tag may follow the
      // first one.
      if (!nextTag(end) || !end.closing || end.name != "plist") return fail(error, _error.empty() ? "<plist> not closed" : _error);
    } else if (!tag.closing) {
      // A bare value without the <plist> wrapper is accepted.
      if (!parseValue(tag, root, 0)) return fail(error, _error);
    } else {
      return fail(error, "unexpected </" + tag.name + ">");
    }
    skipMisc();
    if (_pos < _s.size() && !_error.empty()) return fail(error, _error);
    return true;
  }

 private:
  struct Tag {
    std::string name;
    bool closing = false;
    bool selfClosing = false;
  };

  bool fail(std::string& error, const std::string& what) {
    // _errorLine is 0 until setError has run; lines count from 1, so 0 can stand for "none" and
    // the cursor's present line is used.
    error = "line " + std::to_string(_errorLine ? _errorLine : line()) + ": " + what;
    return false;
  }
  bool setError(const std::string& what) {
    // The first message wins. Callers further up add broader ones such as "<dict> not closed"
    // while they unwind, and those must not replace the real cause. The constant false lets a
    // caller write "return setError(...)".
    if (_error.empty()) {
      _error = what;
      _errorLine = line();
    }
    return false;
  }
  int line() const {
    // Counts newlines from the start of the text on each call. This runs only when an error is
    // reported, so the cursor need not track lines while parsing.
    int n = 1;
    for (size_t i = 0; i < _pos && i < _s.size(); ++i)
      if (_s[i] == '\n') ++n;
    return n;
  }

  // Letters and digits as the C locale has them, '_', '-' and ':', looked up in a table.
  struct NameChars {
    bool is[256];
    constexpr NameChars() : is() {
      for (int c = 0; c < 256; ++c)
        is[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                c == ':';
    }
  };
  static bool isNameChar(char c) {
    static constexpr NameChars kNameChars;
    // char may be signed; without the cast a byte of 0x80 or above could become a negative index.
    return kNameChars.is[static_cast<unsigned char>(c)];
  }

  // compare cuts the range at the end of the text, so a prefix longer than what is left simply
  // does not match. _pos must not exceed the size, or compare throws.
  bool startsWith(const char* p) const { return _s.compare(_pos, std::strlen(p), p) == 0; }

  // Skips whitespace, comments, declarations and processing instructions.
  void skipMisc() {
    while (_pos < _s.size()) {
      char c = _s[_pos];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++_pos;
      } else if (c != '<' || _pos + 1 >= _s.size() || (_s[_pos + 1] != '?' && _s[_pos + 1] != '!')) {
        return;  // an element or text: what all the cases below begin with is not there
      } else if (startsWith("<?")) {
        size_t e = _s.find("?>", _pos + 2);
        _pos = e == std::string::npos ? _s.size() : e + 2;
      } else if (startsWith("<!--")) {
        size_t e = _s.find("-->", _pos + 4);
        if (e == std::string::npos) {
          // Recorded before the cursor jumps to the end, so the error carries the line where the
          // comment starts.
          setError("comment not closed");
          _pos = _s.size();
          return;
        }
        _pos = e + 3;
      } else if (startsWith("<!DOCTYPE") || startsWith("<!doctype")) {
        // A '>' within the brackets belongs to an inner declaration. In <!DOCTYPE plist [<!ENTITY
        // a "b">]> the first '>' is met with bracket at 1 and passed over; ']' brings it back to 0
        // and the last '>' ends the skip.
        int bracket = 0;
        size_t i = _pos + 2;
        for (; i < _s.size(); ++i) {
          if (_s[i] == '[') ++bracket;
          else if (_s[i] == ']') --bracket;
          else if (_s[i] == '>' && bracket <= 0) break;
        }
        _pos = i < _s.size() ? i + 1 : _s.size();
      } else {
        // Other "<!" markup, such as CDATA between elements, stays at the cursor, and nextTag then
        // reports a malformed tag.
        return;
      }
    }
  }

  bool nextTag(Tag& tag) {
    skipMisc();
    // skipMisc returns nothing, so an unclosed comment shows up only through _error.
    if (!_error.empty()) return false;
    if (_pos >= _s.size()) return false;
    if (_s[_pos] != '<') return setError("text where an element was expected");
    tag = Tag{};
    size_t i = _pos + 1;
    if (i < _s.size() && _s[i] == '/') {
      tag.closing = true;
      ++i;
    }
    size_t nameStart = i;
    while (i < _s.size() && isNameChar(_s[i])) ++i;
    tag.name.assign(_s, nameStart, i - nameStart);
    if (tag.name.empty()) return setError("malformed tag");
    // Attributes are skipped (a plist's only attribute is its version), quotes respected.
    char quote = 0;
    // Works on the local i and leaves _pos at the '<' until the tag is complete, so errors give
    // the line where the tag begins. A '>' inside quotes does not end the tag.
    for (; i < _s.size(); ++i) {
      char c = _s[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      } else if (c == '<') {
        return setError("malformed tag <" + tag.name + ">");
      }
    }
    if (i >= _s.size()) return setError("tag <" + tag.name + "> not closed");
    // For <true/> the name stops at '/', and i ends on '>' with the slash just before it. The name
    // is not empty, so i - 1 lies inside the tag.
    if (_s[i - 1] == '/') tag.selfClosing = true;
    _pos = i + 1;
    return true;
  }

  // Text up to the next '<' that is not CDATA, with entities resolved.
  bool readText(std::string& out) {
    out.clear();
    while (_pos < _s.size()) {
      char c = _s[_pos];
      if (c == '<') {
        if (startsWith("<![CDATA[")) {
          size_t e = _s.find("]]>", _pos + 9);
          if (e == std::string::npos) return setError("CDATA not closed");
          // CDATA content is copied as it stands, so "&amp;" in it stays five characters. The 9 is
          // the length of "<![CDATA[".
          out.append(_s, _pos + 9, e - _pos - 9);
          _pos = e + 3;
          continue;
        }
        if (startsWith("<!--")) {
          size_t e = _s.find("-->", _pos + 4);
          if (e == std::string::npos) return setError("comment not closed");
          // The comment vanishes and the text around it joins: "ab<!--x-->cd" reads as "abcd".
          _pos = e + 3;
          continue;
        }
        // The cursor stays on the '<', so that expectEnd can read the end tag from there.
        return true;
      }
      if (c == '&') {
        size_t semi = _s.find(';', _pos);
        // At most nine characters may stand between '&' and ';'. The longest code point,
        // "&#x10FFFF;", has eight, while a stray '&' is not paired with a semicolon far away.
        if (semi == std::string::npos || semi - _pos > 10) return setError("malformed entity");
        std::string ent = _s.substr(_pos + 1, semi - _pos - 1);
        if (ent == "amp") out += '&';
        else if (ent == "lt") out += '<';
        else if (ent == "gt") out += '>';
        else if (ent == "quot") out += '"';
        else if (ent == "apos") out += '\'';
        else if (!ent.empty() && ent[0] == '#') {
          // The offset skips "#x" or "#": "&#x41;" is read from "41" in base 16 and gives 65, 'A'.
          unsigned long cp = ent.size() > 1 && (ent[1] == 'x' || ent[1] == 'X') ? std::strtoul(ent.c_str() + 2, nullptr, 16)
                                                                                 : std::strtoul(ent.c_str() + 1, nullptr, 10);
          appendUtf8(out, cp);
        } else {
          return setError("unknown entity &" + ent + ";");
        }
        _pos = semi + 1;
        continue;
      }
      // Plain text up to the next markup or entity, in one piece.
      size_t end = _pos + 1;
      while (end < _s.size() && _s[end] != '<' && _s[end] != '&') ++end;
      out.append(_s, _pos, end - _pos);
      _pos = end;
    }
    return setError("text not closed by an end tag");
  }

  static void appendUtf8(std::string& out, unsigned long cp) {
    // Zero and values past the last Unicode code point become the replacement character U+FFFD.
    // The branches below then pick one to four bytes: 0xE9 takes the second and gives 0xC0 | 3 and
    // 0x80 | 0x29, the bytes C3 A9.
    if (cp == 0 || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool expectEnd(const std::string& name) {
    Tag end;
    if (!nextTag(end)) return setError("<" + name + "> not closed");
    // Leaf elements cannot hold children: in <string>a<b> the text stops at <b>, which is not the
    // expected end tag.
    if (!end.closing || end.name != name) return setError("<" + name + "> not closed (found <" + std::string(end.closing ? "/" : "") + end.name + ">)");
    return true;
  }

  // Text of a leaf element whose start tag was just read.
  bool leafText(const Tag& tag, std::string& text) {
    text.clear();
    // <string/> is thus an empty string, while <integer/> and <real/> fail later because empty
    // text is no number.
    if (tag.selfClosing) return true;
    if (!readText(text)) return false;
    return expectEnd(tag.name);
  }

  static std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
  }

  static bool decodeBase64(const std::string& in, std::string& out) {
    out.clear();
    unsigned buf = 0;
    int bits = 0;
    for (char c : in) {
      int v;
      if (c >= 'A' && c <= 'Z') v = c - 'A';
      else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
      else if (c >= '0' && c <= '9') v = c - '0' + 52;
      else if (c == '+') v = 62;
      else if (c == '/') v = 63;
      else if (c == '=' || c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
      else return false;
      // Old bits need no masking: they were already written out, and at most 12 unread bits are
      // pending. For "TQ==", T is 19 and Q is 16, so buf is 1232 with 12 bits; shifting right by 4
      // gives 77, 'M'. The 4 bits left over are padding and are dropped.
      buf = (buf << 6) | static_cast<unsigned>(v);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out += static_cast<char>((buf >> bits) & 0xFF);
      }
    }
    return true;
  }

  // Expects the start tag to be consumed already. On success the cursor is just past the value's
  // end; `out` is assigned only then, so a failure leaves it as it was.
  bool parseValue(const Tag& tag, Value& out, int depth) {
    if (depth > kMaxDepth) return setError("nesting too deep");
    if (tag.closing) return setError("unexpected </" + tag.name + ">");
    const std::string_view n = tag.name;  // compared by length first
    if (n == "dict") {
      ValueMap map;
      if (!tag.selfClosing) {
        for (;;) {
          Tag k;
          if (!nextTag(k)) return setError("<dict> not closed");
          if (k.closing) {
            if (std::string_view(k.name) != "dict") return setError("<dict> not closed (found </" + k.name + ">)");
            break;
          }
          if (std::string_view(k.name) != "key") return setError("<" + k.name + "> where a <key> was expected in <dict>");
          std::string key;
          // Keys go through leafText like strings: entities are resolved and surrounding spaces
          // are kept.
          if (!leafText(k, key)) return false;
          Tag v;
          // A closing tag here means that the dict ended, or another element closed, straight
          // after a key.
          if (!nextTag(v) || v.closing) return setError("key \"" + key + "\" has no value");
          Value value;
          if (!parseValue(v, value, depth + 1)) return false;
          map.insert_or_assign(std::move(key), std::move(value));  // a repeated key: the last one
        }
      }
      out = Value(std::move(map));
      return true;
    }
    if (n == "array") {
      ValueVector vec;
      if (!tag.selfClosing) {
        for (;;) {
          Tag v;
          if (!nextTag(v)) return setError("<array> not closed");
          if (v.closing) {
            if (std::string_view(v.name) != "array") return setError("<array> not closed (found </" + v.name + ">)");
            break;
          }
          Value value;
          if (!parseValue(v, value, depth + 1)) return false;
          vec.push_back(std::move(value));
        }
      }
      out = Value(std::move(vec));
      return true;
    }
    if (n == "true" || n == "false") {
      // Both <true/> and <true></true> are accepted; text between the tags is an error.
      if (!tag.selfClosing && !expectEnd(tag.name)) return false;
      out = Value(n == "true");
      return true;
    }
    std::string text;
    if (n == "string" || n == "date") {
      if (!leafText(tag, text)) return false;
      // Not trimmed, unlike the numbers below: blanks and line breaks are part of the string.
      out = Value(std::move(text));
      return true;
    }
    if (n == "integer") {
      if (!leafText(tag, text)) return false;
      std::string t = trim(text);
      char* end = nullptr;
      errno = 0;
      long long v = std::strtoll(t.c_str(), &end, 10);
      // The empty check is needed because strtoll consumes nothing from "" and `end` then points
      // at the terminator, which would pass as 0. Trailing characters, as in "12px", are refused.
      if (t.empty() || *end != 0) return setError("<integer> \"" + t + "\" is not a number");
      // Numbers that do not fit an int are stored as double: 3000000000 becomes 3000000000.0, so a
      // reader of the Value must expect either type.
      if (errno == ERANGE || v > INT_MAX || v < INT_MIN) out = Value(static_cast<double>(v));
      else out = Value(static_cast<int>(v));
      return true;
    }
    if (n == "real") {
      if (!leafText(tag, text)) return false;
      std::string t = trim(text);
      char* end = nullptr;
      double v = std::strtod(t.c_str(), &end);
      if (t.empty() || *end != 0) return setError("<real> \"" + t + "\" is not a number");
      out = Value(v);
      return true;
    }
    if (n == "data") {
      if (!leafText(tag, text)) return false;
      std::string bytes;
      if (!decodeBase64(text, bytes)) return setError("<data> is not base64");
      // The decoded bytes may include zeros, so the string's length counts, not a terminator.
      out = Value(std::move(bytes));
      return true;
    }
    if (n == "key") return setError("<key> outside a <dict>");
    return setError("unknown element <" + tag.name + ">");
  }

  const std::string& _s;
  // Index of the next unread character; it moves only forward.
  size_t _pos = 0;
  std::string _error;
  int _errorLine = 0;
};

}  // namespace

bool parsePlist(const std::string& text, Value& root, std::string& error) {
  PlistParser parser(text);
  root = Value();
  if (!parser.parse(root, error)) {
    // parse may have filled root before it found </plist> missing, so the partial tree is dropped
    // and a failed call leaves an empty Value.
    root = Value();
    return false;
  }
  return true;
}

bool readPlistFile(const std::string& name, ValueMap& root, std::string& error) {
  // Cleared first, since a failed read never reaches parsePlistDict, which would otherwise do it.
  root.clear();
  std::string text;
  return readPlistText(name, text, error) && parsePlistDict(text, root, error);
}

bool readPlistText(const std::string& name, std::string& text, std::string& error) {
  if (!FileUtils::getInstance().getStringFromFile(name, text)) {
    // The read reports only failure; looking the name up again tells a file that cannot be located
    // from one that was found but not read.
    error = FileUtils::getInstance().fullPathForFilename(name).empty() ? "file not found" : "cannot read file";
    return false;
  }
  return true;
}

bool parsePlistDict(const std::string& text, ValueMap& root, std::string& error) {
  root.clear();
  Value v;
  if (!parsePlist(text, v, error)) return false;
  // Must come before asValueMap, as a well-formed list may have an array or a plain string as its
  // root. This message has no line number, unlike those of the parser.
  if (v.getType() != Value::Type::MAP) {
    error = "the root is not a <dict>";
    return false;
  }
  root = std::move(v.asValueMap());
  return true;
}

}  // namespace eng
