/*
 * Turns the JSON text of an armature file into checked data and works out bone poses from it.
 * parseArmatureFile decodes the text and hands it to a parser that goes through armatures, their
 * bones and then their movements, giving up at the first fault. Bones must be complete before
 * movements, because tracks are indexed by bone and keyframes start from rest values. poseAt later
 * reads the result and relies on what the parser checked, above all that the keyframes of a track
 * strictly increase in frame.
 */
#include "engine/armature/ArmatureData.h"

#include <algorithm>
#include <set>

#include "engine/platform/Json.h"
#include "engine/ui/detail/JsonCheck.h"

namespace eng {

// Linear search that gives -1 for an unknown name. While a file is being parsed it sees only the
// bones added so far, which the parser uses to find repeats and to force parents first.
int ArmatureData::boneIndex(const std::string& n) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == n) return static_cast<int>(i);
  return -1;
}

int ArmatureData::movementIndex(const std::string& n) const {
  for (size_t i = 0; i < movements.size(); ++i)
    if (movements[i].name == n) return static_cast<int>(i);
  return -1;
}

// `bone` must be a valid index into bones, as it is not checked. `display` may be null when the
// caller wants only the transform.
BoneTransform ArmatureData::poseAt(const MovementData& movement, size_t bone, double frame, int* display) const {
  const BoneData& b = bones[bone];
  const std::vector<BoneKeyframe>* keys = bone < movement.tracks.size() ? &movement.tracks[bone] : nullptr;
  // A bone the movement does not key stays in its rest pose, and a track list shorter than the
  // bones counts as unkeyed.
  if (!keys || keys->empty()) {
    if (display) *display = b.display;
    return b.rest;
  }
  const auto& k = *keys;
  // Before its first key a bone holds that key, not the rest pose. A single key holds for the
  // whole movement.
  if (frame <= k.front().frame || k.size() == 1) {
    if (display) *display = k.front().display;
    return k.front().transform;
  }
  // From here on the frame lies strictly between the first and last keys, so the search below can
  // return neither begin() nor end() and both neighbours exist.
  if (frame >= k.back().frame) {
    if (display) *display = k.back().display;
    return k.back().transform;
  }
  // Finds the first key after `frame`. With keys at 0, 10 and 20, frame 10 gives hi = 20 and lo =
  // 10, so a frame exactly on a key takes that key's own values.
  auto it = std::upper_bound(k.begin(), k.end(), frame, [](double f, const BoneKeyframe& key) { return f < key.frame; });
  const BoneKeyframe& hi = *it;
  const BoneKeyframe& lo = *(it - 1);
  // Strictly increasing frames keep the divisor above zero. Between keys 10 and 20, frame 12.5
  // gives 0.25.
  float raw = static_cast<float>((frame - lo.frame) / (hi.frame - lo.frame));
  float t = lo.ease.apply(raw);
  // Does not clamp, so an ease result outside 0..1 carries the value past the keys.
  auto mix = [t](float a, float c) { return a + (c - a) * t; };
  BoneTransform out;
  out.position = Vec2(mix(lo.transform.position.x, hi.transform.position.x),
                      mix(lo.transform.position.y, hi.transform.position.y));
  out.scale = Vec2(mix(lo.transform.scale.x, hi.transform.scale.x), mix(lo.transform.scale.y, hi.transform.scale.y));
  // Angles mix as plain numbers, not by the shorter way round: halfway from 350 to 10 is 180. Keys
  // may therefore use values beyond 360 to make full turns.
  out.rotation = mix(lo.transform.rotation, hi.transform.rotation);
  out.opacity = mix(lo.transform.opacity, hi.transform.opacity);
  // Pictures do not blend; the lower key's picture stays until the next key is reached.
  if (display) *display = lo.display;
  return out;
}

