#include "engine/scene/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <cstring>
#include <string_view>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Plist.h"
#include "engine/render/TextureCache.h"

namespace eng {
namespace {

// Numbers of "{a,b}" or "{{a,b},{c,d}}": braces and commas are separators.
bool parseNumbers(const std::string& text, float* out, int count) {
  int n = 0;
  size_t i = 0;
  int depth = 0;
  bool sawBrace = false;
  while (i < text.size()) {
    char c = text[i];
    if (c == '{') {
      ++depth;
      sawBrace = true;
      ++i;
    } else if (c == '}') {
      if (--depth < 0) return false;
      ++i;
    } else if (c == ',' || c == ' ' || c == '\t') {
      ++i;
    } else {
      if (n >= count) return false;
      // Whole numbers of up to seven digits (what packers write) are read here, exactly as
      // strtof reads them (every one is a float, "-0" is minus zero); anything else, or
      // anything that goes on like a longer, fractional, exponent or hex number, goes to strtof.
      size_t j = i + (c == '-' ? 1 : 0);
      const size_t digits = j;
      uint32_t whole = 0;
      while (j < text.size() && j - digits < 7 && text[j] >= '0' && text[j] <= '9')
        whole = whole * 10 + static_cast<uint32_t>(text[j++] - '0');
      const char after = j < text.size() ? text[j] : '\0';
      if (j > digits && !(after >= '0' && after <= '9') && after != '.' && after != 'e' && after != 'E' &&
          after != 'x' && after != 'X') {
        const float v = static_cast<float>(whole);
        out[n++] = c == '-' ? -v : v;
        i = j;
        continue;
      }
      char* end = nullptr;
      float v = std::strtof(text.c_str() + i, &end);
      if (end == text.c_str() + i || !std::isfinite(v)) return false;
      out[n++] = v;
      i = static_cast<size_t>(end - text.c_str());
    }
  }
  return sawBrace && depth == 0 && n == count;
}

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string baseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}


// Past the whitespace at pos: eight spaces at a time where there are (packers indent with them),
// else one character at a time.
size_t skipWhitespace(std::string_view s, size_t pos) {
  constexpr uint64_t kEightSpaces = 0x2020202020202020ull;
  while (pos < s.size()) {
    uint64_t eight;
    if (pos + 8 <= s.size() && (std::memcpy(&eight, s.data() + pos, 8), eight == kEightSpaces)) {
      pos += 8;
      continue;
    }
    const char c = s[pos];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
    ++pos;
  }
  return pos;
}

// The body of a frame's entry in the plain form sheet packers write, from just past its <dict>:
// keys each followed by a <string> or by <true/> or <false/>, nothing but whitespace between
// the tags, no entity in the texts. Gives each key and its value to `take` (a string's text, or
// a truth value) and leaves `pos` just past the closing </dict>; false, `pos` untouched, for
// anything else.
template <class Take>
bool walkPlainEntry(std::string_view s, size_t& pos, Take&& take) {
  size_t p = pos;
  auto literal = [&](std::string_view text) {
    if (s.substr(p, text.size()) != text) return false;
    p += text.size();
    return true;
  };
  // Text up to the next '<', which must begin the closing tag given.
  auto textUpTo = [&](std::string_view closing, std::string_view& found) {
    const size_t lt = s.find('<', p);
    if (lt == std::string_view::npos) return false;
    found = s.substr(p, lt - p);
    if (found.find('&') != std::string_view::npos) return false;
    p = lt;
    return literal(closing);
  };
  for (;;) {
    p = skipWhitespace(s, p);
    if (literal("</dict>")) {
      pos = p;
      return true;
    }
    std::string_view key, text;
    if (!literal("<key>") || !textUpTo("</key>", key)) return false;
    p = skipWhitespace(s, p);
    if (literal("<string>")) {
      if (!textUpTo("</string>", text)) return false;
      take(key, &text, false);
    } else if (literal("<true/>")) {
      take(key, nullptr, true);
    } else if (literal("<false/>")) {
      take(key, nullptr, false);
    } else {
      return false;
    }
  }
}

// A quick reading of an atlas for frames made on demand: where the top dictionary's "frames"
// dictionary lies and where each frame's <dict> lies in it, without building any values. It
// follows only the plain form that sheet packers write (a declaration, a doctype, <plist>, keys
// with plain text, values); anything else (comments, CDATA, entities, a key that is not
// followed by a <dict> in "frames", aliases) makes it give up, and the atlas is read in full.
class AtlasScanner {
 public:
  struct Frame {
    std::string name;
    size_t begin = 0;
    size_t end = 0;
  };

