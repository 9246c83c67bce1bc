/*
 * Turns a JSON layout document into a tree of nodes and a timeline. The text first becomes a tree
 * of checked descriptions (Parser fills Desc), and building starts only once the whole document
 * has passed, so a faulty one yields no half-made tree. build then makes the nodes, and doLayout
 * applies percentages and margins last, once the root has its size. The node and timeline
 * factories both go through documentFor, which keeps the last good document in g_last; there is no
 * lock on it, so calls must stay on one thread.
 */
#include "engine/ui/LayoutReader.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Json.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutComponent.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/detail/JsonCheck.h"

namespace eng::ui {
namespace {

using json = nlohmann::json;
using detail::Axis;
using detail::PictureRef;

// A new value needs a row in kinds() to be accepted from a file, a case in createFor to be made
// and one in setupKind to get its fields.
enum class Kind { NODE, LAYOUT, BUTTON, IMAGE_VIEW, TEXT, TEXT_ATLAS, CHECK_BOX, LOADING_BAR, SCROLL_VIEW, PAGE_VIEW };

// Accepted for each kind, plain nodes included. parseWidget refuses a field that is not listed, so
// a new one has to be added here or to a kind's row as well as read. "comment" is accepted but not
// read, which leaves room for notes in the file.
const std::vector<std::string> kCommonFields = {"kind",  "name",   "tag",     "position",       "margin",
                                                "size",  "anchor", "scale",   "rotation",       "opacity",
                                                "color", "visible", "z",      "cascadeOpacity", "cascadeColor",
                                                "children", "comment"};
// Accepted for each kind but Node, because build hands these settings to a Widget and a plain node
// is none.
const std::vector<std::string> kWidgetFields = {"touchEnabled", "enabled", "bright", "swallowTouches", "pressedZoom",
                                                "zoomScale"};
const std::vector<std::string> kLayoutFields = {"clipping", "backgroundColor", "backgroundOpacity", "backgroundImage",
                                                "backgroundScale9", "backgroundCapInsets"};

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct KindInfo {
  // own leaves out the common fields; they are joined in here, so a row in kinds() need not name
  // them.
  KindInfo(const char* n, Kind k, const std::vector<std::string>& own)
      : name(n), kind(k), allowed(join(kCommonFields, own)) {}
  const char* name;
  Kind kind;
  std::vector<std::string> allowed;  // the common fields and the kind's own, joined once
};

// The table is built on the first call and not changed after, so parseWidget may keep a pointer to
// a row.
const std::vector<KindInfo>& kinds() {
  static const std::vector<KindInfo> k = {
      {"Node", Kind::NODE, {}},
      {"Layout", Kind::LAYOUT, join(kWidgetFields, kLayoutFields)},
      {"Button", Kind::BUTTON, join(kWidgetFields, {"normal", "pressed", "disabled", "scale9", "capInsets", "title"})},
      {"ImageView", Kind::IMAGE_VIEW, join(kWidgetFields, {"image", "scale9", "capInsets"})},
      {"Text", Kind::TEXT, join(kWidgetFields, {"text", "font", "fontSize", "hAlign", "vAlign", "area"})},
      {"TextAtlas", Kind::TEXT_ATLAS, join(kWidgetFields, {"text", "charMap", "itemSize", "startChar"})},
      {"CheckBox", Kind::CHECK_BOX,
       join(kWidgetFields, {"background", "backgroundSelected", "cross", "backgroundDisabled", "crossDisabled",
                            "selected"})},
      {"LoadingBar", Kind::LOADING_BAR, join(kWidgetFields, {"image", "percent", "direction", "scale9", "capInsets"})},
      {"ScrollView", Kind::SCROLL_VIEW, join(join(kWidgetFields, kLayoutFields), {"direction", "innerSize"})},
      {"PageView", Kind::PAGE_VIEW, join(join(kWidgetFields, kLayoutFields), {"direction"})},
  };
  return k;
}

// One node of the tree as read from the file, checked and typed.
struct Desc {
  // An empty optional means the file said nothing, and the widget's own default is then left
  // alone. Plain members carry the default written here when the file is silent.
  Kind kind = Kind::NODE;
  std::string name;
  int tag = Node::INVALID_TAG;
  std::optional<Axis> posX, posY;
  // At most one of left and right, and one of top and bottom, is set after a successful parse.
  std::optional<float> left, right, top, bottom;
  // parseWidget sets both together, as it does posX and posY. build relies on that: it tests the
  // first of each pair and then reads both.
  std::optional<Axis> width, height;
  std::optional<Vec2> anchor;
  Vec2 scale{1, 1};
  float rotation = 0;
  int opacity = 255;
  Color3B color = Color3B::WHITE;
  bool visible = true;
  int z = 0;
  bool cascadeOpacity = true, cascadeColor = true;
  std::optional<bool> touchEnabled, enabled, bright, swallowTouches, pressedZoom;
  std::optional<float> zoomScale;
  // Keyed by the field's name in the file, such as "normal" or "cross"; setupKind asks with the
  // same names.
  std::map<std::string, PictureRef> pictures;
  bool scale9 = false;
  std::optional<Rect> capInsets;
  std::string text, font;
  float fontSize = 20;
  // 0, 1 and 2 stand for left, center, right and for top, center, bottom. setupKind casts them
  // straight to the text alignment enums, so the numbering has to agree with theirs.
  int hAlign = 0, vAlign = 0;
  std::optional<Size> area;
  bool hasTitle = false;
  std::string titleText, titleFont;
  float titleSize = 14;
  Color3B titleColor = Color3B::WHITE;
  std::string charMap;
  int itemWidth = 0, itemHeight = 0;
  char startChar = '0';
  bool selected = false;
  float percent = 0;
  bool barFromRight = false;
  std::optional<bool> clipping;
  std::optional<Color3B> bgColor;
  int bgOpacity = 255;
  bool bgScale9 = false;
  std::optional<Rect> bgCapInsets;
  std::optional<ScrollView::Direction> scrollDirection;
  std::optional<Size> innerSize;
  std::vector<Desc> children;
};

// After a successful parse timeline is not null, even when the file has none; it then holds the
// defaults of TimelineData.
struct Document {
  Desc root;
  std::shared_ptr<TimelineData> timeline;
};

// Reads and checks a layout document. Every fault stops it with a message naming where it is.
class Parser : public detail::JsonChecker {
 public:

