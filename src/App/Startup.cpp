/*
 * Brings the game up from the parsed options. StartGame registers types, opens the window, has
 * InitResources choose where assets come from, applies the update settings and loads the first
 * scene. With boot set that scene is the launcher, read from the built-in resources; otherwise it
 * is MainUI, read through the resource module. SetStartRun and EnterRunDirectly both replace the
 * game's normal entrance through the shared GameApp::EntranceOverride.
 */
#include "App/Startup.h"

#include "App/GameTypes.h"
#include "GameLogic/App/CodeModule.h"
#include "GameLogic/App/GameApp.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Screens/DesktopControls.h"
#include "GameLogic/Screens/PixelateSetting.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Paths.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/AssetSource.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/Render/Window.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/DebuggerModule.h"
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

// A folder given by the user is the only candidate, so a mistyped --assets-dir shows up as an
// error instead of being replaced by another copy. The list is never empty, which
// FindAssetsDirectory relies on, and StartGame prints it when MainUI fails to load.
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

// Returns the first candidate that exists. If none does, the first one is returned all the same,
// so the later load fails with a real path to report. The error_code form makes an unreadable path
// count as absent instead of throwing.
std::string FindAssetsDirectory(const Options& options) {
  std::vector<std::string> candidates = AssetsCandidates(options);
  std::error_code ec;
  for (const std::string& dir : candidates)
    if (fs::is_directory(dir, ec)) return dir;
  return candidates.front();
}

// Applies the file beside the program, then the one in the data folder, then the command line, so
// the more specific source comes last. A bad value in a file is only logged and the rest still
// applies; a bad command-line value makes the result false.
bool ApplyUpdateSettings(const Options& options, const std::string& dataDirectory, std::string* error) {
  auto& setting = Framework::UpdateSetting::Current();
  bool ok = true;
  for (const fs::path& file : {fs::path(Core::ProgramDirectory()) / "towerstack.json",
                               fs::path(dataDirectory) / "towerstack.json"}) {
    std::error_code ec;
    // With no data directory the second path is a bare "towerstack.json", which would be looked up
    // in whatever folder the program was started from.
    if (dataDirectory.empty() && file.parent_path().empty()) continue;
    if (!fs::is_regular_file(file, ec)) continue;
    std::ifstream in(file);
    // Parsing without exceptions: broken JSON gives a discarded value, which is not an object and
    // so ends in the warning below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) {
      Core::Log::Warning("{} is not a JSON object; its update settings are ignored", file.string());
      continue;
    }
    for (const char* key : {"updateStyle", "updateNotice"}) {
      if (!j.contains(key)) continue;
      const auto& v = j[key];
      // The number 1 becomes "1", the same form the command line accepts. Other types, such as
      // true or 1.5, become an empty string and are left to ApplyOverride to judge.
      std::string value = v.is_number_integer() ? std::to_string(v.get<int>()) : v.is_string() ? v.get<std::string>() : "";
      std::string why;
      if (!setting.ApplyOverride(key, value, &why)) Core::Log::Warning("{}: {}", file.string(), why);
    }
  }
  // The call stands before "&& ok" so that the second flag is still applied when the first one
  // fails.
  if (!options.UpdateStyle.empty()) ok = setting.ApplyOverride("updateStyle", options.UpdateStyle, error) && ok;
  if (!options.UpdateNotice.empty()) ok = setting.ApplyOverride("updateNotice", options.UpdateNotice, error) && ok;
  return ok;
}

// Fills in the size, position and fullscreen state that SaveWindowSettings stored. A size never
// stored reads as 0 and fails the lower bound, and width and height are taken only as a pair.
void ApplyWindowSettings(Engine::WindowOptions& window) {
  auto& s = Core::StoredSettings::Shared();
  int width = s.GetInt("Setting.WindowWidth", 0), height = s.GetInt("Setting.WindowHeight", 0);
  // A remembered size within reason; anything else falls back to the default.
  if (width >= 200 && height >= 200 && width <= 16384 && height <= 16384) window.Width = width, window.Height = height;
  // Needs both keys, since no number could stand for "not stored": a window on a screen left of
  // the main one has a negative X.
  if (s.HasKey("Setting.WindowX") && s.HasKey("Setting.WindowY")) {
    window.X = s.GetInt("Setting.WindowX");
    window.Y = s.GetInt("Setting.WindowY");
  }
  // The stored setting can switch fullscreen on but never off, so --fullscreen holds even when the
  // last session ended in a window.
  window.Fullscreen = window.Fullscreen || s.GetInt("Setting.Fullscreen", 0) == 1;
}

