#include "App/Startup.h"

#include "App/GameTypes.h"
#include "GameLogic/App/CodeModule.h"
#include "GameLogic/App/GameApp.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Paths.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/AssetSource.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/Render/Window.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/Framework/RootModule.h"
#include "Platform/Framework/UpdateSetting.h"
#include "Platform/Packages/BuiltInKey.h"
#include "Platform/Packages/PackageConfig.h"
#include "Platform/Packages/PackageManager.h"
#include "Platform/Packages/Signing.h"
#include "Platform/UI/UITypes.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace App {

namespace fs = std::filesystem;

namespace {
constexpr const char* kFirstScene = "Launch";
}

std::string FindAssetsDirectory(const Options& options) {
  if (!options.AssetsDir.empty()) return options.AssetsDir;
  std::error_code ec;
  fs::path beside = fs::path(Core::ProgramDirectory()) / "Assets";
  if (fs::is_directory(beside, ec)) return beside.string();
#ifdef TOWERSTACK_SOURCE_ASSETS_DIR
  return TOWERSTACK_SOURCE_ASSETS_DIR;
#else
  return beside.string();
#endif
}

bool ApplyUpdateSettings(const Options& options, const std::string& dataDirectory, std::string* error) {
  auto& setting = Framework::UpdateSetting::Current();
  bool ok = true;
  for (const fs::path& file : {fs::path(Core::ProgramDirectory()) / "towerstack.json",
                               fs::path(dataDirectory) / "towerstack.json"}) {
    std::error_code ec;
    if (dataDirectory.empty() && file.parent_path().empty()) continue;
    if (!fs::is_regular_file(file, ec)) continue;
    std::ifstream in(file);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) {
      Core::Log::Warning("{} is not a JSON object; its update settings are ignored", file.string());
      continue;
    }
    for (const char* key : {"updateStyle", "updateNotice"}) {
      if (!j.contains(key)) continue;
      const auto& v = j[key];
      std::string value = v.is_number_integer() ? std::to_string(v.get<int>()) : v.is_string() ? v.get<std::string>() : "";
      std::string why;
      if (!setting.ApplyOverride(key, value, &why)) Core::Log::Warning("{}: {}", file.string(), why);
    }
  }
  if (!options.UpdateStyle.empty()) ok = setting.ApplyOverride("updateStyle", options.UpdateStyle, error) && ok;
  if (!options.UpdateNotice.empty()) ok = setting.ApplyOverride("updateNotice", options.UpdateNotice, error) && ok;
  return ok;
}

bool InitResources(const Options& options) {
  auto& resources = Framework::ModuleSystem::Get<Framework::ResourceModule>();
  const auto& appOptions = Engine::Application::Current().Options();
  std::string dataDir = appOptions.DataDirectory.empty() ? Core::DefaultDataDirectory() : appOptions.DataDirectory;
  Packages::PackageConfig config = Packages::PackageConfig::LoadStandard(dataDir);
  Framework::PlayMode mode = config.Mode;
  if (options.PlayMode)
    mode = static_cast<Framework::PlayMode>(*options.PlayMode);
  else if (!options.AssetsDir.empty())
    mode = Framework::PlayMode::EditorSimulate;  // --assets-dir means reading that folder
  resources.SetPlayMode(mode);
  resources.SetUpdatableWhilePlaying(config.UpdatableWhilePlaying);
  resources.SetDownloadingMaxNumber(config.DownloadConcurrency);
  resources.SetFailedTryAgain(config.DownloadRetries);
  if (mode == Framework::PlayMode::EditorSimulate) {
    resources.SetAssetRoot(FindAssetsDirectory(options));
    return true;
  }

  Packages::PackageManagerOptions packageOptions;
  packageOptions.PackageName = resources.DefaultPackageName();
  packageOptions.BuiltInDirectory =
      (fs::path(resources.BuiltInRoot()) / "packages" / resources.DefaultPackageName()).string();
  packageOptions.ServerUrl = options.PackageServer.empty() ? config.ServerUrl : options.PackageServer;
  packageOptions.AllowInsecureHttp = config.AllowInsecureHttp;
  try {
    packageOptions.PublicKey = config.PublicKeyFile.empty()
                                   ? Packages::ParsePublicKeyHex(Packages::BuiltInPublicKeyHex())
                                   : Packages::ReadPublicKeyFile(config.PublicKeyFile);
  } catch (const std::exception& e) {
    Core::Log::Fatal("The package public key is not usable: {}", e.what());
    return false;
  }
  auto manager = std::make_shared<Packages::PackageManager>(packageOptions);
  // Opened now: the first scene is read before the first frame.
  Framework::PackageOperation opened = manager->Open(mode);
  if (!opened.Succeeded) {
    Core::Log::Fatal("The resource package could not be opened in {} mode: {}", Framework::PlayModeName(mode),
                     opened.Error);
    return false;
  }
  resources.SetPackageBackend(manager);
  Core::Log::Info("Resources: {} mode, package {} version {}", Framework::PlayModeName(mode),
                  resources.DefaultPackageName(), resources.GetPackageVersion());
  return true;
}

bool StartGame(const Options& options, bool openWindow, bool boot) {
  App::RegisterGameTypes();
  // The boot finds the game by this name.
  GameLogic::RegisterCodeModule();

  Engine::WindowOptions window;
  window.Headless = options.Headless;
  window.Fullscreen = options.Fullscreen;
  if (openWindow) Engine::Window::Open(window);
  Engine::Input::Current();

  auto& resources = Framework::ModuleSystem::Get<Framework::ResourceModule>();
  std::string assets = FindAssetsDirectory(options);
  if (!InitResources(options)) return false;
  if (resources.GetPlayMode() != Framework::PlayMode::EditorSimulate) assets = "the resource package";
  ApplyUpdateSettings(options, Engine::Application::Current().Options().DataDirectory);
  if (!boot) {
    try {
      Engine::World::Current().LoadSceneNow("MainUI");
    } catch (const std::exception& e) {
      Core::Log::Fatal("The first scene could not be loaded from {}: {}", assets, e.what());
      return false;
    }
    return true;
  }
  // The launcher's scene comes with the program: it must open before any package does.
  Engine::DirectoryAssetSource builtIn(resources.BuiltInRoot());
  try {
    Engine::World::Current().LoadSceneNow(kFirstScene, builtIn);
  } catch (const std::exception& e) {
    Core::Log::Fatal("The first scene could not be loaded from {}: {}", resources.BuiltInRoot(), e.what());
    return false;
  }
  return true;
}

void SetStartRun(bool startRun) {
  GameLogic::GameApp::EntranceOverride =
      startRun ? std::function<void()>([] { GameLogic::BuildTowerSystem::Instance().LoadRoom(0).Forget(); }) : nullptr;
}

}  // namespace App
