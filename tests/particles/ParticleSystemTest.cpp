/*
 * Tests particle systems from settings to drawn vertices: reading them from plist files and value
 * maps, emission, motion, the end of life, and the quads handed to a renderer. Most tests build a
 * system with plainSystem and advance it with step, calling update directly in fixed frames. The
 * two on duration and removal put it in a scene and let the Director's main loop drive it. Drawing
 * is checked through a renderer that records its batches. The log sink and the random seed are
 * shared by the whole process, so the fixture sets both before each test.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/ParticleBatchNode.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

namespace {

using eng::ParticleBatchNode;
using eng::ParticleSystem;
using eng::Vec2;

constexpr float kFrame = 1.0f / 60.0f;

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink holds `this`, so it must be taken out again before the fixture goes away.
    _previousSink = eng::setLogSink([this](const std::string& line) { logged.push_back(line); });
    eng::FileUtils::getInstance().setSearchPaths({QV_FIXTURES});
    // The same seed for each test, so that results do not depend on which tests ran before.
    ParticleSystem::setRandomSeed(7);
  }
  void TearDown() override {
    // Comes before the sink is put back, so that anything logged while the Director clears up
    // still lands in `logged`.
    eng::Director::getInstance()->reset();
    eng::setLogSink(_previousSink);
  }

  static void step(ParticleSystem* ps, float seconds) {
    // Rounded to whole frames: 0.6 s is 36 steps, even if the division comes out slightly below
    // 36, where a plain cast would give 35.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) ps->update(kFrame);
  }

  // A system with no randomness: every particle the same.
  static ParticleSystem* plainSystem(int total, float life) {
    ParticleSystem* ps = ParticleSystem::createWithTotalParticles(total);
    ps->setLife(life);
    ps->setStartSize(10);
    ps->setEndSize(10);
    return ps;
  }

  std::vector<std::string> logged;

 private:
  eng::LogSink _previousSink;
};

TEST_F(ParticleTest, ReadsGravityFileWithColoursBlendAndTexture) {
  ParticleSystem* ps = ParticleSystem::create("particles/gravity.plist");
  ASSERT_NE(ps, nullptr) << (logged.empty() ? "" : logged[0]);
  EXPECT_EQ(ps->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
  EXPECT_EQ(ps->getTotalParticles(), 100);
  EXPECT_FLOAT_EQ(ps->getDuration(), 1.5f);
  EXPECT_FLOAT_EQ(ps->getAngle(), 90);
  EXPECT_FLOAT_EQ(ps->getAngleVar(), 10);
  EXPECT_FLOAT_EQ(ps->getSpeed(), 120);
  EXPECT_FLOAT_EQ(ps->getSpeedVar(), 20);
  EXPECT_EQ(ps->getGravity(), Vec2(0, -50));
  EXPECT_FLOAT_EQ(ps->getRadialAccel(), 5);
  EXPECT_FLOAT_EQ(ps->getTangentialAccel(), -3);
  EXPECT_FLOAT_EQ(ps->getTangentialAccelVar(), 2);
  EXPECT_FLOAT_EQ(ps->getLife(), 2);
  EXPECT_FLOAT_EQ(ps->getLifeVar(), 0.5f);
  EXPECT_FLOAT_EQ(ps->getEmissionRate(), 50);  // maxParticles / life
  EXPECT_FLOAT_EQ(ps->getStartSize(), 32);
  EXPECT_FLOAT_EQ(ps->getEndSizeVar(), 2);
  EXPECT_FLOAT_EQ(ps->getStartSpin(), 10);
  EXPECT_FLOAT_EQ(ps->getEndSpinVar(), 15);
  EXPECT_FLOAT_EQ(ps->getStartColor().g, 0.5f);
  EXPECT_FLOAT_EQ(ps->getStartColorVar().b, 0.3f);
  EXPECT_FLOAT_EQ(ps->getEndColor().b, 1.0f);
  EXPECT_FLOAT_EQ(ps->getEndColor().a, 0.0f);
  EXPECT_FLOAT_EQ(ps->getEndColorVar().r, 0.05f);
  EXPECT_EQ(ps->getPosVar(), Vec2(7, 3));
  EXPECT_EQ(ps->getPosition(), Vec2(160, 240));
  EXPECT_EQ(ps->getBlendFunc(), eng::BlendFunc::ADDITIVE);
  EXPECT_EQ(ps->getTextureFile(), "particles/spark.png");  // relative to the plist's folder

  // The embedded picture comes back as the gzip stream the file holds.
  ASSERT_TRUE(ps->isTextureImageDataGzipped());
  const std::vector<uint8_t>& gz = ps->getTextureImageData();
  // Larger than the 256 bytes expected, so a picture that is too long shows up as a wrong size and
  // not as a full buffer.
  std::vector<uint8_t> raw(1024);
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own.
  ASSERT_EQ(inflateInit2(&z, 16 + MAX_WBITS), Z_OK);
  // zlib declares its input pointer without const, but inflate only reads from it.
  z.next_in = const_cast<Bytef*>(gz.data());
  z.avail_in = static_cast<uInt>(gz.size());
  z.next_out = raw.data();
  z.avail_out = static_cast<uInt>(raw.size());
  // With Z_FINISH, Z_STREAM_END means that the whole stream was unpacked in this one call. It is
  // an EXPECT so that inflateEnd still runs when it fails.
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  raw.resize(z.total_out);
  inflateEnd(&z);
  ASSERT_EQ(raw.size(), 256u);
  for (size_t i = 0; i < raw.size(); ++i) ASSERT_EQ(raw[i], i % 64);
  EXPECT_TRUE(logged.empty());
}

TEST_F(ParticleTest, ReadsRadiusFile) {
  ParticleSystem* ps = ParticleSystem::create("particles/radius.plist");
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->getEmitterMode(), ParticleSystem::Mode::RADIUS);
  EXPECT_FLOAT_EQ(ps->getDuration(), ParticleSystem::DURATION_INFINITY);
  EXPECT_FLOAT_EQ(ps->getStartRadius(), 80);
  EXPECT_FLOAT_EQ(ps->getEndRadius(), 20);
  EXPECT_FLOAT_EQ(ps->getRotatePerSecond(), 90);
  EXPECT_FLOAT_EQ(ps->getRotatePerSecondVar(), 30);
  // The getter gives the marker itself, not the start size it stands for.
  EXPECT_FLOAT_EQ(ps->getEndSize(), ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
  EXPECT_FLOAT_EQ(ps->getStartColor().a, 0.8f);
  EXPECT_FLOAT_EQ(ps->getEndColor().r, 0.9f);
  EXPECT_EQ(ps->getBlendFunc(), eng::BlendFunc::ALPHA_PREMULTIPLIED);  // 1, 771
  EXPECT_TRUE(ps->getTextureImageData().empty());
}

TEST_F(ParticleTest, Base64) {
  std::vector<uint8_t> bytes;
  // Blanks and line breaks are skipped, also inside the text. AAEC gives 0, 1, 2, and /w== gives
  // the single byte 255.
  ASSERT_TRUE(eng::decodeBase64(" AAEC\n/w== ", bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 2, 255}));
  // In turn: a length that is no multiple of four, data after padding, a character outside the
  // alphabet, and a lone character, whose 6 bits do not fill a byte.
  for (const char* bad : {"AAE", "AA=A", "AA*A", "A==="}) EXPECT_FALSE(eng::decodeBase64(bad, bytes)) << bad;
}

TEST_F(ParticleTest, BadFilesAndSettingsGiveNullAndOneLogLine) {
  for (const char* file : {"particles/broken.plist", "particles/no_such.plist"}) {
    SCOPED_TRACE(file);
    logged.clear();
    EXPECT_EQ(ParticleSystem::create(file), nullptr);
    ASSERT_EQ(logged.size(), 1u);
    // The line must name the file, so that a bad one can be found from the log.
    EXPECT_NE(logged[0].find(file), std::string::npos) << logged[0];
  }
  using eng::ValueMap;
  // The least that makes a system. Each case below departs from it in one key, so a null can be
  // put down to that key.
  const ValueMap good{{"maxParticles", 10}, {"particleLifespan", 1.0}};
  struct Case {
    // Also the text that the log line has to contain.
    const char* what;
    ValueMap map;
  };
  auto with = [&](const char* key, eng::Value v) {
    ValueMap m = good;
    m[key] = std::move(v);
    return m;
  };
  const Case cases[] = {
      {"no maxParticles", ValueMap{{"particleLifespan", 1.0}}},
      {"maxParticles", with("maxParticles", 0)},
      {"emitterType", with("emitterType", 3)},
      {"particleLifespan", with("particleLifespan", 0.0)},
      {"'speed' is not a number", with("speed", eng::ValueVector{1})},
      {"textureImageData", with("textureImageData", "not*base64")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logged.clear();
    EXPECT_EQ(ParticleSystem::createWithValueMap(c.map), nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(c.what), std::string::npos) << logged[0];
  }
  // The base map does load, which shows that the nulls above come from the changed keys.
  EXPECT_NE(ParticleSystem::createWithValueMap(good), nullptr);
}

TEST_F(ParticleTest, EmissionReachesExpectedCount) {
  struct Case {
    int total;
    float life, rate, seconds;  // rate 0: derived, total / life per second
    int expected;
  };
  // Every life is longer than its run, so nothing dies and the count is births alone: 100 / 10 =
  // 10 a second gives 30 after 3 s, and 60 / 2 = 30 a second gives 15 after 0.5 s. At 100 a second
  // the fifth case would reach 100, but stops at 10.
  for (Case c : {Case{100, 10, 0, 1, 10}, Case{100, 10, 0, 3, 30}, Case{60, 2, 0, 0.5f, 15}, Case{20, 10, 0, 3, 6},
                 Case{10, 5, 100, 1, 10} /* capped at total */, Case{50, 1, 20, 0.5f, 10}}) {
    SCOPED_TRACE(::testing::Message() << c.total << " over " << c.life << " s, after " << c.seconds << " s");
    ParticleSystem* ps = plainSystem(c.total, c.life);
    if (c.rate > 0) ps->setEmissionRate(c.rate);
    step(ps, c.seconds);
    EXPECT_EQ(ps->getParticleCount(), c.expected);
    EXPECT_EQ(ps->isFull(), c.expected == c.total);
  }
}

