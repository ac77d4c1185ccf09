/*
 * Reads typed values out of one JSON object and turns bad input into a LoadError carrying the
 * file, the JSON path and what was expected. Most getters go through Get, which records the key as
 * read, then check the type and convert; CheckAllRead later compares the record with the object's
 * keys. References are checked for type at once but looked up later, through callbacks queued in
 * the shared LoadContext. Readers hold pointers to the JSON node and the context, so both must
 * outlive them.
 */
#include "Platform/Engine/FieldReader.h"

#include "Platform/Engine/SceneObject.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <limits>

namespace Engine {

using nlohmann::json;

// The range is tested as a double, before any narrowing. Integers pass too and may be rounded when
// read as a float: 16777217 becomes 16777216.
bool JsonIsFloat(const json& v) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
}

// Unsigned values are tested first because is_number_integer is true for them as well, and reading
// a huge one as int64_t would wrap: 18446744073709551615 would come out as -1 and be accepted.
// Here it gives nullopt, as do 3000000000 and any number stored as floating point, such as 2.0.
std::optional<int> JsonInt(const json& v) {
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u <= static_cast<uint64_t>(INT_MAX)) return static_cast<int>(u);
  } else if (v.is_number_integer()) {
    const int64_t i = v.get<int64_t>();
    if (i >= INT_MIN && i <= INT_MAX) return static_cast<int>(i);
  }
  return std::nullopt;
}

// The base class is built first, so the message is composed while the strings are still whole;
// only then are they moved into the members.
LoadError::LoadError(std::string file, std::string jsonPath, std::string expected)
    : std::runtime_error(file + ": at " + (jsonPath.empty() ? "/" : jsonPath) + ": expected " + expected),
      _file(std::move(file)),
      _jsonPath(std::move(jsonPath)),
      _expected(std::move(expected)) {}

FieldReader::FieldReader(const json& node, std::string path, LoadContext& context)
    : _node(&node), _path(std::move(path)), _context(&context) {
  if (!node.is_object()) throw LoadError(context.File, _path, "an object of fields");
}

// Does not mark the key as read, so a key that is only tested here still counts as unread.
bool FieldReader::Has(const std::string& key) const { return _node->contains(key); }

std::string FieldReader::KeyPath(const std::string& key) const { return _path + "/" + key; }

// An empty key blames the object itself. A key may also carry an index, as in "points/2", to point
// at one array element.
void FieldReader::Fail(const std::string& key, const std::string& expected) const {
  throw LoadError(_context->File, key.empty() ? _path : KeyPath(key), expected);
}

// Null means the key is absent, the one case in which getters use their fallback. A key that is
// present with a JSON null is returned like any other value, and the type checks of most getters
// then reject it.
const json* FieldReader::Get(const std::string& key) {
  auto it = _node->find(key);
  if (it == _node->end()) return nullptr;
  _read.insert(key);
  return &*it;
}

float FieldReader::Float(const std::string& key, float fallback) {
  const json* v = Get(key);
  if (!v) return fallback;
  if (!v->is_number()) Fail(key, "a number");
  if (!JsonIsFloat(*v)) Fail(key, "a finite number within float range");
  return v->get<float>();
}

int FieldReader::Int(const std::string& key, int fallback) {
  const json* v = Get(key);
  if (!v) return fallback;
  // Two checks give two messages: 2.0 is not an integer at all, while 3000000000 is one but does
  // not fit an int.
  if (!v->is_number_integer()) Fail(key, "an integer");
  std::optional<int> i = JsonInt(*v);
  if (!i) Fail(key, "an integer from -2147483648 to 2147483647");
  return *i;
}

bool FieldReader::Bool(const std::string& key, bool fallback) {
  const json* v = Get(key);
  if (!v) return fallback;
  if (!v->is_boolean()) Fail(key, "true or false");
  return v->get<bool>();
}

