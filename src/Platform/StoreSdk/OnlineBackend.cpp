/*
 * Serves sign-in, score submission and the leaderboard screen by talking to an online service over
 * HTTP. A request the caller waits on is registered with Begin, and whoever wins Finish for its id
 * delivers the answer, so a late reply and a shutdown cannot both report. Sign-in exchanges a
 * secret file on the device for an account with an access token, which the later calls read from
 * `_account`. Scores that could not be delivered wait in the outbox and go out again after the
 * next successful sign-in. Init must come first: until then calls report NotInitialized, or do
 * nothing in the case of Logout.
 */
#include "Platform/StoreSdk/OnlineBackend.h"

#include "Platform/Async/Scheduler.h"
#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Web/WebTransfers.h"
#include "Platform/StoreSdk/LocalBackend.h"
#include "Platform/StoreSdk/LocalStore.h"
#include "Platform/UI/Graphic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace StoreSdk {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kShutdownText = "the application is shutting down";

// Packs three bytes into a 24-bit number and emits it as four 6-bit characters, with "=" where
// input bytes are missing. "Ma" gives n = 0x4D6100, table indexes 19, 22 and 4, then one pad:
// "TWE=". Empty input gives an empty string.
std::string Base64(const std::string& in) {
  static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, the exact
  // final size.
  out.reserve((in.size() + 2) / 3 * 4);
  for (size_t i = 0; i < in.size(); i += 3) {
    // The cast to uint8_t matters: a negative char would be sign-extended and set bits belonging
    // to its neighbours.
    uint32_t n = static_cast<uint8_t>(in[i]) << 16;
    if (i + 1 < in.size()) n |= static_cast<uint8_t>(in[i + 1]) << 8;
    if (i + 2 < in.size()) n |= static_cast<uint8_t>(in[i + 2]);
    out.push_back(table[(n >> 18) & 63]);
    out.push_back(table[(n >> 12) & 63]);
    out.push_back(i + 1 < in.size() ? table[(n >> 6) & 63] : '=');
    out.push_back(i + 2 < in.size() ? table[n & 63] : '=');
  }
  return out;
}

// Accepts exactly the form RandomHex(32) produces, two lowercase digits per byte; uppercase digits
// are refused.
bool IsHex64(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Worth keeping in the outbox and sending again later.
bool Retryable(const ServiceAnswer& a) { return !a.Reached() || a.Status == 401 || a.Status == 429 || a.Status >= 500; }

// Reads an integer field from a service answer without throwing: a body that is no object, a
// missing key, null, text or a fraction such as 12.5 all give nullopt.
std::optional<int64_t> Number(const json& body, const char* key) {
  if (body.is_object() && body.contains(key) && body[key].is_number_integer()) return body[key].get<int64_t>();
  return std::nullopt;
}

// Absent fields turn into "no value" rather than errors: no score leaves ScoreDisplay empty, and a
// missing rank becomes 0.
ScoreEntry EntryFrom(const json& body) {
  ScoreEntry e;
  e.Score = Number(body, "score");
  e.ScoreDisplay = e.Score ? std::to_string(*e.Score) : "";
  e.Rank = static_cast<int>(Number(body, "rank").value_or(0));
  e.PendingScore = Number(body, "pending");
  return e;
}

}  // namespace

// TimeoutMs is not taken from the config, so it keeps the default of the settings struct.
OnlineBackendSettings OnlineBackendSettings::FromConfig(const SdkConfig& config, const std::string& dataDirectory) {
  OnlineBackendSettings s;
  s.ServiceUrl = config.ServiceUrl;
  s.LeaderboardId = config.LeaderboardId;
  s.DataDirectory = dataDirectory;
  s.DatabaseFile = config.DatabaseFile;
  s.PlayerName = config.PlayerName;
  return s;
}