TEST_F(ParticleTest, GravityModeMotion) {
  // One particle leaves at 100 points/s along +x and falls under gravity 100 points/s².
  ParticleSystem* ps = plainSystem(1, 5);
  // About 16 births are due in the first frame, so the only particle is there from the start and
  // its age is close to the time stepped.
  ps->setEmissionRate(1000);
  ps->setSpeed(100);
  ps->setGravity(Vec2(0, -100));
  step(ps, 1.0f);
  ASSERT_EQ(ps->getParticleCount(), 1);
  const Vec2 p = ps->getParticles()[0].pos;
  EXPECT_NEAR(p.x, 100, 2);
  // Half of 100 times 1 s squared is 50 points down. Stepping by frames gives about 50.8, hence
  // the tolerance.
  EXPECT_NEAR(p.y, -50, 2);
  // Radial acceleration pushes away from the source.
  ParticleSystem* out = plainSystem(1, 5);
  out->setEmissionRate(1000);
  // A push away from the source needs a direction, which this small speed provides. After 1 s it
  // has made 10 points, and the push about 50 more.
  out->setSpeed(10);
  out->setRadialAccel(100);
  step(out, 1.0f);
  EXPECT_GT(out->getParticles()[0].pos.x, 50);
}

TEST_F(ParticleTest, AParticleKeepsItsPullWhenTheEmitterDropsItsOwn) {
  // Two like systems of two particles each: the first particle of both is pulled outward;
  // one system then drops its pull before the second particle comes. Its first particle must
  // go on as its twin's does, and the unpulled second one must move by gravity alone.
  auto make = [] {
    ParticleSystem* ps = plainSystem(2, 5);
    // One birth every half second: the first at about 0.5 s and the second at about 1 s. The pull
    // is dropped at 0.6 s, between the two.
    ps->setEmissionRate(2);
    ps->setSpeed(10);
    ps->setGravity(Vec2(0, -50));
    ps->setRadialAccel(100);
    return ps;
  };
  ParticleSystem* kept = make();
  ParticleSystem* dropped = make();
  step(kept, 0.6f);
  step(dropped, 0.6f);
  ASSERT_EQ(dropped->getParticleCount(), 1);
  dropped->setRadialAccel(0);
  step(kept, 1.0f);
  step(dropped, 1.0f);
  ASSERT_EQ(dropped->getParticleCount(), 2);
  const Vec2 first = dropped->getParticles()[0].pos;
  // Compared exactly, as both systems do the same arithmetic on this particle.
  EXPECT_EQ(first.x, kept->getParticles()[0].pos.x);
  EXPECT_EQ(first.y, kept->getParticles()[0].pos.y);
  EXPECT_GT(first.x, 40);
  const Vec2 second = dropped->getParticles()[1].pos;
  EXPECT_LT(second.x, 10);  // 10 points/s for well under a second, no push
  // The twin's second particle was born with the pull and has been pushed further out.
  EXPECT_NE(second.x, kept->getParticles()[1].pos.x);
}

