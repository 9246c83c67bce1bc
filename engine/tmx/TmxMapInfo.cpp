/*
 * Turns map XML in the TMX format into a TmxMapInfo, then answers lookups of tiles by gid on the
 * result. The two create functions build an empty info object and hand it to a TmxParser, which
 * fills it in place: map size first, then tilesets, then layers and object groups. Parsing is
 * strict and stops at the first error: a helper records one message and returns false, each caller
 * passes the false on, and the create function logs the message, deletes the half-filled object
 * and returns null. The gid lookups rely on the parser having sorted the tilesets by first gid.
 */
#include "engine/tmx/TmxMapInfo.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <pugixml.hpp>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace eng {

namespace {

// Bounds that keep a hostile file from asking for absurd amounts of memory.
constexpr long long kMaxDimension = 1 << 16;
// 4,194,304 cells, so at four bytes an id one layer takes at most 16 MiB. It is checked against
// width times height for the map and again for each layer, because two sides that each pass
// kMaxDimension can still multiply to far more.
constexpr long long kMaxTiles = 1 << 22;
// Caps two separate recursions, nested layer groups and nested class properties, so that a deep
// file ends in an error message and not in an exhausted stack.
constexpr int kMaxGroupDepth = 32;

// Returns a view into the caller's buffer, not a copy, so the result lives only as long as the
// text behind it.
std::string_view trim(std::string_view s) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Accepts a whole decimal number or nothing: surrounding blanks are dropped, but "12px", an empty
// string and a value too large for long long all give nullopt. Callers do their own range checks.
std::optional<long long> parseInteger(std::string_view s) {
  s = trim(s);
  // from_chars does not take a leading plus sign, so it is removed by hand.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  long long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops quietly at the first character it cannot use; comparing the end pointer is
  // what rejects trailing text.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// The floating-point partner of parseInteger, with the same all-or-nothing rule. Infinity and NaN
// are refused too, so code further on can count on finite coordinates and opacities.
std::optional<double> parseNumber(std::string_view s) {
  s = trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
#ifdef __EMSCRIPTEN__
  // The browser build's C++ library has no floating-point from_chars: strtod, held to the same
  // grammar (no sign after the one stripped, no spaces, no hexadecimal).
  if (s.empty() || s.front() == '+' || s.find_first_of(" \t\n\rxX") != std::string_view::npos) return std::nullopt;
  // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
  const std::string text(s);
  char* end = nullptr;
  v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
#else
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars reads "inf" and "nan" as valid numbers, so the finite test is needed besides the
  // error code.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
#endif
  return v;
}

// Joins a path found in a file to the directory of that file and folds the dots by text alone,
// without looking at the disk: "maps" and "../tiles/a.png" give "tiles/a.png". Absolute paths
// ignore baseDir.
std::string resolvePath(const std::string& baseDir, const std::string& relative) {
  // An absent source attribute arrives here as an empty string and has to stay empty; joined to
  // baseDir it would turn into the directory itself.
  if (relative.empty()) return relative;
  std::filesystem::path p(relative);
  if (p.is_absolute() || baseDir.empty()) return p.lexically_normal().string();
  return (std::filesystem::path(baseDir) / p).lexically_normal().string();
}

std::string dirOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

bool readWholeFile(const std::string& path, std::string* out) {
  return FileUtils::getInstance().getStringFromFile(path, *out);
}

// Maps one base64 symbol to its 6-bit value, or -1. Blanks and '=' also give -1, so decodeBase64
// deals with them before it calls this.
int base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Decodes standard base64, whitespace ignored, padding optional. False on any bad character.
bool decodeBase64(std::string_view text, std::string* out) {
  out->clear();
  out->reserve(text.size() * 3 / 4);
  // acc collects six bits per symbol and bits counts those not yet written. For "AQID" the values
  // are 0, 16, 8 and 3; a byte comes out after the second, third and fourth symbol, giving 1, 2
  // and 3. Old bits shifted off the top of acc have already been written.
  uint32_t acc = 0;
  int bits = 0;
  size_t padding = 0;
  size_t symbols = 0;
  for (unsigned char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    if (padding > 0) return false;  // data after padding
    int v = base64Value(c);
    if (v < 0) return false;
    ++symbols;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out->push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  // One symbol left over from a group of four holds just 6 bits, too few for a byte, so the text
  // must have been cut. Two or three left over are accepted without padding.
  if (symbols % 4 == 1 || padding > 2) return false;
  // Padding may be left out, but if present it must complete the group: "AQ==" and "AQ" pass,
  // "AQ=" does not.
  if (padding > 0 && (symbols + padding) % 4 != 0) return false;
  return true;
}

// Holds the first error of a parse. Later calls to set change nothing, so the message closest to
// the cause survives while the callers unwind.
class Failure {
 public:
  // Always returns false, which lets a parse method report and leave in one statement. The format
  // attribute counts the hidden this pointer as argument 1, so fmt is 2 and the values start at 3.
  // Messages longer than the buffer are cut by vsnprintf.
  bool set(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    if (_failed) return false;
    _failed = true;
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    _message = buf;
    return false;
  }
  bool failed() const { return _failed; }
  const std::string& message() const { return _message; }

 private:
  bool _failed = false;
  std::string _message;
};

// Short, printable excerpt of untrusted text for a log line.
std::string excerpt(std::string_view s) {
  std::string out;
  // Works byte by byte, so a character of several UTF-8 bytes becomes several question marks. Line
  // breaks are replaced as well, which keeps a message on one line.
  for (char c : s.substr(0, 24)) out.push_back(c >= 32 && c < 127 ? c : '?');
  if (s.size() > 24) out += "...";
  return out;
}

}  // namespace

// Fills one TmxMapInfo from one map text. It borrows the map pointer and never frees it; the
// create functions own the object and drop it when parseMap fails. Each bool method returns false
// only after _fail has a message, and may leave the map partly filled.
class TmxParser {
 public:
  TmxParser(TmxMapInfo* map, std::string baseDir) : _map(map), _baseDir(std::move(baseDir)) {}

  bool parseMap(const std::string& xml);
  const std::string& error() const { return _fail.message(); }

 private:
  // Reads an integer attribute that must lie in lo..hi when present. The default is not checked
  // against that range, and callers use this: a default of 0 with a lower bound of 1 lets them
  // tell "missing" from "bad". On failure *out is left alone.
  bool intAttr(const pugi::xml_node& node, const char* name, long long def, long long lo,
               long long hi, const char* what, long long* out);
  // Like intAttr, for finite numbers without a range; callers clamp where it matters.
  bool numAttr(const pugi::xml_node& node, const char* name, double def, const char* what,
               double* out);
  // Adds the custom properties of one element to *out, typed by their type attribute. A repeated
  // name overwrites the earlier value. The text in what only serves to place error messages.
  bool parseProperties(const pugi::xml_node& owner, const std::string& what, ValueMap* out,
                       int depth = 0);
  bool parseTileset(const pugi::xml_node& node);
  bool parseTilesetBody(const pugi::xml_node& node, const std::string& baseDir,
                        const std::string& what, TmxTileset* ts);
  bool parseLayers(const pugi::xml_node& parent, Vec2 offset, float opacity, bool visible,
                   int depth);
  // Inherited offset, opacity and visibility come in from the enclosing groups and are folded into
  // the stored layer, so a reader of TmxLayerInfo need not know about groups.
  bool parseTileLayer(const pugi::xml_node& node, Vec2 offset, float opacity, bool visible);
  bool parseTileData(const pugi::xml_node& data, const std::string& what, TmxLayerInfo* layer);
  bool parseObjectGroup(const pugi::xml_node& node, Vec2 offset, float opacity, bool visible);
  bool parseObject(const pugi::xml_node& node, const std::string& what, ValueMap* out);
  bool parsePoints(const char* text, const std::string& what, ValueVector* out);

  // Not owned.
  TmxMapInfo* _map;
  // Directory against which external tilesets and the images of embedded ones are resolved.
  std::string _baseDir;
  Failure _fail;
};

bool TmxParser::intAttr(const pugi::xml_node& node, const char* name, long long def,
                        long long lo, long long hi, const char* what, long long* out) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) {
    *out = def;
    return true;
  }
  auto v = parseInteger(a.value());
  if (!v || *v < lo || *v > hi) {
    return _fail.set("%s: bad %s '%s'", what, name, excerpt(a.value()).c_str());
  }
  *out = *v;
  return true;
}