// `_client` is built from the member `_settings`, since the parameter has been moved from by then.
// Members are initialised in declaration order, so `_settings` has to stay declared before
// `_client`.
OnlineBackend::OnlineBackend(OnlineBackendSettings settings)
    : _settings(std::move(settings)), _client(CheckServiceUrl(_settings.ServiceUrl), _settings.TimeoutMs) {
  auto& app = Engine::Application::Current();
  Async::Scheduler::Current();
  Engine::WebTransfers::Current();
  _playerName = CleanPlayerName(_settings.PlayerName);
  // A configured name that is empty after cleaning falls back to the system user's name.
  if (_playerName.empty()) _playerName = SystemUserName();
  // Open requests are answered when the application quits, while their listeners can still be
  // told, and not only when this object is destroyed.
  _quitListener = app.AddQuitListener([this] { AbortAll(); });
}

// The listener captures `this`, so it is removed before the object goes away. The application may
// already be gone, hence TryCurrent and the null check.
OnlineBackend::~OnlineBackend() {
  if (auto* app = Engine::Application::TryCurrent()) app->RemoveQuitListener(_quitListener);
  AbortAll();
}

std::string OnlineBackend::SecretPath() const { return (fs::path(_settings.DataDirectory) / "device-secret").string(); }
std::string OnlineBackend::SignedOutPath() const {
  return (fs::path(_settings.DataDirectory) / "online-signed-out").string();
}

// Opens the outbox on first use, so any caller may meet the SdkError of a failed open. `_outbox`
// stays null in that case and the next call tries again.
Outbox& OnlineBackend::Box() {
  if (!_outbox) _outbox = std::make_unique<Outbox>(_settings.DatabaseFile);
  return *_outbox;
}

size_t OnlineBackend::OutboxCount() { return Box().Items().size(); }

// Registers a request under a new id, together with the function that answers its caller if
// shutdown comes first. Each path that ends the request has to claim the id through Finish before
// answering.
uint64_t OnlineBackend::Begin(std::function<void()> atShutdown) {
  uint64_t id = _nextId++;
  _open.emplace(id, std::move(atShutdown));
  return id;
}

// True for the first caller only. AbortAll empties `_open` before it runs the abort functions, so
// an answer arriving after that gets false and stays silent.
bool OnlineBackend::Finish(uint64_t id) { return _open.erase(id) > 0; }

// Used for answers known at once, so that they still reach the caller through the same delayed
// route as network answers. The functions capture `this`; the weak pointer turns them into no-ops
// once the backend's `_alive` is gone.
void OnlineBackend::Later(std::function<void()> fn) {
  std::weak_ptr<bool> alive = _alive;
  Engine::WebTransfers::Current().Defer([alive, fn = std::move(fn)] {
    if (!alive.expired()) fn();
  });
}

void OnlineBackend::AbortAll() {
  _client.DropAll();
  // An abort function runs caller code, which may start a new request and add to `_open`. The map
  // is therefore moved out before iterating, and the loop repeats until nothing new has appeared.
  while (!_open.empty()) {
    auto open = std::move(_open);
    // A moved-from map has an unspecified content, so it is emptied explicitly.
    _open.clear();
    for (auto& [id, abort] : open) {
      // One listener that throws must not keep the remaining ones from getting their shutdown
      // answer.
      try {
        if (abort) abort();
      } catch (const std::exception& e) {
        Core::Log::Exception(e, "store SDK answer");
      }
    }
  }
}

// Both checks run before anything is stored, so a refused call leaves earlier options as they
// were.
void OnlineBackend::Init(const CoreOptions& options) {
  if (!IsValidClientId(options.ClientId))
    throw SdkError(ResultCode::InvalidArgument, "client id must be 18 lowercase letters and digits");
  if (!IsValidClientToken(options.ClientToken))
    throw SdkError(ResultCode::InvalidArgument, "client token must be 40 letters and digits");
  _options = options;
  // The client token is only checked for its form here; the requests below authenticate with the
  // account's access token, so the copy kept in memory drops it.
  _options.ClientToken.clear();
  _initialized = true;
  Core::Log::Info("[StoreSdk] online leaderboard at {}", _settings.ServiceUrl);
}

