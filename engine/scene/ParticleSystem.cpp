#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/render/Plist.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/ParticleBatchNode.h"

namespace eng {

namespace {
// More particles than this in one system is a broken file, not an effect.
constexpr int kMaxTotalParticles = 100000;

// The steps every particle takes each frame whatever moves it: colour, size and spin.
// color = clampf(color + delta × dt, 0, 1) for each channel; with SSE the four channels go in
// one register: the same multiply, add, max and min for each (maxps(0, v) is v < 0 ? 0 : v and
// minps(1, v) is 1 < v ? 1 : v, as std::max and std::min pick, zeros' signs and NaNs included).
class LooksStep {
 public:
  explicit LooksStep(float dt) : _dt(dt) {
#if defined(__SSE2__)
    _dt4 = _mm_set1_ps(dt);
    _one4 = _mm_set1_ps(1.0f);
#endif
  }
  void operator()(ParticleSystem::Particle& p) const {
#if defined(__SSE2__)
    static_assert(sizeof(Color4F) == 4 * sizeof(float));
    const __m128 c = _mm_loadu_ps(&p.color.r);
    const __m128 d = _mm_loadu_ps(&p.deltaColor.r);
    const __m128 v = _mm_add_ps(c, _mm_mul_ps(d, _dt4));
    _mm_storeu_ps(&p.color.r, _mm_min_ps(_one4, _mm_max_ps(_mm_setzero_ps(), v)));
#else
    p.color.r = clampf(p.color.r + p.deltaColor.r * _dt, 0, 1);
    p.color.g = clampf(p.color.g + p.deltaColor.g * _dt, 0, 1);
    p.color.b = clampf(p.color.b + p.deltaColor.b * _dt, 0, 1);
    p.color.a = clampf(p.color.a + p.deltaColor.a * _dt, 0, 1);
#endif
    p.size = std::max(0.0f, p.size + p.deltaSize * _dt);
    p.rotation += p.deltaRotation * _dt;
  }

