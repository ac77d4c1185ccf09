/*
 * Keeps apps, accounts, sessions and best scores in one SQLite file. The constructor opens it,
 * sets the connection up and creates missing tables; after that each query prepares a short-lived
 * Statement, binds its values and steps it. A failed prepare or step throws SdkError with
 * StorageError. Order matters between the tables: a client's app row must exist before its board
 * is recognised, and an account before a session or score can refer to it. Ties between scores are
 * settled by the seq counter and not by the clock.
 */
#include "Platform/StoreSdk/LocalStore.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Sha256.h"
#include "Platform/Core/SqliteFile.h"
#include "Platform/Engine/Web/WebImageRequest.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <random>

namespace StoreSdk {
namespace {

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// sqlite3_errmsg describes the latest call on the connection, so this must run right after the
// call that failed, before any other use of db.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw SdkError(ResultCode::StorageError, what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// One prepared statement; parameters are bound, never spliced into the text.
class Statement {
 public:
  // If this throws, the destructor does not run. Nothing leaks, because a failed prepare leaves
  // the statement null.
  Statement(sqlite3* db, const char* sql) : _db(db) {
    if (!db || sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) Fail(db, "local store query");
  }
  ~Statement() { sqlite3_finalize(_stmt); }
  Statement& Bind(int i, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so temporaries may be bound. Parameter
    // numbers start at 1, matching ?1 in the SQL.
    sqlite3_bind_text(_stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int i, int64_t value) {
    sqlite3_bind_int64(_stmt, i, value);
    return *this;
  }
  // True while rows come; throws on error.
  bool Step() {
    int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(_db, "local store");
  }
  // For statements whose rows do not matter; errors still throw through Step.
  void Run() {
    while (Step()) {
    }
  }
  std::string Text(int col) const {
    // The text is fetched before its length, so that the byte count is that of the converted text.
    // NULL becomes an empty string, and columns count from 0, unlike parameters.
    const unsigned char* t = sqlite3_column_text(_stmt, col);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(_stmt, col)) : std::string();
  }
  int64_t Int(int col) const { return sqlite3_column_int64(_stmt, col); }

 private:
  sqlite3* _db;
  sqlite3_stmt* _stmt = nullptr;
};

// Runs at every open, and IF NOT EXISTS leaves present tables alone, so a column changed here does
// not reach files that already exist. The keys carry rules the queries rely on: one session per
// client, one account per name, and one score row per player, board and collection. The
// scores_rank index has the order in which Top sorts, and scores_seq gives the highest seq
// quickly.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS apps (
  client_id TEXT PRIMARY KEY NOT NULL,
  token_sha256 TEXT NOT NULL,
  region INTEGER NOT NULL,
  language INTEGER NOT NULL,
  leaderboard_id TEXT NOT NULL,
  registered_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
  union_id TEXT PRIMARY KEY NOT NULL,
  name TEXT NOT NULL UNIQUE,
  avatar TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions (
  client_id TEXT PRIMARY KEY NOT NULL,
  union_id TEXT NOT NULL REFERENCES accounts(union_id),
  access_token_sha256 TEXT NOT NULL,
  signed_in_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS scores (
  leaderboard_id TEXT NOT NULL,
  collection TEXT NOT NULL,
  union_id TEXT NOT NULL REFERENCES accounts(union_id),
  score INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  PRIMARY KEY (leaderboard_id, collection, union_id));
CREATE INDEX IF NOT EXISTS scores_rank ON scores (leaderboard_id, collection, score DESC, seq);
CREATE INDEX IF NOT EXISTS scores_seq ON scores (seq);
)sql";

}  // namespace

std::string RandomHex(size_t bytes) {
  static std::random_device device;
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes; ++i) {
    // Each byte becomes two digits, high half first: 0xa7 gives "a7", so the result is twice as
    // long as bytes.
    unsigned v = device() & 0xff;
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
  return out;
}

LocalStore::LocalStore(std::string path) : _path(std::move(path)) {
  try {
    // Foreign keys are a setting of the connection, not of the file, so they have to be switched
    // on at every open.
    _db = Core::OpenDatabaseRecovering(_path, "Store data", [](sqlite3* db) {
            // A write-ahead log without a sync per commit: a score saved at the end of a run
            // costs no fsync in that frame. The file stays whole at a crash or power cut; only
            // the last commits since a checkpoint can be lost to a power cut, and a clean exit
            // checkpoints them.
            int rc = sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL",
                                  nullptr, nullptr, nullptr);
            return rc == SQLITE_OK ? sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) : rc;
          }).Db;
  } catch (const Core::DatabaseError& e) {
    // Turned into SdkError so that callers handle one exception type for storage trouble.
    throw SdkError(ResultCode::StorageError, e.what());
  }
}