TEST_F(ParticleTest, ColoursSizesAndSpinGoFromStartToEnd) {
  ParticleSystem* ps = plainSystem(1, 1);
  ps->setEmissionRate(1000);
  ps->setStartColor({1, 0, 0, 1});
  ps->setEndColor({0, 0, 1, 0});
  ps->setStartSize(40);
  ps->setEndSize(0);
  ps->setStartSpin(0);
  ps->setEndSpin(90);
  step(ps, 0.5f);
  ASSERT_EQ(ps->getParticleCount(), 1);
  const ParticleSystem::Particle p = ps->getParticles()[0];
  // Half of a life of 1 s has passed, so each value is halfway. The tolerances allow for at least
  // one frame: a colour moves by 1/60 a frame, the size by 0.67 and the spin by 1.5 degrees.
  EXPECT_NEAR(p.color.r, 0.5f, 0.03f);
  EXPECT_NEAR(p.color.b, 0.5f, 0.03f);
  EXPECT_NEAR(p.color.a, 0.5f, 0.03f);
  EXPECT_NEAR(p.size, 20, 1);
  EXPECT_NEAR(p.rotation, 45, 2);
}

TEST_F(ParticleTest, RadiusModeStaysBetweenMinAndMaxRadius) {
  ParticleSystem* ps = ParticleSystem::create("particles/radius.plist");
  ASSERT_NE(ps, nullptr);
  float lowest = 1e9f, highest = 0;
  // 180 frames are 3 s.
  for (int frame = 0; frame < 180; ++frame) {
    ps->update(kFrame);
    for (const auto& p : ps->getParticles()) {
      float r = (p.pos - ps->getSourcePosition()).length();
      // The small margin is for rounding, as the distance is worked back from a sine and a cosine.
      ASSERT_GE(r, 20 - 1e-3f);
      ASSERT_LE(r, 80 + 1e-3f);
      lowest = std::min(lowest, r);
      highest = std::max(highest, r);
    }
  }
  // Without particles the checks in the loop would pass without testing anything.
  EXPECT_GT(ps->getParticleCount(), 20);
  EXPECT_LT(lowest, 30);   // old particles near the end radius
  EXPECT_GT(highest, 75);  // new ones near the start radius
}

