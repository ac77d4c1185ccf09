/*
 * Loads the whole settings table into a map at open, answers reads from that map alone, and writes
 * back only what changed. Setters and deletes record touched keys in _dirty, or set _clearAll for
 * a full wipe; Save turns that record into one transaction and forgets it only once the commit
 * succeeds. Close saves what is pending, so opening another file or destroying the store takes the
 * same path. Without a database the map still works, but nothing is written.
 */
#include "Platform/Core/StoredSettings.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/SqliteFile.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

namespace Core {
namespace {

bool Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  if (err) sqlite3_free(err);
  return rc == SQLITE_OK;
}

}  // namespace

StoredSettings::~StoredSettings() { Close(); }

StoredSettings& StoredSettings::Shared() {
  static StoredSettings shared;
  return shared;
}

bool StoredSettings::Open(const std::string& path) {
  // Must come before the resets: Close writes the old file's pending changes out of _values,
  // _dirty and _clearAll.
  Close();
  _values.clear();
  _dirty.clear();
  _clearAll = false;
  _path = path;
  OpenedDatabase opened = OpenDatabaseRecovering(path, "Stored settings", [this](sqlite3* db) {
    // Starts from empty on each call, so rows from a load that failed partway cannot mix with
    // those of a fresh file.
    _values.clear();
    // The value column has no declared type, so SQLite keeps the kind that was bound: 1.0 comes
    // back as a float, not an integer, and GetFloat still finds it.
    int rc = sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value)", nullptr,
                          nullptr, nullptr);
    return rc == SQLITE_OK ? LoadAll(db) : rc;
  });
  _db = opened.Db;
  return true;
}

int StoredSettings::LoadAll(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const unsigned char* keyText = sqlite3_column_text(stmt, 0);
    if (!keyText) {
      // A file written by something else may lack the NOT NULL; the row has no name to read by.
      Log::Warning("Stored settings {}: skipped a row without a key", _path);
      continue;
    }
    // The length is asked for after the text, so it counts the bytes of the UTF-8 form just
    // fetched.
    std::string key(reinterpret_cast<const char*>(keyText), static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    switch (sqlite3_column_type(stmt, 1)) {
      case SQLITE_INTEGER: _values[key] = static_cast<int64_t>(sqlite3_column_int64(stmt, 1)); break;
      case SQLITE_FLOAT: _values[key] = sqlite3_column_double(stmt, 1); break;
      // Text, blobs and NULL all load as strings; NULL yields a null pointer and so becomes an
      // empty string.
      default: {
        const unsigned char* text = sqlite3_column_text(stmt, 1);
        _values[key] = std::string(text ? reinterpret_cast<const char*>(text) : "");
      }
    }
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void StoredSettings::Close() {
  if (_db) {
    if (HasUnsavedChanges()) Save();
    sqlite3_close(_db);
    _db = nullptr;
  }
}

bool StoredSettings::HasKey(const std::string& key) const { return _values.count(key) > 0; }

void StoredSettings::DeleteKey(const std::string& key) {
  if (_values.erase(key)) _dirty.insert(key);
}

void StoredSettings::DeleteAll() {
  _values.clear();
  // The wipe covers earlier edits, so only keys touched from here on need recording.
  _dirty.clear();
  _clearAll = true;
}

int StoredSettings::GetInt(const std::string& key, int defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  if (auto* v = std::get_if<int64_t>(&it->second)) return static_cast<int>(*v);
  return defaultValue;
}

float StoredSettings::GetFloat(const std::string& key, float defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  if (auto* v = std::get_if<double>(&it->second)) return static_cast<float>(*v);
  return defaultValue;
}

std::string StoredSettings::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return defaultValue;
}

void StoredSettings::Set(const std::string& key, Value value) {
  _values[key] = std::move(value);
  _dirty.insert(key);
}

void StoredSettings::SetInt(const std::string& key, int value) { Set(key, static_cast<int64_t>(value)); }
void StoredSettings::SetFloat(const std::string& key, float value) { Set(key, static_cast<double>(value)); }
void StoredSettings::SetString(const std::string& key, const std::string& value) { Set(key, value); }

bool StoredSettings::Save() {
  if (!_db) return _path.empty();  // memory-only store: nothing to write
  if (!HasUnsavedChanges()) return true;
  // Takes the write lock at once, so a locked database fails here, before any row is changed.
  bool ok = Exec(_db, "BEGIN IMMEDIATE");
  if (ok && _clearAll) ok = Exec(_db, "DELETE FROM settings");
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  ok = ok && sqlite3_prepare_v2(_db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", -1, &upsert, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_prepare_v2(_db, "DELETE FROM settings WHERE key = ?1", -1, &remove, nullptr) == SQLITE_OK;
  // After DeleteAll every remaining value is new; otherwise only the touched keys.
  std::set<std::string> keys = _dirty;
  if (_clearAll)
    for (auto& [k, v] : _values) keys.insert(k);
  for (auto it = keys.begin(); ok && it != keys.end(); ++it) {
    const std::string& key = *it;
    // A touched key that is missing from the map was deleted. After SetInt("a", 1) and
    // DeleteKey("a"), "a" is still in _dirty and Save runs a DELETE; matching no row still ends in
    // SQLITE_DONE.
    auto found = _values.find(key);
    sqlite3_stmt* stmt = found == _values.end() ? remove : upsert;
    // Both statements are reused across keys, and SQLite refuses new bindings on one that was
    // stepped but not reset.
    sqlite3_reset(stmt);
    sqlite3_bind_text(stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (found != _values.end()) {
      const Value& v = found->second;
      if (auto* i = std::get_if<int64_t>(&v)) sqlite3_bind_int64(stmt, 2, *i);
      else if (auto* d = std::get_if<double>(&v)) sqlite3_bind_double(stmt, 2, *d);
      else {
        const auto& s = std::get<std::string>(v);
        sqlite3_bind_text(stmt, 2, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
    }
    ok = sqlite3_step(stmt) == SQLITE_DONE;
  }
  sqlite3_finalize(upsert);
  sqlite3_finalize(remove);
  if (ok) ok = Exec(_db, "COMMIT");
  if (!ok) {
    // The message is read before ROLLBACK, which would replace it. _dirty and _clearAll stay as
    // they are, so a later Save tries the same changes again.
    Log::Error("Saving stored settings to {} failed: {}", _path, sqlite3_errmsg(_db));
    Exec(_db, "ROLLBACK");
    return false;
  }
  _dirty.clear();
  _clearAll = false;
  return true;
}

}  // namespace Core
