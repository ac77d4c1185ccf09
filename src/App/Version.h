// What `--version` prints: the program's version and the version of the built-in resource
// package found with the program (or "none" when there is none).
#pragma once

#include <string>

namespace App {

std::string ProgramVersion();
// The first line of packages/DefaultPackage/PackageManifest_DefaultPackage.version below
// the built-in resources; "" when the file is missing or empty.
std::string BuiltInPackageVersion(const std::string& builtInRoot);
std::string VersionText(const std::string& program);

}  // namespace App
