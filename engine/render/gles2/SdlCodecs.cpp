/*
 * Decodes PNG and JPEG pictures, writes PNG files and renders styled text into RGBA images, using
 * SDL, SDL_image and SDL_ttf. A static object registers these functions with the engine's codec
 * and rasterizer hooks during static initialization. Text passes through stages: fonts come from a
 * process-wide cache, paragraphs are wrapped and measured, glyphs are collected as coverage
 * layers, and colour is applied last. The font cache has no lock, whereas SDL_image start-up is
 * guarded by a once flag.
 */
#include "engine/render/gles2/SdlCodecs.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/TextRasterizer.h"

// The link option -u of this library names this symbol, so that this file (and the installer
// below) is part of every program that links the library.
extern "C" void eng_sdl_codecs_anchor() {}

namespace eng {
namespace {

// Shared by the decoder and the encoder, so whichever runs first starts SDL_image, even when they
// are called from different threads.
std::once_flag g_imgInit;

// Produces tightly packed, straight-alpha RGBA. On failure it sets error and leaves out as it was,
// because out is written only after loading and conversion have succeeded.
bool decodeWithSdl(const uint8_t* data, size_t size, Image& out, std::string& error) {
  std::call_once(g_imgInit, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
  // SDL takes the length as an int, so a larger size would overflow in the cast below.
  if (size > static_cast<size_t>(INT32_MAX)) {
    error = "file too large";
    return false;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) {
    error = SDL_GetError();
    return false;
  }
  // The 1 makes SDL_image close rw whether or not loading succeeds, so no path here frees it.
  SDL_Surface* s = IMG_Load_RW(rw, 1);
  if (!s) {
    error = std::string("not a readable PNG or JPEG picture (") + IMG_GetError() + ")";
    return false;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgba) {
    error = std::string("cannot convert the picture (") + SDL_GetError() + ")";
    return false;
  }
  out.width = rgba->w;
  out.height = rgba->h;
  out.premultiplied = false;
  size_t row = static_cast<size_t>(rgba->w) * 4;
  out.pixels.resize(row * static_cast<size_t>(rgba->h));
  SDL_LockSurface(rgba);
  // Copied row by row because SDL may pad each row: pitch can be larger than width * 4.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&out.pixels[static_cast<size_t>(y) * row], static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                row);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return true;
}

bool encodePngWithSdl(const Image& image, const std::string& path, std::string& error) {
  std::call_once(g_imgInit, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
  // The surface borrows the image's pixels instead of copying them, so the image must outlive it
  // and SDL_FreeSurface leaves them alone. The pitch assumes rows without padding.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                                      image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) {
    error = std::string("cannot write ") + path + " (" + IMG_GetError() + ")";
    return false;
  }
  return true;
}

// --- text ----------------------------------------------------------------------------------

// Fonts stay open for the life of the process and are closed, with the font library, when it
// ends; text is rendered on the main thread only.
struct FontCache {
  // Keyed by path, size and outline. The outline is a setting of the open font itself, so plain
  // and outlined text need separate handles.
  std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts;
  bool started = false;  // the font library was started here (a run that set no text never loads it)
  ~FontCache() {
    // Fonts have to be closed before TTF_Quit shuts down the library they belong to.
    for (auto& [key, font] : fonts) TTF_CloseFont(font);
    fonts.clear();
    if (started && TTF_WasInit()) TTF_Quit();
  }
};
FontCache g_fontCache;
std::map<std::tuple<std::string, int, int>, TTF_Font*>& g_fonts = g_fontCache.fonts;

// The cache keeps ownership of the returned font, so callers must not close it. A failed open is
// not remembered and is tried again on the next call.
TTF_Font* openFont(const std::string& path, int size, int outline, std::string& error) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    error = std::string("font library unavailable (") + TTF_GetError() + ")";
    return nullptr;
  }
  g_fontCache.started = true;
  auto key = std::make_tuple(path, size, outline);
  auto it = g_fonts.find(key);
  if (it != g_fonts.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(path.c_str(), size);
  if (!f) {
    error = std::string("not a readable TrueType font (") + TTF_GetError() + ")";
    return nullptr;
  }
  if (outline > 0) TTF_SetFontOutline(f, outline);
  g_fonts[key] = f;
  return f;
}

// Gives 0 for a failed measurement as well as for empty text, so wrapping treats such text as
// fitting.
int textWidth(TTF_Font* f, const std::string& s) {
  if (s.empty()) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Steps over continuation bytes (10xxxxxx). For the bytes C3 A9, starting at 0, it passes A9 and
// returns 2. It moves at least one byte, so loops end even on malformed text.
size_t utf8Next(const std::string& s, size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

std::string trimSpaces(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// Greedy word wrap; a word wider than the line is broken between characters.
void wrapParagraph(TTF_Font* f, const std::string& para, int width, std::vector<std::string>& lines) {
  // A width of 0 or less means no wrapping. Text that fits keeps its outer spaces, and an empty
  // paragraph still adds a blank line.
  if (width <= 0 || textWidth(f, para) <= width) {
    lines.push_back(para);
    return;
  }
  std::vector<std::string> words;
  std::string cur;
  for (char c : para) {
    cur += c;
    // Each word keeps its trailing space, so joining words again restores the original spacing.
    if (c == ' ') {
      words.push_back(cur);
      cur.clear();
    }
  }
  if (!cur.empty()) words.push_back(cur);
  std::string line;
  for (const std::string& w : words) {
    std::string trial = line + w;
    // Measured without outer spaces, so a trailing space can't push a word onto the next line.
    if (textWidth(f, trimSpaces(trial)) <= width) {
      line = trial;
      continue;
    }
    if (!trimSpaces(line).empty()) {
      lines.push_back(trimSpaces(line));
      line.clear();
    }
    if (textWidth(f, trimSpaces(w)) <= width) {
      line = w;
      continue;
    }
    // Break the long word between characters.
    std::string piece;
    for (size_t i = 0; i < w.size();) {
      size_t j = utf8Next(w, i);
      std::string next = piece + w.substr(i, j - i);
      // A piece holds at least one character before it is broken off, so a character wider than
      // the line still gets a line of its own.
      if (!piece.empty() && textWidth(f, next) > width) {
        lines.push_back(piece);
        piece = w.substr(i, j - i);
      } else {
        piece = next;
      }
      i = j;
    }
    // The remainder stays open so that following words can join it.
    line = piece;
  }
  if (!trimSpaces(line).empty() || lines.empty()) lines.push_back(trimSpaces(line));
}

// Coverage (alpha) of a rendered line, blitted into a canvas layer at (x, y).
void blitCoverage(SDL_Surface* s, std::vector<uint8_t>& layer, int cw, int ch, int x, int y) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return;
  SDL_LockSurface(rgba);
  for (int sy = 0; sy < rgba->h; ++sy) {
    int ty = y + sy;
    // Parts outside the canvas are dropped; x and y can be negative when aligned text is larger
    // than its box.
    if (ty < 0 || ty >= ch) continue;
    const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + sy * rgba->pitch;
    for (int sx = 0; sx < rgba->w; ++sx) {
      int tx = x + sx;
      if (tx < 0 || tx >= cw) continue;
      uint8_t a = row[sx * 4 + 3];
      uint8_t& d = layer[static_cast<size_t>(ty) * static_cast<size_t>(cw) + static_cast<size_t>(tx)];
      // Keeps the larger value, so the transparent part of one line's surface can't erase a
      // neighbouring line it overlaps.
      d = std::max(d, a);
    }
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
}

// Straight-alpha "over": src onto dst.
void over(uint8_t* dst, const Color4B& c, unsigned coverage) {
  float sa = c.a / 255.0f * coverage / 255.0f;
  // Also protects the division below, since oa is at least sa. Example: opaque red at coverage 128
  // over opaque blue gives sa of about 0.502 and oa of 1, hence red 128 and blue 127.
  if (sa <= 0) return;
  float da = dst[3] / 255.0f;
  float oa = sa + da * (1 - sa);
  auto mix = [&](uint8_t s, uint8_t d) {
    return static_cast<uint8_t>(std::lround((s * sa + d * da * (1 - sa)) / oa));
  };
  dst[0] = mix(c.r, dst[0]);
  dst[1] = mix(c.g, dst[1]);
  dst[2] = mix(c.b, dst[2]);
  dst[3] = static_cast<uint8_t>(std::lround(oa * 255));
}

bool renderTextWithSdl(const std::string& text, const TextStyle& style, Image& out, std::string& error) {
  int size = std::max(1, static_cast<int>(std::lround(style.fontSize)));
  int outline = std::max(0, style.outlineSize);
  TTF_Font* font = openFont(style.fontPath, size, 0, error);
  if (!font) return false;
  TTF_Font* outlined = outline > 0 ? openFont(style.fontPath, size, outline, error) : nullptr;
  if (outline > 0 && !outlined) return false;

  const int pad = outline;
  int dx = style.shadow ? static_cast<int>(std::lround(style.shadowOffset.x)) : 0;
  // Negated because image rows run downwards while a positive offset moves the shadow up. With
  // offset (2, -3) and outline 1, dx is 2, dy is 3, extraW is 4 and extraH is 5.
  int dy = style.shadow ? -static_cast<int>(std::lround(style.shadowOffset.y)) : 0;
  int extraW = 2 * pad + std::abs(dx), extraH = 2 * pad + std::abs(dy);
  int wrapWidth = style.dimensions.width > 0 ? static_cast<int>(style.dimensions.width) - extraW : 0;
  // Zero would turn wrapping off, so a box narrower than its padding wraps at one pixel instead.
  if (style.dimensions.width > 0 && wrapWidth < 1) wrapWidth = 1;

  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    wrapParagraph(font, para, wrapWidth, lines);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  // The loop yields one blank line even for empty text; dropping it makes the block height 0.
  if (text.empty()) lines.clear();

  int lineSkip = TTF_FontLineSkip(font) + static_cast<int>(std::lround(style.lineSpacing));
  int blockW = 0;
  std::vector<int> widths;
  for (const auto& l : lines) {
    widths.push_back(textWidth(font, l));
    blockW = std::max(blockW, widths.back());
  }
  // The last line counts with its full height: three lines with a skip of 20 and a height of 18
  // give 58.
  int blockH = lines.empty() ? 0 : static_cast<int>(lines.size() - 1) * lineSkip + TTF_FontHeight(font);
  int W = style.dimensions.width > 0 ? static_cast<int>(std::ceil(style.dimensions.width)) : blockW + extraW;
  int H = style.dimensions.height > 0 ? static_cast<int>(std::ceil(style.dimensions.height)) : blockH + extraH;
  if (W <= 0 || H <= 0) {
    out = Image{};
    return true;  // nothing to show
  }
  // Multiplied in 64 bits so that the product can't overflow before the check.
  if (static_cast<long long>(W) * H > 4096LL * 4096LL) {
    error = "text block too large";
    return false;
  }

  size_t n = static_cast<size_t>(W) * static_cast<size_t>(H);
  std::vector<uint8_t> textLayer(n, 0), outlineLayer(outline > 0 ? n : 0, 0);
  int innerW = W - extraW, innerH = H - extraH;
  // A shadow to the left or upwards needs room before the text, so the origin moves by that
  // amount; otherwise the room is left at the far side.
  int originX = pad + std::max(0, -dx), originY = pad + std::max(0, -dy);
  int top = 0;
  if (style.vAlign == TextVAlignment::CENTER) top = (innerH - blockH) / 2;
  else if (style.vAlign == TextVAlignment::BOTTOM) top = innerH - blockH;
  const SDL_Color white{255, 255, 255, 255};
  for (size_t i = 0; i < lines.size(); ++i) {
    // Blank lines draw nothing but keep their place, as y depends on the index.
    if (lines[i].empty()) continue;
    int x = 0;
    if (style.hAlign == TextHAlignment::CENTER) x = (innerW - widths[i]) / 2;
    else if (style.hAlign == TextHAlignment::RIGHT) x = innerW - widths[i];
    int y = top + static_cast<int>(i) * lineSkip;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, lines[i].c_str(), white);
    if (!s) continue;
    blitCoverage(s, textLayer, W, H, originX + x, originY + y);
    SDL_FreeSurface(s);
    if (outlined) {
      SDL_Surface* o = TTF_RenderUTF8_Blended(outlined, lines[i].c_str(), white);
      if (o) {
        // The outlined surface extends by the outline width on each side, so shifting it back
        // centres it on the fill.
        blitCoverage(o, outlineLayer, W, H, originX + x - outline, originY + y - outline);
        SDL_FreeSurface(o);
      }
    }
  }

  out = Image{};
  out.width = W;
  out.height = H;
  out.pixels.assign(n * 4, 0);
  out.premultiplied = false;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      size_t i = static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x);
      uint8_t* px = &out.pixels[i * 4];
      if (style.shadow) {
        // Looks up the pixel that casts a shadow here: with dx 2 and dy 3, pixel (10, 10) reads
        // (8, 7).
        int sx = x - dx, sy = y - dy;
        if (sx >= 0 && sy >= 0 && sx < W && sy < H) {
          size_t j = static_cast<size_t>(sy) * static_cast<size_t>(W) + static_cast<size_t>(sx);
          // Takes fill and outline together so the shadow follows the whole silhouette. Without an
          // outline that layer is empty and must not be indexed.
          unsigned cov = std::max<unsigned>(textLayer[j], outline > 0 ? outlineLayer[j] : 0);
          if (cov) over(px, style.shadowColor, cov);
        }
      }
      // Shadow, outline and fill are painted in that order, each over the last.
      if (outline > 0 && outlineLayer[i]) over(px, style.outlineColor, outlineLayer[i]);
      if (textLayer[i]) over(px, style.textColor, textLayer[i]);
    }
  return true;
}

// Its constructor does the registration; SDL_image and SDL_ttf are started later, by the first
// call that needs them.
struct Installer {
  Installer() { installSdlCodecs(); }
};
Installer g_installer;

}  // namespace

void installSdlCodecs() {
  ImageCodec::install(&decodeWithSdl, &encodePngWithSdl);
  TextRasterizer::install(&renderTextWithSdl);
}

}  // namespace eng