 private:
  float _dt;
#if defined(__SSE2__)
  __m128 _dt4, _one4;
#endif
};

std::string numberText(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}
}  // namespace

// --- property lists ------------------------------------------------------------------------

bool readPropertyListFile(const std::string& fileName, ValueMap& out, std::string& error) {
  return readPlistFile(fileName, out, error);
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

// Every key initWithValueMap reads, in std::string's order (checked below), so that one walk
// of the map beside this list finds them all instead of a tree search per key.
constexpr std::string_view kKeys[] = {
    "angle", "angleVariance", "blendFuncDestination", "blendFuncSource", "duration", "emissionRate",
    "emitterType", "finishColorAlpha", "finishColorBlue", "finishColorGreen", "finishColorRed",
    "finishColorVarianceAlpha", "finishColorVarianceBlue", "finishColorVarianceGreen",
    "finishColorVarianceRed", "finishParticleSize", "finishParticleSizeVariance", "gravityx", "gravityy",
    "maxParticles", "maxRadius", "maxRadiusVariance", "minRadius", "minRadiusVariance", "particleLifespan",
    "particleLifespanVariance", "positionType", "radialAccelVariance", "radialAcceleration", "rotatePerSecond",
    "rotatePerSecondVariance", "rotationEnd", "rotationEndVariance", "rotationIsDir", "rotationStart",
    "rotationStartVariance", "sourcePositionVariancex", "sourcePositionVariancey", "sourcePositionx",
    "sourcePositiony", "speed", "speedVariance", "startColorAlpha", "startColorBlue", "startColorGreen",
    "startColorRed", "startColorVarianceAlpha", "startColorVarianceBlue", "startColorVarianceGreen",
    "startColorVarianceRed", "startParticleSize", "startParticleSizeVariance", "tangentialAccelVariance",
    "tangentialAcceleration", "textureFileName", "textureImageData",
};
constexpr size_t kKeyCount = std::size(kKeys);

constexpr bool keysSorted() {
  for (size_t i = 1; i < kKeyCount; ++i)
    if (!(kKeys[i - 1] < kKeys[i])) return false;
  return true;
}
static_assert(keysSorted(), "kKeys must be sorted and without repeats");

// The index of a key at compile time; a key missing from kKeys does not compile.
consteval size_t key(std::string_view name) {
  for (size_t i = 0; i < kKeyCount; ++i)
    if (kKeys[i] == name) return i;
  throw "not a particle key";
}

// found[k] is the map's value for kKeys[k], or a null value when the map has none.
void findKeys(const ValueMap& map, const Value* (&found)[kKeyCount]) {
  static const Value null;
  size_t k = 0;
  auto it = map.begin();
  while (it != map.end() && k < kKeyCount) {
    const int c = std::string_view(it->first).compare(kKeys[k]);
    if (c < 0) {
      ++it;
    } else if (c > 0) {
      found[k++] = &null;
    } else {
      found[k++] = &it->second;
      ++it;
    }
  }
  while (k < kKeyCount) found[k++] = &null;
}

// At namespace scope, not in a function: a function's static is checked for its first use at
// every call, and particles draw a dozen numbers each.
Random g_particleRandom(0);

inline Random& particleRandom() { return g_particleRandom; }

// Uniform in [-1, 1): Random::nextFloat's step and division, inline (a new particle draws
// about fifteen of them), so the same numbers in the same order.
[[gnu::always_inline]] inline float spread() {
  constexpr uint64_t kMask = (uint64_t{1} << 48) - 1;
  const uint64_t x = (0x5DEECE66DULL * g_particleRandom.getState() + 0xB) & kMask;
  g_particleRandom.setState(x);
  return static_cast<float>(static_cast<double>(x) / static_cast<double>(uint64_t{1} << 48) * 2.0 - 1.0);
}

// Inlined: it runs for every live particle in every frame.
[[gnu::always_inline]] inline Color4F clampColor(const Color4F& c) {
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
  const Value* found[kKeyCount];
  findKeys(map, found);
  auto at = [&](size_t k) -> const Value& { return *found[k]; };
  std::string bad;
  auto num = [&](size_t k, float fallback = 0) -> float {
    const Value& v = at(k);
    if (v.isNull()) return fallback;
    float f = v.asFloat();
    if (v.getType() == Value::Type::VECTOR || v.getType() == Value::Type::MAP || !std::isfinite(f)) {
      if (bad.empty()) bad = std::string("'") + std::string(kKeys[k]) + "' is not a number";
      return fallback;
    }
    return f;
  };
  auto color = [&](size_t red, size_t green, size_t blue, size_t alpha) {
    return Color4F(num(red), num(green), num(blue), num(alpha));
  };
  auto refuse = [&](const std::string& why) {
    log("particles: '%s': %s", source.c_str(), why.c_str());
    return false;
  };

  // Whole numbers come from float fields: anything outside [lo, hi] is `outside`, never a
  // conversion out of range.
  auto whole = [](float v, double lo, double hi, int outside) {
    const double d = v;
    return d >= lo && d <= hi ? static_cast<int>(d) : outside;
  };
  const Value& maxParticles = at(key("maxParticles"));
  const float totalValue = num(key("maxParticles"));
  int total = whole(totalValue, 1, kMaxTotalParticles, 0);
  if (maxParticles.isNull()) return refuse("no maxParticles");
  if (total <= 0) {
    return refuse("maxParticles " + numberText(totalValue) + " is not from 1 to " + std::to_string(kMaxTotalParticles));
  }
  const float typeValue = num(key("emitterType"));
  int type = whole(typeValue, 0, 1, -1);
  if (type != 0 && type != 1) return refuse("emitterType " + numberText(typeValue) + " is neither 0 (gravity) nor 1 (radius)");

  setTotalParticles(total);
  _mode = type == 0 ? Mode::GRAVITY : Mode::RADIUS;
  _duration = num(key("duration"), DURATION_INFINITY);
  _angle = num(key("angle"));
  _angleVar = num(key("angleVariance"));
  _life = num(key("particleLifespan"));
  _lifeVar = num(key("particleLifespanVariance"));
  _startSize = num(key("startParticleSize"));
  _startSizeVar = num(key("startParticleSizeVariance"));
  _endSize = num(key("finishParticleSize"));
  _endSizeVar = num(key("finishParticleSizeVariance"));
  _startSpin = num(key("rotationStart"));
  _startSpinVar = num(key("rotationStartVariance"));
  _endSpin = num(key("rotationEnd"));
  _endSpinVar = num(key("rotationEndVariance"));
  _startColor = color(key("startColorRed"), key("startColorGreen"), key("startColorBlue"),
                       key("startColorAlpha"));
  _startColorVar = color(key("startColorVarianceRed"), key("startColorVarianceGreen"), key("startColorVarianceBlue"),
                          key("startColorVarianceAlpha"));
  _endColor = color(key("finishColorRed"), key("finishColorGreen"), key("finishColorBlue"),
                     key("finishColorAlpha"));
  _endColorVar = color(key("finishColorVarianceRed"), key("finishColorVarianceGreen"), key("finishColorVarianceBlue"),
                        key("finishColorVarianceAlpha"));
  _posVar = Vec2(num(key("sourcePositionVariancex")), num(key("sourcePositionVariancey")));
  const BlendFunc straight = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  // A blend factor must be one GL knows; another number gives the usual blend and one line.
  auto factor = [&](size_t k, uint32_t fallback) -> uint32_t {
    const float v = num(k, static_cast<float>(fallback));
    const int f = whole(v, 0, 0x8004, -1);
    const bool known = f == 0 || f == 1 || (f >= 0x0300 && f <= 0x0308) || (f >= 0x8001 && f <= 0x8004);
    if (known) return static_cast<uint32_t>(f);
    log("particles: '%s': %s %g is not a blend factor; using the usual blend", source.c_str(), kKeys[k].data(),
        static_cast<double>(v));
    return fallback;
  };
  _blend = BlendFunc{factor(key("blendFuncSource"), straight.src), factor(key("blendFuncDestination"), straight.dst)};
  // gravity mode
  _gravity = Vec2(num(key("gravityx")), num(key("gravityy")));
  _speed = num(key("speed"));
  _speedVar = num(key("speedVariance"));
  _radialAccel = num(key("radialAcceleration"));
  _radialAccelVar = num(key("radialAccelVariance"));
  _tangentialAccel = num(key("tangentialAcceleration"));
  _tangentialAccelVar = num(key("tangentialAccelVariance"));
  _rotationIsDir = at(key("rotationIsDir")).asBool();
  // radius mode: the file's maxRadius is where particles start, minRadius where they end
  _startRadius = num(key("maxRadius"));
  _startRadiusVar = num(key("maxRadiusVariance"));
  _endRadius = num(key("minRadius"));
  _endRadiusVar = num(key("minRadiusVariance"));
  _rotatePerSecond = num(key("rotatePerSecond"));
  _rotatePerSecondVar = num(key("rotatePerSecondVariance"));

  const Value& rate = at(key("emissionRate"));
  _emissionRate = rate.isNull() ? -1 : num(key("emissionRate"));
  if (!at(key("positionType")).isNull()) {
    const float ptValue = num(key("positionType"));
    int pt = whole(ptValue, 0, 2, -1);
    if (pt < 0 || pt > 2) return refuse("positionType " + numberText(ptValue) + " is not 0, 1 or 2");
    _positionType = static_cast<PositionType>(pt);
  }
  if (!bad.empty()) return refuse(bad);
  if (rate.isNull() && _life <= 0) return refuse("particleLifespan must be positive");
  if (_emissionRate < -0.5f && !rate.isNull()) return refuse("emissionRate must not be negative");

  std::string texture = at(key("textureFileName")).asString();
  if (!texture.empty()) setTextureFile(texture[0] == '/' ? texture : directory + texture);
  const std::string& imageText = at(key("textureImageData")).asString();
  if (!imageText.empty() && !decodeBase64(imageText, _imageData)) return refuse("textureImageData is not base64");

  setPosition(num(key("sourcePositionx")), num(key("sourcePositiony")));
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

void ParticleSystem::initParticle(Particle& p, const Vec2& emitterPlace) {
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

  p.startPos = emitterPlace;

  float a = degToRad(_angle + _angleVar * spread());
  if (_mode == Mode::GRAVITY) {
    p.dir = Vec2::forAngle(a) * (_speed + _speedVar * spread());
    p.radialAccel = _radialAccel + _radialAccelVar * spread();
    p.tangentialAccel = _tangentialAccel + _tangentialAccelVar * spread();
    if (p.radialAccel != 0 || p.tangentialAccel != 0) _pulled = true;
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
  if (count <= 0 || static_cast<int>(_particles.size()) >= _totalParticles) return;
  // Where the emitter is: the same for every particle of the batch, so worked out once.
  Vec2 place;
  if (_positionType == PositionType::FREE) place = convertToWorldSpace(Vec2::ZERO);
  else if (_positionType == PositionType::RELATIVE) place = _position;
  for (int i = 0; i < count && static_cast<int>(_particles.size()) < _totalParticles; ++i) {
    _particles.emplace_back();
    initParticle(_particles.back(), place);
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

  // The emitter's settings in locals: stores into the particles (floats) could otherwise
  // alias them, and they would be read again for every particle.
  const bool gravityMode = _mode == Mode::GRAVITY;
  const Vec2 source = _sourcePosition;
  const Vec2 gravity = _gravity;
  // A particle with no radial or tangential pull has (±0, ±0) + (±0, ±0) + gravity for its
  // acceleration, which is gravity itself unless a component of gravity is -0 (then the sum's
  // zero could carry either sign): such particles skip the normalising.
  const bool plainGravity =
      !(gravity.x == 0 && std::signbit(gravity.x)) && !(gravity.y == 0 && std::signbit(gravity.y));
  Particle* const particles = _particles.data();
  size_t live = _particles.size();
  const LooksStep looks(dt);
  // Ages every particle, moves the live ones by `move` and steps their looks; the dead are
  // replaced by the last one and cut off at the end.
  auto stepAll = [&](auto move) {
    for (size_t i = 0; i < live;) {
      Particle& p = particles[i];
      p.timeToLive -= dt;
      if (p.timeToLive <= 0) {
        p = particles[--live];  // the last one takes its place
        continue;
      }
      move(p);
      looks(p);
      ++i;
    }
  };
  // (The moves take the settings by value: through references they would be read again after
  // every store into a particle.)
  auto byGravity = [gravity, dt](Particle& p) {
    p.dir += gravity * dt;
    p.pos += p.dir * dt;
  };
  if (gravityMode && plainGravity && !_pulled) {
    stepAll(byGravity);  // no particle has a pull: the per-particle test is left out
  } else {
    stepAll([=](Particle& p) {
      if (gravityMode && plainGravity && p.radialAccel == 0 && p.tangentialAccel == 0) {
        byGravity(p);
      } else if (gravityMode) {
        Vec2 offset = p.pos - source;
        Vec2 radial = offset.getNormalized();
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + gravity;
        p.dir += accel * dt;
        p.pos += p.dir * dt;
      } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.pos = source + Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
      }
    });
  }
  if (live == 0) _pulled = false;
  _particles.erase(_particles.begin() + static_cast<std::ptrdiff_t>(live), _particles.end());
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
  if (!renderer || _batchNode || _particles.empty()) return;
  collectQuads(_quads);
  submitQuads(renderer, transform, _quads, _frameName, _textureFile, _blend, _displayedOpacity / 255.0f,
              _globalZOrder);
}

namespace {

struct Picture {
  Texture2D* texture = nullptr;
  Rect rect;  // texture pixels, origin top-left
  bool rotated = false;
};

Picture resolvePicture(const std::string& frameName, const std::string& textureFile) {
  Picture pic;
  if (!frameName.empty()) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName); frame && frame->getTexture()) {
      pic.texture = frame->getTexture();
      pic.rect = frame->getRect();
      pic.rotated = frame->isRotated();
      return pic;
    }
    static std::vector<std::string> reported;
    // Kept for the life of the process, like the white texture.
    static Texture2D* placeholder = [] {
      Texture2D* t = Texture2D::createPlaceholder();
      t->retain();
      return t;
    }();
    if (std::find(reported.begin(), reported.end(), frameName) == reported.end()) {
      reported.push_back(frameName);
      log("particles: no sprite frame '%s'; drawing a placeholder", frameName.c_str());
    }
    pic.texture = placeholder;
  } else if (!textureFile.empty()) {
    pic.texture = TextureCache::getInstance().addImage(textureFile);  // placeholder when missing
  } else {
    pic.texture = Texture2D::getWhite();
  }
  if (pic.texture) pic.rect = Rect(Vec2::ZERO, pic.texture->getContentSize());
  return pic;
}

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clampf(v, 0, 1) * 255.0f)); }

}  // namespace

