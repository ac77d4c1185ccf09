// Package manifests and version files as a package server (or a damaged cache) hands them
// over: every malformed input is a PackageFormatError, nothing else.
#include "Platform/Packages/PackageFormat.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    Packages::SignedManifest m = Packages::ParseManifest(bytes);
    // What parsed is safe to use: bundle names join to a folder, entries point into bundles.
    for (const auto& b : m.Content.Bundles)
      if (!Packages::IsValidBundleName(b.Name)) __builtin_trap();
    for (const auto& a : m.Content.Assets)
      if (a.Bundle >= m.Content.Bundles.size() || a.Offset < 0 || a.Size < 0) __builtin_trap();
  } catch (const Packages::PackageFormatError&) {
  }
  try {
    Packages::ParseVersionText(bytes, "PackageManifest_DefaultPackage.version");
  } catch (const Packages::PackageFormatError&) {
  }
  return 0;
}
