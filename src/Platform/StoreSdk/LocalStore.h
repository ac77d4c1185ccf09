// The local backend's records in one SQLite file: the app registration, accounts, the
// signed-in account per app, and leaderboard entries (per board and collection, the best
// score per player). Every statement is prepared with bound parameters. Secrets are kept
// as SHA-256 hashes only: the client token of the registration and the access token of a
// session. A file that is not a database is moved aside (".corrupt-<time>") and a fresh
// one started, with a Warning, as the stored settings do. Main thread only.
#pragma once

#include "Platform/StoreSdk/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace StoreSdk {

struct BoardRow {
  int Rank = 0;
  std::string UnionId;
  std::string Name;
  int64_t Score = 0;
};

class LocalStore {
 public:
  // Throws SdkError(StorageError) when no file can be used.
  explicit LocalStore(std::string path);
  ~LocalStore();
  LocalStore(const LocalStore&) = delete;
  LocalStore& operator=(const LocalStore&) = delete;

  const std::string& Path() const { return _path; }

  void RegisterApp(const std::string& clientId, const std::string& tokenHash, int region, int language,
                   const std::string& leaderboardId);
  bool IsRegisteredBoard(const std::string& clientId, const std::string& leaderboardId) const;

  // The account with this name, made on first use; its avatar follows `avatar`.
  Account FindOrCreateAccount(const std::string& clientId, const std::string& name, const std::string& avatar);
  void SetSession(const std::string& clientId, const std::string& unionId, const std::string& accessTokenHash);
  // The signed-in account's record (without access token), or none.
  std::optional<Account> SessionAccount(const std::string& clientId) const;
  void ClearSession(const std::string& clientId);

  // Keeps the better of the stored and the new score; returns the best after.
  int64_t SubmitBest(const std::string& leaderboardId, const std::string& collection, const std::string& unionId,
                     int64_t score);
  std::optional<ScoreEntry> PlayerEntry(const std::string& leaderboardId, const std::string& collection,
                                        const std::string& unionId) const;
  // Highest first; equal scores by who reached them first.
  std::vector<BoardRow> Top(const std::string& leaderboardId, const std::string& collection, int limit) const;

  // Runs `body` in one transaction; rolled back when it throws. Inside another
  // transaction it simply joins it.
  template <class F>
  void Transaction(F&& body) {
    if (InTransaction()) {
      body();
      return;
    }
    Exec("BEGIN IMMEDIATE");
    try {
      body();
    } catch (...) {
      Exec("ROLLBACK");
      throw;
    }
    Exec("COMMIT");
  }

 private:
  bool InTransaction() const;
  void Exec(const char* sql) const;
  std::string OpenIdFor(const std::string& clientId, const std::string& unionId) const;

  std::string _path;
  sqlite3* _db = nullptr;
};

// Random lowercase hex of `bytes` random bytes (ids, access tokens).
std::string RandomHex(size_t bytes);

}  // namespace StoreSdk