  // The widget tree is read before the timeline because each track looks up its target in the
  // finished tree. A document without a version is read as version 1. out may be partly filled
  // when this returns false, so the caller has to drop it.
  bool parseDocument(const json& doc, Document& out) {
    if (!doc.is_object()) return fail("", "the document must be an object");
    if (!onlyFields(doc, {"version", "root", "timeline", "comment"}, "")) return false;
    if (doc.contains("version")) {
      int version = 0;
      if (!getInt(doc, "version", version, "")) return false;
      if (version != 1) return fail("version", "unsupported version " + std::to_string(version) + " (expected 1)");
    }
    if (!doc.contains("root")) return fail("", "missing \"root\"");
    if (!parseWidget(doc["root"], out.root, "root")) return false;
    out.timeline = std::make_shared<TimelineData>();
    if (doc.contains("timeline") && !parseTimeline(doc["timeline"], *out.timeline, out.root)) return false;
    return true;
  }

 private:
  bool getPicture(const json& obj, const char* key, Desc& d, const std::string& path) {
    // A missing picture is no fault. It just gets no entry in the map, and setupKind then loads
    // nothing for it.
    if (!obj.contains(key)) return true;
    PictureRef p;
    if (!pictureValue(obj[key], p, sub(path, key))) return false;
    d.pictures[key] = p;
    return true;
  }

  bool alignment(const json& obj, const char* key, const char* a, const char* b, const char* c, int& out,
                 const std::string& path) {
    if (!obj.contains(key)) return true;
    std::string s;
    if (!getString(obj, key, s, path)) return false;
    if (s == a) {
      out = 0;
    } else if (s == b) {
      out = 1;
    } else if (s == c) {
      out = 2;
    } else {
      return fail(sub(path, key), "expected \"" + std::string(a) + "\", \"" + b + "\" or \"" + c + "\"");
    }
    return true;
  }

  // --- widgets -------------------------------------------------------------------------------

