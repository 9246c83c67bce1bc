// Packing sprite frames into sheets (trimmed, rotated when that fits better), writing the PNG and
// the property-list atlas, the single pictures, the manifest and the contact sheets.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <stdexcept>

#include "registry.h"

namespace ag {

// Gathers named pictures, text files and bare names in one shared registry, then writes them out
// as packed sheets with property lists, single files, a manifest and contact sheets. The static
// inside this function is that registry: it is built on the first call, and the writers below read
// their input from it. The sheet list has to be filled before a frame is registered, because
// frames for unlisted sheets are refused. Packing runs in two passes per sheet: ordinary frames
// settle the layout, then late and whole frames go into the space left around them. The packer
// keeps pointers into the frame list, so the list must not change while sheets are being written.
Registry& reg() {
  static Registry r;
  return r;
}

// Frame names are unique across all sheets, not just within one, so a lookup by name needs no
// sheet. Both checks come before the push, so a refused frame leaves the registry as it was.
void Registry::frame(const std::string& sheet, const std::string& n, const Surf& img, const std::string& use) {
  if (hasFrame(n)) throw std::runtime_error("frame registered twice: " + n);
  if (std::find(sheets.begin(), sheets.end(), sheet) == sheets.end())
    throw std::runtime_error("unknown sheet " + sheet + " for " + n);
  frames.push_back({sheet, n, use, img});
}
void Registry::anim(const std::string& sheet, const std::string& base, const std::vector<Surf>& imgs,
                    const std::string& use) {
  // Three pictures for base "a" become a_0.png, a_1.png and a_2.png, with a count of 3. The count
  // is stored only after each frame has been accepted.
  for (size_t i = 0; i < imgs.size(); ++i) frame(sheet, base + "_" + std::to_string(i) + ".png", imgs[i], use);
  animations[base] = int(imgs.size());
  animationUse[base] = use;
}
void Registry::picture(const std::string& path, const Surf& img, const std::string& use, bool jpeg) {
  FileEntry e;
  e.path = path;
  e.use = use;
  e.img = img;
  e.jpeg = jpeg;
  e.kind = "picture";
  files.push_back(e);
}
// Relies on picture() appending its entry last, so that files.back() is the one to relabel.
void Registry::charmap(const std::string& path, const Surf& img, const std::string& use) {
  picture(path, img, use);
  files.back().kind = "charmap";
}
// The file and the frame share the same name, the path. frames.back() is the frame just added;
// setting whole keeps it from being trimmed or turned when the sheet is packed.
void Registry::charmap(const std::string& sheet, const std::string& path, const Surf& img, const std::string& use) {
  charmap(path, img, use);
  frame(sheet, path, img, use);
  frames.back().whole = true;
}
void Registry::textFile(const std::string& path, const std::string& text, const std::string& kind,
                        const std::string& use) {
  FileEntry e;
  e.path = path;
  e.use = use;
  e.text = text;
  e.kind = kind;
  files.push_back(e);
}
void Registry::name(const std::string& kind, const std::string& n, const std::string& use) {
  names.push_back({kind, n, use});
}
// The target sheet is checked before the search, so a failed move changes nothing. As names are
// unique, the first match is the only one. The entry keeps its place in the list; only its sheet
// and its packing pass change.
void Registry::moveLate(const std::string& n, const std::string& sheet) {
  if (std::find(sheets.begin(), sheets.end(), sheet) == sheets.end())
    throw std::runtime_error("unknown sheet " + sheet + " for " + n);
  for (auto& f : frames)
    if (f.name == n) {
      f.sheet = sheet;
      f.late = true;
      return;
    }
  throw std::runtime_error("no frame to move: " + n);
}
bool Registry::hasFrame(const std::string& n) const {
  for (const auto& f : frames)
    if (f.name == n) return true;
  return false;
}

namespace {

struct Placed {
  const FrameEntry* f;
  // Kept upright even when rotated is set; the turn is made only while drawing into the atlas.
  Surf trimmed;
  int tx, ty;  // trimmed rect origin inside the source picture
  int x = 0, y = 0;
  bool rotated = false;
};

struct Rect {
  int x, y, w, h;
};

// Max-rects packing, best short side fit, with 90° rotation allowed.
class MaxRects {
 public:
  MaxRects(int w, int h, bool allowRotation) : rotate_(allowRotation) { free_.push_back({0, 0, w, h}); }
  // Tries each free rectangle in both orientations and keeps the one with the least space left on
  // its tighter side, ties going to the smaller rest on the other side. The outputs are written
  // only when something fits, so callers must start rot at false.
  bool insert(int w, int h, int& ox, int& oy, bool& rot, bool mayTurn = true) {
    int bestShort = 1 << 30, bestLong = 1 << 30;
    Rect best{0, 0, 0, 0};
    bool found = false;
    for (const Rect& r : free_) {
      for (int t = 0; t < (rotate_ && mayTurn ? 2 : 1); ++t) {
        int rw = t ? h : w, rh = t ? w : h;
        if (rw <= r.w && rh <= r.h) {
          // A 30 x 10 piece in a 32 x 40 hole leaves 2 and 30 upright, but 22 and 10 when turned.
          // The tighter sides are 2 and 10, so upright wins.
          int ls = std::min(r.w - rw, r.h - rh), ll = std::max(r.w - rw, r.h - rh);
          if (ls < bestShort || (ls == bestShort && ll < bestLong)) {
            bestShort = ls;
            bestLong = ll;
            best = {r.x, r.y, rw, rh};
            rot = t == 1;
            found = true;
          }
        }
      }
    }
    if (!found) return false;
    place(best);
    ox = best.x;
    oy = best.y;
    return true;
  }
  // Marks a rectangle as taken (one placed earlier in a smaller bin).
  void occupy(int x, int y, int w, int h) { place({x, y, w, h}); }

