// What passes between the game and the store platform's SDK: options, the account and
// score records, result codes and the listeners that receive answers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace StoreSdk {

enum class Region { ChinaMainland = 0, Overseas = 1 };
enum class Language { Auto = 0, SimplifiedChinese = 1 };

// Options of the SDK core, given to Init. The client token is a secret: the SDK never
// logs or shows it and keeps only a hash of it.
struct CoreOptions {
  std::string ClientId;
  std::string ClientToken;
  bool EnableLog = false;
  int ScreenOrientation = 0;
  StoreSdk::Region Region = StoreSdk::Region::ChinaMainland;
  Language PreferredLanguage = Language::Auto;
};

// Options of an SDK module beyond the core (none are used yet).
struct ModuleOptions {
  std::string Module;
};

struct Account {
  std::string UnionId;
  std::string Name;
  std::string Avatar;  // URL of the avatar image; empty when the profile has none
  std::string AccessToken;
  std::string OpenId;
  std::string Email;
};

// One item of a score submission.
struct ScoreItem {
  std::string LeaderboardId;
  int64_t Score = 0;
  // The run's recorded replay (encoded); an online board accepts the score once the
  // service has played it back to the same result. Empty: no replay.
  std::string Replay;
};

struct ScoreEntry {
  std::optional<int64_t> Score;
  std::string ScoreDisplay;
  int Rank = 0;  // 1-based place on the board; 0 when unknown
  // A better score submitted and still being verified by the service.
  std::optional<int64_t> PendingScore;
};

struct SubmitScoresResponse {
  // The best score per leaderboard after the submission, in item order.
  std::vector<ScoreEntry> Entries;
};

struct LoadScoreResponse {
  // None when the player has no score on the board yet.
  std::optional<ScoreEntry> CurrentPlayerScore;
};

// Result codes of failures and of the global leaderboard listener.
namespace ResultCode {
constexpr int Ok = 0;
constexpr int NotInitialized = 1001;
constexpr int NotSignedIn = 1002;
constexpr int InvalidArgument = 1003;
constexpr int StorageError = 1004;
constexpr int LoginFailed = 1005;
constexpr int ShuttingDown = 1006;
constexpr int LeaderboardOpened = 2000;
constexpr int LeaderboardClosed = 2001;
}  // namespace ResultCode

// A failure answered by the SDK; a cancelled login is Async::OperationCanceledError instead.
class SdkError : public std::runtime_error {
 public:
  SdkError(int code, const std::string& message) : std::runtime_error(message), _code(code) {}
  int Code() const { return _code; }

 private:
  int _code;
};

template <class Response>
struct ResultListener {
  std::function<void(const Response&)> OnSuccess;
  std::function<void(int code, const std::string& message)> OnFailure;
};
using SubmitScoresListener = ResultListener<SubmitScoresResponse>;
using LoadScoreListener = ResultListener<LoadScoreResponse>;

// The one global leaderboard listener: results of the SDK's own leaderboard screen.
class ILeaderboardListener {
 public:
  virtual ~ILeaderboardListener() = default;
  virtual void OnLeaderboardResult(int code, const std::string& message) = 0;
};

}  // namespace StoreSdk
