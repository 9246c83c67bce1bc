#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

// A loosely typed value for loaded data (map objects, property lists, layout properties).
// Conversions are lenient: a missing or mismatched value reads as 0, false or "".
class Value {
 public:
  enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, STRING, VECTOR, MAP };

  Value() = default;
  Value(bool v) : _type(Type::BOOLEAN), _b(v) {}
  Value(int v) : _type(Type::INTEGER), _i(v) {}
  Value(float v) : _type(Type::FLOAT), _d(v) {}
  Value(double v) : _type(Type::FLOAT), _d(v) {}
  Value(const char* v) : _type(Type::STRING), _s(v) {}
  Value(std::string v) : _type(Type::STRING), _s(std::move(v)) {}
  Value(ValueVector v) : _type(Type::VECTOR), _vec(std::make_unique<ValueVector>(std::move(v))) {}
  Value(ValueMap v) : _type(Type::MAP), _map(std::make_unique<ValueMap>(std::move(v))) {}
  // Copies are deep: a copied map is independent of its source.
  Value(const Value& o) { *this = o; }
  Value(Value&& o) noexcept = default;
  Value& operator=(const Value& o);
  Value& operator=(Value&& o) noexcept = default;

  Type getType() const { return _type; }
  bool isNull() const { return _type == Type::NONE; }

  bool asBool() const;
  int asInt() const;
  float asFloat() const;
  double asDouble() const;
  std::string asString() const;
  // Empty containers for values of another type.
  const ValueVector& asValueVector() const;
  const ValueMap& asValueMap() const;
  ValueVector& asValueVector();
  ValueMap& asValueMap();

  bool operator==(const Value& o) const;

 private:
  Type _type = Type::NONE;
  bool _b = false;
  int _i = 0;
  double _d = 0;
  std::string _s;
  std::unique_ptr<ValueVector> _vec;
  std::unique_ptr<ValueMap> _map;
};

// Reads key from a map; a missing key gives a null Value.
const Value& valueAt(const ValueMap& map, const std::string& key);

}  // namespace eng
