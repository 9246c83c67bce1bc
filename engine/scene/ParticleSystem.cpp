#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/scene/ParticleBatchNode.h"

namespace eng {

// --- property lists ------------------------------------------------------------------------

namespace {

// A small reader for the XML that property lists use: elements, text, entities, comments,
// CDATA, a prolog and a doctype. No namespaces, no attributes that matter.
class PlistReader {
 public:
  explicit PlistReader(const std::string& text) : _s(text) {}

  bool read(ValueMap& out, std::string& error) {
    if (_s.compare(0, 3, "\xEF\xBB\xBF") == 0) _p = 3;
    skipMisc();
    std::string name;
    bool empty = false;
    if (!openTag(name, empty)) return fail(error, "no root element");
    if (name == "plist") {
      if (empty) return fail(error, "empty <plist>");
      skipMisc();
      Value root;
      if (!readValue(root)) return fail(error, _why);
      if (root.getType() != Value::Type::MAP) return fail(error, "the root value is not a <dict>");
      skipMisc();
      if (!closeTag("plist")) return fail(error, "expected </plist>");
      out = std::move(root.asValueMap());
    } else if (name == "dict") {
      Value root;
      if (!readContainer("dict", empty, root)) return fail(error, _why);
      out = std::move(root.asValueMap());
    } else {
      return fail(error, "the root element is <" + name + ">, not <plist>");
    }
    skipMisc();
    if (_p < _s.size()) return fail(error, "text after the end of the document");
    return true;
  }

 private:
  bool fail(std::string& error, const std::string& why) {
    size_t line = 1 + static_cast<size_t>(std::count(_s.begin(), _s.begin() + static_cast<long>(std::min(_p, _s.size())), '\n'));
    error = "line " + std::to_string(line) + ": " + why;
    return false;
  }
  bool setWhy(const std::string& why) {
    if (_why.empty()) _why = why;
    return false;
  }

  bool startsWith(const char* lit) const { return _s.compare(_p, std::strlen(lit), lit) == 0; }

  void skipSpace() {
    while (_p < _s.size() && std::isspace(static_cast<unsigned char>(_s[_p]))) ++_p;
  }

  // Whitespace, comments, processing instructions and the doctype.
  void skipMisc() {
    for (;;) {
      skipSpace();
      if (startsWith("<!--")) {
        size_t end = _s.find("-->", _p + 4);
        _p = end == std::string::npos ? _s.size() : end + 3;
      } else if (startsWith("<?")) {
        size_t end = _s.find("?>", _p + 2);
        _p = end == std::string::npos ? _s.size() : end + 2;
      } else if (startsWith("<!DOCTYPE")) {
        int depth = 0;
        for (; _p < _s.size(); ++_p) {
          if (_s[_p] == '[') ++depth;
          if (_s[_p] == ']') --depth;
          if (_s[_p] == '>' && depth <= 0) break;
        }
        if (_p < _s.size()) ++_p;
      } else {
        return;
      }
    }
  }

