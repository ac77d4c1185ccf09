/*
 * Replays a recorded run in a headless engine and reports whether it reproduces. VerifyReplayMain
 * reads and decodes the file, compares the build, and only then sets up a scratch folder, a local
 * store and an Application whose frame times come from RunRecorder. The recorder, shared through
 * Current(), receives the replay before the game starts and holds the verdict after the loop.
 * WriteReplaysTo is the recording side: it hooks the same recorder to save finished runs.
 */
#include "App/VerifyReplay.h"

#include "App/Startup.h"
#include "GameLogic/Replay/RunRecorder.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Application.h"
#include "Platform/StoreSdk/Sdk.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace App {

namespace fs = std::filesystem;

namespace {

void Print(std::ostream& out, const nlohmann::json& j) { out << j.dump() << std::endl; }

int Answer(std::ostream& out, const char* result, const std::string& reason, int code) {
  Print(out, {{"result", result}, {"reason", reason}});
  return code;
}

// A private folder for the verification's settings and store, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "towerstack-verify-XXXXXX").string();
    // mkdtemp replaces the X's in place and creates the folder. On failure _path stays empty,
    // which the caller tests and the destructor respects.
    if (char* made = mkdtemp(pattern.data())) _path = made;
  }
  ~ScratchFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!_path.empty()) fs::remove_all(_path, ec);
  }
  const std::string& Path() const { return _path; }

 private:
  std::string _path;
};

}  // namespace

int VerifyReplayMain(const Options& options, std::ostream& out) {
  std::string bytes;
  {
    std::ifstream in(options.VerifyReplay, std::ios::binary);
    if (!in) return Answer(out, "rejected", "the replay file cannot be read", kReplayRejected);
    // One byte more than the limit: a file of exactly kMaxReplayBytes arrives whole, and a longer
    // one still shows by its length that it is too long, without being read to its end.
    std::vector<char> buffer(GameLogic::kMaxReplayBytes + 1);
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // A file shorter than the buffer ends the read early, which is the normal case; gcount tells
    // how many bytes really came.
    bytes.assign(buffer.data(), static_cast<size_t>(in.gcount()));
  }
  GameLogic::Replay replay;
  try {
    replay = GameLogic::DecodeReplay(bytes);
  } catch (const GameLogic::ReplayFormatError& e) {
    return Answer(out, "refused", e.what(), kReplayRefused);
  } catch (const std::exception& e) {
    return Answer(out, "rejected", e.what(), kReplayRejected);
  }
  if (replay.Build != GameLogic::ReplayBuild())
    return Answer(out, "refused",
                  "the replay was recorded by build \"" + replay.Build + "\", this is build \"" +
                      GameLogic::ReplayBuild() + "\"",
                  kReplayRefused);

  // SDL reads these when its video and audio start, so they are set before the Application exists.
  // The 1 replaces values already in the environment.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Core::Log::SetLevel(Core::LogLevel::Error);
  // Declared outside the engine's block, so the folder outlives the engine and, on the normal
  // path, the closing of the settings file inside it.
  ScratchFolder scratch;
  if (scratch.Path().empty()) return Answer(out, "rejected", "no scratch folder for the verification", kReplayRejected);
  Core::StoredSettings::Shared().Open((fs::path(scratch.Path()) / "settings.db").string());
  // The verification never talks to a service: the local store in the scratch folder.
  StoreSdk::ConfigOverrides store = StoreSdk::Sdk::LaunchOverrides();
  store.Backend = "local";
  store.LoginDelayMs = 0;
  StoreSdk::Sdk::SetLaunchOverrides(store);

  Options game = options;
  game.Headless = true;
  game.Fullscreen = false;
  Engine::ApplicationOptions appOptions;
  appOptions.DeltaSource = [] { return GameLogic::RunRecorder::Current().NextDelta(); };
  // The frame limit ends the loop even if the recorder never reaches a verdict: 3600 recorded
  // frames allow 4600.
  appOptions.DataDirectory = scratch.Path();
  // Loading frames, the run, and a margin; the recorder decides long before.
  appOptions.MaxFrames = replay.Frames.size() + 1000;
  // Copied out now because the replay is moved into the recorder below, and the answer still needs
  // them.
  const double seconds = replay.PlayedSeconds();
  const int32_t limit = replay.MaxHomeLimit;
  const std::string account = replay.Account;
  GameLogic::VerifyResult result;
  {
    Engine::Application app(appOptions);
    GameLogic::RunRecorder::Current().BeginVerify(std::move(replay));
    if (!StartGame(game, /*openWindow=*/false, /*boot=*/false)) {
      Core::StoredSettings::Shared().Close();
      return Answer(out, "rejected", "the game could not start for the verification", kReplayRejected);
    }
    EnterRunDirectly(limit);
    app.Run();
    // Taken while the engine still exists; the block's end destroys it.
    result = GameLogic::RunRecorder::Current().Result();
  }
  Core::StoredSettings::Shared().Close();
  using Status = GameLogic::VerifyResult::Status;
  if (result.State == Status::Verified) {
    Print(out, {{"result", "verified"},
                {"account", account},
                {"rooms", result.Rooms},
                {"maxCombo", result.MaxCombo},
                {"frames", result.Frames},
                {"seconds", seconds}});
    return 0;
  }
  return Answer(out, "rejected",
                result.State == Status::Pending ? "the run did not end within the replay" : result.Reason,
                kReplayRejected);
}

void WriteReplaysTo(const std::string& path) {
  // The path is captured by value because the listener runs long after this call has returned.
  GameLogic::RunRecorder::Current().SetFinishedListener([path](const GameLogic::Replay& replay) {
    std::string tmp = path + ".part";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out << GameLogic::EncodeReplay(replay);
      if (!out) {
        Core::Log::Error("The replay could not be written to {}", path);
        return;
      }
    }
    // The inner block has closed the stream, so the data has left its buffer before the rename.
    // The ".part" file lies beside the target, so the rename replaces it in one step and a reader
    // never sees half a replay.
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) Core::Log::Error("The replay could not be written to {}: {}", path, ec.message());
  });
}

}  // namespace App
