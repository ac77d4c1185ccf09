/*
 * Makes the screens' scene components creatable by name and checks the window classes against
 * their name constants. It has to run before a scene or layout that uses these components is
 * built.
 */
#include "GameLogic/Screens/ScreenTypes.h"

#include "GameLogic/Events/WindowNames.h"
#include "GameLogic/Screens/BhvUIRoot.h"
#include "GameLogic/Screens/BuildTowerUI.h"
#include "GameLogic/Screens/FinishUI.h"
#include "GameLogic/Screens/LoginUI.h"
#include "GameLogic/Screens/MainMenuUI.h"
#include "GameLogic/Screens/PauseMenuUI.h"
#include "GameLogic/Screens/PerfectBanner.h"
#include "GameLogic/Screens/RectWipeTransitionUI.h"
#include "GameLogic/Screens/SettingMenuUI.h"
#include "GameLogic/Screens/ShowWithWindow.h"
#include "GameLogic/Screens/TipsUI.h"
#include "Platform/Core/Log.h"
#include "Platform/Engine/ComponentRegistry.h"

namespace GameLogic {

namespace {
// Compares the class's qualified name, such as "GameLogic.MainMenuUI", with the constant other
// code uses for it. Renaming only one of the two is then reported here and not at the first
// attempt to open the window.
template <class T>
void RegisterWindow(const std::string& name) {
  Core::Log::Assert(WindowType::Of<T>().QualifiedName == name, "window class " + name + " has another name");
}
}  // namespace

void RegisterScreenTypes() {
  Engine::ComponentRegistry::Register<BhvUIRoot>("BhvUIRoot");
  Engine::ComponentRegistry::Register<PerfectBanner>("PerfectBanner");
  Engine::ComponentRegistry::Register<ShowWithWindow>("ShowWithWindow");
  // A new window needs its own line here, or a mismatch in its name goes unchecked.
  RegisterWindow<LoginUI>(WindowNames::kLogin);
  RegisterWindow<MainMenuUI>(WindowNames::kMainMenu);
  RegisterWindow<BuildTowerUI>(WindowNames::kBuildTower);
  RegisterWindow<TipsUI>(WindowNames::kTips);
  RegisterWindow<FinishUI>(WindowNames::kFinish);
  RegisterWindow<PauseMenuUI>(WindowNames::kPauseMenu);
  RegisterWindow<SettingMenuUI>(WindowNames::kSettingMenu);
  RegisterWindow<RectWipeTransitionUI>(WindowNames::kRectWipe);
}

}  // namespace GameLogic
