// The program: parses the command line, builds the engine and loads the first scene,
// whose boot component runs the boot and enters the game logic; then runs the main loop
// until the game quits, the window closes or SIGINT/SIGTERM arrives, and releases
// everything in order.
#include "App/Autoplay.h"
#include "App/CommandLine.h"
#include "App/Startup.h"
#include "App/Stats.h"
#include "App/Version.h"
#include "App/VerifyReplay.h"
#include "Platform/Core/Allocator.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Paths.h"
#include "Platform/Core/Random.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Time.h"
#include "Platform/StoreSdk/Sdk.h"
#include "Platform/StoreSdk/SdkConfig.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

namespace {

// Only asks for a stop, so the main loop returns normally and the settings, stats and log are
// still written.
void OnSignal(int) { Engine::Application::RequestStopFromSignal(); }

// Any other name, "info" included, gives Info.
Core::LogLevel ParseLevel(const std::string& name) {
  if (name == "debug") return Core::LogLevel::Debug;
  if (name == "warning") return Core::LogLevel::Warning;
  if (name == "error") return Core::LogLevel::Error;
  return Core::LogLevel::Info;
}

}  // namespace

static int RunTowerStack(int argc, char** argv) {
  const std::string program = std::filesystem::path(argv[0]).filename().string();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<std::string> rest, storeErrors;
  // The store's own options are taken out first and the remainder goes to the game's parser. If
  // both find errors, the game parser's is the one shown.
  StoreSdk::ConfigOverrides storeOverrides = StoreSdk::ConfigOverrides::FromCommandLine(args, &rest, &storeErrors);
  App::ParseResult parsed = App::ParseCommandLine(rest);
  if (parsed.Error.empty() && !storeErrors.empty()) parsed.Error = storeErrors.front();
  if (!parsed.Error.empty()) {
    std::cerr << program << ": " << parsed.Error << "\n\n" << App::Usage(program);
    return 2;
  }
  const App::Options& opts = parsed.Opts;
  if (opts.Help) {
    std::cout << App::Usage(program);
    return 0;
  }
  if (opts.Version) {
    std::cout << App::VersionText(program);
    return 0;
  }
  // Branches off before the data folder and settings are opened, so a verification leaves the
  // player's own files alone.
  if (!opts.VerifyReplay.empty()) return App::VerifyReplayMain(opts, std::cout);

  if (opts.Headless) setenv("SDL_VIDEODRIVER", "dummy", 1);
  Core::Log::SetLevel(ParseLevel(opts.LogLevel));
  std::string dataDir = opts.DataDir.empty() ? Core::DefaultDataDirectory() : opts.DataDir;
  // The log file and settings.db both go into this folder, so it has to exist first.
  if (!Core::EnsureDirectory(dataDir)) return 1;
  Core::Log::InitFile(dataDir);
  Core::StoredSettings::Shared().Open((std::filesystem::path(dataDir) / "settings.db").string());
  // A given seed makes the shared random sequence repeatable; otherwise each launch draws a new
  // one.
  Core::Random::Shared().Seed(opts.Seed.value_or(static_cast<uint64_t>(std::random_device{}())));
  StoreSdk::Sdk::SetLaunchOverrides(storeOverrides);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  Engine::ApplicationOptions appOptions;
  appOptions.FixedDeltaTime = opts.FixedDt;
  appOptions.MaxFrames = opts.Frames;
  appOptions.DataDirectory = dataDir;
  int code = 0;
  // The boot enters the game; with --start-run the game goes straight into a run.
  App::SetStartRun(opts.StartRun);
  {
    // The block ends the engine before the settings and the log are closed, so its teardown can
    // still use both. Stats and bot are declared after it and are therefore destroyed before it.
    Engine::Application app(appOptions);
    Core::Log::Info("TowerStack started (data folder {})", dataDir);
    if (!App::StartGame(opts)) {
      Core::Log::Fatal("TowerStack could not start");
      return 1;
    }
    std::unique_ptr<App::Stats> stats;
    if (!opts.StatsFile.empty()) stats = std::make_unique<App::Stats>();
    if (!opts.Screenshot.empty()) {
      // A ScreenshotFrame of 0 counts as not given: with Frames at 300 the picture is then taken
      // at frame 300, and without a frame limit at frame 1.
      uint64_t frame = opts.ScreenshotFrame ? opts.ScreenshotFrame : (opts.Frames ? opts.Frames : 1);
      Engine::Renderer::Current().RequestScreenshot(opts.Screenshot, frame);
    }

    if (!opts.RecordReplay.empty()) App::WriteReplaysTo(opts.RecordReplay);
    std::unique_ptr<App::Autoplay> bot;
    if (opts.Autoplay) {
      App::AutoplayOptions botOptions;
      botOptions.Skill = *opts.Autoplay;
      botOptions.Runs = opts.Runs;
      botOptions.StartedInRun = opts.StartRun;
      // Without a seed the bot still gets a fixed 1, unlike the shared generator, which is then
      // seeded at random.
      botOptions.Seed = opts.Seed.value_or(1);
      bot = std::make_unique<App::Autoplay>(botOptions);
    }

    code = app.Run();
    // Saved inside the block, while the window still exists to be asked for its size and place.
    App::SaveWindowSettings();
    Core::Log::Info("TowerStack stopped after {} frames, {:.2f} s of game time", Engine::Time::FrameCount(),
                    Engine::Time::Now());
    // Failed stats turn a successful exit into 1 but never hide an error code the loop returned.
    if (stats && !stats->Write(opts.StatsFile)) code = code ? code : 1;
  }
  Core::StoredSettings::Shared().Close();
  Core::Log::Shutdown();
  return code;
}

// The last handler: no exception ends the program as an abort; it is logged and the
// program exits with 1.
int main(int argc, char** argv) {
  Core::TuneAllocatorForLargeBlocks();
  try {
    return RunTowerStack(argc, argv);
  } catch (const std::exception& e) {
    // Unwinding has already destroyed the engine here, but the exception skipped the Shutdown in
    // RunTowerStack, so the log is still open for this message and is shut down below.
    Core::Log::Fatal("TowerStack stopped: {}", e.what());
  } catch (...) {
    Core::Log::Fatal("TowerStack stopped: an unknown error");
  }
  Core::Log::Shutdown();
  return 1;
}
