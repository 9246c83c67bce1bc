#pragma once
#include <cstdint>

namespace eng {

// Seeded 48-bit linear congruential source: x' = (0x5DEECE66D * x + 0xB) mod 2^48.
// Every draw advances the state by exactly one step, so a run that draws the same things in the
// same order sees the same numbers. Not thread-safe: draw from one thread.
class Random {
 public:
  // The process-wide source (seeded with 0 until someone seeds it).
  static Random& global();

  explicit Random(uint64_t seedValue = 0) { seed(seedValue); }

  // x = (s << 16) | 0x330E, mod 2^48 (so only the low 32 bits of s matter).
  void seed(uint64_t s);

  // Uniform in [0, 2147483647]: the top 31 bits of the next state.
  int32_t nextInt();
  // Uniform in [lo, hi], both included; lo > hi are swapped. One step, whatever the range.
  int32_t nextInt(int32_t lo, int32_t hi);
  // Uniform in [0, 1): the next state divided by 2^48 (exact in a double).
  double nextFloat();

  // The raw 48-bit state, for saving and restoring a position in the sequence.
  uint64_t getState() const { return _x; }
  void setState(uint64_t x) { _x = x & kMask; }

 private:
  static constexpr uint64_t kMask = (uint64_t{1} << 48) - 1;
  uint64_t step();

  uint64_t _x = 0;
};

}  // namespace eng
