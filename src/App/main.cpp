// The program: parses the command line, builds the engine and runs the main loop.
#include "App/CommandLine.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Paths.h"
#include "Platform/Core/Random.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Time.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>

namespace {

void OnSignal(int) { Engine::Application::RequestStopFromSignal(); }

Core::LogLevel ParseLevel(const std::string& name) {
  if (name == "debug") return Core::LogLevel::Debug;
  if (name == "warning") return Core::LogLevel::Warning;
  if (name == "error") return Core::LogLevel::Error;
  return Core::LogLevel::Info;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  App::ParseResult parsed = App::ParseCommandLine(args);
  const std::string program = std::filesystem::path(argv[0]).filename().string();
  if (!parsed.Error.empty()) {
    std::cerr << program << ": " << parsed.Error << "\n\n" << App::Usage(program);
    return 2;
  }
  const App::Options& opts = parsed.Opts;
  if (opts.Help) {
    std::cout << App::Usage(program);
    return 0;
  }

  if (opts.Headless) setenv("SDL_VIDEODRIVER", "dummy", 1);
  Core::Log::SetLevel(ParseLevel(opts.LogLevel));
  std::string dataDir = opts.DataDir.empty() ? Core::DefaultDataDirectory() : opts.DataDir;
  if (!Core::EnsureDirectory(dataDir)) return 1;
  Core::Log::InitFile(dataDir);
  Core::StoredSettings::Shared().Open((std::filesystem::path(dataDir) / "settings.db").string());
  if (opts.Seed) Core::Random::Shared().Seed(*opts.Seed);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  Engine::ApplicationOptions appOptions;
  appOptions.FixedDeltaTime = opts.FixedDt;
  appOptions.MaxFrames = opts.Frames;
  appOptions.DataDirectory = dataDir;
  int code = 0;
  {
    Engine::Application app(appOptions);
    Core::Log::Info("TowerStack started (data folder {})", dataDir);
    code = app.Run();
    Core::Log::Info("TowerStack stopped after {} frames, {:.2f} s of game time", Engine::Time::FrameCount(),
                    Engine::Time::Now());
  }
  Core::StoredSettings::Shared().Close();
  Core::Log::Shutdown();
  return code;
}
