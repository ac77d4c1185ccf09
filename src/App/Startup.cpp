#include "App/Startup.h"

#include "App/GameTypes.h"
#include "GameLogic/App/GameApp.h"
#include "GameLogic/App/GameModule.h"
#include "GameLogic/Events/EventInterfaces.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Platform/PlatformSdkMgr.h"
#include "GameLogic/Screens/DesktopControls.h"
#include "GameLogic/Screens/PixelateSetting.h"
#include "GameLogic/Screens/RectWipeTransitionUI.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Paths.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/Render/Window.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/AudioModule.h"
#include "Platform/Framework/DebuggerModule.h"
#include "Platform/Framework/LocalizationModule.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/Framework/RootModule.h"
#include "Platform/Packages/BuiltInKey.h"
#include "Platform/Packages/PackageConfig.h"
#include "Platform/Packages/PackageManager.h"
#include "Platform/Packages/Signing.h"
#include "Platform/UI/UITypes.h"
#include "Platform/Framework/UpdateDriver.h"

#include <filesystem>

namespace App {

namespace fs = std::filesystem;

std::vector<std::string> AssetsCandidates(const Options& options) {
  if (!options.AssetsDir.empty()) return {options.AssetsDir};
  // Beside the program, in the installed tree's share/towerstack, then the source tree's.
  std::vector<std::string> candidates = {(fs::path(Core::ProgramDirectory()) / "Assets").string()};
  for (const std::string& root : Core::BuiltInResourceCandidates()) candidates.push_back((fs::path(root) / "Assets").string());
#ifdef TOWERSTACK_SOURCE_ASSETS_DIR
  candidates.push_back(TOWERSTACK_SOURCE_ASSETS_DIR);
#endif
  return candidates;
}

std::string FindAssetsDirectory(const Options& options) {
  std::vector<std::string> candidates = AssetsCandidates(options);
  std::error_code ec;
  for (const std::string& dir : candidates)
    if (fs::is_directory(dir, ec)) return dir;
  return candidates.front();
}

void InitLanguageSettings() {
  using Framework::Language;
  auto& localization = Framework::ModuleSystem::Get<Framework::LocalizationModule>();
  auto& settings = Core::StoredSettings::Shared();
  Language candidate = localization.CurrentLanguage();
  if (settings.HasKey("Setting.Language")) {
    try {
      candidate = Framework::ParseLanguage(settings.GetString("Setting.Language"));
    } catch (const std::exception& e) {
      Core::Log::Error("Init language error, reason {}", Core::DescribeException(e));
      candidate = localization.CurrentLanguage();
    }
  }
  if (candidate != Language::ChineseSimplified && candidate != Language::ChineseTraditional &&
      candidate != Language::English) {
    candidate = Language::English;
    settings.SetString("Setting.Language", "English");
    settings.Save();
  }
  localization.SetLanguage(candidate);
  Core::Log::Info("Init language settings complete, current language is '{}'.", Framework::LanguageName(candidate));
}

void InitSoundSettings() {
  auto& audio = Framework::ModuleSystem::Get<Framework::AudioModule>();
  auto& s = Core::StoredSettings::Shared();
  // A flag is stored as an integer and means true only when it is 1.
  audio.SetMusicEnable(s.GetInt("Setting.MusicMuted", 0) != 1);
  audio.SetMusicVolume(s.GetFloat("Setting.MusicVolume", 1.0f));
  audio.SetSoundEnable(s.GetInt("Setting.SoundMuted", 0) != 1);
  audio.SetSoundVolume(s.GetFloat("Setting.SoundVolume", 1.0f));
  audio.SetUISoundEnable(s.GetInt("Setting.UISoundMuted", 0) != 1);
  audio.SetUISoundVolume(s.GetFloat("Setting.UISoundVolume", 1.0f));
  Core::Log::Info("Init sound settings complete.");
}

void ApplyWindowSettings(Engine::WindowOptions& window) {
  auto& s = Core::StoredSettings::Shared();
  int width = s.GetInt("Setting.WindowWidth", 0), height = s.GetInt("Setting.WindowHeight", 0);
  // A remembered size within reason; anything else falls back to the default.
  if (width >= 200 && height >= 200 && width <= 16384 && height <= 16384) window.Width = width, window.Height = height;
  if (s.HasKey("Setting.WindowX") && s.HasKey("Setting.WindowY")) {
    window.X = s.GetInt("Setting.WindowX");
    window.Y = s.GetInt("Setting.WindowY");
  }
  window.Fullscreen = window.Fullscreen || s.GetInt("Setting.Fullscreen", 0) == 1;
}

void SaveWindowSettings() {
  Engine::Window* window = Engine::Window::TryCurrent();
  if (!window || window->IsHeadless()) return;
  auto& s = Core::StoredSettings::Shared();
  Engine::Window::Placement p = window->NormalPlacement();
  if (p.Width > 0 && p.Height > 0) {
    s.SetInt("Setting.WindowWidth", p.Width);
    s.SetInt("Setting.WindowHeight", p.Height);
    s.SetInt("Setting.WindowX", p.X);
    s.SetInt("Setting.WindowY", p.Y);
  }
  s.SetInt("Setting.Fullscreen", window->IsFullscreen() ? 1 : 0);
  s.Save();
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

bool StartGame(const Options& options, bool openWindow) {
  App::RegisterGameTypes();
  // Read by the UI module when it starts: the error log window in debug builds, or on request.
  if (options.DebugLogWindow)
    Framework::ModuleSystem::Get<Framework::DebuggerModule>().SetActiveWindowType(
        Framework::DebuggerActiveWindowType::AlwaysOpen);
  else
    Framework::ModuleSystem::Get<Framework::DebuggerModule>();

  Engine::WindowOptions window;
  window.Headless = options.Headless;
  window.Fullscreen = options.Fullscreen;
  if (!options.Headless) ApplyWindowSettings(window);
  if (openWindow) Engine::Window::Open(window);
  Engine::Input::Current();

  auto& resources = Framework::ModuleSystem::Get<Framework::ResourceModule>();
  std::string assets = FindAssetsDirectory(options);
  if (!InitResources(options)) return false;
  if (resources.GetPlayMode() != Framework::PlayMode::EditorSimulate) assets = "the resource package";
  try {
    Engine::World::Current().LoadSceneNow("MainUI");
  } catch (const std::exception& e) {
    std::string looked;
    for (const std::string& dir : AssetsCandidates(options)) looked += "\n  " + dir;
    Core::Log::Fatal("The first scene could not be loaded from {}: {}\nThe game's assets were looked for in:{}", assets,
                     e.what(), looked);
    return false;
  }
  Core::Log::Info("Assets from {}, built-in resources from {}", assets, resources.BuiltInRoot());
  if (std::error_code ec; !fs::is_directory(resources.BuiltInRoot(), ec)) {
    std::string looked;
    for (const std::string& dir : Core::BuiltInResourceCandidates()) looked += "\n  " + dir;
    Core::Log::Warning("The built-in resources are missing; they were looked for in:{}", looked);
  }
  InitLanguageSettings();
  InitSoundSettings();
  GameLogic::DesktopControls::Install();
  GameLogic::PixelateSetting::Install();
  return true;
}

void EnterRunDirectly(int maxHomeLimit) {
  GameLogic::GameEventHelper::Init();
  GameLogic::GameModule::UpdateDriver()->AddDestroyListener(Core::Action([] { GameLogic::GameApp::Release(); }));
  GameLogic::PlatformSdkMgr::Init();
  GameLogic::UIModule::Instance().ShowUI<GameLogic::RectWipeTransitionUI>();
  GameLogic::BuildTowerSystem::Instance().LoadRoom(maxHomeLimit).Forget();
}

}  // namespace App
