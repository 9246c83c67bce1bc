/*
 * Simulates and draws particle emitters set up from a property list or from code. Each update
 * emits new particles through addParticles and initParticle, ages the live ones with one of two
 * step functions, lets removeDead close the gaps and ends in finishIfDone. Particles sit in blocks
 * of four, one array of four floats per field, and the live ones fill the first _particleCount
 * places without holes. For drawing, collectQuads turns them into quads in the node's space, and
 * submitQuads, which the batch node calls too, picks the texture and hands vertices to the
 * renderer.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <bit>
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

// %g keeps messages short: 250.5 prints as "250.5", where std::to_string would give "250.500000".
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

// Collects six bits per symbol in acc and emits a byte whenever eight are there. For "TWFu" the
// bit count runs 6, 12 to 4, 10 to 2, 8 to 0, giving three bytes. Empty text succeeds with an
// empty result; on failure out is left empty.
bool decodeBase64(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  uint32_t acc = 0;
  int bits = 0, padding = 0;
  size_t symbols = 0;
  for (char c : text) {
    // The cast matters: isspace on a negative char is undefined. Skipping white space lets the
    // text be wrapped over several lines.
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
    // Old bits fall off the top of acc, which does no harm, as no more than the low twelve are
    // still needed here.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
    }
  }
  // Padding counts as symbols, so "TQ==" has four and passes with one byte, its four spare bits
  // dropped. "A===" also has four but fails on its three padding signs.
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

// The strict comparison rejects equal neighbours too. A repeated key would break findKeys, which
// moves past a map entry once it has matched.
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
    // The map's key sorts before the wanted one, so it is a key nobody here reads and is skipped.
    // When it sorts after, the wanted key cannot come any more and gets the null value. With just
    // "foo" and "speed" in the map, "foo" is passed over at "gravityx" and "speed" is found later.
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

// Uniform in [-1, 1): Random::nextFloat's step, inline (a new particle draws about fifteen),
// giving float(x / 2^48 * 2 - 1) for the new state x. That double is exactly
// (x - 2^47) / 2^47, so its float is the whole number x - 2^47 rounded to a float once and
// scaled by 2^-47 (exact): the same numbers in the same order, without the double.
[[gnu::always_inline]] inline float spread() {
  constexpr uint64_t kMask = (uint64_t{1} << 48) - 1;
  const uint64_t x = (0x5DEECE66DULL * g_particleRandom.getState() + 0xB) & kMask;
  // Storing the state back keeps this in step with code that draws through random(), since both
  // use the one generator.
  g_particleRandom.setState(x);
  // The subtraction is signed because half of the states lie below 2^47. State 0 gives -1, 2^47
  // gives 0 and 3 * 2^46 gives 0.5.
  return static_cast<float>(static_cast<int64_t>(x) - (int64_t{1} << 47)) * 0x1p-47f;
}

// Inlined: it runs for every new particle.
[[gnu::always_inline]] inline Color4F clampColor(const Color4F& c) {
  return {clampf(c.r, 0, 1), clampf(c.g, 0, 1), clampf(c.b, 0, 1), clampf(c.a, 0, 1)};
}

// The emitter's gravity adds to a particle's pull of (±0, ±0) without changing it unless a
// component of gravity is -0 (then the sum's zero could carry either sign): only then must a
// particle without a pull take the pulled particles' rule.
bool isPlainGravity(const Vec2& gravity) {
  return !(gravity.x == 0 && std::signbit(gravity.x)) && !(gravity.y == 0 && std::signbit(gravity.y));
}

}  // namespace

// The generator is shared by all systems, so a seed repeats a run only if the systems also emit in
// the same order.
void ParticleSystem::setRandomSeed(uint64_t seed) { particleRandom().seed(seed); }
Random& ParticleSystem::random() { return particleRandom(); }

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  // A system that fails to initialise is deleted at once; one that succeeds goes to the
  // autorelease pool, so a caller who wants to keep it must retain it or add it to a parent.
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
  // There is no file to name here, so this text stands in its place in log lines.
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

// Sets nothing but the particle limit; the other settings keep the class's defaults until the
// caller changes them.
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
  // The slash stays on: "fx/fire.plist" gives "fx/", and a bare file name gives an empty
  // directory. initWithValueMap joins directory and texture name without adding one, so callers of
  // createWithValueMap must pass the slash as well.
  std::string dir = slash == std::string::npos ? "" : plistFile.substr(0, slash + 1);
  return initWithValueMap(map, dir, plistFile);
}

// Settings are assigned as they are read, so a refusal leaves the object partly filled in; the
// create functions delete it in that case.
bool ParticleSystem::initWithValueMap(const ValueMap& map, const std::string& directory, const std::string& source) {
  if (!Node::init()) return false;
  const Value* found[kKeyCount];
  findKeys(map, found);
  auto at = [&](size_t k) -> const Value& { return *found[k]; };
  std::string bad;
  // A missing key quietly gives the fallback. A list, a map or a number that is not finite gives
  // it too, but leaves a message in bad; the first such message is kept and turned into a refusal
  // further down, which spares the many reads a check of their own.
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
    // The fraction is cut off after the range test: a maxParticles of 250.7 becomes 250, while 0.5
    // is below 1 and gives the outside value.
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

  // Comes after the range check, because it reserves memory for the full count.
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
    // The fallback is itself passed through this test when the key is missing. A value of 770 is
    // 0x0302 and is accepted; 5 lies in none of the ranges and gives the fallback.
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
  // -1 marks a file that names no rate; getEmissionRate then works one out from the limit and the
  // lifespan.
  _emissionRate = rate.isNull() ? -1 : num(key("emissionRate"));
  if (!at(key("positionType")).isNull()) {
    const float ptValue = num(key("positionType"));
    int pt = whole(ptValue, 0, 2, -1);
    if (pt < 0 || pt > 2) return refuse("positionType " + numberText(ptValue) + " is not 0, 1 or 2");
    _positionType = static_cast<PositionType>(pt);
  }
  if (!bad.empty()) return refuse(bad);
  // The lifespan is needed as a divisor only when the rate has to be worked out, so a file with
  // its own rate may leave it at zero.
  if (rate.isNull() && _life <= 0) return refuse("particleLifespan must be positive");
  if (_emissionRate < -0.5f && !rate.isNull()) return refuse("emissionRate must not be negative");

  std::string texture = at(key("textureFileName")).asString();
  // A name starting with a slash is taken as a full path; others are looked for beside the
  // property list.
  if (!texture.empty()) setTextureFile(texture[0] == '/' ? texture : directory + texture);
  const std::string& imageText = at(key("textureImageData")).asString();
  if (!imageText.empty() && !decodeBase64(imageText, _imageData)) return refuse("textureImageData is not base64");

  setPosition(num(key("sourcePositionx")), num(key("sourcePositiony")));
  return true;
}

float ParticleSystem::getEmissionRate() const {
  if (_emissionRate >= 0) return _emissionRate;
  // Emits just enough to keep the system full: 300 particles living 2 seconds need 150 a second.
  // Without a positive lifespan the answer is 0 and update emits nothing.
  return _life > 0 ? static_cast<float>(_totalParticles) / _life : 0;
}

void ParticleSystem::setTotalParticles(int count) {
  _totalParticles = std::max(0, count);
  // Lowering the limit drops the live particles at the end of the list at once.
  _particleCount = std::min(_particleCount, _totalParticles);
  // Rounds up to whole blocks of four: 10 particles need (10 + 3) / 4 = 3.
  const size_t blocks = (static_cast<size_t>(_totalParticles) + 3) / 4;
  if (_blocks.size() > blocks) _blocks.resize(blocks);
  _blocks.reserve(blocks);  // blocks are added (and zeroed) as particles need them
}

void ParticleSystem::setTextureByFrameName(const std::string& frameName) {
  _frameName = frameName;
  // A system has one picture at a time, so a new name displaces the file, and setTextureFile does
  // the reverse. An empty name clears just its own field and leaves the other standing.
  if (!frameName.empty()) _textureFile.clear();
}

void ParticleSystem::setTextureFile(const std::string& file) {
  _textureFile = file;
  if (!file.empty()) _frameName.clear();
}

bool ParticleSystem::isTextureImageDataGzipped() const {
  // These two bytes open a gzip stream. The size test comes first so that shorter data is not read
  // past its end.
  return _imageData.size() >= 2 && _imageData[0] == 0x1F && _imageData[1] == 0x8B;
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  // Updates are scheduled only between onEnter and onExit, so a system outside a running scene
  // neither emits nor ages.
  scheduleUpdate();
}

void ParticleSystem::onExit() {
  unscheduleUpdate();
  Node::onExit();
}

void ParticleSystem::stopSystem() {
  _active = false;
  // A system with a set duration is put at its end, whether time ran out or the caller stopped it.
  // Live particles are left to finish their lives.
  _elapsed = _duration >= 0 ? _duration : _elapsed;
  _emitCounter = 0;
}

void ParticleSystem::resetSystem() {
  _active = true;
  _elapsed = 0;
  _emitCounter = 0;
  // The blocks stay allocated for reuse. Their old contents do not matter, as initParticle writes
  // all fields of a lane.
  _particleCount = 0;
}

// Fills lane l of a block. The order of the spread() calls is part of the result: moving, adding
// or dropping one changes the particles that a given seed produces, both the rest of this one and
// those after it.
void ParticleSystem::initParticle(Block& b, int l, const Vec2& emitterPlace) {
  const float timeToLive = std::max(0.0f, _life + _lifeVar * spread());
  b.timeToLive[l] = timeToLive;
  b.posX[l] = _sourcePosition.x + _posVar.x * spread();
  b.posY[l] = _sourcePosition.y + _posVar.y * spread();

  // Stands in as a divisor for the rates below when the life is zero. Such a particle is dropped
  // by the step that follows in the same update, so its rates are not seen.
  const float ttl = timeToLive > 0 ? timeToLive : 1;
#if defined(__SSE2__)
  // The four channels in one register: clampf(base + var × spread, 0, 1) with the same
  // multiply, add, max and min for each (see stepByGravity), then (end - start) / ttl.
  static_assert(sizeof(Color4F) == 4 * sizeof(float));
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  auto drawColor = [&](const Color4F& base, const Color4F& var) {
    // Drawn into named values because the order in which function arguments are evaluated is
    // unspecified; inside the intrinsic's call the channels could swap their random numbers.
    const float red = spread(), green = spread(), blue = spread(), alpha = spread();  // in this order
    const __m128 v = _mm_add_ps(_mm_loadu_ps(&base.r), _mm_mul_ps(_mm_loadu_ps(&var.r), _mm_setr_ps(red, green, blue, alpha)));
    return _mm_min_ps(one, _mm_max_ps(zero, v));
  };
  const __m128 start4 = drawColor(_startColor, _startColorVar);
  const __m128 end4 = drawColor(_endColor, _endColorVar);
  Color4F start, delta;
  _mm_storeu_ps(&start.r, start4);
  // Rates are per second: alpha going from 1 to 0 over 2 seconds gets -0.5.
  _mm_storeu_ps(&delta.r, _mm_div_ps(_mm_sub_ps(end4, start4), _mm_set1_ps(ttl)));
#else
  // The braces matter: a braced list is evaluated from left to right, so the channels draw in the
  // same order as in the SSE branch.
  Color4F start = clampColor({_startColor.r + _startColorVar.r * spread(), _startColor.g + _startColorVar.g * spread(),
                              _startColor.b + _startColorVar.b * spread(), _startColor.a + _startColorVar.a * spread()});
  Color4F end = clampColor({_endColor.r + _endColorVar.r * spread(), _endColor.g + _endColorVar.g * spread(),
                            _endColor.b + _endColorVar.b * spread(), _endColor.a + _endColorVar.a * spread()});
  const Color4F delta((end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl, (end.a - start.a) / ttl);
#endif
  b.r[l] = start.r, b.g[l] = start.g, b.b[l] = start.b, b.a[l] = start.a;
  b.deltaR[l] = delta.r, b.deltaG[l] = delta.g, b.deltaB[l] = delta.b, b.deltaA[l] = delta.a;

  const float size = std::max(0.0f, _startSize + _startSizeVar * spread());
  b.size[l] = size;
  // The marker value means the particle keeps its size. No number is drawn for the end size then,
  // so the random sequence is one shorter than with a real end size.
  if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
    b.deltaSize[l] = 0;
  } else {
    float endSize = std::max(0.0f, _endSize + _endSizeVar * spread());
    b.deltaSize[l] = (endSize - size) / ttl;
  }

  float startSpin = _startSpin + _startSpinVar * spread();
  float endSpin = _endSpin + _endSpinVar * spread();
  b.rotation[l] = startSpin;
  b.deltaRotation[l] = (endSpin - startSpin) / ttl;

  // Remembers where the emitter was at birth; collectQuads compares it with the present place to
  // undo the emitter's movement.
  b.startX[l] = emitterPlace.x;
  b.startY[l] = emitterPlace.y;

  float a = degToRad(_angle + _angleVar * spread());
  if (_mode == Mode::GRAVITY) {
#if defined(__GLIBC__)
    // glibc's sincosf gives cosf's and sinf's very bits (checked on every float) for the cost
    // of about one of them.
    Vec2 way;
    // sincosf writes the sine first and the cosine second, hence y before x.
    sincosf(a, &way.y, &way.x);
#else
    const Vec2 way = Vec2::forAngle(a);
#endif
    const Vec2 dir = way * (_speed + _speedVar * spread());
    b.dirX[l] = dir.x;
    b.dirY[l] = dir.y;
    const float radialAccel = _radialAccel + _radialAccelVar * spread();
    const float tangentialAccel = _tangentialAccel + _tangentialAccelVar * spread();
    b.radialAccel[l] = radialAccel;
    b.tangentialAccel[l] = tangentialAccel;
    // One pulled particle sends the whole system through stepEach, because stepByGravity does not
    // look at these two fields. The flag stays up until update finds no particles left.
    if (radialAccel != 0 || tangentialAccel != 0) _pulled = true;
    // Directions are counted counterclockwise and rotations clockwise, so the sign flips: a
    // particle moving straight up at 90 degrees gets -90. Set at birth only; the turn rate worked
    // out above still applies afterwards.
    if (_rotationIsDir) b.rotation[l] = -radToDeg(dir.getAngle());
    // The other mode's fields are cleared because a reused lane still holds the numbers of an
    // earlier particle.
    b.angle[l] = 0, b.degreesPerSecond[l] = 0, b.radius[l] = 0, b.deltaRadius[l] = 0;
  } else {
    float startRadius = _startRadius + _startRadiusVar * spread();
    float endRadius = _endRadius + _endRadiusVar * spread();
    b.radius[l] = startRadius;
    // With the marker value the radius stays as it began. Unlike the end size, the end radius has
    // been drawn by then, so the random sequence is the same either way.
    b.deltaRadius[l] = _endRadius == START_RADIUS_EQUAL_TO_END_RADIUS ? 0 : (endRadius - startRadius) / ttl;
    b.angle[l] = a;
    // Holds radians per second in spite of the field's name, since stepEach adds it to an angle in
    // radians: 360 in the file becomes about 6.283.
    b.degreesPerSecond[l] = degToRad(_rotatePerSecond + _rotatePerSecondVar * spread());
    // Start on the circle, not at the centre.
    const Vec2 pos = _sourcePosition + Vec2(-std::cos(a) * startRadius, -std::sin(a) * startRadius);
    // Replaces the place drawn at the top, so _posVar has no influence in radius mode.
    b.posX[l] = pos.x;
    b.posY[l] = pos.y;
    b.dirX[l] = 0, b.dirY[l] = 0, b.radialAccel[l] = 0, b.tangentialAccel[l] = 0;
  }
}

void ParticleSystem::addParticles(int count) {
  // Asking for more than there is room for adds what fits; a full system adds nothing.
  const int n = std::min(count, _totalParticles - _particleCount);
  if (n <= 0) return;
  // Where the emitter is: the same for every particle of the batch, so worked out once.
  Vec2 place;
  if (_positionType == PositionType::FREE) place = convertToWorldSpace(Vec2::ZERO);
  else if (_positionType == PositionType::RELATIVE) place = _position;
  const int end = _particleCount + n;
  const size_t blocks = (static_cast<size_t>(end) + 3) / 4;
  // May move the blocks to new memory, so a reference to one must not be held across this call.
  if (_blocks.size() < blocks) _blocks.resize(blocks);
  // Index i splits into block i / 4 and lane i % 4: particle 6 is lane 2 of block 1.
  for (int i = _particleCount; i < end; ++i) initParticle(_blocks[static_cast<size_t>(i >> 2)], i & 3, place);
  _particleCount = end;
}

void ParticleSystem::update(float dt) {
  // finishIfDone has already taken the system out of its parent; another call must not start it
  // again.
  if (_removing) return;
  if (_active) {
    float rate = getEmissionRate();
    if (rate > 0) {
      const double interval = 1.0 / rate;
      // No time is saved up while the system is full; otherwise the first free places would be met
      // by a burst of overdue particles.
      if (!isFull()) _emitCounter += dt;
      int due = 0;
      // The small allowance keeps 60 steps of 1/60 s from falling a hair short of one second.
      while (_particleCount + due < _totalParticles && _emitCounter + 1e-9 >= interval) {
        ++due;
        // Whatever is left carries over. At 10 a second a step of 0.25 s from a counter of 0
        // yields two particles and leaves 0.05 s for the next step.
        _emitCounter -= interval;
      }
      // New particles join before the ageing below, so they already move by this step's full dt.
      addParticles(due);
    }
    _elapsed += dt;
    // Tested after emission, so the step that reaches the end still emits. A negative duration has
    // no end.
    if (_duration >= 0 && _elapsed + 1e-9 >= _duration) stopSystem();
  }

  // Every particle ages by dt; those whose time ran out are dropped after the step (the order
  // of the steps does not matter, each particle's own numbers are the same).
  const bool byGravityAlone = _mode == Mode::GRAVITY && isPlainGravity(_gravity) && !_pulled;
  const int firstDead = byGravityAlone ? stepByGravity(dt) : stepEach(dt);
  if (firstDead < _particleCount) removeDead(firstDead);
  // An empty system has no pulled particles left, so the faster step may be chosen again.
  if (_particleCount == 0) _pulled = false;
  // Stays last, as it may take this node out of the tree.
  finishIfDone();
}

// A particle's colours, size and turn after dt: the same in every mode.
inline void ParticleSystem::stepLooks(Block& b, int l, float dt) {
  // Channels are held in 0 to 1 and the size at 0 or more, because the rates go on adding until
  // the particle is dropped, which may be past the moment they were worked out for.
  b.r[l] = clampf(b.r[l] + b.deltaR[l] * dt, 0, 1);
  b.g[l] = clampf(b.g[l] + b.deltaG[l] * dt, 0, 1);
  b.b[l] = clampf(b.b[l] + b.deltaB[l] * dt, 0, 1);
  b.a[l] = clampf(b.a[l] + b.deltaA[l] * dt, 0, 1);
  b.size[l] = std::max(0.0f, b.size[l] + b.deltaSize[l] * dt);
  b.rotation[l] += b.deltaRotation[l] * dt;
}

// Steps particles one by one and returns the index of the first whose time ran out, or the count
// when none did. Dead ones stay where they are for removeDead, so the packing is broken until that
// has run.
int ParticleSystem::stepEach(float dt) {
  const bool gravityMode = _mode == Mode::GRAVITY;
  const bool plainGravity = isPlainGravity(_gravity);
  // The emitter's settings in locals: stores into the particles (floats) could otherwise
  // alias them, and they would be read again for every particle.
  const Vec2 source = _sourcePosition;
  const Vec2 gravity = _gravity;
  const int count = _particleCount;
  int firstDead = count;
  for (int i = 0; i < count; ++i) {
    Block& b = _blocks[static_cast<size_t>(i >> 2)];
    const int l = i & 3;
    b.timeToLive[l] -= dt;
    if (b.timeToLive[l] <= 0) {
      if (firstDead == count) firstDead = i;
      continue;
    }
    Vec2 pos(b.posX[l], b.posY[l]), dir(b.dirX[l], b.dirY[l]);
    if (gravityMode && plainGravity && b.radialAccel[l] == 0 && b.tangentialAccel[l] == 0) {
      // Velocity changes first and the new velocity moves the particle; stepByGravity uses the
      // same order. From rest, a gravity of -100 and a dt of 0.1 give a velocity of -10 and a move
      // of -1.
      dir += gravity * dt;
      pos += dir * dt;
    } else if (gravityMode) {
      Vec2 offset = pos - source;
      Vec2 radial = offset.getNormalized();
      // The outward direction turned a quarter counterclockwise: (1, 0) becomes (0, 1). Positive
      // radial values push away from the source, positive tangential ones drive the particle
      // counterclockwise round it.
      Vec2 tangential(-radial.y, radial.x);
      Vec2 accel = radial * b.radialAccel[l] + tangential * b.tangentialAccel[l] + gravity;
      dir += accel * dt;
      pos += dir * dt;
    } else {
      b.angle[l] += b.degreesPerSecond[l] * dt;
      b.radius[l] += b.deltaRadius[l] * dt;
      // The position is worked out afresh from angle and radius, so dir plays no part in this
      // mode. Because of the minus signs angle 0 lies to the left of the source, as in
      // initParticle.
      pos = source + Vec2(-std::cos(b.angle[l]) * b.radius[l], -std::sin(b.angle[l]) * b.radius[l]);
    }
    b.posX[l] = pos.x, b.posY[l] = pos.y;
    b.dirX[l] = dir.x, b.dirY[l] = dir.y;
    stepLooks(b, l, dt);
  }
  return firstDead;
}

// stepEach's rule for particles without a pull under plain gravity, four at a time: the same
// operations lane by lane. Colours: maxps(0, v) is v < 0 ? 0 : v and minps(1, v) is
// 1 < v ? 1 : v, as clampf's std::max and std::min pick; the size's maxps(v, 0) is
// 0 < v ? v : 0, as std::max(0, v) picks (zeros' signs and NaNs included).
int ParticleSystem::stepByGravity(float dt) {
#if defined(__SSE2__)
  const __m128 dt4 = _mm_set1_ps(dt), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  const Vec2 pull = _gravity * dt;
  const __m128 pullX = _mm_set1_ps(pull.x), pullY = _mm_set1_ps(pull.y);
  auto stepped = [dt4](const float* value, const float* delta) {
    // _mm_load_ps faults on addresses that are not multiples of 16, so the arrays in Block must
    // keep that alignment.
    return _mm_add_ps(_mm_load_ps(value), _mm_mul_ps(_mm_load_ps(delta), dt4));
  };
  auto clamp01 = [zero, one](__m128 v) { return _mm_min_ps(one, _mm_max_ps(zero, v)); };
  // Steps the four particles of a block; non-zero when the time of one ran out.
  auto step = [&](Block& b) __attribute__((always_inline)) {
    const __m128 ttl = _mm_sub_ps(_mm_load_ps(b.timeToLive), dt4);
    _mm_store_ps(b.timeToLive, ttl);
    const __m128 dirX = _mm_add_ps(_mm_load_ps(b.dirX), pullX);
    const __m128 dirY = _mm_add_ps(_mm_load_ps(b.dirY), pullY);
    _mm_store_ps(b.dirX, dirX);
    _mm_store_ps(b.dirY, dirY);
    _mm_store_ps(b.posX, _mm_add_ps(_mm_load_ps(b.posX), _mm_mul_ps(dirX, dt4)));
    _mm_store_ps(b.posY, _mm_add_ps(_mm_load_ps(b.posY), _mm_mul_ps(dirY, dt4)));
    _mm_store_ps(b.r, clamp01(stepped(b.r, b.deltaR)));
    _mm_store_ps(b.g, clamp01(stepped(b.g, b.deltaG)));
    _mm_store_ps(b.b, clamp01(stepped(b.b, b.deltaB)));
    _mm_store_ps(b.a, clamp01(stepped(b.a, b.deltaA)));
    _mm_store_ps(b.size, _mm_max_ps(stepped(b.size, b.deltaSize), zero));
    _mm_store_ps(b.rotation, stepped(b.rotation, b.deltaRotation));
    // One bit per lane whose time is up. In the last block this may include lanes beyond
    // _particleCount, which are stepped along with the rest.
    return _mm_movemask_ps(_mm_cmple_ps(ttl, zero));
  };
  Block* const blocks = _blocks.data();
  const int n = (_particleCount + 3) / 4;
  int k = 0, firstDead = _particleCount;
  for (; k < n; ++k) {
    if (step(blocks[k]) != 0) {
      // Gives the first index of the block, not the dead particle's own: a death in block 2
      // returns 8. That is enough, since removeDead works from whole blocks. The increment moves
      // on past the block just stepped.
      firstDead = 4 * k++;
      break;
    }
  }
  // The starting point is known by now, so the masks of the remaining blocks are ignored; they
  // must still be stepped.
  for (; k < n; ++k) step(blocks[k]);
  return firstDead;
#else
  // The same lane by lane.
  const Vec2 pull = _gravity * dt;
  const int count = _particleCount;
  int firstDead = count;
  for (int k = 0, n = (count + 3) / 4; k < n; ++k) {
    Block& b = _blocks[static_cast<size_t>(k)];
    for (int l = 0; l < 4; ++l) {
      b.timeToLive[l] -= dt;
      // Reports the start of the block, as the SSE branch does.
      if (b.timeToLive[l] <= 0 && firstDead == count) firstDead = 4 * k;
      b.dirX[l] += pull.x;
      b.dirY[l] += pull.y;
      b.posX[l] += b.dirX[l] * dt;
      b.posY[l] += b.dirY[l] * dt;
      stepLooks(b, l, dt);
    }
  }
  return firstDead;
#endif
}

// Closes gaps by moving particles from the end into them, which costs one copy per gap but changes
// the order in which particles are drawn. Blocks before first are taken to hold no dead ones.
void ParticleSystem::removeDead(int first) {
  // Bit l is set when the time of lane l ran out.
  auto deadLanes = [](const Block& b) -> unsigned {
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(_mm_load_ps(b.timeToLive), _mm_setzero_ps())));
#else
    unsigned dead = 0;
    for (int l = 0; l < 4; ++l) dead |= static_cast<unsigned>(b.timeToLive[l] <= 0) << l;
    return dead;
#endif
  };
  // With 6 particles of which 1 and 5 are dead, 5 is copied into place 1, found dead, then
  // overwritten by 4; live ends at 4 and the loop stops.
  int live = _particleCount;
  for (int k = first >> 2; 4 * k < live; ++k) {
    Block& to = _blocks[static_cast<size_t>(k)];
    // Takes the set bits from lowest to highest; dead & (dead - 1) clears the one just handled.
    // The mask is not refreshed after a move, as the inner loop tests again whatever landed in the
    // lane.
    for (unsigned dead = deadLanes(to); dead != 0; dead &= dead - 1) {
      const int l = std::countr_zero(dead);
      const int i = 4 * k + l;
      // The last particle takes the dead one's place (and may be dead itself).
      while (i < live && to.timeToLive[l] <= 0) {
        // The dead particle was itself the last one, so shortening the list is enough.
        if (--live == i) break;
        const Block& from = _blocks[static_cast<size_t>(live >> 2)];
        const int m = live & 3;
        auto move = [&](auto... field) {
          // Compares the size of the listed fields with that of Block, so a field added there
          // without being listed below stops the build instead of being lost in moves.
          static_assert(sizeof...(field) * sizeof(float[4]) == sizeof(Block), "a field of Block is not moved");
          (((to.*field)[l] = (from.*field)[m]), ...);
        };
        move(&Block::posX, &Block::posY, &Block::startX, &Block::startY, &Block::r, &Block::g, &Block::b, &Block::a,
             &Block::deltaR, &Block::deltaG, &Block::deltaB, &Block::deltaA, &Block::size, &Block::deltaSize,
             &Block::rotation, &Block::deltaRotation, &Block::timeToLive, &Block::dirX, &Block::dirY,
             &Block::radialAccel, &Block::tangentialAccel, &Block::angle, &Block::degreesPerSecond, &Block::radius,
             &Block::deltaRadius);
      }
    }
  }
  _particleCount = live;
}

// The index must be from 0 to _particleCount - 1; it is not checked here. The result is a copy, so
// changing it leaves the simulation as it is.
ParticleSystem::Particle ParticleSystem::particleAt(int index) const {
  const Block& b = _blocks[static_cast<size_t>(index >> 2)];
  const int l = index & 3;
  Particle p;
  p.pos = {b.posX[l], b.posY[l]};
  p.startPos = {b.startX[l], b.startY[l]};
  p.color = {b.r[l], b.g[l], b.b[l], b.a[l]};
  p.deltaColor = {b.deltaR[l], b.deltaG[l], b.deltaB[l], b.deltaA[l]};
  p.size = b.size[l], p.deltaSize = b.deltaSize[l];
  p.rotation = b.rotation[l], p.deltaRotation = b.deltaRotation[l];
  p.timeToLive = b.timeToLive[l];
  p.dir = {b.dirX[l], b.dirY[l]};
  p.radialAccel = b.radialAccel[l], p.tangentialAccel = b.tangentialAccel[l];
  p.angle = b.angle[l], p.degreesPerSecond = b.degreesPerSecond[l];
  p.radius = b.radius[l], p.deltaRadius = b.deltaRadius[l];
  return p;
}

std::vector<ParticleSystem::Particle> ParticleSystem::getParticles() const {
  std::vector<Particle> out;
  out.reserve(static_cast<size_t>(_particleCount));
  for (int i = 0; i < _particleCount; ++i) out.push_back(particleAt(i));
  return out;
}

void ParticleSystem::finishIfDone() {
  // Removal waits until emission has stopped and the last particle is gone, and happens only for
  // systems that asked for it and have a parent.
  if (_active || _particleCount != 0 || !_autoRemoveOnFinish || !_parent || _removing) return;
  // Set before the removal, so that calls arriving while it is under way return early.
  _removing = true;
  unscheduleUpdate();
  // The parent holds the last reference; keep this object until the frame's pool drains so the
  // update that got us here finishes on a live object.
  retain();
  autorelease();
  removeFromParentAndCleanup(true);
}

// Gives centres in this node's own space. GROUPED particles move with the node, RELATIVE ones
// ignore changes of its own position but follow its parent, and FREE ones ignore both.
void ParticleSystem::collectQuads(std::vector<Quad>& out) const {
  out.clear();
  out.reserve(static_cast<size_t>(_particleCount));
  Vec2 moved;
  if (_positionType == PositionType::FREE) moved = convertToWorldSpace(Vec2::ZERO);
  else if (_positionType == PositionType::RELATIVE) moved = _position;
  for (int i = 0; i < _particleCount; ++i) {
    const Block& b = _blocks[static_cast<size_t>(i >> 2)];
    const int l = i & 3;
    const Vec2 pos(b.posX[l], b.posY[l]);
    Quad q;
    // Takes back how far the emitter has moved since birth. Born at local x 5 with the emitter at
    // 100, a particle gets 5 - (130 - 100) = -25 once the emitter is at 130, and so is still drawn
    // at 105.
    q.position = _positionType == PositionType::GROUPED ? pos : pos - (moved - Vec2(b.startX[l], b.startY[l]));
    q.size = b.size[l];
    q.rotation = b.rotation[l];
    q.color = {b.r[l], b.g[l], b.b[l], b.a[l]};
    out.push_back(q);
  }
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
  // A system in a batch leaves the drawing to the batch, which collects its quads itself; drawing
  // here as well would show them twice.
  if (!renderer || _batchNode || _particleCount == 0) return;
  collectQuads(_quads);
  submitQuads(renderer, transform, _quads, _frameName, _textureFile, _blend, _displayedOpacity / 255.0f,
              _globalZOrder);
}

namespace {

// The part of a texture that particles are drawn with. A null texture means there is nothing to
// draw.
struct Picture {
  Texture2D* texture = nullptr;
  Rect rect;  // texture pixels, origin top-left
  bool rotated = false;
};

// A frame name goes before a file, and with neither the particles are plain white squares. A frame
// that cannot be found does not fall back to the file but shows the placeholder.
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
    // Drawing asks again each frame, so a missing name is remembered and logged once.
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
  // A found frame returned earlier with its own rectangle; the remaining cases use the whole
  // texture.
  if (pic.texture) pic.rect = Rect(Vec2::ZERO, pic.texture->getContentSize());
  return pic;
}

// Rounds to the nearest step, so 0.5 gives 127.5 and then 128. Clamping first keeps the result
// within a byte.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clampf(v, 0, 1) * 255.0f)); }

}  // namespace

// Builds one textured square per quad and sends them in a single call with one material, which is
// why the systems of a batch must share picture and blend. The picture is stretched to the square
// whatever its own proportions.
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
  // Read from the material after the substitution above. With a source factor of ONE the blending
  // no longer multiplies colour by alpha, so the vertex colours have to bring that in.
  const bool premultiply = material.blend.src == blend::ONE;

  // At least 1, so that a texture without pixels does not cause a division by zero.
  const float tw = std::max(1, pic.texture->getPixelsWide()), th = std::max(1, pic.texture->getPixelsHigh());
  // Texture coordinates are the same for all particles and are set once; the loop below rewrites
  // only the corner positions.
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
      // Width and height change places in the sheet: a frame of 30 by 10 covers 10 across and 30
      // down. The picture's top left corner is therefore found at the stored top right, and the
      // other corners follow round.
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
      // Turns the corner about the particle's centre, then shifts it into place. At a rotation of
      // 90, c is 0 and s is -1, so the corner (5, 5) lands at (5, -5), a clockwise turn.
      v.x = q.position.x + x * c - y * s;
      v.y = q.position.y + x * s + y * c;
    };
    corner(local.bl, -half, -half);
    corner(local.br, half, -half);
    corner(local.tl, -half, half);
    corner(local.tr, half, half);
    const float a = clampf(q.color.a * opacity, 0, 1);
    // A full red at alpha 0.5 becomes 128 when premultiplied and stays 255 otherwise; alpha itself
    // is sent unchanged in both cases.
    const float k = premultiply ? a : 1.0f;
    Color4B color(toByte(q.color.r * k), toByte(q.color.g * k), toByte(q.color.b * k), toByte(a));
    V2F_C4B_T2F_Quad done;
    // Quads for which transformQuad returns false are left out, so out may end up shorter than
    // quads or empty.
    if (transformQuad(local, transform, color, frame, done)) out.push_back(done);
  }
  if (!out.empty()) renderer->addQuads(material, out.data(), out.size(), globalZ);
}

}  // namespace eng
