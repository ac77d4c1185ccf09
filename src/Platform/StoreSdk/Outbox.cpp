/*
 * Keeps undelivered scores as rows of one SQLite table, so they outlast the process. Add appends a
 * row and trims the oldest, Items copies the rows out oldest first, and Remove deletes one by the
 * id that Items reported. Reading does not consume a row, so a score stays queued until its sender
 * removes it or newer ones push it out.
 */
#include "Platform/StoreSdk/Outbox.h"

#include "Platform/Core/SqliteFile.h"
#include "Platform/StoreSdk/Records.h"

#include <sqlite3.h>

namespace StoreSdk {

namespace {

// Finalizes its statement on every way out, throws included; sqlite3_close refuses a connection
// that still has one open. When preparing fails S stays null, so the throwing constructor leaks
// nothing.
struct Statement {
  sqlite3_stmt* S = nullptr;
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &S, nullptr) != SQLITE_OK)
      throw SdkError(ResultCode::StorageError, std::string("outbox: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(S); }
};

}  // namespace

Outbox::Outbox(const std::string& databaseFile) {
  // The local store's file and its recovery rule: a damaged file is moved aside and a fresh
  // one made, anything else that is not a database is left alone and refused.
  try {
    // AUTOINCREMENT never reuses an id, so one held since a call to Items cannot come to name a
    // newer score.
    _db = Core::OpenDatabaseRecovering(databaseFile, "Store data", [](sqlite3* db) {
            return sqlite3_exec(db,
                                "CREATE TABLE IF NOT EXISTS outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, board TEXT "
                                "NOT NULL, score INTEGER NOT NULL, replay BLOB NOT NULL, created INTEGER NOT NULL "
                                "DEFAULT (strftime('%s','now')))",
                                nullptr, nullptr, nullptr);
          }).Db;
  } catch (const Core::DatabaseError& e) {
    throw SdkError(ResultCode::StorageError, std::string("the outbox cannot be opened: ") + e.what());
  }
}

Outbox::~Outbox() { sqlite3_close(_db); }

void Outbox::Add(const std::string& leaderboardId, int64_t score, const std::string& replay) {
  {
    Statement st(_db, "INSERT INTO outbox (board, score, replay) VALUES (?, ?, ?)");
    sqlite3_bind_text(st.S, 1, leaderboardId.data(), static_cast<int>(leaderboardId.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st.S, 2, score);
    // The explicit length keeps zero bytes inside the replay, and an empty replay becomes an empty
    // blob, not the NULL the column forbids.
    sqlite3_bind_blob(st.S, 3, replay.data(), static_cast<int>(replay.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st.S) != SQLITE_DONE) throw SdkError(ResultCode::StorageError, "the outbox cannot be written");
  }
  // Keeps the highest kMaxItems ids: with 1 to 101 stored, row 1 goes; with 100 or fewer the
  // subquery names every row and nothing is deleted.
  Statement trim(_db, "DELETE FROM outbox WHERE id NOT IN (SELECT id FROM outbox ORDER BY id DESC LIMIT ?)");
  sqlite3_bind_int64(trim.S, 1, static_cast<int64_t>(kMaxItems));
  sqlite3_step(trim.S);
}

std::vector<OutboxItem> Outbox::Items() const {
  std::vector<OutboxItem> items;
  Statement st(_db, "SELECT id, board, score, replay FROM outbox ORDER BY id");
  while (sqlite3_step(st.S) == SQLITE_ROW) {
    OutboxItem item;
    item.Id = sqlite3_column_int64(st.S, 0);
    item.LeaderboardId = reinterpret_cast<const char*>(sqlite3_column_text(st.S, 1));
    item.Score = sqlite3_column_int64(st.S, 2);
    const void* blob = sqlite3_column_blob(st.S, 3);
    item.Replay.assign(static_cast<const char*>(blob), static_cast<size_t>(sqlite3_column_bytes(st.S, 3)));
    items.push_back(std::move(item));
  }
  return items;
}

void Outbox::Remove(int64_t id) {
  Statement st(_db, "DELETE FROM outbox WHERE id = ?");
  sqlite3_bind_int64(st.S, 1, id);
  sqlite3_step(st.S);
}

}  // namespace StoreSdk