  // <name attr="..."> or <name/>; false (position kept) when the next thing is not a start tag.
  bool openTag(std::string& name, bool& empty) {
    if (_p >= _s.size() || _s[_p] != '<' || startsWith("</") || startsWith("<!") || startsWith("<?")) return false;
    size_t q = _p + 1;
    size_t start = q;
    while (q < _s.size() && (std::isalnum(static_cast<unsigned char>(_s[q])) || _s[q] == '_' || _s[q] == '-' ||
                             _s[q] == ':' || _s[q] == '.'))
      ++q;
    if (q == start) return false;
    name = _s.substr(start, q - start);
    char quote = 0;
    for (; q < _s.size(); ++q) {
      char c = _s[q];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (q >= _s.size()) return false;
    empty = _s[q - 1] == '/';
    _p = q + 1;
    return true;
  }

  bool closeTag(const std::string& name) {
    std::string want = "</" + name;
    if (!startsWith(want.c_str())) return false;
    size_t q = _p + want.size();
    while (q < _s.size() && std::isspace(static_cast<unsigned char>(_s[q]))) ++q;
    if (q >= _s.size() || _s[q] != '>') return false;
    _p = q + 1;
    return true;
  }

  static void appendUtf8(std::string& out, unsigned long cp) {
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

  // Character data up to the closing tag of `name`, entities decoded.
  bool readText(const std::string& name, std::string& out) {
    out.clear();
    while (_p < _s.size()) {
      char c = _s[_p];
      if (startsWith("<![CDATA[")) {
        size_t end = _s.find("]]>", _p + 9);
        if (end == std::string::npos) return setWhy("unterminated CDATA in <" + name + ">");
        out.append(_s, _p + 9, end - _p - 9);
        _p = end + 3;
      } else if (startsWith("<!--")) {
        size_t end = _s.find("-->", _p + 4);
        if (end == std::string::npos) return setWhy("unterminated comment");
        _p = end + 3;
      } else if (c == '<') {
        if (closeTag(name)) return true;
        return setWhy("unexpected markup inside <" + name + ">");
      } else if (c == '&') {
        size_t semi = _s.find(';', _p);
        if (semi == std::string::npos || semi - _p > 10) return setWhy("bad entity in <" + name + ">");
        std::string ent = _s.substr(_p + 1, semi - _p - 1);
        if (ent == "amp") out += '&';
        else if (ent == "lt") out += '<';
        else if (ent == "gt") out += '>';
        else if (ent == "quot") out += '"';
        else if (ent == "apos") out += '\'';
        else if (ent.size() > 1 && ent[0] == '#') {
          char* end = nullptr;
          unsigned long cp = ent[1] == 'x' ? std::strtoul(ent.c_str() + 2, &end, 16) : std::strtoul(ent.c_str() + 1, &end, 10);
          if (!end || *end || cp == 0 || cp > 0x10FFFF) return setWhy("bad character reference &" + ent + ";");
          appendUtf8(out, cp);
        } else {
          return setWhy("unknown entity &" + ent + ";");
        }
        _p = semi + 1;
      } else {
        out += c;
        ++_p;
      }
    }
    return setWhy("<" + name + "> is not closed");
  }

  static std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
  }

  bool readValue(Value& out) {
    if (++_depth > 64) return setWhy("nested too deeply");
    bool ok = readValueInner(out);
    --_depth;
    return ok;
  }

  bool readValueInner(Value& out) {
    std::string name;
    bool empty = false;
    if (!openTag(name, empty)) return setWhy("expected a value element");
    if (name == "dict" || name == "array") return readContainer(name, empty, out);
    if (name == "true" || name == "false") {
      if (!empty && !closeTag(name)) return setWhy("expected </" + name + ">");
      out = Value(name == "true");
      return true;
    }
    std::string text;
    if (!empty && !readText(name, text)) return false;
    if (name == "string" || name == "date") {
      out = Value(std::move(text));
    } else if (name == "data") {
      std::string compact;
      for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
      out = Value(std::move(compact));
    } else if (name == "real" || name == "integer") {
      std::string t = trim(text);
      char* end = nullptr;
      errno = 0;
      if (name == "integer") {
        long long v = std::strtoll(t.c_str(), &end, 10);
        if (t.empty() || *end) return setWhy("<integer> holds '" + t + "'");
        if (v >= INT32_MIN && v <= INT32_MAX) out = Value(static_cast<int>(v));
        else out = Value(static_cast<double>(v));
      } else {
        double v = std::strtod(t.c_str(), &end);
        if (t.empty() || *end) return setWhy("<real> holds '" + t + "'");
        out = Value(v);
      }
    } else {
      return setWhy("unknown element <" + name + ">");
    }
    return true;
  }

  bool readContainer(const std::string& name, bool empty, Value& out) {
    if (name == "dict") {
      ValueMap map;
      if (!empty) {
        for (;;) {
          skipMisc();
          if (closeTag("dict")) break;
          std::string keyTag;
          bool keyEmpty = false;
          if (!openTag(keyTag, keyEmpty) || keyTag != "key") return setWhy("expected <key> or </dict>");
          std::string key;
          if (!keyEmpty && !readText("key", key)) return false;
          skipMisc();
          Value v;
          if (!readValue(v)) return setWhy("no value for key '" + key + "'");
          map[key] = std::move(v);
        }
      }
      out = Value(std::move(map));
    } else {
      ValueVector vec;
      if (!empty) {
        for (;;) {
          skipMisc();
          if (closeTag("array")) break;
          Value v;
          if (!readValue(v)) return false;
          vec.push_back(std::move(v));
        }
      }
      out = Value(std::move(vec));
    }
    return true;
  }

  const std::string& _s;
  size_t _p = 0;
  int _depth = 0;
  std::string _why;
};

}  // namespace

bool parsePropertyList(const std::string& xml, ValueMap& out, std::string& error) {
  out.clear();
  PlistReader reader(xml);
  if (reader.read(out, error)) return true;
  out.clear();
  return false;
}

bool readPropertyListFile(const std::string& fileName, ValueMap& out, std::string& error) {
  std::string text;
  if (!FileUtils::getInstance().getStringFromFile(fileName, text)) {
    out.clear();
    error = "file not found";
    return false;
  }
  return parsePropertyList(text, out, error);
}

bool decodeBase64(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  uint32_t acc = 0;
  int bits = 0, padding = 0;
  size_t symbols = 0;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else if (c == '=') {
      ++padding;
      ++symbols;
      continue;
    } else {
      out.clear();
      return false;
    }
    if (padding) {  // data after padding
      out.clear();
      return false;
    }
    ++symbols;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
    }
  }
  if (symbols % 4 != 0 || padding > 2) {
    out.clear();
    return false;
  }
  return true;
}

