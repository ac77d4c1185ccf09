#include "Platform/Framework/ResourceModule.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Paths.h"
#include "Platform/Engine/AssetSource.h"
#include "Platform/Engine/Audio/AudioClip.h"
#include "Platform/Engine/Prefab.h"
#include "Platform/Engine/Render/Texture.h"
#include "Platform/Engine/SceneObject.h"

#include <filesystem>

namespace Framework {

const char* PlayModeName(PlayMode mode) {
  switch (mode) {
    case PlayMode::EditorSimulate:
      return "EditorSimulate";
    case PlayMode::Offline:
      return "Offline";
    case PlayMode::Host:
      return "Host";
    case PlayMode::Web:
      return "Web";
    case PlayMode::Custom:
      return "Custom";
  }
  return "Unknown";
}

namespace {
std::shared_ptr<TextAsset> LoadText(const std::string& address, Engine::AssetSource& source) {
  auto bytes = source.Read(address);
  if (!bytes) throw Engine::AssetError("Asset '" + address + "' not found");
  return std::make_shared<TextAsset>(TextAsset{address, std::move(*bytes)});
}

void RegisterLoaders(Engine::Assets& assets) {
  Engine::RegisterAudioTypes(assets);
  if (!assets.HasLoader<TextAsset>()) assets.RegisterLoader<TextAsset>(&LoadText);
}
}  // namespace

ResourceModule::ResourceModule()
    : _builtInRoot(Core::BuiltInResourceDirectory()) {
  RegisterLoaders(Engine::World::Current().GetAssets());
}

void ResourceModule::SetAssetRoot(const std::string& path) {
  _assetRoot = path;
  Engine::World::Current().SetAssetSource(std::make_shared<Engine::DirectoryAssetSource>(path));
}

void ResourceModule::SetBuiltInRoot(const std::string& path) {
  _builtInRoot = path;
  _builtIn.reset();
  _builtInSource.reset();
}

Engine::Assets& ResourceModule::BuiltInAssets() {
  if (!_builtIn) {
    _builtInSource = std::make_shared<Engine::DirectoryAssetSource>(_builtInRoot);
    _builtIn = std::make_unique<Engine::Assets>(*_builtInSource);
    _builtIn->RegisterLoader<Engine::Prefab>(&Engine::Prefab::Load);
    RegisterLoaders(*_builtIn);
  }
  return *_builtIn;
}

std::string ResourceModule::PackageNameError(const std::string& packageName) const {
  if (!packageName.empty() && packageName != _defaultPackageName)
    return "Resource package '" + packageName + "' does not exist";
  return "";
}

void ResourceModule::CheckPackage(const std::string& packageName) const {
  if (std::string error = PackageNameError(packageName); !error.empty()) throw Engine::AssetError(error);
  if (_playMode == PlayMode::EditorSimulate) return;
  if (_playMode != PlayMode::Offline && _playMode != PlayMode::Host && _playMode != PlayMode::Web)
    throw PackageError(std::string("Play mode ") + PlayModeName(_playMode) + " has no package reader");
  if (!_backend) throw PackageError("Resource package '" + _defaultPackageName + "' is not initialised");
  if (!_backend->Source())
    throw PackageError("Resource package '" + _defaultPackageName + "' has no version to read yet");
}

void ResourceModule::SetPackageBackend(std::shared_ptr<PackageBackend> backend) {
  if (_backend) _backend->SourceChanged = nullptr;
  _backend = std::move(backend);
  _downloader.reset();
  if (!_backend) return;
  _backend->SourceChanged = [this] { InstallBackendSource(); };
  InstallBackendSource();
}

void ResourceModule::InstallBackendSource() {
  if (_backend && _playMode != PlayMode::EditorSimulate)
    if (auto source = _backend->Source()) Engine::World::Current().SetAssetSource(source);
}

namespace {
bool IsPackagedMode(PlayMode mode) { return mode == PlayMode::Offline || mode == PlayMode::Host || mode == PlayMode::Web; }
std::string NoReaderError(const std::string& packageName, PlayMode mode) {
  return packageName + " Error : play mode " + PlayModeName(mode) + " has no package reader";
}
std::string NoBackendError(const std::string& packageName, PlayMode mode) {
  return packageName + " Error : play mode " + PlayModeName(mode) + " needs a package manager and none is installed";
}
}  // namespace

Async::Task<PackageOperation> ResourceModule::InitPackage(std::string packageName) {
  auto wait = Async::NextFrame();
  co_await wait;
  if (packageName != _defaultPackageName)
    co_return PackageOperation{false, "Resource package '" + packageName + "' does not exist"};
  if (_playMode == PlayMode::EditorSimulate) {
    std::error_code ec;
    if (!_assetRoot.empty() && !std::filesystem::is_directory(_assetRoot, ec))
      co_return PackageOperation{false, "Asset folder " + _assetRoot + " does not exist"};
    co_return PackageOperation{true, ""};
  }
  // Other modes initialise and report themselves, so the caller can say what it found.
  if (!IsPackagedMode(_playMode)) co_return PackageOperation{true, ""};
  if (!_backend) co_return PackageOperation{false, NoBackendError(packageName, _playMode)};
  auto init = _backend->InitializeAsync(_playMode);
  PackageOperation result = co_await init;
  if (result.Succeeded) InstallBackendSource();
  co_return result;
}

Async::Task<PackageVersionResult> ResourceModule::RequestPackageVersionAsync(bool appendTimeTicks, int timeoutSeconds,
                                                                            std::string packageName) {
  auto wait = Async::NextFrame();
  co_await wait;
  if (std::string error = PackageNameError(packageName); !error.empty()) co_return PackageVersionResult{false, error, ""};
  if (_playMode == PlayMode::EditorSimulate) co_return PackageVersionResult{true, "", "Simulate"};
  if (!IsPackagedMode(_playMode)) co_return PackageVersionResult{false, NoReaderError(_defaultPackageName, _playMode), ""};
  if (!_backend) co_return PackageVersionResult{false, NoBackendError(_defaultPackageName, _playMode), ""};
  auto request = _backend->RequestPackageVersionAsync(appendTimeTicks, timeoutSeconds);
  PackageVersionResult result = co_await request;
  co_return result;
}

Async::Task<PackageOperation> ResourceModule::UpdatePackageManifestAsync(std::string packageVersion, int timeoutSeconds,
                                                                         std::string packageName) {
  auto wait = Async::NextFrame();
  co_await wait;
  if (std::string error = PackageNameError(packageName); !error.empty()) co_return PackageOperation{false, error};
  if (_playMode == PlayMode::EditorSimulate) co_return PackageOperation{true, ""};
  if (!IsPackagedMode(_playMode)) co_return PackageOperation{false, NoReaderError(_defaultPackageName, _playMode)};
  if (!_backend) co_return PackageOperation{false, NoBackendError(_defaultPackageName, _playMode)};
  auto update = _backend->UpdatePackageManifestAsync(std::move(packageVersion), timeoutSeconds);
  PackageOperation result = co_await update;
  co_return result;
}

std::string ResourceModule::GetPackageVersion(const std::string& packageName) const {
  if (!PackageNameError(packageName).empty()) return "";
  if (_playMode == PlayMode::EditorSimulate) return "Simulate";
  return _backend && IsPackagedMode(_playMode) ? _backend->ActiveVersion() : "";
}

namespace {
// What a mode without downloads hands out: nothing to fetch, done once begun.
class EmptyDownloader final : public ResourceDownloader {
 public:
  explicit EmptyDownloader(std::string packageName) : ResourceDownloader(std::move(packageName), 0, 0) {}
  void BeginDownload() override { Finish(true); }
  void CancelDownload() override {}
};
}  // namespace

std::shared_ptr<ResourceDownloader> ResourceModule::CreateResourceDownloader(const std::string& packageName) {
  if (std::string error = PackageNameError(packageName); !error.empty()) throw Engine::AssetError(error);
  // One download at a time: a new downloader takes over what the old one had left.
  if (_downloader && _downloader->Status() == DownloaderStatus::Downloading) _downloader->CancelDownload();
  if (_backend && IsPackagedMode(_playMode))
    _downloader = _backend->CreateResourceDownloader(_download);
  else
    _downloader = std::make_shared<EmptyDownloader>(_defaultPackageName);
  return _downloader;
}

Async::Task<PackageOperation> ResourceModule::ClearUnusedCacheFilesAsync(std::string packageName) {
  auto wait = Async::NextFrame();
  co_await wait;
  if (std::string error = PackageNameError(packageName); !error.empty()) co_return PackageOperation{false, error};
  if (!_backend || !IsPackagedMode(_playMode)) co_return PackageOperation{true, ""};
  auto clear = _backend->ClearUnusedCacheFilesAsync();
  PackageOperation result = co_await clear;
  co_return result;
}

Async::Task<PackageOperation> ResourceModule::ClearAllCacheFilesAsync(std::string packageName) {
  auto wait = Async::NextFrame();
  co_await wait;
  if (std::string error = PackageNameError(packageName); !error.empty()) co_return PackageOperation{false, error};
  if (!_backend) co_return PackageOperation{true, ""};
  // A transfer still writing would put files back into the folder being removed.
  if (_downloader && _downloader->Status() == DownloaderStatus::Downloading) _downloader->CancelDownload();
  auto clear = _backend->ClearAllCacheFilesAsync();
  PackageOperation result = co_await clear;
  co_return result;
}

std::shared_ptr<void> ResourceModule::LoadByKind(const std::string& location, const std::string& packageName) {
  CheckPackage(packageName);
  Engine::World& world = Engine::World::Current();
  Engine::AssetSource& source = world.GetAssetSource();
  // Stand-ins (silent clips) are for playing; a load by kind reports the missing asset.
  if (!source.Contains(location)) throw Engine::AssetError("Asset '" + location + "' not found");
  Engine::Assets& assets = world.GetAssets();
  std::string ext = source.Extension(location);
  if (ext == "json") return assets.Load<Engine::Prefab>(location);
  if (ext == "wav" || ext == "ogg") return assets.Load<Engine::AudioClip>(location);
  if ((ext == "png" || ext == "jpg") && assets.HasLoader<Engine::Texture>())
    return assets.Load<Engine::Texture>(location);
  return assets.Load<TextAsset>(location);
}

void ResourceModule::LoadAssetAsync(const std::string& location, int priority, LoadAssetCallbacks callbacks,
                                    std::any userData, const std::string& packageName) {
  RunCallbackLoad(location, std::move(callbacks), std::move(userData), packageName).Forget();
}

Async::Task<void> ResourceModule::RunCallbackLoad(std::string location, LoadAssetCallbacks callbacks, std::any userData,
                                                  std::string packageName) {
  double start = Engine::Time::RealtimeSinceStartup();
  auto wait = Async::NextFrame();
  co_await wait;
  if (_backend && _playMode != PlayMode::EditorSimulate) {
    auto prepare = _backend->PrepareAsync(location);
    co_await prepare;
  }
  std::shared_ptr<void> asset;
  LoadResourceStatus status = LoadResourceStatus::Success;
  std::string error;
  try {
    asset = LoadByKind(location, packageName);
  } catch (const PackageError& e) {
    status = LoadResourceStatus::NotReady;
    error = e.what();
  } catch (const Engine::AssetError& e) {
    status = LoadResourceStatus::NotExist;
    error = e.what();
  } catch (const std::exception& e) {
    status = LoadResourceStatus::AssetError;
    error = e.what();
  }
  float duration = static_cast<float>(Engine::Time::RealtimeSinceStartup() - start);
  if (asset) {
    if (callbacks.Success) callbacks.Success(location, asset, duration, userData);
  } else if (callbacks.Failure) {
    callbacks.Failure(location, status, error, userData);
  }
}

Engine::SceneObject* ResourceModule::LoadSceneObject(const std::string& location, Engine::Transform* parent,
                                                    const std::string& packageName) {
  try {
    auto prefab = LoadAsset<Engine::Prefab>(location, packageName);
    return &Engine::World::Current().Instantiate(*prefab, parent);
  } catch (const std::exception& e) {
    Core::Log::Error("Could not load game object '{}': {}", location, e.what());
    return nullptr;
  }
}

Async::Task<Engine::Handle<Engine::SceneObject>> ResourceModule::LoadSceneObjectAsync(
    std::string location, Engine::Transform* parent, Async::CancellationToken cancellation, std::string packageName) {
  Engine::Handle<Engine::Transform> parentHandle(parent);
  const bool hadParent = parent != nullptr;
  auto load = LoadAssetAsync<Engine::Prefab>(location, cancellation, packageName);
  std::shared_ptr<Engine::Prefab> prefab = co_await load;
  if (hadParent && !parentHandle)
    throw Engine::MissingReferenceError("The parent of '" + location + "' was destroyed while it loaded");
  cancellation.ThrowIfCancellationRequested();
  co_return Engine::Handle<Engine::SceneObject>(&Engine::World::Current().Instantiate(*prefab, parentHandle.Get()));
}

Engine::SceneObject* ResourceModule::LoadBuiltInSceneObject(const std::string& location, Engine::Transform* parent) {
  try {
    auto prefab = LoadBuiltInAsset<Engine::Prefab>(location);
    return &Engine::World::Current().Instantiate(*prefab, parent);
  } catch (const std::exception& e) {
    Core::Log::Error("Could not load built-in game object '{}': {}", location, e.what());
    return nullptr;
  }
}

bool ResourceModule::HasAsset(const std::string& location, const std::string& packageName) {
  CheckPackage(packageName);
  return Engine::World::Current().GetAssetSource().Contains(location);
}

std::vector<AssetInfo> ResourceModule::GetAssetInfos(const std::string& tag, const std::string& packageName) {
  CheckPackage(packageName);
  Engine::AssetSource& source = Engine::World::Current().GetAssetSource();
  std::vector<AssetInfo> out;
  for (const std::string& address : source.AddressesWithTag(tag))
    out.push_back({address, source.Describe(address), source.Extension(address)});
  return out;
}

size_t ResourceModule::UnloadUnusedAssets() {
  size_t dropped = Engine::World::Current().GetAssets().UnloadUnused();
  if (_builtIn) dropped += _builtIn->UnloadUnused();
  return dropped;
}

void ResourceModule::Shutdown() {
  if (_downloader && _downloader->Status() == DownloaderStatus::Downloading) _downloader->CancelDownload();
  _downloader.reset();
  if (_backend) _backend->SourceChanged = nullptr;
  if (_builtIn) _builtIn->Clear();
}

}  // namespace Framework