LocalStore::~LocalStore() {
  // SQLite refuses to close a connection that has unfinished statements. The ones here are local
  // to their methods and finalised by now.
  if (_db) sqlite3_close(_db);
}

// Autocommit is off exactly between BEGIN and its COMMIT or ROLLBACK.
bool LocalStore::InTransaction() const { return _db && !sqlite3_get_autocommit(_db); }

void LocalStore::Exec(const char* sql) const {
  if (!_db || sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(_db, "local store");
}

// Derived and not stored: the same client and account give the same 32 hex digits each time, while
// another client gets a different id for that account.
std::string LocalStore::OpenIdFor(const std::string& clientId, const std::string& unionId) const {
  return Core::Sha256Hex(clientId + "/" + unionId).substr(0, 32);
}

void LocalStore::RegisterApp(const std::string& clientId, const std::string& tokenHash, int region, int language,
                             const std::string& leaderboardId) {
  // A client that registers again has its row updated. registered_at is not in the update list and
  // keeps the time of the first registration. A new leaderboard id replaces the old one, whose
  // scores stay in their table.
  Statement(_db,
            "INSERT INTO apps (client_id, token_sha256, region, language, leaderboard_id, registered_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (client_id) DO UPDATE SET token_sha256 = excluded.token_sha256, "
            "region = excluded.region, language = excluded.language, leaderboard_id = excluded.leaderboard_id")
      .Bind(1, clientId)
      .Bind(2, tokenHash)
      .Bind(3, int64_t(region))
      .Bind(4, int64_t(language))
      .Bind(5, leaderboardId)
      .Bind(6, NowSeconds())
      .Run();
}

bool LocalStore::IsRegisteredBoard(const std::string& clientId, const std::string& leaderboardId) const {
  Statement s(_db, "SELECT 1 FROM apps WHERE client_id = ?1 AND leaderboard_id = ?2");
  s.Bind(1, clientId).Bind(2, leaderboardId);
  return s.Step();
}

Account LocalStore::FindOrCreateAccount(const std::string& clientId, const std::string& name,
                                        const std::string& avatarUrl) {
  // Credentials in a URL are never kept.
  const std::string avatar = Engine::WithoutUserInfo(avatarUrl);
  Account account;
  // Lookup and write share one transaction, since names are unique and a second insert of the same
  // name would fail.
  Transaction([&] {
    Statement find(_db, "SELECT union_id, email FROM accounts WHERE name = ?1");
    find.Bind(1, name);
    // The name identifies the player: a known one returns the same union id, and a changed one
    // leads to another account. The stored avatar follows the latest sign-in, even when that has
    // none.
    if (find.Step()) {
      account.UnionId = find.Text(0);
      account.Email = find.Text(1);
      Statement(_db, "UPDATE accounts SET avatar = ?2 WHERE union_id = ?1").Bind(1, account.UnionId).Bind(2, avatar).Run();
    } else {
      // The letter "u" and 24 hex digits. The email is left to the column's default, so a new
      // account has an empty one.
      account.UnionId = "u" + RandomHex(12);
      Statement(_db, "INSERT INTO accounts (union_id, name, avatar, created_at) VALUES (?1, ?2, ?3, ?4)")
          .Bind(1, account.UnionId)
          .Bind(2, name)
          .Bind(3, avatar)
          .Bind(4, NowSeconds())
          .Run();
    }
  });
  account.Name = name;
  account.Avatar = avatar;
  account.OpenId = OpenIdFor(clientId, account.UnionId);
  return account;
}

void LocalStore::SetSession(const std::string& clientId, const std::string& unionId,
                            const std::string& accessTokenHash) {
  // The client id is the key, so a new sign-in replaces the client's session and its token hash.
  // The union id must belong to an existing account, or the foreign key makes this throw.
  Statement(_db,
            "INSERT INTO sessions (client_id, union_id, access_token_sha256, signed_in_at) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT (client_id) DO UPDATE SET union_id = excluded.union_id, "
            "access_token_sha256 = excluded.access_token_sha256, signed_in_at = excluded.signed_in_at")
      .Bind(1, clientId)
      .Bind(2, unionId)
      .Bind(3, accessTokenHash)
      .Bind(4, NowSeconds())
      .Run();
}

std::optional<Account> LocalStore::SessionAccount(const std::string& clientId) const {
  Statement s(_db,
              "SELECT a.union_id, a.name, a.avatar, a.email FROM sessions s JOIN accounts a ON a.union_id = s.union_id "
              "WHERE s.client_id = ?1");
  s.Bind(1, clientId);
  // No row means that nobody is signed in for this client. The account returned has no access
  // token, as only a hash is stored; the caller fills it in.
  if (!s.Step()) return std::nullopt;
  Account a;
  a.UnionId = s.Text(0);
  a.Name = s.Text(1);
  a.Avatar = s.Text(2);
  a.Email = s.Text(3);
  a.OpenId = OpenIdFor(clientId, a.UnionId);
  return a;
}

void LocalStore::ClearSession(const std::string& clientId) {
  // Only the session goes; the account and its scores remain. With no session this deletes nothing
  // and is not an error.
  Statement(_db, "DELETE FROM sessions WHERE client_id = ?1").Bind(1, clientId).Run();
}

// With a best of 900, sending 700 or 900 changes nothing and keeps the old seq, while 950 replaces
// the score and takes the highest seq of all boards plus one. Whoever equals a score later
// therefore ranks below the one who had it.
int64_t LocalStore::SubmitBest(const std::string& leaderboardId, const std::string& collection,
                               const std::string& unionId, int64_t score) {
  // seq orders equal scores by who reached them first; it only moves when the best does.
  Statement(_db,
            "INSERT INTO scores (leaderboard_id, collection, union_id, score, seq) "
            "VALUES (?1, ?2, ?3, ?4, (SELECT coalesce(max(seq), 0) + 1 FROM scores)) "
            "ON CONFLICT (leaderboard_id, collection, union_id) DO UPDATE SET score = excluded.score, seq = excluded.seq "
            "WHERE excluded.score > scores.score")
      .Bind(1, leaderboardId)
      .Bind(2, collection)
      .Bind(3, unionId)
      .Bind(4, score)
      .Run();
  // Read back because the upsert may have kept an older, higher score, which is then the value
  // returned.
  auto entry = PlayerEntry(leaderboardId, collection, unionId);
  return entry && entry->Score ? *entry->Score : score;
}

std::optional<ScoreEntry> LocalStore::PlayerEntry(const std::string& leaderboardId, const std::string& collection,
                                                  const std::string& unionId) const {
  // The rank is one, plus the higher scores, plus the equal scores with a lower seq. Take A with
  // 900 (seq 2), B with 900 (seq 5) and C with 700 (seq 1): B gets 1 + 0 + 1 = 2 and C gets 1 + 2
  // + 0 = 3.
  Statement s(_db,
              // Two index range counts rather than one OR, which would scan the board.
              "SELECT me.score, 1 + (SELECT count(*) FROM scores o WHERE o.leaderboard_id = ?1 AND "
              "o.collection = ?2 AND o.score > me.score) + (SELECT count(*) FROM scores o WHERE "
              "o.leaderboard_id = ?1 AND o.collection = ?2 AND o.score = me.score AND o.seq < me.seq) "
              "FROM scores me WHERE me.leaderboard_id = ?1 AND me.collection = ?2 AND me.union_id = ?3");
  s.Bind(1, leaderboardId).Bind(2, collection).Bind(3, unionId);
  if (!s.Step()) return std::nullopt;
  ScoreEntry e;
  e.Score = s.Int(0);
  e.ScoreDisplay = std::to_string(*e.Score);
  e.Rank = static_cast<int>(s.Int(1));
  return e;
}

std::vector<BoardRow> LocalStore::Top(const std::string& leaderboardId, const std::string& collection,
                                      int limit) const {
  // The sort matches the rule in PlayerEntry, score first and then seq, so both give a player the
  // same rank; a change to one needs the other changed too. SQLite takes a negative limit as no
  // limit.
  Statement s(_db,
              "SELECT s.union_id, a.name, s.score FROM scores s JOIN accounts a ON a.union_id = s.union_id "
              "WHERE s.leaderboard_id = ?1 AND s.collection = ?2 ORDER BY s.score DESC, s.seq ASC LIMIT ?3");
  s.Bind(1, leaderboardId).Bind(2, collection).Bind(3, int64_t(limit));
  // The rank is the row's position: the size is read before the row is added, so the first one
  // gets 0 + 1 = 1. Tied players get consecutive ranks, not a shared one.
  std::vector<BoardRow> rows;
  while (s.Step()) rows.push_back({static_cast<int>(rows.size()) + 1, s.Text(0), s.Text(1), s.Int(2)});
  return rows;
}

}  // namespace StoreSdk
