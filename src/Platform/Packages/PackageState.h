// Inside the package manager: what it and its downloaders share. Not for other code.
#pragma once

#include "Platform/Framework/PackageBackend.h"
#include "Platform/Packages/HttpFetch.h"
#include "Platform/Packages/PackageAssetSource.h"
#include "Platform/Packages/PackageFormat.h"
#include "Platform/Packages/PackageManager.h"

#include <list>
#include <map>
#include <memory>
#include <string>

namespace Packages {

struct PackageManager::State {
  std::weak_ptr<State> Self;
  PackageManagerOptions Options;
  Framework::PlayMode Mode = Framework::PlayMode::Offline;
  bool Opened = false;
  std::string CacheDir;  // Options.CacheDirectory or the default
  TransferPolicy Policy;

  std::shared_ptr<const Manifest> BuiltIn;   // the built-in package's manifest, when readable
  std::shared_ptr<const Manifest> Active;    // what loads read
  std::shared_ptr<const Manifest> Pending;   // checked, waiting for its bundles
  std::string PendingFile;                   // its file's bytes
  std::shared_ptr<PackageAssetSource> ActiveSource;
  std::function<void()> Notify;              // the backend's SourceChanged

  // Decompressed bundles recently read, newest first, bounded by kBundleCacheBytes.
  std::list<std::pair<std::string, std::shared_ptr<const std::string>>> Recent;
  int64_t RecentBytes = 0;
  // Web mode: bundle files fetched into memory, by name.
  std::map<std::string, std::shared_ptr<const std::string>> Fetched;
  std::map<std::string, std::shared_ptr<Async::CompletionSource<bool>>> Fetching;

  std::string BundlesDir() const;
  std::string ManifestsDir() const;
  std::string ActiveRecordPath() const;
  std::string CachedBundlePath(const BundleInfo& b) const;
  std::string BuiltInBundlePath(const BundleInfo& b) const;
  // The cached bundle is there with the manifest's size (it was verified before renaming).
  bool HasCachedBundle(const BundleInfo& b) const;
  bool HasBuiltInBundle(const BundleInfo& b) const;
  bool HasBundle(const BundleInfo& b) const { return HasCachedBundle(b) || HasBuiltInBundle(b); }
  // Bundles of `m` that neither the cache nor the built-in package holds.
  std::vector<BundleInfo> MissingBundles(const Manifest& m) const;

  // Makes `m` (whose file is `file`) the active version: its manifest into the cache, then
  // the active record renamed into place. Throws std::runtime_error.
  void Activate(std::shared_ptr<const Manifest> m, const std::string& file);
  void SetActive(std::shared_ptr<const Manifest> m);
  std::shared_ptr<const std::string> ReadBundle(const Manifest& m, size_t index);
};

// Enough for the small bundles a scene load reads asset by asset; a big one (music) stays
// only until another bundle is read, since what was read from it is already decoded.
inline constexpr int64_t kBundleCacheBytes = 1ll << 20;

}  // namespace Packages
