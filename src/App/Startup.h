// Start-up until the boot chain exists: build the engine's devices and the framework's
// modules, load the first scene, apply the stored language and audio settings, and hand
// over to the game logic's entry. Kept in one place so that the boot procedures can
// replace it.
#pragma once

#include "App/CommandLine.h"
#include "Platform/Engine/Render/Window.h"

namespace App {

// Everything before the first frame. False when the game cannot start. Without a window
// nothing is drawn but everything else runs (tests and measurements of the game logic).
bool StartGame(const Options& options, bool openWindow = true);

// The resource module's play mode and settings (flags, then towerstack.json), and in the
// packaged modes the package manager, opened at once. False (logged) when it cannot open.
bool InitResources(const Options& options);

// --start-run: what the game logic's entry does, but straight into a run (with this
// room limit, 0 for none) instead of sign-in and menu.
void EnterRunDirectly(int maxHomeLimit = 0);

// Stored settings read at launch ("Setting.Language", "Setting.MusicMuted", ...).
void InitLanguageSettings();
void InitSoundSettings();

// The window's size, place and fullscreen state between launches ("Setting.WindowWidth",
// "Setting.WindowHeight", "Setting.WindowX", "Setting.WindowY", "Setting.Fullscreen");
// saved when the game ends with its window open.
void ApplyWindowSettings(Engine::WindowOptions& window);
void SaveWindowSettings();

// The Assets/ folder: --assets-dir, else the first of AssetsCandidates that exists.
std::string FindAssetsDirectory(const Options& options);
// Where the assets are looked for, in order (named when none is there).
std::vector<std::string> AssetsCandidates(const Options& options);

}  // namespace App
