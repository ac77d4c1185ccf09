// Deployment settings of the store SDK and of its local backend.
//
// Read in this order, each later source overriding the keys it sets:
//   1. towerstack.json beside the program,
//   2. towerstack.json in the data folder,
//   3. overrides from the caller (App main passes command-line flags, see ConfigOverrides).
// The file holds an object "storeSdk" with these keys (all optional):
//   "clientId"        18 lowercase letters and digits, issued by the platform
//   "clientToken"     40 letters and digits, issued by the platform; a secret
//   "region"          0 China mainland, 1 overseas
//   "language"        0 automatic, 1 Simplified Chinese
//   "leaderboardId"   18 lowercase letters and digits
//   "playerName"      local backend: the local player's name (default: the user's login name)
//   "playerAvatarUrl" local backend: the local player's avatar URL (default: none)
//   "loginSimulation" local backend: "succeed", "cancel" or "fail"
//   "loginDelayMs"    local backend: how long the sign-in step takes (0..10000)
//   "databaseFile"    local backend: its SQLite file; relative to the data folder
//   "backend"         "local" (the default) or "online" (the leaderboard service)
//   "serviceUrl"      online backend: the service, https:// (http:// only on loopback)
// A value of the wrong kind or form is reported (a Warning naming the file and key) and
// the earlier value kept. The client token is never logged or shown, not even in those
// warnings, and there is deliberately no flag for it: a command line is visible to every
// user of the machine.
//
// The defaults (ConfigDefaults) make the local backend work out of the box. Their client
// token is a placeholder, not a credential: the local backend accepts it, an online
// backend must refuse it (UsesPlaceholderToken).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace StoreSdk {

enum class LoginSimulation { Succeed, Cancel, Fail };
const char* ToString(LoginSimulation simulation);
std::optional<LoginSimulation> ParseLoginSimulation(const std::string& text);

namespace ConfigDefaults {
inline constexpr const char* ClientId = "towerstacklocal001";
inline constexpr const char* ClientToken = "LocalBackendPlaceholderToken000000000000";
inline constexpr int Region = 0;
inline constexpr int Language = 1;
inline constexpr const char* LeaderboardId = "towerstackonce0001";
inline constexpr LoginSimulation Login = LoginSimulation::Succeed;
inline constexpr int LoginDelayMs = 300;
inline constexpr int MaxLoginDelayMs = 10'000;
inline constexpr const char* DatabaseFile = "store.db";
inline constexpr const char* ConfigFileName = "towerstack.json";
}  // namespace ConfigDefaults

// Overrides given by the caller; unset fields leave the files' values.
//   --store-client-id ID         --store-region 0|1          --store-language 0|1
//   --store-leaderboard-id ID    --player-name NAME          --player-avatar-url URL
//   --store-login succeed|cancel|fail                        --store-login-delay-ms N
//   --store-db FILE
// Both "--flag value" and "--flag=value" are accepted.
struct ConfigOverrides {
  std::optional<std::string> ClientId;
  std::optional<int> Region;
  std::optional<int> Language;
  std::optional<std::string> LeaderboardId;
  std::optional<std::string> PlayerName;
  std::optional<std::string> PlayerAvatarUrl;
  std::optional<LoginSimulation> Login;
  std::optional<int> LoginDelayMs;
  std::optional<std::string> DatabaseFile;
  std::optional<std::string> Backend;  // no flag: set by callers (the replay verifier)
  std::optional<std::string> ServiceUrl;

  // Takes the flags above out of `args`; other arguments are returned in `rest`, in order.
  // A flag with a missing or malformed value is reported in `errors` and not applied.
  static ConfigOverrides FromCommandLine(const std::vector<std::string>& args, std::vector<std::string>* rest = nullptr,
                                         std::vector<std::string>* errors = nullptr);
};

struct SdkConfig {
  std::string ClientId = ConfigDefaults::ClientId;
  std::string ClientToken = ConfigDefaults::ClientToken;
  int Region = ConfigDefaults::Region;
  int Language = ConfigDefaults::Language;
  std::string LeaderboardId = ConfigDefaults::LeaderboardId;
  std::string PlayerName;       // empty: the user's login name
  std::string PlayerAvatarUrl;  // empty: no avatar
  LoginSimulation Login = ConfigDefaults::Login;
  int LoginDelayMs = ConfigDefaults::LoginDelayMs;
  std::string DatabaseFile = ConfigDefaults::DatabaseFile;
  std::string Backend = "local";
  std::string ServiceUrl;

  // Files that do not exist are skipped; `dataDirectory` anchors a relative database file.
  static SdkConfig Load(const std::vector<std::string>& files, const ConfigOverrides& overrides,
                        const std::string& dataDirectory);
  // towerstack.json beside the program, then in `dataDirectory`, then `overrides`.
  static SdkConfig LoadStandard(const std::string& dataDirectory, const ConfigOverrides& overrides);

  // Applies one file's "storeSdk" object; false (with a Warning) when the file is unreadable.
  // A number out of range (1e400) throws std::runtime_error naming the file.
  bool MergeFile(const std::string& path);
  // The same for text read already; `path` names it in messages.
  bool MergeText(const std::string& text, const std::string& path);
  void Apply(const ConfigOverrides& overrides);

  bool UsesPlaceholderToken() const { return ClientToken == ConfigDefaults::ClientToken; }
  // One line for the log; the token appears only as set / placeholder.
  std::string Describe() const;
};

bool IsValidClientId(const std::string& text);       // also the form of a leaderboard id
bool IsValidClientToken(const std::string& text);
// Trimmed, control characters removed, at most 64 bytes on a character boundary.
std::string CleanPlayerName(const std::string& text);

}  // namespace StoreSdk
