/*
 * Decides which version of a package is active and where its bundles are read from. Open picks a
 * starting version from the built-in folder and, in host mode, the cache;
 * UpdatePackageManifestAsync checks another version and either activates it or leaves it pending
 * until its bundles are present. Every switch ends in State::SetActive, which replaces the asset
 * source and notifies the owner. State is shared with coroutines and downloaders and can outlive
 * the manager, so asset sources hold it weakly. Manifests pass CheckManifest before any use.
 */
#include "Platform/Packages/PackageManager.h"

#include "Platform/Core/Log.h"
#include "Platform/Packages/Bundle.h"
#include "Platform/Packages/BundleDownloader.h"
#include "Platform/Packages/PackageState.h"
#include "Platform/Packages/Signing.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace Packages {

namespace fs = std::filesystem;
using Framework::PackageOperation;
using Framework::PlayMode;

std::string DefaultCacheDirectory(const std::string& package) {
  fs::path base;
  // The value must be an absolute path; an empty or relative one is ignored and HOME is tried
  // next. With HOME=/home/me the package DefaultPackage lands in
  // /home/me/.cache/towerstack/packages/DefaultPackage.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = fs::path(home) / ".cache";
  else
    base = fs::temp_directory_path();
  return (base / "towerstack" / "packages" / package).string();
}

namespace {

// The modes that work from a manifest. In the others Open leaves no active version and no source.
bool IsPackaged(PlayMode mode) { return mode == PlayMode::Offline || mode == PlayMode::Host || mode == PlayMode::Web; }

// Parses and checks a manifest file; every fault is "<fileName> Error : <cause>".
std::shared_ptr<const Manifest> CheckManifest(const std::string& bytes, const std::string& fileName,
                                              const std::string& publicKey, const std::string& package,
                                              const std::string& version) {
  SignedManifest signedManifest;
  try {
    signedManifest = ParseManifest(bytes);
  } catch (const PackageFormatError& e) {
    throw PackageFormatError(fileName + " Error : " + e.what());
  }
  // Parsing has to come first because it yields the body and signature, but none of the parsed
  // content is handed out until this check has passed.
  if (!VerifySignature(signedManifest.Body, signedManifest.Signature, publicKey))
    throw PackageFormatError(fileName + " Error : the signature does not verify with the trusted public key");
  const Manifest& m = signedManifest.Content;
  if (m.Package != package)
    throw PackageFormatError(fileName + " Error : the manifest is for package '" + m.Package + "', not " + package);
  // A valid signature only shows that the manifest is genuine. Comparing package and version also
  // stops a genuine manifest of one version from being served under the file name of another.
  if (m.Version != version)
    throw PackageFormatError(fileName + " Error : the manifest is for version '" + m.Version + "', not " + version);
  // `m` refers to the content moved from here and must not be used after this.
  return std::make_shared<const Manifest>(std::move(signedManifest.Content));
}

}  // namespace

// --- State ------------------------------------------------------------------------------

std::string PackageManager::State::BundlesDir() const { return (fs::path(CacheDir) / "bundles").string(); }
std::string PackageManager::State::ManifestsDir() const { return (fs::path(CacheDir) / "manifests").string(); }
// This file holds the version text alone. Open reads it to find the manifest in ManifestsDir, so
// the two must be written in the order Activate uses.
std::string PackageManager::State::ActiveRecordPath() const {
  return (fs::path(CacheDir) / ("PackageManifest_" + Options.PackageName + ".active")).string();
}
std::string PackageManager::State::CachedBundlePath(const BundleInfo& b) const {
  return (fs::path(BundlesDir()) / b.Name).string();
}
std::string PackageManager::State::BuiltInBundlePath(const BundleInfo& b) const {
  return Options.BuiltInDirectory.empty() ? "" : (fs::path(Options.BuiltInDirectory) / b.Name).string();
}

