/*
 * Turns pixels into labelled-sheet pictures and PNG files, with the small parsers and grid
 * arithmetic this needs. Scaled RGBA images become a Picture of packed RGB bytes, which fill, blit
 * and blend draw into at positions that SheetLayout computes. A finished Picture goes to the PNG
 * encoder directly, or through quantize first, which yields a palette and one index byte per
 * pixel. Both forms share one encoder that reports failure as an empty string, and the file writer
 * turns that into an error message. No state is kept between calls.
 */
#include "tools/levelshots/Sheet.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace levelshots {

namespace {

// Accepts one to six decimal digits and nothing else. The length cap keeps the value at 999999 or
// less, so atoi cannot overflow, and `out` is untouched when the text is refused.
bool parseNumber(const std::string& s, int& out) {
  if (s.empty() || s.size() > 6) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  out = std::atoi(s.c_str());
  return true;
}

uint8_t channel(uint32_t rgbColour, int shift) { return static_cast<uint8_t>((rgbColour >> shift) & 0xFF); }

// --- PNG ---------------------------------------------------------------------------------

void put32(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// The length field counts only the data, while the checksum covers the four type letters as well.
// That is why type and data are joined before the CRC is taken.
void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// Picks whichever of left, above and upper left lies closest to a + b - c. Ties must go to a, then
// b, then c, because a decoder repeats the same choice. With a = 10, b = 20, c = 10 the estimate
// is 20, so b is chosen.
int paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// One row filtered with PNG filter `type` (0..4); `prev` is the row above (zeros for the first).
void filterRow(int type, const uint8_t* row, const uint8_t* prev, size_t n, size_t bpp, uint8_t* out) {
  for (size_t i = 0; i < n; ++i) {
    // The left neighbour is the same channel one pixel back, hence `bpp` bytes. The first pixel of
    // a row has none and uses 0.
    int a = i >= bpp ? row[i - bpp] : 0;
    int b = prev[i];
    int c = i >= bpp ? prev[i - bpp] : 0;
    int predicted = 0;
    switch (type) {
      case 1: predicted = a; break;
      case 2: predicted = b; break;
      case 3: predicted = (a + b) / 2; break;
      case 4: predicted = paeth(a, b, c); break;
      default: break;
    }
    // The difference wraps modulo 256, and a decoder's addition wraps back: 3 - 5 is stored as
    // 254.
    out[i] = static_cast<uint8_t>(row[i] - predicted);
  }
}

// Scanlines with their filter bytes: `fixed` 0..4 filters every row alike, -1 picks for each
// row the filter with the smallest sum of residuals (the usual heuristic).
std::string filtered(const uint8_t* pixels, int width, int height, size_t bpp, int fixed) {
  const size_t n = static_cast<size_t>(width) * bpp;
  std::string out;
  out.reserve((n + 1) * static_cast<size_t>(height));
  std::vector<uint8_t> zeros(n, 0), best(n), trial(n);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = &pixels[static_cast<size_t>(y) * n];
    const uint8_t* prev = y > 0 ? row - n : zeros.data();
    int chosen = fixed;
    if (fixed < 0) {
      long bestSum = -1;
      for (int t = 0; t < 5; ++t) {
        filterRow(t, row, prev, n, bpp, trial.data());
        long sum = 0;
        // Residuals count as signed bytes, so 254 costs 2, not 254. Small values of either sign
        // tend to compress well.
        for (uint8_t v : trial) sum += v < 128 ? v : 256 - v;
        if (bestSum < 0 || sum < bestSum) {
          bestSum = sum;
          chosen = t;
          // Swapping keeps the winning row without copying it. The old best left in `trial` is
          // fully overwritten by the next filter.
          best.swap(trial);
        }
      }
    } else {
      filterRow(chosen, row, prev, n, bpp, best.data());
    }
    out.push_back(static_cast<char>(chosen));
    out.append(reinterpret_cast<const char*>(best.data()), n);
  }
  return out;
}

// Compresses the whole input into one zlib stream, the form an IDAT chunk needs. An empty result
// means failure, since even empty input gives a non-empty stream.
std::string deflateAll(const std::string& in) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // deflateBound gives the worst-case size, so the single Z_FINISH call below has room to complete
  // without an output loop.
  std::string out(deflateBound(&z, static_cast<uLong>(in.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END ? out : std::string();
}

}  // namespace

// Reads "7" as 7 to 7 and "3-9" as 3 to 9. Only the first dash splits the text, so "1-2-3" fails
// on the second part and "-5" on its empty first part. `first` and `last` change only on success.
bool parseRange(const std::string& text, int maxLevel, int& first, int& last, std::string& error) {
  size_t dash = text.find('-');
  int a = 0, b = 0;
  bool ok = dash == std::string::npos ? parseNumber(text, a) && (b = a, true)
                                      : parseNumber(text.substr(0, dash), a) && parseNumber(text.substr(dash + 1), b);
  if (!ok || a < 1 || b < a || b > maxLevel) {
    error = "levels must be N or A-B with 1 <= A <= B <= " + std::to_string(maxLevel) + ", not \"" + text + "\"";
    return false;
  }
  first = a;
  last = b;
  return true;
}

// Joins runs of consecutive numbers: 1, 2, 3, 7 becomes "1-3, 7". Input should be ascending for
// runs to be found; a duplicate ends a run and is listed again.
std::string formatLevels(const std::vector<int>& levels) {
  std::string out;
  for (size_t i = 0; i < levels.size();) {
    size_t j = i;
    while (j + 1 < levels.size() && levels[j + 1] == levels[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(levels[i]);
    if (j > i) out += "-" + std::to_string(levels[j]);
    i = j + 1;
  }
  return out.empty() ? "none" : out;
}

Picture::Picture(int w, int h, uint32_t rgbColour) : width(w), height(h) {
  // Negative sizes count as zero here, giving an empty buffer, and the fill below then has no
  // pixels to visit.
  rgb.resize(static_cast<size_t>(std::max(0, w)) * static_cast<size_t>(std::max(0, h)) * 3);
  fill(0, 0, w, h, rgbColour);
}

uint32_t Picture::at(int x, int y) const {
  // Outside the picture the answer is 0, which a caller cannot tell from a black pixel.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

void Picture::fill(int x, int y, int w, int h, uint32_t rgbColour) {
  // The rectangle is cut to the picture as half-open ranges, so parts outside are dropped and a
  // rectangle wholly outside draws nothing.
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(width, x + w), y1 = std::min(height, y + h);
  for (int yy = y0; yy < y1; ++yy) {
    for (int xx = x0; xx < x1; ++xx) {
      uint8_t* p = &rgb[(static_cast<size_t>(yy) * static_cast<size_t>(width) + static_cast<size_t>(xx)) * 3];
      p[0] = channel(rgbColour, 16);
      p[1] = channel(rgbColour, 8);
      p[2] = channel(rgbColour, 0);
    }
  }
}

// Copies opaque pixels and skips those that land outside, so `x` and `y` may be negative.
void Picture::blit(const Picture& src, int x, int y) {
  for (int sy = 0; sy < src.height; ++sy) {
    const int dy = y + sy;
    if (dy < 0 || dy >= height) continue;
    for (int sx = 0; sx < src.width; ++sx) {
      const int dx = x + sx;
      if (dx < 0 || dx >= width) continue;
      const uint8_t* s = &src.rgb[(static_cast<size_t>(sy) * static_cast<size_t>(src.width) + static_cast<size_t>(sx)) * 3];
      uint8_t* d = &rgb[(static_cast<size_t>(dy) * static_cast<size_t>(width) + static_cast<size_t>(dx)) * 3];
      std::copy(s, s + 3, d);
    }
  }
}

// Uses only the alpha byte of each source pixel as a coverage mask; the colour comes from
// `rgbColour`. This lets one mask be drawn in different colours.
void Picture::blend(const uint8_t* rgba, int w, int h, int x, int y, uint32_t rgbColour) {
  const int tint[3] = {channel(rgbColour, 16), channel(rgbColour, 8), channel(rgbColour, 0)};
  for (int sy = 0; sy < h; ++sy) {
    const int dy = y + sy;
    if (dy < 0 || dy >= height) continue;
    for (int sx = 0; sx < w; ++sx) {
      const int dx = x + sx;
      if (dx < 0 || dx >= width) continue;
      const int a = rgba[(static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 4 + 3];
      uint8_t* d = &rgb[(static_cast<size_t>(dy) * static_cast<size_t>(width) + static_cast<size_t>(dx)) * 3];
      // Adding 127 rounds the division to nearest. Alpha 0 keeps the old value and 255 gives the
      // tint exactly; a tint of 255 over 0 at alpha 128 gives 32767 / 255 = 128.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((tint[c] * a + d[c] * (255 - a) + 127) / 255);
    }
  }
}

// Averages the source area under each target pixel, in two passes because the weights for columns
// and rows are independent. Without a usable source or target size the new picture is returned
// with nothing drawn.
Picture scaleArea(const uint8_t* rgba, int srcWidth, int srcHeight, int w, int h) {
  Picture out(w, h);
  if (!rgba || srcWidth <= 0 || srcHeight <= 0 || w <= 0 || h <= 0) return out;
  // The source span under each target column (or row): first source index and its weights.
  struct Span {
    int start = 0;
    std::vector<double> weights;
  };
  // Weights are overlap lengths divided by the step, so each span sums to about 1. Going from 5 to
  // 2 pixels the step is 2.5: the first span starts at 0 with 0.4, 0.4, 0.2 and the second at 2
  // with 0.2, 0.4, 0.4.
  auto spans = [](int src, int dst) {
    std::vector<Span> result(static_cast<size_t>(dst));
    const double step = static_cast<double>(src) / dst;
    for (int i = 0; i < dst; ++i) {
      const double a = i * step, b = (i + 1) * step;
      Span& s = result[static_cast<size_t>(i)];
      s.start = static_cast<int>(std::floor(a));
      // The limit to `src` stops a rounding error in `b` from adding a source index past the end.
      const int end = std::min(src, static_cast<int>(std::ceil(b)));
      for (int k = s.start; k < end; ++k) s.weights.push_back((std::min<double>(b, k + 1) - std::max<double>(a, k)) / step);
    }
    return result;
  };
  const std::vector<Span> cols = spans(srcWidth, w), rows = spans(srcHeight, h);
  // Columns first: each source row averaged into w colour triples (alpha applied over black).
  std::vector<double> narrow(static_cast<size_t>(srcHeight) * static_cast<size_t>(w) * 3, 0.0);
  for (int y = 0; y < srcHeight; ++y) {
    const uint8_t* row = rgba + static_cast<size_t>(y) * static_cast<size_t>(srcWidth) * 4;
    for (int x = 0; x < w; ++x) {
      const Span& s = cols[static_cast<size_t>(x)];
      double acc[3] = {0, 0, 0};
      for (size_t k = 0; k < s.weights.size(); ++k) {
        const uint8_t* p = row + (static_cast<size_t>(s.start) + k) * 4;
        // Alpha is folded into the weight before summing, so the hidden colour of a transparent
        // pixel does not bleed into its neighbours.
        const double f = s.weights[k] * p[3] / 255.0;
        for (int c = 0; c < 3; ++c) acc[c] += f * p[c];
      }
      for (int c = 0; c < 3; ++c) narrow[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3 + static_cast<size_t>(c)] = acc[c];
    }
  }
  for (int y = 0; y < h; ++y) {
    const Span& s = rows[static_cast<size_t>(y)];
    for (int x = 0; x < w; ++x) {
      double acc[3] = {0, 0, 0};
      for (size_t k = 0; k < s.weights.size(); ++k) {
        const double* p = &narrow[((static_cast<size_t>(s.start) + k) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
        for (int c = 0; c < 3; ++c) acc[c] += s.weights[k] * p[c];
      }
      uint8_t* d = &out.rgb[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
      // Rounding happens only here, after both passes have worked in doubles, so errors do not
      // build up. The clamp absorbs any small excess from the weights.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(std::clamp(std::lround(acc[c]), 0L, 255L));
    }
  }
  return out;
}

namespace {

// The PNG of 8-bit samples: colour type 2 (RGB, `palette` empty) or 3 (indexed).
std::string png(const uint8_t* pixels, int width, int height, const std::vector<uint32_t>& palette) {
  if (width <= 0 || height <= 0) return {};
  const size_t bpp = palette.empty() ? 3 : 1;
  std::string idat;
  // Tries the per-row choice and then each of the five fixed filters, keeping the shortest stream.
  // The row heuristic only estimates compressed size, so a fixed filter can win; the price is six
  // full compressions.
  for (int fixed = -1; fixed < 5; ++fixed) {
    std::string z = deflateAll(filtered(pixels, width, height, bpp, fixed));
    if (!z.empty() && (idat.empty() || z.size() < idat.size())) idat.swap(z);
  }
  if (idat.empty()) return {};
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  put32(ihdr, static_cast<uint32_t>(width));
  put32(ihdr, static_cast<uint32_t>(height));
  ihdr.push_back(8);                               // bits per sample
  ihdr.push_back(palette.empty() ? 2 : 3);         // RGB or indexed
  // The explicit length is needed because the constructor would otherwise stop at the first zero
  // byte and leave the header three bytes short.
  ihdr += std::string("\x00\x00\x00", 3);          // deflate, filtering, no interlace
  chunk(out, "IHDR", ihdr);
  // A palette has to come before the image data that refers to it.
  if (!palette.empty()) {
    std::string plte;
    for (uint32_t c : palette) {
      plte.push_back(static_cast<char>(channel(c, 16)));
      plte.push_back(static_cast<char>(channel(c, 8)));
      plte.push_back(static_cast<char>(channel(c, 0)));
    }
    chunk(out, "PLTE", plte);
  }
  chunk(out, "IDAT", idat);
  chunk(out, "IEND", "");
  return out;
}

bool writeBytes(const std::string& bytes, const std::string& path, std::string& error) {
  if (bytes.empty()) {
    error = "cannot encode the picture";
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check flushes the buffer, so a write error that appears only then is
  // reported too.
  out.close();
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// Packs a pixel as red, green, blue from the high byte down, the layout `channel` unpacks with
// shifts 16, 8 and 0.
uint32_t key(const uint8_t* p) { return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }

// Squared distance over the three channels, at most 3 * 255 * 255 = 195075. It is 0 only for equal
// colours, which lets the nearest-colour searches stop early.
int distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {16, 8, 0}) {
    int e = static_cast<int>(channel(a, shift)) - static_cast<int>(channel(b, shift));
    d += e * e;
  }
  return d;
}

}  // namespace

std::string encodePng(const Picture& picture) { return png(picture.rgb.data(), picture.width, picture.height, {}); }

std::string encodePng(const Indexed& picture) {
  // An index is a single byte, so more than 256 palette entries could not be addressed.
  if (picture.palette.empty() || picture.palette.size() > 256) return {};
  return png(picture.index.data(), picture.width, picture.height, picture.palette);
}

bool writePng(const Picture& picture, const std::string& path, std::string& error) {
  return writeBytes(encodePng(picture), path, error);
}

bool writePng(const Indexed& picture, const std::string& path, std::string& error) {
  return writeBytes(encodePng(picture), path, error);
}

// Reduces the picture to at most `colours` palette entries. It works on distinct colours weighted
// by their pixel counts, so the costly steps depend on the number of colours and not on the
// picture's size. An empty picture comes back with an empty palette, which encodePng refuses.
Indexed quantize(const Picture& picture, int colours) {
  Indexed out;
  out.width = picture.width;
  out.height = picture.height;
  const size_t count = static_cast<size_t>(std::max(0, picture.width)) * static_cast<size_t>(std::max(0, picture.height));
  out.index.assign(count, 0);
  if (count == 0) return out;
  colours = std::clamp(colours, 1, 256);
  // The picture's distinct colours and how often each occurs, in colour order.
  std::map<uint32_t, int> histogram;
  for (size_t i = 0; i < count; ++i) ++histogram[key(&picture.rgb[i * 3])];
  struct Entry {
    uint32_t colour;
    int weight;
  };
  std::vector<Entry> entries;
  for (const auto& [c, w] : histogram) entries.push_back({c, w});

  // With few enough colours each one gets its own entry, and the result is lossless.
  if (static_cast<int>(entries.size()) <= colours) {
    for (const Entry& e : entries) out.palette.push_back(e.colour);
  } else {
    // Median cut: split the box with the largest spread (weighted by its pixels) across its
    // widest channel at the pixel median, until there are enough boxes.
    struct Box {
      // A half-open range of `entries`. The boxes never overlap, so sorting inside one leaves the
      // others intact.
      size_t begin, end;
      int shift = 16;
      double score = 0;
    };
    auto measure = [&](Box& b) {
      int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
      double pixels = 0;
      for (size_t i = b.begin; i < b.end; ++i) {
        for (int c = 0; c < 3; ++c) {
          const int v = channel(entries[i].colour, 16 - 8 * c);
          lo[c] = std::min(lo[c], v);
          hi[c] = std::max(hi[c], v);
        }
        pixels += entries[i].weight;
      }
      int widest = 0;
      for (int c = 1; c < 3; ++c)
        if (hi[c] - lo[c] > hi[widest] - lo[widest]) widest = c;
      const double range = hi[widest] - lo[widest];
      b.shift = 16 - 8 * widest;
      // A box with a single colour cannot be split and scores -1, below any real score. A widest
      // range of 40 over 100 pixels scores 160000.
      b.score = b.end - b.begin > 1 ? range * range * pixels : -1;
    };
    std::vector<Box> boxes{{0, entries.size()}};
    measure(boxes[0]);
    while (static_cast<int>(boxes.size()) < colours) {
      size_t pick = 0;
      for (size_t i = 1; i < boxes.size(); ++i)
        if (boxes[i].score > boxes[pick].score) pick = i;
      Box b = boxes[pick];
      if (b.score < 0) break;
      std::stable_sort(entries.begin() + static_cast<long>(b.begin), entries.begin() + static_cast<long>(b.end),
                       [&](const Entry& x, const Entry& y) { return channel(x.colour, b.shift) < channel(y.colour, b.shift); });
      double total = 0;
      for (size_t i = b.begin; i < b.end; ++i) total += entries[i].weight;
      // The cut starts after the first colour and stops before the last, so neither half is empty.
      // Weights 1, 1, 1, 1 split two and two; weights 5, 1, 1, 1 leave the heavy colour alone on
      // the left.
      size_t cut = b.begin + 1;
      double seen = entries[b.begin].weight;
      while (cut < b.end - 1 && seen + entries[cut].weight <= total / 2) seen += entries[cut++].weight;
      Box left{b.begin, cut}, right{cut, b.end};
      measure(left);
      measure(right);
      boxes[pick] = left;
      boxes.push_back(right);
    }
    // Each box's weighted mean, then a few rounds of moving each colour to the mean of the
    // picture colours nearest to it.
    std::vector<uint32_t> palette;
    for (const Box& b : boxes) {
      double sum[3] = {0, 0, 0}, w = 0;
      for (size_t i = b.begin; i < b.end; ++i) {
        for (int c = 0; c < 3; ++c) sum[c] += entries[i].weight * channel(entries[i].colour, 16 - 8 * c);
        w += entries[i].weight;
      }
      uint32_t colour = 0;
      for (int c = 0; c < 3; ++c) colour |= static_cast<uint32_t>(std::lround(sum[c] / w)) << (16 - 8 * c);
      palette.push_back(colour);
    }
    // Each round assigns the colours to the palette as it stood at the round's start, then moves
    // the entries together. The round count is fixed, so the running time stays bounded.
    for (int round = 0; round < 4; ++round) {
      std::vector<double> sum(palette.size() * 3, 0.0), weight(palette.size(), 0.0);
      for (const Entry& e : entries) {
        size_t best = 0;
        int bestD = distance(e.colour, palette[0]);
        for (size_t k = 1; k < palette.size() && bestD > 0; ++k) {
          const int d = distance(e.colour, palette[k]);
          if (d < bestD) {
            bestD = d;
            best = k;
          }
        }
        for (int c = 0; c < 3; ++c) sum[best * 3 + static_cast<size_t>(c)] += e.weight * channel(e.colour, 16 - 8 * c);
        weight[best] += e.weight;
      }
      for (size_t k = 0; k < palette.size(); ++k) {
        // An entry that attracted no colour keeps its value, which also avoids dividing by zero.
        if (weight[k] <= 0) continue;
        uint32_t colour = 0;
        for (int c = 0; c < 3; ++c) colour |= static_cast<uint32_t>(std::lround(sum[k * 3 + static_cast<size_t>(c)] / weight[k])) << (16 - 8 * c);
        palette[k] = colour;
      }
    }
    std::sort(palette.begin(), palette.end());
    // Rounded means can coincide. Sorting puts equal entries side by side for `unique`, and the
    // palette may end up smaller than requested.
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
    out.palette = palette;
  }
  // Every pixel to its nearest palette colour (the first of equals).
  std::map<uint32_t, uint8_t> nearest;
  for (const auto& [c, w] : histogram) {
    size_t best = 0;
    int bestD = distance(c, out.palette[0]);
    for (size_t k = 1; k < out.palette.size() && bestD > 0; ++k) {
      const int d = distance(c, out.palette[k]);
      if (d < bestD) {
        bestD = d;
        best = k;
      }
    }
    nearest[c] = static_cast<uint8_t>(best);
  }
  for (size_t i = 0; i < count; ++i) out.index[i] = nearest[key(&picture.rgb[i * 3])];
  return out;
}

// Turns indices back into RGB. An index beyond the palette becomes black, and the loop stops at
// the shorter of the two buffers.
Picture expand(const Indexed& picture) {
  Picture out(picture.width, picture.height);
  for (size_t i = 0; i < picture.index.size() && i * 3 + 2 < out.rgb.size(); ++i) {
    const uint32_t c = picture.index[i] < picture.palette.size() ? picture.palette[picture.index[i]] : 0;
    out.rgb[i * 3] = channel(c, 16);
    out.rgb[i * 3 + 1] = channel(c, 8);
    out.rgb[i * 3 + 2] = channel(c, 0);
  }
  return out;
}

// Division rounded up, so a part-filled last row counts: levels 1 to 11 in 5 columns give 15 / 5 =
// 3 rows. `columns` must not be zero.
int SheetLayout::rows() const { return (last - first + 1 + columns - 1) / columns; }

// Gaps lie only between cells, one fewer than the columns; the outer edges get the margin instead.
int SheetLayout::width() const { return 2 * margin + columns * cellWidth() + (columns - 1) * gap; }

int SheetLayout::height() const { return 2 * margin + rows() * cellHeight() + (rows() - 1) * gap; }

// Fills the grid row by row from the top left. With `first` 1 and 5 columns, level 7 has index 6
// and lands in the second column of the second row. A level outside the range returns the default
// cell without setting `valid`.
SheetLayout::Cell SheetLayout::cell(int level) const {
  Cell c;
  if (level < first || level > last) return c;
  const int index = level - first;
  c.valid = true;
  c.x = margin + (index % columns) * (cellWidth() + gap);
  c.y = margin + (index / columns) * (cellHeight() + gap);
  c.thumbX = c.x;
  // The label strip takes the top of the cell, so the thumbnail starts below it.
  c.thumbY = c.y + labelHeight;
  return c;
}

}  // namespace levelshots