  bool parseWidget(const json& w, Desc& d, const std::string& path) {
    if (!w.is_object()) return fail(path, "expected a widget object, got " + typeName(w));
    if (!w.contains("kind")) return fail(path, "missing \"kind\"");
    if (!w["kind"].is_string()) return fail(sub(path, "kind"), "expected a string");
    std::string kindName = w["kind"].get<std::string>();
    const KindInfo* info = nullptr;
    for (const auto& k : kinds())
      if (kindName == k.name) info = &k;
    if (!info) return fail(sub(path, "kind"), "unknown widget kind \"" + kindName + "\"");
    d.kind = info->kind;
    // Refusing foreign fields at this point lets parseKindFields read the fields of different
    // kinds without asking which kind it has: a "text" on a Layout does not get that far.
    if (!onlyFields(w, info->allowed, path)) return false;

    if (!getString(w, "name", d.name, path) || !getInt(w, "tag", d.tag, path)) return false;
    if (w.contains("position")) {
      Axis x, y;
      if (!axisPair(w["position"], x, y, sub(path, "position"))) return false;
      d.posX = x;
      d.posY = y;
    }
    if (w.contains("margin")) {
      const json& m = w["margin"];
      std::string mp = sub(path, "margin");
      if (!m.is_object()) return fail(mp, "expected an object with left, right, top or bottom");
      if (!onlyFields(m, {"left", "right", "top", "bottom"}, mp)) return false;
      // An absent edge leaves its optional empty, which differs from a margin of 0: the latter
      // still pins the node to the parent's edge.
      auto edge = [&](const char* key, std::optional<float>& out) {
        if (!m.contains(key)) return true;
        float f = 0;
        if (!numberValue(m[key], f, sub(mp, key))) return false;
        out = f;
        return true;
      };
      if (!edge("left", d.left) || !edge("right", d.right) || !edge("top", d.top) || !edge("bottom", d.bottom))
        return false;
      // refreshLayout looks at left first and would pass over right without a word, so the pair is
      // refused here.
      if (d.left && d.right) return fail(mp, "give left or right, not both");
      if (d.top && d.bottom) return fail(mp, "give top or bottom, not both");
    }
    if (w.contains("size")) {
      Axis x, y;
      if (!axisPair(w["size"], x, y, sub(path, "size"))) return false;
      if (x.value < 0 || y.value < 0) return fail(sub(path, "size"), "a size cannot be negative");
      d.width = x;
      d.height = y;
    }
    if (w.contains("anchor")) {
      Vec2 a;
      if (!vec2Value(w["anchor"], a, sub(path, "anchor"))) return false;
      d.anchor = a;
    }
    if (w.contains("scale") && !scaleValue(w["scale"], d.scale, sub(path, "scale"))) return false;
    if (!getNumber(w, "rotation", d.rotation, path)) return false;
    if (w.contains("opacity") && !byteValue(w["opacity"], d.opacity, sub(path, "opacity"))) return false;
    if (w.contains("color") && !colorValue(w["color"], d.color, sub(path, "color"))) return false;
    if (!getBool(w, "visible", d.visible, path) || !getInt(w, "z", d.z, path)) return false;
    if (!getBool(w, "cascadeOpacity", d.cascadeOpacity, path) || !getBool(w, "cascadeColor", d.cascadeColor, path))
      return false;
    if (!getOptBool(w, "touchEnabled", d.touchEnabled, path) || !getOptBool(w, "enabled", d.enabled, path) ||
        !getOptBool(w, "bright", d.bright, path) || !getOptBool(w, "swallowTouches", d.swallowTouches, path) ||
        !getOptBool(w, "pressedZoom", d.pressedZoom, path))
      return false;
    if (w.contains("zoomScale")) {
      float z = 0;
      if (!getNumber(w, "zoomScale", z, path)) return false;
      d.zoomScale = z;
    }
    if (!parseKindFields(w, d, path)) return false;

    if (w.contains("children")) {
      const json& c = w["children"];
      std::string cp = sub(path, "children");
      if (!c.is_array()) return fail(cp, "expected an array of widgets");
      // Sized once up front: the recursive calls fill the elements in place through references,
      // which growth of the vector would break.
      d.children.resize(c.size());
      for (size_t i = 0; i < c.size(); ++i) {
        std::string ip = cp + "[" + std::to_string(i) + "]";
        if (!parseWidget(c[i], d.children[i], ip)) return false;
        // build casts each page to Widget without a check, so a plain node must not get through.
        // The child's kind is known only after it has been parsed.
        if (d.kind == Kind::PAGE_VIEW && d.children[i].kind == Kind::NODE)
          return fail(ip, "the pages of a PageView must be widgets, not plain nodes");
      }
    }
    return true;
  }

