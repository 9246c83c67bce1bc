/*
 * Converts a tagged value to the type a caller asks for, and copies and compares such values. The
 * tag decides which member is read, and a type with no conversion yields false, zero or something
 * empty instead of an error. Const container access leaves the value alone, while non-const access
 * may change its type.
 */
#include "engine/base/Value.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {

Value& Value::operator=(const Value& o) {
  if (this == &o) return *this;
  _type = o._type;
  _b = o._b;
  _i = o._i;
  _d = o._d;
  _s = o._s;
  // Containers are cloned, so later edits to one value do not show in the other.
  _vec = o._vec ? std::make_unique<ValueVector>(*o._vec) : nullptr;
  _map = o._map ? std::make_unique<ValueMap>(*o._map) : nullptr;
  return *this;
}

bool Value::asBool() const {
  switch (_type) {
    case Type::BOOLEAN: return _b;
    case Type::INTEGER: return _i != 0;
    case Type::FLOAT: return _d != 0;
    // The match is exact, so "False" and "0.0" are true.
    case Type::STRING: return !(_s.empty() || _s == "0" || _s == "false");
    default: return false;
  }
}

int Value::asInt() const {
  switch (_type) {
    case Type::BOOLEAN: return _b ? 1 : 0;
    case Type::INTEGER: return _i;
    // Out of range: the nearest end (and 0 for NaN), never an undefined conversion.
    case Type::FLOAT: return std::isnan(_d) ? 0 : static_cast<int>(std::clamp(_d, double{INT_MIN}, double{INT_MAX}));
    case Type::STRING:
      // Reads the leading integer: "12abc" gives 12, "abc" gives 0 and "3000000000" gives INT_MAX.
      return static_cast<int>(std::clamp<long long>(std::strtoll(_s.c_str(), nullptr, 10), INT_MIN, INT_MAX));
    default: return 0;
  }
}

double Value::asDouble() const {
  switch (_type) {
    case Type::BOOLEAN: return _b ? 1 : 0;
    case Type::INTEGER: return _i;
    case Type::FLOAT: return _d;
    case Type::STRING: return std::strtod(_s.c_str(), nullptr);
    default: return 0;
  }
}

float Value::asFloat() const { return static_cast<float>(asDouble()); }

std::string Value::asString() const {
  switch (_type) {
    case Type::BOOLEAN: return _b ? "true" : "false";
    case Type::INTEGER: return std::to_string(_i);
    case Type::FLOAT: {
      char buf[64];
      // Keeps six significant digits, so 1234567.0 becomes "1.23457e+06" and does not convert back
      // exactly.
      std::snprintf(buf, sizeof buf, "%g", _d);
      return buf;
    }
    case Type::STRING: return _s;
    default: return "";
  }
}

const ValueVector& Value::asValueVector() const {
  static const ValueVector empty;
  return _type == Type::VECTOR ? *_vec : empty;
}

const ValueMap& Value::asValueMap() const {
  static const ValueMap empty;
  return _type == Type::MAP ? *_map : empty;
}

ValueVector& Value::asValueVector() {
  // Any other content is discarded and replaced by an empty vector, so the caller can fill it at
  // once.
  if (_type != Type::VECTOR) *this = Value(ValueVector{});
  return *_vec;
}

ValueMap& Value::asValueMap() {
  if (_type != Type::MAP) *this = Value(ValueMap{});
  return *_map;
}

bool Value::operator==(const Value& o) const {
  // No conversion takes place: INTEGER 1 and FLOAT 1.0 are unequal.
  if (_type != o._type) return false;
  switch (_type) {
    case Type::NONE: return true;
    case Type::BOOLEAN: return _b == o._b;
    case Type::INTEGER: return _i == o._i;
    case Type::FLOAT: return _d == o._d;
    case Type::STRING: return _s == o._s;
    case Type::VECTOR: return *_vec == *o._vec;
    case Type::MAP: return *_map == *o._map;
  }
  return false;
}

const Value& valueAt(const ValueMap& map, const std::string& key) {
  // Static so that the reference returned for an absent key stays valid; the map gains no entry.
  static const Value null;
  auto it = map.find(key);
  return it == map.end() ? null : it->second;
}

}  // namespace eng
