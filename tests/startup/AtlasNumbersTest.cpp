// Numbers of atlas rectangles and points: whole numbers are read without strtof, with exactly
// strtof's values (bit for bit, the sign of zero included) and the same refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/scene/SpriteFrameCache.h"

using eng::SpriteFrameCache;

namespace {

// The reading before whole numbers had their own path: every number through strtof.
bool referenceNumbers(const std::string& text, float* out, int count) {
  // Braces only move the depth, and separators are skipped wherever they stand, so the nesting
  // itself is not compared with a pattern. "{{1,2},{3,4}}" passes because it yields four numbers
  // and ends at depth 0.
  int n = 0, depth = 0;
  size_t i = 0;
  bool sawBrace = false;
  while (i < text.size()) {
    char c = text[i];
    if (c == '{') {
      ++depth;
      sawBrace = true;
      ++i;
    } else if (c == '}') {
      // "{{1,2},{3,4}}}" reaches -1 at its last brace.
      if (--depth < 0) return false;
      ++i;
    } else if (c == ',' || c == ' ' || c == '\t') {
      ++i;
    } else {
      if (n >= count) return false;
      char* end = nullptr;
      // strtof skips white space before a number, newlines too. So "{{\n1,2}" is read, while in
      // "{{1\n,2}" the scan stops at the newline, finds a comma after it and refuses.
      float v = std::strtof(text.c_str() + i, &end);
      // No progress means no number stood here; a number too large for a float comes back as
      // infinity and is refused as well.
      if (end == text.c_str() + i || !std::isfinite(v)) return false;
      out[n++] = v;
      i = static_cast<size_t>(end - text.c_str());
    }
  }
  return sawBrace && depth == 0 && n == count;
}

// Bit patterns are compared because 0 and -0 are equal as floats, which would hide a lost sign.
std::string bits(const float* v, int count) {
  std::string s;
  for (int k = 0; k < count; ++k) {
    uint32_t b;
    std::memcpy(&b, &v[k], 4);
    s += std::to_string(b) + " ";
  }
  return s;
}

TEST(AtlasNumbers, WholeNumbersReadAsStrtofReadsThem) {
  // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so it has to round to
  // 16777216 here as well.
  const char* rects[] = {
      "{{2,514},{60,58}}", "{{0,0},{1,1}}", "{{-0,-5},{-12,7}}", "{{1234567,7654321},{9999999,1}}",
      "{{12345678,1},{2,3}}", "{{16777217,1},{2,3}}", "{{0012,007},{0,00}}", "{{0x10,2},{3,4}}",
      "{{1.5,2e3},{3.,4E1}}", "{{+3,4},{5,6}}", "{{ 1, 2}, {3,\t4}}", "{{1\n,2},{3,4}}", "{{\n1,2},{3,4}}",
      "{{1a,2},{3,4}}", "{{-,1},{2,3}}", "{{1,2},{3,4},{5,6}}", "{{1,2},{3}}", "{{1,2},{3,4}", "{{inf,1},{2,3}}",
      "{{1,2},{3,4}}}", "{{99999999999999999999999999999999999999999,1},{2,3}}", "{{1,-2},{-3,-0}}",
  };
  for (const char* text : rects) {
    SCOPED_TRACE(text);
    float want[4] = {}, got[4] = {};
    const bool ok = referenceNumbers(text, want, 4);
    eng::Rect r;
    // Both readings must first agree on whether the text is accepted; values are compared only for
    // accepted ones.
    ASSERT_EQ(SpriteFrameCache::parseRect(text, r), ok);
    if (!ok) continue;
    got[0] = r.origin.x, got[1] = r.origin.y, got[2] = r.size.width, got[3] = r.size.height;
    EXPECT_EQ(bits(got, 4), bits(want, 4));
  }
  for (const char* text : {"{-0,5}", "{3,-7}", "{1234567,1}", "{12345678,-1}", "{0X1p3,2}", "{5e,1}", "{7.}"}) {
    SCOPED_TRACE(text);
    float want[2] = {};
    const bool ok = referenceNumbers(text, want, 2);
    eng::Vec2 v;
    ASSERT_EQ(SpriteFrameCache::parseVec2(text, v), ok);
    if (!ok) continue;
    float got[2] = {v.x, v.y};
    EXPECT_EQ(bits(got, 2), bits(want, 2));
  }
}

}  // namespace