  bool parseKindFields(const json& w, Desc& d, const std::string& path) {
    // A new picture field has to be added to this list, to its kind's row in kinds() and to
    // setupKind.
    for (const char* key : {"normal", "pressed", "disabled", "image", "background", "backgroundSelected", "cross",
                            "backgroundDisabled", "crossDisabled", "backgroundImage"})
      if (!getPicture(w, key, d, path)) return false;
    if (!getBool(w, "scale9", d.scale9, path)) return false;
    if (w.contains("capInsets")) {
      Rect r;
      if (!rectValue(w["capInsets"], r, sub(path, "capInsets"))) return false;
      d.capInsets = r;
    }
    if (!getString(w, "text", d.text, path) || !getString(w, "font", d.font, path) ||
        !getNumber(w, "fontSize", d.fontSize, path))
      return false;
    if (w.contains("fontSize") && d.fontSize <= 0) return fail(sub(path, "fontSize"), "must be above 0");
    if (!alignment(w, "hAlign", "left", "center", "right", d.hAlign, path) ||
        !alignment(w, "vAlign", "top", "center", "bottom", d.vAlign, path))
      return false;
    if (w.contains("area")) {
      Size s;
      if (!sizeValue(w["area"], s, sub(path, "area"))) return false;
      d.area = s;
    }
    if (w.contains("title")) {
      const json& t = w["title"];
      std::string tp = sub(path, "title");
      if (!t.is_object()) return fail(tp, "expected an object with text, font, size and color");
      if (!onlyFields(t, {"text", "font", "size", "color"}, tp)) return false;
      // Presence alone counts: an empty title object still makes setupKind set font, size, colour
      // and text, with their defaults.
      d.hasTitle = true;
      if (!getString(t, "text", d.titleText, tp) || !getString(t, "font", d.titleFont, tp) ||
          !getNumber(t, "size", d.titleSize, tp))
        return false;
      if (t.contains("color") && !colorValue(t["color"], d.titleColor, sub(tp, "color"))) return false;
    }
    if (d.kind == Kind::TEXT_ATLAS) {
      if (!getString(w, "charMap", d.charMap, path)) return false;
      if (w.contains("itemSize")) {
        float f[2];
        if (!numbers(w["itemSize"], 2, f, sub(path, "itemSize"))) return false;
        // The cast drops fractions before the test: 12.9 becomes 12, while 0.5 becomes 0 and is
        // refused.
        d.itemWidth = static_cast<int>(f[0]);
        d.itemHeight = static_cast<int>(f[1]);
        if (d.itemWidth <= 0 || d.itemHeight <= 0) return fail(sub(path, "itemSize"), "glyph sizes must be above 0");
      }
      std::string start;
      if (!getString(w, "startChar", start, path)) return false;
      if (w.contains("startChar")) {
        // size counts bytes, so a character that takes several bytes in UTF-8 is refused too. The
        // test has to sit inside the contains check, since start is empty when the field is
        // absent.
        if (start.size() != 1) return fail(sub(path, "startChar"), "expected one character");
        d.startChar = start[0];
      }
      // A bad itemSize has already failed above; this catches a charMap given without one, where
      // both sizes are still 0.
      if (!d.charMap.empty() && (d.itemWidth <= 0 || d.itemHeight <= 0))
        return fail(path, "a TextAtlas with a charMap needs \"itemSize\"");
    }
    if (!getBool(w, "selected", d.selected, path) || !getNumber(w, "percent", d.percent, path)) return false;
    if (w.contains("percent") && (d.percent < 0 || d.percent > 100))
      return fail(sub(path, "percent"), "expected 0 to 100");
    if (w.contains("direction")) {
      std::string s;
      std::string dp = sub(path, "direction");
      if (!getString(w, "direction", s, path)) return false;
      // The word means different things by kind: a loading bar takes a side, the scrolling kinds
      // an axis. The lists in kinds() have already kept direction away from the others.
      if (d.kind == Kind::LOADING_BAR) {
        if (s != "left" && s != "right") return fail(dp, "expected \"left\" or \"right\"");
        d.barFromRight = s == "right";
      } else {
        static const std::map<std::string, ScrollView::Direction> dirs = {
            {"none", ScrollView::Direction::NONE},
            {"vertical", ScrollView::Direction::VERTICAL},
            {"horizontal", ScrollView::Direction::HORIZONTAL},
            {"both", ScrollView::Direction::BOTH}};
        auto it = dirs.find(s);
        bool pageOk = s == "horizontal" || s == "vertical";
        if (it == dirs.end() || (d.kind == Kind::PAGE_VIEW && !pageOk))
          return fail(dp, d.kind == Kind::PAGE_VIEW ? "expected \"horizontal\" or \"vertical\""
                                                    : "expected \"none\", \"vertical\", \"horizontal\" or \"both\"");
        d.scrollDirection = it->second;
      }
    }
    if (w.contains("innerSize")) {
      Size s;
      if (!sizeValue(w["innerSize"], s, sub(path, "innerSize"))) return false;
      d.innerSize = s;
    }
    if (!getOptBool(w, "clipping", d.clipping, path)) return false;
    if (w.contains("backgroundColor")) {
      Color3B c;
      if (!colorValue(w["backgroundColor"], c, sub(path, "backgroundColor"))) return false;
      d.bgColor = c;
    }
    if (w.contains("backgroundOpacity") && !byteValue(w["backgroundOpacity"], d.bgOpacity, sub(path, "backgroundOpacity")))
      return false;
    if (!getBool(w, "backgroundScale9", d.bgScale9, path)) return false;
    if (w.contains("backgroundCapInsets")) {
      Rect r;
      if (!rectValue(w["backgroundCapInsets"], r, sub(path, "backgroundCapInsets"))) return false;
      d.bgCapInsets = r;
    }
    return true;
  }

  // --- timeline ------------------------------------------------------------------------------

  static const Desc* findByName(const Desc& d, const std::string& name) {
    // Goes depth first, a node before its children, and stops at the first match. Among widgets
    // that share a name, the first one in that order decides which kind parseTimeline sees.
    if (d.name == name) return &d;
    for (const auto& c : d.children)
      if (const Desc* f = findByName(c, name)) return f;
    return nullptr;
  }