TEST_F(ParticleTest, StopAndReset) {
  ParticleSystem* ps = plainSystem(100, 1);
  step(ps, 0.5f);
  // 100 particles over a life of 1 s make 100 births a second, so half a second gives 50.
  EXPECT_EQ(ps->getParticleCount(), 50);
  ps->stopSystem();
  EXPECT_FALSE(ps->isActive());
  // Now at 1.25 s: those born in the first 0.25 s are past their life of 1 s, and about half are
  // left.
  step(ps, 0.75f);
  EXPECT_GT(ps->getParticleCount(), 0);
  EXPECT_LT(ps->getParticleCount(), 50);  // the oldest died and none were born
  step(ps, 1.0f);
  EXPECT_EQ(ps->getParticleCount(), 0);
  ps->resetSystem();
  EXPECT_TRUE(ps->isActive());
  step(ps, 0.2f);
  // Emission begins anew after the reset: 0.2 s at 100 a second.
  EXPECT_EQ(ps->getParticleCount(), 20);
  ps->resetSystem();
  // A reset also drops particles that are still alive, 20 of them here.
  EXPECT_EQ(ps->getParticleCount(), 0);
}

// Deletion is observed through a subclass.
class ProbeSystem : public ParticleSystem {
 public:
  // The flag belongs to the caller and must outlive the system, whose destructor writes to it.
  explicit ProbeSystem(bool* destroyed) : _destroyed(destroyed) {}
  ~ProbeSystem() override { *_destroyed = true; }

 private:
  bool* _destroyed;
};