  explicit AtlasScanner(const std::string& text) : _s(text) {}

  bool scan() {
    // (Skipping ahead by the needle's length, where string::find stops at every '<'.)
    static const std::string_view kAliases = "<key>aliases</key>";
#if defined(__cpp_lib_boyer_moore_searcher)
    static const std::boyer_moore_horspool_searcher aliases(kAliases.begin(), kAliases.end());
    if (std::search(_s.begin(), _s.end(), aliases) != _s.end()) return false;
#else
    // (The browser build's C++ library has no such searcher.)
    if (std::string_view(_s).find(kAliases) != std::string_view::npos) return false;
#endif
    if (!skipProlog()) return false;
    Tag tag;
    if (!next(tag) || tag.closing || tag.selfClosing) return false;
    if (tag.name == "plist") {
      if (!next(tag) || tag.closing || tag.selfClosing) return false;
    }
    if (tag.name != "dict") return false;
    for (;;) {
      Tag k;
      if (!next(k)) return false;
      if (k.closing) return k.name == "dict" && sawFrames;
      std::string key;
      if (!readKey(k, key)) return false;
      Tag v;
      if (!next(v) || v.closing) return false;
      if (key == "frames") {
        if (sawFrames || v.name != "dict" || v.selfClosing) return false;
        sawFrames = true;
        framesContentBegin = _pos;
        if (!scanFrames()) return false;
      } else if (!skipElement(v)) {
        return false;
      }
    }
  }

  bool sawFrames = false;
  size_t framesContentBegin = 0;  // just after the frames' <dict>
  size_t framesContentEnd = 0;    // at its </dict>
  std::vector<Frame> frames;

 private:
  struct Tag {
    std::string_view name;
    bool closing = false;
    bool selfClosing = false;
    size_t start = 0;
  };

  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  // Letters, digits, '_' and '-', looked up in a table.
  struct NameChars {
    bool is[256];
    constexpr NameChars() : is() {
      for (int c = 0; c < 256; ++c)
        is[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    }
  };
  static bool isNameChar(char c) {
    static constexpr NameChars kNameChars;
    return kNameChars.is[static_cast<unsigned char>(c)];
  }

  bool skipProlog() {
    for (;;) {
      while (_pos < _s.size() && isSpace(_s[_pos])) ++_pos;
      if (_s.compare(_pos, 2, "<?") == 0) {
        size_t e = _s.find("?>", _pos + 2);
        if (e == std::string::npos) return false;
        _pos = e + 2;
      } else if (_s.compare(_pos, 9, "<!DOCTYPE") == 0) {
        size_t e = _s.find('>', _pos);
        if (e == std::string::npos || _s.find('[', _pos) < e) return false;
        _pos = e + 1;
      } else {
        return true;
      }
    }
  }

  // The next tag, with only whitespace before it.
  bool next(Tag& tag) {
    _pos = skipWhitespace(_s, _pos);
    if (_pos >= _s.size() || _s[_pos] != '<') return false;
    return readTag(tag);
  }