// Compares only the size, so it is cheap enough to ask for every bundle. A file of the right size
// with wrong bytes passes here and is caught by Open or ReadBundle, which hash or decode it. A
// missing file sets `ec` and gives false.
bool PackageManager::State::HasCachedBundle(const BundleInfo& b) const {
  if (Mode != PlayMode::Host) return false;
  std::error_code ec;
  auto size = fs::file_size(CachedBundlePath(b), ec);
  return !ec && static_cast<int64_t>(size) == b.Size;
}

// The bundle may come from any manifest, not just the built-in one. A new version thus reuses
// built-in files for the bundles it did not change.
bool PackageManager::State::HasBuiltInBundle(const BundleInfo& b) const {
  if (!BuiltIn) return false;
  // Names carry the hash, so the same name is the same content.
  for (const auto& own : BuiltIn->Bundles)
    if (own.Name == b.Name) {
      std::error_code ec;
      return fs::exists(BuiltInBundlePath(b), ec);
    }
  return false;
}

std::vector<BundleInfo> PackageManager::State::MissingBundles(const Manifest& m) const {
  std::vector<BundleInfo> out;
  for (const auto& b : m.Bundles)
    if (!HasBundle(b)) out.push_back(b);
  return out;
}

void PackageManager::State::SetActive(std::shared_ptr<const Manifest> m) {
  Active = std::move(m);
  // Decompressed bundles of the previous version are dropped here. RecentBytes must be reset along
  // with the list, as it is the running sum of its sizes.
  Recent.clear();
  RecentBytes = 0;
  if (!Active) {
    ActiveSource.reset();
  } else {
    // The world may keep the source after the manager is gone; reads then find nothing.
    std::weak_ptr<State> self = Self;
    // The source keeps its own manifest because an index means a position in that version's bundle
    // list. After a switch, an old source still resolves its indexes correctly. The weak reference
    // also avoids a cycle, since State itself owns ActiveSource.
    auto manifest = Active;
    ActiveSource = std::make_shared<PackageAssetSource>(Active, [self, manifest](size_t index) {
      auto state = self.lock();
      return state ? state->ReadBundle(*manifest, index) : nullptr;
    });
  }
  // Last, so that a listener asking for the source already gets the new one.
  if (Notify) Notify();
}

