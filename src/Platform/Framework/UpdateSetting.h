// The framework's update setting: how the boot treats a resource update and where it
// finds the game-logic code. Loaded from the built-in resources
// ("Settings/UpdateSetting", JSON); the deployment config and flags may then override
// the update style and notice.
//
//   {"updateStyle": 1, "updateNotice": 1, "enableCodeDownload": false,
//    "hotUpdateAssemblies": ["GameLogic.dll"], "aotMetaAssemblies": [],
//    "logicMainDllName": "GameLogic.dll", "assemblyTextAssetPath": "Code",
//    "assemblyTextAssetExtension": ".bytes"}
#pragma once

#include <string>
#include <vector>

namespace Framework {

enum class UpdateStyle { Force = 1, Optional = 2 };
enum class UpdateNotice { Notice = 1, NoNotice = 2 };

struct UpdateSetting {
  static constexpr const char* kBuiltInLocation = "Settings/UpdateSetting";

  UpdateStyle Style = UpdateStyle::Force;
  UpdateNotice Notice = UpdateNotice::Notice;
  // Loading game-logic code from downloaded assets.
  bool EnableCodeDownload = false;
  // Code module names carry the code-module suffix (CodeModules::kSuffix).
  std::vector<std::string> HotUpdateAssemblies;
  std::vector<std::string> AotMetaAssemblies;
  std::string LogicMainDllName;
  std::string AssemblyTextAssetPath;
  std::string AssemblyTextAssetExtension = ".bytes";

  // Throws std::runtime_error (or a JSON error) naming the bad key.
  static UpdateSetting FromJson(const std::string& text);
  // Applies "updateStyle" / "updateNotice" from a config object when present: 1 or 2, or
  // "forced"/"optional" and "notice"/"none". False with `error` set for a bad value.
  bool ApplyOverride(const std::string& key, const std::string& value, std::string* error = nullptr);

  // The setting of the running program (defaults until something assigns it).
  static UpdateSetting& Current();
};

const char* UpdateStyleName(UpdateStyle style);
const char* UpdateNoticeName(UpdateNotice notice);

}  // namespace Framework