  bool readTag(Tag& tag) {
    tag = Tag{};
    tag.start = _pos;
    size_t i = _pos + 1;
    if (i < _s.size() && _s[i] == '/') {
      tag.closing = true;
      ++i;
    }
    size_t nameStart = i;
    while (i < _s.size() && isNameChar(_s[i])) ++i;
    if (i == nameStart) return false;
    tag.name = std::string_view(_s).substr(nameStart, i - nameStart);
    // Most tags end at their name: "<name>" or "<name/>".
    if (i < _s.size() && _s[i] == '>') {
      _pos = i + 1;
      return true;
    }
    if (i + 1 < _s.size() && _s[i] == '/' && _s[i + 1] == '>') {
      if (tag.closing) return false;
      tag.selfClosing = true;
      _pos = i + 2;
      return true;
    }
    // Attributes (a plist's version) are passed over, quotes respected.
    size_t close = i;
    char quote = 0;
    for (; close < _s.size(); ++close) {
      const char c = _s[close];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      } else if (c == '<') {
        return false;
      }
    }
    if (close >= _s.size()) return false;
    tag.selfClosing = _s[close - 1] == '/';
    if (tag.closing && tag.selfClosing) return false;
    _pos = close + 1;
    return true;
  }

  bool readKey(const Tag& k, std::string& key) {
    if (k.name != "key" || k.selfClosing) return false;
    size_t e = _s.find('<', _pos);
    if (e == std::string::npos) return false;
    key.assign(_s, _pos, e - _pos);
    if (key.find('&') != std::string::npos) return false;
    _pos = e;
    Tag end;
    return readTag(end) && end.closing && end.name == "key";
  }

  // Skips the element whose start tag was just read: nested tags are counted, text between
  // them is passed over as long as it holds no markup of another kind.
  bool skipElement(const Tag& start) {
    if (start.selfClosing) return true;
    int depth = 1;
    while (depth > 0) {
      size_t lt = _s.find('<', _pos);
      if (lt == std::string::npos) return false;
      if (std::memchr(_s.data() + _pos, '&', lt - _pos)) return false;
      _pos = lt;
      if (_pos + 1 < _s.size() && (_s[_pos + 1] == '!' || _s[_pos + 1] == '?')) return false;
      Tag t;
      if (!readTag(t)) return false;
      if (t.closing) {
        --depth;
      } else if (!t.selfClosing) {
        ++depth;
      }
    }
    return true;
  }

  // Passes over a frame's entry in the plain form (see walkPlainEntry), its <dict> just read.
  // Where it ends there is where skipElement would end; anything else leaves the position alone
  // and returns false, for skipElement to judge.
  bool skipPlainEntry() {
    return walkPlainEntry(_s, _pos, [](std::string_view, const std::string_view*, bool) {});
  }

  bool scanFrames() {
    for (;;) {
      Tag k;
      if (!next(k)) return false;
      if (k.closing) {
        if (k.name != "dict") return false;
        framesContentEnd = k.start;
        return true;
      }
      Frame f;
      if (!readKey(k, f.name)) return false;
      Tag v;
      if (!next(v) || v.closing || v.name != "dict") return false;
      f.begin = v.start;
      if (!skipPlainEntry() && !skipElement(v)) return false;
      f.end = _pos;
      frames.push_back(std::move(f));
    }
  }

  const std::string& _s;
  size_t _pos = 0;
};

// A frame's entry in the plain form (see walkPlainEntry), <dict> and all, read into what the
// property-list reader makes of it (texts as they stand, a repeated key's last value; the
// scanner has already refused entities, comments and CDATA in it); false for anything else,
// which goes to that reader.
bool readPlainFrameEntry(std::string_view s, ValueMap& out) {
  if (s.substr(0, 6) != "<dict>") return false;
  size_t pos = 6;
  out.clear();
  const bool plain = walkPlainEntry(s, pos, [&out](std::string_view key, const std::string_view* text, bool truth) {
    out.insert_or_assign(std::string(key), text ? Value(std::string(*text)) : Value(truth));
  });
  return plain && skipWhitespace(s, pos) == s.size();
}

}  // namespace

bool SpriteFrameCache::parseVec2(const std::string& text, Vec2& out) {
  float v[2];
  if (!parseNumbers(text, v, 2)) return false;
  out = Vec2(v[0], v[1]);
  return true;
}

bool SpriteFrameCache::parseRect(const std::string& text, Rect& out) {
  float v[4];
  if (!parseNumbers(text, v, 4)) return false;
  out = Rect(v[0], v[1], v[2], v[3]);
  return true;
}

