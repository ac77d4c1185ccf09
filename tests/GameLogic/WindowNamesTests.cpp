/*
 * Checks that the string names used to open screens resolve, through the registered window types,
 * to the type objects of the screen classes themselves.
 */
#include "App/GameTypes.h"
#include "GameLogic/Events/WindowNames.h"
#include "GameLogic/Screens/BuildTowerUI.h"
#include "GameLogic/Screens/FinishUI.h"
#include "GameLogic/Screens/LoginUI.h"
#include "GameLogic/Screens/MainMenuUI.h"
#include "GameLogic/Screens/PauseMenuUI.h"
#include "GameLogic/Screens/RectWipeTransitionUI.h"
#include "GameLogic/Screens/SettingMenuUI.h"
#include "GameLogic/Screens/TipsUI.h"

#include <gtest/gtest.h>

namespace GameLogic {

// Code below the screens opens them by these names: each must be the class's own type.
TEST(WindowNamesTest, EveryNameIsItsWindowClassOnceTheTypesAreRegistered) {
  // Looking a name up throws for an unregistered one, so registration has to come first.
  App::RegisterGameTypes();
  using namespace WindowNames;
  const std::pair<const std::string*, const WindowType*> pairs[] = {
      {&kLogin, &WindowType::Of<LoginUI>()},         {&kMainMenu, &WindowType::Of<MainMenuUI>()},
      {&kBuildTower, &WindowType::Of<BuildTowerUI>()}, {&kTips, &WindowType::Of<TipsUI>()},
      {&kFinish, &WindowType::Of<FinishUI>()},       {&kPauseMenu, &WindowType::Of<PauseMenuUI>()},
      {&kSettingMenu, &WindowType::Of<SettingMenuUI>()}, {&kRectWipe, &WindowType::Of<RectWipeTransitionUI>()},
  };
  for (auto [name, type] : pairs) {
    // Addresses are compared, not contents: an equal copy of the type would fail.
    EXPECT_EQ(&WindowType::Named(*name), type) << *name;
    // Create is what makes the window, so a name without it could be looked up but not shown.
    EXPECT_TRUE(WindowType::Named(*name).Create) << *name;
  }
  EXPECT_THROW(WindowType::Named("GameLogic.NoSuchUI"), std::runtime_error);
}

}  // namespace GameLogic
