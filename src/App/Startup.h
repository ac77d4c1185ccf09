// Start-up until the first frame: build the engine's devices and the framework's modules,
// register the game's code module and load the first scene. The first scene is the
// launcher's ("Launch", from the built-in resources): its GameEntry starts the boot
// procedures, which apply the stored language and audio settings, check the resources
// and finally enter the game logic by name.
#pragma once

#include "App/CommandLine.h"
#include "Platform/Engine/Render/Window.h"

namespace App {

// Everything before the first frame. False when the game cannot start. Without a window
// nothing is drawn but everything else runs (tests and measurements of the game logic).
// With `boot` false the game's own first scene ("MainUI") is loaded instead and nothing
// enters the game (benchmarks that drive the game logic themselves).
bool StartGame(const Options& options, bool openWindow = true, bool boot = true);

// The resource module's play mode and settings (flags, then towerstack.json), and in the
// packaged modes the package manager, opened at once. False (logged) when it cannot open,
// unless `boot`: then the boot reports it in the launcher's box.
bool InitResources(const Options& options, bool boot = false);

// --start-run: once the boot enters the game, it goes straight into a run instead of
// sign-in and menu.
void SetStartRun(bool startRun);

// The game logic's entry straight into a run with this room limit (0 for none), without the
// boot: the replay verifier's way in, after StartGame(..., boot = false).
void EnterRunDirectly(int maxHomeLimit = 0);

// The window's size, place and fullscreen state between launches ("Setting.WindowWidth",
// "Setting.WindowHeight", "Setting.WindowX", "Setting.WindowY", "Setting.Fullscreen");
// saved when the game ends with its window open.
void ApplyWindowSettings(Engine::WindowOptions& window);
void SaveWindowSettings();

// The Assets/ folder: --assets-dir, else the first of AssetsCandidates that exists.
std::string FindAssetsDirectory(const Options& options);
// Where the assets are looked for, in order (named when none is there).
std::vector<std::string> AssetsCandidates(const Options& options);

// The update style and notice: towerstack.json ("updateStyle", "updateNotice") beside
// the program, then in the data folder, then the flags. False with `error` for a bad value.
bool ApplyUpdateSettings(const Options& options, const std::string& dataDirectory, std::string* error = nullptr);

}  // namespace App