// A frame's rectangle in the sheet, and its offset and source size where given, from the keys
// its format names them by; false when one is malformed.
namespace {
bool readPlacement(const ValueMap& f, const char* rectKey, const char* offsetKey, const char* sizeKey,
                   SpriteFrameCache::AtlasFrame& fr) {
  if (!SpriteFrameCache::parseRect(valueAt(f, rectKey).asString(), fr.rect)) return false;
  if (f.count(offsetKey) && !SpriteFrameCache::parseVec2(valueAt(f, offsetKey).asString(), fr.offset)) return false;
  if (f.count(sizeKey)) {
    Vec2 s;
    if (!SpriteFrameCache::parseVec2(valueAt(f, sizeKey).asString(), s)) return false;
    fr.sourceSize = Size(s.x, s.y);
  }
  return true;
}
}  // namespace

// One entry of an atlas's "frames" in the given format; false when it is malformed (left out).
bool SpriteFrameCache::readAtlasFrame(const std::string& name, const Value& v, int format, AtlasFrame& fr) {
  if (v.getType() != Value::Type::MAP) return false;
  const ValueMap& f = v.asValueMap();
  fr = AtlasFrame{};
  fr.name = name;
  bool ok = true;
  switch (format) {
    case 0: {
      fr.rect = Rect(valueAt(f, "x").asFloat(), valueAt(f, "y").asFloat(), valueAt(f, "width").asFloat(),
                     valueAt(f, "height").asFloat());
      fr.offset = Vec2(valueAt(f, "offsetX").asFloat(), valueAt(f, "offsetY").asFloat());
      fr.sourceSize = Size(std::fabs(valueAt(f, "originalWidth").asFloat()),
                           std::fabs(valueAt(f, "originalHeight").asFloat()));
      break;
    }
    case 1:
    case 2: {
      ok = readPlacement(f, "frame", "offset", "sourceSize", fr);
      if (ok && f.count("sourceColorRect")) ok = parseRect(valueAt(f, "sourceColorRect").asString(), fr.sourceColorRect);
      if (format == 2) fr.rotated = valueAt(f, "rotated").asBool();
      break;
    }
    case 3: {
      ok = readPlacement(f, "textureRect", "spriteOffset", "spriteSourceSize", fr);
      fr.rotated = valueAt(f, "textureRotated").asBool();
      for (const Value& a : valueAt(f, "aliases").asValueVector())
        if (a.getType() == Value::Type::STRING) fr.aliases.push_back(a.asString());
      break;
    }
    default:
      break;
  }
  if (!ok || fr.rect.size.width <= 0 || fr.rect.size.height <= 0 || fr.rect.origin.x < 0 ||
      fr.rect.origin.y < 0)
    return false;
  if (fr.sourceSize.width <= 0 || fr.sourceSize.height <= 0) fr.sourceSize = fr.rect.size;
  if (fr.sourceColorRect.size.width <= 0) {
    fr.sourceColorRect = Rect((fr.sourceSize.width - fr.rect.size.width) / 2 + fr.offset.x,
                              (fr.sourceSize.height - fr.rect.size.height) / 2 - fr.offset.y, fr.rect.size.width,
                              fr.rect.size.height);
  }
  return true;
}

