/*
 * Builds the `--version` text from a compile-time version string and the first line of the
 * built-in package's version file.
 */
#include "App/Version.h"

#include "Platform/Core/Paths.h"

#include <filesystem>
#include <fstream>

#ifndef TOWERSTACK_VERSION
#define TOWERSTACK_VERSION "unknown"
#endif

namespace App {

std::string ProgramVersion() { return TOWERSTACK_VERSION; }

std::string BuiltInPackageVersion(const std::string& builtInRoot) {
  std::ifstream in(std::filesystem::path(builtInRoot) / "packages" / "DefaultPackage" /
                   "PackageManifest_DefaultPackage.version");
  std::string line;
  if (!in || !std::getline(in, line)) return "";
  const char* space = " \t\r\n";
  size_t first = line.find_first_not_of(space);
  if (first == std::string::npos) return "";
  // getline leaves the "\r" of a Windows line end. For " 1.4\r" first is 1 and the last kept index
  // 3, so 3 characters remain: "1.4".
  return line.substr(first, line.find_last_not_of(space) - first + 1);
}

std::string VersionText(const std::string& program) {
  std::string package = BuiltInPackageVersion(Core::BuiltInResourceDirectory());
  return program + " " + ProgramVersion() + "\nbuilt-in package DefaultPackage " + (package.empty() ? "none" : package) +
         "\n";
}

}  // namespace App