  bool parseTimeline(const json& t, TimelineData& out, const Desc& root) {
    const std::string path = "timeline";
    if (!t.is_object()) return fail(path, "expected an object");
    if (!onlyFields(t, {"fps", "duration", "animations", "tracks", "comment"}, path)) return false;
    if (!getNumber(t, "fps", out.fps, path)) return false;
    if (out.fps <= 0) return fail(sub(path, "fps"), "must be above 0");
    // A lower bound, not the final word: animation ends and last keys stretch it. With 30 here, an
    // animation ending at 45 and a last key at 60, the result is 60.
    int duration = 0;
    if (!getInt(t, "duration", duration, path)) return false;
    if (duration < 0) return fail(sub(path, "duration"), "cannot be negative");

    if (t.contains("animations")) {
      const json& a = t["animations"];
      std::string ap = sub(path, "animations");
      if (!a.is_array()) return fail(ap, "expected an array");
      std::set<std::string> seen;
      for (size_t i = 0; i < a.size(); ++i) {
        std::string ip = ap + "[" + std::to_string(i) + "]";
        const json& e = a[i];
        if (!e.is_object()) return fail(ip, "expected {\"name\", \"start\", \"end\"}");
        if (!onlyFields(e, {"name", "start", "end", "comment"}, ip)) return false;
        AnimationInfo info;
        if (!e.contains("name") || !e.contains("start") || !e.contains("end"))
          return fail(ip, "an animation needs \"name\", \"start\" and \"end\"");
        if (!getString(e, "name", info.name, ip) || !getInt(e, "start", info.startIndex, ip) ||
            !getInt(e, "end", info.endIndex, ip))
          return false;
        if (info.name.empty()) return fail(sub(ip, "name"), "cannot be empty");
        if (!seen.insert(info.name).second) return fail(sub(ip, "name"), "animation \"" + info.name + "\" repeats");
        if (info.startIndex < 0 || info.endIndex < info.startIndex)
          return fail(ip, "needs 0 <= start <= end");
        duration = std::max(duration, info.endIndex);
        out.animations.push_back(info);
      }
    }

    if (t.contains("tracks")) {
      const json& tr = t["tracks"];
      std::string tp = sub(path, "tracks");
      if (!tr.is_array()) return fail(tp, "expected an array");
      // Pairs of target and property. Two track objects may name the same target as long as they
      // give different properties, say position in one and opacity in the other.
      std::set<std::pair<std::string, int>> seen;
      static const std::vector<std::pair<const char*, TimelineData::Property>> props = {
          {"position", TimelineData::Property::POSITION}, {"scale", TimelineData::Property::SCALE},
          {"rotation", TimelineData::Property::ROTATION}, {"opacity", TimelineData::Property::OPACITY},
          {"color", TimelineData::Property::COLOR},       {"visible", TimelineData::Property::VISIBLE},
          {"image", TimelineData::Property::IMAGE}};
      for (size_t i = 0; i < tr.size(); ++i) {
        std::string ip = tp + "[" + std::to_string(i) + "]";
        const json& e = tr[i];
        if (!e.is_object()) return fail(ip, "expected a track object");
        if (!onlyFields(e, {"target", "position", "scale", "rotation", "opacity", "color", "visible", "image",
                            "comment"},
                        ip))
          return false;
        std::string target;
        if (!e.contains("target")) return fail(ip, "missing \"target\"");
        if (!getString(e, "target", target, ip)) return false;
        const Desc* node = findByName(root, target);
        if (!node) return fail(sub(ip, "target"), "no widget named \"" + target + "\" in the tree");
        // One track object can hold several properties; each becomes a Track of its own with the
        // same target, in the order of props and not that of the file.
        for (const auto& [key, prop] : props) {
          if (!e.contains(key)) continue;
          std::string kp = sub(ip, key);
          if (prop == TimelineData::Property::IMAGE && node->kind != Kind::IMAGE_VIEW && node->kind != Kind::BUTTON)
            return fail(kp, "image keys need an ImageView or Button target, \"" + target + "\" is neither");
          if (!seen.insert({target, static_cast<int>(prop)}).second)
            return fail(kp, "\"" + target + "\" already has " + key + " keys");
          TimelineData::Track track;
          track.target = target;
          track.property = prop;
          if (!parseKeys(e[key], prop, track.keys, kp)) return false;
          // An empty key list is accepted and its track kept, but it has no last key to read.
          // Since keys come in rising order, the last one has the highest frame.
          if (!track.keys.empty()) duration = std::max(duration, track.keys.back().frame);
          out.tracks.push_back(std::move(track));
        }
      }
    }
    out.duration = duration;
    return true;
  }

