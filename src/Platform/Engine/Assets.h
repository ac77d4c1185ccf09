// Typed asset cache over an AssetSource. Loaders are registered per asset type by the
// subsystem that understands it (templates here, textures by the renderer, sounds by
// the audio device). A loaded asset stays cached while anything holds it and until
// UnloadUnused.
#pragma once

#include "Platform/Engine/AssetSource.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>

namespace Engine {

// An asset that is missing or cannot be decoded.
class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Assets {
 public:
  explicit Assets(AssetSource& source) : _source(&source) {}

  void SetSource(AssetSource& source) {
    _source = &source;
    _cache.clear();
  }
  AssetSource& Source() const { return *_source; }

  template <class T>
  using Loader = std::function<std::shared_ptr<T>(const std::string& address, AssetSource& source)>;

  // A loader throws AssetError for a missing or broken asset, or returns a placeholder
  // (after logging) where the type has one.
  template <class T>
  void RegisterLoader(Loader<T> loader) {
    _loaders[typeid(T)] = [loader](const std::string& a, AssetSource& s) -> std::shared_ptr<void> { return loader(a, s); };
  }
  template <class T>
  bool HasLoader() const {
    return _loaders.count(typeid(T)) > 0;
  }

  // Cached load; throws AssetError when the asset cannot be had.
  template <class T>
  std::shared_ptr<T> Load(const std::string& address) {
    return std::static_pointer_cast<T>(LoadErased(typeid(T), address));
  }
  // As Load, but logs the error and returns nullptr.
  template <class T>
  std::shared_ptr<T> TryLoad(const std::string& address) noexcept;

  // Drops cache entries nothing else holds.
  size_t UnloadUnused();
  void Clear() { _cache.clear(); }

 private:
  std::shared_ptr<void> LoadErased(std::type_index type, const std::string& address);

  AssetSource* _source;
  std::map<std::type_index, std::function<std::shared_ptr<void>(const std::string&, AssetSource&)>> _loaders;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> _cache;
};

void LogAssetError(const std::exception& e);

template <class T>
std::shared_ptr<T> Assets::TryLoad(const std::string& address) noexcept {
  try {
    return Load<T>(address);
  } catch (const std::exception& e) {
    LogAssetError(e);
    return nullptr;
  }
}

}  // namespace Engine
