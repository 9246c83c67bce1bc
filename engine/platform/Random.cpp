#include "engine/platform/Random.h"

#include <utility>

namespace eng {

Random& Random::global() {
  static Random instance;
  return instance;
}

void Random::seed(uint64_t s) { _x = ((s << 16) | 0x330E) & kMask; }

uint64_t Random::step() {
  _x = (0x5DEECE66DULL * _x + 0xB) & kMask;
  return _x;
}

int32_t Random::nextInt() { return static_cast<int32_t>(step() >> 17); }

int32_t Random::nextInt(int32_t lo, int32_t hi) {
  if (lo > hi) std::swap(lo, hi);
  const uint64_t span = static_cast<uint64_t>(int64_t{hi} - int64_t{lo}) + 1;  // 1 .. 2^32
  // floor(x * span / 2^48) without a 128-bit product: split x into two 24-bit halves. Each
  // partial product stays below 2^56, and the floor of the sum is exact.
  const uint64_t x = step();
  const uint64_t hiPart = (x >> 24) * span;
  const uint64_t loPart = ((x & 0xFFFFFF) * span) >> 24;
  const uint64_t offset = (hiPart + loPart) >> 24;  // 0 .. span - 1
  return static_cast<int32_t>(int64_t{lo} + static_cast<int64_t>(offset));
}

double Random::nextFloat() { return static_cast<double>(step()) / static_cast<double>(uint64_t{1} << 48); }

}  // namespace eng
