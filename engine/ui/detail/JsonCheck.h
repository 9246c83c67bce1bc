/*
 * Turns values of a parsed JSON document into engine types, and rejects what does not fit with a
 * message and the path to it. Larger readers build on small ones: numbers calls numberValue for
 * each element, and the vector, size and rectangle readers call numbers. A false from a nested
 * reader is passed straight up, so the message written by fail at the deepest point survives in
 * error. Derived classes supply the walk over the document and must stop at the first false, since
 * a later fault would overwrite it.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/ui/Easing.h"
#include "engine/ui/Widget.h"

namespace eng::ui::detail {

// A number, or a fraction of the parent's size written "50%".
struct Axis {
  // For "50%" this holds 0.5 with percent set; for a plain 50 it holds 50.
  float value = 0;
  bool percent = false;
};

// A picture named in a data file: {"file": NAME} or {"frame": NAME}.
struct PictureRef {
  std::string name;
  TextureResType type = TextureResType::LOCAL;
};

// Checked reading of the JSON data files (layouts, armatures). Every reader stops at the first
// fault and leaves in `error` what is wrong and where ("root.children[2].opacity: expected 0 to
// 255"). The "get" readers leave `out` alone when the key is absent. Nothing here throws.
class JsonChecker {
 public:
  using json = nlohmann::json;
  std::string error;

 protected:
  // Returns false in every case so that a reader can report and leave in one statement. An empty
  // path, for a fault at the top, gives the message with no prefix.
  bool fail(const std::string& path, const std::string& message) {
    error = path.empty() ? message : path + ": " + message;
    return false;
  }

  static std::string sub(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
  }

  static std::string typeName(const json& v) { return v.type_name(); }

  // Catches misspelt keys, which the "get" readers would take for absent. Needs an object, as
  // array iterators have no key.
  bool onlyFields(const json& obj, const std::vector<std::string>& allowed, const std::string& path) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
        return fail(sub(path, it.key()), "unknown field");
    }
    return true;
  }

  // --- scalar readers: absent keys leave `out` alone ------------------------------------------

  bool numberValue(const json& v, float& out, const std::string& path) {
    if (!v.is_number()) return fail(path, "expected a number, got " + typeName(v));
    out = v.get<float>();
    // Checked after narrowing: 1e39 fits a double but becomes infinite as a float. By then out has
    // been assigned, so it is not to be used after a false.
    if (!std::isfinite(out)) return fail(path, "expected a finite number");
    return true;
  }

  bool getNumber(const json& obj, const char* key, float& out, const std::string& path) {
    // The contains test has to come first, since [] on a const json needs the key to exist.
    if (!obj.contains(key)) return true;
    return numberValue(obj[key], out, sub(path, key));
  }

  bool intValue(const json& v, int& out, const std::string& path) {
    if (!v.is_number()) return fail(path, "expected an integer, got " + typeName(v));
    double d = v.get<double>();
    // Judged as a double before the cast, because casting an out-of-range value to int is
    // undefined. So 3.0 passes as 3, 2.5 fails, and so does -2147483648, as the limit applies to
    // the absolute value.
    if (d != std::floor(d) || std::fabs(d) > 2147483647.0) return fail(path, "expected an integer");
    out = static_cast<int>(d);
    return true;
  }

  bool getInt(const json& obj, const char* key, int& out, const std::string& path) {
    if (!obj.contains(key)) return true;
    return intValue(obj[key], out, sub(path, key));
  }

  bool getBool(const json& obj, const char* key, bool& out, const std::string& path) {
    if (!obj.contains(key)) return true;
    const json& v = obj[key];
    if (!v.is_boolean()) return fail(sub(path, key), "expected true or false, got " + typeName(v));
    out = v.get<bool>();
    return true;
  }

  bool getOptBool(const json& obj, const char* key, std::optional<bool>& out, const std::string& path) {
    // An absent key leaves the optional as it was, so a caller that passes an empty one can tell
    // "not given" from false.
    if (!obj.contains(key)) return true;
    bool b = false;
    if (!getBool(obj, key, b, path)) return false;
    out = b;
    return true;
  }

  bool getString(const json& obj, const char* key, std::string& out, const std::string& path) {
    if (!obj.contains(key)) return true;
    const json& v = obj[key];
    if (!v.is_string()) return fail(sub(path, key), "expected a string, got " + typeName(v));
    out = v.get<std::string>();
    return true;
  }

  // A number, or a string "N%" (a fraction of the parent's size).
  bool axisValue(const json& v, Axis& out, const std::string& path) {
    if (v.is_number()) {
      out.percent = false;
      return numberValue(v, out.value, path);
    }
    if (v.is_string()) {
      std::string s = v.get<std::string>();
      if (s.size() >= 2 && s.back() == '%') {
        char* end = nullptr;
        std::string digits = s.substr(0, s.size() - 1);
        double d = std::strtod(digits.c_str(), &end);
        // The whole text before the percent sign has to be consumed: "50%" gives 0.5, while "5x%"
        // stops at the x and fails. strtod also reads "inf" and "nan", which isfinite turns away.
        if (end && *end == '\0' && std::isfinite(d)) {
          out.value = static_cast<float>(d / 100.0);
          out.percent = true;
          return true;
        }
      }
      return fail(path, "expected a number or a percentage like \"50%\", got \"" + s + "\"");
    }
    return fail(path, "expected a number or a percentage, got " + typeName(v));
  }

  bool axisPair(const json& v, Axis& x, Axis& y, const std::string& path) {
    if (!v.is_array() || v.size() != 2) return fail(path, "expected [x, y]");
    return axisValue(v[0], x, path + "[0]") && axisValue(v[1], y, path + "[1]");
  }

  // The caller's out needs room for n floats. The length has to match exactly, and elements before
  // a bad one have been written when this returns false.
  bool numbers(const json& v, size_t n, float* out, const std::string& path) {
    if (!v.is_array() || v.size() != n) return fail(path, "expected an array of " + std::to_string(n) + " numbers");
    for (size_t i = 0; i < n; ++i)
      if (!numberValue(v[i], out[i], path + "[" + std::to_string(i) + "]")) return false;
    return true;
  }

  bool vec2Value(const json& v, Vec2& out, const std::string& path) {
    float f[2];
    if (!numbers(v, 2, f, path)) return false;
    out = Vec2(f[0], f[1]);
    return true;
  }

  bool sizeValue(const json& v, Size& out, const std::string& path) {
    float f[2];
    if (!numbers(v, 2, f, path)) return false;
    if (f[0] < 0 || f[1] < 0) return fail(path, "a size cannot be negative");
    out = Size(f[0], f[1]);
    return true;
  }

  bool rectValue(const json& v, Rect& out, const std::string& path) {
    float f[4];
    if (!numbers(v, 4, f, path)) return false;
    out = Rect(f[0], f[1], f[2], f[3]);
    return true;
  }

  // A number for both axes, or [sx, sy].
  bool scaleValue(const json& v, Vec2& out, const std::string& path) {
    if (v.is_number()) {
      float s = 0;
      if (!numberValue(v, s, path)) return false;
      out = Vec2(s, s);
      return true;
    }
    return vec2Value(v, out, path);
  }

  // [r, g, b] with 0..255, or "#rrggbb".
  bool colorValue(const json& v, Color3B& out, const std::string& path) {
    if (v.is_string()) {
      std::string s = v.get<std::string>();
      if (s.size() == 7 && s[0] == '#') {
        char* end = nullptr;
        unsigned long rgb = std::strtoul(s.c_str() + 1, &end, 16);
        if (end && *end == '\0') {
          // For "#ff8000" the shifts give ff, ff80 and ff8000, and each cast keeps the low byte:
          // 255, 128 and 0.
          out = Color3B(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
          return true;
        }
      }
      return fail(path, "expected a colour \"#rrggbb\" or [r, g, b], got \"" + s + "\"");
    }
    if (!v.is_array() || v.size() != 3) return fail(path, "expected a colour [r, g, b] or \"#rrggbb\"");
    int c[3];
    for (size_t i = 0; i < 3; ++i) {
      if (!intValue(v[i], c[i], path + "[" + std::to_string(i) + "]")) return false;
      // Checked while still an int; the cast below would turn 256 into 0.
      if (c[i] < 0 || c[i] > 255) return fail(path, "colour components run from 0 to 255");
    }
    out = Color3B(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]));
    return true;
  }

  bool byteValue(const json& v, int& out, const std::string& path) {
    if (!intValue(v, out, path)) return false;
    if (out < 0 || out > 255) return fail(path, "expected 0 to 255");
    return true;
  }

  // {"file": "images/x.png"} or {"frame": "x.png"}.
  bool pictureValue(const json& v, PictureRef& out, const std::string& path) {
    // The size test refuses an object that has both keys, or one of them beside an extra field, so
    // the choice below is never ambiguous.
    if (!v.is_object() || v.size() != 1 || !(v.contains("file") || v.contains("frame")))
      return fail(path, "expected {\"file\": NAME} or {\"frame\": NAME}");
    bool frame = v.contains("frame");
    const json& name = frame ? v["frame"] : v["file"];
    if (!name.is_string() || name.get<std::string>().empty())
      return fail(sub(path, frame ? "frame" : "file"), "expected a non-empty string");
    out.name = name.get<std::string>();
    out.type = frame ? TextureResType::PLIST : TextureResType::LOCAL;
    return true;
  }

  // "ease" (an easing name) and "rate" of a keyframe object.
  bool getEasing(const json& obj, Easing& out, const std::string& path) {
    if (obj.contains("ease")) {
      std::string ease;
      if (!getString(obj, "ease", ease, path)) return false;
      if (!Easing::fromName(ease, out))
        return fail(sub(path, "ease"), "unknown easing \"" + ease + "\" (known: " + Easing::names() + ")");
    }
    // Read after the name so that a given rate wins over whatever fromName stored in out. Without
    // the key, out.rate is left as it stands and is not checked.
    if (obj.contains("rate")) {
      if (!getNumber(obj, "rate", out.rate, path)) return false;
      if (out.rate <= 0) return fail(sub(path, "rate"), "must be above 0");
    }
    return true;
  }
};

}  // namespace eng::ui::detail
