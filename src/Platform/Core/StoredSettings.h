// Stored settings: a typed key-value store (int, float, string) kept in SQLite.
// Values are read into memory on Open; Set/Delete change memory and Save writes the
// changes in one transaction (the program saves at exit too). A damaged database is moved
// aside and a fresh store created, with a Warning; any other unusable file is an error
// (SqliteFile.h). A row without a key is skipped with a Warning. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>

struct sqlite3;

namespace Core {

class StoredSettings {
 public:
  using Value = std::variant<int64_t, double, std::string>;

  StoredSettings() = default;
  ~StoredSettings();
  StoredSettings(const StoredSettings&) = delete;
  StoredSettings& operator=(const StoredSettings&) = delete;

  // Opens (or creates) the store at `path`; unsaved changes of a previous file are saved first.
  // Returns true; throws DatabaseError naming the path when the file cannot be used (the
  // store then lives in memory only).
  bool Open(const std::string& path);
  void Close();
  const std::string& Path() const { return _path; }

  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // A key of another kind reads as absent.
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);

  // Writes pending changes; false (and an Error) when the write failed.
  bool Save();
  bool HasUnsavedChanges() const { return !_dirty.empty() || _clearAll; }

  // The store the game uses; starts in memory until the program opens its file.
  static StoredSettings& Shared();

 private:
  // An SQLite result code.
  int LoadAll(sqlite3* db);
  void Set(const std::string& key, Value value);

  sqlite3* _db = nullptr;
  std::string _path;
  std::map<std::string, Value> _values;
  std::set<std::string> _dirty;
  bool _clearAll = false;
};

}  // namespace Core