bool TmxParser::numAttr(const pugi::xml_node& node, const char* name, double def,
                        const char* what, double* out) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) {
    *out = def;
    return true;
  }
  auto v = parseNumber(a.value());
  if (!v) return _fail.set("%s: bad %s '%s'", what, name, excerpt(a.value()).c_str());
  *out = *v;
  return true;
}

bool TmxParser::parseProperties(const pugi::xml_node& owner, const std::string& what,
                                ValueMap* out, int depth) {
  // The outermost call has depth 0, so 32 levels of class properties inside one another are
  // accepted and the 33rd is an error.
  if (depth > kMaxGroupDepth) return _fail.set("%s: properties nested too deeply", what.c_str());
  for (pugi::xml_node props : owner.children("properties")) {
    for (pugi::xml_node p : props.children("property")) {
      std::string name = p.attribute("name").value();
      std::string type = p.attribute("type").value();
      pugi::xml_attribute valueAttr = p.attribute("value");
      // A value can stand in the attribute or as the text of the element, which suits strings of
      // several lines. An attribute that is present but empty still wins over the text.
      std::string text = valueAttr ? valueAttr.value() : p.text().get();
      // Named in messages only, so put together only for one.
      auto where = [&] { return what + " property '" + excerpt(name) + "'"; };
      if (type == "int" || type == "object") {
        // Object references are ids and are stored as plain ints. The parse is done in long long
        // so that a value outside int is reported and not wrapped by the cast below.
        auto v = parseInteger(text);
        if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) {
          return _fail.set("%s: bad int '%s'", where().c_str(), excerpt(text).c_str());
        }
        (*out)[name] = Value(static_cast<int>(*v));
      } else if (type == "float") {
        auto v = parseNumber(text);
        if (!v) return _fail.set("%s: bad float '%s'", where().c_str(), excerpt(text).c_str());
        (*out)[name] = Value(*v);
      } else if (type == "bool") {
        if (text != "true" && text != "false") {
          return _fail.set("%s: bad bool '%s'", where().c_str(), excerpt(text).c_str());
        }
        (*out)[name] = Value(text == "true");
      } else if (type == "class") {
        ValueMap members;
        // The members of a class property sit in a nested properties element of p, so the same
        // method reads them into their own map. Passing where() makes a message name the whole
        // chain of properties.
        if (!parseProperties(p, where(), &members, depth + 1)) return false;
        (*out)[name] = Value(std::move(members));
      } else {
        // string, color ("#AARRGGBB" as written) and file (as written)
        (*out)[name] = Value(text);
      }
    }
  }
  return true;
}

