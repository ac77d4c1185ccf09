// The screens' window classes by qualified name. Code below the screens (the build run,
// the entry, the scene switch) opens and closes them through the UI module by these
// names (WindowType::Named), never by class; the bot and the tests look them up too.
#pragma once

#include <string>

namespace GameLogic::WindowNames {

inline const std::string kLogin = "GameLogic.LoginUI";
inline const std::string kMainMenu = "GameLogic.MainMenuUI";
inline const std::string kBuildTower = "GameLogic.BuildTowerUI";
inline const std::string kTips = "GameLogic.TipsUI";
inline const std::string kFinish = "GameLogic.FinishUI";
inline const std::string kPauseMenu = "GameLogic.PauseMenuUI";
inline const std::string kSettingMenu = "GameLogic.SettingMenuUI";
inline const std::string kRectWipe = "GameLogic.RectWipeTransitionUI";

}  // namespace GameLogic::WindowNames