bool SpriteFrameCache::parseAtlas(const ValueMap& plist, AtlasInfo& out, std::string& error) {
  out = AtlasInfo{};
  const Value& framesValue = valueAt(plist, "frames");
  if (framesValue.getType() != Value::Type::MAP) {
    error = "no \"frames\" dictionary";
    return false;
  }
  const Value& meta = valueAt(plist, "metadata");
  if (meta.getType() == Value::Type::MAP) {
    const ValueMap& m = meta.asValueMap();
    // Read wide first: a format no int can hold is refused by its own digits.
    const Value& format = valueAt(m, "format");
    const double f = format.asDouble();
    if (!(f >= 0 && f <= 3)) {
      error = "atlas format " + format.asString() + " is not supported";
      return false;
    }
    out.format = static_cast<int>(f);
    out.textureFileName = valueAt(m, "realTextureFileName").asString();
    if (out.textureFileName.empty()) out.textureFileName = valueAt(m, "textureFileName").asString();
    Vec2 size;
    if (parseVec2(valueAt(m, "size").asString(), size)) out.textureSize = Size(size.x, size.y);
  } else if (plist.count("texture") && valueAt(plist, "texture").getType() == Value::Type::MAP) {
    // Old sheets carry only the texture size.
    const ValueMap& t = valueAt(plist, "texture").asValueMap();
    out.textureSize = Size(valueAt(t, "width").asFloat(), valueAt(t, "height").asFloat());
  }
  if (out.format < 0 || out.format > 3) {
    error = "atlas format " + std::to_string(out.format) + " is not supported";
    return false;
  }

  for (const auto& [name, v] : framesValue.asValueMap()) {
    AtlasFrame fr;
    if (!readAtlasFrame(name, v, out.format, fr)) {
      out.skipped.push_back(name);
      continue;
    }
    out.frames.push_back(std::move(fr));
  }
  return true;
}

SpriteFrameCache& SpriteFrameCache::getInstance() {
  static SpriteFrameCache cache;
  return cache;
}

bool SpriteFrameCache::loadPlist(const std::string& plist, ValueMap& dict) {
  std::string error;
  if (!readPlistFile(plist, dict, error)) {
    log("sprite sheet %s: %s", plist.c_str(), error.c_str());
    return false;
  }
  return true;
}

bool SpriteFrameCache::addFrames(const std::string& plist, const ValueMap& dict, Texture2D* texture,
                                 const std::string& textureFile) {
  AtlasInfo info;
  std::string error;
  if (!parseAtlas(dict, info, error)) {
    log("sprite sheet %s: %s", plist.c_str(), error.c_str());
    return false;
  }
  if (!texture) {
    std::string file = textureFile;
    if (file.empty()) {
      if (!info.textureFileName.empty()) {
        file = folderOf(plist) + info.textureFileName;
      } else {
        size_t dot = plist.find_last_of('.');
        file = (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
      }
    }
    texture = TextureCache::getInstance().addImage(file);
  }
  if (!info.skipped.empty())
    log("sprite sheet %s: %zu malformed frame entr%s left out (first: \"%s\")", plist.c_str(), info.skipped.size(),
        info.skipped.size() == 1 ? "y" : "ies", info.skipped.front().c_str());
  auto& names = _framesOfFile[plist];
  for (const AtlasFrame& fr : info.frames) {
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, fr.rect, fr.rotated, fr.offset, fr.sourceSize);
    if (!frame) continue;
    setFrame(fr.name, frame);
    names.push_back(fr.name);
    for (const std::string& alias : fr.aliases) {
      setFrame(alias, frame);
      names.push_back(alias);
    }
  }
  _loadedFiles.insert(plist);
  return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
  if (_loadedFiles.count(plist)) return true;
  ValueMap dict;
  return loadPlist(plist, dict) && addFrames(plist, dict, nullptr, "");
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
  ValueMap dict;
  return loadPlist(plist, dict) && addFrames(plist, dict, nullptr, textureFile);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
  ValueMap dict;
  return loadPlist(plist, dict) && addFrames(plist, dict, texture, "");
}

void SpriteFrameCache::setFrame(const std::string& name, SpriteFrame* frame) {
  _frames[name] = frame;
  _onDemand.erase(name);
}