bool TmxParser::parseTilesetBody(const pugi::xml_node& node, const std::string& baseDir,
                                 const std::string& what, TmxTileset* ts) {
  // Points into what, a reference that stays alive for the whole call.
  const char* w = what.c_str();
  long long v = 0;
  ts->name = node.attribute("name").value();
  if (!intAttr(node, "tilewidth", 0, 1, kMaxDimension, w, &v)) return false;
  ts->tileSize.width = static_cast<float>(v);
  if (!intAttr(node, "tileheight", 0, 1, kMaxDimension, w, &v)) return false;
  ts->tileSize.height = static_cast<float>(v);
  // The lower bound of 1 above rejects a written 0, so a size of 0 here means the attribute is
  // missing. The divisions below depend on this check.
  if (ts->tileSize.width <= 0 || ts->tileSize.height <= 0) {
    return _fail.set("%s: missing tile size", w);
  }
  if (!intAttr(node, "spacing", 0, 0, kMaxDimension, w, &v)) return false;
  ts->spacing = static_cast<int>(v);
  if (!intAttr(node, "margin", 0, 0, kMaxDimension, w, &v)) return false;
  ts->margin = static_cast<int>(v);
  if (!intAttr(node, "columns", 0, 0, kMaxDimension, w, &v)) return false;
  ts->columns = static_cast<int>(v);
  if (!intAttr(node, "tilecount", 0, 0, kTmxGidMask, w, &v)) return false;
  ts->tileCount = static_cast<uint32_t>(v);

  // Optional; without it the offset keeps the value TmxTileset gives it.
  if (pugi::xml_node off = node.child("tileoffset")) {
    double x = 0, y = 0;
    if (!numAttr(off, "x", 0, w, &x) || !numAttr(off, "y", 0, w, &y)) return false;
    ts->tileOffset = Vec2(static_cast<float>(x), static_cast<float>(y));
  }
  if (pugi::xml_node img = node.child("image")) {
    ts->image = resolvePath(baseDir, img.attribute("source").value());
    if (!intAttr(img, "width", 0, 0, kMaxDimension, w, &v)) return false;
    ts->imageSize.width = static_cast<float>(v);
    if (!intAttr(img, "height", 0, 0, kMaxDimension, w, &v)) return false;
    ts->imageSize.height = static_cast<float>(v);
    // Columns not given are worked out from the picture width. The last tile has no gap after it,
    // so one spacing is added before dividing: width 238, margin 1, spacing 2 and tile width 32
    // give (238 - 2 + 2) / 34 = 7, where leaving it out would give 6.
    if (ts->columns == 0 && ts->imageSize.width > 0) {
      int usable = static_cast<int>(ts->imageSize.width) - 2 * ts->margin + ts->spacing;
      ts->columns = std::max(0, usable / (static_cast<int>(ts->tileSize.width) + ts->spacing));
    }
    // Rows are counted the same way, but only when the file gives no tile count. A count that
    // remains 0 means unknown, and getTilesetForGid then applies no upper limit.
    if (ts->tileCount == 0 && ts->columns > 0 && ts->imageSize.height > 0) {
      int usable = static_cast<int>(ts->imageSize.height) - 2 * ts->margin + ts->spacing;
      int rows = std::max(0, usable / (static_cast<int>(ts->tileSize.height) + ts->spacing));
      ts->tileCount = static_cast<uint32_t>(rows) * static_cast<uint32_t>(ts->columns);
    }
  }
  if (!parseProperties(node, what, &ts->properties)) return false;

  for (pugi::xml_node tile : node.children("tile")) {
    if (!intAttr(tile, "id", 0, 0, kTmxGidMask, w, &v)) return false;
    uint32_t id = static_cast<uint32_t>(v);
    ValueMap props;
    // Testing for the child first spares building the label string for tiles that have no
    // properties.
    if (tile.child("properties") && !parseProperties(tile, what + " tile " + std::to_string(id), &props)) return false;
    // Only tiles with properties get an entry; for the others getPropertiesForGid returns an empty
    // map.
    if (!props.empty()) ts->tileProperties[id] = std::move(props);
    if (pugi::xml_node img = tile.child("image")) {
      TmxTileset::TileImage ti;
      ti.image = resolvePath(baseDir, img.attribute("source").value());
      long long iw = 0, ih = 0;
      if (!intAttr(img, "width", 0, 0, kMaxDimension, w, &iw)) return false;
      if (!intAttr(img, "height", 0, 0, kMaxDimension, w, &ih)) return false;
      ti.size = Size(static_cast<float>(iw), static_cast<float>(ih));
      ts->tileImages[id] = std::move(ti);
      // In a tileset made of single pictures the ids can have gaps, so the number of tiles may be
      // smaller than the highest id. With three tiles numbered 0, 1 and 7 the count grows to 8;
      // otherwise the range check in getTilesetForGid would turn id 7 away.
      if (id >= ts->tileCount && ts->columns == 0) ts->tileCount = id + 1;
    }
  }
  return true;
}

