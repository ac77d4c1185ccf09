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
// modes (Offline, Host, Web) are not implemented yet: loads in them throw
// NotImplementedError and InitPackage reports the failure.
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

// How packages are read. Values are fixed (settings and logs use them).
enum class PlayMode { EditorSimulate = 0, Offline = 1, Host = 2, Web = 3, Custom = 4 };
const char* PlayModeName(PlayMode mode);

// A feature that exists in the interface but not yet behind it.
class NotImplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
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

// Result of a package operation.
struct PackageOperation {
  bool Succeeded = false;
  std::string Error;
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
  // The package version the boot works with (set by the version check).
  const std::string& PackageVersion() const { return _packageVersion; }
  void SetPackageVersion(std::string version) { _packageVersion = std::move(version); }
  // Whether downloads may be left to the running game (never, for now).
  bool UpdatableWhilePlaying() const { return false; }

  // Synchronous load; throws (AssetError, NotImplementedError) when the asset cannot be had.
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
  // Every asset of the package carrying `tag` (for example "PRELOAD"), in tag-list order.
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
  std::shared_ptr<void> LoadByKind(const std::string& location, const std::string& packageName);
  Async::Task<void> RunCallbackLoad(std::string location, LoadAssetCallbacks callbacks, std::any userData,
                                    std::string packageName);

  std::string _defaultPackageName = kDefaultPackageName;
  PlayMode _playMode = PlayMode::EditorSimulate;
  std::string _assetRoot;
  std::string _builtInRoot;
  std::string _packageVersion;
  std::shared_ptr<Engine::AssetSource> _builtInSource;
  std::unique_ptr<Engine::Assets> _builtIn;
};

}  // namespace Framework
