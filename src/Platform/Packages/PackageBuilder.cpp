/*
 * Builds a signed package folder from an assets folder and can check such a folder again.
 * BuildPackage gathers files and tags, joins the files of a folder into one bundle, and describes
 * bundles and assets in a manifest that it signs. It writes to the output folder only after the
 * signature is made, so bad input leaves an existing package as it was. VerifyPackage follows the
 * same chain from the reader's side: version file, manifest, signature, then the bundles.
 */
#include "Platform/Packages/PackageBuilder.h"

#include "Platform/Core/Sha256.h"
#include "Platform/Engine/AssetSource.h"
#include "Platform/Packages/Bundle.h"
#include "Platform/Packages/PackageFormat.h"
#include "Platform/Packages/Signing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace Packages {

namespace fs = std::filesystem;

namespace {

// "UI/Main Menu" becomes "ui-main_menu". Different folders can give the same name, such as "a b"
// and "a_b"; their files then share one bundle, which works because assets are found by offset.
std::string GroupName(const std::string& folder) {
  if (folder.empty()) return "root";
  std::string out;
  for (char c : folder) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '/')
      out += '-';
    else if (std::isalnum(u))
      out += static_cast<char>(std::tolower(u));
    else
      out += '_';
  }
  return out;
}

}  // namespace

