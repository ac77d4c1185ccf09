// The launcher's screen names and where their layouts live in the built-in resources.
#pragma once

#include <map>
#include <string>

namespace Launcher {

struct UIDefine {
  static inline const std::string UILoadUpdate = "UILoadUpdate";
  static inline const std::string UILoadTip = "UILoadTip";
  // Adds both screens ("AssetLoad/" + name) unless present; a null list is logged.
  static void RegisterUI(std::map<std::string, std::string>* list);
};

}  // namespace Launcher
