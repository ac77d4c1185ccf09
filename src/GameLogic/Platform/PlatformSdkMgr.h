// The game's gateway to the store platform: SDK start-up, sign-in, the account check,
// the avatar download and the player's score on the game's one leaderboard. A static
// class; everything runs on the main loop. Failures of the platform are caught here and
// only logged (to the engine log); only what the avatar request throws reaches a caller.
//
// The static initialisation (options from the deployment config, the listener) happens
// on the first call of any operation, since the config needs the data folder, which is
// known only once the program has started.
#pragma once

#include "Platform/Async/Task.h"
#include "Platform/Core/ListenerList.h"
#include "Platform/Engine/Render/Sprite.h"
#include "Platform/StoreSdk/IStoreSdk.h"

#include <atomic>
#include <mutex>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GameLogic {

// The one global leaderboard listener.
class LeaderboardCallback : public StoreSdk::ILeaderboardListener {
 public:
  void OnLeaderboardResult(int code, const std::string& message) override;
};

// A list of parameterless callbacks, safe from any thread. On the raising thread,
// subscribing or unsubscribing from inside a callback follows Core::ListenerList's rule
// (the sign-in flow unsubscribes its handler from inside it); another thread waits
// until the raise has returned.
class LoginSuccessEvent {
 public:
  // Unsubscribe takes the same delegate (or a copy of it): identity is the delegate's.
  void Subscribe(Core::Action callback);
  void Unsubscribe(const Core::Action& callback);
  bool HasSubscribers() const;
  size_t Count() const;
  // Calls every subscriber in order; an exception from one ends the raise and propagates.
  void Raise() const;

 private:
  mutable std::recursive_mutex _mutex;
  mutable Core::DelegateList<> _list;
};

class PlatformSdkMgr {
 public:
  PlatformSdkMgr() = delete;

  struct LeaderboardIDs {
    // The game's leaderboard: 18 lowercase letters and digits, from the deployment config
    // ("storeSdk.leaderboardId"); fixed for the rest of the process once read.
    static const std::string& Once();
  };

  // The account last returned by Login or CheckLogin.
  static inline std::optional<StoreSdk::Account> UserInfo;
  static inline StoreSdk::CoreOptions CoreOptions;
  static inline std::vector<StoreSdk::ModuleOptions> OtherOptions;
  // Raised after each successful Login.
  static inline LoginSuccessEvent OnLoginSuccess;
  static inline std::shared_ptr<LeaderboardCallback> LBCallback = std::make_shared<LeaderboardCallback>();

  // Once, by the game entry, before anything else here.
  static void Init();
  // Starts a sign-in and returns; the outcome is logged, success raises OnLoginSuccess.
  static void Login();
  // True exactly when an account is signed in.
  static Async::Task<bool> CheckLogin();
  // The avatar as a sprite with its pivot at the centre, or nullptr when the download
  // failed (logged). A failure thrown by the request (a text that is no URL) propagates.
  // Avatars are shown small: at most 1024×1024 is accepted (read from the header), and the
  // picture is scaled down (off the main thread) to fit `shownPixels` when given.
  static constexpr int kMaxAvatarSide = 1024;
  static Async::Task<std::shared_ptr<Engine::Sprite>> LoadAvatar(std::string url, int shownPixels = 0);
  static void SubmitLeaderboardScores(int scores);
  // `callback` gets the player's entry, or none when the load failed; it is not called at
  // all when the player has no entry yet.
  using ScoreCallback = std::function<void(const std::optional<StoreSdk::ScoreEntry>&)>;
  static void LoadLeaderboardScore(ScoreCallback callback);

  // SDK operations the screens call directly.
  static void OpenLeaderboard();
  static Async::Task<std::optional<StoreSdk::Account>> GetCurrentAccount();
  static void Logout();

 private:
  static void StaticInit();
  static void InitLeaderboard();
  static Async::Task<void> LoginAsync();
  static StoreSdk::IStoreSdk& Sdk();
};

}  // namespace GameLogic
