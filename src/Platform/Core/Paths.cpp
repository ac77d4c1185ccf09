/*
 * Works out where the program's data and built-in resources live, and prepares or rescues files
 * there. Environment variables pick the data folder, while the executable's own location leads
 * through the candidate list to a resource folder. Nothing is cached, so each call asks the
 * environment or the file system again. EnsureDirectory and MoveAsideCorrupt are the two that
 * change the disk.
 */
#include "Platform/Core/Paths.h"

#include "Platform/Core/Log.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace Core {

std::string DefaultDataDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A variable that is set but empty counts as unset; otherwise the path would become relative.
  if (xdg && *xdg) return (std::filesystem::path(xdg) / "towerstack").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (std::filesystem::path(home) / ".local" / "share" / "towerstack").string();
  return (std::filesystem::temp_directory_path() / "towerstack").string();
}

bool EnsureDirectory(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Folders made here hold the user's data: private to the user.
  fs::path missing;
  // Climbs to the topmost folder that does not exist yet. For /a/b/c with only /a present, missing
  // ends as /a/b. This must run before the folders are created.
  for (fs::path p = fs::absolute(path, ec); !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    missing = p;
    if (p == p.parent_path()) break;
  }
  fs::create_directories(path, ec);
  if (ec && !fs::is_directory(path)) {
    Log::Error("Cannot create folder {}: {}", path, ec.message());
    return false;
  }
  if (!missing.empty()) {
    for (fs::path p = fs::absolute(path, ec); !p.empty(); p = p.parent_path()) {
      // Walks from the leaf up to missing, so folders that existed before keep their permissions.
      fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace, ec);
      if (p == missing || p == p.parent_path()) break;
    }
  }
  if (!fs::is_directory(path, ec)) {
    Log::Error("{} is not a folder", path);
    return false;
  }
  // Creating files in a folder needs search permission as well as write.
  if (::access(path.c_str(), W_OK | X_OK) != 0) {
    Log::Error("Folder {} cannot be written", path);
    return false;
  }
  return true;
}

std::string ProgramDirectory() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path().string();
  return exe.parent_path().string();
}

std::vector<std::string> BuiltInResourceCandidates() {
  std::filesystem::path program = ProgramDirectory();
  return {(program / "resources").string(),
          (program.parent_path() / "share" / "towerstack").lexically_normal().string()};
}

std::string BuiltInResourceDirectory() {
  std::vector<std::string> candidates = BuiltInResourceCandidates();
  std::error_code ec;
  for (const std::string& dir : candidates)
    if (std::filesystem::is_directory(dir, ec)) return dir;
  return candidates.front();
}

std::optional<std::string> MoveAsideCorrupt(const std::string& path, std::string* error) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  auto seconds = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  // Taken from the same now as the stamp, so the milliseconds belong to that second.
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::string base = path + ".corrupt-" + stamp + fmt::format(".{:03}", millis);
  // Two in the same millisecond must not overwrite each other: a counter makes it unique.
  // link() fails on an existing name, so the check and the claim are one step.
  for (int n = 1; n < 1000; ++n) {
    std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
    if (::link(path.c_str(), aside.c_str()) == 0) {
      if (::unlink(path.c_str()) != 0) {
        // errno is read before the next unlink, which could overwrite it.
        if (error) *error = std::strerror(errno);
        ::unlink(aside.c_str());
        return std::nullopt;
      }
      return aside;
    }
    // Only a taken name is worth another try; other errors would recur.
    if (errno != EEXIST) {
      if (error) *error = std::strerror(errno);
      return std::nullopt;
    }
  }
  if (error) *error = "no free name beside it";
  return std::nullopt;
}

}  // namespace Core