 private:
  // Cuts the taken area out of each free rectangle it overlaps. Up to four strips remain, each
  // running the full length of the old rectangle, so free rectangles may overlap one another. That
  // is why one placement has to be checked against the whole list.
  void place(const Rect& u) {
    std::vector<Rect> next;
    for (const Rect& r : free_) {
      // Rectangles that only share an edge do not overlap, and pass through unchanged.
      if (u.x >= r.x + r.w || u.x + u.w <= r.x || u.y >= r.y + r.h || u.y + u.h <= r.y) {
        next.push_back(r);
        continue;
      }
      // Taking 30 x 20 from the corner of a free 100 x 100 leaves a right strip of 70 x 100 at x
      // 30 and a lower strip of 100 x 80 at y 20.
      if (u.x > r.x) next.push_back({r.x, r.y, u.x - r.x, r.h});
      if (u.x + u.w < r.x + r.w) next.push_back({u.x + u.w, r.y, r.x + r.w - u.x - u.w, r.h});
      if (u.y > r.y) next.push_back({r.x, r.y, r.w, u.y - r.y});
      if (u.y + u.h < r.y + r.h) next.push_back({r.x, u.y + u.h, r.w, r.y + r.h - u.y - u.h});
    }
    // Drop rectangles contained in others.
    std::vector<Rect> pruned;
    for (size_t i = 0; i < next.size(); ++i) {
      bool inside = false;
      for (size_t j = 0; j < next.size() && !inside; ++j) {
        if (i == j) continue;
        const Rect &a = next[i], &b = next[j];
        // Of two identical rectangles only the later one is dropped, through j < i. Without that
        // test each would count as inside the other and the free space would be lost.
        if (a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h &&
            (a.x != b.x || a.y != b.y || a.w != b.w || a.h != b.h || j < i))
          inside = true;
      }
      if (!inside) pruned.push_back(next[i]);
    }
    free_ = pruned;
  }
  std::vector<Rect> free_;
  bool rotate_;
};

// Empty pixels reserved to the right of and below each frame, so that neighbours do not touch.
// They count against the sheet size too: a frame 62 wide still fits a sheet of 64, one 63 wide
// does not.
const int kPad = 2;

// Whole numbers are written without a decimal point. The offsets passed in are multiples of one
// half, so a single decimal is exact, as in 12.5.
std::string fmtNum(double v) {
  char b[32];
  if (std::fabs(v - std::round(v)) < 1e-9)
    std::snprintf(b, sizeof b, "%d", int(std::lround(v)));
  else
    std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

std::string xmlEscape(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '&')
      o += "&amp;";
    else if (c == '<')
      o += "&lt;";
    else if (c == '>')
      o += "&gt;";
    else
      o += c;
  }
  return o;
}

// Turns "res/UI_bg.png" into "UI_bg.png"; a path without a slash comes back unchanged.
std::string baseName(const std::string& p) {
  auto s = p.find_last_of('/');
  return s == std::string::npos ? p : p.substr(s + 1);
}

// Places one trimmed frame with its padding; false when it does not fit.
bool placeTrimmed(MaxRects& mr, Placed& it) {
  int x, y;
  bool rot = false;
  if (!mr.insert(it.trimmed.w() + kPad, it.trimmed.h() + kPad, x, y, rot)) return false;
  it.x = x;
  it.y = y;
  it.rotated = rot && it.trimmed.w() != it.trimmed.h();
  return true;
}

// Packs the trimmed frames of one sheet (all but the whole ones) into W x H; false when they do
// not fit.
bool packTrimmed(std::vector<Placed>& items, int W, int H, bool allowRotation) {
  MaxRects mr(W, H, allowRotation);
  // A failed try leaves some positions already overwritten. That does no harm as long as the
  // caller goes on to another size, since a successful run sets the position of each ordinary
  // frame again.
  for (auto& it : items) {
    if (it.f->whole || it.f->late) continue;
    if (!placeTrimmed(mr, it)) return false;
  }
  return true;
}

// Adds the frames moved in late, then the whole frames, to a W x H sheet around the others,
// which stay where they are, so that a picture added to a sheet moves none of its other ones. Each whole frame takes
// a pixel more on every side for its repeated edge, and stays upright: filtering a turned copy
// rounds its weights the other way round, so labels would come out a shade different from the
// lone picture's. False when they do not fit.
bool packWhole(std::vector<Placed>& items, int W, int H, bool allowRotation) {
  MaxRects mr(W, H, allowRotation);
  // Rebuilds the free space from the positions packTrimmed left in the items, so it must have
  // succeeded before, for a size no larger than this one in either direction.
  for (const auto& it : items) {
    if (it.f->whole || it.f->late) continue;
    // A turned frame takes its height as width in the sheet, so the sides are swapped before the
    // area is marked.
    const int w = it.rotated ? it.trimmed.h() : it.trimmed.w(), h = it.rotated ? it.trimmed.w() : it.trimmed.h();
    mr.occupy(it.x, it.y, w + kPad, h + kPad);
  }
  for (auto& it : items) {
    if (it.f->late && !placeTrimmed(mr, it)) return false;
  }
  for (auto& it : items) {
    if (!it.f->whole) continue;
    int x, y;
    bool rot = false;
    // A 10 x 10 picture reserves 14 x 14: one pixel of repeated edge on each side makes 12, and
    // the padding adds 2.
    if (!mr.insert(it.trimmed.w() + 2 + kPad, it.trimmed.h() + 2 + kPad, x, y, rot, false)) return false;
    // Moves the picture inside its repeated edge, which then starts at x and y themselves and
    // cannot reach outside the sheet.
    it.x = x + 1;
    it.y = y + 1;
    it.rotated = false;
  }
  return true;
}

}  // namespace