// Reads a tileset that is either written inside the map or kept in a file of its own. The first
// gid comes from the map's element in both cases, since it says where this map places the tileset.
// Nothing is added to the map until the whole tileset has been read.
bool TmxParser::parseTileset(const pugi::xml_node& node) {
  TmxTileset ts;
  long long firstGid = 0;
  if (!intAttr(node, "firstgid", 0, 1, kTmxGidMask, "tileset", &firstGid)) return false;
  if (firstGid == 0) return _fail.set("tileset without firstgid");
  ts.firstGid = static_cast<uint32_t>(firstGid);

  if (pugi::xml_attribute source = node.attribute("source")) {
    std::string path = resolvePath(_baseDir, source.value());
    std::string what = "tileset '" + excerpt(source.value()) + "'";
    std::string data;
    if (!readWholeFile(path, &data)) return _fail.set("%s: cannot read file", what.c_str());
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(data.data(), data.size());
    if (!r) {
      return _fail.set("%s: malformed XML at offset %ld: %s", what.c_str(),
                       static_cast<long>(r.offset), r.description());
    }
    pugi::xml_node root = doc.child("tileset");
    if (!root) return _fail.set("%s: no <tileset> element", what.c_str());
    // Pictures named in an external tileset are relative to that tileset's directory, not to the
    // map's, hence dirOf(path) in place of _baseDir.
    if (!parseTilesetBody(root, dirOf(path), what, &ts)) return false;
  } else {
    std::string what = "tileset '" + excerpt(node.attribute("name").value()) + "'";
    if (!parseTilesetBody(node, _baseDir, what, &ts)) return false;
  }
  _map->_tilesets.push_back(std::move(ts));
  return true;
}

