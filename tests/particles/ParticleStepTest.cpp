/*
 * Runs a ParticleSystem beside a plain model of it, frame by frame. Each frame applies the case's
 * settings, adds particles, copies them all, steps the copy with plainStep and the system with
 * update, and compares the two through fields. The copy is taken afresh every frame, so a
 * difference is reported in the frame where it arises and cannot build up. Nothing may change the
 * settings between the copy and the update, because plainStep reads them from the system.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/scene/ParticleSystem.h"

// However the system steps its particles (four at a time, or one by one), every particle must
// come out bit for bit as the plain rule for one particle gives it, and the dead must leave in
// the same order: the last particle takes a dead one's place.
namespace {

using eng::Vec2;
using eng::ParticleSystem;
using Particle = ParticleSystem::Particle;

// Lets the test make particles when it likes; the system itself is stopped, so that an update
// only steps them.
class TestSystem : public ParticleSystem {
 public:
  using ParticleSystem::addParticles;
};

// Steps all particles in place and shrinks the vector to those still alive. The order of the
// operations is part of the rule: rounding differs when sums are regrouped, and the results are
// compared by their bits.
void plainStep(std::vector<Particle>& particles, const ParticleSystem& system, float dt) {
  const bool gravityMode = system.getEmitterMode() == ParticleSystem::Mode::GRAVITY;
  const Vec2 source = system.getSourcePosition();
  const Vec2 gravity = system.getGravity();
  // With no pull, the long form adds zeros to gravity. That leaves gravity as it is, unless a part
  // is -0: +0 + -0 gives +0, and a dir of -0 would then end as +0 instead of -0. The short form is
  // therefore kept for gravity without a -0.
  const bool plainGravity =
      !(gravity.x == 0 && std::signbit(gravity.x)) && !(gravity.y == 0 && std::signbit(gravity.y));
  size_t live = particles.size();
  for (size_t i = 0; i < live;) {
    Particle& p = particles[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      // i stays where it is, so the particle moved in here is aged and stepped in this same frame.
      p = particles[--live];
      continue;
    }
    if (gravityMode && plainGravity && p.radialAccel == 0 && p.tangentialAccel == 0) {
      p.dir += gravity * dt;
      // Uses the speed just updated, so gravity already acts on the position in a particle's first
      // step.
      p.pos += p.dir * dt;
    } else if (gravityMode) {
      Vec2 radial = (p.pos - source).getNormalized();
      // The radial direction turned a quarter counterclockwise: (1, 0) becomes (0, 1).
      Vec2 tangential(-radial.y, radial.x);
      Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + gravity;
      p.dir += accel * dt;
      p.pos += p.dir * dt;
    } else {
      // The angle goes straight into std::cos and std::sin below, so both it and its rate are in
      // radians here, whatever the field's name says.
      p.angle += p.degreesPerSecond * dt;
      p.radius += p.deltaRadius * dt;
      p.pos = source + Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    p.color.r = eng::clampf(p.color.r + p.deltaColor.r * dt, 0, 1);
    p.color.g = eng::clampf(p.color.g + p.deltaColor.g * dt, 0, 1);
    p.color.b = eng::clampf(p.color.b + p.deltaColor.b * dt, 0, 1);
    p.color.a = eng::clampf(p.color.a + p.deltaColor.a * dt, 0, 1);
    // The order of the arguments matters: std::max keeps the first unless it is smaller, so a size
    // of -0 comes out as +0.
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    ++i;
  }
  particles.resize(live);
}

// The place in this list is the field number a failure prints: 0 is pos.x, 16 is timeToLive. A
// field of Particle that is not listed is not compared, so a new one must be added here.
std::vector<float> fields(const Particle& p) {
  return {p.pos.x,        p.pos.y,        p.startPos.x,     p.startPos.y,     p.color.r,     p.color.g,
          p.color.b,      p.color.a,      p.deltaColor.r,   p.deltaColor.g,   p.deltaColor.b, p.deltaColor.a,
          p.size,         p.deltaSize,    p.rotation,       p.deltaRotation,  p.timeToLive,  p.dir.x,
          p.dir.y,        p.radialAccel,  p.tangentialAccel, p.angle,         p.degreesPerSecond, p.radius,
          p.deltaRadius};
}

// Looks that leave 0..1 and sizes that go below 0, lifetimes from none to 0.6 s.
void oddLooks(ParticleSystem* ps) {
  ps->setLife(0.3f);
  ps->setLifeVar(0.3f);
  ps->setStartColor({1.5f, -0.5f, 0.5f, 2});
  ps->setStartColorVar({1, 1, 2, 0.5f});
  ps->setEndColor({-1, 2, 0.5f, -0.2f});
  ps->setEndColorVar({0.5f, 3, 0, 1});
  // 5 ± 10 starts between -5 and 15 and -20 ± 30 ends between -50 and 10, so many particles reach
  // the size limit of 0 on their way.
  ps->setStartSize(5);
  ps->setStartSizeVar(10);
  ps->setEndSize(-20);
  ps->setEndSizeVar(30);
  ps->setStartSpin(-30);
  ps->setStartSpinVar(400);
  ps->setEndSpin(720);
  ps->setEndSpinVar(90);
  ps->setSpeed(50);
  ps->setSpeedVar(50);
  ps->setAngleVar(180);
  ps->setPosVar(Vec2(3, 7));
  // Away from the origin, so that leaving the source out of a formula changes the result.
  ps->setSourcePosition(Vec2(1, -2));
  ps->setGravity(Vec2(3, -40));
}

TEST(ParticleStep, EveryParticleAsThePlainRuleGivesIt) {
  struct Case {
    const char* name;
    std::function<void(TestSystem*)> setUp;
    std::function<void(TestSystem*, int frame)> beforeFrame;  // may be empty
  };
  using Mode = ParticleSystem::Mode;
  const Case cases[] = {
      {"odd looks under gravity", oddLooks, {}},
      {"a gravity of -0 along x",  // particles leaving left at speed 0 have a dir.x of -0
       [](TestSystem* ps) {
         oddLooks(ps);
         ps->setSpeed(0);
         ps->setSpeedVar(0);
         ps->setGravity(Vec2(-0.0f, -60));
       },
       {}},
      {"pulled in some stretches only",
       oddLooks,
       [](TestSystem* ps, int frame) {
         // Frames 0 to 24 of each 60 give new particles a pull, and 25 to 59 do not. After each
         // change pulled and unpulled particles live side by side, so both forms of the gravity
         // step are needed in one frame.
         const bool pulled = frame % 60 < 25;
         ps->setRadialAccel(pulled ? 30 : 0);
         ps->setRadialAccelVar(pulled ? 20 : 0);
         ps->setTangentialAccel(pulled ? -10 : 0);
         ps->setTangentialAccelVar(pulled ? 40 : 0);
       }},
      {"radius mode",
       [](TestSystem* ps) {
         oddLooks(ps);
         ps->setEmitterMode(Mode::RADIUS);
         ps->setStartRadius(40);
         ps->setStartRadiusVar(10);
         ps->setEndRadius(5);
         ps->setEndRadiusVar(5);
         ps->setRotatePerSecond(90);
         ps->setRotatePerSecondVar(45);
       },
       {}},
      {"the mode switched while particles live",
       [](TestSystem* ps) {
         oddLooks(ps);
         // Nine frames take about 0.3 s on average and lives last up to 0.6 s, so particles born
         // in one mode are also stepped in the other.
         ps->setStartRadius(40);
         ps->setRotatePerSecond(90);
       },
       [](TestSystem* ps, int frame) { ps->setEmitterMode(frame / 9 % 2 ? Mode::RADIUS : Mode::GRAVITY); }},
      {"particles that never die",
       [](TestSystem* ps) {
         oddLooks(ps);
         // Infinity less any dt is still infinity, so the time left does not reach 0.
         ps->setLife(std::numeric_limits<float>::infinity());
       },
       {}},
  };
  // Uneven steps: the long 0.1 s one lets several particles die in a single update.
  const float steps[] = {1.0f / 60, 1.0f / 60, 1.0f / 30, 0.004f, 0.1f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem::setRandomSeed(11);
    auto* ps = new TestSystem();
    // 23 is no multiple of four: a full system makes five groups of four and leaves three over.
    ASSERT_TRUE(ps->initWithTotalParticles(23));
    ps->autorelease();
    c.setUp(ps);
    ps->stopSystem();
    for (int frame = 0; frame < 150; ++frame) {
      // Settings change before particles are added, so new ones are born under them. The check is
      // needed because calling an empty std::function throws.
      if (c.beforeFrame) c.beforeFrame(ps, frame);
      // New particles are appended, so those from this index on are the ones added in this frame.
      const int before = ps->getParticleCount();
      ps->addParticles(frame * 7 % 6);  // none to five, into the lanes of particles that died
      std::vector<Particle> expected = ps->getParticles();
      for (size_t i = static_cast<size_t>(before); i < expected.size(); ++i) {
        // A new particle holds nothing of the other mode, as when particles were made zeroed.
        const Particle& p = expected[i];
        const bool zeros = ps->getEmitterMode() == Mode::GRAVITY
                               ? p.angle == 0 && p.degreesPerSecond == 0 && p.radius == 0 && p.deltaRadius == 0
                               : p.dir == Vec2() && p.radialAccel == 0 && p.tangentialAccel == 0;
        ASSERT_TRUE(zeros) << "frame " << frame << ", new particle " << i;
      }
      const float dt = steps[frame % std::size(steps)];
      plainStep(expected, *ps, dt);
      ps->update(dt);
      const std::vector<Particle> got = ps->getParticles();
      ASSERT_EQ(got.size(), expected.size()) << "frame " << frame;
      for (size_t i = 0; i < got.size(); ++i) {
        const std::vector<float> a = fields(got[i]), b = fields(expected[i]);
        // Compared as integers, +0 and -0 differ, while a NaN equals a NaN of the same bits;
        // comparing floats would do the reverse.
        for (size_t f = 0; f < a.size(); ++f)
          ASSERT_EQ(std::bit_cast<uint32_t>(a[f]), std::bit_cast<uint32_t>(b[f]))
              << "frame " << frame << ", particle " << i << ", field " << f << ": " << a[f] << " / " << b[f];
      }
    }
  }
}

}  // namespace