// For each sheet: collect and trim its frames, find the smallest size in two passes, copy the
// pixels, then write the PNG and its property list side by side.
void writeSheets(const std::string& assetsDir, const std::string& docsDir) {
  (void)docsDir;
  for (const std::string& sheet : reg().sheets) {
    std::vector<Placed> items;
    for (const auto& f : reg().frames) {
      if (f.sheet != sheet) continue;
      Placed p;
      p.f = &f;
      int x0, y0, x1, y1;
      if (!opaqueBounds(f.img, x0, y0, x1, y1)) {
        // Without bounds the frame shrinks to the one pixel at 0,0 instead of vanishing, so its
        // name still gets an entry. x1 and y1 are inclusive, hence the + 1 in the crop.
        x0 = y0 = 0;
        x1 = y1 = 0;
      }
      if (f.whole) {
        x0 = y0 = 0;
        x1 = f.img.w() - 1;
        y1 = f.img.h() - 1;
      }
      p.tx = x0;
      p.ty = y0;
      p.trimmed = crop(f.img, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
      items.push_back(p);
    }
    // An empty sheet only gives a warning, and neither a PNG nor a property list is written for
    // it.
    if (items.empty()) {
      std::fprintf(stderr, "assetgen: sheet without frames: %s\n", sheet.c_str());
      continue;
    }
    // Large pieces go first, while there are still large holes. Equal sizes are ordered by name,
    // which makes the layout independent of the order of registration.
    std::stable_sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) {
      int ma = std::max(a.trimmed.w(), a.trimmed.h()), mb = std::max(b.trimmed.w(), b.trimmed.h());
      if (ma != mb) return ma > mb;
      return a.f->name < b.f->name;
    });
    // Interface pictures may be stretched by the layouts (nine-slice), so they stay upright;
    // field and map pictures may be turned to pack tighter.
    const bool allowRotation = sheet.rfind("res/UI_", 0) != 0;
    // Smallest sheet (by area, then squarer) that holds everything.
    std::vector<std::pair<int, int>> sizes;
    for (int w = 64; w <= 2048; w *= 2)
      for (int h = 64; h <= 2048; h *= 2)
        if (w >= h / 2 && h >= w / 2) sizes.push_back({w, h});
    // At equal area the narrower size comes first, so 64 x 128 is tried before 128 x 64.
    std::stable_sort(sizes.begin(), sizes.end(), [](auto a, auto b) {
      if (a.first * a.second != b.first * b.second) return a.first * a.second < b.first * b.second;
      return a.first < b.first;
    });
    int W0 = 0, H0 = 0;
    for (auto [w, h] : sizes) {
      // Stopping at the first success matters for more than the size: the positions in items are
      // those of the last try, and the second pass builds on them.
      if (packTrimmed(items, w, h, allowRotation)) {
        W0 = w;
        H0 = h;
        break;
      }
    }
    // Then the late and the whole frames: in the same sheet if they fit around the others, else
    // in the smallest larger one that holds the first as its top-left corner.
    int W = 0, H = 0;
    for (auto [w, h] : sizes) {
      // Both sides must be at least those of the first pass, as its positions stay fixed. After
      // 128 x 256, the size 256 x 128 is passed over although its area is equal. If the first pass
      // found nothing, W0 is 0 and each size is refused, which ends in the exception below.
      if (W0 && w >= W0 && h >= H0 && packWhole(items, w, h, allowRotation)) {
        W = w;
        H = h;
        break;
      }
    }
    if (!W) throw std::runtime_error("sheet too big: " + sheet);
    Surf atlas(W, H);
    for (auto& it : items) {
      Surf img = it.rotated ? rotateCW(it.trimmed) : it.trimmed;
      uint32_t* dst = atlas.px();
      uint32_t* src = img.px();
      // Pixels are copied, not blended, so transparency arrives unchanged. The indexing takes both
      // buffers as rows without gaps, W and img.w() pixels long.
      for (int y = 0; y < img.h(); ++y)
        for (int x = 0; x < img.w(); ++x) dst[(it.y + y) * W + it.x + x] = src[y * img.w() + x];
      if (it.f->whole) {
        // The repeated edge: every pixel of the ring around the picture copies the nearest one.
        for (int y = -1; y <= img.h(); ++y)
          for (int x = -1; x <= img.w(); ++x) {
            if (x >= 0 && x < img.w() && y >= 0 && y < img.h()) continue;
            // Clamping finds the nearest picture pixel: for a 10 x 6 picture, the ring pixel (10,
            // -1) takes the colour of (9, 0).
            const int sx = std::clamp(x, 0, img.w() - 1), sy = std::clamp(y, 0, img.h() - 1);
            dst[(it.y + y) * W + it.x + x] = src[sy * img.w() + sx];
          }
      }
      // The pixels were written behind cairo's back, so it has to be told before it uses the
      // surface again.
      cairo_surface_mark_dirty(atlas.raw());
    }
    std::string png = assetsDir + "/" + sheet + ".png";
    writeFile(png, encodePng(atlas));
    // Packing order is no longer needed once the pixels are drawn; name order keeps the property
    // list steady when the layout changes.
    std::sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) { return a.f->name < b.f->name; });
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    for (auto& it : items) {
      // Here W0 and H0 are the size of the untrimmed picture and hide the sheet sizes of the same
      // names above.
      int W0 = it.f->img.w(), H0 = it.f->img.h();
      int tw = it.trimmed.w(), th = it.trimmed.h();
      // Distance from the centre of the source picture to the centre of the trimmed part, with y
      // pointing up. A 40 x 20 part at 10,5 of a 100 x 60 picture gives -20 and 15.
      double ox = (it.tx + tw / 2.0) - W0 / 2.0;
      double oy = H0 / 2.0 - (it.ty + th / 2.0);
      o << "        <key>" << xmlEscape(it.f->name) << "</key>\n        <dict>\n";
      // The size is written upright even for a turned frame, which covers th x tw pixels in the
      // sheet; a reader has to swap the sides when rotated is true.
      o << "            <key>frame</key>\n            <string>{{" << it.x << "," << it.y << "},{" << tw << "," << th
        << "}}</string>\n";
      o << "            <key>offset</key>\n            <string>{" << fmtNum(ox) << "," << fmtNum(oy) << "}</string>\n";
      o << "            <key>rotated</key>\n            <" << (it.rotated ? "true" : "false") << "/>\n";
      o << "            <key>sourceColorRect</key>\n            <string>{{" << it.tx << "," << it.ty << "},{" << tw
        << "," << th << "}}</string>\n";
      o << "            <key>sourceSize</key>\n            <string>{" << W0 << "," << H0 << "}</string>\n";
      o << "        </dict>\n";
    }
    o << "    </dict>\n    <key>metadata</key>\n    <dict>\n"
         "        <key>format</key>\n        <integer>2</integer>\n"
         "        <key>realTextureFileName</key>\n        <string>"
      << baseName(png) << "</string>\n        <key>size</key>\n        <string>{" << W << "," << H
      << "}</string>\n        <key>textureFileName</key>\n        <string>" << baseName(png)
      << "</string>\n    </dict>\n</dict>\n</plist>\n";
    writeText(assetsDir + "/" + sheet + ".plist", o.str());
  }
}