// --- the particle system -------------------------------------------------------------------

namespace {

Random& particleRandom() {
  static Random source(0);
  return source;
}

// Uniform in [-1, 1).
float spread() { return static_cast<float>(particleRandom().nextFloat() * 2.0 - 1.0); }

Color4F clampColor(const Color4F& c) {
  return {clampf(c.r, 0, 1), clampf(c.g, 0, 1), clampf(c.b, 0, 1), clampf(c.a, 0, 1)};
}

}  // namespace

void ParticleSystem::setRandomSeed(uint64_t seed) { particleRandom().seed(seed); }
Random& ParticleSystem::random() { return particleRandom(); }

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  auto* ps = new ParticleSystem();
  if (ps->initWithFile(plistFile)) {
    ps->autorelease();
    return ps;
  }
  delete ps;
  return nullptr;
}

ParticleSystem* ParticleSystem::createWithValueMap(const ValueMap& map, const std::string& directory) {
  auto* ps = new ParticleSystem();
  if (ps->initWithValueMap(map, directory, "<value map>")) {
    ps->autorelease();
    return ps;
  }
  delete ps;
  return nullptr;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
  auto* ps = new ParticleSystem();
  if (ps->initWithTotalParticles(count)) {
    ps->autorelease();
    return ps;
  }
  delete ps;
  return nullptr;
}

bool ParticleSystem::initWithTotalParticles(int count) {
  if (!Node::init()) return false;
  if (count <= 0) {
    log("particles: a system needs at least one particle (asked for %d)", count);
    return false;
  }
  setTotalParticles(count);
  return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
  ValueMap map;
  std::string error;
  if (!readPropertyListFile(plistFile, map, error)) {
    log("particles: cannot read '%s': %s", plistFile.c_str(), error.c_str());
    return false;
  }
  size_t slash = plistFile.find_last_of('/');
  std::string dir = slash == std::string::npos ? "" : plistFile.substr(0, slash + 1);
  return initWithValueMap(map, dir, plistFile);
}