// Switches to `m`; `file` is the manifest file's exact bytes. In host mode the switch is also made
// durable, in the order bundles, manifest, record. Whatever throws does so before Pending or
// Active is touched, so the old version stays in use.
void PackageManager::State::Activate(std::shared_ptr<const Manifest> m, const std::string& file) {
  if (Mode == PlayMode::Host) {
    std::error_code ec;
    fs::create_directories(ManifestsDir(), ec);
    if (ec) throw std::runtime_error(ManifestsDir() + " Error : cannot be created (" + ec.message() + ")");
    // Every downloaded bundle reaches the disk before the record can name its version.
    if (int fd = ::open(CacheDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
      ::syncfs(fd);
      ::close(fd);
    }
    // The manifest goes in before the record that names it. A crash between the two leaves an
    // extra manifest file, not a record pointing at nothing.
    WriteFileAtomically((fs::path(ManifestsDir()) / ManifestFileName(Options.PackageName, m->Version)).string(), file);
    // The one step that switches versions: before it the old version is active, after it the new.
    WriteFileAtomically(ActiveRecordPath(), m->Version + "\n");
  }
  // A pending version other than the one activated stays pending.
  if (Pending && Pending->Version == m->Version) {
    Pending.reset();
    PendingFile.clear();
  }
  // Logged before the next line, which moves `m` away.
  Core::Log::Info("Package {} version {} (sequence {}) is active", Options.PackageName, m->Version, m->Sequence);
  SetActive(std::move(m));
}

// Returns a bundle's decompressed bytes, or null when no source has them. It tries memory, then
// the host cache or the web mode's fetched files, then the built-in folder, and last a blocking
// download in web mode. A source with bad bytes is reported and the next one is tried.
std::shared_ptr<const std::string> PackageManager::State::ReadBundle(const Manifest& m, size_t index) {
  if (index >= m.Bundles.size()) return nullptr;
  const BundleInfo& b = m.Bundles[index];
  for (auto it = Recent.begin(); it != Recent.end(); ++it)
    if (it->first == b.Name) {
      // Moves the hit to the front, which keeps the list ordered from most to least recently used
      // for the eviction below.
      Recent.splice(Recent.begin(), Recent, it);
      return Recent.front().second;
    }
  std::shared_ptr<const std::string> raw;
  // Sets `raw` only when the bytes decode as the bundle the manifest describes, so a null `raw`
  // afterwards means the search goes on.
  auto tryBytes = [&](const std::string& bytes, const std::string& where) -> bool {
    try {
      raw = std::make_shared<const std::string>(DecodeBundle(b, bytes));
      return true;
    } catch (const PackageFormatError& e) {
      Core::Log::Warning("{} ({}); not loaded", e.what(), where);
      return false;
    }
  };
  if (Mode == PlayMode::Host) {
    std::string cached = CachedBundlePath(b);
    std::error_code ec;
    if (fs::exists(cached, ec)) {
      auto bytes = ReadWholeFile(cached);
      // Once removed, the file no longer counts as cached, so MissingBundles lists it unless the
      // built-in folder has it. This read may still succeed from there.
      if (!bytes || !tryBytes(*bytes, cached)) {
        fs::remove(cached, ec);  // downloaded again by the next downloader
      }
    }
  }
  if (!raw && Mode == PlayMode::Web) {
    if (auto it = Fetched.find(b.Name); it != Fetched.end()) tryBytes(*it->second, "fetched");
  }
  if (!raw && HasBuiltInBundle(b)) {
    if (auto bytes = ReadWholeFile(BuiltInBundlePath(b))) tryBytes(*bytes, BuiltInBundlePath(b));
  }
  // Blocks the caller for the whole transfer. PrepareAsync exists to have the bundle in Fetched
  // before this point is reached.
  if (!raw && Mode == PlayMode::Web && !Options.ServerUrl.empty()) {
    TransferPolicy policy = Policy;
    FetchResult r = FetchBlocking(JoinUrl(Options.ServerUrl, b.Name), b.Size, policy);
    if (r.Ok && tryBytes(r.Body, "fetched"))
      Fetched[b.Name] = std::make_shared<const std::string>(std::move(r.Body));
    else if (!r.Ok)
      Core::Log::Warning("{} Error : {}", b.Name, r.Error);
  }
  if (!raw) {
    Core::Log::Error("Bundle {} of {} {} cannot be read", b.Name, m.Package, m.Version);
    return nullptr;
  }
  Recent.emplace_front(b.Name, raw);
  RecentBytes += static_cast<int64_t>(raw->size());
  // The newest bundle stays even if it alone exceeds the limit. With a limit of 100, a new 50 in
  // front of 60 and 30 makes 140; dropping 30 and then 60 leaves 50. Callers still holding an
  // evicted bundle keep it alive through their shared_ptr.
  while (RecentBytes > kBundleCacheBytes && Recent.size() > 1) {
    RecentBytes -= static_cast<int64_t>(Recent.back().second->size());
    Recent.pop_back();
  }
  return raw;
}

// --- PackageManager -----------------------------------------------------------------------

PackageManager::PackageManager(PackageManagerOptions options)
    : _options(std::move(options)), _state(std::make_shared<State>()) {
  _state->Options = _options;
  // SetActive copies this reference into the asset sources it makes, so it has to be set before
  // the first Open.
  _state->Self = _state;
  _state->CacheDir = _options.CacheDirectory.empty() ? DefaultCacheDirectory(_options.PackageName) : _options.CacheDirectory;
  _state->Policy.AllowInsecureHttp = _options.AllowInsecureHttp;
  _state->Policy.StallSeconds = _options.StallTimeoutSeconds;
  _state->Policy.TimeoutSeconds = 0;  // bundles may be large; stalls are what is cut
  // SourceChanged is looked up at each call, so it may be assigned or replaced after construction.
  _state->Notify = [this] {
    if (SourceChanged) SourceChanged();
  };
}

// The callback captures this manager, while coroutines and downloaders may keep State alive
// longer. Clearing it stops a late SetActive from calling into a destroyed object.
PackageManager::~PackageManager() { _state->Notify = nullptr; }

const Manifest* PackageManager::ActiveManifest() const { return _state->Active.get(); }
std::string PackageManager::PendingVersion() const { return _state->Pending ? _state->Pending->Version : ""; }
std::string PackageManager::ActiveVersion() const { return _state->Active ? _state->Active->Version : ""; }
std::shared_ptr<Engine::AssetSource> PackageManager::Source() const { return _state->ActiveSource; }

// Empty when the bundle is not on disk, which includes web mode bundles that are held only in
// memory.
std::string PackageManager::BundlePath(const BundleInfo& bundle) const {
  if (_state->HasCachedBundle(bundle)) return _state->CachedBundlePath(bundle);
  if (_state->HasBuiltInBundle(bundle)) return _state->BuiltInBundlePath(bundle);
  return "";
}

// Chooses the active version from local files alone, without network access. It may be called
// again, for another mode or after the cache was cleared; pending and fetched data are dropped
// each time.
PackageOperation PackageManager::Open(PlayMode mode) {
  _mode = mode;
  _state->Mode = mode;
  _state->Opened = true;
  _state->Pending.reset();
  _state->Fetched.clear();
  const std::string& package = _options.PackageName;
  const std::string versionFile = VersionFileName(package);
  if (!IsPackaged(mode)) {
    _state->SetActive(nullptr);
    return {true, ""};
  }

  // The built-in package: the offline mode's only version, the others' first.
  std::string builtInError;
  _state->BuiltIn.reset();
  // A fault here is kept in builtInError instead of being returned, because only offline mode
  // depends on this package. The other packaged modes can go on with a cached or downloaded
  // version.
  try {
    fs::path dir = _options.BuiltInDirectory;
    if (dir.empty()) throw PackageFormatError(versionFile + " Error : there is no built-in package folder");
    auto text = ReadWholeFile((dir / versionFile).string());
    if (!text) throw PackageFormatError(versionFile + " Error : " + (dir / versionFile).string() + " is missing");
    // The version file names the manifest to open, and CheckManifest then insists that the
    // manifest holds that very version. A mixed-up folder fails here.
    std::string version = ParseVersionText(*text, versionFile);
    std::string manifestFile = ManifestFileName(package, version);
    auto bytes = ReadWholeFile((dir / manifestFile).string());
    if (!bytes) throw PackageFormatError(manifestFile + " Error : " + (dir / manifestFile).string() + " is missing");
    _state->BuiltIn = CheckManifest(*bytes, manifestFile, _options.PublicKey, package, version);
  } catch (const std::exception& e) {
    builtInError = e.what();
  }

  std::shared_ptr<const Manifest> active = _state->BuiltIn;
  if (mode == PlayMode::Host) {
    // The cache's active version, unless the built-in one is newer (a program update).
    if (auto record = ReadWholeFile(_state->ActiveRecordPath())) {
      try {
        std::string version = ParseVersionText(*record, _state->ActiveRecordPath());
        std::string manifestFile = ManifestFileName(package, version);
        auto bytes = ReadWholeFile((fs::path(_state->ManifestsDir()) / manifestFile).string());
        if (!bytes) throw PackageFormatError(manifestFile + " Error : missing from the cache");
        auto cached = CheckManifest(*bytes, manifestFile, _options.PublicKey, package, version);
        // A tie goes to the cache. With the built-in package at sequence 7, a cached 7 or 8 is
        // used, while a cached 6 loses to the built-in one.
        if (!active || cached->Sequence >= active->Sequence) active = cached;
      } catch (const std::exception& e) {
        // An unusable cached version is not fatal: `active` still holds the built-in version, or
        // null if there is none.
        Core::Log::Warning("The cached package version is not usable: {}", e.what());
      }
    }
    // A damaged cached bundle is found now and downloaded again, never loaded.
    if (active) {
      // Reads every cached bundle of the active version in full, so opening takes longer as the
      // cache grows. Later checks rely on this pass, since HasCachedBundle compares sizes only.
      for (const auto& b : active->Bundles) {
        std::string path = _state->CachedBundlePath(b);
        std::error_code ec;
        if (!fs::exists(path, ec)) continue;
        auto bytes = ReadWholeFile(path);
        try {
          if (!bytes) throw PackageFormatError(b.Name + " Error : cannot be read");
          CheckBundleBytes(b, *bytes);
        } catch (const std::exception& e) {
          Core::Log::Warning("Cached bundle is damaged and will be downloaded again: {}", e.what());
          fs::remove(path, ec);
        }
      }
    }
  }
  // Offline mode has nowhere else to get a version from, so this is the one case where Open itself
  // fails.
  if (!builtInError.empty() && mode == PlayMode::Offline) {
    _state->SetActive(nullptr);
    return {false, builtInError};
  }
  if (!active) {
    // A copy without any version yet: the version check and a download come first.
    Core::Log::Warning("Package {} has no version yet in {} mode ({})", package, Framework::PlayModeName(mode),
                       builtInError);
    // Reported as success so that start-up can go on to the version request. Until an update
    // activates something, ActiveManifest and Source are null.
    _state->SetActive(nullptr);
    return {true, ""};
  }
  // Opened again on the same version (start-up, then the boot): the loaded assets stay valid.
  const Manifest* current = _state->Active.get();
  // Bundle names carry their hashes, so equal names in equal order mean equal content. The counts
  // are compared first because std::equal with three iterators would otherwise run past the
  // shorter list. When all matches, the source and the decoded bundles are kept and no change is
  // announced.
  bool same = current && _state->ActiveSource && current->Version == active->Version &&
              current->Sequence == active->Sequence && current->Bundles.size() == active->Bundles.size() &&
              std::equal(current->Bundles.begin(), current->Bundles.end(), active->Bundles.begin(),
                         [](const BundleInfo& a, const BundleInfo& b) { return a.Name == b.Name; });
  if (!same) _state->SetActive(active);
  Core::Log::Info("Package {} opened in {} mode at version {}", package, Framework::PlayModeName(mode), active->Version);
  return {true, ""};
}

Async::Task<PackageOperation> PackageManager::InitializeAsync(PlayMode mode) {
  auto wait = Async::NextFrame();
  // Only the start is deferred; Open then runs to its end in one go, including its reads of the
  // cached bundles.
  co_await wait;
  co_return Open(mode);
}

// Asks which version is current, without changing any state. Each fault comes back in the result
// with the version file named. The answers that need no server still await NextFrame first, so
// callers resume the same way in every mode.
Async::Task<Framework::PackageVersionResult> PackageManager::RequestPackageVersionAsync(bool appendTimeTicks,
                                                                                       int timeoutSeconds) {
  auto state = _state;
  const std::string versionFile = VersionFileName(_options.PackageName);
  if (!state->Opened) {
    auto wait = Async::NextFrame();
    co_await wait;
    co_return Framework::PackageVersionResult{false, versionFile + " Error : the package is not initialised", ""};
  }
  // Offline mode answers with the built-in version, so the usual sequence of request and update
  // also works without a server.
  if (state->Mode == PlayMode::Offline) {
    auto wait = Async::NextFrame();
    co_await wait;
    if (!state->BuiltIn) co_return Framework::PackageVersionResult{false, versionFile + " Error : no built-in package", ""};
    co_return Framework::PackageVersionResult{true, "", state->BuiltIn->Version};
  }
  if (!IsPackaged(state->Mode)) {
    auto wait = Async::NextFrame();
    co_await wait;
    co_return Framework::PackageVersionResult{false, versionFile + " Error : the play mode has no package server", ""};
  }
  if (state->Options.ServerUrl.empty()) {
    auto wait = Async::NextFrame();
    co_await wait;
    co_return Framework::PackageVersionResult{
        false, versionFile + " Error : no package server is configured (packageServerUrl)", ""};
  }
  std::string url = JoinUrl(state->Options.ServerUrl, versionFile);
  // The milliseconds make the URL differ from earlier requests, so a cache on the way does not
  // answer with an outdated version file.
  if (appendTimeTicks)
    url += "?" + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count());
  TransferPolicy policy = state->Policy;
  // The shared policy has no overall limit because of large bundles. This file is tiny, so the
  // caller's timeout applies to a copy and leaves the shared one as it is.
  policy.TimeoutSeconds = timeoutSeconds;
  auto fetch = FetchAsync(url, 1024, policy);
  FetchResult r = co_await fetch;
  if (!r.Ok) co_return Framework::PackageVersionResult{false, versionFile + " Error : " + r.Error, ""};
  try {
    co_return Framework::PackageVersionResult{true, "", ParseVersionText(r.Body, versionFile)};
  } catch (const PackageFormatError& e) {
    co_return Framework::PackageVersionResult{false, e.what(), ""};
  }
}