TEST_F(ParticleTest, DurationEndsEmissionAndAutoRemoveAfterLastParticle) {
  auto* director = eng::Director::getInstance();
  eng::Scene* scene = eng::Scene::create();
  director->runWithScene(scene);
  // Run before the system is added, so that `frames` counts only loops in which it is in the
  // scene.
  director->mainLoop();

  bool destroyed = false;
  auto* ps = new ProbeSystem(&destroyed);
  ASSERT_TRUE(ps->initWithTotalParticles(100));
  ps->autorelease();
  ps->setLife(0.3f);
  ps->setDuration(0.5f);
  ps->setAutoRemoveOnFinish(true);
  scene->addChild(ps);

  int frames = 0;
  // The limit of 600 frames ends the test if the system does not stop by itself.
  while (ps->isActive() && frames < 600) {
    director->mainLoop();
    ++frames;
  }
  EXPECT_EQ(frames, 30);  // 0.5 s
  EXPECT_GT(ps->getParticleCount(), 0);
  const int emitted = ps->getParticleCount();
  EXPECT_LE(emitted, 100);

  while (!destroyed && frames < 600) {
    // The node must stay in the scene as long as it has particles to show, although emission is
    // over.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    director->mainLoop();
    ++frames;
  }
  // Leaving the scene is not enough: the destructor running shows that no reference to the system
  // was left behind.
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  EXPECT_NEAR(frames, 30 + 18, 1);  // the last particle lives 0.3 s more
}

TEST_F(ParticleTest, InfiniteDurationNeverStopsAndNoAutoRemoveKeepsNode) {
  auto* director = eng::Director::getInstance();
  eng::Scene* scene = eng::Scene::create();
  director->runWithScene(scene);
  director->mainLoop();
  ParticleSystem* forever = plainSystem(10, 0.1f);
  ParticleSystem* kept = plainSystem(10, 0.1f);
  kept->setDuration(0.1f);
  scene->addChild(forever);
  scene->addChild(kept);
  // 120 frames are 2 s, twenty lives of 0.1 s. The system with a duration is done after about 0.2
  // s, while the other has to keep replacing its particles.
  for (int i = 0; i < 120; ++i) director->mainLoop();
  EXPECT_TRUE(forever->isActive());
  EXPECT_GT(forever->getParticleCount(), 0);
  EXPECT_FALSE(kept->isActive());
  EXPECT_EQ(kept->getParticleCount(), 0);
  // Without auto-removal an empty, stopped system remains a child until someone takes it out.
  EXPECT_EQ(kept->getParent(), scene);
}

TEST_F(ParticleTest, PositionTypesWhenEmitterOrParentMoves) {
  struct Case {
    ParticleSystem::PositionType type;
    Vec2 afterEmitterMoves, afterParentMoves;  // where a particle born at the origin is drawn
  };
  using PT = ParticleSystem::PositionType;
  // Places are relative to the emitter. A FREE particle stays put in the world, so moves of 100
  // right and 30 up show as -100 and -30. A RELATIVE one stays put in the parent's space and goes
  // along when the parent moves. A GROUPED one follows the emitter itself.
  for (Case c : {Case{PT::FREE, {-100, 0}, {-100, -30}}, Case{PT::RELATIVE, {-100, 0}, {-100, 0}},
                 Case{PT::GROUPED, {0, 0}, {0, 0}}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    eng::Node* parent = eng::Node::create();
    ParticleSystem* ps = plainSystem(1, 10);
    ps->setEmissionRate(1000);
    ps->setPositionType(c.type);
    parent->addChild(ps);
    ps->update(kFrame);
    std::vector<ParticleSystem::Quad> quads;
    ps->collectQuads(quads);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].position, Vec2(0, 0));
    ps->setPosition(100, 0);
    // No update runs between the moves, so the change comes from collectQuads alone. It replaces
    // what the vector held, so quads[0] is the new place each time.
    ps->collectQuads(quads);
    EXPECT_EQ(quads[0].position, c.afterEmitterMoves);
    parent->setPosition(0, 30);
    ps->collectQuads(quads);
    EXPECT_EQ(quads[0].position, c.afterParentMoves);
  }
}

