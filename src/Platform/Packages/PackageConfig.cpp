/*
 * Turns JSON settings files into a PackageConfig. Load starts from the struct's defaults and runs
 * MergeFile over the existing files in list order, so the last file that sets a key wins.
 * MergeFile judges each key on its own, which means one bad value costs only that key and the rest
 * of the file still applies. The text form of the play mode goes through ParsePlayMode.
 */
#include "Platform/Packages/PackageConfig.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Paths.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Packages {

namespace fs = std::filesystem;

std::optional<Framework::PlayMode> ParsePlayMode(const std::string& text) {
  using Framework::PlayMode;
  if (text == "editor") return PlayMode::EditorSimulate;
  if (text == "offline") return PlayMode::Offline;
  if (text == "host") return PlayMode::Host;
  if (text == "web") return PlayMode::Web;
  if (text == "custom") return PlayMode::Custom;
  // At most three digits, so stoi cannot overflow: "7" gives mode 7 and "999" passes, while
  // "1000", "-1" and "" give nullopt.
  if (text.empty() || text.size() > 3) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  return static_cast<PlayMode>(std::stoi(text));
}

PackageConfig PackageConfig::Load(const std::vector<std::string>& files) {
  PackageConfig config;
  std::error_code ec;
  for (const auto& file : files)
    if (fs::exists(file, ec)) config.MergeFile(file);
  return config;
}

PackageConfig PackageConfig::LoadStandard(const std::string& dataDirectory) {
  return Load({(fs::path(Core::ProgramDirectory()) / "towerstack.json").string(),
               (fs::path(dataDirectory) / "towerstack.json").string()});
}

bool PackageConfig::MergeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Core::Log::Warning("{}: cannot be read", path);
    return false;
  }
  nlohmann::json doc;
  try {
    // parse_error derives from json::exception, so its handler has to come first. Broken syntax
    // costs only this file, while an unrepresentable number stops the load with a throw.
    doc = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    // Not quoted: the file also holds the store SDK's secrets.
    Core::Log::Warning("{}: not valid JSON (at byte {}); its settings are ignored", path, e.byte);
    return false;
  } catch (const nlohmann::json::exception&) {
    // A number no double holds (1e400), as the store settings of the same file answer it.
    throw std::runtime_error(path + ": a number is out of range");
  }
  // Valid JSON that is not an object, such as a bare list, has no keys to read: nothing changes
  // and the merge counts as done.
  if (!doc.is_object()) return true;
  auto bad = [&path](const char* key, const char* want) {
    Core::Log::Warning("{}: {} must be {}; the earlier value is kept", path, key, want);
  };
  if (auto it = doc.find("playMode"); it != doc.end()) {
    std::optional<Framework::PlayMode> mode;
    if (it->is_string()) mode = ParsePlayMode(it->get<std::string>());
    // The same 0 to 999 range as the text form, so 12 and "12" give the same mode.
    if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() < 1000)
      mode = static_cast<Framework::PlayMode>(it->get<int>());
    if (mode)
      Mode = *mode;
    else
      bad("playMode", "0-4 or editor, offline, host, web, custom");
  }
  if (auto it = doc.find("packageServerUrl"); it != doc.end()) {
    if (it->is_string())
      ServerUrl = it->get<std::string>();
    else
      bad("packageServerUrl", "a text");
  }
  if (auto it = doc.find("packagePublicKey"); it != doc.end()) {
    if (it->is_string() && !it->get<std::string>().empty()) {
      fs::path key = it->get<std::string>();
      // With /opt/game/towerstack.json naming "keys/a.pub", the result is /opt/game/keys/a.pub,
      // whatever the working directory is. An absolute path stays as written.
      PublicKeyFile = (key.is_relative() ? fs::path(path).parent_path() / key : key).string();
    } else {
      bad("packagePublicKey", "a file path");
    }
  }
  auto flag = [&](const char* key, bool& field) {
    if (auto it = doc.find(key); it != doc.end()) {
      if (it->is_boolean())
        field = it->get<bool>();
      else
        bad(key, "true or false");
    }
  };
  flag("allowInsecurePackageServer", AllowInsecureHttp);
  flag("updatableWhilePlaying", UpdatableWhilePlaying);
  // Both bounds are inclusive, and the range is tested as int64_t before narrowing to int. A value
  // such as 4.0 is a floating-point number in JSON and is refused.
  auto number = [&](const char* key, int& field, int low, int high, const char* want) {
    if (auto it = doc.find(key); it != doc.end()) {
      if (it->is_number_integer() && it->get<int64_t>() >= low && it->get<int64_t>() <= high)
        field = it->get<int>();
      else
        bad(key, want);
    }
  };
  number("downloadConcurrency", DownloadConcurrency, 1, 16, "a whole number 1-16");
  number("downloadRetries", DownloadRetries, 0, 10, "a whole number 0-10");
  return true;
}

}  // namespace Packages