// Fills layer->tiles with exactly width times height raw ids, flip flags included, from plain XML,
// csv or base64. layer->width and layer->height must be set and bounded first, because they fix
// the expected count and with it the memory used.
bool TmxParser::parseTileData(const pugi::xml_node& data, const std::string& what,
                              TmxLayerInfo* layer) {
  const char* w = what.c_str();
  const size_t count = static_cast<size_t>(layer->width) * static_cast<size_t>(layer->height);
  std::string encoding = data.attribute("encoding").value();
  std::string compression = data.attribute("compression").value();
  if (data.child("chunk")) return _fail.set("%s: infinite maps (chunks) are not supported", w);
  layer->tiles.clear();

  if (encoding.empty()) {
    // Plain XML: one <tile gid="..."/> per cell.
    for (pugi::xml_node t : data.children("tile")) {
      // Checked before each push, so data that is too long fails at once and does not first grow
      // the vector.
      if (layer->tiles.size() >= count) {
        return _fail.set("%s: more than %zu tiles in the data", w, count);
      }
      // A tile element without a gid counts as 0, an empty cell. The upper limit is the full 32
      // bits because the flip flags occupy high bits of the same number.
      long long gid = 0;
      if (!intAttr(t, "gid", 0, 0, 0xFFFFFFFFll, w, &gid)) return false;
      layer->tiles.push_back(static_cast<uint32_t>(gid));
    }
    if (layer->tiles.size() != count) {
      return _fail.set("%s: %zu tiles in the data, expected %zu", w, layer->tiles.size(), count);
    }
    return true;
  }

  std::string_view text = data.text().get();
  if (encoding == "csv") {
    if (!compression.empty()) return _fail.set("%s: csv data cannot be compressed", w);
    layer->tiles.reserve(count);
    size_t pos = 0;
    while (true) {
      size_t comma = text.find(',', pos);
      std::string_view token =
          text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
      auto v = parseInteger(token);
      if (!v || *v < 0 || *v > 0xFFFFFFFFll) {
        // A blank last piece is accepted only when at least one value came before it: "1,2,"
        // yields two tiles, while "1,,2" and empty data are errors. The count check after the loop
        // still applies.
        if (trim(token).empty() && comma == std::string_view::npos && !layer->tiles.empty()) {
          break;  // a trailing comma
        }
        return _fail.set("%s: bad csv value '%s' at tile %zu", w, excerpt(token).c_str(),
                         layer->tiles.size());
      }
      if (layer->tiles.size() >= count) {
        return _fail.set("%s: more than %zu values in the csv data", w, count);
      }
      layer->tiles.push_back(static_cast<uint32_t>(*v));
      if (comma == std::string_view::npos) break;
      pos = comma + 1;
    }
    if (layer->tiles.size() != count) {
      return _fail.set("%s: %zu values in the csv data, expected %zu", w, layer->tiles.size(),
                       count);
    }
    return true;
  }

  if (encoding != "base64") return _fail.set("%s: unknown encoding '%s'", w, excerpt(encoding).c_str());
  std::string raw;
  if (!decodeBase64(text, &raw)) return _fail.set("%s: bad base64 data", w);

  std::string bytes;
  // Each id takes four bytes in the binary form.
  const size_t expected = count * 4;
  if (compression.empty()) {
    bytes = std::move(raw);
  } else if (compression == "zlib" || compression == "gzip") {
    z_stream zs{};
    // Adding 16 to the window bits tells zlib to expect a gzip header and trailer in place of the
    // zlib ones.
    int windowBits = compression == "gzip" ? 16 + MAX_WBITS : MAX_WBITS;
    if (inflateInit2(&zs, windowBits) != Z_OK) return _fail.set("%s: zlib error: init", w);
    // The fixed buffer also bounds the work: however far the stream would expand, inflate can
    // write no more than expected + 1 bytes.
    bytes.resize(expected + 1);  // one spare byte tells "too much data" from "exactly right"
    zs.next_in = reinterpret_cast<Bytef*>(raw.data());
    zs.avail_in = static_cast<uInt>(raw.size());
    zs.next_out = reinterpret_cast<Bytef*>(bytes.data());
    zs.avail_out = static_cast<uInt>(bytes.size());
    // A single call is enough because all input and all output space are supplied together;
    // Z_FINISH returns Z_STREAM_END only if the stream ended within that space.
    int rc = inflate(&zs, Z_FINISH);
    // The byte count and message are taken before inflateEnd gives up the stream.
    size_t produced = bytes.size() - zs.avail_out;
    std::string msg = zs.msg ? zs.msg : "";
    inflateEnd(&zs);
    if (rc == Z_STREAM_END) {
      bytes.resize(produced);
    } else if (rc == Z_BUF_ERROR && zs.avail_out == 0) {
      return _fail.set("%s: tile data size mismatch: more than %zu bytes", w, expected);
    } else {
      if (msg.empty()) msg = rc == Z_BUF_ERROR ? "truncated stream" : "code " + std::to_string(rc);
      return _fail.set("%s: %s error: %s", w, compression.c_str(), msg.c_str());
    }
  } else if (compression == "zstd") {
    return _fail.set("%s: zstd compression is not supported", w);
  } else {
    return _fail.set("%s: unknown compression '%s'", w, excerpt(compression).c_str());
  }
  // Catches both uncompressed data of the wrong length and a stream that ended properly but came
  // out short or one byte long.
  if (bytes.size() != expected) {
    return _fail.set("%s: tile data size mismatch: %zu bytes, expected %zu", w, bytes.size(),
                     expected);
  }
  layer->tiles.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + i * 4);
    // Ids are stored low byte first. Putting them together from unsigned bytes gives the same
    // result on any host and needs no alignment: 01 00 00 80 becomes 0x80000001, gid 1 with the
    // top bit set.
    layer->tiles[i] = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                      static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
  }
  return true;
}

bool TmxParser::parseTileLayer(const pugi::xml_node& node, Vec2 offset, float opacity,
                               bool visible) {
  TmxLayerInfo layer;
  layer.name = node.attribute("name").value();
  std::string what = "layer '" + excerpt(layer.name) + "'";
  const char* w = what.c_str();
  long long lw = 0, lh = 0, vis = 1;
  // A layer without its own size takes the map's, so parseMap has to set _mapSize before any layer
  // is read.
  if (!intAttr(node, "width", static_cast<long long>(_map->_mapSize.width), 1, kMaxDimension, w,
               &lw) ||
      !intAttr(node, "height", static_cast<long long>(_map->_mapSize.height), 1, kMaxDimension,
               w, &lh) ||
      !intAttr(node, "visible", 1, 0, 1, w, &vis)) {
    return false;
  }
  // Must come before parseTileData, which sizes its buffers from this product. Both factors are at
  // most 65,536, so it cannot overflow a long long.
  if (lw * lh > kMaxTiles) return _fail.set("%s: too many tiles", w);
  double op = 1, ox = 0, oy = 0;
  if (!numAttr(node, "opacity", 1, w, &op) || !numAttr(node, "offsetx", 0, w, &ox) ||
      !numAttr(node, "offsety", 0, w, &oy)) {
    return false;
  }
  layer.width = static_cast<int>(lw);
  layer.height = static_cast<int>(lh);
  layer.visible = visible && vis != 0;
  // Only the layer's own value is clamped; the inherited one is a product of clamped values
  // already. A layer at 0.5 in a group at 0.5 ends up at 0.25.
  layer.opacity = clampf(static_cast<float>(op), 0, 1) * opacity;
  layer.offset = offset + Vec2(static_cast<float>(ox), static_cast<float>(oy));
  if (!parseProperties(node, what, &layer.properties)) return false;
  pugi::xml_node data = node.child("data");
  if (!data) return _fail.set("%s: no <data>", w);
  if (!parseTileData(data, what, &layer)) return false;
  _map->_layers.push_back(std::move(layer));
  return true;
}