  bool parseKeys(const json& keys, TimelineData::Property prop, std::vector<TimelineData::Key>& out,
                 const std::string& path) {
    using P = TimelineData::Property;
    if (!keys.is_array()) return fail(path, "expected an array of keyframes");
    for (size_t i = 0; i < keys.size(); ++i) {
      std::string ip = path + "[" + std::to_string(i) + "]";
      const json& k = keys[i];
      if (!k.is_object()) return fail(ip, "expected {\"frame\", \"value\"}");
      if (!onlyFields(k, {"frame", "value", "ease", "rate"}, ip)) return false;
      if (!k.contains("frame") || !k.contains("value")) return fail(ip, "a keyframe needs \"frame\" and \"value\"");
      TimelineData::Key key;
      if (!getInt(k, "frame", key.frame, ip)) return false;
      if (key.frame < 0) return fail(sub(ip, "frame"), "cannot be negative");
      // Strictly rising, so two keys on one frame are refused. out starts empty for each track,
      // and thus the first key has nothing to compare with.
      if (!out.empty() && key.frame <= out.back().frame)
        return fail(sub(ip, "frame"), "keyframes must come in increasing frame order");
      const json& v = k["value"];
      std::string vp = sub(ip, "value");
      // v is filled from index 0 by property: x and y for position and scale, one number for
      // rotation and opacity, three for colour, 1 or 0 for visible. Slots a property does not use
      // keep their defaults. An image key uses image and imageType in place of v.
      switch (prop) {
        case P::POSITION: {
          Axis x, y;
          if (!axisPair(v, x, y, vp)) return false;
          key.v[0] = x.value;
          key.v[1] = y.value;
          key.percent[0] = x.percent;
          key.percent[1] = y.percent;
          break;
        }
        case P::SCALE: {
          Vec2 s;
          if (!scaleValue(v, s, vp)) return false;
          key.v[0] = s.x;
          key.v[1] = s.y;
          break;
        }
        case P::ROTATION:
          if (!numberValue(v, key.v[0], vp)) return false;
          break;
        case P::OPACITY: {
          int o = 0;
          if (!byteValue(v, o, vp)) return false;
          key.v[0] = static_cast<float>(o);
          break;
        }
        case P::COLOR: {
          Color3B c;
          if (!colorValue(v, c, vp)) return false;
          key.v[0] = c.r;
          key.v[1] = c.g;
          key.v[2] = c.b;
          break;
        }
        case P::VISIBLE:
          if (!v.is_boolean()) return fail(vp, "expected true or false, got " + typeName(v));
          key.v[0] = v.get<bool>() ? 1.0f : 0.0f;
          break;
        case P::IMAGE: {
          PictureRef p;
          if (!pictureValue(v, p, vp)) return false;
          key.image = p.name;
          key.imageType = p.type;
          break;
        }
      }
      if (!getEasing(k, key.ease, ip)) return false;
      out.push_back(key);
    }
    return true;
  }
};

// --- building --------------------------------------------------------------------------------

Node* createFor(const Desc& d) {
  switch (d.kind) {
    case Kind::NODE: return Node::create();
    case Kind::LAYOUT: return Layout::create();
    case Kind::BUTTON: return Button::create();
    case Kind::IMAGE_VIEW: return ImageView::create();
    case Kind::TEXT: return Text::create();
    case Kind::TEXT_ATLAS: return TextAtlas::create();
    case Kind::CHECK_BOX: return CheckBox::create();
    case Kind::LOADING_BAR: return LoadingBar::create();
    case Kind::SCROLL_VIEW: return ScrollView::create();
    case Kind::PAGE_VIEW: return PageView::create();
  }
  // Reached only by a value outside the enum. build passes the null on; a child is then left out,
  // and a root makes createNodeFromString return null.
  return nullptr;
}

// Null when the file gave no such picture. The pointer leads into d.pictures, so it holds only as
// long as the description does.
const PictureRef* picture(const Desc& d, const char* key) {
  auto it = d.pictures.find(key);
  return it == d.pictures.end() ? nullptr : &it->second;
}

// node must be the one createFor made for this same d: the casts below rest on d.kind alone and
// are unchecked. Fields shared by the kinds, such as size and position, are left to build.
void setupKind(Node* node, const Desc& d) {
  auto pic = [&](const char* key) { return picture(d, key); };
  switch (d.kind) {
    case Kind::NODE: break;
    case Kind::BUTTON: {
      auto* b = static_cast<Button*>(node);
      if (d.capInsets) b->setCapInsets(*d.capInsets);
      b->setScale9Enabled(d.scale9);
      if (const PictureRef* p = pic("normal")) b->loadTextureNormal(p->name, p->type);
      if (const PictureRef* p = pic("pressed")) b->loadTexturePressed(p->name, p->type);
      if (const PictureRef* p = pic("disabled")) b->loadTextureDisabled(p->name, p->type);
      if (d.hasTitle) {
        b->setTitleFontName(d.titleFont);
        b->setTitleFontSize(d.titleSize);
        b->setTitleColor(d.titleColor);
        b->setTitleText(d.titleText);
      }
      break;
    }
    case Kind::IMAGE_VIEW: {
      auto* v = static_cast<ImageView*>(node);
      if (d.capInsets) v->setCapInsets(*d.capInsets);
      v->setScale9Enabled(d.scale9);
      if (const PictureRef* p = pic("image")) v->loadTexture(p->name, p->type);
      break;
    }
    case Kind::TEXT: {
      auto* t = static_cast<Text*>(node);
      t->setFontName(d.font);
      t->setFontSize(d.fontSize);
      t->setTextHorizontalAlignment(static_cast<TextHAlignment>(d.hAlign));
      t->setTextVerticalAlignment(static_cast<TextVAlignment>(d.vAlign));
      if (d.area) t->setTextAreaSize(*d.area);
      t->setString(d.text);
      break;
    }
    case Kind::TEXT_ATLAS: {
      auto* t = static_cast<TextAtlas*>(node);
      t->setProperty(d.text, d.charMap, d.itemWidth, d.itemHeight, std::string(1, d.startChar));
      break;
    }
    case Kind::CHECK_BOX: {
      auto* c = static_cast<CheckBox*>(node);
      if (const PictureRef* p = pic("background")) c->loadTextureBackGround(p->name, p->type);
      if (const PictureRef* p = pic("backgroundSelected")) c->loadTextureBackGroundSelected(p->name, p->type);
      if (const PictureRef* p = pic("cross")) c->loadTextureFrontCross(p->name, p->type);
      if (const PictureRef* p = pic("backgroundDisabled")) c->loadTextureBackGroundDisabled(p->name, p->type);
      if (const PictureRef* p = pic("crossDisabled")) c->loadTextureFrontCrossDisabled(p->name, p->type);
      c->setSelected(d.selected);
      break;
    }
    case Kind::LOADING_BAR: {
      auto* b = static_cast<LoadingBar*>(node);
      if (d.capInsets) b->setCapInsets(*d.capInsets);
      b->setScale9Enabled(d.scale9);
      if (const PictureRef* p = pic("image")) b->loadTexture(p->name, p->type);
      b->setDirection(d.barFromRight ? LoadingBar::Direction::RIGHT : LoadingBar::Direction::LEFT);
      b->setPercent(d.percent);
      break;
    }
    // The scrolling kinds are Layouts too and share its background and clipping fields.
    case Kind::LAYOUT:
    case Kind::SCROLL_VIEW:
    case Kind::PAGE_VIEW: {
      auto* l = static_cast<Layout*>(node);
      if (d.clipping) l->setClippingEnabled(*d.clipping);
      // backgroundOpacity counts only along with a colour, since SOLID is what makes Layout::draw
      // paint.
      if (d.bgColor) {
        l->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        l->setBackGroundColor(*d.bgColor);
        l->setBackGroundColorOpacity(static_cast<uint8_t>(d.bgOpacity));
      }
      // Insets and the nine-slice flag go in before the picture. Set afterwards, each could make
      // Layout create the picture a second time; in this order it is created once.
      if (d.bgCapInsets) l->setBackGroundImageCapInsets(*d.bgCapInsets);
      l->setBackGroundImageScale9Enabled(d.bgScale9);
      if (const PictureRef* p = pic("backgroundImage")) l->setBackGroundImage(p->name, p->type);
      // A Layout cannot get here with a direction, as its row in kinds() does not list that field,
      // so the cast meets only a ScrollView or PageView.
      if (d.scrollDirection) static_cast<ScrollView*>(node)->setDirection(*d.scrollDirection);
      break;
    }
  }
}

// Makes the node and, by recursion, its children, and returns it without a parent. Percentages and
// margins are only recorded in a LayoutComponent here, because they need the parent's final size;
// the caller has to run doLayout on the root once the tree stands.
Node* build(const Desc& d) {
  Node* node = createFor(d);
  if (!node) return nullptr;
  auto* widget = dynamic_cast<Widget*>(node);
  // The kind's own fields come before the common ones: loading a picture can change the content
  // size, and a size given in the file has to win.
  setupKind(node, d);

  if (d.anchor) node->setAnchorPoint(*d.anchor);
  if (d.width) {
    // Otherwise a widget such as ImageView would go on taking its size from its picture, and the
    // size from the file would be lost.
    if (widget) widget->ignoreContentAdaptWithSize(false);
    // Starts from the present size, so an axis given as a fraction keeps it until doLayout. A
    // width of 0.5 with a height of 40 sets the height now; under a parent 960 wide, refreshLayout
    // later makes the width 480.
    Size s = node->getContentSize();
    if (!d.width->percent) s.width = d.width->value;
    if (!d.height->percent) s.height = d.height->value;
    node->setContentSize(s);
    if (d.width->percent) LayoutComponent::bind(node)->setPercentWidth(d.width->value);
    if (d.height->percent) LayoutComponent::bind(node)->setPercentHeight(d.height->value);
  }
  if (d.kind == Kind::SCROLL_VIEW && d.innerSize) static_cast<ScrollView*>(node)->setInnerContainerSize(*d.innerSize);

  Vec2 p;
  if (d.posX) {
    if (d.posX->percent) {
      LayoutComponent::bind(node)->setPercentPositionX(d.posX->value);
    } else {
      p.x = d.posX->value;
    }
    if (d.posY->percent) {
      LayoutComponent::bind(node)->setPercentPositionY(d.posY->value);
    } else {
      p.y = d.posY->value;
    }
  }
  node->setPosition(p);
  // A margin beats the position on its axis in refreshLayout, so a file may give both, and the
  // position then has no effect there once the node is laid out under a parent.
  if (d.left) LayoutComponent::bind(node)->setLeftMargin(*d.left);
  if (d.right) LayoutComponent::bind(node)->setRightMargin(*d.right);
  if (d.top) LayoutComponent::bind(node)->setTopMargin(*d.top);
  if (d.bottom) LayoutComponent::bind(node)->setBottomMargin(*d.bottom);

  node->setName(d.name);
  node->setTag(d.tag);
  node->setScale(d.scale.x, d.scale.y);
  node->setRotation(d.rotation);
  node->setCascadeOpacityEnabled(d.cascadeOpacity);
  node->setCascadeColorEnabled(d.cascadeColor);
  node->setOpacity(static_cast<uint8_t>(d.opacity));
  node->setColor(d.color);
  node->setVisible(d.visible);
  // addChild below passes z again for an ordinary child, but a root or a page gets it from this
  // line alone.
  node->setLocalZOrder(d.z);

  if (widget) {
    if (d.touchEnabled) widget->setTouchEnabled(*d.touchEnabled);
    if (d.swallowTouches) widget->setSwallowTouches(*d.swallowTouches);
    if (d.enabled) widget->setEnabled(*d.enabled);
    if (d.bright) widget->setBright(*d.bright);
    if (d.zoomScale) widget->setZoomScale(*d.zoomScale);
    if (d.pressedZoom) widget->setPressedActionEnabled(*d.pressedZoom);
  }

  for (const Desc& c : d.children) {
    Node* child = build(c);
    if (!child) continue;
    if (d.kind == Kind::PAGE_VIEW) {
      static_cast<PageView*>(node)->addPage(static_cast<Widget*>(child));
    } else {
      node->addChild(child, c.z);
    }
  }
  return node;
}

// Broken JSON and a document that breaks the rules both end in false, logged with the source's
// name. The parser stops at its first fault, so one run reports one message.
bool readDocument(const std::string& text, const std::string& source, Document& out) {
  json doc;
  std::string err;
  if (!parseJson(text, doc, &err)) {
    eng::log("layout %s: bad JSON: %s", source.c_str(), err.c_str());
    return false;
  }
  Parser parser;
  if (!parser.parseDocument(doc, out)) {
    eng::log("layout %s: %s", source.c_str(), parser.error.c_str());
    return false;
  }
  return true;
}

// The last document read: a screen asks for a file's widget tree and then for its timeline,
// and the second asking finds the same text already read. Only a document read without fault is
// kept, so a faulty one is refused (and said) each time, as before.
struct LastDocument {
  std::string source;
  std::string text;
  std::shared_ptr<const Document> doc;
};
LastDocument g_last;

// The caller shares ownership, so its document stays alive when a later call replaces the one in
// g_last. It is const because the next caller may get the same one.
std::shared_ptr<const Document> documentFor(const std::string& text, const std::string& source) {
  // Both the name and the text have to match: a file changed since the last call has other text
  // and is parsed afresh.
  if (g_last.doc && g_last.source == source && g_last.text == text) return g_last.doc;
  // Dropped before parsing, so a failure leaves no document behind. source and text keep their old
  // values then, which does not matter because the test above looks at doc first.
  g_last.doc = nullptr;
  auto doc = std::make_shared<Document>();
  if (!readDocument(text, source, *doc)) return nullptr;
  g_last.source = source;
  g_last.text = text;
  g_last.doc = doc;
  return doc;
}

// Gives back the resolved name in file as well, since the callers use it as the source, for
// messages and for the lookup in g_last. The text is fetched on each call; what g_last spares is
// the parsing.
bool readFile(const std::string& name, std::string& file, std::string& text) {
  file = LayoutReader::resolveFileName(name);
  if (!FileUtils::getInstance().getStringFromFile(file, text)) {
    eng::log("layout %s: cannot read the file (asked for \"%s\")", file.c_str(), name.c_str());
    return false;
  }
  return true;
}

}  // namespace

// A name ending in ".json" is used as it is, path and all. Another name loses its folders and its
// last extension and is looked for in ui/: "old/Shop.dat" becomes "ui/Shop.json", and
// "menu.v2.dat" becomes "ui/menu.v2.json".
std::string LayoutReader::resolveFileName(const std::string& name) {
  auto ends = [&](const char* suffix) {
    std::string s(suffix);
    // The length test comes first, as the unsigned subtraction would wrap round on a shorter name.
    return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
  };
  if (ends(".json")) return name;
  std::string base = name;
  auto slash = base.find_last_of('/');
  if (slash != std::string::npos) base = base.substr(slash + 1);
  auto dot = base.find_last_of('.');
  // A dot in first place starts the name rather than an extension, so ".hud" becomes
  // "ui/.hud.json".
  if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
  return "ui/" + base + ".json";
}

Node* LayoutReader::createNodeFromString(const std::string& text, const std::string& source) {
  const std::shared_ptr<const Document> doc = documentFor(text, source);
  if (!doc) return nullptr;
  Node* root = build(doc->root);
  if (!root) return nullptr;
  // The root takes the visible size whatever the file gave it. This has to come before doLayout,
  // which measures the children's fractions and margins against it. The root has no parent yet, so
  // its own component does nothing until a later doLayout with the root under a parent.
  root->setContentSize(Director::getInstance()->getVisibleSize());
  doLayout(root);
  return root;
}

// A fault anywhere in the document, the widget tree included, gives null here too, since both
// halves are checked together.
Timeline* LayoutReader::createTimelineFromString(const std::string& text, const std::string& source) {
  const std::shared_ptr<const Document> doc = documentFor(text, source);
  if (!doc) return nullptr;
  // Calls that find the document in g_last pass on the same timeline data, so it has to be treated
  // as read-only.
  return Timeline::create(doc->timeline);
}

Node* LayoutReader::createNode(const std::string& name) {
  std::string file, text;
  if (!readFile(name, file, text)) return nullptr;
  return createNodeFromString(text, file);
}

// Names that resolve to the same file, such as "Shop.dat" and "ui/Shop.json", share one parsed
// document with createNode.
Timeline* LayoutReader::createTimeline(const std::string& name) {
  std::string file, text;
  if (!readFile(name, file, text)) return nullptr;
  return createTimelineFromString(text, file);
}

}  // namespace eng::ui
