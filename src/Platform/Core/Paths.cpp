#include "Platform/Core/Paths.h"

#include "Platform/Core/Log.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace Core {

std::string DefaultDataDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return (std::filesystem::path(xdg) / "towerstack").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (std::filesystem::path(home) / ".local" / "share" / "towerstack").string();
  return (std::filesystem::temp_directory_path() / "towerstack").string();
}

bool EnsureDirectory(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec && !std::filesystem::is_directory(path)) {
    Log::Error("Cannot create folder {}: {}", path, ec.message());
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
  auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string aside = path + ".corrupt-" + stamp;
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    if (error) *error = ec.message();
    return std::nullopt;
  }
  return aside;
}

}  // namespace Core