bool SpriteFrameCache::addSpriteFramesWithFileOnDemand(const std::string& plist, const std::string& textureFile) {
  FileUtils& files = FileUtils::getInstance();
  auto addNow = [&] {
    return addSpriteFramesWithFile(plist, TextureCache::getInstance().addImage(textureFile));
  };
  // A missing picture is said at once, as when the atlas is added in full.
  if (!files.isFileExist(textureFile)) return addNow();
  auto sheet = std::make_unique<OnDemandSheet>();
  sheet->plist = plist;
  sheet->textureFile = textureFile;
  if (!files.getStringFromFile(plist, sheet->text)) return addNow();
  AtlasScanner scanner(sheet->text);
  if (!scanner.scan()) return addNow();
  // What the atlas says besides its frames (format, texture name, size) is read now, and checked
  // as a full reading would check it.
  std::string rest;
  rest.reserve(sheet->text.size() - (scanner.framesContentEnd - scanner.framesContentBegin));
  rest.append(sheet->text, 0, scanner.framesContentBegin).append(sheet->text, scanner.framesContentEnd);
  Value outside;
  std::string error;
  if (!parsePlist(rest, outside, error) || outside.getType() != Value::Type::MAP) return addNow();
  AtlasInfo info;
  if (!parseAtlas(outside.asValueMap(), info, error)) return addNow();
  sheet->format = info.format;

  const size_t index = _onDemandSheets.size();
  auto& names = _framesOfFile[plist];
  for (AtlasScanner::Frame& f : scanner.frames) {
    _frames.erase(f.name);
    _onDemand.insert_or_assign(f.name, OnDemandFrame{index, f.begin, f.end});
    names.push_back(std::move(f.name));
  }
  _onDemandSheets.push_back(std::move(sheet));
  _loadedFiles.insert(plist);
  return true;
}

SpriteFrame* SpriteFrameCache::makeOnDemandFrame(const std::string& name, const OnDemandFrame& where) const {
  OnDemandSheet& sheet = *_onDemandSheets[where.sheet];
  Value entry;
  std::string error;
  ValueMap plain;
  if (readPlainFrameEntry(std::string_view(sheet.text).substr(where.begin, where.end - where.begin), plain)) {
    entry = Value(std::move(plain));
  } else if (!parsePlist(sheet.text.substr(where.begin, where.end - where.begin), entry, error)) {
    log("sprite sheet %s: frame \"%s\": %s", sheet.plist.c_str(), name.c_str(), error.c_str());
    return nullptr;
  }
  AtlasFrame fr;
  if (!readAtlasFrame(name, entry, sheet.format, fr)) {
    log("sprite sheet %s: malformed frame entry \"%s\" left out", sheet.plist.c_str(), name.c_str());
    return nullptr;
  }
  if (!sheet.texture) sheet.texture = TextureCache::getInstance().addImage(sheet.textureFile);
  return SpriteFrame::createWithTexture(sheet.texture.get(), fr.rect, fr.rotated, fr.offset, fr.sourceSize);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
  return _loadedFiles.count(plist) > 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  if (frame && !name.empty()) setFrame(name, frame);
}

SpriteFrame* SpriteFrameCache::addSpriteFrameFromFile(const std::string& file, const std::string& name) {
  Texture2D* tex = TextureCache::getInstance().addImage(file);
  SpriteFrame* frame = SpriteFrame::createWithTexture(tex, Rect(Vec2::ZERO, tex->getContentSize()));
  addSpriteFrame(frame, name.empty() ? baseName(file) : name);
  return frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  auto it = _frames.find(name);
  if (it != _frames.end()) return it->second.get();
  auto pending = _onDemand.find(name);
  if (pending == _onDemand.end()) return nullptr;
  const OnDemandFrame where = pending->second;
  _onDemand.erase(pending);
  SpriteFrame* frame = makeOnDemandFrame(name, where);
  if (frame) _frames[name] = frame;
  return frame;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  _frames.erase(name);
  _onDemand.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
  auto it = _framesOfFile.find(plist);
  if (it != _framesOfFile.end()) {
    for (const std::string& n : it->second) {
      _frames.erase(n);
      _onDemand.erase(n);
    }
    _framesOfFile.erase(it);
  }
  _loadedFiles.erase(plist);
}

void SpriteFrameCache::removeSpriteFrames() {
  _frames.clear();
  _onDemand.clear();
  _onDemandSheets.clear();
  _framesOfFile.clear();
  _loadedFiles.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
  // Frames not made yet are used by nothing.
  _onDemand.clear();
  for (auto it = _frames.begin(); it != _frames.end();) {
    if (it->second->getReferenceCount() == 1) it = _frames.erase(it);
    else ++it;
  }
}

}  // namespace eng