std::string FieldReader::String(const std::string& key, const std::string& fallback) {
  const json* v = Get(key);
  if (!v) return fallback;
  if (!v->is_string()) Fail(key, "a string");
  return v->get<std::string>();
}

namespace {
// Both size limits are inclusive.
bool NumberArray(const json& v, size_t minSize, size_t maxSize) {
  if (!v.is_array() || v.size() < minSize || v.size() > maxSize) return false;
  // Finite and within float range: 1e39 read as a float would be infinite.
  for (auto& e : v)
    if (!JsonIsFloat(e)) return false;
  return true;
}
}  // namespace

Core::Vector2 FieldReader::Vec2(const std::string& key, Core::Vector2 fallback) {
  const json* v = Get(key);
  if (!v) return fallback;
  if (!NumberArray(*v, 2, 2)) Fail(key, "[x, y]");
  return {(*v)[0].get<float>(), (*v)[1].get<float>()};
}

Core::Vector3 FieldReader::Vec3(const std::string& key, Core::Vector3 fallback) {
  const json* v = Get(key);
  if (!v) return fallback;
  // Two numbers are enough: [4, 5] gives (4, 5, 0).
  if (!NumberArray(*v, 2, 3)) Fail(key, "[x, y, z]");
  return {(*v)[0].get<float>(), (*v)[1].get<float>(), v->size() > 2 ? (*v)[2].get<float>() : 0.0f};
}

Core::Color FieldReader::Color(const std::string& key, Core::Color fallback) {
  const json* v = Get(key);
  if (!v) return fallback;
  Core::Color c;
  // A string that does not parse falls through to the array test, fails that too and ends in the
  // same error. An array of three numbers gets alpha 1, so [1, 0.5, 0] is opaque.
  if (v->is_string() && Core::Color::TryParseHex(v->get<std::string>(), c)) return c;
  if (NumberArray(*v, 3, 4)) return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), v->size() > 3 ? (*v)[3].get<float>() : 1.0f};
  Fail(key, "a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
}

Core::Quaternion FieldReader::Rotation(const std::string& key, Core::Quaternion fallback) {
  // The presence test comes first because the fallback is already a quaternion and can't be passed
  // to Vec3, which deals in angles. Vec3 then marks the key as read.
  if (!Has(key)) return fallback;
  return Core::Quaternion::Euler(Vec3(key));
}

std::vector<float> FieldReader::FloatArray(const std::string& key) {
  const json* v = Get(key);
  if (!v) return {};
  // Any length is accepted, including an empty array.
  if (!NumberArray(*v, 0, SIZE_MAX)) Fail(key, "an array of numbers");
  return v->get<std::vector<float>>();
}

std::vector<std::string> FieldReader::StringArray(const std::string& key) {
  const json* v = Get(key);
  if (!v) return {};
  if (!v->is_array()) Fail(key, "an array of strings");
  std::vector<std::string> out;
  for (auto& e : *v) {
    if (!e.is_string()) Fail(key, "an array of strings");
    out.push_back(e.get<std::string>());
  }
  return out;
}

std::vector<Core::Vector3> FieldReader::Vec3Array(const std::string& key) {
  const json* v = Get(key);
  if (!v) return {};
  if (!v->is_array()) Fail(key, "an array of [x, y, z]");
  std::vector<Core::Vector3> out;
  for (size_t i = 0; i < v->size(); ++i) {
    const json& p = (*v)[i];
    // The index goes into the error path, so a bad third point is reported under "/2".
    if (!NumberArray(p, 2, 3)) Fail(key + "/" + std::to_string(i), "[x, y, z]");
    out.push_back({p[0].get<float>(), p[1].get<float>(), p.size() > 2 ? p[2].get<float>() : 0.0f});
  }
  return out;
}

