// An asset template: a parsed JSON tree of one scene object with its components and
// children. World::Instantiate makes live copies of it.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace Engine {

class AssetSource;

class Prefab {
 public:
  Prefab(std::string address, std::string file, std::shared_ptr<const nlohmann::json> document)
      : _address(std::move(address)), _file(std::move(file)), _document(std::move(document)) {}

  const std::string& Address() const { return _address; }
  const std::string& File() const { return _file; }
  const nlohmann::json& Root() const { return *_document; }
  const std::shared_ptr<const nlohmann::json>& Document() const { return _document; }

  // The loader registered for Prefab assets: reads and parses, throwing LoadError with
  // the file and position on malformed JSON, AssetError when missing.
  static std::shared_ptr<Prefab> Load(const std::string& address, AssetSource& source);

 private:
  std::string _address;
  std::string _file;
  std::shared_ptr<const nlohmann::json> _document;
};

}  // namespace Engine