// Moves towards `version`: it finds a manifest in the cache or on the server, checks it, then
// activates it or makes it pending. Success therefore does not mean the version is active; in host
// mode a download may still have to follow.
Async::Task<PackageOperation> PackageManager::UpdatePackageManifestAsync(std::string version, int timeoutSeconds) {
  auto state = _state;
  const std::string& package = _options.PackageName;
  auto wait = Async::NextFrame();
  co_await wait;
  // Checked before anything else because the text becomes part of a file path and a URL below.
  if (!IsValidVersion(version))
    co_return PackageOperation{false, "PackageManifest_" + package + " Error : '" + version.substr(0, 64) +
                                          "' is not a valid version"};
  const std::string manifestFile = ManifestFileName(package, version);
  if (!state->Opened) co_return PackageOperation{false, manifestFile + " Error : the package is not initialised"};
  if (state->Mode == PlayMode::Offline) {
    if (state->BuiltIn && state->BuiltIn->Version == version) co_return PackageOperation{true, ""};
    co_return PackageOperation{false, manifestFile + " Error : the built-in package holds version " +
                                          (state->BuiltIn ? state->BuiltIn->Version : std::string("none")) + " only"};
  }
  if (!IsPackaged(state->Mode))
    co_return PackageOperation{false, manifestFile + " Error : the play mode has no package server"};
  // Already active and complete, so nothing needs fetching. An earlier pending version is dropped,
  // because this request replaces it. If bundles are missing, the work goes on so that they can be
  // downloaded.
  if (state->Active && state->Active->Version == version && state->MissingBundles(*state->Active).empty()) {
    state->Pending.reset();
    co_return PackageOperation{true, ""};
  }

  // A manifest checked before (its bundles not yet all in) needs no second fetch.
  std::string bytes;
  if (auto cached = ReadWholeFile((fs::path(state->ManifestsDir()) / manifestFile).string());
      cached && state->Mode == PlayMode::Host) {
    bytes = std::move(*cached);
  }
  std::shared_ptr<const Manifest> m;
  if (!bytes.empty()) {
    try {
      // The cached copy gets the full check again, signature included. If it fails, the error is
      // swallowed and `m` stays null, which leads to a fresh fetch below.
      m = CheckManifest(bytes, manifestFile, _options.PublicKey, package, version);
    } catch (const std::exception&) {
      m.reset();
    }
  }
  if (!m) {
    if (state->Options.ServerUrl.empty())
      co_return PackageOperation{false, manifestFile + " Error : no package server is configured (packageServerUrl)"};
    TransferPolicy policy = state->Policy;
    policy.TimeoutSeconds = timeoutSeconds;
    auto fetch = FetchAsync(JoinUrl(state->Options.ServerUrl, manifestFile), kMaxManifestBytes, policy);
    FetchResult r = co_await fetch;
    if (!r.Ok) co_return PackageOperation{false, manifestFile + " Error : " + r.Error};
    // Replaces the rejected cached bytes, so that what is stored later is the file that passed the
    // check.
    bytes = std::move(r.Body);
    try {
      m = CheckManifest(bytes, manifestFile, _options.PublicKey, package, version);
    } catch (const std::exception& e) {
      co_return PackageOperation{false, e.what()};
    }
  }
  // An equal sequence passes, which allows the active version to be requested again. With 7
  // active, 7 and 8 are accepted and 6 is refused.
  if (state->Active && m->Sequence < state->Active->Sequence)
    co_return PackageOperation{false, manifestFile + " Error : its sequence " + std::to_string(m->Sequence) +
                                          " is lower than the active version's " +
                                          std::to_string(state->Active->Sequence) + " (a rollback); refused"};
  try {
    // Web mode switches at once because its bundles are fetched when needed. Host mode switches
    // only when each bundle is on disk; otherwise the old version stays active and the new one
    // waits in Pending.
    if (state->Mode == PlayMode::Web || state->MissingBundles(*m).empty()) {
      state->Activate(m, bytes);
    } else {
      state->Pending = m;
      // Kept as the original bytes because Activate writes them to the cache, where the signature
      // has to verify again at the next Open.
      state->PendingFile = bytes;
      Core::Log::Info("Package {} version {} is checked; {} bundles to download", package, version,
                      state->MissingBundles(*m).size());
    }
  } catch (const std::exception& e) {
    co_return PackageOperation{false, e.what()};
  }
  co_return PackageOperation{true, ""};
}

