/*
 * Loads assets through a loader chosen by type and shares them from a cache until nobody else
 * holds them. The key pairs type with address, so one address can be cached once per type.
 */
#include "Platform/Engine/Assets.h"

#include "Platform/Core/Log.h"

namespace Engine {

std::shared_ptr<void> Assets::LoadErased(std::type_index type, const std::string& address) {
  auto key = std::make_pair(type, address);
  if (auto it = _cache.find(key); it != _cache.end()) return it->second;
  auto loader = _loaders.find(type);
  if (loader == _loaders.end()) throw AssetError("No loader for the type of asset '" + address + "'");
  std::shared_ptr<void> asset = loader->second(address, *_source);
  if (!asset) throw AssetError("Asset '" + address + "' could not be loaded");
  // Reached only on success, so a failed load is tried again on the next request.
  _cache.emplace(key, asset);
  return asset;
}

size_t Assets::UnloadUnused() {
  size_t dropped = 0;
  for (auto it = _cache.begin(); it != _cache.end();) {
    // A count of one means the cache is the sole owner.
    if (it->second.use_count() == 1) {
      it = _cache.erase(it);
      ++dropped;
    } else {
      ++it;
    }
  }
  return dropped;
}

void LogAssetError(const std::exception& e) { Core::Log::Error("{}", e.what()); }

}  // namespace Engine