// Returns the stored secret, or with `create` makes and stores a new one. Without `create` a
// missing or malformed file gives an empty string, which GetCurrentAccount takes as "never signed
// in on this device". With `create`, a malformed file is replaced.
std::string OnlineBackend::DeviceSecret(bool create) {
  const std::string path = SecretPath();
  {
    std::ifstream in(path);
    std::string secret;
    // Extraction with >> stops at whitespace, so the newline written after the secret is not part
    // of it.
    if (in >> secret && IsHex64(secret)) {
      ::chmod(path.c_str(), 0600);  // the secret is the account: nobody else may read it
      return secret;
    }
  }
  if (!create) return {};
  std::string secret = RandomHex(32);
  // The secret is written to a side file and renamed over the real one, so a crash midway does not
  // leave half a secret under the final name. Both names share a directory because rename works
  // only within one file system.
  std::string tmp = path + ".part";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw SdkError(ResultCode::StorageError, "the device secret cannot be stored");
  std::string line = secret + "\n";
  // A short write counts as failure, and fsync comes before the rename so the content is on disk
  // before the name points to it.
  bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    throw SdkError(ResultCode::StorageError, "the device secret cannot be stored");
  }
  return secret;
}

// Signs in with the device secret and sets `_account` on success. `done` also runs on failure, so
// callers check `_account` as well as the status: a 200 with a malformed token leaves `_account`
// unchanged.
void OnlineBackend::SignIn(std::function<void(const ServiceAnswer&)> done) {
  std::string secret;
  try {
    secret = DeviceSecret(true);
  } catch (const SdkError& e) {
    // The storage error is wrapped in an answer, so callers handle it like a failed request.
    ServiceAnswer a;
    a.Error = e.what();
    Later([done, a] { done(a); });
    return;
  }
  // The access token argument is empty because this request is what obtains one.
  _client.Send("/v1/guest", json{{"deviceSecret", secret}, {"name", _playerName}}, "",
               [this, done](const ServiceAnswer& a) {
                 if (a.Status == 200 && a.Body.is_object() && a.Body.value("token", "").size() == 64) {
                   Account account;
                   account.UnionId = a.Body.value("unionId", "");
                   account.Name = a.Body.value("name", "");
                   account.AccessToken = a.Body.value("token", "");
                   account.OpenId = account.UnionId;
                   _account = std::move(account);
                   std::error_code ec;
                   // Undoes the mark left by Logout, so the next launch signs in by itself again.
                   // The error code swallows the usual case that no mark exists.
                   fs::remove(SignedOutPath(), ec);
                   // Has to follow the assignment of `_account`, whose token it uses.
                   SendOutbox();
                 }
                 done(a);
               });
}

// The returned task ends in one of three ways: the account, an SdkError, or ShuttingDown from the
// abort function. The lambdas hold copies of `result` that complete the same task.
Async::Task<Account> OnlineBackend::LoginWithScopes(std::vector<std::string> scopes) {
  Async::CompletionSource<Account> result;
  uint64_t id = Begin([result]() mutable {
    result.SetException(std::make_exception_ptr(SdkError(ResultCode::ShuttingDown, kShutdownText)));
  });
  auto fail = [this, id, result](int code, std::string message) mutable {
    if (Finish(id)) result.SetException(std::make_exception_ptr(SdkError(code, message)));
  };
  if (!_initialized) {
    Later([fail]() mutable { fail(ResultCode::NotInitialized, "the SDK is not initialised"); });
    return result.Wait();
  }
  // The list must be non-empty and hold nothing but kScope; a single other entry refuses the whole
  // request.
  bool scopesOk = !scopes.empty();
  for (const auto& s : scopes) scopesOk = scopesOk && s == kScope;
  if (!scopesOk) {
    Later([fail]() mutable { fail(ResultCode::InvalidArgument, "unknown or no scope requested"); });
    return result.Wait();
  }
  SignIn([this, id, result, fail](const ServiceAnswer& a) mutable {
    if (_account && a.Status == 200) {
      if (Finish(id)) result.SetResult(*_account);
      return;
    }
    fail(ResultCode::LoginFailed, "sign-in failed: " + a.Message());
  });
  return result.Wait();
}

