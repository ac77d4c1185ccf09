// The launcher's entry point for the boot: its two screens under the first scene's
// "UIRoot/UICanvas", created from the built-in resources on first use and destroyed at
// game start.
//
//   Launcher::LauncherMgr::Initialize();
//   Launcher::LauncherMgr::Show(Launcher::UIDefine::UILoadUpdate, std::string("初始化资源中..."));
//   Launcher::LauncherMgr::ShowMessageBox("...", MessageShowType::TwoButton, StyleEnum::Style_Retry,
//                                         [] { retry(); }, [] { LauncherMgr::QuitApplication(); });
//
// State lives with the application, so a new application starts with no screens.
#pragma once

#include "Launcher/LauncherUI.h"
#include "Launcher/LoadStyle.h"

#include <any>
#include <functional>
#include <map>
#include <string>

namespace Engine {
class Transform;
}

namespace Launcher {

class LauncherMgr {
 public:
  // Finds "UIRoot/UICanvas", registers the screens and reads the style configuration.
  static void Initialize();
  static void RegisterUI();
  static void Show(const std::string& uiInfo, const std::any& param = {});
  static void Hide(const std::string& uiName);
  static UIBase* GetActiveUI(const std::string& uiName);
  static void HideAll();
  // `onPackage` is accepted and ignored.
  static void ShowMessageBox(const std::string& desc, MessageShowType showtype, StyleEnum style,
                             std::function<void()> onOk, std::function<void()> onCancel,
                             std::function<void()> onPackage = {});
  static void RefreshVersion(const std::string& appId, const std::string& resId);
  static void UpdateUILabel(const std::string& label);
  static void UpdateUIProgress(float progress);

  // Ends the program cleanly: settings saved, exit listeners run, exit code 0.
  static void QuitApplication();

  static Engine::Transform* UIRoot();
  static size_t LiveScreenCount();
};

}  // namespace Launcher
