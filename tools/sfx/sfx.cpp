// sfx: the game's small synthesiser. Writes the background track and the 29 sound effects as
// OGG Vorbis under DIR/audio/ (fixed stream serials and encoder settings, so the same bytes
// come out on every run), each normalised to a peak of −1 dBFS.
//   sfx --out DIR [--only NAME]
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Samples a second for every buffer here and for the encoder; a time in seconds becomes an index
// by multiplying with it, so 0.5 s is sample 22050.
const int kRate = 44100;
const double kPi = 3.14159265358979323846;

// Xorshift generator: the same seed gives the same sequence, which keeps the noise and the melody
// identical from run to run. The + 1 makes seed 0 start from state 1, because xorshift never
// leaves an all-zero state.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  // The top 53 bits divided by 2^53, as many as a double holds exactly, so the result is at least
  // 0 and below 1.
  double uni() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
  double bi() { return uni() * 2 - 1; }
};

using Buf = std::vector<double>;


// Mixes src into dst from `at` seconds on, lengthening dst with silence when src runs past its end
// and never shortening it. `at` must not be negative, and src must be a different buffer, since
// dst may be resized while src is read.
void addAt(Buf& dst, const Buf& src, double at, double gain = 1.0) {
  size_t o = size_t(at * kRate);
  if (dst.size() < o + src.size()) dst.resize(o + src.size(), 0.0);
  for (size_t i = 0; i < src.size(); ++i) dst[o + i] += src[i] * gain;
}

// Note number to Hz in equal temperament: 69 gives 440, 81 gives 880. Fractions are allowed and
// land between the semitones.
double midi(double n) { return 440.0 * std::pow(2.0, (n - 69) / 12.0); }

// Oscillators by phase in cycles.
double osc(int wave, double ph) {
  // Only the fraction of the phase counts, so callers may let it grow without wrapping it; floor
  // keeps it in 0..1 for negative phases too.
  double f = ph - std::floor(ph);
  switch (wave) {
    case 0: return std::sin(2 * kPi * f);
    case 1: return f < 0.5 ? 0.7 : -0.7;             // square (softened level)
    // Runs from -1 at f = 0 through 0 at 0.25 up to 1 at 0.5, then back down.
    case 2: return 1 - 4 * std::fabs(f - 0.5);        // triangle
    case 3: return (2 * f - 1) * 0.8;                 // saw
    default: return 0;
  }
}

// A tone with a pitch curve and an envelope (attack, then exponential decay).
Buf tone(double sec, const std::function<double(double)>& freq, int wave, double attack, double decay,
         double vibrato = 0, double vibRate = 5.5) {
  Buf b(size_t(sec * kRate));
  double ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    double f = freq(t) * (1 + vibrato * std::sin(2 * kPi * vibRate * t));
    // The phase is summed sample by sample instead of computed as f * t, so a moving pitch bends
    // the wave smoothly; with f * t each change of f would shift the whole elapsed phase.
    ph += f / kRate;
    // Rises linearly to 1 over `attack`, then falls to 1/e every `decay` seconds. With attack 0
    // the first branch is not taken, so nothing is divided by zero.
    double env = t < attack ? t / attack : std::exp(-(t - attack) / decay);
    // The last 10 ms ramp down to zero, so a tone cut off before it has decayed does not end in a
    // click.
    double rel = std::min(1.0, (sec - t) / 0.01);
    b[i] = osc(wave, ph) * env * std::max(0.0, rel);
  }
  return b;
}
Buf note(double sec, double f, int wave, double attack, double decay) {
  return tone(sec, [f](double) { return f; }, wave, attack, decay);
}
// A bell: a few inharmonic partials.
Buf bell(double sec, double f, double decay) {
  Buf b(size_t(sec * kRate));
  // Each pair is a multiple of the base frequency and the level of that partial.
  const double parts[][2] = {{1, 1}, {2.0, 0.5}, {3.01, 0.25}, {4.2, 0.15}, {5.43, 0.08}};
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate, v = 0;
    // The time constant is 1.5 * decay / multiple, so high partials die first: with decay 0.2 the
    // base lasts 0.3 s and the partial at 2.0 only 0.15 s. The pitch is fixed, so the phase can
    // come straight from t.
    for (auto& p : parts) v += p[1] * std::sin(2 * kPi * f * p[0] * t) * std::exp(-t / (decay / p[0] * 1.5));
    double a = std::min(1.0, t / 0.003);
    // The partial levels add up to 1.98, so the 0.6 holds the peak below about 1.19.
    b[i] = v * a * 0.6;
  }
  return b;
}