// Gives the account in memory, or tries a silent sign-in when a device secret exists and the
// player has not signed out. A failed silent sign-in yields an empty optional, not an exception;
// only a missing Init or a shutdown throws.
Async::Task<std::optional<Account>> OnlineBackend::GetCurrentAccount() {
  Async::CompletionSource<std::optional<Account>> result;
  uint64_t id = Begin([result]() mutable {
    result.SetException(std::make_exception_ptr(SdkError(ResultCode::ShuttingDown, kShutdownText)));
  });
  std::error_code ec;
  const bool signedOut = fs::exists(SignedOutPath(), ec);
  if (!_initialized) {
    Later([this, id, result]() mutable {
      if (Finish(id))
        result.SetException(std::make_exception_ptr(SdkError(ResultCode::NotInitialized, "the SDK is not initialised")));
    });
  } else if (_account || signedOut || DeviceSecret(false).empty()) {
    // `_account` is read when the deferred function runs, so a change made in between is
    // reflected.
    Later([this, id, result]() mutable {
      if (Finish(id)) result.SetResult(_account);
    });
  } else {
    // Signed in on an earlier launch: the same device secret signs in again.
    SignIn([this, id, result](const ServiceAnswer&) mutable {
      if (Finish(id)) result.SetResult(_account);
    });
  }
  return result.Wait();
}

// The device secret stays, so a later login presents the same one again. The mark file stops
// GetCurrentAccount from signing in silently; only its existence is tested, not its content.
void OnlineBackend::Logout() {
  if (!_initialized) return;
  _account.reset();
  std::ofstream(SignedOutPath()) << "1\n";
}

// Sends the saved scores without a listener; outcomes go to the log. An item leaves the outbox
// only once its answer is in: a 503 keeps it, while a 202 or a refusal such as 400 removes it.
void OnlineBackend::SendOutbox() {
  if (!_account) return;
  std::vector<OutboxItem> items;
  try {
    items = Box().Items();
  } catch (const SdkError& e) {
    Core::Log::Warning("[StoreSdk] {}", e.what());
    return;
  }
  for (const OutboxItem& item : items) {
    // Renewal is off because SignIn calls this method: a 401 that signed in again would start
    // another round of the outbox, and so on.
    SendScore({item.LeaderboardId, item.Score, item.Replay}, _account->AccessToken, false,
                 [this, item](const ServiceAnswer& a) {
                   if (Retryable(a)) return;  // stays for the next sign-in
                   if (a.Status != 202 && a.Status != 200)
                     Core::Log::Warning("[StoreSdk] a saved score of {} was refused: {}", item.Score, a.Message());
                   try {
                     Box().Remove(item.Id);
                   } catch (const SdkError& e) {
                     Core::Log::Warning("[StoreSdk] {}", e.what());
                   }
                 });
  }
}

