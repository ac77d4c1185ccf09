/*
 * Answers SDK requests from a local store by queueing each one as a closure that a Tasks-phase
 * hook runs in a later frame. Post pairs an answer with an abort; Deliver runs the answers that
 * are due, and AbortAll runs the aborts at quit or destruction. Init, Logout and TopScores act at
 * once instead. Queued requests check their state and arguments when they run, so those errors
 * arrive through the task, the listener or the leaderboard report and not from the call itself.
 * The plain access token stays in memory, and the store is given its hash.
 */
#include "Platform/StoreSdk/LocalBackend.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Time.h"
#include "Platform/Core/Sha256.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace StoreSdk {
namespace {

constexpr const char* kShutdownText = "the application is shutting down";

std::exception_ptr ShutdownError() { return std::make_exception_ptr(SdkError(ResultCode::ShuttingDown, kShutdownText)); }

// Runs `work` and gives the listener exactly one answer: success with the response, or
// failure with the error's code and text. The answer goes outside the try, so a throwing
// callback cannot turn into a second answer.
template <class Response, class Listener, class Work>
void AnswerOnce(const Listener& listener, Work&& work) {
  Response response;
  int code = ResultCode::Ok;
  std::string message;
  try {
    // The work fills the response in place. If it throws halfway, the partial response is dropped,
    // since OnFailure carries only the code and the text.
    work(response);
  } catch (const SdkError& e) {
    code = e.Code();
    message = e.what();
  }
  if (code == ResultCode::Ok) {
    if (listener.OnSuccess) listener.OnSuccess(response);
  } else if (listener.OnFailure) {
    listener.OnFailure(code, message);
  }
}

// The answer of a request still open when the application ends.
template <class Listener>
std::function<void()> FailAtShutdown(Listener listener) {
  // The listener is copied into the closure because the caller's own may be gone by the time the
  // application ends.
  return [listener] {
    if (listener.OnFailure) listener.OnFailure(ResultCode::ShuttingDown, kShutdownText);
  };
}

}  // namespace

LocalBackendSettings LocalBackendSettings::FromConfig(const SdkConfig& config) {
  LocalBackendSettings s;
  s.DatabaseFile = config.DatabaseFile;
  s.PlayerName = config.PlayerName;
  s.PlayerAvatarUrl = config.PlayerAvatarUrl;
  s.Login = config.Login;
  s.LoginDelayMs = config.LoginDelayMs;
  s.LeaderboardId = config.LeaderboardId;
  return s;
}