// White noise under the same attack and decay shape as tone, but without the ramp at the end. The
// seed alone decides the samples.
Buf noise(double sec, uint64_t seed, double attack, double decay) {
  Rng r(seed);
  Buf b(size_t(sec * kRate));
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    double env = t < attack ? t / attack : std::exp(-(t - attack) / decay);
    b[i] = r.bi() * env;
  }
  return b;
}

// State-variable filter; mode 0 low, 1 band, 2 high. Cutoff may follow a curve.
Buf svf(const Buf& in, int mode, const std::function<double(double)>& cutoff, double q) {
  Buf out(in.size());
  // The filter's whole memory: the low and band outputs of the previous sample, starting from
  // silence.
  double lo = 0, bd = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    double t = double(i) / kRate;
    // The cutoff is held between 20 Hz and 8820 Hz, which keeps f at or below about 1.18. This
    // form of the filter becomes unstable as f grows, and its feedback would then run away.
    double fc = std::clamp(cutoff(t), 20.0, kRate * 0.2);
    double f = 2 * std::sin(kPi * fc / kRate);
    // The order matters: the high output uses the previous low and band values, the band is
    // updated from it, and the low from the new band. A larger q damps the band less and so rings
    // more narrowly around the cutoff.
    double hi = in[i] - lo - bd / q;
    bd += f * hi;
    lo += f * bd;
    out[i] = mode == 0 ? lo : (mode == 1 ? bd : hi);
  }
  return out;
}
Buf svf(const Buf& in, int mode, double fc, double q) { return svf(in, mode, [fc](double) { return fc; }, q); }

void gain(Buf& b, double g) {
  for (double& x : b) x *= g;
}

// A voiced syllable: glottal pulses through three formant resonators that move between vowels.
struct Vowel {
  // Centre frequencies in Hz of the three band-pass filters in voice.
  double f1, f2, f3;
};
const Vowel A{800, 1250, 2600}, O{520, 900, 2500}, U{350, 750, 2300}, E{480, 1900, 2600}, I{300, 2250, 3000},
    L{360, 1100, 2600};

// The path holds (fraction of `sec`, vowel) points in ascending order and must not be empty. The
// pitch is in Hz and must stay above zero, as the source is divided by it. `breath` sets how much
// noise is mixed into the pulses.
Buf voice(double sec, const std::vector<std::pair<double, Vowel>>& path, const std::function<double(double)>& pitch,
          double breath, uint64_t seed) {
  Buf src(size_t(sec * kRate));
  Rng r(seed);
  double ph = 0, last = 0;
  for (size_t i = 0; i < src.size(); ++i) {
    double t = double(i) / kRate;
    ph += pitch(t) / kRate;
    double f = ph - std::floor(ph);
    // Glottal flow: a slow opening, a quick closing, then shut; its slope is the source, so the
    // sharp closing gives the harmonics the formants shape.
    double g = f < 0.6 ? 0.5 * (1 - std::cos(kPi * f / 0.6)) : (f < 0.72 ? std::cos(kPi * (f - 0.6) / 0.24) : 0.0);
    // Dividing by the pitch turns the slope per second into a slope per cycle, so the loudness
    // does not follow the pitch. After the division by 8 the opening reaches about 0.33 and the
    // closing about -1.64.
    double d = (g - last) * kRate / (pitch(t) * 8);
    last = g;
    src[i] = d + breath * r.bi() * 0.25;
  }
  // Formants at time t. For A at 0 and O at 0.6 in a syllable of 0.32 s, t = 0.096 gives u = 0.3
  // and s = 0.5, so f1 is halfway between 800 and 520, at 660.
  auto vowelAt = [&](double t) {
    double u = t / sec;
    for (size_t k = 0; k + 1 < path.size(); ++k) {
      if (u <= path[k + 1].first) {
        // The lower bound avoids a division by zero when two points share the same fraction.
        double s = (u - path[k].first) / std::max(1e-6, path[k + 1].first - path[k].first);
        // Smoothstep: the glide starts and ends with zero slope, so the formants settle at each
        // vowel instead of turning sharply.
        s = s * s * (3 - 2 * s);
        const Vowel &a = path[k].second, &b = path[k + 1].second;
        return Vowel{a.f1 + (b.f1 - a.f1) * s, a.f2 + (b.f2 - a.f2) * s, a.f3 + (b.f3 - a.f3) * s};
      }
    }
    // After the last point its vowel is held.
    return path.back().second;
  };
  // The three filters run side by side on the same source, not one after the other; each follows
  // its own formant, and their outputs are weighted and summed below.
  Buf f1 = svf(src, 1, [&](double t) { return vowelAt(t).f1; }, 7);
  Buf f2 = svf(src, 1, [&](double t) { return vowelAt(t).f2; }, 9);
  Buf f3 = svf(src, 1, [&](double t) { return vowelAt(t).f3; }, 10);
  Buf out(src.size());
  for (size_t i = 0; i < out.size(); ++i) {
    double t = double(i) / kRate;
    // A rise of 30 ms and a fall of 80 ms, so syllables neither start nor stop with a click.
    double env = std::min(1.0, t / 0.03) * std::min(1.0, (sec - t) / 0.08);
    out[i] = (f1[i] * 1.0 + f2[i] * 0.8 + f3[i] * 0.5) * env;
  }
  return out;
}
// Breath "h" before a syllable.
Buf breathH(double sec, uint64_t seed, double fc) {
  Buf n = noise(sec, seed, 0.02, sec * 0.6);
  return svf(n, 1, fc, 2.5);
}

