// Making and checking package directories (towerstack-package build / verify).
#pragma once

#include <cstdint>
#include <string>

namespace Packages {

struct BuildOptions {
  std::string AssetsDirectory;
  std::string Version;
  int64_t Sequence = 1;
  std::string SecretKey;  // 64 raw bytes
  std::string OutDirectory;
  std::string Package = "DefaultPackage";
  bool Compress = true;  // false: every bundle stored as is (for comparisons)
};

struct BuildSummary {
  size_t Assets = 0;
  size_t Bundles = 0;
  int64_t Bytes = 0;  // of all bundle files
};

// Writes the version file, the signed manifest and the bundles into OutDirectory,
// replacing package files already there. Deterministic. Throws std::runtime_error.
BuildSummary BuildPackage(const BuildOptions& options);

// "" when the package in `directory` is whole and signed by `publicKey`; else its first
// fault, naming the file.
std::string VerifyPackage(const std::string& directory, const std::string& publicKey,
                          const std::string& package = "DefaultPackage");

}  // namespace Packages