std::string SystemUserName() {
  std::string name;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system states no size, and 16384 bytes are used then.
  std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
  passwd pw{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, leaving found null, so both are tested.
  // The name points into buffer and has to be copied while that exists.
  if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    name = found->pw_name;
  // The environment is only a fallback for a missing passwd name. An empty USER leaves the name
  // empty, so LOGNAME is still tried.
  for (const char* var : {"USER", "LOGNAME"}) {
    if (!name.empty()) break;
    if (const char* v = std::getenv(var)) name = v;
  }
  name = CleanPlayerName(name);
  return name.empty() ? "player" : name;
}

LocalBackend::LocalBackend(LocalBackendSettings settings) : _settings(std::move(settings)) {
  auto& app = Engine::Application::Current();
  // Made first so that it outlives this backend: answers complete tasks through it.
  Async::Scheduler::Current();
  _playerName = CleanPlayerName(_settings.PlayerName);
  // A configured name of which cleaning leaves nothing is treated like one that was not given.
  if (_playerName.empty()) _playerName = SystemUserName();
  // Just before task continuations, so a task awaiting an answer resumes in its frame.
  _hook = app.AddHook(Engine::FramePhase::Tasks, [this] { Deliver(); }, -10);
  // Aborting at quit answers open requests while the application still exists. The destructor
  // aborts again for whatever was queued since.
  _quitListener = app.AddQuitListener([this] { AbortAll(); });
}

LocalBackend::~LocalBackend() {
  if (auto* app = Engine::Application::TryCurrent()) {
    app->RemoveHook(_hook);
    app->RemoveQuitListener(_quitListener);
  }
  // Aborts use this backend, so they must run here in the destructor's body, before the members
  // are destroyed.
  AbortAll();
}

void LocalBackend::SdkLog(const std::string& line) const {
  if (_options.EnableLog) Core::Log::Debug("[StoreSdk] " + line);
}

// The database is opened on first use. If that throws, _store stays empty and the next call tries
// again.
LocalStore& LocalBackend::Store() {
  if (!_store) _store = std::make_unique<LocalStore>(_settings.DatabaseFile);
  return *_store;
}

void LocalBackend::Init(const CoreOptions& options) {
  // The texts name the rule only: the token is never shown.
  if (!IsValidClientId(options.ClientId))
    throw SdkError(ResultCode::InvalidArgument, "client id must be 18 lowercase letters and digits");
  if (!IsValidClientToken(options.ClientToken))
    throw SdkError(ResultCode::InvalidArgument, "client token must be 40 letters and digits");
  if (options.Region != Region::ChinaMainland && options.Region != Region::Overseas)
    throw SdkError(ResultCode::InvalidArgument, "unknown region");
  // Registration can throw, so it comes before the members change: a failed Init leaves the
  // earlier options and _initialized as they were.
  Store().RegisterApp(options.ClientId, Core::Sha256Hex(options.ClientToken), static_cast<int>(options.Region),
                      static_cast<int>(options.PreferredLanguage), _settings.LeaderboardId);
  _options = options;
  _options.ClientToken.clear();
  _initialized = true;
  SdkLog("initialised for client " + _options.ClientId + ", region " + std::to_string(int(_options.Region)) +
         ", language " + std::to_string(int(_options.PreferredLanguage)) + ", local store " + Store().Path());
}

void LocalBackend::Post(double delaySeconds, std::function<void()> answer, std::function<void()> abort) {
  Pending p;
  p.PostedFrame = Engine::Time::FrameCount();
  // A negative delay counts as zero. Unscaled time keeps answers coming while the game's time is
  // slowed or paused.
  p.DueTime = Engine::Time::UnscaledNow() + std::max(0.0, delaySeconds);
  p.Answer = std::move(answer);
  p.Abort = std::move(abort);
  _pending.push_back(std::move(p));
}

void LocalBackend::Deliver() {
  if (_pending.empty()) return;
  // A request posted in frame 100 at 2.0 s with a delay of 0.5 s is delivered in the first later
  // frame whose time has reached 2.5 s. With no delay that is frame 101, or the next one that
  // runs.
  const uint64_t frame = Engine::Time::FrameCount();
  const double now = Engine::Time::UnscaledNow();
  std::deque<Pending> waiting;
  std::vector<Pending> due;
  for (auto& p : _pending) {
    // Never in the frame that asked; a microsecond absorbs rounding in summed frame times.
    bool isDue = frame > p.PostedFrame && now + 1e-6 >= p.DueTime;
    if (isDue) {
      due.push_back(std::move(p));
    } else {
      waiting.push_back(std::move(p));
    }
  }
  // The queue is settled before any answer runs, because an answer may call Post and so append to
  // _pending. Such a request carries the current frame number and waits at least one more frame.
  _pending = std::move(waiting);
  for (auto& p : due) {
    // Each answer has its own try, so one that throws does not keep the others from being
    // delivered.
    try {
      p.Answer();
    } catch (const std::exception& e) {
      Core::Log::Exception(e, "store SDK answer");
    } catch (...) {
      Core::Log::Error("store SDK answer: unknown exception");
    }
  }
}

void LocalBackend::AbortAll() {
  // An abort may queue a new request, so this repeats until the queue stays empty. Each round
  // works on its own copy of the queue, which Post cannot disturb.
  while (!_pending.empty()) {
    auto pending = std::move(_pending);
    // A moved-from deque is valid but its content is unspecified; clearing it makes sure that no
    // entry is aborted twice.
    _pending.clear();
    for (auto& p : pending) {
      try {
        if (p.Abort) p.Abort();
      } catch (const std::exception& e) {
        Core::Log::Exception(e, "store SDK answer");
      }
    }
  }
}

void LocalBackend::Require(bool signedIn) {
  if (!_initialized) throw SdkError(ResultCode::NotInitialized, "the SDK is not initialised");
  // The session is looked up in the store each time, so a sign-in from an earlier run counts as
  // signed in.
  if (signedIn && !Store().SessionAccount(_options.ClientId))
    throw SdkError(ResultCode::NotSignedIn, "no player is signed in");
}

std::optional<Account> LocalBackend::CurrentAccount() {
  auto account = Store().SessionAccount(_options.ClientId);
  if (!account) return std::nullopt;
  // Only the hash of a session's token is stored, so a restored session gets a new one.
  if (_accessToken.empty()) {
    _accessToken = RandomHex(32);
    Store().SetSession(_options.ClientId, account->UnionId, Core::Sha256Hex(_accessToken));
  }
  account->AccessToken = _accessToken;
  return account;
}

void LocalBackend::CheckBoard(const std::string& leaderboardId, const std::string& collection) {
  // The board is compared with the one Init registered for this client, so the check needs a
  // completed Init.
  if (!Store().IsRegisteredBoard(_options.ClientId, leaderboardId))
    throw SdkError(ResultCode::InvalidArgument, "unknown leaderboard " + leaderboardId);
  if (collection != kCollection) throw SdkError(ResultCode::InvalidArgument, "unknown collection " + collection);
}

Async::Task<Account> LocalBackend::LoginWithScopes(std::vector<std::string> scopes) {
  Async::CompletionSource<Account> result;
  // The answer and the abort each hold a copy of result, and the queue runs just one of the two
  // for a request.
  auto answer = [this, result, scopes = std::move(scopes)]() mutable {
    try {
      Require(false);
      if (scopes.empty()) throw SdkError(ResultCode::InvalidArgument, "no scope requested");
      for (const auto& scope : scopes)
        if (scope != kScope) throw SdkError(ResultCode::InvalidArgument, "unknown scope " + scope);
      // The simulated outcomes come after the argument checks, so an unknown scope is reported as
      // such even when sign-ins are set to cancel.
      if (_settings.Login == LoginSimulation::Cancel) {
        SdkLog("sign-in cancelled");
        result.SetCanceled();
        return;
      }
      if (_settings.Login == LoginSimulation::Fail)
        throw SdkError(ResultCode::LoginFailed, "sign-in failed: the local backend is set to fail sign-ins");
      Account account = Store().FindOrCreateAccount(_options.ClientId, _playerName, _settings.PlayerAvatarUrl);
      // Every sign-in makes a new token and replaces this client's stored session.
      _accessToken = RandomHex(32);
      Store().SetSession(_options.ClientId, account.UnionId, Core::Sha256Hex(_accessToken));
      account.AccessToken = _accessToken;
      SdkLog("signed in " + account.UnionId);
      result.SetResult(std::move(account));
    } catch (...) {
      result.SetException(std::current_exception());
    }
  };
  // The setting is in milliseconds and Post takes seconds: 1500 becomes 1.5.
  Post(_settings.LoginDelayMs / 1000.0, std::move(answer), [result]() mutable { result.SetException(ShutdownError()); });
  return result.Wait();
}

Async::Task<std::optional<Account>> LocalBackend::GetCurrentAccount() {
  Async::CompletionSource<std::optional<Account>> result;
  auto answer = [this, result]() mutable {
    try {
      // Only initialisation is required: with nobody signed in the task succeeds with an empty
      // optional.
      Require(false);
      result.SetResult(CurrentAccount());
    } catch (...) {
      result.SetException(std::current_exception());
    }
  };
  Post(0, std::move(answer), [result]() mutable { result.SetException(ShutdownError()); });
  return result.Wait();
}

// This takes effect at once, so a score submission still queued at this point finds no session and
// fails with NotSignedIn. A storage error is thrown straight at the caller.
void LocalBackend::Logout() {
  if (!_initialized) return;
  Store().ClearSession(_options.ClientId);
  _accessToken.clear();
  SdkLog("signed out");
}

void LocalBackend::SubmitScores(std::vector<ScoreItem> items, SubmitScoresListener listener) {
  auto answer = [this, items = std::move(items), listener]() {
    AnswerOnce<SubmitScoresResponse>(listener, [&](SubmitScoresResponse& response) {
      Require(true);
      if (items.empty()) throw SdkError(ResultCode::InvalidArgument, "no scores to submit");
      // All boards are checked before the first write, so one bad item means that none is stored.
      for (const auto& item : items) CheckBoard(item.LeaderboardId, kCollection);
      // Require(true) has just found this session, which is why the optional is read without a
      // test.
      std::string player = Store().SessionAccount(_options.ClientId)->UnionId;
      Store().Transaction([&] {
        for (const auto& item : items) {
          Store().SubmitBest(item.LeaderboardId, kCollection, player, item.Score);
          // The entry is read back after the write and tells the best score, not the submitted
          // one: 500 sent against a best of 900 returns 900. The row exists by now, so the
          // optional has a value.
          response.Entries.push_back(*Store().PlayerEntry(item.LeaderboardId, kCollection, player));
        }
      });
    });
  };
  Post(0, std::move(answer), FailAtShutdown(listener));
}

void LocalBackend::LoadCurrentPlayerScore(std::string leaderboardId, std::string collection,
                                          std::optional<std::string> periodToken, LoadScoreListener listener) {
  auto answer = [this, leaderboardId = std::move(leaderboardId), collection = std::move(collection),
                 periodToken = std::move(periodToken), listener]() {
    AnswerOnce<LoadScoreResponse>(listener, [&](LoadScoreResponse& response) {
      Require(true);
      CheckBoard(leaderboardId, collection);
      // An empty period token means the same as none.
      if (periodToken && !periodToken->empty())
        throw SdkError(ResultCode::InvalidArgument, "the local backend keeps no earlier periods");
      std::string player = Store().SessionAccount(_options.ClientId)->UnionId;
      // A player with no score on the board gets an empty entry through OnSuccess, not a failure.
      response.CurrentPlayerScore = Store().PlayerEntry(leaderboardId, collection, player);
    });
  };
  Post(0, std::move(answer), FailAtShutdown(listener));
}

// Reads the store directly, without asking for Init or a signed-in player.
std::vector<BoardRow> LocalBackend::TopScores(const std::string& leaderboardId, int limit) {
  return Store().Top(leaderboardId, kCollection, limit);
}

void LocalBackend::OpenLeaderboard(std::string leaderboardId, std::string collection) {
  auto answer = [this, leaderboardId = std::move(leaderboardId), collection = std::move(collection)]() {
    LeaderboardView view;
    try {
      Require(false);
      CheckBoard(leaderboardId, collection);
      auto texts = LeaderboardTexts::For(_options.PreferredLanguage);
      view.Title = texts.Title;
      view.Hint = texts.Hint;
      view.EmptyText = texts.Empty;
      // The board can be viewed without signing in; me is empty then and no row is highlighted.
      auto me = Store().SessionAccount(_options.ClientId);
      for (const auto& row : Store().Top(leaderboardId, collection, LeaderboardScreen::kMaxRows))
        view.Rows.push_back({row.Rank, row.Name, std::to_string(row.Score), me && me->UnionId == row.UnionId});
    } catch (const SdkError& e) {
      ReportLeaderboardResult(e.Code(), e.what());
      return;
    }
    // Opened outside the try, once the view is complete, so a failed lookup reports its error and
    // leaves the screen as it was.
    _screen.Open(std::move(view), [this] { ReportLeaderboardResult(ResultCode::LeaderboardClosed, "leaderboard screen closed"); });
    SdkLog("leaderboard screen opened for " + leaderboardId);
    ReportLeaderboardResult(ResultCode::LeaderboardOpened, "leaderboard screen opened");
  };
  Post(0, std::move(answer), [this] { ReportLeaderboardResult(ResultCode::ShuttingDown, kShutdownText); });
}

}  // namespace StoreSdk