// Covers three cases in host mode: a pending version with bundles to fetch, a pending version
// already complete, and an active version with damaged or lost bundles. Outside host mode the
// downloader gets an empty list.
std::shared_ptr<Framework::ResourceDownloader> PackageManager::CreateResourceDownloader(
    const Framework::DownloadSettings& settings) {
  std::shared_ptr<const Manifest> target;
  std::string file;
  if (_state->Mode == PlayMode::Host) {
    // Without a pending version the active one is the target, so that bundles removed as damaged
    // are fetched again.
    target = _state->Pending ? _state->Pending : _state->Active;
    file = _state->Pending ? _state->PendingFile : "";
  }
  std::vector<BundleInfo> missing = target ? _state->MissingBundles(*target) : std::vector<BundleInfo>{};
  if (target && missing.empty() && _state->Pending) {
    // Everything is already here: nothing to download, and the version can switch now.
    try {
      // Activate clears Pending on success. On failure the old version stays active and Pending
      // remains, so a later call can try again.
      _state->Activate(target, file);
    } catch (const std::exception& e) {
      Core::Log::Error("{}", e.what());
    }
  }
  // A target is passed on only for a pending version that still lacks bundles. Repairing the
  // active version needs no switch, so the downloader gets the bundle list alone.
  if (!_state->Pending || missing.empty()) {
    target.reset();  // nothing to activate when done
    file.clear();
  }
  return std::make_shared<BundleDownloader>(_state, target, file, std::move(missing), settings);
}