namespace {

using json = nlohmann::json;

// Each step returns false as soon as a check fails, and the message is left in `error` for
// parseArmatureFile. The path passed down, such as armatures[0].bones[2], tells the message where
// the fault lies.
class ArmatureParser : public ui::detail::JsonChecker {
 public:
  // Fills `out` while it goes, so after a false return `out` may hold part of the file and should
  // be dropped.
  bool parse(const json& doc, const std::string& folder, ArmatureFileData& out) {
    if (!doc.is_object()) return fail("", "the document must be an object");
    if (!onlyFields(doc, {"version", "atlases", "armatures", "comment"}, "")) return false;
    if (doc.contains("version")) {
      int version = 0;
      if (!getInt(doc, "version", version, "")) return false;
      if (version != 1) return fail("version", "unsupported version " + std::to_string(version) + " (expected 1)");
    }
    if (doc.contains("atlases")) {
      const json& a = doc["atlases"];
      if (!a.is_array()) return fail("atlases", "expected an array of atlas names");
      for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].is_string() || a[i].get<std::string>().empty())
          return fail("atlases[" + std::to_string(i) + "]", "expected a non-empty string");
        // The folder is put in front as it is, so it must be empty or end in a slash: "anim/" and
        // "hero.plist" give "anim/hero.plist".
        out.atlases.push_back(folder + a[i].get<std::string>());
      }
    }
    if (!doc.contains("armatures")) return fail("", "missing \"armatures\"");
    const json& arms = doc["armatures"];
    if (!arms.is_array() || arms.empty()) return fail("armatures", "expected a non-empty array");
    // Catches repeats within this one file only; the same name in different files is left to the
    // caller.
    std::set<std::string> names;
    for (size_t i = 0; i < arms.size(); ++i) {
      auto data = std::make_shared<ArmatureData>();
      std::string path = "armatures[" + std::to_string(i) + "]";
      if (!parseArmature(arms[i], *data, path)) return false;
      if (!names.insert(data->name).second) return fail(path + ".name", "armature \"" + data->name + "\" repeats");
      out.armatures.push_back(std::move(data));
    }
    return true;
  }

 private:
  // Overwrites only the fields present, so the caller sets `t` to the defaults first: the identity
  // for a bone, the rest pose for a keyframe.
  bool transformFields(const json& obj, BoneTransform& t, const std::string& path) {
    if (obj.contains("position") && !vec2Value(obj["position"], t.position, sub(path, "position"))) return false;
    if (obj.contains("scale") && !scaleValue(obj["scale"], t.scale, sub(path, "scale"))) return false;
    if (!getNumber(obj, "rotation", t.rotation, path)) return false;
    if (obj.contains("opacity")) {
      int o = 0;
      if (!byteValue(obj["opacity"], o, sub(path, "opacity"))) return false;
      t.opacity = static_cast<float>(o);
    }
    return true;
  }

  // `out` comes in holding the default, and the range check covers that default too. A bone with
  // two pictures accepts -1, 0 and 1. The size is cast to int because -1 compared with an unsigned
  // size would turn into a huge number.
  bool displayIndex(const json& obj, const BoneData& bone, int& out, const std::string& path) {
    if (!getInt(obj, "display", out, path)) return false;
    if (out < -1 || out >= static_cast<int>(bone.displays.size()))
      return fail(sub(path, "display"), "no display " + std::to_string(out) + " on bone \"" + bone.name + "\" (it has " +
                                            std::to_string(bone.displays.size()) + ")");
    return true;
  }

  bool parseArmature(const json& a, ArmatureData& data, const std::string& path) {
    if (!a.is_object()) return fail(path, "expected an armature object");
    if (!onlyFields(a, {"name", "fps", "bones", "animations", "comment"}, path)) return false;
    if (!a.contains("name")) return fail(path, "missing \"name\"");
    if (!getString(a, "name", data.name, path)) return false;
    if (data.name.empty()) return fail(sub(path, "name"), "cannot be empty");
    if (!getNumber(a, "fps", data.fps, path)) return false;
    // Zero is refused along with negatives, so a parsed armature has a frame rate above 0.
    if (data.fps <= 0) return fail(sub(path, "fps"), "must be above 0");

    if (!a.contains("bones")) return fail(path, "missing \"bones\"");
    const json& bones = a["bones"];
    std::string bp = sub(path, "bones");
    if (!bones.is_array()) return fail(bp, "expected an array");
    for (size_t i = 0; i < bones.size(); ++i) {
      std::string ip = bp + "[" + std::to_string(i) + "]";
      const json& b = bones[i];
      if (!b.is_object()) return fail(ip, "expected a bone object");
      if (!onlyFields(b, {"name", "parent", "position", "scale", "rotation", "opacity", "z", "displays", "display",
                          "comment"},
                      ip))
        return false;
      BoneData bone;
      if (!b.contains("name")) return fail(ip, "missing \"name\"");
      if (!getString(b, "name", bone.name, ip)) return false;
      if (bone.name.empty()) return fail(sub(ip, "name"), "cannot be empty");
      if (data.boneIndex(bone.name) >= 0) return fail(sub(ip, "name"), "bone \"" + bone.name + "\" repeats");
      // A null parent means the same as none: a root bone.
      if (b.contains("parent") && !b["parent"].is_null()) {
        std::string parent;
        if (!getString(b, "parent", parent, ip)) return false;
        // The bone itself is not in the list yet, so it cannot be its own parent. A parent's index
        // is thus lower than its child's, which rules out cycles and lets code build bones in list
        // order.
        bone.parent = data.boneIndex(parent);
        if (bone.parent < 0)
          return fail(sub(ip, "parent"), "no bone named \"" + parent + "\" before this one (parents come first)");
      }
      if (!transformFields(b, bone.rest, ip) || !getInt(b, "z", bone.z, ip)) return false;
      if (b.contains("displays")) {
        const json& ds = b["displays"];
        std::string dp = sub(ip, "displays");
        if (!ds.is_array()) return fail(dp, "expected an array of pictures");
        for (size_t j = 0; j < ds.size(); ++j) {
          std::string jp = dp + "[" + std::to_string(j) + "]";
          const json& d = ds[j];
          if (!d.is_object()) return fail(jp, "expected {\"frame\": NAME} or {\"file\": NAME}");
          if (!onlyFields(d, {"frame", "file", "anchor", "offset"}, jp)) return false;
          // Passes on only the fields that name the picture; anchor and offset are read separately
          // below.
          json picture = json::object();
          if (d.contains("frame")) picture["frame"] = d["frame"];
          if (d.contains("file")) picture["file"] = d["file"];
          ui::detail::PictureRef ref;
          if (!pictureValue(picture, ref, jp)) return false;
          DisplayData display;
          display.name = ref.name;
          display.type = ref.type;
          if (d.contains("anchor") && !vec2Value(d["anchor"], display.anchor, sub(jp, "anchor"))) return false;
          if (d.contains("offset") && !vec2Value(d["offset"], display.offset, sub(jp, "offset"))) return false;
          bone.displays.push_back(display);
        }
      }
      // Must come before displayIndex: BoneData starts with display 0, which would be refused for
      // a bone without pictures.
      bone.display = bone.displays.empty() ? -1 : 0;
      if (!displayIndex(b, bone, bone.display, ip)) return false;
      data.bones.push_back(bone);
    }

    if (a.contains("animations")) {
      const json& anims = a["animations"];
      std::string ap = sub(path, "animations");
      if (!anims.is_array()) return fail(ap, "expected an array");
      for (size_t i = 0; i < anims.size(); ++i) {
        MovementData m;
        std::string ip = ap + "[" + std::to_string(i) + "]";
        if (!parseMovement(anims[i], data, m, ip)) return false;
        // `m` is not in the list yet, so a match here is an earlier movement of the same name.
        if (data.movementIndex(m.name) >= 0) return fail(sub(ip, "name"), "animation \"" + m.name + "\" repeats");
        data.movements.push_back(std::move(m));
      }
    }
    return true;
  }

  // Needs all bones of `data` in place, as it looks them up by name and copies their rest values.
  bool parseMovement(const json& a, const ArmatureData& data, MovementData& m, const std::string& path) {
    if (!a.is_object()) return fail(path, "expected an animation object");
    if (!onlyFields(a, {"name", "duration", "loop", "bones", "comment"}, path)) return false;
    if (!a.contains("name") || !a.contains("duration")) return fail(path, "an animation needs \"name\" and \"duration\"");
    if (!getString(a, "name", m.name, path) || !getInt(a, "duration", m.duration, path) ||
        !getBool(a, "loop", m.loop, path))
      return false;
    if (m.name.empty()) return fail(sub(path, "name"), "cannot be empty");
    // Zero is allowed; such a movement can only have keys at frame 0.
    if (m.duration < 0) return fail(sub(path, "duration"), "cannot be negative");
    // Makes one track per bone, even when the movement keys none, so tracks and bones share their
    // indices. Tracks left empty make poseAt use the rest pose.
    m.tracks.resize(data.bones.size());
    if (!a.contains("bones")) return true;
    const json& tracks = a["bones"];
    std::string tp = sub(path, "bones");
    if (!tracks.is_object()) return fail(tp, "expected an object of keyframe lists by bone name");
    for (auto it = tracks.begin(); it != tracks.end(); ++it) {
      std::string kp = sub(tp, it.key());
      int bone = data.boneIndex(it.key());
      if (bone < 0) return fail(kp, "no bone named \"" + it.key() + "\"");
      const BoneData& bd = data.bones[static_cast<size_t>(bone)];
      const json& keys = it.value();
      if (!keys.is_array()) return fail(kp, "expected an array of keyframes");
      auto& out = m.tracks[static_cast<size_t>(bone)];
      for (size_t i = 0; i < keys.size(); ++i) {
        std::string ip = kp + "[" + std::to_string(i) + "]";
        const json& k = keys[i];
        if (!k.is_object()) return fail(ip, "expected a keyframe object");
        if (!onlyFields(k, {"frame", "position", "scale", "rotation", "opacity", "display", "ease", "rate"}, ip))
          return false;
        BoneKeyframe key;
        if (!k.contains("frame")) return fail(ip, "missing \"frame\"");
        if (!getInt(k, "frame", key.frame, ip)) return false;
        // Both ends count: a duration of 30 accepts frames 0 to 30.
        if (key.frame < 0 || key.frame > m.duration)
          return fail(sub(ip, "frame"), "must lie within 0.." + std::to_string(m.duration));
        // Equal frames are refused as well, since poseAt searches the keys by order and divides by
        // the distance between two neighbours.
        if (!out.empty() && key.frame <= out.back().frame)
          return fail(sub(ip, "frame"), "keyframes must come in increasing frame order");
        // Starts from the rest pose, not from the previous key. A key that gives only a rotation
        // puts the bone back at its rest position, even if the key before had moved it.
        key.transform = bd.rest;
        key.display = bd.display;
        if (!transformFields(k, key.transform, ip) || !displayIndex(k, bd, key.display, ip) ||
            !getEasing(k, key.ease, ip))
          return false;
        out.push_back(key);
      }
    }
    return true;
  }
};

}  // namespace

// `error` is written only on failure.
bool parseArmatureFile(const std::string& text, const std::string& folder, ArmatureFileData& out, std::string& error) {
  json doc;
  std::string err;
  if (!parseJson(text, doc, &err)) {
    error = "bad JSON: " + err;
    return false;
  }
  ArmatureParser parser;
  if (!parser.parse(doc, folder, out)) {
    error = parser.error;
    return false;
  }
  return true;
}

}  // namespace eng
