// The resource module: every asset the game loads by name goes through here.
//
//   auto& res = Framework::ModuleSystem::Get<Framework::ResourceModule>();
//   auto prefab = res.LoadAsset<Engine::Prefab>("PF_HomeNode");              // now, or throws
//   auto clip = co_await res.LoadAssetAsync<Engine::AudioClip>("sounds_win"); // a later frame
//   Engine::SceneObject* room = res.LoadSceneObject("PF_HomeNodeBtm", parent); // or nullptr
//   auto ui = co_await res.LoadSceneObjectAsync("BuildTowerUI", canvas);       // errors thrown here
//   Engine::SceneObject* log = res.LoadBuiltInSceneObject("LogUI", canvas);    // beside the program
//
// Locations are asset addresses (see Engine/AssetSource.h). Assets belong to packages;
// there is one, "DefaultPackage", and a package name of "" means it. How the package is
// read depends on the play mode: EditorSimulate reads the Assets/ folder directly (set
// with SetAssetRoot; the program passes the folder beside the build). The packaged
// modes (Offline, Host, Web) read through the package backend the program installs
// (SetPackageBackend; Framework/PackageBackend.h), which serves the active version's
// assets; Custom has no reader: InitPackage succeeds and loads fail with PackageError.
//
// Package operations, all answering on the main loop at a later frame:
//   auto init = co_await res.InitPackage(res.DefaultPackageName());        // .Succeeded, .Error
//   auto version = co_await res.RequestPackageVersionAsync(false, 60);      // .PackageVersion
//   auto manifest = co_await res.UpdatePackageManifestAsync(version.PackageVersion, 60);
//   auto downloader = res.CreateResourceDownloader();  // kept as res.Downloader()
//   downloader->BeginDownload(); auto done = co_await downloader->Completion();
//   auto cleared = co_await res.ClearUnusedCacheFilesAsync();
//
// Loaded assets are cached by the world's asset cache until UnloadUnusedAssets finds
// nothing else holding them. What a missing asset does depends on its type: templates
// and scenes throw Engine::AssetError; clips and textures log an Error and load as a
// silent or visible stand-in (see their headers).
#pragma once

#include "Platform/Async/Cancellation.h"
#include "Platform/Async/Scheduler.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/PackageBackend.h"

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {
class AssetSource;
class SceneObject;
class Transform;
}  // namespace Engine

namespace Framework {

// A feature that exists in the interface but not yet behind it.
class NotImplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The package cannot be read now: not initialised, or a play mode without a reader.
class PackageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raw bytes of an asset of no other known kind (text tables, data files).
struct TextAsset {
  std::string Name;
  std::string Bytes;
};

// What the package knows of one asset.
struct AssetInfo {
  std::string Address;    // the location to load it by
  std::string AssetPath;  // where it is read from
  std::string Extension;  // "wav", "json"...
};

enum class LoadResourceStatus { Success, NotExist, NotReady, TypeError, AssetError };

// Callbacks of a load started with LoadAssetAsync(location, priority, callbacks, ...).
// Both run on the main loop at a later frame; assetName is the requested location.
struct LoadAssetCallbacks {
  std::function<void(const std::string& assetName, std::shared_ptr<void> asset, float duration,
                     const std::any& userData)>
      Success;
  std::function<void(const std::string& assetName, LoadResourceStatus status, const std::string& errorMessage,
                     const std::any& userData)>
      Failure;
};

class ResourceModule final : public Module {
 public:
  ResourceModule();

  static constexpr const char* kDefaultPackageName = "DefaultPackage";
  const std::string& DefaultPackageName() const { return _defaultPackageName; }

  PlayMode GetPlayMode() const { return _playMode; }
  void SetPlayMode(PlayMode mode) { _playMode = mode; }

  // The package manager behind the packaged play modes (installed by the program).
  void SetPackageBackend(std::shared_ptr<PackageBackend> backend);
  PackageBackend* GetPackageBackend() const { return _backend.get(); }

  // The Assets/ folder of the editor-simulation mode: installs a directory source on the
  // world (the asset cache starts empty).
  void SetAssetRoot(const std::string& path);
  const std::string& AssetRoot() const { return _assetRoot; }
  // The built-in resources folder shipped beside the program; default
  // <program folder>/Resources.
  void SetBuiltInRoot(const std::string& path);
  const std::string& BuiltInRoot() const { return _builtInRoot; }

  // Package initialisation in the current play mode; the result arrives a frame later.
  Async::Task<PackageOperation> InitPackage(std::string packageName);
  // The version the server offers (host, web) or the built-in one (offline, editor: the
  // Assets/ folder's, "Simulate"). The time stamp, when asked for, defeats caches.
  Async::Task<PackageVersionResult> RequestPackageVersionAsync(bool appendTimeTicks = false, int timeoutSeconds = 60,
                                                              std::string packageName = "");
  // Fetches and checks the manifest of `packageVersion`; see PackageBackend.
  Async::Task<PackageOperation> UpdatePackageManifestAsync(std::string packageVersion, int timeoutSeconds = 60,
                                                           std::string packageName = "");
  // The package's active version: the one loads read ("" before initialisation).
  std::string GetPackageVersion(const std::string& packageName = "") const;
  // The package version the boot works with (set by the version check).
  const std::string& PackageVersion() const { return _packageVersion; }
  void SetPackageVersion(std::string version) { _packageVersion = std::move(version); }

