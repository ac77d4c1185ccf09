// The SDK's embedded backend: everything kept on this machine in one SQLite file
// (LocalStore), so a player who signed in stays signed in on the next launch and a
// submitted best survives a restart.
//
// Answers behave as a remote SDK's would: each request is queued and answered at a later
// frame, in the Tasks phase just before task continuations run (so an awaiting task
// resumes in the same frame as its answer). The work itself (reading or writing the
// store) happens when the answer is due, so an answer that never came changed nothing.
// Sign-in takes LoginDelayMs of unscaled time and then signs in the local player profile,
// or cancels or fails when the configuration says so.
//
// Exactly one answer per request, also at the end: when the application shuts down (or
// the backend is destroyed) with requests still queued, each gets its failure
// (ShuttingDown) right then, inside the shutdown. Listeners hear it at once; a task's
// failure is set, but its awaiting task does not run again, since no later frame comes.
#pragma once

#include "Platform/Async/Scheduler.h"
#include "Platform/StoreSdk/IStoreSdk.h"
#include "Platform/StoreSdk/LeaderboardScreen.h"
#include "Platform/StoreSdk/LocalStore.h"
#include "Platform/StoreSdk/SdkConfig.h"

#include <deque>
#include <functional>
#include <memory>

namespace StoreSdk {

struct LocalBackendSettings {
  std::string DatabaseFile;
  std::string PlayerName;       // empty: the user's login name
  std::string PlayerAvatarUrl;  // empty: none
  LoginSimulation Login = LoginSimulation::Succeed;
  int LoginDelayMs = ConfigDefaults::LoginDelayMs;
  // The board the app owns; requests for another board fail.
  std::string LeaderboardId = ConfigDefaults::LeaderboardId;

  static LocalBackendSettings FromConfig(const SdkConfig& config);
};

// The user's login name, for a player without --player-name.
std::string SystemUserName();

class LocalBackend final : public IStoreSdk {
 public:

  // Needs a running application (answers come from its main loop).
  explicit LocalBackend(LocalBackendSettings settings);
  ~LocalBackend() override;

  void Init(const CoreOptions& options) override;
  bool IsInitialized() const override { return _initialized; }
  Async::Task<Account> LoginWithScopes(std::vector<std::string> scopes) override;
  Async::Task<std::optional<Account>> GetCurrentAccount() override;
  void Logout() override;
  void SubmitScores(std::vector<ScoreItem> items, SubmitScoresListener listener) override;
  void LoadCurrentPlayerScore(std::string leaderboardId, std::string collection,
                              std::optional<std::string> periodToken, LoadScoreListener listener) override;
  void OpenLeaderboard(std::string leaderboardId, std::string collection) override;

  const LocalBackendSettings& Settings() const { return _settings; }
  const std::string& PlayerName() const { return _playerName; }
  LeaderboardScreen& Screen() { return _screen; }
  // Requests not answered yet.
  size_t PendingCount() const { return _pending.size(); }
  // The board as the leaderboard screen shows it (opens the store on demand).
  std::vector<BoardRow> TopScores(const std::string& leaderboardId, int limit = LeaderboardScreen::kMaxRows);

 private:
  struct Pending {
    uint64_t PostedFrame = 0;
    double DueTime = 0;  // unscaled seconds
    std::function<void()> Answer;
    std::function<void()> Abort;
  };
  void Post(double delaySeconds, std::function<void()> answer, std::function<void()> abort);
  void Deliver();
  void AbortAll();
  LocalStore& Store();
  // Throws SdkError unless initialised and (when asked) signed in.
  void Require(bool signedIn);
  std::optional<Account> CurrentAccount();
  void CheckBoard(const std::string& leaderboardId, const std::string& collection);
  void SdkLog(const std::string& line) const;

  LocalBackendSettings _settings;
  std::string _playerName;
  CoreOptions _options;  // ClientToken cleared after Init: only its hash is kept
  bool _initialized = false;
  std::unique_ptr<LocalStore> _store;
  std::deque<Pending> _pending;
  std::string _accessToken;  // of the current session, this run only
  LeaderboardScreen _screen;
  uint32_t _hook = 0;
  uint32_t _quitListener = 0;
  bool _delivering = false;
};

}  // namespace StoreSdk