// Simple feedback echo for a touch of space.
void echo(Buf& b, double delay, double fb, double mix) {
  size_t d = size_t(delay * kRate);
  // Room for four repeats after the end of the dry sound: the k-th repeat ends k delays later.
  b.resize(b.size() + d * 4, 0.0);
  Buf wet(b.size(), 0.0);
  // Each repeat is fb times the one before. With fb 0.25 and mix 0.18 the first comes back at
  // 0.045 of the dry level and the second at about 0.011. b must still be dry here, which is why
  // the mixing waits for a loop of its own.
  for (size_t i = d; i < b.size(); ++i) wet[i] = (b[i - d] + wet[i - d]) * fb;
  for (size_t i = 0; i < b.size(); ++i) b[i] += wet[i] * mix;
}

// Cuts the tail below 1e-4 (-80 dB relative to 1.0). The threshold applies to the level as it
// stands, so scaling the buffer beforehand would move the cut. At least one sample stays, even of
// pure silence.
void trim(Buf& b) {
  size_t n = b.size();
  while (n > 0 && std::fabs(b[n - 1]) < 1e-4) --n;
  b.resize(std::max<size_t>(n, 1));
}

void normalise(Buf& b, double peakDb = -1.0) {
  double p = 0;
  for (double x : b) p = std::max(p, std::fabs(x));
  // Silence has no peak to scale by and is left as it is.
  if (p <= 0) return;
  // -1 dB is a factor of about 0.891, so a buffer that peaks at 2.0 is multiplied by about 0.446.
  gain(b, std::pow(10.0, peakDb / 20) / p);
}

