// The SDK's online backend: the same IStoreSdk contract as LocalBackend, answered by the
// leaderboard service (towerstack-leaderboard, see server/ and the README) over HTTP(S).
//
// Sign-in is a guest account: on first sign-in a random device secret is made and kept in
// the data folder (`device-secret`, mode 0600); the service knows the account by the
// secret's hash and answers with a session token, kept in memory only. A later launch
// signs in again with the same secret, so the player stays who they were; signing out
// leaves a marker so that the next launch does not.
//
// Scores go with their run's replay and show as pending until the service has verified
// them. A score that cannot be delivered (service or its store unreachable, the session
// gone) waits in the outbox (Outbox.h) and is sent after the next successful sign-in.
//
// Every request gets exactly one answer at a later frame (a failure found at once is
// answered at the next frame); a request the service does not answer in TimeoutMs fails.
// Requests still open when the application ends are answered ShuttingDown at once, in
// the shutdown, as the local backend does.
#pragma once

#include "Platform/StoreSdk/IStoreSdk.h"
#include "Platform/StoreSdk/LeaderboardScreen.h"
#include "Platform/StoreSdk/Outbox.h"
#include "Platform/StoreSdk/SdkConfig.h"
#include "Platform/StoreSdk/ServiceClient.h"

#include <functional>
#include <map>
#include <memory>

namespace StoreSdk {

struct OnlineBackendSettings {
  std::string ServiceUrl;
  std::string LeaderboardId = ConfigDefaults::LeaderboardId;
  std::string DataDirectory;
  std::string DatabaseFile;  // the outbox's database (the local store's file)
  std::string PlayerName;    // empty: the user's login name
  int TimeoutMs = 10000;

  static OnlineBackendSettings FromConfig(const SdkConfig& config, const std::string& dataDirectory);
};

class OnlineBackend final : public IStoreSdk {
 public:
  // The mark of a score still being verified, after the score on the leaderboard screen.
  static constexpr const char* kPendingMark = "（待验证）";

  // Throws SdkError(InvalidArgument) when the service URL is unusable (https is needed
  // outside loopback). Needs a running application.
  explicit OnlineBackend(OnlineBackendSettings settings);
  ~OnlineBackend() override;

  void Init(const CoreOptions& options) override;
  bool IsInitialized() const override { return _initialized; }
  Async::Task<Account> LoginWithScopes(std::vector<std::string> scopes) override;
  Async::Task<std::optional<Account>> GetCurrentAccount() override;
  void Logout() override;
  void SubmitScores(std::vector<ScoreItem> items, SubmitScoresListener listener) override;
  void LoadCurrentPlayerScore(std::string leaderboardId, std::string collection,
                              std::optional<std::string> periodToken, LoadScoreListener listener) override;
  void OpenLeaderboard(std::string leaderboardId, std::string collection) override;

  LeaderboardScreen& Screen() { return _screen; }
  size_t PendingCount() const { return _open.size(); }
  size_t OutboxCount();
  const OnlineBackendSettings& Settings() const { return _settings; }

 private:
  // A request from its start until its one answer.
  uint64_t Begin(std::function<void()> atShutdown);
  bool Finish(uint64_t id);  // true for the first (and only) answer
  void Later(std::function<void()> fn);
  void AbortAll();
  std::string DeviceSecret(bool create);
  void SignIn(std::function<void(const ServiceAnswer&)> done);
  void SendOutbox();
  // Sends one score; on 401 (with `mayRenew`) renews the session once and sends it again.
  void SendScore(const ScoreItem& item, const std::string& token, bool mayRenew,
                 std::function<void(const ServiceAnswer&)> done);
  Outbox& Box();
  std::string SecretPath() const;
  std::string SignedOutPath() const;

  OnlineBackendSettings _settings;
  std::string _playerName;
  CoreOptions _options;
  bool _initialized = false;
  ServiceClient _client;
  std::optional<Account> _account;  // with the session token
  std::unique_ptr<Outbox> _outbox;
  std::map<uint64_t, std::function<void()>> _open;
  uint64_t _nextId = 1;
  uint32_t _quitListener = 0;
  LeaderboardScreen _screen;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace StoreSdk