bool ParticleSystem::initWithValueMap(const ValueMap& map, const std::string& directory, const std::string& source) {
  if (!Node::init()) return false;
  std::string bad;
  auto num = [&](const char* key, float fallback = 0) -> float {
    const Value& v = valueAt(map, key);
    if (v.isNull()) return fallback;
    float f = v.asFloat();
    if (v.getType() == Value::Type::VECTOR || v.getType() == Value::Type::MAP || !std::isfinite(f)) {
      if (bad.empty()) bad = std::string("'") + key + "' is not a number";
      return fallback;
    }
    return f;
  };
  auto color = [&](const char* prefix) {
    std::string p = prefix;
    return Color4F(num((p + "Red").c_str()), num((p + "Green").c_str()), num((p + "Blue").c_str()),
                   num((p + "Alpha").c_str()));
  };
  auto refuse = [&](const std::string& why) {
    log("particles: '%s': %s", source.c_str(), why.c_str());
    return false;
  };

  const Value& maxParticles = valueAt(map, "maxParticles");
  int total = static_cast<int>(num("maxParticles"));
  if (maxParticles.isNull()) return refuse("no maxParticles");
  if (total <= 0) return refuse("maxParticles must be positive");
  int type = static_cast<int>(num("emitterType"));
  if (type != 0 && type != 1) return refuse("emitterType " + std::to_string(type) + " is neither 0 (gravity) nor 1 (radius)");

  setTotalParticles(total);
  _mode = type == 0 ? Mode::GRAVITY : Mode::RADIUS;
  _duration = num("duration", DURATION_INFINITY);
  _angle = num("angle");
  _angleVar = num("angleVariance");
  _life = num("particleLifespan");
  _lifeVar = num("particleLifespanVariance");
  _startSize = num("startParticleSize");
  _startSizeVar = num("startParticleSizeVariance");
  _endSize = num("finishParticleSize");
  _endSizeVar = num("finishParticleSizeVariance");
  _startSpin = num("rotationStart");
  _startSpinVar = num("rotationStartVariance");
  _endSpin = num("rotationEnd");
  _endSpinVar = num("rotationEndVariance");
  _startColor = color("startColor");
  _startColorVar = color("startColorVariance");
  _endColor = color("finishColor");
  _endColorVar = color("finishColorVariance");
  _posVar = Vec2(num("sourcePositionVariancex"), num("sourcePositionVariancey"));
  _blend = BlendFunc{static_cast<uint32_t>(num("blendFuncSource", static_cast<float>(BLEND_ALPHA.src))),
                     static_cast<uint32_t>(num("blendFuncDestination", static_cast<float>(BLEND_ALPHA.dst)))};
  // gravity mode
  _gravity = Vec2(num("gravityx"), num("gravityy"));
  _speed = num("speed");
  _speedVar = num("speedVariance");
  _radialAccel = num("radialAcceleration");
  _radialAccelVar = num("radialAccelVariance");
  _tangentialAccel = num("tangentialAcceleration");
  _tangentialAccelVar = num("tangentialAccelVariance");
  _rotationIsDir = valueAt(map, "rotationIsDir").asBool();
  // radius mode: the file's maxRadius is where particles start, minRadius where they end
  _startRadius = num("maxRadius");
  _startRadiusVar = num("maxRadiusVariance");
  _endRadius = num("minRadius");
  _endRadiusVar = num("minRadiusVariance");
  _rotatePerSecond = num("rotatePerSecond");
  _rotatePerSecondVar = num("rotatePerSecondVariance");

  const Value& rate = valueAt(map, "emissionRate");
  _emissionRate = rate.isNull() ? -1 : num("emissionRate");
  if (!valueAt(map, "positionType").isNull()) {
    int pt = static_cast<int>(num("positionType"));
    if (pt < 0 || pt > 2) return refuse("positionType " + std::to_string(pt) + " is not 0, 1 or 2");
    _positionType = static_cast<PositionType>(pt);
  }
  if (!bad.empty()) return refuse(bad);
  if (rate.isNull() && _life <= 0) return refuse("particleLifespan must be positive");
  if (_emissionRate < -0.5f && !rate.isNull()) return refuse("emissionRate must not be negative");

  std::string texture = valueAt(map, "textureFileName").asString();
  if (!texture.empty()) setTextureFile(texture[0] == '/' ? texture : directory + texture);
  const std::string& imageText = valueAt(map, "textureImageData").asString();
  if (!imageText.empty() && !decodeBase64(imageText, _imageData)) return refuse("textureImageData is not base64");

  setPosition(num("sourcePositionx"), num("sourcePositiony"));
  return true;
}

