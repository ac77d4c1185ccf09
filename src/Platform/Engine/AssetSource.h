// Where assets come from. An asset is named by its address: the file name without
// extensions ("PF_HomeNode" for Prefabs/PF_HomeNode.prefab.json). A relative path
// without extension ("Prefabs/PF_HomeNode") names the same asset. Tags group assets
// (for example "PRELOAD"); they are listed in asset_tags.json at the root.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class AssetSource {
 public:
  virtual ~AssetSource() = default;
  virtual bool Contains(const std::string& address) const = 0;
  // The asset's bytes, or nullopt when it is missing or unreadable.
  virtual std::optional<std::string> Read(const std::string& address) const = 0;
  // A human-readable name for messages (the file path).
  virtual std::string Describe(const std::string& address) const = 0;
  // File extension of the asset ("png", "wav", "json"...), lower case; "" when missing.
  virtual std::string Extension(const std::string& address) const = 0;
  virtual std::vector<std::string> AddressesWithTag(const std::string& tag) const = 0;
  virtual std::vector<std::string> AllAddresses() const = 0;
};

// Reads a folder (normally Assets/) directly. Duplicate addresses are reported and the
// first one found (in path order) wins.
class DirectoryAssetSource final : public AssetSource {
 public:
  explicit DirectoryAssetSource(std::string root);

  bool Contains(const std::string& address) const override;
  std::optional<std::string> Read(const std::string& address) const override;
  std::string Describe(const std::string& address) const override;
  std::string Extension(const std::string& address) const override;
  std::vector<std::string> AddressesWithTag(const std::string& tag) const override;
  std::vector<std::string> AllAddresses() const override;
  const std::string& Root() const { return _root; }

 private:
  const std::string* Lookup(const std::string& address) const;

  std::string _root;
  std::map<std::string, std::string> _byAddress;  // address → path relative to root
  std::map<std::string, std::string> _byPath;     // relative path without extensions → relative path
  std::map<std::string, std::vector<std::string>> _tags;
};

// Splits "Prefabs/PF_A.prefab.json" into the address "PF_A"; a sprite settings file
// "Textures/heart.sprite.json" has the address "heart.sprite".
std::string AddressOfPath(const std::string& relativePath);

}  // namespace Engine
