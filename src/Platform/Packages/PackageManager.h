// The package manager of one resource package: the resource module's PackageBackend.
//
// Where versions live:
//   built-in  <program dir>/resources/packages/<Package>/  (read-only; the offline mode's
//             package and the host mode's first version and fallback for its bundles)
//   cache     $XDG_CACHE_HOME/towerstack/packages/<Package>/ (or ~/.cache/...):
//               bundles/<name>                 verified bundles
//               bundles/<name>.part            a download in progress (resumed by Range)
//               manifests/<manifest file>      checked manifests
//               PackageManifest_<Package>.active   the active version (one atomic rename)
//
// A new version becomes active only after every bundle of its manifest is present and
// verified; until then the old one keeps serving. Every bundle is checked against its
// size and SHA-256 when it is read; a bad cached bundle is deleted (and downloaded again
// by the next downloader), never loaded.
//
// Host and web modes talk to a static HTTP(S) server (ServerUrl) through the curl multi
// handle the main loop polls (no threads). https is required unless the server is on
// loopback or AllowInsecureHttp is set; redirects stay on http(s), at most 5.
#pragma once

#include "Platform/Framework/PackageBackend.h"
#include "Platform/Packages/PackageFormat.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Packages {

class PackageAssetSource;

struct PackageManagerOptions {
  std::string PackageName = "DefaultPackage";
  std::string BuiltInDirectory;  // "" → no built-in package
  std::string CacheDirectory;    // "" → DefaultCacheDirectory(PackageName)
  std::string ServerUrl;         // host and web modes: the package directory's URL
  std::string PublicKey;         // 32 raw bytes; manifests must be signed by its secret key
  bool AllowInsecureHttp = false;
  // A bundle transfer under 1 byte/s for this long is cut and tried again.
  int StallTimeoutSeconds = 30;
  // Bytes free where `path` lives; replaced by tests that simulate a full disk.
  std::function<int64_t(const std::string& path)> FreeSpace;
};

// $XDG_CACHE_HOME/towerstack/packages/<package>, else ~/.cache/towerstack/packages/<package>.
std::string DefaultCacheDirectory(const std::string& package);

class PackageManager final : public Framework::PackageBackend,
                             public std::enable_shared_from_this<PackageManager> {
 public:
  explicit PackageManager(PackageManagerOptions options);
  ~PackageManager() override;

  // Framework::PackageBackend
  const std::string& PackageName() const override { return _options.PackageName; }
  Async::Task<Framework::PackageOperation> InitializeAsync(Framework::PlayMode mode) override;
  Async::Task<Framework::PackageVersionResult> RequestPackageVersionAsync(bool appendTimeTicks,
                                                                         int timeoutSeconds) override;
  Async::Task<Framework::PackageOperation> UpdatePackageManifestAsync(std::string version,
                                                                      int timeoutSeconds) override;
  std::string ActiveVersion() const override;
  std::shared_ptr<Engine::AssetSource> Source() const override;
  Async::Task<void> PrepareAsync(std::string address) override;
  std::shared_ptr<Framework::ResourceDownloader> CreateResourceDownloader(
      const Framework::DownloadSettings& settings) override;
  Async::Task<Framework::PackageOperation> ClearUnusedCacheFilesAsync() override;
  Async::Task<Framework::PackageOperation> ClearAllCacheFilesAsync() override;

  // At once, for start-up code that must read assets before the first frame: what
  // InitializeAsync does, without touching the network.
  Framework::PackageOperation Open(Framework::PlayMode mode);

  Framework::PlayMode Mode() const { return _mode; }
  const PackageManagerOptions& Options() const { return _options; }
  // The active manifest; null before initialisation.
  const Manifest* ActiveManifest() const;
  // The checked manifest waiting for its bundles ("" when none).
  std::string PendingVersion() const;
  // Where a bundle is read from: the cache, else the built-in folder ("" when neither has it).
  std::string BundlePath(const BundleInfo& bundle) const;

  // Internal: the downloader's view of the package.
  struct State;

 private:
  PackageManagerOptions _options;
  Framework::PlayMode _mode = Framework::PlayMode::Offline;
  std::shared_ptr<State> _state;
};

}  // namespace Packages
