// The resource package format: what `towerstack-package build` writes, what a static web
// server serves and what the program reads. One package directory holds
//
//   PackageManifest_<Package>.version             the current version, as plain text
//   PackageManifest_<Package>_<version>.manifest  the signed manifest of that version
//   <group>_<sha256>.bundle                       content-addressed bundles
//
// A manifest file is one header line and a body:
//
//   TSPM1 <signature, 128 lowercase hex digits>\n
//   <body: JSON, UTF-8>
//
// The signature is Ed25519 over the body bytes exactly as stored. The body is an object
//   {"package": "DefaultPackage", "version": "1.0.0", "sequence": 7,
//    "bundles": [{"name": "textures-rooms_<sha256>.bundle", "size": 1234,
//                 "sha256": "<64 hex>", "compression": "zstd" | "none", "rawSize": 5678}],
//    "assets":  [{"address": "PF_HomeNode", "path": "Prefabs/PF_HomeNode.prefab.json",
//                 "bundle": 0, "offset": 0, "size": 812, "tags": ["PRELOAD"]}]}
// Bundles are listed by name order, assets by path order; "bundle" is an index into
// "bundles", and "offset"/"size" locate the asset in the bundle's decompressed bytes.
// A bundle file is the assets of one Assets/ folder concatenated in path order,
// compressed as one zstd frame when that saves at least a tenth ("none" otherwise, for
// already-compressed PNG and OGG); its name is the folder (lower case, '/' as '-') and the
// SHA-256 of the file's bytes, so two versions share every bundle whose content is equal.
// "sequence" grows with every published version; a copy refuses a lower one (rollback).
//
// A version is 1 to 64 characters of [A-Za-z0-9._+-] not starting with '.', so that it is
// always a safe file-name part. Everything is serialised deterministically: the same
// inputs give byte-identical files.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Packages {

// A package that cannot be used: malformed, wrongly signed, or not what was asked for.
// The text names the file and the fault.
class PackageFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kManifestMagic = "TSPM1";
inline constexpr size_t kMaxVersionLength = 64;
// Nothing in a package is allowed to be bigger than this (a manifest, one bundle).
inline constexpr int64_t kMaxManifestBytes = 64ll << 20;
inline constexpr int64_t kMaxBundleBytes = 4ll << 30;

struct BundleInfo {
  std::string Name;
  int64_t Size = 0;  // bytes of the file
  std::string Sha256;  // lowercase hex of the file's bytes
  bool Compressed = false;
  int64_t RawSize = 0;  // bytes after decompression
};

struct AssetEntry {
  std::string Address;
  std::string Path;  // relative path in Assets/ ('/' separated)
  size_t Bundle = 0;  // index into Manifest::Bundles
  int64_t Offset = 0;
  int64_t Size = 0;
  std::vector<std::string> Tags;
};

struct Manifest {
  std::string Package;
  std::string Version;
  int64_t Sequence = 0;
  std::vector<BundleInfo> Bundles;
  std::vector<AssetEntry> Assets;
};

// A manifest file taken apart: the parsed body and what the signature covers.
struct SignedManifest {
  Manifest Content;
  std::string Signature;  // 64 raw bytes
  std::string Body;       // the signed bytes
};

bool IsValidVersion(std::string_view version);
// "<lowercase a-z0-9 - _>_<64 hex>.bundle", no path parts: safe to join to a folder.
bool IsValidBundleName(std::string_view name);

std::string VersionFileName(const std::string& package);                             // PackageManifest_P.version
std::string ManifestFileName(const std::string& package, const std::string& version);  // PackageManifest_P_V.manifest

// Checks a version file's text (surrounding white space is dropped); throws
// PackageFormatError naming `fileName` when it is empty or not a valid version.
std::string ParseVersionText(std::string_view text, const std::string& fileName);

// Pure: bytes in, manifest out. Throws PackageFormatError with a clear message for every
// malformed input (truncation, bad JSON, wrong types, unsafe names, offsets outside their
// bundle, duplicate addresses). Does not check the signature.
SignedManifest ParseManifest(std::string_view bytes);
// The body's canonical JSON bytes.
std::string SerializeManifestBody(const Manifest& manifest);
// The whole file: header line with `signature` (64 raw bytes) and `body`.
std::string ComposeManifestFile(const std::string& signature, const std::string& body);

}  // namespace Packages