// The order of names defines the result: with {"Left", "Right"}, "Right" gives 1. The match is
// exact, including case, and the fallback is returned without being checked against the list.
int FieldReader::Choice(const std::string& key, const std::vector<std::string>& names, int fallback) {
  if (!Has(key)) return fallback;
  std::string s = String(key);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == s) return static_cast<int>(i);
  std::string list;
  for (auto& n : names) list += (list.empty() ? "" : ", ") + ("\"" + n + "\"");
  Fail(key, "one of " + list);
}

FieldReader FieldReader::Object(const std::string& key) {
  const json* v = Get(key);
  // There is no fallback here: a missing key is an error, unlike in ObjectArray, where it gives an
  // empty list.
  if (!v || !v->is_object()) Fail(key, "an object");
  // The nested reader has its own record of read keys. This reader only knows that the key itself
  // was read, so unknown fields inside are found only by calling CheckAllRead on the nested
  // reader.
  return FieldReader(*v, KeyPath(key), *_context);
}

std::vector<FieldReader> FieldReader::ObjectArray(const std::string& key) {
  const json* v = Get(key);
  std::vector<FieldReader> out;
  if (!v) return out;
  if (!v->is_array()) Fail(key, "an array of objects");
  for (size_t i = 0; i < v->size(); ++i) {
    if (!(*v)[i].is_object()) Fail(key + "/" + std::to_string(i), "an object");
    out.emplace_back((*v)[i], KeyPath(key) + "/" + std::to_string(i), *_context);
  }
  return out;
}

void FieldReader::Ref(const std::string& key, std::function<void(SceneObject&)> assign) {
  if (!Has(key)) return;
  std::string path = String(key);
  // The callback runs after this reader may be gone, so it captures the context pointer and copies
  // of the strings rather than the reader. The context must still exist when the queue is run.
  LoadContext* ctx = _context;
  std::string where = KeyPath(key);
  ctx->PendingRefs.push_back([ctx, path, where, assign = std::move(assign)] {
    SceneObject* target = ctx->ResolvePath ? ctx->ResolvePath(path) : nullptr;
    if (!target) throw LoadError(ctx->File, where, "a path to an object of this file (\"" + path + "\" finds nothing)");
    assign(*target);
  });
}

void FieldReader::RefArray(const std::string& key, std::function<void(std::vector<SceneObject*>)> assign) {
  if (!Has(key)) return;
  std::vector<std::string> paths = StringArray(key);
  LoadContext* ctx = _context;
  std::string where = KeyPath(key);
  ctx->PendingRefs.push_back([ctx, paths, where, assign = std::move(assign)] {
    // Every path is resolved before assign is called, so it never receives a partial list. Order
    // and duplicates are kept. An empty array still calls assign, with an empty vector; an absent
    // key does not.
    std::vector<SceneObject*> out;
    for (size_t i = 0; i < paths.size(); ++i) {
      SceneObject* target = ctx->ResolvePath ? ctx->ResolvePath(paths[i]) : nullptr;
      if (!target)
        throw LoadError(ctx->File, where + "/" + std::to_string(i), "a path to an object of this file (\"" + paths[i] + "\" finds nothing)");
      out.push_back(target);
    }
    assign(std::move(out));
  });
}

std::string FieldReader::AssetAddress(const std::string& key) {
  const json* v = Get(key);
  // An explicit null is accepted just like an absent key, whereas String would fail on it.
  if (!v || v->is_null()) return "";
  if (!v->is_string()) Fail(key, "an asset address (a string)");
  return v->get<std::string>();
}

std::vector<std::string> FieldReader::UnreadKeys() const {
  std::vector<std::string> out;
  for (auto it = _node->begin(); it != _node->end(); ++it)
    if (!_read.count(it.key())) out.push_back(it.key());
  return out;
}

// Call it after the getters have run, since a key not yet asked for counts as unknown. Only the
// first unread key is reported.
void FieldReader::CheckAllRead() const {
  auto unread = UnreadKeys();
  if (!unread.empty()) throw LoadError(_context->File, KeyPath(unread.front()), "a known field (\"" + unread.front() + "\" is not one)");
}

}  // namespace Engine
