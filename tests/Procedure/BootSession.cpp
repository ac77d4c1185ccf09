/*
 * Builds test packages and runs the game's boot frame by frame for tests to inspect. The
 * constructor sets up cache, config and overrides, calls App::StartGame, then swaps in the
 * recording entry point unless the real game is wanted. StepUntil drives the frames and the
 * waiting helpers go through it. Meanwhile an end-of-frame hook collects status texts, and the
 * entry call fills one static record that the next session resets.
 */
#include "Procedure/BootSession.h"

#include "App/Startup.h"
#include "GameLogic/App/CodeModule.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Time.h"
#include "Platform/Framework/CodeModules.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/Packages/PackageBuilder.h"
#include "Platform/Packages/Signing.h"
#include "Platform/StoreSdk/Sdk.h"
#include "Procedure/Procedures.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace Testing {

std::string BuildPublishedPackage(const std::string& outDirectory, const std::string& version, int sequence,
                                  int extraFiles, size_t extraBytes, const std::vector<std::string>& preload) {
  // The working copy sits beside the output: "/tmp/t/out" with version "1.2" gives
  // "/tmp/t/assets-1.2". It is removed first because fs::copy fails on files that already exist.
  fs::path assets = fs::path(outDirectory).parent_path() / ("assets-" + version);
  fs::remove_all(assets);
  fs::copy(SourceAssetsDir(), assets, fs::copy_options::recursive);
  fs::create_directories(assets / "Extra");
  for (int i = 0; i < extraFiles; ++i) {
    std::string bytes(extraBytes, '\0');
    // Incompressible, so the download is as big as the files.
    uint32_t x = 2463534242u + static_cast<uint32_t>(i) * 7919u + static_cast<uint32_t>(sequence);
    for (char& c : bytes) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      c = static_cast<char>(x);
    }
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // BuildPackage runs.
    std::ofstream(assets / "Extra" / ("extra_" + std::to_string(sequence) + "_" + std::to_string(i) + ".bin"),
                  std::ios::binary)
        << bytes;
  }
  if (!preload.empty()) {
    nlohmann::json tags;
    tags["PRELOAD"] = preload;
    std::ofstream(assets / "asset_tags.json") << tags.dump();
  }
  Packages::BuildOptions build;
  build.AssetsDirectory = assets.string();
  build.Version = version;
  build.Sequence = sequence;
  build.SecretKey = Packages::ReadSecretKeyFile(TOWERSTACK_DEV_KEY_FILE);
  build.OutDirectory = outDirectory;
  Packages::BuildPackage(build);
  return outDirectory;
}

EntryRecord& BootSession::Entry() {
  static EntryRecord record;
  return record;
}

BootSession::BootSession(BootOptions options) : _realGame(options.RealGame) {
  // The record is static and outlives a session, so calls counted by an earlier test must be wiped
  // here.
  Entry() = EntryRecord{};
  if (options.CacheDir.empty()) {
    _cache = std::make_unique<TempDir>();
    _cacheDir = _cache->Path();
  } else {
    _cacheDir = options.CacheDir;
  }
  // The download cache lives under $XDG_CACHE_HOME: one per test.
  setenv("XDG_CACHE_HOME", _cacheDir.c_str(), 1);
  _app = std::make_unique<TestApp>(1.0 / 60.0, options.DataDir);
  if (!options.ConfigJson.empty()) std::ofstream(_app->DataDir() + "/towerstack.json") << options.ConfigJson;
  StoreSdk::ConfigOverrides store;
  store.PlayerName = "Tester";
  store.LoginDelayMs = 0;
  StoreSdk::Sdk::SetLaunchOverrides(store);
  Framework::ModuleSystem::Get<Framework::ResourceModule>().SetBuiltInRoot(
      options.BuiltInRoot.empty() ? TOWERSTACK_PROGRAM_RESOURCES : options.BuiltInRoot);
  App::Options o;
  o.Headless = true;
  o.PlayMode = options.PlayMode;
  // Only an explicit mode 0 points the boot at the source assets; an unset mode leaves AssetsDir
  // alone.
  if (options.PlayMode && *options.PlayMode == 0) o.AssetsDir = SourceAssetsDir();
  o.PackageServer = options.ServerUrl;
  o.UpdateStyle = options.UpdateStyle;
  o.UpdateNotice = options.UpdateNotice;
  EXPECT_TRUE(App::StartGame(o, false));
  if (!_realGame) {
    // The boot finds "GameLogic" by name; here that name answers with a record.
    Framework::CodeModules::Clear();
    Framework::CodeModules::Register("GameLogic")
        .AddType("GameApp")
        .AddMethod("Entrance", [](std::vector<std::any> args) {
          // State is captured during the call itself, since the current procedure and live screens
          // may change afterwards.
          EntryRecord& e = Entry();
          ++e.Calls;
          e.Frame = Engine::Time::FrameCount();
          auto* procedures = Framework::ModuleSystem::TryGet<Framework::ProcedureModule>();
          e.StartGameWasCurrent = procedures && procedures->IsCurrent<Procedure::ProcedureStartGame>();
          e.LauncherScreensAtEntry = Launcher::LauncherMgr::LiveScreenCount();
          e.ArgumentCount = args.size();
          if (!args.empty())
            if (auto* list = std::any_cast<std::vector<const Framework::CodeModule*>>(&args[0]))
              for (const auto* m : *list) e.Modules.push_back(m->Name());
          return std::any();
        });
  }
  _hook = _app->App().AddHook(Engine::FramePhase::EndOfFrame, [this] {
    std::string s = StatusText();
    // Only consecutive repeats are dropped: A, A, B, A is stored as A, B, A.
    if (!s.empty() && (_statuses.empty() || _statuses.back() != s)) _statuses.push_back(s);
  });
}

BootSession::~BootSession() {
  // The app goes first because its hook uses _statuses, which member order would otherwise destroy
  // before _app. The real module is then registered again for later tests.
  _app.reset();
  if (!_realGame) {
    Framework::CodeModules::Clear();
    GameLogic::RegisterCodeModule();
  }
}

// The condition is tested before each step and once more after the deadline, so a result from the
// last frame counts. With zero seconds it is tested without stepping. A quitting app ends the wait
// early.
bool BootSession::StepUntil(const std::function<bool()>& done, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    if (_app->App().IsQuitting()) return done();
    _app->Step();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  return done();
}

bool BootSession::WaitForBox(const std::string& text, double seconds) {
  // The box is checked first, so BoxMessage is read only while one is open.
  return StepUntil([&] { return LauncherBox() && (text.empty() || BoxMessage().find(text) != std::string::npos); },
                   seconds);
}

// Matches substrings; an empty text matches as soon as one status is recorded.
bool BootSession::ShowedStatus(const std::string& text) const {
  for (const auto& s : _statuses)
    if (s.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace Testing
