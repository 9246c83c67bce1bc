#include "engine/scene/SpriteFrameCache.h"

#include <cmath>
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
    if (v.getType() != Value::Type::MAP) {
      out.skipped.push_back(name);
      continue;
    }
    const ValueMap& f = v.asValueMap();
    AtlasFrame fr;
    fr.name = name;
    bool ok = true;
    switch (out.format) {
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
        ok = parseRect(valueAt(f, "frame").asString(), fr.rect);
        if (ok && f.count("offset")) ok = parseVec2(valueAt(f, "offset").asString(), fr.offset);
        if (ok && f.count("sourceSize")) {
          Vec2 s;
          ok = parseVec2(valueAt(f, "sourceSize").asString(), s);
          fr.sourceSize = Size(s.x, s.y);
        }
        if (ok && f.count("sourceColorRect")) ok = parseRect(valueAt(f, "sourceColorRect").asString(), fr.sourceColorRect);
        if (out.format == 2) fr.rotated = valueAt(f, "rotated").asBool();
        break;
      }
      case 3: {
        ok = parseRect(valueAt(f, "textureRect").asString(), fr.rect);
        if (ok && f.count("spriteOffset")) ok = parseVec2(valueAt(f, "spriteOffset").asString(), fr.offset);
        if (ok && f.count("spriteSourceSize")) {
          Vec2 s;
          ok = parseVec2(valueAt(f, "spriteSourceSize").asString(), s);
          fr.sourceSize = Size(s.x, s.y);
        }
        fr.rotated = valueAt(f, "textureRotated").asBool();
        for (const Value& a : valueAt(f, "aliases").asValueVector())
          if (a.getType() == Value::Type::STRING) fr.aliases.push_back(a.asString());
        break;
      }
      default:
        break;
    }
    if (!ok || fr.rect.size.width <= 0 || fr.rect.size.height <= 0 || fr.rect.origin.x < 0 ||
        fr.rect.origin.y < 0) {
      out.skipped.push_back(name);
      continue;
    }
    if (fr.sourceSize.width <= 0 || fr.sourceSize.height <= 0) fr.sourceSize = fr.rect.size;
    if (fr.sourceColorRect.size.width <= 0) {
      fr.sourceColorRect = Rect((fr.sourceSize.width - fr.rect.size.width) / 2 + fr.offset.x,
                                (fr.sourceSize.height - fr.rect.size.height) / 2 - fr.offset.y, fr.rect.size.width,
                                fr.rect.size.height);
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
    _frames[fr.name] = frame;
    names.push_back(fr.name);
    for (const std::string& alias : fr.aliases) {
      _frames[alias] = frame;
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

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
  return _loadedFiles.count(plist) > 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  if (frame && !name.empty()) _frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::addSpriteFrameFromFile(const std::string& file, const std::string& name) {
  Texture2D* tex = TextureCache::getInstance().addImage(file);
  SpriteFrame* frame = SpriteFrame::createWithTexture(tex, Rect(Vec2::ZERO, tex->getContentSize()));
  addSpriteFrame(frame, name.empty() ? baseName(file) : name);
  return frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  auto it = _frames.find(name);
  return it == _frames.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { _frames.erase(name); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
  auto it = _framesOfFile.find(plist);
  if (it != _framesOfFile.end()) {
    for (const std::string& n : it->second) _frames.erase(n);
    _framesOfFile.erase(it);
  }
  _loadedFiles.erase(plist);
}

void SpriteFrameCache::removeSpriteFrames() {
  _frames.clear();
  _framesOfFile.clear();
  _loadedFiles.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
  for (auto it = _frames.begin(); it != _frames.end();) {
    if (it->second->getReferenceCount() == 1) it = _frames.erase(it);
    else ++it;
  }
}

}  // namespace eng