TEST_F(ParticleTest, SameSeedSameParticles) {
  auto run = [] {
    // The generator is shared by all systems, so it is seeded anew in each run; otherwise the
    // second would go on where the first stopped.
    ParticleSystem::setRandomSeed(99);
    ParticleSystem* ps = ParticleSystem::create("particles/gravity.plist");
    for (int i = 0; i < 30; ++i) ps->update(kFrame);
    std::vector<ParticleSystem::Quad> quads;
    ps->collectQuads(quads);
    return quads;
  };
  auto a = run(), b = run();
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].size, b[i].size);
  }
  EXPECT_NE(a[0].position, a[1].position);  // but particles differ from each other
}

// Keeps what reaches the back end.
class RecordingRenderer : public eng::Renderer {
 public:
  static RecordingRenderer* create() {
    auto* r = new RecordingRenderer();
    r->autorelease();
    return r;
  }
  struct Batch {
    eng::Material material;
    std::vector<eng::V2F_C4B_T2F> vertices;
  };
  std::vector<Batch> batches;

  // Draws one node tree as a whole frame. Batches of the frame before are dropped, so the counts
  // in the tests are per frame.
  void frame(eng::Node* node) {
    batches.clear();
    beginFrame(480, 800, eng::Color4F(0, 0, 0, 1));
    node->visit(this, eng::AffineTransform::IDENTITY, 0);
    endFrame();
  }

 protected:
  void drawBatch(const eng::Material& material, const eng::V2F_C4B_T2F* vertices, size_t vertexCount,
                 const uint16_t*, size_t) override {
    // Copies the vertices, so that the tests can read them after the frame has ended, whatever
    // becomes of the caller's buffer.
    batches.push_back({material, std::vector<eng::V2F_C4B_T2F>(vertices, vertices + vertexCount)});
  }
};

// A 4 × 2 picture added to the sprite-frame cache as two 2 × 2 frames.
void addTestFrames() {
  eng::Image img;
  img.width = 4;
  img.height = 2;
  // 4 by 2 pixels of four bytes, all opaque white, so the colour of a quad comes from its tint
  // alone.
  img.pixels.assign(4 * 2 * 4, 255);
  eng::Texture2D* texture = eng::Texture2D::createWithImage(img);
  auto& cache = eng::SpriteFrameCache::getInstance();
  // Both frames lie on one texture, so only their rectangles tell them apart.
  cache.addSpriteFrame(eng::SpriteFrame::createWithTexture(texture, eng::Rect(0, 0, 2, 2)), "left.png");
  cache.addSpriteFrame(eng::SpriteFrame::createWithTexture(texture, eng::Rect(2, 0, 2, 2)), "right.png");
}

TEST_F(ParticleTest, DrawsRotatedTintedQuadsWithTheFramePicture) {
  addTestFrames();
  RecordingRenderer* renderer = RecordingRenderer::create();
  ParticleSystem* ps = plainSystem(1, 10);
  ps->setEmissionRate(1000);
  ps->setStartSpin(90);
  ps->setEndSpin(90);
  // The same colour at start and end, so that the particle's age has no effect on the vertex
  // colour.
  ps->setStartColor({1, 0.5f, 0, 0.5f});
  ps->setEndColor({1, 0.5f, 0, 0.5f});
  ps->setTextureByFrameName("right.png");
  ps->setPosition(100, 200);
  ps->setPositionType(ParticleSystem::PositionType::GROUPED);
  ps->update(kFrame);

  eng::Node* root = eng::Node::create();
  root->addChild(ps);
  renderer->frame(root);
  ASSERT_EQ(renderer->batches.size(), 1u);
  const auto& batch = renderer->batches[0];
  ASSERT_EQ(batch.vertices.size(), 4u);
  EXPECT_EQ(batch.material.texture, eng::SpriteFrameCache::getInstance().getSpriteFrameByName("right.png")->getTexture());
  // Straight alpha on premultiplied pixels: drawn premultiplied.
  EXPECT_EQ(batch.material.blend, eng::BlendFunc::ALPHA_PREMULTIPLIED);
  // Colours are multiplied by alpha: 1 x 0.5 gives 128 of 255, 0.5 x 0.5 gives 64, and the alpha
  // itself is 128.
  EXPECT_EQ(batch.vertices[0].color, (eng::Color4B{128, 64, 0, 128}));
  float minU = 1, maxU = 0, minX = 1e9f, maxX = -1e9f;
  for (const auto& v : batch.vertices) {
    minU = std::min(minU, v.u), maxU = std::max(maxU, v.u);
    minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
  }
  // The frame starts at pixel 2 of 4, so u runs from 0.5 to 1.
  EXPECT_FLOAT_EQ(minU, 0.5f);  // the right half of the sheet
  EXPECT_FLOAT_EQ(maxU, 1.0f);
  EXPECT_NEAR(minX, 95, 1e-3);  // a 10-point square around (100, 200)
  EXPECT_NEAR(maxX, 105, 1e-3);
  // Turned 90° clockwise: the picture's top-left corner is drawn at the square's top-right.
  const eng::V2F_C4B_T2F* topLeftOfPicture = nullptr;
  for (const auto& v : batch.vertices)
    if (v.u == 0.5f && v.v == 0.0f) topLeftOfPicture = &v;
  ASSERT_NE(topLeftOfPicture, nullptr);
  EXPECT_NEAR(topLeftOfPicture->x, 105, 1e-3);
  EXPECT_NEAR(topLeftOfPicture->y, 205, 1e-3);

  // An unknown frame draws the placeholder and says so once.
  ps->setTextureByFrameName("nowhere.png");
  renderer->frame(root);
  // Drawn twice, because the single log line below must hold over several frames and not just the
  // first.
  renderer->frame(root);
  ASSERT_EQ(renderer->batches.size(), 1u);
  EXPECT_TRUE(renderer->batches[0].material.texture->isPlaceholder());
  EXPECT_EQ(logged.size(), 1u);
}