// Sends each score as its own request and reports once, after the last answer. A score kept in the
// outbox counts as success with PendingScore set; a refused score or a failed save makes the whole
// call report failure, even if others were accepted.
void OnlineBackend::SubmitScores(std::vector<ScoreItem> items, SubmitScoresListener listener) {
  uint64_t id = Begin([listener] {
    if (listener.OnFailure) listener.OnFailure(ResultCode::ShuttingDown, kShutdownText);
  });
  auto fail = [this, id, listener](int code, const std::string& message) {
    if (Finish(id) && listener.OnFailure) listener.OnFailure(code, message);
  };
  std::string problem;
  int code = ResultCode::Ok;
  if (!_initialized) {
    code = ResultCode::NotInitialized, problem = "the SDK is not initialised";
  } else if (!_account) {
    code = ResultCode::NotSignedIn, problem = "no player is signed in";
  } else if (items.empty()) {
    code = ResultCode::InvalidArgument, problem = "no scores to submit";
  } else {
    // Checked for the whole list before anything is sent, so one unknown board means no score goes
    // out.
    for (const auto& item : items)
      if (item.LeaderboardId != _settings.LeaderboardId)
        code = ResultCode::InvalidArgument, problem = "unknown leaderboard " + item.LeaderboardId;
  }
  if (code != ResultCode::Ok) {
    Later([fail, code, problem] { fail(code, problem); });
    return;
  }
  // Shared by the callbacks of all items and kept alive by them after this method has returned.
  struct Progress {
    SubmitScoresResponse Response;
    size_t Left = 0;
    int Code = ResultCode::Ok;
    std::string Message;
  };
  auto progress = std::make_shared<Progress>();
  // The count and the entry slots are set before the first send, as each callback decrements the
  // one and writes into the other by index. Answers may thus come in any order and still match the
  // order of `items`.
  progress->Left = items.size();
  progress->Response.Entries.resize(items.size());
  // Copied because `_account` can be reset by a callback, while SendScore also compares this token
  // to tell whether the session changed.
  const std::string token = _account->AccessToken;
  for (size_t i = 0; i < items.size(); ++i) {
    ScoreItem item = items[i];
    SendScore(item, token, true,
                 [this, id, listener, progress, i, item](const ServiceAnswer& a) {
                   ScoreEntry& entry = progress->Response.Entries[i];
                   if (a.Status == 202 || a.Status == 200) {
                     // 200: this very replay was sent before and is verified already.
                     entry.Score = Number(a.Body, "best");
                     entry.ScoreDisplay = entry.Score ? std::to_string(*entry.Score) : "";
                     // A 202 means the score is taken but not yet verified, so it is shown as
                     // pending beside the verified best.
                     if (a.Status == 202) entry.PendingScore = item.Score;
                   } else if (Retryable(a)) {
                     // Kept for the next sign-in; the player's score is not lost.
                     try {
                       Box().Add(item.LeaderboardId, item.Score, item.Replay);
                       entry.PendingScore = item.Score;
                       Core::Log::Info("[StoreSdk] score {} kept to send later: {}", item.Score, a.Message());
                       if (a.Status == 401) _account.reset();
                     } catch (const SdkError& e) {
                       // Neither sent nor saved: this score would be lost silently, so the
                       // submission is reported as a storage failure.
                       progress->Code = ResultCode::StorageError, progress->Message = e.what();
                     }
                   } else {
                     progress->Code = ResultCode::InvalidArgument, progress->Message = a.Message();
                   }
                   // With three items Left goes 3, 2, 1, 0, and only the third answer reaches
                   // Finish. The order of the two tests matters: calling Finish earlier would
                   // close the request while answers are still due.
                   if (--progress->Left > 0 || !Finish(id)) return;
                   if (progress->Code == ResultCode::Ok) {
                     if (listener.OnSuccess) listener.OnSuccess(progress->Response);
                   } else if (listener.OnFailure) {
                     listener.OnFailure(progress->Code, progress->Message);
                   }
                 });
  }
}