// Reads "x,y" pairs separated by blanks, such as "0,0 16,-8", into maps with the keys x and y. The
// numbers are kept as written: y is not turned round here as parseObject does for the object's own
// position.
bool TmxParser::parsePoints(const char* text, const std::string& what, ValueVector* out) {
  std::string_view s = text;
  size_t pos = 0;
  while (pos < s.size()) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\n' || s[pos] == '\t' || s[pos] == '\r')) {
      ++pos;
    }
    if (pos >= s.size()) break;
    size_t end = s.find_first_of(" \n\t\r", pos);
    std::string_view pair = s.substr(pos, end == std::string_view::npos ? std::string_view::npos
                                                                         : end - pos);
    size_t comma = pair.find(',');
    std::optional<double> x, y;
    if (comma != std::string_view::npos) {
      x = parseNumber(pair.substr(0, comma));
      y = parseNumber(pair.substr(comma + 1));
    }
    // Covers a pair without a comma as well as a bad number. "1,2,3" fails too, because everything
    // after the first comma must be one number.
    if (!x || !y) {
      return _fail.set("%s: bad point '%s'", what.c_str(), excerpt(pair).c_str());
    }
    ValueMap p;
    p["x"] = Value(*x);
    p["y"] = Value(*y);
    out->push_back(Value(std::move(p)));
    pos = end == std::string_view::npos ? s.size() : end;
  }
  if (out->empty()) return _fail.set("%s: empty point list", what.c_str());
  return true;
}

bool TmxParser::parseObject(const pugi::xml_node& node, const std::string& what, ValueMap* out) {
  const char* w = what.c_str();
  double x = 0, y = 0, width = 0, height = 0, rotation = 0;
  // gid starts from -1, which the file cannot supply because the range begins at 0, so "no gid"
  // stays distinct from a written 0.
  long long id = 0, gid = -1, vis = 1;
  if (!numAttr(node, "x", 0, w, &x) || !numAttr(node, "y", 0, w, &y) ||
      !numAttr(node, "width", 0, w, &width) || !numAttr(node, "height", 0, w, &height) ||
      !numAttr(node, "rotation", 0, w, &rotation) ||
      !intAttr(node, "id", 0, 0, std::numeric_limits<int>::max(), w, &id) ||
      !intAttr(node, "gid", -1, 0, 0xFFFFFFFFll, w, &gid) ||
      !intAttr(node, "visible", 1, 0, 1, w, &vis)) {
    return false;
  }
  // Custom properties first, so that the built-in keys below win over a property of the
  // same name.
  if (!parseProperties(node, what, out)) return false;
  // Converts y from counting down from the top of the map to counting up from the bottom. With 20
  // rows of 16 pixels the map is 320 high, and an object at y 48 with height 32 is stored at 320 -
  // 48 - 32 = 240.
  const double mapHeight =
      static_cast<double>(_map->_mapSize.height) * static_cast<double>(_map->_tileSize.height);
  (*out)["id"] = Value(static_cast<int>(id));
  (*out)["name"] = Value(std::string(node.attribute("name").value()));
  pugi::xml_attribute type = node.attribute("type");
  // Either attribute can name the object's type; type wins when both are present.
  if (!type) type = node.attribute("class");
  (*out)["type"] = Value(std::string(type.value()));
  (*out)["x"] = Value(x);
  (*out)["y"] = Value(mapHeight - y - height);
  (*out)["width"] = Value(width);
  (*out)["height"] = Value(height);
  (*out)["rotation"] = Value(rotation);
  (*out)["visible"] = Value(vis != 0);
  // The key exists only for objects that carry a gid. tmxGid takes the flip flags off, so the
  // number fits an int.
  if (gid >= 0) (*out)["gid"] = Value(static_cast<int>(tmxGid(static_cast<uint32_t>(gid))));
  // The shape keys are set only when they apply, so a reader tests whether they exist. Polygons
  // and polylines share the points key, and the extra polyline flag marks the open shape.
  if (node.child("ellipse")) (*out)["ellipse"] = Value(true);
  if (node.child("point")) (*out)["point"] = Value(true);
  if (pugi::xml_node poly = node.child("polygon")) {
    ValueVector pts;
    if (!parsePoints(poly.attribute("points").value(), what + " polygon", &pts)) return false;
    (*out)["points"] = Value(std::move(pts));
  } else if (pugi::xml_node line = node.child("polyline")) {
    ValueVector pts;
    if (!parsePoints(line.attribute("points").value(), what + " polyline", &pts)) return false;
    (*out)["points"] = Value(std::move(pts));
    (*out)["polyline"] = Value(true);
  }
  return true;
}

