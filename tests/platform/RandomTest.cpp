#include "engine/platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

using eng::Random;

TEST(RandomTest, KnownSequenceForSeed) {
  Random r(7);
  EXPECT_EQ(r.nextInt(), 572184555);
  EXPECT_EQ(r.nextInt(), 1464659504);
  EXPECT_EQ(r.nextInt(), 570136708);
  r.seed(7);
  EXPECT_DOUBLE_EQ(r.nextFloat(), 0.2664441967654092);
}

// The C library's 48-bit generator uses the same constants and seeding, so it is an independent
// reference for long stretches of the sequence.
TEST(RandomTest, MatchesTheCLibrary48BitGenerator) {
  for (uint64_t seed : {uint64_t{0}, uint64_t{7}, uint64_t{123456789}, uint64_t{0xFFFFFFFF}}) {
    SCOPED_TRACE(seed);
    Random r(seed);
    srand48(static_cast<long>(seed));
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(r.nextInt(), lrand48()) << "draw " << i;
    r.seed(seed);
    srand48(static_cast<long>(seed));
    for (int i = 0; i < 2000; ++i) {
      const double f = r.nextFloat();
      ASSERT_EQ(f, drand48()) << "draw " << i;
      ASSERT_GE(f, 0.0);
      ASSERT_LT(f, 1.0);
    }
  }
  // Only the low 32 bits of a seed matter.
  Random a(5), b((uint64_t{1} << 32) | 5);
  EXPECT_EQ(a.nextInt(), b.nextInt());
}

TEST(RandomTest, RangesAreInclusiveAndTakeOneStep) {
  const struct {
    int32_t lo, hi;
  } cases[] = {{0, 0}, {1, 6}, {-3, 3}, {6, 1}, {INT_MAX - 1, INT_MAX}, {INT_MIN, INT_MIN + 2}, {INT_MIN, INT_MAX}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
    const int32_t lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
    Random r(11), shadow(11);
    std::set<int32_t> seen;
    bool negative = false, positive = false;
    for (int i = 0; i < 3000; ++i) {
      const int32_t v = r.nextInt(c.lo, c.hi);
      shadow.nextInt();
      ASSERT_EQ(r.getState(), shadow.getState()) << "a ranged draw must take exactly one step";
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      if (hi - int64_t{lo} < 16) seen.insert(v);
      negative |= v < 0;
      positive |= v > 0;
    }
    // Small ranges hit every value; the full range reaches both signs.
    if (hi - int64_t{lo} < 16) {
      EXPECT_EQ(static_cast<int64_t>(seen.size()), hi - int64_t{lo} + 1);
    }
    if (lo == INT_MIN && hi == INT_MAX) {
      EXPECT_TRUE(negative && positive);
    }
  }
}

TEST(RandomTest, GlobalAndInstancesAreIndependent) {
  Random::global().seed(99);
  Random local(99);
  Random other(1);
  std::vector<int32_t> fromGlobal, fromLocal;
  for (int i = 0; i < 50; ++i) {
    other.nextInt();  // draws elsewhere do not disturb either sequence
    fromGlobal.push_back(Random::global().nextInt());
    fromLocal.push_back(local.nextInt());
  }
  EXPECT_EQ(fromGlobal, fromLocal);

  // A saved state resumes the sequence.
  const uint64_t saved = local.getState();
  const int32_t next = local.nextInt();
  local.setState(saved);
  EXPECT_EQ(local.nextInt(), next);
}