void OnlineBackend::SendScore(const ScoreItem& item, const std::string& token, bool mayRenew,
                              std::function<void(const ServiceAnswer&)> done) {
  // The replay is raw bytes, which a JSON string cannot carry unless it is valid UTF-8, hence
  // Base64.
  _client.Send("/v1/boards/" + item.LeaderboardId + "/scores",
               json{{"score", item.Score}, {"replay", Base64(item.Replay)}}, token,
               [this, item, token, mayRenew, done](const ServiceAnswer& a) {
                 // A session that ran out mid-play: the device secret renews it and the score
                 // goes once more, unless the player signed out or in again meanwhile.
                 if (a.Status != 401 || !mayRenew || !_account || _account->AccessToken != token) return done(a);
                 Core::Log::Info("[StoreSdk] the session ran out; signing in again to send score {}", item.Score);
                 // Cleared before signing in, so that other sends failing with the same token find
                 // no account and do not start a second sign-in. Their 401 goes to their own
                 // `done`, and SubmitScores puts those scores in the outbox.
                 _account.reset();
                 SignIn([this, item, done, a](const ServiceAnswer& renewed) {
                   // On a failed renewal `done` gets the original 401, not the sign-in's answer.
                   // Retryable accepts a 401, so the score is kept.
                   if (!_account || renewed.Status != 200) return done(a);
                   // Renewal is off for the second try, which limits a score to one new sign-in.
                   SendScore(item, _account->AccessToken, false, done);
                 });
               });
}

// Asks the service for the player's own entry. Success with an empty CurrentPlayerScore means the
// player has neither a verified nor a pending score.
void OnlineBackend::LoadCurrentPlayerScore(std::string leaderboardId, std::string collection,
                                           std::optional<std::string> periodToken, LoadScoreListener listener) {
  uint64_t id = Begin([listener] {
    if (listener.OnFailure) listener.OnFailure(ResultCode::ShuttingDown, kShutdownText);
  });
  auto fail = [this, id, listener](int code, const std::string& message) {
    if (Finish(id) && listener.OnFailure) listener.OnFailure(code, message);
  };
  int code = ResultCode::Ok;
  std::string problem;
  if (!_initialized)
    code = ResultCode::NotInitialized, problem = "the SDK is not initialised";
  else if (!_account)
    code = ResultCode::NotSignedIn, problem = "no player is signed in";
  else if (leaderboardId != _settings.LeaderboardId || collection != kCollection)
    code = ResultCode::InvalidArgument, problem = "unknown leaderboard " + leaderboardId;
  else if (periodToken && !periodToken->empty())
    code = ResultCode::InvalidArgument, problem = "the online board keeps no earlier periods";
  // The checks run from the most basic to the most specific, so a call before Init reports that
  // and not the missing sign-in. An empty period token is treated like none.
  if (code != ResultCode::Ok) {
    Later([fail, code, problem] { fail(code, problem); });
    return;
  }
  _client.Send("/v1/boards/" + leaderboardId + "/me", std::nullopt, _account->AccessToken,
               [this, id, listener, fail](const ServiceAnswer& a) {
                 if (a.Status != 200) {
                   // The service no longer accepts the token, so the account is dropped and
                   // further calls report NotSignedIn until the next sign-in.
                   if (a.Status == 401) _account.reset();
                   return fail(a.Status == 401 ? ResultCode::NotSignedIn : ResultCode::StorageError, a.Message());
                 }
                 LoadScoreResponse response;
                 ScoreEntry entry = EntryFrom(a.Body);
                 if (entry.Score || entry.PendingScore) response.CurrentPlayerScore = entry;
                 if (Finish(id) && listener.OnSuccess) listener.OnSuccess(response);
               });
}