void writeFiles(const std::string& assetsDir) {
  std::set<std::string> seen;
  for (const auto& f : reg().files) {
    // Registration does not compare paths, so duplicates come to light here, after the files
    // before them have been written.
    if (!seen.insert(f.path).second) throw std::runtime_error("file registered twice: " + f.path);
    // Paths starting with "../" leave the assets folder (pictures for docs/).
    std::string p = assetsDir + "/" + f.path;
    // The picture itself decides, not the kind: an entry with an empty surface is written as text.
    if (!f.img.empty())
      writeFile(p, f.jpeg ? encodeJpeg(f.img, 88) : encodePng(f.img));
    else
      writeText(p, f.text);
  }
}

namespace {
std::string jsonStr(const std::string& s) {
  std::string o = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') o += '\\';
    o += c;
  }
  return o + "\"";
}
}  // namespace

void writeManifest(const std::string& path) {
  std::ostringstream o;
  o << "{\n  \"sheets\": [";
  // Sheets keep their load order, while the lists below are sorted so that the manifest does not
  // depend on the order of registration.
  for (size_t i = 0; i < reg().sheets.size(); ++i)
    o << (i ? ", " : "") << jsonStr(reg().sheets[i]);
  o << "],\n  \"frames\": [\n";
  // Sorting pointers avoids copying pictures and leaves the registry in its own order.
  std::vector<const FrameEntry*> fr;
  for (const auto& f : reg().frames) fr.push_back(&f);
  std::sort(fr.begin(), fr.end(), [](auto a, auto b) { return a->name < b->name; });
  for (size_t i = 0; i < fr.size(); ++i)
    o << "    {\"name\": " << jsonStr(fr[i]->name) << ", \"sheet\": " << jsonStr(fr[i]->sheet)
      << ", \"use\": " << jsonStr(fr[i]->use) << "}" << (i + 1 < fr.size() ? "," : "") << "\n";
  o << "  ],\n  \"animations\": [\n";
  // The map is already sorted by name but has no index, so k counts entries to leave out the comma
  // after the last one.
  size_t k = 0;
  for (const auto& [base, n] : reg().animations)
    o << "    {\"name\": " << jsonStr(base) << ", \"frames\": " << n << ", \"use\": " << jsonStr(reg().animationUse[base])
      << "}" << (++k < reg().animations.size() ? "," : "") << "\n";
  o << "  ],\n  \"files\": [\n";
  std::vector<const FileEntry*> fi;
  for (const auto& f : reg().files) fi.push_back(&f);
  std::sort(fi.begin(), fi.end(), [](auto a, auto b) { return a->path < b->path; });
  for (size_t i = 0; i < fi.size(); ++i)
    o << "    {\"path\": " << jsonStr(fi[i]->path) << ", \"kind\": " << jsonStr(fi[i]->kind)
      << ", \"use\": " << jsonStr(fi[i]->use) << "}" << (i + 1 < fi.size() ? "," : "") << "\n";
  o << "  ],\n  \"names\": [\n";
  auto nm = reg().names;
  // name() accepts repeated entries; the stable sort keeps those in the order they were
  // registered.
  std::stable_sort(nm.begin(), nm.end(), [](auto& a, auto& b) { return a.kind != b.kind ? a.kind < b.kind : a.name < b.name; });
  for (size_t i = 0; i < nm.size(); ++i)
    o << "    {\"kind\": " << jsonStr(nm[i].kind) << ", \"name\": " << jsonStr(nm[i].name)
      << ", \"use\": " << jsonStr(nm[i].use) << "}" << (i + 1 < nm.size() ? "," : "") << "\n";
  o << "  ]\n}\n";
  writeText(path, o.str());
}