// Folds group settings the way parseTileLayer does. The offset is stored with the group and not
// added to the objects' coordinates, so whoever places them has to apply it.
bool TmxParser::parseObjectGroup(const pugi::xml_node& node, Vec2 offset, float opacity,
                                 bool visible) {
  TmxObjectGroupInfo group;
  group.name = node.attribute("name").value();
  std::string what = "object group '" + excerpt(group.name) + "'";
  const char* w = what.c_str();
  double op = 1, ox = 0, oy = 0;
  long long vis = 1;
  if (!numAttr(node, "opacity", 1, w, &op) || !numAttr(node, "offsetx", 0, w, &ox) ||
      !numAttr(node, "offsety", 0, w, &oy) || !intAttr(node, "visible", 1, 0, 1, w, &vis)) {
    return false;
  }
  group.visible = visible && vis != 0;
  group.opacity = clampf(static_cast<float>(op), 0, 1) * opacity;
  group.offset = offset + Vec2(static_cast<float>(ox), static_cast<float>(oy));
  if (!parseProperties(node, what, &group.properties)) return false;
  size_t index = 0;
  for (pugi::xml_node obj : node.children("object")) {
    ValueMap m;
    // The number in messages is the object's position in the group, counted from 0, not its id
    // attribute.
    std::string objWhat = what + " object " + std::to_string(index++);
    if (!parseObject(obj, objWhat, &m)) return false;
    group.objects.push_back(Value(std::move(m)));
  }
  _map->_objectGroups.push_back(std::move(group));
  return true;
}

// Walks the children in file order and flattens groups: a layer inside a group lands in the same
// list as one outside, with the group's settings already applied. Tile layers and object groups go
// to separate lists, so the order between the two kinds is not kept.
bool TmxParser::parseLayers(const pugi::xml_node& parent, Vec2 offset, float opacity,
                            bool visible, int depth) {
  if (depth > kMaxGroupDepth) return _fail.set("layer groups nested too deeply");
  for (pugi::xml_node child : parent.children()) {
    std::string_view tag = child.name();
    if (tag == "layer") {
      if (!parseTileLayer(child, offset, opacity, visible)) return false;
    } else if (tag == "objectgroup") {
      if (!parseObjectGroup(child, offset, opacity, visible)) return false;
    } else if (tag == "group") {
      std::string what = "group '" + excerpt(child.attribute("name").value()) + "'";
      double op = 1, ox = 0, oy = 0;
      long long vis = 1;
      if (!numAttr(child, "opacity", 1, what.c_str(), &op) ||
          !numAttr(child, "offsetx", 0, what.c_str(), &ox) ||
          !numAttr(child, "offsety", 0, what.c_str(), &oy) ||
          !intAttr(child, "visible", 1, 0, 1, what.c_str(), &vis)) {
        return false;
      }
      // Offsets add up, opacities multiply and one hidden group hides everything below it.
      if (!parseLayers(child, offset + Vec2(static_cast<float>(ox), static_cast<float>(oy)),
                       opacity * clampf(static_cast<float>(op), 0, 1), visible && vis != 0,
                       depth + 1)) {
        return false;
      }
    }
    // Image layers and anything else are not used by the game and are skipped.
  }
  return true;
}

// The order of steps matters: the map and tile sizes are stored before parseLayers, which needs
// them for default layer sizes and for turning object coordinates round.
bool TmxParser::parseMap(const std::string& xml) {
  pugi::xml_document doc;
  pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size());
  if (!r) {
    return _fail.set("malformed XML at offset %ld: %s", static_cast<long>(r.offset),
                     r.description());
  }
  pugi::xml_node map = doc.child("map");
  if (!map) return _fail.set("no <map> element");
  std::string orientation = map.attribute("orientation").value();
  // A missing orientation is taken as orthogonal.
  if (!orientation.empty() && orientation != "orthogonal") {
    return _fail.set("orientation '%s' is not supported (orthogonal only)",
                     excerpt(orientation).c_str());
  }
  long long w = 0, h = 0, tw = 0, th = 0, infinite = 0;
  if (!intAttr(map, "width", 0, 1, kMaxDimension, "map", &w) ||
      !intAttr(map, "height", 0, 1, kMaxDimension, "map", &h) ||
      !intAttr(map, "tilewidth", 0, 1, kMaxDimension, "map", &tw) ||
      !intAttr(map, "tileheight", 0, 1, kMaxDimension, "map", &th) ||
      !intAttr(map, "infinite", 0, 0, 1, "map", &infinite)) {
    return false;
  }
  // 0 can only be the default here, since a written value below 1 has already failed in intAttr.
  if (w == 0 || h == 0) return _fail.set("map: missing width or height");
  if (tw == 0 || th == 0) return _fail.set("map: missing tilewidth or tileheight");
  if (infinite) return _fail.set("map: infinite maps are not supported");
  if (w * h > kMaxTiles) return _fail.set("map: too many tiles (%lld x %lld)", w, h);
  _map->_mapSize = Size(static_cast<float>(w), static_cast<float>(h));
  _map->_tileSize = Size(static_cast<float>(tw), static_cast<float>(th));
  if (!parseProperties(map, "map", &_map->_properties)) return false;
  for (pugi::xml_node ts : map.children("tileset")) {
    if (!parseTileset(ts)) return false;
  }
  // getTilesetForGid takes the last tileset that starts at or below a gid, which is right only in
  // ascending order. The stable sort keeps file order for equal first gids.
  std::stable_sort(_map->_tilesets.begin(), _map->_tilesets.end(),
                   [](const TmxTileset& a, const TmxTileset& b) { return a.firstGid < b.firstGid; });
  return parseLayers(map, Vec2(), 1, true, 0);
}