// Fetches the top rows, then the player's own entry if signed in, and opens the screen from both.
// Signed-out players can view the board too. A successful opening reports twice: LeaderboardOpened
// now and LeaderboardClosed when the screen closes.
void OnlineBackend::OpenLeaderboard(std::string leaderboardId, std::string collection) {
  uint64_t id = Begin([this] { ReportLeaderboardResult(ResultCode::ShuttingDown, kShutdownText); });
  auto fail = [this, id](int code, const std::string& message) {
    if (Finish(id)) ReportLeaderboardResult(code, message);
  };
  if (!_initialized || leaderboardId != _settings.LeaderboardId || collection != kCollection) {
    int code = _initialized ? ResultCode::InvalidArgument : ResultCode::NotInitialized;
    std::string message = _initialized ? "unknown leaderboard " + leaderboardId : "the SDK is not initialised";
    Later([fail, code, message] { fail(code, message); });
    return;
  }
  const std::string token = _account ? _account->AccessToken : "";
  _client.Send("/v1/boards/" + leaderboardId + "/top?n=10", std::nullopt, token,
               [this, id, leaderboardId, token, fail](const ServiceAnswer& top) {
                 if (top.Status != 200 || !top.Body.is_object() || !top.Body["rows"].is_array())
                   return fail(ResultCode::StorageError, top.Message());
                 // Captures by value because it may run after a second request, when the first
                 // answer's callback has ended.
                 auto show = [this, id, top](const ServiceAnswer& me) {
                   // Claimed just before the screen is built, so a shutdown during either request
                   // leaves the screen closed.
                   if (!Finish(id)) return;
                   auto texts = LeaderboardTexts::For(_options.PreferredLanguage);
                   LeaderboardView view;
                   view.Title = texts.Title;
                   view.Hint = texts.Hint;
                   view.EmptyText = texts.Empty;
                   const std::string mine = _account ? _account->UnionId : "";
                   // A failed request for the own entry does not fail the board; it is shown
                   // without the pending mark and the extra row.
                   ScoreEntry entry = me.Status == 200 ? EntryFrom(me.Body) : ScoreEntry{};
                   // A pending score is shown only if it would improve the verified one: with 500
                   // verified, 620 is shown and 450 is not. Without a verified score any pending
                   // one is shown.
                   const bool pending = entry.PendingScore && (!entry.Score || *entry.PendingScore > *entry.Score);
                   // Joined to a number, so it is translated here rather than where the row is drawn.
                   const std::string mark = UI::TranslateText(kPendingMark);
                   bool listed = false;
                   for (const auto& row : top.Body["rows"]) {
                     LeaderboardRow r;
                     r.Rank = row.value("rank", 0);
                     r.Name = row.value("name", "");
                     r.ScoreText = std::to_string(row.value("score", 0));
                     // The test for an empty id keeps a signed-out player from matching rows that
                     // carry no unionId.
                     r.IsCurrentPlayer = !mine.empty() && row.value("unionId", "") == mine;
                     if (r.IsCurrentPlayer) {
                       listed = true;
                       if (pending) r.ScoreText += " " + std::to_string(*entry.PendingScore) + mark;
                     }
                     view.Rows.push_back(std::move(r));
                   }
                   // The player's own row, below the top ones when not among them.
                   if (!listed && _account && (entry.Score || pending)) {
                     // The last top row makes way, so that adding the player's row does not push
                     // the list past kMaxRows.
                     if (view.Rows.size() >= static_cast<size_t>(LeaderboardScreen::kMaxRows)) view.Rows.pop_back();
                     LeaderboardRow r;
                     r.Rank = entry.Rank;
                     r.Name = _account->Name;
                     // With only a pending score the text starts empty, and the separating space
                     // below is left out.
                     r.ScoreText = entry.Score ? std::to_string(*entry.Score) : "";
                     if (pending)
                       r.ScoreText += (r.ScoreText.empty() ? "" : " ") + std::to_string(*entry.PendingScore) + mark;
                     r.IsCurrentPlayer = true;
                     view.Rows.push_back(std::move(r));
                   }
                   _screen.Open(std::move(view), [this] { ReportLeaderboardResult(ResultCode::LeaderboardClosed, "leaderboard screen closed"); });
                   ReportLeaderboardResult(ResultCode::LeaderboardOpened, "leaderboard screen opened");
                 };
                 // No token means no own entry to ask for, so the board is shown at once with a
                 // blank answer.
                 if (token.empty()) return show(ServiceAnswer{});
                 _client.Send("/v1/boards/" + leaderboardId + "/me", std::nullopt, token, show);
               });
}

}  // namespace StoreSdk
