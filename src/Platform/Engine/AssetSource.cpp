/*
 * Indexes a folder once, at construction, and serves assets from it by address or by extensionless
 * path. The index holds only relative paths; file contents are read from disk on each Read. The
 * queries about a single asset go through Lookup, so they agree on which file an address means.
 * Tags come from a separate JSON file and are not checked against the index.
 */
#include "Platform/Engine/AssetSource.h"

#include "Platform/Core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Engine {
namespace fs = std::filesystem;

std::string AddressOfPath(const std::string& relativePath) {
  std::string file = fs::path(relativePath).filename().string();
  // A sprite's settings file (heart.sprite.json) sits beside its texture (heart.png) and
  // must not take the texture's address: it is "heart.sprite".
  constexpr std::string_view sidecar = ".sprite.json";
  // The strict size test leaves a file named just ".sprite.json" to the general rule below.
  // "heart.v2.sprite.json" gives the stem "heart.v2" and the address "heart.sprite".
  if (file.size() > sidecar.size() && file.ends_with(sidecar)) {
    std::string stem = file.substr(0, file.size() - sidecar.size());
    return stem.substr(0, stem.find('.')) + ".sprite";
  }
  return file.substr(0, file.find('.'));
}

namespace {
std::string StripExtensions(const std::string& relativePath) {
  fs::path p(relativePath);
  // Keeps the folder and shortens only the file name: "Prefabs/PF_A.prefab.json" becomes
  // "Prefabs/PF_A". Forward slashes are used on every platform, so keys match.
  return (p.parent_path() / AddressOfPath(relativePath)).generic_string();
}

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  // Only a real read error counts as failure; an empty file yields an empty string, not nullopt.
  if (in.bad()) return std::nullopt;
  return ss.str();
}
}  // namespace

DirectoryAssetSource::DirectoryAssetSource(std::string root) : _root(std::move(root)) {
  std::error_code ec;
  if (!fs::is_directory(_root, ec)) {
    Core::Log::Error("Asset folder {} does not exist", _root);
    // The maps stay empty, so every later lookup simply finds nothing.
    return;
  }
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(_root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string rel = fs::relative(it->path(), _root).generic_string();
    if (rel == "asset_tags.json" || it->path().filename().string().starts_with(".")) continue;
    files.push_back(rel);
  }
  // Directory iteration has no fixed order; sorting makes the winner of a duplicate address the
  // same on each run.
  std::sort(files.begin(), files.end());
  for (const auto& rel : files) {
    std::string address = AddressOfPath(rel);
    // emplace keeps the existing entry. With A/x.png and B/x.png, "x" means A/x.png, while "B/x"
    // still reaches the second file through _byPath.
    auto [it, inserted] = _byAddress.emplace(address, rel);
    if (!inserted) Core::Log::Error("Asset address '{}' is used by both {} and {}", address, it->second, rel);
    _byPath.emplace(StripExtensions(rel), rel);
  }
  if (auto text = ReadFile(fs::path(_root) / "asset_tags.json")) {
    try {
      auto doc = nlohmann::json::parse(*text);
      // Tags read before a bad entry are kept when the exception ends the loop.
      for (auto& [tag, list] : doc.items())
        for (auto& a : list) _tags[tag].push_back(a.get<std::string>());
    } catch (const std::exception& e) {
      Core::Log::Error("{}/asset_tags.json is not valid: {}", _root, e.what());
    }
  }
}

const std::string* DirectoryAssetSource::Lookup(const std::string& address) const {
  if (auto it = _byAddress.find(address); it != _byAddress.end()) return &it->second;
  if (auto it = _byPath.find(address); it != _byPath.end()) return &it->second;
  return nullptr;
}

bool DirectoryAssetSource::Contains(const std::string& address) const { return Lookup(address) != nullptr; }

std::optional<std::string> DirectoryAssetSource::Read(const std::string& address) const {
  const std::string* rel = Lookup(address);
  if (!rel) return std::nullopt;
  return ReadFile(fs::path(_root) / *rel);
}

std::string DirectoryAssetSource::Describe(const std::string& address) const {
  const std::string* rel = Lookup(address);
  return rel ? (fs::path(_root) / *rel).string() : address;
}

std::string DirectoryAssetSource::Extension(const std::string& address) const {
  const std::string* rel = Lookup(address);
  if (!rel) return "";
  std::string ext = fs::path(*rel).extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  // The unsigned char parameter matters: tolower is undefined for negative char values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

std::vector<std::string> DirectoryAssetSource::AddressesWithTag(const std::string& tag) const {
  auto it = _tags.find(tag);
  return it == _tags.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> DirectoryAssetSource::AllAddresses() const {
  std::vector<std::string> out;
  for (auto& [a, p] : _byAddress) out.push_back(a);
  return out;
}

}  // namespace Engine