  // Whether downloads may be left to the running game (default false).
  bool UpdatableWhilePlaying() const { return _updatableWhilePlaying; }
  void SetUpdatableWhilePlaying(bool allowed) { _updatableWhilePlaying = allowed; }
  // Transfers at once (default 4) and extra tries of a failed file (default 3).
  int DownloadingMaxNumber() const { return _download.MaxConcurrency; }
  void SetDownloadingMaxNumber(int count) { _download.MaxConcurrency = count < 1 ? 1 : count; }
  int FailedTryAgain() const { return _download.RetryCount; }
  void SetFailedTryAgain(int count) { _download.RetryCount = count < 0 ? 0 : count; }

  // A downloader of what the package's newest manifest still needs; the module keeps it as
  // its current downloader. In modes without downloads it has nothing to do.
  std::shared_ptr<ResourceDownloader> CreateResourceDownloader(const std::string& packageName = "");
  std::shared_ptr<ResourceDownloader> Downloader() const { return _downloader; }
  // Deletes cached package files the active manifest no longer uses.
  Async::Task<PackageOperation> ClearUnusedCacheFilesAsync(std::string packageName = "");
  // Stops the current download and deletes every cached file of the package, whatever the
  // play mode (a cache left by another mode goes too).
  Async::Task<PackageOperation> ClearAllCacheFilesAsync(std::string packageName = "");

  // Synchronous load; throws (AssetError, PackageError) when the asset cannot be had.
  template <class T>
  std::shared_ptr<T> LoadAsset(const std::string& location, const std::string& packageName = "") {
    CheckPackage(packageName);
    return Engine::World::Current().GetAssets().Load<T>(location);
  }

  // Asynchronous load: resumes at a later frame with the asset, as a real streamed load
  // would; errors and cancellation (OperationCanceledError) reach the awaiting caller.
  template <class T>
  Async::Task<std::shared_ptr<T>> LoadAssetAsync(std::string location, Async::CancellationToken cancellation = {},
                                                 std::string packageName = "") {
    auto wait = Async::NextFrame(cancellation);
    co_await wait;
    if (_backend && _playMode != PlayMode::EditorSimulate) {
      auto prepare = _backend->PrepareAsync(location);
      co_await prepare;
      cancellation.ThrowIfCancellationRequested();
    }
    co_return LoadAsset<T>(location, packageName);
  }

  // Asynchronous load of an asset whose type follows from its file (templates and
  // scenes, clips, textures when a loader exists, anything else as TextAsset); reports
  // through `callbacks`. Loads complete in request order; `priority` is accepted for
  // callers that pass one.
  void LoadAssetAsync(const std::string& location, int priority, LoadAssetCallbacks callbacks, std::any userData = {},
                      const std::string& packageName = "");

  // Loads a template and instantiates it under `parent` (placed as the template says when
  // there is none). Returns nullptr and logs an Error when it cannot.
  Engine::SceneObject* LoadSceneObject(const std::string& location, Engine::Transform* parent = nullptr,
                                      const std::string& packageName = "");
  // As LoadSceneObject, a frame or more later; errors are thrown to the awaiting caller,
  // including a parent destroyed while the template loaded (Engine::MissingReferenceError).
  Async::Task<Engine::Handle<Engine::SceneObject>> LoadSceneObjectAsync(std::string location,
                                                                       Engine::Transform* parent = nullptr,
                                                                       Async::CancellationToken cancellation = {},
                                                                       std::string packageName = "");

  bool HasAsset(const std::string& location, const std::string& packageName = "");
  // Every asset of the package carrying `tag` (for example "PRELOAD"), in tag-list order
  // (the manifest's order in the packaged modes).
  std::vector<AssetInfo> GetAssetInfos(const std::string& tag, const std::string& packageName = "");

  // Built-in resources: read from the built-in folder, cached apart from the package.
  template <class T>
  std::shared_ptr<T> LoadBuiltInAsset(const std::string& location) {
    return BuiltInAssets().Load<T>(location);
  }
  // Returns nullptr and logs an Error when it cannot.
  Engine::SceneObject* LoadBuiltInSceneObject(const std::string& location, Engine::Transform* parent = nullptr);
  // The built-in cache, so that other layers can register loaders for their types.
  Engine::Assets& BuiltInAssets();

  // Drops cached assets that nothing holds any more; returns how many.
  size_t UnloadUnusedAssets();

  void Shutdown() override;

 private:
  // Throws unless `packageName` names a package that can be read now.
  void CheckPackage(const std::string& packageName) const;
  // "" when `packageName` names the default package, else the error text.
  std::string PackageNameError(const std::string& packageName) const;
  void InstallBackendSource();
  std::shared_ptr<void> LoadByKind(const std::string& location, const std::string& packageName);
  Async::Task<void> RunCallbackLoad(std::string location, LoadAssetCallbacks callbacks, std::any userData,
                                    std::string packageName);

  std::string _defaultPackageName = kDefaultPackageName;
  PlayMode _playMode = PlayMode::EditorSimulate;
  std::string _assetRoot;
  std::string _builtInRoot;
  std::string _packageVersion;
  bool _updatableWhilePlaying = false;
  DownloadSettings _download;
  std::shared_ptr<PackageBackend> _backend;
  std::shared_ptr<ResourceDownloader> _downloader;
  std::shared_ptr<Engine::AssetSource> _builtInSource;
  std::unique_ptr<Engine::Assets> _builtIn;
};

}  // namespace Framework
