// The store platform's SDK as the game sees it: sign-in, the current account, the
// leaderboard and the SDK's own leaderboard screen. LocalBackend implements it on this
// machine; an online backend would implement the same operations over the network.
//
// Every asynchronous answer arrives on the main loop at a later frame than the call,
// never inside it, and every request gets exactly one answer: a task completes or fails
// once, a listener gets exactly one of OnSuccess or OnFailure. What happens to requests
// still open when the application ends is up to the backend and documented there.
#pragma once

#include "Platform/Async/Task.h"
#include "Platform/Core/Log.h"
#include "Platform/StoreSdk/Records.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace StoreSdk {

class IStoreSdk {
 public:
  static constexpr const char* kCollection = "public";
  static constexpr const char* kScope = "public_profile";

  virtual ~IStoreSdk() = default;

  // Core initialisation; throws SdkError when the options are unusable.
  virtual void Init(const CoreOptions& options) = 0;
  virtual bool IsInitialized() const = 0;

  // The listener stays registered until replaced; nullptr removes it.
  void RegisterLeaderboardListener(std::shared_ptr<ILeaderboardListener> listener) {
    _leaderboardListener = std::move(listener);
  }

  // Signs the player in. Fails with Async::OperationCanceledError when the player cancels
  // and with SdkError otherwise. The request starts at the call, awaited or not.
  virtual Async::Task<Account> LoginWithScopes(std::vector<std::string> scopes) = 0;
  // The signed-in account, or none when nobody is signed in.
  virtual Async::Task<std::optional<Account>> GetCurrentAccount() = 0;
  // Signs out at once: a following GetCurrentAccount answers none.
  virtual void Logout() = 0;

  virtual void SubmitScores(std::vector<ScoreItem> items, SubmitScoresListener listener) = 0;
  // `periodToken` selects an earlier period of a periodic board; none is the current one.
  virtual void LoadCurrentPlayerScore(std::string leaderboardId, std::string collection,
                                      std::optional<std::string> periodToken, LoadScoreListener listener) = 0;
  // Shows the SDK's own leaderboard screen; results go to the global listener.
  virtual void OpenLeaderboard(std::string leaderboardId, std::string collection) = 0;

 protected:
  // Tells the global listener; a listener that throws is logged, not passed on.
  void ReportLeaderboardResult(int code, const std::string& message) {
    auto listener = _leaderboardListener;  // it may replace itself while it is told
    if (!listener) return;
    try {
      listener->OnLeaderboardResult(code, message);
    } catch (const std::exception& e) {
      Core::Log::Exception(e, "leaderboard listener");
    }
  }

 private:
  std::shared_ptr<ILeaderboardListener> _leaderboardListener;
};

}  // namespace StoreSdk