// --- Vorbis ----------------------------------------------------------------------------------
bool writeOgg(const std::string& path, const std::vector<Buf>& ch, float quality, int serial) {
  // One buffer a channel, at least one; the length is taken from the first, so the others must be
  // no shorter.
  int channels = int(ch.size());
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, kRate, quality)) return false;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "quorvelle-sfx");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // The serial is written into every page header, so a fixed one is needed for identical bytes.
  ogg_stream_init(&os, serial);
  ogg_packet h0, h1, h2;
  vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
  ogg_stream_packetin(&os, &h0);
  ogg_stream_packetin(&os, &h1);
  ogg_stream_packetin(&os, &h2);
  std::vector<unsigned char> out;
  ogg_page og;
  // Moves finished pages from the stream to `out`. Without force libogg hands over a page only
  // once enough data has gathered; with force it also closes a part-filled one.
  auto flushPage = [&](bool force) {
    while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      out.insert(out.end(), og.header, og.header + og.header_len);
      out.insert(out.end(), og.body, og.body + og.body_len);
    }
  };
  // The three header packets must be flushed before any audio, because Vorbis in Ogg requires
  // audio to begin on a fresh page.
  flushPage(true);
  size_t n = ch[0].size(), pos = 0;
  const size_t block = 1024;
  while (true) {
    size_t m = std::min(block, n - pos);
    if (m == 0) {
      // Writing zero samples tells the encoder that the input has ended; it then releases the
      // blocks it held back and marks the last packet as the end of the stream.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(m));
      for (int c = 0; c < channels; ++c)
        for (size_t i = 0; i < m; ++i) buf[c][i] = float(ch[c][pos + i]);
      vorbis_analysis_wrote(&vd, int(m));
      pos += m;
    }
    bool eos = false;
    // The encoder needs samples ahead of a block before it can release it, so one write may yield
    // no block or several; all that are ready are drained before the next write.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        flushPage(false);
        if (ogg_page_eos(&og)) eos = true;
      }
    }
    // Leaves only after the drain above, so the blocks released by the end mark are encoded too.
    if (m == 0) break;
    (void)eos;
  }
  flushPage(true);
  // Torn down from the users to what they use: the block refers to the dsp state, and that refers
  // to vi, which is cleared last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  return bool(f);
}

// --- the effects ------------------------------------------------------------------------------
Buf arpeggio(const std::vector<double>& notes, double step, double len, double decay) {
  // Notes start `step` apart and ring over one another: four notes with step 0.07 and len 0.8
  // start at 0, 0.07, 0.14 and 0.21, making 1.01 s in all.
  Buf b;
  for (size_t i = 0; i < notes.size(); ++i) addAt(b, bell(len, midi(notes[i]), decay), i * step, 0.8);
  return b;
}

Buf knock(double f0, double len, double body, uint64_t seed, double click) {
  // The pitch starts at 2.5 times f0 and drops to it with a time constant of 10 ms, so a 180 Hz
  // knock begins at 450 Hz.
  Buf b = tone(len, [f0](double t) { return f0 * (1 + 1.5 * std::exp(-t / 0.01)); }, 0, 0.001, body);
  // The click of the impact: 30 ms of noise around six times f0, so it rises with the pitch of the
  // body.
  Buf n = svf(noise(0.03, seed, 0.0005, 0.006), 1, f0 * 6, 1.5);
  addAt(b, n, 0, click);
  return b;
}

Buf fanfare(const std::vector<std::pair<double, double>>& notes, double beat, int wave) {
  Buf b;
  double t = 0;
  for (auto [n, d] : notes) {
    // Each pair is a note number and a length in beats. A note sounds 0.25 s beyond its slot and
    // so overlaps the next. The copy m = n is there because C++17 lambdas cannot capture a
    // structured binding directly.
    Buf a = tone(d * beat + 0.25, [m = n](double) { return midi(m); }, wave, 0.01, d * beat * 0.8 + 0.1, 0.004);
    Buf a2 = tone(d * beat + 0.25, [m = n](double) { return midi(m + 12); }, 2, 0.01, d * beat * 0.6 + 0.05);
    addAt(b, a, t, 0.5);
    addAt(b, a2, t, 0.25);
    t += d * beat;
  }
  return b;
}

