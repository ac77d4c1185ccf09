// Bundle files: the bytes of a folder's assets, compressed as one zstd frame when that
// pays (PackageFormat.h). Every read is checked against the manifest's size and hash.
#pragma once

#include "Platform/Packages/PackageFormat.h"

#include <optional>
#include <string>

namespace Packages {

// `raw` as stored: zstd (level 9, deterministic) when that saves a tenth, else unchanged.
std::string EncodeBundle(const std::string& raw, bool* compressed);
// The decompressed bytes of a bundle file; throws PackageFormatError "<name> Error : <why>"
// for a wrong size or hash or a bad frame.
std::string DecodeBundle(const BundleInfo& bundle, const std::string& fileBytes);
// Size and hash only.
void CheckBundleBytes(const BundleInfo& bundle, const std::string& fileBytes);

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);
// Writes through a temporary file and a rename, so readers see the old or the new file.
void WriteFileAtomically(const std::string& path, const std::string& bytes);
// Removes `path` and, when it is a folder, everything in it. Symbolic links are removed
// themselves, never followed, so nothing outside the folder is touched. "" when done (or
// nothing was there), else what could not be removed.
std::string RemoveTreeNoFollow(const std::string& path);

}  // namespace Packages