TEST_F(ParticleTest, BatchSharesOneTextureAndDrawsOnce) {
  addTestFrames();
  RecordingRenderer* renderer = RecordingRenderer::create();
  // Room for 8 is less than the two systems of 10 need, which makes the batch grow.
  ParticleBatchNode* batch = ParticleBatchNode::create(8);
  ParticleSystem* a = plainSystem(10, 1);
  a->setTextureByFrameName("left.png");
  ParticleSystem* b = plainSystem(10, 1);  // no picture: takes the batch's
  ParticleSystem* other = plainSystem(10, 1);
  other->setTextureByFrameName("right.png");
  // The first child gives the batch its picture, and later ones have to match it or have none.
  batch->addChild(a);
  batch->addChild(b, 1);
  EXPECT_TRUE(logged.empty());
  // Refused although right.png lies on the same texture as left.png: the batch holds to one frame,
  // not just one texture. The system is left without a parent, and the log names its frame.
  batch->addChild(other);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("right.png"), std::string::npos);
  EXPECT_EQ(batch->getChildrenCount(), 2u);
  EXPECT_EQ(other->getParent(), nullptr);
  EXPECT_EQ(batch->getTextureFrameName(), "left.png");
  EXPECT_EQ(b->getTextureFrameName(), "left.png");
  EXPECT_EQ(a->getBatchNode(), batch);
  EXPECT_GE(batch->getCapacity(), 20);  // grown to fit both

  b->setPosition(50, 0);
  // 10 particles over a life of 1 s are 10 births a second, so each system has 5 after half a
  // second.
  step(a, 0.5f);
  step(b, 0.5f);
  EXPECT_EQ(batch->getTotalParticleCount(), 10);

  renderer->frame(batch);
  EXPECT_EQ(renderer->getLastFrameStats().commands, 1u);  // one submission for both systems
  ASSERT_EQ(renderer->batches.size(), 1u);
  // 10 particles with four corners each.
  EXPECT_EQ(renderer->batches[0].vertices.size(), 40u);

  std::vector<ParticleSystem::Quad> quads;
  batch->collectQuads(quads);
  ASSERT_EQ(quads.size(), 10u);
  EXPECT_EQ(quads[0].position, Vec2(0, 0));   // a's particles
  // The 5 quads of a come first, then those of b, which was added with the higher order. b's are
  // shifted by its position, since the batch gathers them all in its own space.
  EXPECT_EQ(quads[9].position, Vec2(50, 0));  // b's, in the batch's space

  // Outside a batch a system draws itself.
  batch->removeChild(b);
  EXPECT_EQ(b->getBatchNode(), nullptr);
  renderer->frame(b);
  EXPECT_EQ(renderer->getLastFrameStats().commands, 1u);
}

}  // namespace