// Names, which become the file names, with functions that render only when called. The position in
// the list decides each file's stream serial, so an entry added in the middle changes the bytes of
// those after it.
std::vector<std::pair<std::string, std::function<Buf()>>> effects() {
  return {
      {"can_score_500", [] { return arpeggio({76}, 0.1, 0.6, 0.25); }},
      {"can_score_1000", [] { return arpeggio({76, 81}, 0.08, 0.7, 0.25); }},
      {"can_score_2000", [] { return arpeggio({76, 80, 83, 88}, 0.07, 0.8, 0.3); }},
      {"collision_0", [] { return knock(180, 0.25, 0.05, 1, 0.9); }},
      {"collision_1", [] { return knock(260, 0.2, 0.04, 2, 0.7); }},
      {"collision_2", [] { return knock(340, 0.15, 0.025, 3, 0.5); }},
      {"collision_3", [] {
         Buf b = knock(520, 0.2, 0.03, 4, 0.6);
         addAt(b, bell(0.2, 1800, 0.04), 0, 0.3);
         return b;
       }},
      {"defeat", [] {
         Buf b;
         double notes[] = {67, 66, 65, 64};
         // Three notes of 0.42 s start 0.45 s apart and leave small gaps; the last is held for 1.3
         // s while its pitch sinks 3% a second under a wider vibrato.
         for (int i = 0; i < 4; ++i) {
           double len = i == 3 ? 1.3 : 0.42;
           double n = notes[i];
           Buf a = tone(len, [n, i](double t) { return midi(n) * (i == 3 ? (1 - 0.03 * t) : 1); }, 3, 0.03,
                        i == 3 ? 0.8 : 0.3, i == 3 ? 0.012 : 0.004, 6);
           addAt(b, svf(a, 0, 1800, 0.8), i * 0.45, 0.7);
         }
         return b;
       }},
      {"fall_water", [] {
         Buf n = svf(noise(0.7, 5, 0.005, 0.18), 1, [](double t) { return 2500 * std::exp(-t * 3) + 300; }, 1.2);
         Buf b = n;
         // Five drops from 600 to 1280 Hz, starting between 0.12 and 0.4 s; each slides up to
         // about 1.64 times its pitch in its 0.08 s.
         for (int k = 0; k < 5; ++k) {
           double f = 600 + k * 170;
           addAt(b, tone(0.08, [f](double t) { return f * (1 + t * 8); }, 0, 0.003, 0.03), 0.12 + k * 0.07, 0.35);
         }
         return b;
       }},
      {"game_pull", [] {
         Buf b = tone(0.45, [](double t) { return 180 + t * 500; }, 3, 0.05, 0.5, 0.01, 30);
         b = svf(b, 0, 1400, 0.9);
         Buf n = svf(noise(0.45, 6, 0.05, 0.5), 1, 2500, 3);
         addAt(b, n, 0, 0.15);
         return b;
       }},
      {"get_coins", [] {
         Buf b;
         addAt(b, bell(0.5, midi(88), 0.18), 0, 0.8);
         addAt(b, bell(0.6, midi(93), 0.22), 0.07, 0.8);
         return b;
       }},
      {"get_gift", [] {
         Buf b;
         for (int i = 0; i < 8; ++i) addAt(b, bell(0.5, midi(72 + i * 2.5), 0.15), i * 0.05, 0.5);
         addAt(b, svf(noise(0.8, 7, 0.05, 0.3), 2, 6000, 1), 0, 0.08);
         return b;
       }},
      {"get_star", [] {
         Buf b = bell(0.9, midi(91), 0.35);
         addAt(b, bell(0.9, midi(98), 0.25), 0.04, 0.5);
         return b;
       }},
      {"hammer_hit", [] {
         Buf b = tone(0.5, [](double t) { return 120 * std::exp(-t * 4) + 40; }, 0, 0.001, 0.12);
         addAt(b, svf(noise(0.25, 8, 0.001, 0.05), 0, 3000, 0.8), 0, 0.9);
         addAt(b, knock(220, 0.2, 0.04, 9, 0.8), 0, 0.6);
         return b;
       }},
      {"haolihai", [] {
         // Breaths lead into the first and third syllables, which start before the breath has
         // ended (0.06 within 0.1 s, 0.67 before 0.7 s), so each pair runs together.
         Buf b;
         addAt(b, breathH(0.1, 10, 1500), 0, 0.5);
         addAt(b, voice(0.32, {{0, A}, {0.6, O}, {1, U}}, [](double t) { return 260 - t * 60; }, 0.2, 11), 0.06);
         addAt(b, voice(0.22, {{0, L}, {0.35, I}, {1, I}}, [](double t) { return 290 + t * 30; }, 0.15, 12), 0.4);
         addAt(b, breathH(0.08, 13, 1500), 0.62, 0.4);
         addAt(b, voice(0.5, {{0, A}, {0.55, A}, {1, I}}, [](double t) { return 340 - t * 120; }, 0.2, 14), 0.67);
         return b;
       }},
      {"hole", [] {
         Buf b = tone(0.4, [](double t) { return 700 * std::exp(-t * 5) + 120; }, 0, 0.003, 0.15);
         for (int k = 0; k < 4; ++k) addAt(b, knock(500 - k * 60, 0.08, 0.015, 15 + k, 0.4), 0.15 + k * 0.06, 0.4);
         return b;
       }},
      {"ice", [] {
         Buf b = svf(noise(0.5, 16, 0.001, 0.08), 2, 3500, 1.2);
         Rng r(17);
         for (int k = 0; k < 7; ++k) addAt(b, bell(0.3, 2200 + r.uni() * 2500, 0.06), 0.02 + r.uni() * 0.25, 0.35);
         return b;
       }},
      {"oyeah", [] {
         Buf b;
         addAt(b, voice(0.35, {{0, O}, {1, U}}, [](double t) { return 230 + t * 40; }, 0.15, 18), 0);
         addAt(b, voice(0.6, {{0, I}, {0.3, E}, {0.7, A}, {1, A}}, [](double t) { return 330 - t * 90; }, 0.2, 19),
               0.38);
         return b;
       }},
      {"pull_done", [] {
         Buf b = svf(noise(0.35, 20, 0.01, 0.12), 1, [](double t) { return 600 + t * 6000; }, 2);
         addAt(b, knock(150, 0.2, 0.05, 21, 0.6), 0, 0.8);
         return b;
       }},
      {"ready_to_pull", [] {
         Buf b;
         addAt(b, note(0.15, midi(79), 0, 0.005, 0.06), 0, 0.6);
         addAt(b, note(0.2, midi(84), 0, 0.005, 0.08), 0.09, 0.6);
         return b;
       }},
      {"red_black_out", [] {
         Buf b = tone(0.6, [](double t) { return 300 * std::exp(-t * 2.2); }, 1, 0.005, 0.3, 0.03, 9);
         return svf(b, 0, 1600, 0.9);
       }},
      {"score_1000", [] { return fanfare({{72, 0.5}, {76, 0.5}, {79, 1.5}}, 0.12, 1); }},
      {"select_skill", [] {
         Buf b = svf(noise(0.5, 22, 0.1, 0.2), 1, [](double t) { return 800 + t * 7000; }, 3);
         // Lowered before the bells are added, so only the noise sweep gets quieter.
         gain(b, 0.6);
         for (int i = 0; i < 5; ++i) addAt(b, bell(0.4, midi(84 + i * 3), 0.12), 0.15 + i * 0.04, 0.4);
         return b;
       }},
      {"task_done", [] { return arpeggio({72, 76, 79, 84}, 0.09, 0.7, 0.3); }},
      {"task_one", [] {
         Buf b = tone(0.12, [](double t) { return 500 + t * 4000; }, 0, 0.002, 0.05);
         addAt(b, bell(0.4, midi(84), 0.12), 0.04, 0.7);
         return b;
       }},
      {"upgrade_success", [] {
         Buf b;
         double ns[] = {60, 64, 67, 72, 76, 79, 84};
         for (int i = 0; i < 7; ++i) addAt(b, note(0.3, midi(ns[i]), 1, 0.005, 0.12), i * 0.06, 0.35);
         // 0.42 s is where an eighth note would fall, so the bell completes the run.
         addAt(b, bell(0.9, midi(96), 0.3), 0.42, 0.6);
         return b;
       }},
      {"wao", [] {
         return voice(0.75, {{0, U}, {0.35, A}, {0.7, O}, {1, U}}, [](double t) { return 220 + 160 * std::sin(kPi * t / 0.75); },
                      0.2, 23);
       }},
      {"win", [] {
         Buf b = fanfare({{67, 0.5}, {72, 0.5}, {76, 0.5}, {79, 1}, {76, 0.5}, {79, 2.5}}, 0.16, 1);
         // Both parts add up to 5.5 beats, so melody and bass end their last slots together.
         Buf bass = fanfare({{48, 1.5}, {55, 1.5}, {48, 2.5}}, 0.16, 2);
         addAt(b, bass, 0, 0.8);
         for (int i = 0; i < 6; ++i) addAt(b, bell(0.6, midi(88 + (i % 3) * 4), 0.2), 0.8 + i * 0.08, 0.25);
         return b;
       }},
      {"win_star_fall", [] {
         Buf b = tone(0.3, [](double t) { return 2000 - t * 3000; }, 0, 0.01, 0.2);
         gain(b, 0.3);
         // Enters at 0.22 s, while the sweep from 2000 to 1100 Hz is still in its last 0.08 s.
         addAt(b, bell(1.0, midi(86), 0.4), 0.22, 0.9);
         addAt(b, bell(1.0, midi(93), 0.3), 0.25, 0.5);
         return b;
       }},
  };
}

