/*
 * Opens an SQLite file and, if it proves to be a damaged database, sets it aside and opens a new
 * one in its place. Folder checks and MakePrivate come first, then TryOpen runs the caller's
 * setUp, and its result code together with the file header decides between success, recovery and
 * an exception. Recovery is tried once; a second failure throws.
 */
#include "Platform/Core/SqliteFile.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Paths.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace Core {
namespace {

namespace fs = std::filesystem;

// SQLite's own files start with this; a damaged header past it is still its file.
bool HasSqliteHeader(const std::string& path) {
  static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  std::ifstream in(path, std::ios::binary);
  char head[16] = {};
  // A file shorter than 16 bytes fails the read and counts as having no header.
  return in.read(head, sizeof head) && std::memcmp(head, kMagic, sizeof head) == 0;
}

// Db is non-null only on success; otherwise Code and Message say why and the handle is already
// closed.
struct Attempt {
  sqlite3* Db = nullptr;
  int Code = SQLITE_OK;
  std::string Message;
};

Attempt TryOpen(const std::string& path, const std::function<int(sqlite3*)>& setUp) {
  Attempt a;
  int rc = sqlite3_open_v2(path.c_str(), &a.Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(a.Db, 2000);
    // The schema reads the header, so a damaged file fails here rather than later.
    rc = setUp(a.Db);
  }
  if (rc != SQLITE_OK) {
    // Keeps the primary code of an extended one: 267 & 0xff is 11, SQLITE_CORRUPT.
    a.Code = rc & 0xff;
    // The message belongs to the handle, so it is copied before the close. A failed open can still
    // leave a handle to close.
    a.Message = a.Db ? sqlite3_errmsg(a.Db) : sqlite3_errstr(rc);
    if (a.Db) sqlite3_close(a.Db);
    a.Db = nullptr;
  }
  return a;
}

// A new file is made 0600 before SQLite opens it (its journals copy these permissions);
// an existing one of ours is narrowed to that.
void MakePrivate(const std::string& path) {
  std::error_code ec;
  fs::file_status st = fs::symlink_status(path, ec);
  if (ec || st.type() == fs::file_type::not_found) {
    // O_EXCL makes this fail rather than touch a file that appeared meanwhile. SQLite treats the
    // empty file as a new database.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    return;
  }
  struct stat info {};
  // Symlinks and other users' files are left alone. 0644 & 077 is 044, so that file is narrowed.
  if (st.type() == fs::file_type::regular && ::stat(path.c_str(), &info) == 0 && info.st_uid == ::geteuid() &&
      (info.st_mode & 077) != 0)
    ::chmod(path.c_str(), 0600);
}

}  // namespace

OpenedDatabase OpenDatabaseRecovering(const std::string& path, const std::string& what,
                                      const std::function<int(sqlite3*)>& setUp) {
  std::error_code ec;
  const fs::path folder = fs::path(path).parent_path();
  if (!folder.empty() && !fs::is_directory(folder, ec) && !EnsureDirectory(folder.string()))
    throw DatabaseError(what + ": cannot create the folder of " + path);
  if (fs::is_directory(path, ec)) throw DatabaseError(what + ": " + path + " is a folder, not a database file");
  MakePrivate(path);

  OpenedDatabase out;
  Attempt first = TryOpen(path, setUp);
  if (first.Db) {
    out.Db = first.Db;
    return out;
  }
  // Both signs are required, so a locked or unreadable database, or a text file at this path, is
  // never moved.
  const bool damaged = (first.Code == SQLITE_CORRUPT || first.Code == SQLITE_NOTADB) && HasSqliteHeader(path);
  if (!damaged) {
    if (first.Code == SQLITE_NOTADB)
      throw DatabaseError(what + ": " + path + " is not a database file; it was left as it is");
    throw DatabaseError(what + ": cannot open " + path + ": " + first.Message);
  }
  std::string why;
  out.MovedAsideTo = MoveAsideCorrupt(path, &why);
  if (!out.MovedAsideTo)
    throw DatabaseError(what + ": " + path + " is damaged (" + first.Message + ") and could not be moved aside: " + why);
  Log::Warning("{} {} was a damaged database ({}); moved aside as {} and started afresh", what, path, first.Message,
               *out.MovedAsideTo);
  // The old name is free now, so this creates the replacement privately before SQLite can.
  MakePrivate(path);
  Attempt fresh = TryOpen(path, setUp);
  if (!fresh.Db) throw DatabaseError(what + ": cannot create a fresh database at " + path + ": " + fresh.Message);
  out.Db = fresh.Db;
  return out;
}

}  // namespace Core