BuildSummary BuildPackage(const BuildOptions& o) {
  if (!IsValidVersion(o.Version))
    throw std::runtime_error("version '" + o.Version + "' must be 1-64 of A-Z a-z 0-9 . _ + - and not start with .");
  if (o.Sequence < 0) throw std::runtime_error("the sequence must not be negative");
  std::error_code ec;
  if (!fs::is_directory(o.AssetsDirectory, ec)) throw std::runtime_error(o.AssetsDirectory + " is not a folder");

  // The same files the editor mode reads, in path order.
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(o.AssetsDirectory, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    // generic_string uses forward slashes on every platform, so the paths in the manifest do not
    // depend on where it was built.
    std::string rel = fs::relative(it->path(), o.AssetsDirectory).generic_string();
    // Just the asset_tags.json at the top is the tag list; one in a subfolder is packed like other
    // files.
    if (rel == "asset_tags.json" || it->path().filename().string().starts_with(".")) continue;
    files.push_back(rel);
  }
  if (ec) throw std::runtime_error(o.AssetsDirectory + ": " + ec.message());
  // Directory iteration has no fixed order. Sorting fixes the offsets and so the bundle hashes,
  // which lets unchanged assets give the same bundle.
  std::sort(files.begin(), files.end());

  std::map<std::string, std::vector<std::string>> tagsOf;
  if (auto text = ReadWholeFile((fs::path(o.AssetsDirectory) / "asset_tags.json").string())) {
    nlohmann::json doc;
    try {
      doc = nlohmann::json::parse(*text);
    } catch (const std::exception& e) {
      throw std::runtime_error("asset_tags.json is not valid JSON: " + std::string(e.what()));
    }
    if (!doc.is_object()) throw std::runtime_error("asset_tags.json must be an object of lists");
    for (auto& [tag, list] : doc.items()) {
      if (!list.is_array()) throw std::runtime_error("asset_tags.json: " + tag + " must be a list");
      for (auto& a : list) {
        if (!a.is_string()) throw std::runtime_error("asset_tags.json: " + tag + " must list addresses");
        // Turns the lists around: {"ui": ["Gold", "Shop"]} becomes Gold with [ui] and Shop with
        // [ui], ready for the lookup by address below.
        tagsOf[a.get<std::string>()].push_back(tag);
      }
    }
  }

  struct Group {
    std::string Raw;
    std::vector<size_t> Assets;
  };
  std::map<std::string, Group> groups;
  Manifest m;
  m.Package = o.Package;
  m.Version = o.Version;
  m.Sequence = o.Sequence;
  std::set<std::string> addresses;
  std::vector<std::string> groupOf;
  for (const auto& rel : files) {
    auto bytes = ReadWholeFile((fs::path(o.AssetsDirectory) / rel).string());
    if (!bytes) throw std::runtime_error(rel + " cannot be read");
    AssetEntry a;
    a.Address = Engine::AddressOfPath(rel);
    a.Path = rel;
    // Two files in different folders can end up with one address; the build stops, since a lookup
    // by address could return just one of them.
    if (!addresses.insert(a.Address).second) throw std::runtime_error("asset address '" + a.Address + "' is used twice");
    if (auto it = tagsOf.find(a.Address); it != tagsOf.end()) a.Tags = it->second;
    std::string group = GroupName(fs::path(rel).parent_path().generic_string());
    Group& g = groups[group];
    // Taken before the bytes are appended. Files of 100 and 50 bytes in one group get the offsets
    // 0 and 100, counted in the uncompressed data.
    a.Offset = static_cast<int64_t>(g.Raw.size());
    a.Size = static_cast<int64_t>(bytes->size());
    g.Raw += *bytes;
    g.Assets.push_back(m.Assets.size());
    groupOf.push_back(group);
    m.Assets.push_back(std::move(a));
  }
  // Runs after the files are known, so a misspelt or removed address in the tag list stops the
  // build instead of being dropped silently.
  for (auto& [address, tags] : tagsOf)
    if (!addresses.count(address)) throw std::runtime_error("asset_tags.json names '" + address + "', which is no asset");

  struct Built {
    BundleInfo Info;
    std::string File;
    std::string Group;
  };
  std::vector<Built> bundles;
  for (auto& [name, g] : groups) {
    Built b;
    b.Group = name;
    b.File = o.Compress ? EncodeBundle(g.Raw, &b.Info.Compressed) : g.Raw;
    b.Info.Size = static_cast<int64_t>(b.File.size());
    b.Info.RawSize = static_cast<int64_t>(g.Raw.size());
    // Hashes the bytes as stored, compressed or not, so a downloaded file can be checked before it
    // is decompressed.
    b.Info.Sha256 = Core::Sha256Hex(b.File);
    // The hash in the name gives changed content a new name, while an unchanged bundle keeps its
    // name from version to version.
    b.Info.Name = name + "_" + b.Info.Sha256 + ".bundle";
    bundles.push_back(std::move(b));
  }
  std::sort(bundles.begin(), bundles.end(), [](const Built& a, const Built& b) { return a.Info.Name < b.Info.Name; });
  std::map<std::string, size_t> indexOf;
  for (size_t i = 0; i < bundles.size(); ++i) {
    indexOf[bundles[i].Group] = i;
    m.Bundles.push_back(bundles[i].Info);
  }
  // Possible only now: the sort by name above decides each bundle's index, so during collection
  // just the group name could be noted.
  for (size_t i = 0; i < m.Assets.size(); ++i) m.Assets[i].Bundle = indexOf[groupOf[i]];

  // The signature covers exactly these bytes, so the same string goes into the file; serializing
  // again could break it.
  std::string body = SerializeManifestBody(m);
  std::string manifestFile = ComposeManifestFile(Sign(body, o.SecretKey), body);

  fs::create_directories(o.OutDirectory, ec);
  if (ec) throw std::runtime_error(o.OutDirectory + " cannot be created: " + ec.message());
  // Old package files go, so the folder is exactly this version.
  for (auto it = fs::directory_iterator(o.OutDirectory, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    // The old version file is not removed here but replaced at the end. Other files in the folder
    // are left alone.
    if (it->is_regular_file() && (name.ends_with(".bundle") || name.starts_with("PackageManifest_"))) {
      std::error_code rm;
      fs::remove(it->path(), rm);
    }
  }
  BuildSummary summary;
  for (const auto& b : bundles) {
    WriteFileAtomically((fs::path(o.OutDirectory) / b.Info.Name).string(), b.File);
    summary.Bytes += b.Info.Size;
  }
  WriteFileAtomically((fs::path(o.OutDirectory) / ManifestFileName(o.Package, o.Version)).string(), manifestFile);
  // Last: a server copying the folder in this order never offers a version it lacks files of.
  WriteFileAtomically((fs::path(o.OutDirectory) / VersionFileName(o.Package)).string(), o.Version);
  summary.Assets = m.Assets.size();
  summary.Bundles = bundles.size();
  return summary;
}

// Returns "" when the folder is consistent, else the first problem found. Exceptions from the
// helpers are turned into that text as well, so callers need not catch them.
std::string VerifyPackage(const std::string& directory, const std::string& publicKey, const std::string& package) {
  try {
    fs::path dir = directory;
    std::string versionFile = VersionFileName(package);
    auto text = ReadWholeFile((dir / versionFile).string());
    if (!text) return versionFile + " Error : missing";
    std::string version = ParseVersionText(*text, versionFile);
    std::string manifestFile = ManifestFileName(package, version);
    auto bytes = ReadWholeFile((dir / manifestFile).string());
    if (!bytes) return manifestFile + " Error : missing";
    SignedManifest sm;
    // Caught separately to put the manifest's file name in front of the parser's message.
    try {
      sm = ParseManifest(*bytes);
    } catch (const PackageFormatError& e) {
      return manifestFile + " Error : " + e.what();
    }
    // Comes before the package and version comparisons, so those fields are not relied on until
    // the signature has been verified.
    if (!VerifySignature(sm.Body, sm.Signature, publicKey)) return manifestFile + " Error : the signature does not verify";
    if (sm.Content.Package != package) return manifestFile + " Error : the manifest is for package " + sm.Content.Package;
    if (sm.Content.Version != version) return manifestFile + " Error : the manifest is for version " + sm.Content.Version;
    for (const auto& b : sm.Content.Bundles) {
      auto file = ReadWholeFile((dir / b.Name).string());
      if (!file) return b.Name + " Error : missing";
      // The decoded bytes are dropped; the call is made because it throws on a wrong size, a wrong
      // hash or a bad frame.
      DecodeBundle(b, *file);
    }
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace Packages