namespace {
// A two-tone background that lets transparent parts of a picture show.
Surf checker(int w, int h) {
  return draw(w, h, [&](cairo_t* cr) {
    for (int y = 0; y < h; y += 8)
      for (int x = 0; x < w; x += 8) {
        bool d = ((x / 8) + (y / 8)) % 2;
        cairo_set_source_rgb(cr, d ? 0.78 : 0.86, d ? 0.8 : 0.88, d ? 0.84 : 0.92);
        cairo_rectangle(cr, x, y, 8, 8);
        cairo_fill(cr);
      }
  });
}

void contact(const std::string& path, const std::string& title, const std::vector<std::pair<std::string, Surf>>& items) {
  const int cell = 112, label = 26, cols = 8;
  // Rounds up: 9 items need 2 rows, which makes the sheet 40 + 2 * 138 = 316 high.
  int rows = int((items.size() + cols - 1) / cols);
  int W = cols * cell, H = 40 + rows * (cell + label);
  TextStyle ts;
  ts.size = 10;
  ts.fill = pal::ink;
  ts.outlineWidth = 0;
  ts.shadow = 0;
  TextStyle hs = ts;
  hs.size = 20;
  Surf sheet = draw(W, H, [&](cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    textAt(cr, title, W / 2.0, 20, hs);
    for (size_t i = 0; i < items.size(); ++i) {
      int cx = int(i % cols) * cell, cy = 40 + int(i / cols) * (cell + label);
      Surf bg = checker(cell - 8, cell - 8);
      cairo_set_source_surface(cr, bg.raw(), cx + 4, cy + 4);
      cairo_paint(cr);
      const Surf& s = items[i].second;
      // Shrinks to fit 100 pixels but never enlarges: 200 x 50 is drawn at half size, 16 x 16 as
      // it is.
      double f = std::min(1.0, std::min(double(cell - 12) / s.w(), double(cell - 12) / s.h()));
      cairo_save(cr);
      cairo_translate(cr, cx + cell / 2.0 - s.w() * f / 2, cy + cell / 2.0 - s.h() * f / 2);
      cairo_scale(cr, f, f);
      cairo_set_source_surface(cr, s.raw(), 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint(cr);
      cairo_restore(cr);
      std::string n = items[i].first;
      // Keeps both ends, as frame names often differ only in the number at the end; 11 + 2 + 11
      // gives 24 characters again.
      if (n.size() > 24) n = n.substr(0, 11) + ".." + n.substr(n.size() - 11);
      textAt(cr, n, cx + cell / 2.0, cy + cell + 8, ts);
    }
  });
  writeFile(path, encodePng(sheet));
}
}  // namespace

void writeContactSheets(const std::string& docsDir) {
  for (const std::string& sheet : reg().sheets) {
    std::vector<std::pair<std::string, Surf>> items;
    // Shows the untrimmed source pictures, not the packed result.
    for (const auto& f : reg().frames)
      if (f.sheet == sheet) items.push_back({f.name, f.img});
    std::string n = sheet;
    // Slashes would name subfolders; "res/UI_bg" becomes contact_res_UI_bg.png.
    std::replace(n.begin(), n.end(), '/', '_');
    if (items.empty()) continue;
    contact(docsDir + "/contact_" + n + ".png", sheet + " (" + std::to_string(items.size()) + " frames)", items);
  }
  std::vector<std::pair<std::string, Surf>> pics;
  for (const auto& f : reg().files)
    if (!f.img.empty()) pics.push_back({f.path, f.img});
  contact(docsDir + "/contact_pictures.png", "single pictures (" + std::to_string(pics.size()) + ")", pics);
}

}  // namespace ag