// Does nothing without a window or with a headless one, so automated runs leave the player's
// remembered placement alone.
void SaveWindowSettings() {
  Engine::Window* window = Engine::Window::TryCurrent();
  if (!window || window->IsHeadless()) return;
  auto& s = Core::StoredSettings::Shared();
  Engine::Window::Placement p = window->NormalPlacement();
  // An empty placement is not written, so the last good size and position survive; the fullscreen
  // state is stored either way.
  if (p.Width > 0 && p.Height > 0) {
    s.SetInt("Setting.WindowWidth", p.Width);
    s.SetInt("Setting.WindowHeight", p.Height);
    s.SetInt("Setting.WindowX", p.X);
    s.SetInt("Setting.WindowY", p.Y);
  }
  s.SetInt("Setting.Fullscreen", window->IsFullscreen() ? 1 : 0);
  s.Save();
}

// Sets up the resource module, with true meaning that startup may go on. In a boot that includes a
// package that failed to open, but an unusable public key stops either kind of start.
bool InitResources(const Options& options, bool boot) {
  auto& resources = Framework::ModuleSystem::Get<Framework::ResourceModule>();
  const auto& appOptions = Engine::Application::Current().Options();
  std::string dataDir = appOptions.DataDirectory.empty() ? Core::DefaultDataDirectory() : appOptions.DataDirectory;
  Packages::PackageConfig config = Packages::PackageConfig::LoadStandard(dataDir);
  Framework::PlayMode mode = config.Mode;
  // --play-mode wins over --assets-dir, and both win over the configuration: with "--play-mode
  // offline --assets-dir X" the package is read and not X.
  if (options.PlayMode)
    mode = static_cast<Framework::PlayMode>(*options.PlayMode);
  else if (!options.AssetsDir.empty())
    mode = Framework::PlayMode::EditorSimulate;  // --assets-dir means reading that folder
  resources.SetPlayMode(mode);
  resources.SetUpdatableWhilePlaying(config.UpdatableWhilePlaying);
  resources.SetDownloadingMaxNumber(config.DownloadConcurrency);
  resources.SetFailedTryAgain(config.DownloadRetries);
  // Loose files need neither a package nor a public key, so this mode is finished here.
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
    // Either call may throw on a malformed key or an unreadable file. An empty file name in the
    // configuration selects the key built into the program.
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
  if (!opened.Succeeded && boot) {
    // The launcher comes from the built-in resources, not the package: the boot's own
    // initialisation meets the same fault and offers retry or quit in its box.
    Core::Log::Warning("The resource package could not be opened in {} mode: {}", Framework::PlayModeName(mode),
                       opened.Error);
  } else if (!opened.Succeeded) {
    Core::Log::Fatal("The resource package could not be opened in {} mode: {}", Framework::PlayModeName(mode),
                     opened.Error);
    return false;
  }
  // In a boot the manager is handed over even if opening failed, so the boot's own initialisation
  // has one to work with.
  resources.SetPackageBackend(manager);
  Core::Log::Info("Resources: {} mode, package {} version {}", Framework::PlayModeName(mode),
                  resources.DefaultPackageName(), resources.GetPackageVersion());
  return true;
}

