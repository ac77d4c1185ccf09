/*
 * Maps each launcher screen to its layout path, e.g. UILoadTip to AssetLoad/UILoadTip, keeping
 * entries the caller already has.
 */
#include "Launcher/UIDefine.h"

#include "Platform/Core/Log.h"

namespace Launcher {

void UIDefine::RegisterUI(std::map<std::string, std::string>* list) {
  if (!list) {
    Core::Log::Error("[UIManager]list is null");
    return;
  }
  for (const std::string* name : {&UILoadUpdate, &UILoadTip})
    if (!list->count(*name)) (*list)[*name] = "AssetLoad/" + *name;
}

}  // namespace Launcher
