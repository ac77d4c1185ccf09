// The assets of one package version, read from its bundles: an Engine::AssetSource, so
// the world's asset cache and every loader work unchanged. Addresses and relative paths
// without extensions name assets as in the Assets/ folder; tags list in manifest order.
#pragma once

#include "Platform/Engine/AssetSource.h"
#include "Platform/Packages/PackageFormat.h"

#include <functional>
#include <map>
#include <memory>

namespace Packages {

class PackageAssetSource final : public Engine::AssetSource {
 public:
  // `readBundle` returns a bundle's decompressed bytes, or null (having logged why).
  using BundleReader = std::function<std::shared_ptr<const std::string>(size_t bundleIndex)>;
  PackageAssetSource(std::shared_ptr<const Manifest> manifest, BundleReader readBundle);

  bool Contains(const std::string& address) const override;
  std::optional<std::string> Read(const std::string& address) const override;
  std::string Describe(const std::string& address) const override;
  std::string Extension(const std::string& address) const override;
  std::vector<std::string> AddressesWithTag(const std::string& tag) const override;
  std::vector<std::string> AllAddresses() const override;

  const Manifest& GetManifest() const { return *_manifest; }
  // The asset's entry, or null.
  const AssetEntry* Find(const std::string& address) const;

 private:
  std::shared_ptr<const Manifest> _manifest;
  BundleReader _readBundle;
  std::map<std::string, size_t> _byAddress;
  std::map<std::string, size_t> _byPath;
};

}  // namespace Packages
