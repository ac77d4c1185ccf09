// Reading component fields from JSON with errors that say where and what.
//
// A FieldReader wraps one JSON object (a component's fields). Every getter marks its key
// as read; after Deserialize the loader reports keys nobody read, so a typo in an asset
// is an error, not a silently ignored field. Errors name the file, the JSON path and
// what was expected.
#pragma once

#include "Platform/Core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {

class SceneObject;
class Transform;
class Assets;

// A JSON number a float holds (finite, within float's range); an integer an int holds.
bool JsonIsFloat(const nlohmann::json& value);
std::optional<int> JsonInt(const nlohmann::json& value);

class LoadError : public std::runtime_error {
 public:
  LoadError(std::string file, std::string jsonPath, std::string expected);
  const std::string& File() const { return _file; }
  const std::string& JsonPath() const { return _jsonPath; }
  const std::string& Expected() const { return _expected; }

 private:
  std::string _file, _jsonPath, _expected;
};

// What a reader needs from the loader: the file, asset access and deferred references.
struct LoadContext {
  std::string File;
  Assets* AssetCache = nullptr;
  // Resolves a path inside the file being loaded (after every object exists).
  std::vector<std::function<void()>> PendingRefs;
  std::function<SceneObject*(const std::string& path)> ResolvePath;
  // Levels of "children" above the node being built.
  int ChildDepth = 0;
};

class FieldReader {
 public:
  FieldReader(const nlohmann::json& node, std::string path, LoadContext& context);

  bool Has(const std::string& key) const;
  // Marks a key as handled by the caller (read through the raw node).
  void Skip(const std::string& key) { _read.insert(key); }
  const std::string& Path() const { return _path; }
  const std::string& File() const { return _context->File; }

  float Float(const std::string& key, float fallback = 0.0f);
  int Int(const std::string& key, int fallback = 0);
  bool Bool(const std::string& key, bool fallback = false);
  std::string String(const std::string& key, const std::string& fallback = "");
  Core::Vector2 Vec2(const std::string& key, Core::Vector2 fallback = {});
  Core::Vector3 Vec3(const std::string& key, Core::Vector3 fallback = {});
  Core::Color Color(const std::string& key, Core::Color fallback = Core::Color::White());
  // Euler angles in degrees.
  Core::Quaternion Rotation(const std::string& key, Core::Quaternion fallback = {});
  std::vector<float> FloatArray(const std::string& key);
  std::vector<std::string> StringArray(const std::string& key);
  // [[x, y, z], ...] (z optional per point).
  std::vector<Core::Vector3> Vec3Array(const std::string& key);
  // One of `names`; the index of the match.
  int Choice(const std::string& key, const std::vector<std::string>& names, int fallback);
  // Nested object of fields.
  FieldReader Object(const std::string& key);
  std::vector<FieldReader> ObjectArray(const std::string& key);

  // A reference to another object of the same file by path ("Panel/m_btn"), given to
  // `assign` once every object exists. A path that finds nothing is a load error.
  void Ref(const std::string& key, std::function<void(SceneObject&)> assign);
  void RefArray(const std::string& key, std::function<void(std::vector<SceneObject*>)> assign);

  // An asset by address through the cache; errors become load errors naming the field.
  template <class T>
  std::shared_ptr<T> Asset(const std::string& key);
  Assets* AssetCache() const { return _context->AssetCache; }

  [[noreturn]] void Fail(const std::string& key, const std::string& expected) const;
  // Keys present but never read.
  std::vector<std::string> UnreadKeys() const;
  void CheckAllRead() const;

 private:
  const nlohmann::json* Get(const std::string& key);
  std::string KeyPath(const std::string& key) const;
  std::string AssetAddress(const std::string& key);

  const nlohmann::json* _node;
  std::string _path;
  LoadContext* _context;
  std::set<std::string> _read;
};

}  // namespace Engine

#include "Platform/Engine/Assets.h"

namespace Engine {
template <class T>
std::shared_ptr<T> FieldReader::Asset(const std::string& key) {
  std::string address = AssetAddress(key);
  if (address.empty()) return nullptr;
  if (!_context->AssetCache) Fail(key, "an asset (no asset cache while loading)");
  try {
    return _context->AssetCache->template Load<T>(address);
  } catch (const std::exception& e) {
    Fail(key, std::string("a loadable asset: ") + e.what());
  }
}
}  // namespace Engine
