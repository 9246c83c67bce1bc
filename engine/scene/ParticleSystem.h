#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Value.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace eng {

class ParticleBatchNode;
class Random;

// Reads a property-list file whose root is a dictionary (through FileUtils; see
// engine/render/Plist.h). False with a message naming the line when it is missing or malformed.
bool readPropertyListFile(const std::string& fileName, ValueMap& out, std::string& error);

// Standard base64 (whitespace ignored); false on any other character or a bad length.
bool decodeBase64(const std::string& text, std::vector<uint8_t>& out);

// A particle emitter. Each live particle is a textured, tinted, rotated square; the simulation
// is plain C++ and runs headless.
//
// Settings follow the particle-designer property-list format: a file (`create`) or the same keys
// in a ValueMap (`createWithValueMap`). Two emitter modes:
//  - GRAVITY: particles leave at `angle` with `speed` and are pulled by gravity plus a radial
//    acceleration (away from the source) and a tangential one (around it);
//  - RADIUS: particles circle the source at `rotatePerSecond` degrees per second while their
//    radius goes from the start radius (the file's maxRadius) to the end radius (minRadius).
// Angles are degrees, counter-clockwise from +x; sizes are in points; colours are 0..1.
//
// Emission: `emissionRate` particles per second (unless set, totalParticles / life) while
// active, never more than totalParticles alive. The system stops emitting `duration` seconds
// after it started (DURATION_INFINITY: never); with auto-remove it then removes itself from its
// parent once its last particle died (released at the end of that frame, never mid-update).
//
// Reading a file also moves the node to the file's sourcePositionx/y; callers place the system
// afterwards with setPosition as usual.
class ParticleSystem : public Node {
 public:
  static constexpr float DURATION_INFINITY = -1;
  // An end size or end radius that keeps the start value.
  static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1;
  static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1;

  enum class Mode { GRAVITY = 0, RADIUS = 1 };
  // FREE: particles stay where they were emitted in world space when the emitter (or any
  // ancestor) moves. RELATIVE: they stay put when the emitter moves within its parent but follow
  // the parent. GROUPED: they move with the emitter.
  enum class PositionType { FREE, RELATIVE, GROUPED };

  using BlendFunc = eng::BlendFunc;

  // One particle, as getParticles gives it.
  struct Particle {
    Vec2 pos;       // offset from the emitter at the time of emission (see PositionType)
    Vec2 startPos;  // where the emitter was: world space (FREE) or parent space (RELATIVE)
    Color4F color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
    // gravity mode
    Vec2 dir;
    float radialAccel = 0, tangentialAccel = 0;
    // radius mode
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
  };

  // One particle as it is drawn: centre in the system's node space, side length, clockwise
  // rotation in degrees, tint.
  struct Quad {
    Vec2 position;
    float size = 0, rotation = 0;
    Color4F color;
  };

  // Reads a .plist file through FileUtils; null with one log line when it is missing or malformed.
  static ParticleSystem* create(const std::string& plistFile);
  // `directory` is prefixed to a relative textureFileName.
  static ParticleSystem* createWithValueMap(const ValueMap& map, const std::string& directory = "");
  // An empty system for settings made in code (gravity mode, straight alpha blending, life 1 s).
  static ParticleSystem* createWithTotalParticles(int count);

  bool initWithFile(const std::string& plistFile);
  bool initWithValueMap(const ValueMap& map, const std::string& directory, const std::string& source);
  bool initWithTotalParticles(int count);

  // Particles come from a seeded source shared by all systems, so runs repeat exactly.
  static void setRandomSeed(uint64_t seed);
  static Random& random();