float ParticleSystem::getEmissionRate() const {
  if (_emissionRate >= 0) return _emissionRate;
  return _life > 0 ? static_cast<float>(_totalParticles) / _life : 0;
}

void ParticleSystem::setTotalParticles(int count) {
  _totalParticles = std::max(0, count);
  if (static_cast<int>(_particles.size()) > _totalParticles) _particles.resize(static_cast<size_t>(_totalParticles));
  _particles.reserve(static_cast<size_t>(_totalParticles));
}

void ParticleSystem::setTextureByFrameName(const std::string& frameName) {
  _frameName = frameName;
  if (!frameName.empty()) _textureFile.clear();
}

void ParticleSystem::setTextureFile(const std::string& file) {
  _textureFile = file;
  if (!file.empty()) _frameName.clear();
}

bool ParticleSystem::isTextureImageDataGzipped() const {
  return _imageData.size() >= 2 && _imageData[0] == 0x1F && _imageData[1] == 0x8B;
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void ParticleSystem::onExit() {
  unscheduleUpdate();
  Node::onExit();
}

void ParticleSystem::stopSystem() {
  _active = false;
  _elapsed = _duration >= 0 ? _duration : _elapsed;
  _emitCounter = 0;
}

void ParticleSystem::resetSystem() {
  _active = true;
  _elapsed = 0;
  _emitCounter = 0;
  _particles.clear();
}

void ParticleSystem::initParticle(Particle& p) {
  p.timeToLive = std::max(0.0f, _life + _lifeVar * spread());
  p.pos.x = _sourcePosition.x + _posVar.x * spread();
  p.pos.y = _sourcePosition.y + _posVar.y * spread();

  Color4F start = clampColor({_startColor.r + _startColorVar.r * spread(), _startColor.g + _startColorVar.g * spread(),
                              _startColor.b + _startColorVar.b * spread(), _startColor.a + _startColorVar.a * spread()});
  Color4F end = clampColor({_endColor.r + _endColorVar.r * spread(), _endColor.g + _endColorVar.g * spread(),
                            _endColor.b + _endColorVar.b * spread(), _endColor.a + _endColorVar.a * spread()});
  const float ttl = p.timeToLive > 0 ? p.timeToLive : 1;
  p.color = start;
  p.deltaColor = {(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl, (end.a - start.a) / ttl};

  p.size = std::max(0.0f, _startSize + _startSizeVar * spread());
  if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
    p.deltaSize = 0;
  } else {
    float endSize = std::max(0.0f, _endSize + _endSizeVar * spread());
    p.deltaSize = (endSize - p.size) / ttl;
  }

  float startSpin = _startSpin + _startSpinVar * spread();
  float endSpin = _endSpin + _endSpinVar * spread();
  p.rotation = startSpin;
  p.deltaRotation = (endSpin - startSpin) / ttl;

  if (_positionType == PositionType::FREE) p.startPos = convertToWorldSpace(Vec2::ZERO);
  else if (_positionType == PositionType::RELATIVE) p.startPos = _position;
  else p.startPos = Vec2::ZERO;

  float a = degToRad(_angle + _angleVar * spread());
  if (_mode == Mode::GRAVITY) {
    p.dir = Vec2::forAngle(a) * (_speed + _speedVar * spread());
    p.radialAccel = _radialAccel + _radialAccelVar * spread();
    p.tangentialAccel = _tangentialAccel + _tangentialAccelVar * spread();
    if (_rotationIsDir) p.rotation = -radToDeg(p.dir.getAngle());
  } else {
    float startRadius = _startRadius + _startRadiusVar * spread();
    float endRadius = _endRadius + _endRadiusVar * spread();
    p.radius = startRadius;
    p.deltaRadius = _endRadius == START_RADIUS_EQUAL_TO_END_RADIUS ? 0 : (endRadius - startRadius) / ttl;
    p.angle = a;
    p.degreesPerSecond = degToRad(_rotatePerSecond + _rotatePerSecondVar * spread());
    // Start on the circle, not at the centre.
    p.pos = _sourcePosition + Vec2(-std::cos(a) * p.radius, -std::sin(a) * p.radius);
  }
}

void ParticleSystem::addParticles(int count) {
  for (int i = 0; i < count && static_cast<int>(_particles.size()) < _totalParticles; ++i) {
    _particles.emplace_back();
    initParticle(_particles.back());
  }
}

void ParticleSystem::update(float dt) {
  if (_removing) return;
  if (_active) {
    float rate = getEmissionRate();
    if (rate > 0) {
      const double interval = 1.0 / rate;
      if (!isFull()) _emitCounter += dt;
      int due = 0;
      // The small allowance keeps 60 steps of 1/60 s from falling a hair short of one second.
      while (static_cast<int>(_particles.size()) + due < _totalParticles && _emitCounter + 1e-9 >= interval) {
        ++due;
        _emitCounter -= interval;
      }
      addParticles(due);
    }
    _elapsed += dt;
    if (_duration >= 0 && _elapsed + 1e-9 >= _duration) stopSystem();
  }

  for (size_t i = 0; i < _particles.size();) {
    Particle& p = _particles[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      p = _particles.back();
      _particles.pop_back();
      continue;
    }
    if (_mode == Mode::GRAVITY) {
      Vec2 offset = p.pos - _sourcePosition;
      Vec2 radial = offset.getNormalized();
      Vec2 tangential(-radial.y, radial.x);
      Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + _gravity;
      p.dir += accel * dt;
      p.pos += p.dir * dt;
    } else {
      p.angle += p.degreesPerSecond * dt;
      p.radius += p.deltaRadius * dt;
      p.pos = _sourcePosition + Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.color = clampColor(p.color);
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    ++i;
  }
  finishIfDone();
}

void ParticleSystem::finishIfDone() {
  if (_active || !_particles.empty() || !_autoRemoveOnFinish || !_parent || _removing) return;
  _removing = true;
  unscheduleUpdate();
  // The parent holds the last reference; keep this object until the frame's pool drains so the
  // update that got us here finishes on a live object.
  retain();
  autorelease();
  removeFromParentAndCleanup(true);
}

void ParticleSystem::collectQuads(std::vector<Quad>& out) const {
  out.clear();
  out.reserve(_particles.size());
  Vec2 moved;
  if (_positionType == PositionType::FREE) moved = convertToWorldSpace(Vec2::ZERO);
  else if (_positionType == PositionType::RELATIVE) moved = _position;
  for (const Particle& p : _particles) {
    Quad q;
    q.position = _positionType == PositionType::GROUPED ? p.pos : p.pos - (moved - p.startPos);
    q.size = p.size;
    q.rotation = p.rotation;
    q.color = p.color;
    out.push_back(q);
  }
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
  if (_batchNode || _particles.empty() || !drawHook) return;
  collectQuads(_quads);
  for (Quad& q : _quads) q.color.a *= _displayedOpacity / 255.0f;
  DrawList list;
  list.frameName = _frameName;
  list.textureFile = _textureFile;
  list.imageData = &_imageData;
  list.blend = _blend;
  list.globalZ = _globalZOrder;
  list.quads = &_quads;
  drawHook(renderer, transform, list);
}

}  // namespace eng