// --- the background track ---------------------------------------------------------------------
// A cheerful loop in C major at 120 beats a minute: 16 bars (32 s), four chords per phrase.
std::vector<Buf> backgroundTrack() {
  const double beat = 0.5, bar = 4 * beat;
  const int bars = 16;
  double total = bars * bar;
  // Two seconds beyond the loop catch the tails that are folded back at the end. The local L hides
  // the vowel of the same name.
  Buf L(size_t(total * kRate) + kRate * 2, 0.0), R(L.size(), 0.0);
  // Pan runs from -1 (left) to 1 (right): 0.35 gives gains of 0.65 and 1.35 times g. Both sides
  // get the same buffer at the same time, so L and R keep equal lengths.
  auto put = [&](const Buf& b, double at, double g, double pan) {
    Buf l = b, r = b;
    addAt(L, l, at, g * (1 - pan) );
    addAt(R, r, at, g * (1 + pan) );
  };
  // Chords per bar: C G Am F, C G F G, Am F C G, C G F C.
  const int prog[16][3] = {{60, 64, 67}, {59, 62, 67}, {57, 60, 64}, {57, 60, 65}, {60, 64, 67}, {59, 62, 67},
                           {57, 60, 65}, {59, 62, 67}, {57, 60, 64}, {57, 60, 65}, {60, 64, 67}, {59, 62, 67},
                           {60, 64, 67}, {59, 62, 67}, {57, 60, 65}, {60, 64, 67}};
  const int roots[16] = {48, 43, 45, 41, 48, 43, 41, 43, 45, 41, 48, 43, 48, 43, 41, 48};
  // One fixed seed drives every melody choice below, so an extra draw or a changed order of draws
  // gives a different tune.
  Rng rng(2026);
  // Melody: a motif on the pentatonic scale, varied per phrase.
  const int scale[] = {60, 62, 64, 67, 69, 72, 74, 76, 79};
  std::vector<std::vector<std::pair<int, double>>> motif(4);
  for (int m = 0; m < 4; ++m) {
    int idx = 3 + int(rng.next() % 3);
    double t = 0;
    // A motif lasts 8 units, and the playback below makes a unit two beats, so it fills 8 s or
    // four bars. The last note is shortened to fit.
    while (t < 4 * 2 - 0.01) {
      double d = (rng.next() % 4 == 0) ? 1.0 : 0.5;
      if (t + d > 8) d = 8 - t;
      int step = int(rng.next() % 5) - 2;
      // A random walk of at most two scale steps a note, kept within the nine entries of the
      // scale. It moves on during a rest as well.
      idx = std::clamp(idx + step, 0, 8);
      bool rest = rng.next() % 7 == 0;
      motif[m].push_back({rest ? -1 : scale[idx], d});
      t += d;
    }
  }
  const int phraseMotif[4] = {0, 1, 2, 0};
  for (int b = 0; b < bars; ++b) {
    double t0 = b * bar;
    // Drums: kick on 1 and 3, clap on 2 and 4, hats on eighths.
    for (int k = 0; k < 4; ++k) {
      double tb = t0 + k * beat;
      if (k % 2 == 0) {
        Buf kick = tone(0.3, [](double t) { return 55 + 110 * std::exp(-t * 30); }, 0, 0.001, 0.09);
        put(kick, tb, 0.8, 0);
      } else {
        // Clap seeds run from 101 to 163 and hat seeds from 300 to 427, so no two hits share their
        // noise.
        Buf clap = svf(noise(0.2, 100 + b * 4 + k, 0.001, 0.05), 1, 1800, 1.2);
        put(clap, tb, 0.35, 0.1);
      }
      for (int h = 0; h < 2; ++h) {
        Buf hat = svf(noise(0.05, 300 + b * 8 + k * 2 + h, 0.0005, 0.012), 2, 7000, 0.9);
        put(hat, tb + h * beat / 2, h ? 0.14 : 0.2, -0.3);
      }
    }
    // Bass: root, fifth, octave bounce.
    int rt = roots[b];
    int pat[4] = {rt, rt + 7, rt + 12, rt + 7};
    for (int k = 0; k < 4; ++k) {
      Buf bs = note(beat * 0.95, midi(pat[k]), 2, 0.005, 0.25);
      put(svf(bs, 0, 900, 0.7), t0 + k * beat, 0.55, 0);
    }
    // Chords: plucked on the off-beats, like a ukulele.
    for (int k = 0; k < 4; ++k) {
      for (int n = 0; n < 3; ++n) {
        Buf c = note(0.4, midi(prog[b][n] + 12), 1, 0.004, 0.09);
        // The three strings start 12 ms apart, which makes the chord a strum.
        put(svf(c, 0, 2600, 0.7), t0 + k * beat + beat / 2 + n * 0.012, 0.12, 0.35);
      }
    }
    // Pad: soft sustained chord.
    for (int n = 0; n < 3; ++n) {
      Buf p = tone(bar, [f = midi(prog[b][n])](double) { return f; }, 2, 0.3, 3.0, 0.003, 4.5);
      put(p, t0, 0.05, -0.2);
    }
  }
  // Melody over phrases of four bars (two motifs of two bars each).
  for (int ph = 0; ph < 4; ++ph) {
    // Phrases start 8 s apart, the length of one motif.
    double t = ph * 4 * bar;
    int m = phraseMotif[ph];
    for (int rep = 0; rep < 1; ++rep) {
      for (auto [n, d] : motif[m]) {
        // Rests are stored as -1: they make no sound but still advance t.
        if (n > 0) {
          // The lead sounds for 0.9 of its slot plus 0.15 s: a 0.5 s slot gives 0.6 s, so it laps
          // 0.1 s over the next note.
          Buf lead = tone(d * beat * 2 * 0.9 + 0.15, [f = midi(n + 12)](double) { return f; }, 0, 0.01, 0.35, 0.006, 5.5);
          Buf lead2 = tone(d * beat * 2 * 0.9 + 0.15, [f = midi(n + 12)](double) { return f * 2; }, 2, 0.01, 0.2);
          put(lead, t, 0.32, 0.15);
          put(lead2, t, 0.06, 0.15);
        }
        t += d * beat * 2;
      }
    }
  }
  // Fold what rings past the end back onto the start, so the loop joins without a click.
  size_t n = size_t(total * kRate);
  for (size_t i = n; i < L.size(); ++i) {
    L[i - n] += L[i];
    R[i - n] += R[i];
  }
  L.resize(n);
  R.resize(n);
  double p = 0;
  // One peak for both channels, since scaling each by its own would shift the stereo balance.
  for (size_t i = 0; i < n; ++i) p = std::max({p, std::fabs(L[i]), std::fabs(R[i])});
  double g = std::pow(10.0, -1.0 / 20) / p;
  gain(L, g);
  gain(R, g);
  return {L, R};
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, only;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
      out = argv[++i];
    else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
      only = argv[++i];
    else {
      std::fprintf(stderr, "usage: sfx --out DIR [--only NAME]\n");
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: sfx --out DIR [--only NAME]\n");
    return 2;
  }
  int serial = 7001;
  for (auto& [name, make] : effects()) {
    // Counted before the --only test, so a single effect gets the same serial, and so the same
    // bytes, as in a full run.
    ++serial;
    if (!only.empty() && only != name) continue;
    Buf b = make();
    // The echo lengthens the sound and changes its peak, so trimming follows it and normalising
    // comes last.
    echo(b, 0.09, 0.25, 0.18);
    trim(b);
    normalise(b);
    if (!writeOgg(out + "/audio/" + name + ".ogg", {b}, 0.4f, serial)) {
      std::fprintf(stderr, "sfx: cannot write %s\n", name.c_str());
      return 1;
    }
  }
  if (only.empty() || only == "main_bg") {
    // The track skips echo and trim: either could change its length of exactly 32 s and break the
    // loop. It is already normalised.
    auto bg = backgroundTrack();
    if (!writeOgg(out + "/audio/main_bg.ogg", bg, 0.2f, 7000)) {
      std::fprintf(stderr, "sfx: cannot write main_bg\n");
      return 1;
    }
  }
  return 0;
}