  // --- running ---------------------------------------------------------------------------
  void update(float dt) override;
  void onEnter() override;
  void onExit() override;
  // Ends emission now; live particles play out.
  void stopSystem();
  // Drops every particle and starts emitting again from time 0.
  void resetSystem();
  bool isActive() const { return _active; }
  bool isFull() const { return _particleCount >= _totalParticles; }
  int getParticleCount() const { return _particleCount; }
  // A copy of every live particle, in drawing order.
  std::vector<Particle> getParticles() const;
  // Every live particle as drawn now (positions in this node's space).
  void collectQuads(std::vector<Quad>& out) const;
  void setAutoRemoveOnFinish(bool autoRemove) { _autoRemoveOnFinish = autoRemove; }
  bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }
  float getElapsed() const { return _elapsed; }

  // --- settings --------------------------------------------------------------------------
  void setTotalParticles(int count);
  int getTotalParticles() const { return _totalParticles; }
  void setDuration(float seconds) { _duration = seconds; }
  float getDuration() const { return _duration; }
  void setEmitterMode(Mode mode) { _mode = mode; }
  Mode getEmitterMode() const { return _mode; }
  void setPositionType(PositionType type) { _positionType = type; }
  PositionType getPositionType() const { return _positionType; }
  // Set explicitly it stays; otherwise it follows totalParticles / life.
  void setEmissionRate(float perSecond) { _emissionRate = perSecond; }
  float getEmissionRate() const;

  void setLife(float v) { _life = v; }
  float getLife() const { return _life; }
  void setLifeVar(float v) { _lifeVar = v; }
  float getLifeVar() const { return _lifeVar; }
  void setAngle(float v) { _angle = v; }
  float getAngle() const { return _angle; }
  void setAngleVar(float v) { _angleVar = v; }
  float getAngleVar() const { return _angleVar; }
  // Where particles are born, relative to the emitter's position, ± posVar on each axis.
  void setSourcePosition(const Vec2& v) { _sourcePosition = v; }
  const Vec2& getSourcePosition() const { return _sourcePosition; }
  void setPosVar(const Vec2& v) { _posVar = v; }
  const Vec2& getPosVar() const { return _posVar; }

  void setStartSize(float v) { _startSize = v; }
  float getStartSize() const { return _startSize; }
  void setStartSizeVar(float v) { _startSizeVar = v; }
  float getStartSizeVar() const { return _startSizeVar; }
  void setEndSize(float v) { _endSize = v; }
  float getEndSize() const { return _endSize; }
  void setEndSizeVar(float v) { _endSizeVar = v; }
  float getEndSizeVar() const { return _endSizeVar; }
  void setStartSpin(float v) { _startSpin = v; }
  float getStartSpin() const { return _startSpin; }
  void setStartSpinVar(float v) { _startSpinVar = v; }
  float getStartSpinVar() const { return _startSpinVar; }
  void setEndSpin(float v) { _endSpin = v; }
  float getEndSpin() const { return _endSpin; }
  void setEndSpinVar(float v) { _endSpinVar = v; }
  float getEndSpinVar() const { return _endSpinVar; }
  void setStartColor(const Color4F& c) { _startColor = c; }
  const Color4F& getStartColor() const { return _startColor; }
  void setStartColorVar(const Color4F& c) { _startColorVar = c; }
  const Color4F& getStartColorVar() const { return _startColorVar; }
  void setEndColor(const Color4F& c) { _endColor = c; }
  const Color4F& getEndColor() const { return _endColor; }
  void setEndColorVar(const Color4F& c) { _endColorVar = c; }
  const Color4F& getEndColorVar() const { return _endColorVar; }

  // gravity mode
  void setGravity(const Vec2& g) { _gravity = g; }
  const Vec2& getGravity() const { return _gravity; }
  void setSpeed(float v) { _speed = v; }
  float getSpeed() const { return _speed; }
  void setSpeedVar(float v) { _speedVar = v; }
  float getSpeedVar() const { return _speedVar; }
  void setRadialAccel(float v) { _radialAccel = v; }
  float getRadialAccel() const { return _radialAccel; }
  void setRadialAccelVar(float v) { _radialAccelVar = v; }
  float getRadialAccelVar() const { return _radialAccelVar; }
  void setTangentialAccel(float v) { _tangentialAccel = v; }
  float getTangentialAccel() const { return _tangentialAccel; }
  void setTangentialAccelVar(float v) { _tangentialAccelVar = v; }
  float getTangentialAccelVar() const { return _tangentialAccelVar; }
  // Turns each particle to face its direction of travel.
  void setRotationIsDir(bool v) { _rotationIsDir = v; }
  bool getRotationIsDir() const { return _rotationIsDir; }

  // radius mode
  void setStartRadius(float v) { _startRadius = v; }
  float getStartRadius() const { return _startRadius; }
  void setStartRadiusVar(float v) { _startRadiusVar = v; }
  float getStartRadiusVar() const { return _startRadiusVar; }
  void setEndRadius(float v) { _endRadius = v; }
  float getEndRadius() const { return _endRadius; }
  void setEndRadiusVar(float v) { _endRadiusVar = v; }
  float getEndRadiusVar() const { return _endRadiusVar; }
  void setRotatePerSecond(float v) { _rotatePerSecond = v; }
  float getRotatePerSecond() const { return _rotatePerSecond; }
  void setRotatePerSecondVar(float v) { _rotatePerSecondVar = v; }
  float getRotatePerSecondVar() const { return _rotatePerSecondVar; }

  // --- look ------------------------------------------------------------------------------
  void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
  const BlendFunc& getBlendFunc() const { return _blend; }
  // The particle picture: a sprite-frame name, looked up in the sprite-frame cache when drawn
  // (an unknown name draws the placeholder and is reported once). Setting one clears the other.
  // With neither, particles are plain squares of their colour.
  void setTextureByFrameName(const std::string& frameName);
  const std::string& getTextureFrameName() const { return _frameName; }
  // The particle picture from an image file (as named by the plist's textureFileName), loaded
  // through the texture cache when first drawn.
  void setTextureFile(const std::string& file);
  const std::string& getTextureFile() const { return _textureFile; }
  // The bytes of the file's embedded picture (textureImageData): base64 already undone, still
  // gzip-compressed when isTextureImageDataGzipped() says so. Empty when the file had none. Not
  // drawn: particles use the frame name or textureFileName (ours always name one).
  const std::vector<uint8_t>& getTextureImageData() const { return _imageData; }
  bool isTextureImageDataGzipped() const;
  // True when this system draws through a ParticleBatchNode.
  ParticleBatchNode* getBatchNode() const { return _batchNode; }

  // Submits every live particle as one run of quads (nothing while in a batch: the batch draws).
  void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

  ParticleSystem();
  ~ParticleSystem() override;

 protected:
  friend class ParticleBatchNode;

  // The particles are kept four to a block, field by field, so that one SSE register holds a
  // field of four particles and the step moves four at a time. Particle i is lane i & 3 of
  // block i >> 2; the lanes after the last particle hold leftovers, stepped with the rest and
  // never read.
  struct alignas(16) Block {
    float posX[4], posY[4], startX[4], startY[4];
    float r[4], g[4], b[4], a[4];
    float deltaR[4], deltaG[4], deltaB[4], deltaA[4];
    float size[4], deltaSize[4], rotation[4], deltaRotation[4];
    float timeToLive[4];
    // gravity mode
    float dirX[4], dirY[4], radialAccel[4], tangentialAccel[4];
    // radius mode
    float angle[4], degreesPerSecond[4], radius[4], deltaRadius[4];
  };

  void addParticles(int count);
  // emitterPlace: where the emitter is, in the space its position type keeps particles in.
  void initParticle(Block& b, int lane, const Vec2& emitterPlace);
  // Steps particles one by one, each by the rule its emitter mode and pull call for. Returns
  // the index of the first particle whose time ran out (the particle count when none did).
  int stepEach(float dt);
  // stepEach for an emitter in gravity mode whose particles have no pull, four at a time.
  int stepByGravity(float dt);
  // A particle's colours, size and turn after dt (every rule steps them alike).
  static void stepLooks(Block& b, int lane, float dt);
  // Drops the particles whose time ran out, from index `first` on: the last particle takes a dead
  // one's place (the order the particles are drawn in).
  void removeDead(int first);
  Particle particleAt(int index) const;
  void finishIfDone();
  // Draws quads given in the space of `transform` with the named picture. Straight-alpha blending
  // becomes premultiplied (textures are premultiplied); with a ONE source factor the colours are
  // premultiplied too.
  static void submitQuads(Renderer* renderer, const AffineTransform& transform, const std::vector<Quad>& quads,
                          const std::string& frameName, const std::string& textureFile, const BlendFunc& blend,
                          float opacity, float globalZ);

  std::vector<Block> _blocks;  // room for _totalParticles
  int _particleCount = 0;
  int _totalParticles = 0;
  bool _active = true;
  bool _autoRemoveOnFinish = false;
  bool _removing = false;
  // Set when a particle got a radial or tangential pull (cleared once no particle is left):
  // while it is clear, every particle moves by gravity alone.
  bool _pulled = false;
  double _elapsed = 0;
  double _emitCounter = 0;
  float _duration = DURATION_INFINITY;
  Mode _mode = Mode::GRAVITY;
  PositionType _positionType = PositionType::FREE;
  float _emissionRate = -1;  // < 0: derived from totalParticles / life

  float _life = 1, _lifeVar = 0;
  float _angle = 0, _angleVar = 0;
  Vec2 _sourcePosition, _posVar;
  float _startSize = 0, _startSizeVar = 0, _endSize = 0, _endSizeVar = 0;
  float _startSpin = 0, _startSpinVar = 0, _endSpin = 0, _endSpinVar = 0;
  Color4F _startColor{1, 1, 1, 1}, _startColorVar{0, 0, 0, 0}, _endColor{1, 1, 1, 1}, _endColorVar{0, 0, 0, 0};

  Vec2 _gravity;
  float _speed = 0, _speedVar = 0;
  float _radialAccel = 0, _radialAccelVar = 0, _tangentialAccel = 0, _tangentialAccelVar = 0;
  bool _rotationIsDir = false;

  float _startRadius = 0, _startRadiusVar = 0, _endRadius = 0, _endRadiusVar = 0;
  float _rotatePerSecond = 0, _rotatePerSecondVar = 0;

  BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  std::string _frameName, _textureFile;
  std::vector<uint8_t> _imageData;
  ParticleBatchNode* _batchNode = nullptr;
  mutable std::vector<Quad> _quads;  // scratch for draw
};

}  // namespace eng
