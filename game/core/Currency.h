#pragma once
#include <algorithm>
#include <climits>
#include <cstdint>

namespace qv {

// The one sum for coins, souls and every other count the player collects: the result stops at
// the ends of the 32-bit range instead of overflowing. Spending is adding a negative amount.
inline int addCurrency(int have, int64_t delta) {
  const int64_t d = std::clamp<int64_t>(delta, INT64_MIN / 2, INT64_MAX / 2);
  return static_cast<int>(std::clamp<int64_t>(int64_t{have} + d, INT_MIN, INT_MAX));
}

}  // namespace qv