Async::Task<PackageOperation> PackageManager::ClearUnusedCacheFilesAsync() {
  auto state = _state;
  auto wait = Async::NextFrame();
  co_await wait;
  // Without an active version there is no list of what is in use, so nothing is deleted.
  if (state->Mode != PlayMode::Host || !state->Active) co_return PackageOperation{true, ""};
  std::set<std::string> keep, keepManifests;
  // The pending version counts as in use too; otherwise clearing during an update would throw away
  // bundles already downloaded for it.
  for (const auto* m : {state->Active.get(), state->Pending.get()}) {
    if (!m) continue;
    keepManifests.insert(ManifestFileName(state->Options.PackageName, m->Version));
    for (const auto& b : m->Bundles) {
      keep.insert(b.Name);
      // Partly downloaded files of wanted bundles stay as well, while those of other versions are
      // removed.
      keep.insert(b.Name + ".part");
    }
  }
  size_t removed = 0;
  std::error_code ec;
  for (auto [dir, names] : {std::pair{state->BundlesDir(), &keep}, std::pair{state->ManifestsDir(), &keepManifests}}) {
    if (!fs::is_directory(dir, ec)) continue;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::string name = it->path().filename().string();
      // Only regular files are candidates, so a subdirectory is left in place.
      if (names->count(name) || !it->is_regular_file()) continue;
      if (fs::remove(it->path(), ec)) ++removed;
    }
  }
  Core::Log::Info("Cleared {} unused package cache files", removed);
  co_return PackageOperation{true, ""};
}

