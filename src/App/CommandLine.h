// The program's flags. One table lists every flag with its help text, so `--help`
// always shows them all; an unknown flag or a bad value is a usage error (exit code 2).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App {

struct Options {
  bool Help = false;
  bool Version = false;
  bool Headless = false;
  bool Fullscreen = false;
  std::string Renderer;      // "" or "auto": chosen (Engine::WindowOptions::Renderer)
  uint64_t Frames = 0;       // 0: until the game quits
  double FixedDt = 0;        // 0: real time
  std::string DataDir;       // "" → the default data folder
  std::string AssetsDir;     // "" → Assets/ found beside the program or the source tree
  // How resources are read (0 editor, 1 offline, 2 host, 3 web, 4 custom); unset: from
  // towerstack.json, else editor when AssetsDir is given, else offline.
  std::optional<int> PlayMode;
  std::string PackageServer;  // "" → towerstack.json's packageServerUrl
  std::optional<uint64_t> Seed;
  std::string Screenshot;
  uint64_t ScreenshotFrame = 0;
  std::string LogLevel = "info";
  // The error log window even in a release build.
  bool DebugLogWindow = false;
  // Autoplay: the bot plays through input with this skill (0-1).
  std::optional<float> Autoplay;
  bool StartRun = false;
  int Runs = 1;
  std::string StatsFile;
  // The update setting's style ("forced"/"optional" or 1/2) and notice ("notice"/"none"
  // or 1/2); "" keeps the configured one.
  std::string UpdateStyle;
  std::string UpdateNotice;
  std::string RecordReplay;  // "" → replays are kept in memory only
  std::string VerifyReplay;  // non-empty: verify this replay and exit
  // Flags of the store SDK (sign-in simulation, player profile), passed on to it.
  std::vector<std::string> StoreArgs;
};

struct ParseResult {
  Options Opts;
  std::string Error;  // non-empty: a usage error
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string Usage(const std::string& program);

}  // namespace App