// Returns false after logging the reason. The order matters: types are registered before any scene
// names them, and resources are ready before MainUI is loaded through them. With openWindow false
// the window options are prepared but nothing is opened.
bool StartGame(const Options& options, bool openWindow, bool boot) {
  App::RegisterGameTypes();
  // Read by the UI module when it starts: the error log window in debug builds, or on request.
  if (options.DebugLogWindow)
    Framework::ModuleSystem::Get<Framework::DebuggerModule>().SetActiveWindowType(
        Framework::DebuggerActiveWindowType::AlwaysOpen);
  else
    Framework::ModuleSystem::Get<Framework::DebuggerModule>();
  // The boot finds the game by this name.
  GameLogic::RegisterCodeModule();

  Engine::WindowOptions window;
  window.Headless = options.Headless;
  window.Fullscreen = options.Fullscreen;
  window.Renderer = options.Renderer;
  // Comes after the flags are copied, because the stored fullscreen state is combined with the one
  // already in window. Headless runs keep the default size, whatever the player last used.
  if (!options.Headless) ApplyWindowSettings(window);
  if (openWindow) Engine::Window::Open(window);
  Engine::Input::Current();

  auto& resources = Framework::ModuleSystem::Get<Framework::ResourceModule>();
  std::string assets = FindAssetsDirectory(options);
  if (!InitResources(options, boot)) return false;
  // From here on the variable is only text for log messages; in package modes no loose folder is
  // being read.
  if (resources.GetPlayMode() != Framework::PlayMode::EditorSimulate) assets = "the resource package";
  ApplyUpdateSettings(options, Engine::Application::Current().Options().DataDirectory);
  auto lookedFor = [&] {
    std::string looked;
    for (const std::string& dir : AssetsCandidates(options)) looked += "\n  " + dir;
    return looked;
  };
  if (!boot) {
    try {
      Engine::World::Current().LoadSceneNow("MainUI");
    } catch (const std::exception& e) {
      Core::Log::Fatal("The first scene could not be loaded from {}: {}\nThe game's assets were looked for in:{}",
                       assets, e.what(), lookedFor());
      return false;
    }
    // Installed only once the scene has loaded, here as in the boot below, so a failed start
    // leaves neither in place.
    GameLogic::DesktopControls::Install();
    GameLogic::PixelateSetting::Install();
    return true;
  }
  Core::Log::Info("Assets from {}, built-in resources from {}", assets, resources.BuiltInRoot());
  // Only a warning: if the folder really is missing, loading the launcher below fails and stops
  // the start, and this list tells the user where to look.
  if (std::error_code ec; !fs::is_directory(resources.BuiltInRoot(), ec)) {
    std::string looked;
    for (const std::string& dir : Core::BuiltInResourceCandidates()) looked += "\n  " + dir;
    Core::Log::Warning("The built-in resources are missing; they were looked for in:{}", looked);
  }
  // The launcher's scene comes with the program: it must open before any package does.
  Engine::DirectoryAssetSource builtIn(resources.BuiltInRoot());
  try {
    // The source is passed explicitly, so the launcher loads whatever play mode or package state
    // InitResources left behind.
    Engine::World::Current().LoadSceneNow(kFirstScene, builtIn);
  } catch (const std::exception& e) {
    Core::Log::Fatal("The first scene could not be loaded from {}: {}", resources.BuiltInRoot(), e.what());
    return false;
  }
  // The stored language and audio settings are the boot's first step (ProcedureLaunch).
  GameLogic::DesktopControls::Install();
  GameLogic::PixelateSetting::Install();
  return true;
}

// Only stores the override; the run begins when something later calls GameApp::Entrance. Passing
// false clears it and brings back the normal entrance.
void SetStartRun(bool startRun) {
  GameLogic::GameApp::EntranceOverride =
      startRun ? std::function<void()>([] { GameLogic::BuildTowerSystem::Instance().LoadRoom(0).Forget(); }) : nullptr;
}

// Unlike SetStartRun, this calls Entrance itself. The limit is captured by value, so the stored
// function does not depend on this call's stack.
void EnterRunDirectly(int maxHomeLimit) {
  GameLogic::GameApp::EntranceOverride = [maxHomeLimit] {
    GameLogic::BuildTowerSystem::Instance().LoadRoom(maxHomeLimit).Forget();
  };
  // The list of loaded game-logic code modules: here, the one built into the program.
  GameLogic::GameApp::Entrance({std::any(std::vector<std::string>{"GameLogic"})});
  // Cleared so that a later Entrance call takes the normal way in instead of starting another run
  // with this limit.
  GameLogic::GameApp::EntranceOverride = nullptr;
}

}  // namespace App