Async::Task<PackageOperation> PackageManager::ClearAllCacheFilesAsync() {
  // Held weakly so that clearing does not keep the manager alive. The files are removed even if it
  // is gone by then; only the reopening below is skipped.
  std::weak_ptr<PackageManager> self = weak_from_this();
  auto state = _state;
  auto wait = Async::NextFrame();
  co_await wait;
  std::string error = RemoveTreeNoFollow(state->CacheDir);
  // What was read from the cache is gone: the package opens on its built-in version again.
  auto manager = self.lock();
  // Reopens even when the removal reported an error, because part of the cache may be gone
  // already. Open then works out again what is usable.
  if (manager && state->Opened && IsPackaged(state->Mode)) manager->Open(state->Mode);
  if (!error.empty()) co_return PackageOperation{false, error};
  Core::Log::Info("Cleared the package cache {}", state->CacheDir);
  co_return PackageOperation{true, ""};
}

// Fetches the bundle of `address` ahead of use, so that ReadBundle finds it in memory and need not
// block. It does nothing outside web mode, for an unknown address or for a bundle already at hand.
// Failures are only logged.
Async::Task<void> PackageManager::PrepareAsync(std::string address) {
  auto state = _state;
  if (state->Mode != PlayMode::Web || !state->ActiveSource) co_return;
  const AssetEntry* asset = state->ActiveSource->Find(address);
  if (!asset) co_return;
  auto manifest = state->Active;
  // Copied before the first co_await: the active version can change while this waits, and `asset`
  // belongs to the source of that moment.
  BundleInfo b = manifest->Bundles[asset->Bundle];
  if (state->Fetched.count(b.Name) || state->HasBuiltInBundle(b)) co_return;
  // Several assets often share a bundle. Later callers wait for the running transfer instead of
  // starting a second one.
  if (auto it = state->Fetching.find(b.Name); it != state->Fetching.end()) {
    auto source = it->second;
    auto done = source->Wait();
    co_await done;
    co_return;
  }
  auto source = std::make_shared<Async::CompletionSource<bool>>();
  // Registered before the await below, since that is when other callers get to run and look here.
  state->Fetching[b.Name] = source;
  auto fetch = FetchAsync(JoinUrl(state->Options.ServerUrl, b.Name), b.Size, state->Policy);
  FetchResult r = co_await fetch;
  // Removed whether or not the transfer worked, so that after a failure the next call starts a new
  // one.
  state->Fetching.erase(b.Name);
  if (r.Ok) {
    try {
      // Checked before it is stored, so damaged bytes do not enter Fetched and a later read tries
      // the server again.
      CheckBundleBytes(b, r.Body);
      state->Fetched[b.Name] = std::make_shared<const std::string>(std::move(r.Body));
    } catch (const PackageFormatError& e) {
      Core::Log::Warning("{}; not loaded", e.what());
    }
  } else {
    Core::Log::Warning("{} Error : {}", b.Name, r.Error);
  }
  // Comes after the bundle is stored, so that those waiting find it in Fetched when they resume.
  // It has to run after a failure too, or they would wait forever.
  source->SetResult(r.Ok);
}

}  // namespace Packages
