// Opening the game's SQLite files (stored settings, the local store) with one recovery rule.
//
// The file and any folder made for it are private to the user (0600 / 0700). When SQLite
// reports the file as a damaged database of its own (the SQLite header is there, the rest
// reads as corrupt), it is moved aside under a unique name and a fresh database takes its
// place, with a Warning. Anything else — a folder, a file that is not a database, no
// permission — is a DatabaseError naming the path; the user's file is left untouched.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;

namespace Core {

class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OpenedDatabase {
  sqlite3* Db = nullptr;
  std::optional<std::string> MovedAsideTo;
};

// `setUp` runs the schema and first reads on the open database and returns an SQLite
// result code; it may run twice (again on the fresh file). `what` names the data in
// messages ("Stored settings"). The caller closes `Db`.
OpenedDatabase OpenDatabaseRecovering(const std::string& path, const std::string& what,
                                      const std::function<int(sqlite3*)>& setUp);

}  // namespace Core
