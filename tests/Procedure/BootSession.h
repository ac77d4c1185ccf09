// The program's real boot on a headless test application: the launch scene from the
// program's resources folder (its built-in files and package), the play mode, package
// server and update settings a player's config would give, and a loopback package
// server. By default the game's code module is replaced by a recorder of the entry call,
// so a test sees the hand-over without the game starting; `RealGame` keeps the game.
#pragma once

#include "Procedure/PackageServer.h"
#include "Support/LauncherDriver.h"
#include "Support/TestApp.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Testing {

// A package built from Assets/ (plus `extraFiles` of `extraBytes` each under Extra/, and
// PRELOAD tags for `preload`) with the build's development key, as an operator publishes.
std::string BuildPublishedPackage(const std::string& outDirectory, const std::string& version, int sequence,
                                  int extraFiles, size_t extraBytes, const std::vector<std::string>& preload);

struct BootOptions {
  std::optional<int> PlayMode;  // default: the config's (offline)
  std::string ServerUrl;
  std::string UpdateStyle, UpdateNotice;
  std::string DataDir;   // "" → a fresh player
  std::string CacheDir;  // "" → a fresh download cache
  bool RealGame = false;
  std::string ConfigJson;  // written to towerstack.json in the data folder
  std::string BuiltInRoot;  // "" → the program's resources folder
};

struct EntryRecord {
  int Calls = 0;
  uint64_t Frame = 0;
  bool StartGameWasCurrent = false;
  size_t LauncherScreensAtEntry = 0;
  size_t ArgumentCount = 0;
  std::vector<std::string> Modules;
};

class BootSession {
 public:
  explicit BootSession(BootOptions options = {});
  ~BootSession();

  TestApp& App() { return *_app; }
  void Step(int frames = 1) { _app->Step(frames); }
  // Steps frames, letting the network and the server thread run, until `done` or
  // `seconds` of wall time.
  bool StepUntil(const std::function<bool()>& done, double seconds = 10);
  // Waits for a message box (optionally one whose message contains `text`).
  bool WaitForBox(const std::string& text = "", double seconds = 10);
  template <class P>
  bool IsCurrent() const;
  bool Entered() const { return Entry().Calls > 0; }
  bool WaitForEntry(double seconds = 10) {
    return StepUntil([this] { return Entered(); }, seconds);
  }

  static EntryRecord& Entry();
  // Every status text the progress screen showed, in order, without repeats.
  const std::vector<std::string>& Statuses() const { return _statuses; }
  bool ShowedStatus(const std::string& text) const;

  const std::string& DataDir() const { return _app->DataDir(); }
  const std::string& CacheDir() const { return _cacheDir; }

 private:
  std::unique_ptr<TempDir> _cache;
  std::string _cacheDir;
  std::unique_ptr<TestApp> _app;
  std::vector<std::string> _statuses;
  uint32_t _hook = 0;
  bool _realGame = false;
};

}  // namespace Testing

#include "Platform/Framework/Module.h"
#include "Platform/Framework/Procedure.h"

template <class P>
bool Testing::BootSession::IsCurrent() const {
  auto* procedures = Framework::ModuleSystem::TryGet<Framework::ProcedureModule>();
  return procedures && procedures->IsCurrent<P>();
}
