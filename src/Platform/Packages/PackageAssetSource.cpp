/*
 * Serves the assets of one manifest by looking up an entry and cutting its bytes out of a bundle.
 * The constructor builds two indexes into the manifest's asset list, and Find is the lookup the
 * other single-asset methods go through. The shared manifest keeps the entries alive that Find
 * points to.
 */
#include "Platform/Packages/PackageAssetSource.h"

#include <algorithm>
#include <filesystem>

namespace Packages {

PackageAssetSource::PackageAssetSource(std::shared_ptr<const Manifest> manifest, BundleReader readBundle)
    : _manifest(std::move(manifest)), _readBundle(std::move(readBundle)) {
  for (size_t i = 0; i < _manifest->Assets.size(); ++i) {
    const AssetEntry& a = _manifest->Assets[i];
    // emplace keeps the first entry when a key repeats, so the earlier asset in the manifest wins.
    _byAddress.emplace(a.Address, i);
    std::filesystem::path p(a.Path);
    // Keeps the folder in front of the address, which tells apart names that the address alone
    // does not.
    _byPath.emplace((p.parent_path() / Engine::AddressOfPath(a.Path)).generic_string(), i);
  }
}

const AssetEntry* PackageAssetSource::Find(const std::string& address) const {
  // An address is tried first, so it wins over an equal path key.
  if (auto it = _byAddress.find(address); it != _byAddress.end()) return &_manifest->Assets[it->second];
  if (auto it = _byPath.find(address); it != _byPath.end()) return &_manifest->Assets[it->second];
  return nullptr;
}

bool PackageAssetSource::Contains(const std::string& address) const { return Find(address) != nullptr; }

std::optional<std::string> PackageAssetSource::Read(const std::string& address) const {
  const AssetEntry* a = Find(address);
  if (!a) return std::nullopt;
  auto bytes = _readBundle(a->Bundle);
  if (!bytes) return std::nullopt;
  // Offset and Size refer to the decompressed bundle. The result is a copy, so it stays valid
  // after the bundle is released.
  return bytes->substr(static_cast<size_t>(a->Offset), static_cast<size_t>(a->Size));
}

std::string PackageAssetSource::Describe(const std::string& address) const {
  const AssetEntry* a = Find(address);
  if (!a) return address;
  return _manifest->Package + " " + _manifest->Version + ":" + a->Path;
}

std::string PackageAssetSource::Extension(const std::string& address) const {
  const AssetEntry* a = Find(address);
  if (!a) return "";
  // "ui/Gold.PNG" gives ".PNG", then "PNG", then "png"; a file without an extension gives "".
  std::string ext = std::filesystem::path(a->Path).extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
  // above 127 can be as plain char.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

std::vector<std::string> PackageAssetSource::AddressesWithTag(const std::string& tag) const {
  std::vector<std::string> out;
  for (const auto& a : _manifest->Assets)
    if (std::find(a.Tags.begin(), a.Tags.end(), tag) != a.Tags.end()) out.push_back(a.Address);
  return out;
}

std::vector<std::string> PackageAssetSource::AllAddresses() const {
  std::vector<std::string> out;
  for (const auto& a : _manifest->Assets) out.push_back(a.Address);
  return out;
}

}  // namespace Packages