// --- TmxTileset / TmxMapInfo ------------------------------------------------------------------

Rect TmxTileset::getSourceRect(uint32_t localId) const {
  // A tile with its own picture uses all of it; the size is the one given in the file and is 0 by
  // 0 if the file gives none.
  auto it = tileImages.find(localId);
  if (it != tileImages.end()) return Rect(0, 0, it->second.size.width, it->second.size.height);
  // Columns can be 0 when neither the file nor the picture width supplied them; at least 1 keeps
  // the division below defined.
  int cols = std::max(columns, 1);
  float col = static_cast<float>(localId % static_cast<uint32_t>(cols));
  float row = static_cast<float>(localId / static_cast<uint32_t>(cols));
  // Measured from the picture's top-left corner. With margin 1, spacing 2, 32-pixel tiles and 7
  // columns, id 9 is column 2, row 1, so x = 1 + 2 * 34 = 69 and y = 1 + 34 = 35.
  return Rect(static_cast<float>(margin) + col * (tileSize.width + static_cast<float>(spacing)),
              static_cast<float>(margin) + row * (tileSize.height + static_cast<float>(spacing)),
              tileSize.width, tileSize.height);
}

// Returns an autoreleased object, so a caller that wants to keep it must hold its own reference,
// as TMXTiledMap does with a RefPtr.
TmxMapInfo* TmxMapInfo::createFromFile(const std::string& path) {
  std::string xml;
  std::string fullPath = FileUtils::getInstance().fullPathForFilename(path);
  if (fullPath.empty() || !readWholeFile(fullPath, &xml)) {
    log("tmx: %s: cannot read file", path.c_str());
    return nullptr;
  }
  auto* info = new TmxMapInfo();
  // The name is kept as the caller gave it, while the resolved path supplies the directory for
  // relative references.
  info->_fileName = path;
  TmxParser parser(info, dirOf(fullPath));
  if (!parser.parseMap(xml)) {
    log("tmx: %s: %s", path.c_str(), parser.error().c_str());
    // Deleted directly because it has not been handed to autorelease yet; doing both would free it
    // twice.
    delete info;
    return nullptr;
  }
  info->autorelease();
  return info;
}

// For map text already in memory. The file name is not set, and baseDir stands in for the map's
// directory when tilesets and pictures are resolved.
TmxMapInfo* TmxMapInfo::createFromString(const std::string& xml, const std::string& baseDir) {
  auto* info = new TmxMapInfo();
  TmxParser parser(info, baseDir);
  if (!parser.parseMap(xml)) {
    log("tmx: (map text in '%s'): %s", baseDir.c_str(), parser.error().c_str());
    delete info;
    return nullptr;
  }
  info->autorelease();
  return info;
}

// The first match in file order wins when names repeat. The pointer leads into this object's own
// vector, so it is valid only while the map info is alive.
const TmxLayerInfo* TmxMapInfo::getLayer(const std::string& name) const {
  for (const auto& l : _layers) {
    if (l.name == name) return &l;
  }
  return nullptr;
}

const TmxObjectGroupInfo* TmxMapInfo::getObjectGroup(const std::string& name) const {
  for (const auto& g : _objectGroups) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

const TmxTileset* TmxMapInfo::getTilesetForGid(uint32_t gid) const {
  gid = tmxGid(gid);
  if (gid == 0) return nullptr;
  const TmxTileset* found = nullptr;
  for (const auto& ts : _tilesets) {
    // No early exit: later tilesets start higher, so the last hit is the closest one.
    if (ts.firstGid <= gid) found = &ts;
  }
  if (!found) return nullptr;
  // Rejects ids in a gap between tilesets. With first gids 1 and 101 and 64 tiles in the first,
  // gid 70 finds the first tileset, but its local id 69 is outside it.
  if (found->tileCount > 0 && gid - found->firstGid >= found->tileCount) return nullptr;
  return found;
}

// On false *out is left untouched. On success out->tileset points into this map info and must not
// outlive it.
bool TmxMapInfo::getTileImage(uint32_t gid, TmxTileImage* out) const {
  const TmxTileset* ts = getTilesetForGid(gid);
  if (!ts) return false;
  uint32_t local = tmxGid(gid) - ts->firstGid;
  out->tileset = ts;
  auto it = ts->tileImages.find(local);
  // The same lookup decides the rectangle in getSourceRect, so picture and rectangle belong
  // together.
  out->image = it != ts->tileImages.end() ? it->second.image : ts->image;
  out->rect = ts->getSourceRect(local);
  out->offset = ts->tileOffset;
  return true;
}

const ValueMap& TmxMapInfo::getPropertiesForGid(uint32_t gid) const {
  // Static, because the function returns a reference and a local empty map would be gone by the
  // time the caller reads it.
  static const ValueMap kEmpty;
  const TmxTileset* ts = getTilesetForGid(gid);
  if (!ts) return kEmpty;
  auto it = ts->tileProperties.find(tmxGid(gid) - ts->firstGid);
  return it != ts->tileProperties.end() ? it->second : kEmpty;
}

}  // namespace eng