void ParticleSystem::submitQuads(Renderer* renderer, const AffineTransform& transform, const std::vector<Quad>& quads,
                                 const std::string& frameName, const std::string& textureFile, const BlendFunc& blend,
                                 float opacity, float globalZ) {
  if (!renderer || quads.empty()) return;
  Picture pic = resolvePicture(frameName, textureFile);
  if (!pic.texture) return;

  Material material;
  material.texture = pic.texture;
  material.blend = blend;
  // Our textures hold premultiplied pixels, so straight alpha is drawn as premultiplied.
  if (blend == BlendFunc::ALPHA_NON_PREMULTIPLIED) material.blend = BlendFunc::ALPHA_PREMULTIPLIED;
  const bool premultiply = material.blend.src == blend::ONE;

  const float tw = std::max(1, pic.texture->getPixelsWide()), th = std::max(1, pic.texture->getPixelsHigh());
  V2F_C4B_T2F_Quad local;
  {
    const Rect& r = pic.rect;
    float w = r.size.width, h = r.size.height;
    if (!pic.rotated) {
      float l = r.origin.x / tw, rr = (r.origin.x + w) / tw, t = r.origin.y / th, b = (r.origin.y + h) / th;
      local.tl.u = l, local.tl.v = t, local.tr.u = rr, local.tr.v = t;
      local.bl.u = l, local.bl.v = b, local.br.u = rr, local.br.v = b;
    } else {
      // Stored turned 90° clockwise in the sheet.
      float l = r.origin.x / tw, rr = (r.origin.x + h) / tw, t = r.origin.y / th, b = (r.origin.y + w) / th;
      local.tl.u = rr, local.tl.v = t, local.tr.u = rr, local.tr.v = b;
      local.bl.u = l, local.bl.v = t, local.br.u = l, local.br.v = b;
    }
  }

  std::vector<V2F_C4B_T2F_Quad> out;
  out.reserve(quads.size());
  const Rect frame = renderer->getFrameRect();
  for (const Quad& q : quads) {
    if (q.size <= 0) continue;
    const float half = q.size * 0.5f;
    // Rotation is clockwise on screen.
    const float rad = -degToRad(q.rotation);
    const float c = std::cos(rad), s = std::sin(rad);
    auto corner = [&](V2F_C4B_T2F& v, float x, float y) {
      v.x = q.position.x + x * c - y * s;
      v.y = q.position.y + x * s + y * c;
    };
    corner(local.bl, -half, -half);
    corner(local.br, half, -half);
    corner(local.tl, -half, half);
    corner(local.tr, half, half);
    const float a = clampf(q.color.a * opacity, 0, 1);
    const float k = premultiply ? a : 1.0f;
    Color4B color(toByte(q.color.r * k), toByte(q.color.g * k), toByte(q.color.b * k), toByte(a));
    V2F_C4B_T2F_Quad done;
    if (transformQuad(local, transform, color, frame, done)) out.push_back(done);
  }
  if (!out.empty()) renderer->addQuads(material, out.data(), out.size(), globalZ);
}

}  // namespace eng
